// The starts of the dual steps over the atoms: the basis of the given atoms (and that of one order
// fewer) and the goals for which each is dual feasible, against their reduced costs worked out
// atom by atom in whole numbers; and the sums over every atom's subsets that price them.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "bounds/atoms/atom_columns.h"
#include "bounds/atoms/atom_parts.h"
#include "bounds/atoms/atom_program.h"
#include "tests/support/questions.h"

namespace unionbound::atoms {
namespace {

AtomData DataFor(const Question& question, std::int32_t n, std::int32_t m) {
  const std::vector<Rational> values(SubsetsInFileOrder(n, m).size(), Rational(0));
  return MakeData(question, n, m, values);
}

// Every atom's reduced cost for the minimum under the basis of the given atoms of up to `kept`
// events (artificial columns, of cost 0, in the rows above): its duals y are 0 on the rows above
// and solve sum over T within S of y_T = cost(S) for every other given S, smallest first; an
// atom's reduced cost is its cost less the sum of y over the given intersections within it.
std::vector<std::int64_t> ReducedCosts(const AtomData& data, std::int32_t kept) {
  const auto cost = [&](std::uint32_t atom) {
    return Counted(data.question, atom) ? std::int64_t{1} : std::int64_t{0};
  };
  std::vector<std::int64_t> y(data.size(), 0);
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (std::popcount(data.rows[i]) > kept) {
      continue;
    }
    std::int64_t below = 0;
    for (std::size_t j = 0; j < i; ++j) {
      if ((data.rows[j] & data.rows[i]) == data.rows[j]) {
        below += y[j];
      }
    }
    y[i] = cost(data.rows[i]) - below;
  }
  std::vector<std::int64_t> reduced;
  for (std::uint32_t atom = 0; atom < (std::uint32_t{1} << data.n); ++atom) {
    std::int64_t sum = 0;
    for (std::size_t j = 0; j < data.size(); ++j) {
      if ((data.rows[j] & atom) == data.rows[j]) {
        sum += y[j];
      }
    }
    reduced.push_back(cost(atom) - sum);
  }
  return reduced;
}

struct DualStartCase {
  std::int32_t n;
  std::int32_t m;
  Question question;
};

class AtomDualStart : public ::testing::TestWithParam<DualStartCase> {};

std::vector<Goal> GoalsAllowed(const AtomData& data, std::int32_t kept) {
  bool at_or_above = true;
  bool at_or_below = true;
  for (const std::int64_t reduced : ReducedCosts(data, kept)) {
    at_or_above = at_or_above && reduced >= 0;
    at_or_below = at_or_below && reduced <= 0;
  }
  std::vector<Goal> expected;
  if (at_or_above) {
    expected.push_back(Goal::kMinimum);
  }
  if (at_or_below) {
    expected.push_back(Goal::kMaximum);
  }
  return expected;
}

TEST_P(AtomDualStart, GoalsAreThoseTheReducedCostsAllow) {
  const DualStartCase c = GetParam();
  const AtomData data = DataFor(c.question, c.n, c.m);
  const std::vector<Column> given = GivenAtomsBasis(data);
  const std::vector<Column> lower = LowerOrderBasis(data);
  ASSERT_EQ(given.size(), data.size());
  ASSERT_EQ(lower.size(), data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    const auto atom = static_cast<Column>(data.rows[i]);
    EXPECT_EQ(given[i], atom);
    EXPECT_EQ(lower[i], std::popcount(data.rows[i]) < c.m ? atom : data.atoms() + Column(i));
  }
  EXPECT_EQ(GivenAtomsDualFeasible(data), GoalsAllowed(data, c.m));
  EXPECT_EQ(LowerOrderDualFeasible(data), GoalsAllowed(data, c.m - 1));
}

std::vector<DualStartCase> DualStartCases() {
  using testing::Asked;
  using testing::AskedQuestion;
  const Question questions[] = {kUnion,
                                AskedQuestion(Asked::kAtLeast, 2),
                                AskedQuestion(Asked::kAtLeast, 4),
                                AskedQuestion(Asked::kExactly, 1),
                                AskedQuestion(Asked::kExactly, 3),
                                AskedQuestion(Asked::kExactly, 5)};
  std::vector<DualStartCase> cases;
  for (const std::int32_t n : {4, 7}) {
    for (const std::int32_t m : {1, 2, 3}) {
      for (const Question& question : questions) {
        if (question.first <= n) {
          cases.push_back({n, m, question});
        }
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Questions, AtomDualStart, ::testing::ValuesIn(DualStartCases()));

// The union's reduced costs are the Bonferroni remainders, (-1)^m C(k - 1, m): the truncated
// sums bound the union from below for even m and from above for odd m, and those of one order
// fewer the other way, so that each side has a start.
TEST(AtomDualStart, UnionFollowsTheBonferroniSign) {
  for (std::int32_t m = 1; m <= 4; ++m) {
    const AtomData data = DataFor(kUnion, 8, m);
    const Goal given = m % 2 == 0 ? Goal::kMinimum : Goal::kMaximum;
    const Goal lower = m % 2 == 0 ? Goal::kMaximum : Goal::kMinimum;
    EXPECT_EQ(GivenAtomsDualFeasible(data), std::vector<Goal>{given}) << m;
    EXPECT_EQ(LowerOrderDualFeasible(data), std::vector<Goal>{lower}) << m;
  }
}

// The sums as n whole passes over all 2^n atoms form them, bit by bit upwards.
std::vector<double> WholePasses(const AtomData& data, const std::vector<double>& by_row) {
  std::vector<double> values(static_cast<std::size_t>(data.atoms()), 0.0);
  for (std::size_t i = 0; i < data.size(); ++i) {
    values[data.rows[i]] = by_row[i];
  }
  for (std::int32_t bit = 0; bit < data.n; ++bit) {
    const std::size_t step = std::size_t{1} << bit;
    for (std::size_t atom = 0; atom < values.size(); ++atom) {
      if ((atom & step) == 0) {
        values[atom | step] += values[atom];
      }
    }
  }
  return values;
}

// Bit for bit: the blocks, strips and skipped zeros must keep each sum's order of additions.
// n = 2 is summed bit by bit, from n = 3 the first three bits eight values at a time; n = 12 has
// no high bits; above, the high bits go two at a time (one alone at the end for n = 13 and 17),
// passing over blocks that hold nothing yet, and from n = 17 the blocks and strips are summed in
// parts on the cores.
TEST(SpreadOverAtoms, SumsInTheOrderOfWholePasses) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  PartRunner runner;  // its helpers kept from one size to the next
  for (const std::int32_t n : {2, 3, 5, 12, 13, 16, 17}) {
    for (const std::int32_t m : {1, 2, 3}) {
      if (m > n) {
        continue;
      }
      const AtomData data = DataFor(kUnion, n, m);
      std::vector<double> by_row(data.size());
      for (double& v : by_row) {
        v = value(random);
      }
      const std::vector<double> expected = WholePasses(data, by_row);
      std::vector<double> spread = {4.0, 2.0};  // storage kept from an earlier call
      SpreadOverAtoms(data, by_row.data(), spread, runner);
      ASSERT_EQ(spread.size(), expected.size());
      std::size_t differing = 0;
      for (std::size_t a = 0; a < expected.size(); ++a) {
        differing += spread[a] == expected[a] ? 0 : 1;
      }
      EXPECT_EQ(differing, 0U) << "n=" << n << " m=" << m;
      EXPECT_EQ(SpreadOverAtoms(data, by_row), expected);
    }
  }
}

}  // namespace
}  // namespace unionbound::atoms
