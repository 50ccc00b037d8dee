#pragma once

// The union's walk over bases of a fixed shape on any columns and in any number type: the walk
// from a start basis to its end, made of the pieces each header here holds (its result, its
// columns, the signs of basic values, a step, the jumps across runs, the walker, the watch for
// a repeated basis).

#include <cstdint>
#include <string>

#include "bounds/walk/basis_rules.h"
#include "bounds/walk/bound_result.h"
#include "bounds/walk/repeat_watch.h"
#include "bounds/walk/walk_result.h"
#include "numeric/types.h"

namespace unionbound {

// The walk over the bases of one variant on any columns (see ListedColumns). It prints
// nothing: a walk refused for its inputs ends kRefused with the reason in `refusal`. On the
// union's columns, with the walk's own numerators, it jumps across runs of equal basis changes
// unless `stride` asks for single steps; elsewhere it takes single steps. With `max_moves`
// >= 0 it stops after that many moves (see BoundWalkOf::moves) if it has not ended by then.
template <class Number, class Columns>
BoundWalkOf<Number> WalkOver(Goal goal, const Columns& columns, const SequenceOf<Number>& mu,
                             NumeratorOf<Number> numerator, const IndexVector* start,
                             WalkStride stride = WalkStride::kJumps, std::int64_t max_moves = -1) {
  BoundWalkOf<Number> walk;
  walk.refusal = bound_walk_detail::InputProblem(columns, mu);
  if (!walk.refusal.empty()) {
    return walk;
  }
  // n + 1 columns can be 2^31, which no 32-bit count holds; n itself always fits.
  const auto n = static_cast<std::int32_t>(ColumnCount(columns) - 1);
  const auto m = static_cast<std::int32_t>(mu.size()) - 1;
  const bound_walk_detail::StepRule<Number, Columns> step{columns, mu, numerator,
                                                          basis_rules::VariantFor(goal, n, m), n};
  const IndexVector first = start != nullptr ? *start : step.variant.start;
  const bool jumps = stride == WalkStride::kJumps && numerator == nullptr &&
                     bound_walk_detail::kUnionColumns<Columns>;

  bound_walk_detail::Walker<Number, Columns> walker(step, mu, jumps, first);
  bound_walk_detail::RepeatWatch watch(first);
  for (std::int64_t changes = walker.Ahead(); changes > 0; changes = walker.Ahead()) {
    if (walk.moves == max_moves) {
      walk.last_basis = walker.basis();
      walk.stopped = true;
      return walk;
    }
    walker.Move(changes);
    walk.basis_changes += changes;
    ++walk.moves;
    if (watch.Met(walker)) {
      const bound_walk_detail::FirstRepeat repeat = bound_walk_detail::LocateFirstRepeat(
          [&] { return bound_walk_detail::Walker<Number, Columns>(step, mu, jumps, first); },
          watch.cycle());
      walk.basis_changes = repeat.basis_changes;
      walk.last_basis = repeat.last_basis;
      walk.end = SolveEnd::kRepeated;
      return walk;
    }
  }
  walk.last_basis = walker.basis();
  if (walker.end() == SolveEnd::kInfeasible) {
    walk.end = SolveEnd::kInfeasible;
    return walk;
  }

  const IndexVector& basis = walker.basis();
  auto solved = bound_walk_detail::BasicSolution<Number>(BasisNodes(columns, basis), mu);
  walk.result.solution = std::move(solved.value);
  walk.solve = solved.status;
  walk.result.value = ScalarProduct<Number>(BasisCosts(columns, basis), walk.result.solution).value;
  walk.result.basis = basis;
  walk.end = SolveEnd::kOptimal;
  return walk;
}

// The minimum or the maximum of c.x over x >= 0 with sum_i z_i^d x_i = mu_d for d = 0 .. m,
// n = |z| - 1 and m = |mu| - 1, by the dual walk over bases of a fixed shape, in any number
// type: double is the interactive program's, bit for bit. The walk is fitted to the nodes
// 0 .. n with the objective (0, 1, ..., 1) for even m and its negation for odd m. It prints
// nothing: `end` tells how it ended (WalkEndMessage gives the program's line for it; inputs
// outside 0 <= m <= n, |c| = |z| and strictly increasing nodes end it as kRefused, with
// `refusal` saying why) and `solve` how the optimal basis was solved. It starts from the variant's
// start basis, or from `start`, which must then be a basis of the variant's shape (such as the last
// basis of another walk on the same program).
template <class Number>
BoundWalkOf<Number> WalkToBound(Goal goal, const SequenceOf<Number>& c, const SequenceOf<Number>& z,
                                const SequenceOf<Number>& mu,
                                NumeratorOf<Number> numerator = nullptr,
                                const IndexVector* start = nullptr) {
  return WalkOver<Number>(goal, ListedColumns<Number>{c, z}, mu, numerator, start);
}

// The double form, which also takes braced lists.
BoundWalk WalkToBound(Goal goal, const Vector& c, const Vector& z, const Vector& mu,
                      NumeratorKernel numerator = nullptr, const IndexVector* start = nullptr);

}  // namespace unionbound
