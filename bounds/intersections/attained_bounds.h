#pragma once

// Bounds from every intersection that some distribution is seen to attain without a program
// over the atoms: data the same for every set of events of one size, and the singles and pairs
// of Hunter-Worsley's tree.

#include <cstdint>
#include <utility>
#include <vector>

#include "numeric/exact_number.h"

namespace unionbound {

// Whether every intersection of each order 1 .. order has one probability. Every distribution
// with such data averages over the orders of the events into one that has them too, whose
// events are exchangeable and is then fixed by its count's distribution alone: the sums' sharp
// bounds are those from every intersection, for any question.
bool SameForEverySetOfASize(std::int32_t n, std::int32_t order,
                            const std::vector<Rational>& values);

// A distribution that attains Hunter-Worsley's bound: S_1 less the pairs of the heaviest
// spanning tree T bounds the union from above, with equality exactly where the events that
// occur together always make a connected piece of T. The paths of T carry one distribution with
// the singles and pairs given, if any: the pair {i, j} lies in the path from a to b exactly when
// the path from i to j does, so the weights of the paths are the Moebius inversion of the pairs
// over that order, for the path from a to b
//   p(a, b) - sum of p(x, b) over x - sum of p(a, y) over y + sum of p(x, y) over both,
// x and y the neighbours of a and b off the path, and for an event a alone
//   p(a) - sum of p(a, x) + sum of p(x, y) over the pairs of its neighbours.
// Where every weight and the empty atom's rest are at or above 0 they are that distribution.
struct TreeDistribution {
  bool found = false;
  Rational value;  // the union: Hunter-Worsley's bound
  // The atoms of positive probability, each a path's events (bit i for event i) as a list.
  std::vector<std::pair<std::vector<std::int32_t>, Rational>> atoms;
};

// From the singles and pairs of n events in the file's order (values holds at least both).
TreeDistribution HunterWorsleyAttained(std::int32_t n, const std::vector<Rational>& values);

}  // namespace unionbound
