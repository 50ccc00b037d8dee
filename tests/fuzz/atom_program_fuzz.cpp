// The bounds from every intersection on a fuzzed system of events over a small sample space.
// Byte 0 gives n (1 .. 7), byte 1 m (1 .. n + 1, so that every order is given at times), byte 2
// the question (the union, P(X >= r) or P(X = r)) and byte 3 r; byte 4, when odd, spoils one
// intersection (byte 5 its place, byte 6 how much) so that the data may fit nothing. The rest,
// in pairs, is the sample space: a weight (first byte, 1 .. 256) on the set of events the second
// byte names. When the data fit a distribution, both bounds must be optimal, hold the true
// probability, lie inside the sums' sharp interval, and come with a distribution that gives
// every intersection its value; whatever the data, an optimum must come with such a
// distribution. Every other method's bound (each event's sums, the classical ones) must lie
// outside the exact interval or on it, and find the data infeasible exactly when it does. Up to
// five events the exact pivots alone, from the artificial basis, must find the same interval:
// the steps in doubles (from the artificial basis, or dual steps from the given atoms) may only
// make it faster. The program by columns, which serves past 20 events, must never call data
// that fit infeasible, find the exact interval where it says it is sharp (with a distribution
// that attains it), and otherwise bound it from outside. With a tolerance drawn from the spoiling
// byte, the sums' program over ranges must hold the atoms' interval for that tolerance.
#include <gmpxx.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bounds/atoms/atom_program.h"
#include "bounds/atoms/column_generation.h"
#include "bounds/intersections/intersection_bounds.h"
#include "bounds/program/moment_program.h"
#include "bounds/program/ranged_moment_program.h"
#include "tests/fuzz/fuzz_bytes.h"

namespace {

using unionbound::AtomBound;
using unionbound::Goal;
using unionbound::Question;
using unionbound::Rational;
using unionbound::SolveEnd;
using unionbound::fuzzing::Bytes;

bool Counted(const Question& question, std::uint32_t atom) {
  const int k = std::popcount(atom);
  return k >= question.first && k <= question.last;
}

void Require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// The bound's distribution gives every intersection its value and the question the bound.
void RequireAttains(const AtomBound& bound, const Question& question,
                    const std::vector<std::uint32_t>& subsets,
                    const std::vector<Rational>& values) {
  Require(bound.status == SolveEnd::kOptimal);
  Rational total;
  Rational counted;
  for (const auto& [atom, probability] : bound.distribution) {
    Require(probability > 0);
    total += probability;
    if (Counted(question, atom)) {
      counted += probability;
    }
  }
  Require(total == 1);
  Require(counted == bound.value);
  for (std::size_t i = 0; i < subsets.size(); ++i) {
    Rational given;
    for (const auto& [atom, probability] : bound.distribution) {
      if ((atom & subsets[i]) == subsets[i]) {
        given += probability;
      }
    }
    Require(given == values[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, size);
  const std::int32_t n = 1 + static_cast<std::int32_t>(bytes.Next() % 7);
  const std::int32_t m = 1 + static_cast<std::int32_t>(bytes.Next() % static_cast<unsigned>(n + 1));
  const unsigned kind = bytes.Next() % 3;
  const std::int32_t r = 1 + static_cast<std::int32_t>(bytes.Next() % static_cast<unsigned>(n));
  const Question question = kind == 0   ? Question{}
                            : kind == 1 ? Question{r, unionbound::kToN, false}
                                        : Question{r, r, false};
  const bool spoil = (bytes.Next() & 1U) != 0;
  const unsigned spoil_place = bytes.Next();
  const unsigned spoil_amount = bytes.Next();

  std::vector<std::int64_t> weights(std::size_t{1} << n, 0);
  while (bytes.left() >= 2) {
    const std::int64_t weight = 1 + bytes.Next();
    weights[bytes.Next() & (weights.size() - 1)] += weight;
  }
  std::int64_t total = 0;
  for (const std::int64_t w : weights) {
    total += w;
  }
  if (total == 0) {
    weights[0] = 1;
    total = 1;
  }
  const std::vector<std::uint32_t> subsets = unionbound::SubsetsInFileOrder(n, m);
  std::vector<Rational> values;
  for (const std::uint32_t subset : subsets) {
    std::int64_t sum = 0;
    for (std::size_t atom = 0; atom < weights.size(); ++atom) {
      if ((atom & subset) == subset) {
        sum += weights[atom];
      }
    }
    values.emplace_back(sum, total);
    values.back().canonicalize();
  }
  if (spoil) {
    Rational& value = values[spoil_place % values.size()];
    Rational change(static_cast<long>(spoil_amount) - 128, 256);
    change.canonicalize();
    value += change;
  }

  unionbound::SequenceOf<Rational> S(static_cast<std::size_t>(std::min(m, n)) + 1);
  S[0] = 1;
  for (std::size_t i = 0; i < subsets.size(); ++i) {
    S[static_cast<std::size_t>(std::popcount(subsets[i]))] += values[i];
  }
  const auto low = unionbound::SolveMomentProgram(Goal::kMinimum, question, n, S);
  const auto high = unionbound::SolveMomentProgram(Goal::kMaximum, question, n, S);
  unionbound::SumsInterval sums;
  sums.found = low.status == SolveEnd::kOptimal && high.status == SolveEnd::kOptimal;
  sums.lower = low.value;
  sums.upper = high.value;

  // Data known to a tolerance (from the spoiling byte, up to 15/512): the sums over ranges (each
  // S_k within C(n, k) times it), which serve past the atoms, hold the atoms' own interval for
  // the same tolerance, and find the data infeasible only where the atoms do.
  const Rational tolerance(static_cast<long>(spoil_amount % 16), 512);
  if (tolerance > 0 && unionbound::AtomToleranceLimit(n, m).empty()) {
    const unionbound::AtomInterval tolerant = unionbound::SolveAtomInterval(
        question, n, m, values, unionbound::AtomMethod::kFloatThenExact, tolerance, 5.0);
    unionbound::SequenceOf<Rational> lower = S;
    unionbound::SequenceOf<Rational> upper = S;
    for (std::size_t k = 1; k < S.size(); ++k) {
      mpz_class count;
      mpz_bin_uiui(count.get_mpz_t(), static_cast<unsigned long>(n), k);
      lower[k] -= Rational(count) * tolerance;
      upper[k] += Rational(count) * tolerance;
    }
    const auto least =
        unionbound::SolveRangedMomentProgram(Goal::kMinimum, question, n, lower, upper);
    const auto most =
        unionbound::SolveRangedMomentProgram(Goal::kMaximum, question, n, lower, upper);
    Require(least.feasible == most.feasible);
    if (tolerant.gave_up.empty() && tolerant.no_distribution_reason.empty()) {
      Require(least.feasible);
      Require(least.value <= tolerant.lower.value && tolerant.upper.value <= most.value);
    }
  }

  const unionbound::AtomInterval interval = unionbound::SolveAtomInterval(question, n, m, values);
  if (n <= 5) {
    const unionbound::AtomInterval exact =
        unionbound::SolveAtomInterval(question, n, m, values, unionbound::AtomMethod::kExactOnly);
    Require(exact.no_distribution_reason == interval.no_distribution_reason);
    Require(exact.lower.value == interval.lower.value);
    Require(exact.upper.value == interval.upper.value);
  }
  // Every method beside the atoms: none may claim a bound the exact interval does not allow.
  const unionbound::IntersectionBounds all =
      unionbound::SolveIntersectionBounds(question, n, m, values, sums);
  Require(all.feasible == interval.no_distribution_reason.empty());
  if (!interval.no_distribution_reason.empty()) {
    // Data that a distribution made always fit one.
    Require(spoil);
    const unionbound::ColumnInterval columns =
        unionbound::SolveAtomIntervalByColumns(question, n, m, values, 5.0);
    Require(!columns.lower.sharp && !columns.upper.sharp);
    Require(interval.lower.status == SolveEnd::kInfeasible);
    Require(interval.upper.status == SolveEnd::kInfeasible);
    return 0;
  }
  RequireAttains(interval.lower, question, subsets, values);
  RequireAttains(interval.upper, question, subsets, values);
  Require(interval.lower.value <= interval.upper.value);
  const unionbound::ColumnInterval columns =
      unionbound::SolveAtomIntervalByColumns(question, n, m, values, 5.0);
  Require(columns.no_distribution_reason.empty());
  for (const unionbound::Side side : {unionbound::Side::kLower, unionbound::Side::kUpper}) {
    const unionbound::ColumnBound& bound = columns[side];
    if (!bound.found) {
      continue;
    }
    if (bound.sharp) {
      Require(bound.value == interval[side].value);
      AtomBound attained;
      attained.status = SolveEnd::kOptimal;
      attained.value = bound.value;
      for (const auto& [atom, probability] : bound.distribution) {
        attained.distribution.emplace_back(static_cast<std::uint32_t>(atom), probability);
      }
      RequireAttains(attained, question, subsets, values);
    }
    Require(side == unionbound::Side::kLower ? bound.value <= interval.lower.value
                                             : bound.value >= interval.upper.value);
  }
  for (const unionbound::MethodBound& method : all.methods) {
    Require(method.side == unionbound::Side::kLower ? method.value <= interval.lower.value
                                                    : method.value >= interval.upper.value);
  }
  Require(all.methods[all.lower].value == interval.lower.value);
  Require(all.methods[all.upper].value == interval.upper.value);

  // The sums' sharp interval holds it.
  Require(sums.found);
  Require(low.value <= interval.lower.value && interval.upper.value <= high.value);
  if (!spoil) {
    std::int64_t counted = 0;
    for (std::size_t atom = 0; atom < weights.size(); ++atom) {
      if (Counted(question, static_cast<std::uint32_t>(atom))) {
        counted += weights[atom];
      }
    }
    Rational truth(counted, total);
    truth.canonicalize();
    Require(interval.lower.value <= truth && truth <= interval.upper.value);
  }
  return 0;
}
