#pragma once

// The check of a double walk's bound in exact arithmetic, and the exact walk it rests on.

#include "bounds/walk/bound_solver.h"
#include "bounds/walk/sharp_bounds.h"
#include "numeric/exact_number.h"

namespace unionbound {

// The exact optimum of one side of the program: the walk in exact arithmetic from `start` (a
// basis of the side's shape, such as where a double walk ended) or, when that walk finds no
// bound, from the side's own start basis; when neither finds one, the general exact simplex of
// bounds/program/moment_program.h decides, so that the end is kOptimal, or kInfeasible exactly when
// the moments fit no distribution on 0 .. n. The walks jump across runs unless `stride` asks for
// single steps, with the same end either way.
//
// A jumping walk from the start basis that has not ended after `moves_before_near_start` moves
// (never, when negative) gives way to one from a basis computed near the optimum, which ends on
// the same basis with the same value wherever it is taken; `basis_changes` then counts that
// walk's changes.
//
// The walk from near the optimum stands where it ends on a basis whose values are all positive
// (kSameBasis), or, with kAnyOptimalBasis, on any basis with values >= 0: an optimal basis all
// the same, with the same value, though where the optimum is degenerate perhaps not the one the
// walk from the start would reach. The batch program and the library take any.
enum class NearStartEnd { kSameBasis, kAnyOptimalBasis };
inline constexpr std::int64_t kMovesBeforeNearStart = 64;
BoundWalkOf<Rational> ExactSharpBound(Side side, const UnionProgramOf<Rational>& program,
                                      const IndexVector* start = nullptr,
                                      WalkStride stride = WalkStride::kJumps,
                                      std::int64_t moves_before_near_start = kMovesBeforeNearStart,
                                      NearStartEnd near_end = NearStartEnd::kSameBasis);

// How a double walk's bound stood up to the exact optimum.
enum class BoundCheck {
  kConfirmed,       // within kCheckTolerance of the exact optimum and inside [0, 1]
  kFoundExactly,    // no bound, or one too far off: the exact optimum stands in for it
  kNoDistribution,  // no bound exists: the data fit no probability distribution
  kUndecided,       // the exact walk found neither a bound nor infeasibility
};

// The largest distance from the exact optimum that a double bound may have and still be shown.
inline const Rational kCheckTolerance(1, 1'000'000'000);

struct CheckedBound {
  BoundWalk shown;  // the double walk, or the exact optimum rounded to the nearest doubles
  BoundCheck check = BoundCheck::kUndecided;
  BoundWalkOf<Rational> exact;
};

// Checks one double walk against the same side of the program in exact arithmetic, starting
// the exact walk where the double walk ended, so that a right answer costs one exact test of
// one basis. `stride` as for ExactSharpBound.
CheckedBound CheckSharpBound(Side side, const BoundWalk& double_walk,
                             const UnionProgramOf<Rational>& exact_program,
                             WalkStride stride = WalkStride::kJumps);

}  // namespace unionbound
