#pragma once

// One sharp bound in exact arithmetic, by the solver its question takes.

#include <cstdint>

#include "bounds/common/question.h"
#include "bounds/walk/sharp_bounds.h"
#include "numeric/exact_number.h"
#include "numeric/types.h"

namespace unionbound {

// One sharp bound in exact arithmetic as both the batch program and the library report it,
// whichever solver found it. When none exists, `found` is false, the value is 0 and the basis
// and solution are what the solver ended with.
struct ExactBound {
  bool found = false;
  Rational value;
  IndexVector basis;
  SequenceOf<Rational> solution;  // the extreme distribution at each basis entry
  std::int64_t basis_changes = 0;
  // The walk set out from a basis near the optimum; basis_changes counts the changes from there.
  bool started_near_optimum = false;
  // The moments fix the distribution (they lie on the boundary of those of the measures on
  // [0, n]): the bound is its value, found without a walk.
  bool determined = false;
  // The extreme distribution is 0 at some subscript of its basis: other bases may give the same
  // optimum, and another solver may end on one of them.
  bool degenerate = false;
  double seconds = 0.0;  // left to the caller, who times the call
};

// One side of the bounds on the question's probability from S_0 .. S_order (order <= n). Moments
// that fit no measure on [0, n], or that fix the distribution, are decided first, without a
// solver; the others go to the solver the question's kind names: the union's exact walk, or the
// general exact simplex. The union's walk jumps across runs unless `stride` asks for single steps,
// with the same bound either way.
ExactBound ExactBoundOf(Side side, const Question& question, std::int32_t n,
                        const SequenceOf<Rational>& S, WalkStride stride = WalkStride::kJumps);

}  // namespace unionbound
