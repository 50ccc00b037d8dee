#pragma once

// The moment program where each binomial moment is known only to lie in a range: the smallest
// or the largest P(question) over the distributions x_0 .. x_n >= 0 of X, the number of events
// that occur, with sum_j x_j = 1 and lower_i <= sum_j C(j, i) x_j <= upper_i for i = 1 .. m.
// Data known to +-EPS for each intersection give S_i within C(n, i) EPS, so this program bounds
// what the intersections allow, though more loosely than the program over the atoms.
//
// Solved by the revised simplex method in exact rationals, both phases, with Bland's rule (no
// cycling); each pricing works out the reduced cost of every column 0 .. n exactly, so a pivot
// costs about n m exact operations, and the pivots number a few times m.

#include <cstdint>
#include <utility>
#include <vector>

#include "bounds/common/question.h"
#include "numeric/exact_number.h"
#include "numeric/types.h"

namespace unionbound {

struct RangedMomentResult {
  bool feasible = false;  // some distribution has moments in every range
  Rational value;         // where feasible: the optimum
  // Where feasible: a distribution that attains it, as the counts of positive probability
  // with their probabilities, in increasing count.
  std::vector<std::pair<std::int32_t, Rational>> distribution;
  std::int64_t basis_changes = 0;
};

// `lower` and `upper` hold the ranges of S_1 .. S_m at places 1 .. m (place 0 is not read: S_0
// is 1); orders above n are not read. Throws std::invalid_argument where the two differ in
// length, are empty, or n is below 0.
RangedMomentResult SolveRangedMomentProgram(Goal goal, const Question& question, std::int32_t n,
                                            const SequenceOf<Rational>& lower,
                                            const SequenceOf<Rational>& upper);

}  // namespace unionbound
