#include "bounds/exact_check.h"

#include <algorithm>

#include "bounds/program/moment_program.h"
#include "bounds/walk/near_optimum.h"

namespace unionbound {
namespace {

bool Acceptable(const BoundWalk& walk, const Rational& exact_value) {
  if (walk.end != SolveEnd::kOptimal || !(walk.result.value >= 0.0 && walk.result.value <= 1.0)) {
    return false;
  }
  return abs(Rational(walk.result.value) - exact_value) <= kCheckTolerance;
}

BoundWalk Rounded(const BoundWalkOf<Rational>& exact) {
  BoundWalk walk;
  walk.end = exact.end;
  walk.basis_changes = exact.basis_changes;
  walk.last_basis = exact.last_basis;
  walk.result.basis = exact.result.basis;
  walk.result.value = NearestDouble(exact.result.value);
  for (const Rational& x : exact.result.solution) {
    walk.result.solution.push_back(NearestDouble(x));
  }
  return walk;
}

// One variant of the walk never tests position 0, so a walk can end "optimal" on a basis whose
// value there is negative. In exact arithmetic that happens only on moments that no
// distribution has: such a basis is no feasible point, and the walk found no bound.
BoundWalkOf<Rational> FeasibleOrNone(BoundWalkOf<Rational> walk) {
  if (walk.end == SolveEnd::kOptimal) {
    for (const Rational& x : walk.result.solution) {
      if (sgn(x) < 0) {
        walk.end = SolveEnd::kInfeasible;
        walk.result = BoundResultOf<Rational>{};
        break;
      }
    }
  }
  return walk;
}

bool AllPositive(const SequenceOf<Rational>& values) {
  return std::all_of(values.begin(), values.end(), [](const Rational& x) { return sgn(x) > 0; });
}

// The walk from the side's start basis. One that has not ended after kMovesBeforeNearStart moves
// may be long (of the order of n changes where the optimum lies far from the start), and a walk
// from a basis near the optimum (NearOptimalBasis) takes its place where that walk ends on a
// basis whose values are all positive: the same basis the long walk would end on. Every basis of
// the walk's shape is dual feasible, strictly off the basis, for the objective k^(m+1), so a
// basis of the shape with positive values is that objective's unique optimum, and no other basis
// of the shape has non-negative values. The walk from the start, which ends on such a basis when
// it ends optimal, can end nowhere else; and where it would claim no bound, the general simplex,
// which takes over then, finds the same optimum. Otherwise the walk from the start goes on,
// unless any optimal basis will do (NearStartEnd::kAnyOptimalBasis): a basis of the shape with
// values >= 0 is optimal, and the value of every optimal basis is the same.
BoundWalkOf<Rational> WalkFromStart(Side side, const UnionProgramOf<Rational>& program,
                                    WalkStride stride, std::int64_t moves_before_near_start,
                                    NearStartEnd near_end) {
  if (stride == WalkStride::kJumps && moves_before_near_start >= 0) {
    BoundWalkOf<Rational> walk =
        WalkToSharpBound<Rational>(side, program, nullptr, stride, moves_before_near_start);
    if (!walk.stopped) {
      return FeasibleOrNone(std::move(walk));
    }
    const auto order = static_cast<std::int32_t>(program.mu.size()) - 1;
    const IndexVector near = NearOptimalBasis(SharpBoundGoal(side, order), program.n, program.mu);
    if (!near.empty()) {
      BoundWalkOf<Rational> from_near =
          FeasibleOrNone(WalkToSharpBound<Rational>(side, program, &near, stride));
      if (from_near.end == SolveEnd::kOptimal &&
          (near_end == NearStartEnd::kAnyOptimalBasis || AllPositive(from_near.result.solution))) {
        from_near.started_near_optimum = true;
        return from_near;
      }
    }
  }
  return FeasibleOrNone(WalkToSharpBound<Rational>(side, program, nullptr, stride));
}

}  // namespace

BoundWalkOf<Rational> ExactSharpBound(Side side, const UnionProgramOf<Rational>& program,
                                      const IndexVector* start, WalkStride stride,
                                      std::int64_t moves_before_near_start, NearStartEnd near_end) {
  if (start != nullptr && !start->empty()) {
    BoundWalkOf<Rational> walk =
        FeasibleOrNone(WalkToSharpBound<Rational>(side, program, start, stride));
    if (walk.end == SolveEnd::kOptimal) {
      return walk;
    }
  }
  BoundWalkOf<Rational> walk =
      WalkFromStart(side, program, stride, moves_before_near_start, near_end);
  if (walk.end == SolveEnd::kOptimal) {
    return walk;
  }
  // The walk's own end is a claim of its shape rules; the general simplex, which cannot cycle
  // and proves infeasibility from the program itself, has the last word.
  const MomentProgramResult general = SolveMomentProgram(
      side == Side::kLower ? Goal::kMinimum : Goal::kMaximum, kUnion, program.n, program.S);
  walk.basis_changes += general.basis_changes;
  if (general.status == SolveEnd::kInfeasible) {
    walk.end = SolveEnd::kInfeasible;
    return walk;
  }
  walk.end = SolveEnd::kOptimal;
  walk.result.value = general.value;
  walk.result.basis = general.basis;
  walk.result.solution = general.distribution;
  walk.last_basis = general.basis;
  return walk;
}

CheckedBound CheckSharpBound(Side side, const BoundWalk& double_walk,
                             const UnionProgramOf<Rational>& exact_program, WalkStride stride) {
  CheckedBound checked;
  checked.shown = double_walk;
  checked.exact = ExactSharpBound(side, exact_program, &double_walk.last_basis, stride);
  switch (checked.exact.end) {
    case SolveEnd::kOptimal:
      if (Acceptable(double_walk, checked.exact.result.value)) {
        checked.check = BoundCheck::kConfirmed;
      } else {
        checked.check = BoundCheck::kFoundExactly;
        checked.shown = Rounded(checked.exact);
      }
      break;
    case SolveEnd::kInfeasible:
      checked.check = BoundCheck::kNoDistribution;
      break;
    case SolveEnd::kRepeated:
    case SolveEnd::kRefused:
    case SolveEnd::kStartNotFeasible:
    case SolveEnd::kStartSingular:
    case SolveEnd::kGaveUp:
    case SolveEnd::kBrokeDown:
      checked.check = BoundCheck::kUndecided;
      break;
  }
  return checked;
}

}  // namespace unionbound
