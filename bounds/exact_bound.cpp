#include "bounds/exact_bound.h"

#include <algorithm>

#include "bounds/determined_bound.h"
#include "bounds/exact_check.h"
#include "bounds/program/moment_program.h"
#include "moments/moment_space.h"

namespace unionbound {
namespace {

bool HasZero(const SequenceOf<Rational>& solution) {
  return std::any_of(solution.begin(), solution.end(),
                     [](const Rational& x) { return sgn(x) == 0; });
}

// Moments that fix the distribution bound the question by its value on both sides, with a basis
// that holds the distribution's points.
ExactBound DeterminedBound(Side side, const Question& question, std::int32_t n, std::int32_t size,
                           const MomentPosition& determined) {
  ExactBound bound;
  bound.found = true;
  bound.determined = true;
  bound.value = ValueOf(question, determined);
  const Goal goal = SharpBoundGoal(side, size - 1);
  bound.basis = BasisHolding(determined.points, size, n, question.the_union ? &goal : nullptr);
  bound.solution = SolutionOn(bound.basis, determined);
  bound.degenerate = HasZero(bound.solution);
  return bound;
}

ExactBound SolvedBound(Side side, const Question& question, std::int32_t n,
                       const UnionProgramOf<Rational>& program, WalkStride stride) {
  ExactBound bound;
  if (!question.the_union) {
    const Goal goal = side == Side::kLower ? Goal::kMinimum : Goal::kMaximum;
    const MomentProgramResult result = SolveMomentProgram(goal, question, n, program.S);
    bound.found = result.status == SolveEnd::kOptimal;
    bound.value = result.value;
    bound.basis = result.basis;
    bound.solution = result.distribution;
    bound.basis_changes = result.basis_changes;
    return bound;
  }
  const BoundWalkOf<Rational> walk = ExactSharpBound(
      side, program, nullptr, stride, kMovesBeforeNearStart, NearStartEnd::kAnyOptimalBasis);
  bound.found = walk.end == SolveEnd::kOptimal;
  if (bound.found) {
    bound.value = walk.result.value;
  }
  bound.basis = walk.result.basis;
  bound.solution = walk.result.solution;
  bound.basis_changes = walk.basis_changes;
  bound.started_near_optimum = walk.started_near_optimum;
  return bound;
}

}  // namespace

ExactBound ExactBoundOf(Side side, const Question& question, std::int32_t n,
                        const SequenceOf<Rational>& S, WalkStride stride) {
  // The program is formed here, so that a caller's time covers all of the side's work.
  const UnionProgramOf<Rational> program = UnionProgram<Rational>(n, S);
  // Moments on the boundary of those of [0, n], or outside them, are decided without a walk:
  // there a walk moves one step a change and the near start cannot tell its bases apart.
  const MomentPosition position = PlaceOfMoments(n, program.mu);
  if (position.place == MomentPlace::kOutside) {
    return ExactBound{};
  }
  if (position.place == MomentPlace::kDetermined) {
    return DeterminedBound(side, question, n, static_cast<std::int32_t>(S.size()), position);
  }
  ExactBound bound = SolvedBound(side, question, n, program, stride);
  bound.degenerate = bound.found && HasZero(bound.solution);
  return bound;
}

}  // namespace unionbound
