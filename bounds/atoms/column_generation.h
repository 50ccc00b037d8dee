#pragma once

// The program over the atoms past 20 events, where its 2^n columns cannot be listed: column
// generation. A restricted program over the atoms found so far is solved by the simplex method
// in doubles, and its duals price every atom at once by a branch and bound search for the atom
// of most negative reduced cost (bounds/atoms/atom_search.h), which joins the program; when
// none prices below 0, the basis is proved exactly, as the program over all the atoms proves
// its own: the distribution solved exactly and checked, and the exact duals checked against
// every atom by the same search with exact confirmation.
//
// Where the time allowed runs out, or the proof fails, each side still has a bound that holds:
// for any duals y, every distribution x gives c . x >= y . b + min over the atoms of
// (c_A - y . a_A), since x sums to 1. That bound is worked out in exact arithmetic from the
// duals in doubles and the search's bound on the reduced costs, and said not to be sharp.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bounds/common/interval.h"
#include "bounds/common/question.h"
#include "numeric/exact_number.h"

namespace unionbound {

inline constexpr std::int32_t kMostColumnEvents = 64;
// The basis's inverse is held dense, and each step costs rows^2: past 2500 rows the steps of ten
// seconds reach no optimum. A row is an intersection given above 0 (n = 64, m = 2 has at most
// 2081; n = 24, m = 3 at most 2325).
inline constexpr std::int64_t kMostColumnRows = 2500;

// Empty, or why column generation does not take n and m with these values, in words that name
// both.
std::string ColumnGenerationLimit(std::int32_t n, std::int32_t m,
                                  const std::vector<Rational>& values);

struct ColumnBound {
  bool found = false;  // a bound at all
  bool sharp = false;  // the optimum, proved and attained by `distribution`
  Rational value;
  // Where sharp: the atoms of positive probability (event i from 1 at bit i - 1), each with its
  // probability.
  std::vector<std::pair<std::uint64_t, Rational>> distribution;
};

struct ColumnInterval : Interval<ColumnBound> {
  // Proved: the data fit no distribution (then neither side is found).
  std::string no_distribution_reason;
  std::int64_t basis_changes = 0;
  std::int64_t atoms = 0;  // brought into the program
  double seconds = 0.0;
};

// Both bounds of the question from the values of the intersections of up to m of n events, in
// the file's order. The caller checks ColumnGenerationLimit first. A `time_limit` above 0
// (seconds) bounds the whole solve: the sides not proved by then end with the bounds that hold.
// With `lower_only` the upper side is left unsolved (not found), for a caller that has it.
// `known_atoms` (event i from 0 at bit i) are those of a distribution known to have the data:
// they join the program first, so that its first phase finds that distribution among them
// rather than searching all 2^n atoms for one.
ColumnInterval SolveAtomIntervalByColumns(const Question& question, std::int32_t n, std::int32_t m,
                                          const std::vector<Rational>& values,
                                          double time_limit = 0.0, bool lower_only = false,
                                          const std::vector<std::uint64_t>& known_atoms = {});

}  // namespace unionbound
