#pragma once

// The bounds from every intersection given, for any n: every method that proves a bound from
// the individual intersections, in exact arithmetic, and the interval that their best bounds
// make.
//
// clang-format off
//   every atom             the linear program over the 2^n atoms: the exact interval, for n up
//                          to 20 (bounds/atoms/atom_program.h); past 20, the same program by
//                          columns (bounds/atoms/column_generation.h), each side proved or
//                          bounded within the time allowed; any question
//   each event's sums      the program over each event's own sums
//                          (bounds/intersections/event_sums_program.h)
//   sharp from the sums    the sharp bounds from S_1 .. S_m alone; any question
//   largest event          the largest P(A_i), below
//   de Caen                sum of P(A_i)^2 / (P(A_i) + sum over j of P(A_i A_j)), below
//   Kuai-Alajaji-Takahara  each event's least share from its two sums, below
//   Hunter-Worsley         S_1 minus a maximum spanning tree of the pairs, above
//   hypertree              S_1 minus the edges plus the triangles of a 2-tree, above (m >= 3)
// clang-format on
//
// Besides the atoms and the sums, the methods bound the union only. Each side of the interval
// is the best bound of that side, the first of the list above among equals.

#include <cstdint>
#include <string>
#include <vector>

#include "bounds/atoms/atom_program.h"
#include "bounds/atoms/column_generation.h"
#include "bounds/common/interval.h"
#include "bounds/common/question.h"
#include "bounds/intersections/attained_bounds.h"
#include "numeric/exact_number.h"

namespace unionbound {

struct MethodBound {
  std::string method;
  Side side = Side::kLower;
  Rational value;
  bool sharp = false;  // proved to be the optimum, not only a bound
};

struct IntersectionBounds {
  bool feasible = false;
  // Why the intersections fit no distribution, naming the first offending events; empty when
  // feasible.
  std::string no_distribution_reason;
  // Why the atom program proved no optimum (AtomInterval::gave_up): the interval is then the
  // other methods' (with what the program by columns found first), none proved sharp by the
  // atoms; feasible unless those methods prove that nothing fits.
  std::string gave_up;
  // Every method's bound, in the order of the list above, lower before upper for each.
  std::vector<MethodBound> methods;
  std::size_t lower = 0;  // the place in methods of the best lower bound
  std::size_t upper = 0;  // and of the best upper bound
  // The atom program's run, when it solved both sides (n up to 20).
  bool atoms_solved = false;
  AtomInterval atoms;
  // Past 20 events, the same program by column generation, when it ran: each side proved or
  // bounded ("every atom", sharp or not), within the time allowed.
  bool columns_solved = false;
  ColumnInterval columns;
  double seconds = 0.0;  // of everything but the atom program
  // The sums' sharp bounds were one value, which is then the interval: no other method ran.
  bool decided_by_sums = false;
  // Every intersection of each order had one probability, so the sums' sharp bounds are the
  // interval (SameForEverySetOfASize): no other method ran.
  bool same_for_every_size = false;
  // The paths of Hunter-Worsley's tree carry a distribution with the data (two orders, the
  // union): that bound is then the upper side, sharp, and only the lower is solved.
  TreeDistribution tree;
  // With a tolerance, where the program over the atoms did not give the interval (past its
  // limits, or its time ran out): the bounds are the other methods' over every value within the
  // tolerance, the sums' with each S_k allowed C(n, k) times it either way (they hold, but are
  // not proved sharp).
  bool shifted_by_tolerance = false;
  // Where the program over the atoms proved that the intersections fit nothing as given: the
  // least tolerance with which they fit (see IntersectionSettings), exactly; -1 where it was not
  // found (n, m beyond the program's limits, or the time ran out) or is too large to be the
  // values' rounding (then the reason says what more likely went wrong).
  Rational smallest_tolerance = Rational(-1);
};

struct IntersectionSettings {
  // Above 0: the bounds over every distribution that gives each intersection a probability
  // within this of its value (data rounded or measured), from the program over the atoms alone
  // where AtomToleranceLimit allows it, else from the sums, each S_k within C(n, k) times it.
  Rational tolerance = Rational(0);
  double time_limit = 0.0;  // seconds for the program over the atoms; 0 for none
};

// Past 20 events the program over the atoms by columns runs for at most this long, or the time
// limit where that is shorter: its bounds are there for the taking when the search for atoms is
// quick, and a minute of search rarely proves what ten seconds did not.
inline constexpr double kMostColumnSeconds = 10.0;

// The sharp bounds from the sums alone, as solved before: each found or not, with its value.
struct SumsInterval : Interval<Rational> {
  bool found = false;
  std::string no_distribution_reason;  // why not found, if a plain reason shows
};

// Every bound on `question` from the values (one per intersection of up to m of n events, in the
// file's order). The atom program runs where AtomProgramLimit allows it; where it proves no
// optimum, `gave_up` says so and the other methods give the interval. Where the sums' bounds are
// one value, that value is the interval at once (`decided_by_sums`): the intersections are then
// checked only as the reading and FirstLocalInconsistency check them. Past 20 events, where
// ColumnGenerationLimit allows it, the program by columns runs for at most kMostColumnSeconds
// (or the time limit, if shorter); a side it does not prove in that time has the bound that its
// last duals give, which the other methods' may beat.
//
// With a tolerance, the program over the atoms alone gives the interval where it runs; past its
// limits, or where its time runs out, the other methods (but each event's sums) take every value
// within the tolerance, the sums' by their program over ranges
// (bounds/program/ranged_moment_program.h).
//
// Wherever the best lower bound lies above the best upper bound, the data fit no distribution
// (within the tolerance), and the reason names both methods.
IntersectionBounds SolveIntersectionBounds(const Question& question, std::int32_t n, std::int32_t m,
                                           const std::vector<Rational>& values,
                                           const SumsInterval& sums,
                                           const IntersectionSettings& settings = {});

// A tolerance a little above `least` (above 0), short to write: rounded up to two significant
// digits ("1.3e-17"), which the readers take back exactly.
std::string RoundedUpTolerance(const Rational& least);

// The classical bounds that use single intersections, exactly, from the values of a file for
// n events and orders 1 .. m (m >= 2 for all but the largest event, m >= 3 for the hypertree).
Rational LargestEvent(std::int32_t n, const std::vector<Rational>& values);
Rational DeCaenLowerExact(const std::vector<Rational>& singles,
                          const std::vector<Rational>& pair_sums);
Rational KuaiAlajajiTakaharaLowerExact(const std::vector<Rational>& singles,
                                       const std::vector<Rational>& pair_sums);
// The tree is chosen in doubles (Prim's algorithm on the pairs' nearest values); any spanning
// tree gives a bound, and it is summed exactly.
Rational HunterWorsleyUpperExact(std::int32_t n, const std::vector<Rational>& values);
// A 2-tree grown greedily from the heaviest pair, each event joining the edge that gains most,
// P(A_v A_a) + P(A_v A_b) - P(A_v A_a A_b); for any 2-tree T, S_1 minus the pairs of its edges
// plus the triples of its triangles bounds the union from above, since the events that occur
// span a part of T whose every piece counts 1 (vertices - edges + triangles). O(n^2).
Rational HypertreeUpper(std::int32_t n, const std::vector<Rational>& values);

}  // namespace unionbound
