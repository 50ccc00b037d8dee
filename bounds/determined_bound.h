#pragma once

// The bounds of moments that fix the distribution: no walk, the distribution's own value.

#include <cstdint>
#include <vector>

#include "bounds/common/question.h"
#include "moments/moment_space.h"
#include "numeric/exact_number.h"
#include "numeric/types.h"

namespace unionbound {

// A basis of `size` subscripts in 0 .. n that holds every point: for the union, of the walk's
// shape for `goal` (its fixed ends, and each point in a pair k, k + 1) where the points leave
// room for one; otherwise the points and the free subscripts nearest the lowest one.
IndexVector BasisHolding(const std::vector<std::int32_t>& points, std::int32_t size, std::int32_t n,
                         const Goal* union_goal);

// The probability of the question under the distribution, and that distribution on the basis
// (0 off its points).
Rational ValueOf(const Question& question, const MomentPosition& determined);
SequenceOf<Rational> SolutionOn(const IndexVector& basis, const MomentPosition& determined);

}  // namespace unionbound
