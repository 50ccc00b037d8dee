#pragma once

// The pricing of the program over the atoms where there are too many atoms to list (n above 20):
// the atom of largest value of a polynomial in the events' indicators, found by branch and bound
// over {0, 1}^n. Its value at an atom A is
//
//   g(A) = constant + (sum of weights[t] over the subsets[t] that lie in A) - count_cost[|A|],
//
// the negated reduced cost of A's column under duals that weigh each given intersection. Internal
// to the bounds.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "bounds/common/clock.h"

namespace unionbound::atoms {

// Events as bits: event i (from 0) at bit i, for n up to 64.
using WideAtom = std::uint64_t;

inline constexpr std::int32_t kMostSearchEvents = 64;

struct SubsetPolynomial {
  std::int32_t n = 0;
  double constant = 0.0;
  std::vector<WideAtom> subsets;  // each nonempty, none twice
  std::vector<double> weights;
  std::vector<double> count_cost;  // n + 1 values, by the atom's number of events
  // No atom holding one of these is searched: an intersection given 0 holds no atom of any
  // distribution that fits.
  std::vector<WideAtom> forbidden;
};

// g(A), summed in the order of the subsets; -infinity where A holds a forbidden subset.
double Evaluate(const SubsetPolynomial& g, WideAtom atom);

// How far any value or bound the search works out in doubles can lie from the same figure in
// exact arithmetic over the weights as given: each is a sum of a few shares of the terms, so
// the rounding is below a small multiple of the unit roundoff times their absolute sum, with a
// generous factor.
double SearchErrorBound(const SubsetPolynomial& g);

struct SearchLimits {
  double threshold = 0.0;      // atoms of a value above it are reported
  std::size_t most_found = 1;  // the best this many of them
  Deadline deadline = Deadline::max();
  // Where given, an atom of a value above the threshold in doubles is reported only where this
  // says it is (an exact check).
  std::function<bool(WideAtom)> confirm;
  // Where given, a branch whose bound in doubles lies above the level by at most
  // `settle_within` is offered to this, with the events fixed in and out: true where it proves
  // another way (exactly) that no atom of the branch is above the level, and the branch is cut.
  // Without it, data whose exact duals tie many atoms at 0 would confirm each one of them.
  std::function<bool(WideAtom ones, WideAtom zeros)> settle;
  double settle_within = 0.0;
};

struct AtomSearch {
  // Atoms above the threshold, best first (by their values in doubles).
  std::vector<std::pair<WideAtom, double>> found;
  // No atom's value is above this, within SearchErrorBound: the larger of the threshold and the
  // best found where the search was complete; else the bounds of the branches left unsearched
  // too.
  double most = 0.0;
  bool complete = false;
  std::int64_t nodes = 0;
};

// Depth first: each branch fixes one event in or out of the atom. The bound of a branch sums,
// for each event still free, its weight alone plus an equal share of the positive weight of
// every larger subset it lies in (negative weights of larger subsets only lower the value), the
// best j of them for each count j of events added, less the count's cost.
AtomSearch SearchAtoms(const SubsetPolynomial& g, const SearchLimits& limits);

}  // namespace unionbound::atoms
