#pragma once

// The first sign that the intersections a file gives fit no distribution, checked exactly.

#include <cstdint>
#include <string>
#include <vector>

#include "moments/file_subsets.h"
#include "numeric/exact_number.h"

namespace unionbound {

// The first reason found that the values (one per intersection of up to m events, in the file's
// order) fit no distribution, from the intersections of up to three events one by one: those of
// up to three events fix the whole distribution of those events, and each of its atoms must be
// a probability. Then every value beyond three events must be a probability. Empty when none of
// them says so. Each atom is summed in doubles first, and exactly only where the doubles cannot
// tell its sign, so that half a million pairs take a fraction of a second.
std::string FirstLocalInconsistency(std::int32_t n, std::int32_t m,
                                    const std::vector<Rational>& values);

}  // namespace unionbound
