#pragma once

// The columns of the program over the atoms (bounds/atoms/atom_program.h), shared by its simplex
// method in doubles and its exact pivots: the rows each atom meets, the costs of each phase, and
// the pricing of all 2^n atoms at once. Internal to the bounds.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bounds/common/question.h"
#include "numeric/exact_number.h"

namespace unionbound::atoms {

// A column of the program: an atom (the bit mask of the events that occur), or, from
// `AtomData::atoms` on, the artificial column of one row, or, from `AtomData::atoms` plus the
// rows on, where the data are known to a tolerance, the slack of one row: how far its
// intersection's probability lies above the value given less the tolerance (-1 in its row, from
// 0 to twice the tolerance).
using Column = std::int64_t;

inline constexpr double kTolerance = 1e-9;

// Whether the question counts the atom: P(X >= r) or P(X = r) for its number of events.
bool Counted(const Question& question, std::uint32_t atom);

// The program's fixed data.
struct AtomData {
  std::int32_t n = 0;
  std::int32_t order = 0;
  Question question;
  std::vector<std::uint32_t> rows;   // row 0 is the empty intersection, then the file's order
  std::vector<std::int32_t> row_of;  // for each subset of events, its row, or -1
  // For each atom, whether the question counts it: the costs are looked up at every atom in each
  // pricing, where a count of its bits (a library call on the baseline instruction set) cost a
  // tenth of the time.
  std::vector<std::uint8_t> counted;
  std::vector<double> b;
  std::vector<mpz_class> b_scaled;  // b times `scale`, whole numbers
  mpz_class scale;
  // The tolerance times `scale`; 0 where the values are taken as given (no slack columns).
  mpz_class tolerance_scaled;

  std::size_t size() const { return rows.size(); }
  Column atoms() const { return Column{1} << n; }
  bool Artificial(Column column) const {
    return column >= atoms() && column < atoms() + static_cast<Column>(size());
  }
  bool Slack(Column column) const { return column >= atoms() + static_cast<Column>(size()); }
  Column SlackOf(std::size_t row) const { return atoms() + static_cast<Column>(size() + row); }
  std::size_t RowOfSlack(Column column) const {
    return static_cast<std::size_t>(column - atoms()) - size();
  }
};

// The data of the intersections of orders 1 .. order, one value each in the file's order, each
// known to within `tolerance` (0: exactly).
AtomData MakeData(const Question& question, std::int32_t n, std::int32_t order,
                  const std::vector<Rational>& values, const Rational& tolerance = Rational(0));

// The rows of a column: for an atom, every given intersection of events that all occur in it.
std::vector<std::int32_t> RowsOf(const AtomData& data, Column column);

// What is minimised: the artificial columns (the first phase), or the question's probability
// (its negative for the largest).
struct Objective {
  bool phase_one = false;
  Goal goal = Goal::kMinimum;
};

int Cost(const AtomData& data, const Objective& objective, Column column);

// The artificial column of every row.
std::vector<Column> ArtificialBasis(const AtomData& data);

// The atoms that are the given intersections themselves (and the empty atom), each in its own
// row's place: the basis matrix holds a 1 where the row's events all occur in the column's
// atom, so it is triangular in the order of sizes, with 1 on its diagonal.
std::vector<Column> GivenAtomsBasis(const AtomData& data);

// The goals for which GivenAtomsBasis is dual feasible, so that dual steps can set out from it
// with no first phase. Its duals make the polynomial of degree m in the number of events k that
// meets the question's count at k = 0 .. m; an atom's reduced cost is what the count's Newton
// series keeps beyond order m, and where that has one sign for every k the basis is dual
// feasible for the minimum (at or above 0) or the maximum (at or below 0): for the union, the
// Bonferroni bounds' sign, (-1)^m C(k - 1, m).
std::vector<Goal> GivenAtomsDualFeasible(const AtomData& data);

// The atoms of the given intersections of fewer than m events, each in its own row's place, and
// the artificial column of each row of m events: triangular as GivenAtomsBasis. Its duals are 0
// on the rows of m events and make the polynomial of degree m - 1 that meets the count at
// k = 0 .. m - 1, the Newton series cut one order sooner; the artificial columns, held at 0, leave
// in the dual steps and never come back.
std::vector<Column> LowerOrderBasis(const AtomData& data);

// The goals for which LowerOrderBasis is dual feasible: for the union, the side opposite to
// GivenAtomsBasis's.
std::vector<Goal> LowerOrderDualFeasible(const AtomData& data);

// For every atom, the sum of by_row over the given intersections it meets: a subset-sum
// transform, n passes over 2^n.
std::vector<double> SpreadOverAtoms(const AtomData& data, const std::vector<double>& by_row);

class PartRunner;

// The same into `into`, whose storage is kept from one call to the next (a fresh 2^n vector
// each time cost as much in page faults as the sums), in parts on the runner's helpers.
void SpreadOverAtoms(const AtomData& data, const double* by_row, std::vector<double>& into,
                     PartRunner& runner);

}  // namespace unionbound::atoms
