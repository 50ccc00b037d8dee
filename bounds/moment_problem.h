#pragma once

// The plain reasons that binomial moments fit no distribution, in words for a message.

#include <cstdint>
#include <string>

#include "numeric/exact_number.h"
#include "numeric/types.h"

namespace unionbound {

// The first reason that a reader can see why binomial moments fit no distribution of the number
// of occurring events on 0 .. n: a negative moment, S_(i+1) above (n - i) / (i + 1) times S_i
// (since C(x, i + 1) = C(x, i) (x - i) / (i + 1) and x <= n), or a negative variance; failing
// those, what the moments' Hankel forms show (no measure on [0, n] has the moments, or the one
// they fix is not on whole numbers). Empty when none is seen.
std::string EvidentMomentProblem(std::int32_t n, const SequenceOf<Rational>& S);

}  // namespace unionbound
