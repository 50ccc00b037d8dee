// The start of the dual steps over the atoms: the basis of the given atoms and the goals for which
// it is dual feasible, against its reduced costs worked out atom by atom in whole numbers.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "bounds/atom_columns.h"
#include "bounds/atom_program.h"

namespace unionbound::atoms {
namespace {

AtomData DataFor(const Question& question, std::int32_t n, std::int32_t m) {
  const std::vector<Rational> values(SubsetsInFileOrder(n, m).size(), Rational(0));
  return MakeData(question, n, m, values);
}

// Every atom's reduced cost for the minimum under the given atoms' basis: its duals y solve
// sum over T within S of y_T = cost(S) for every given S, smallest first; an atom's reduced cost
// is its cost less the sum of y over the given intersections within it.
std::vector<std::int64_t> ReducedCosts(const AtomData& data) {
  const auto cost = [&](std::uint32_t atom) {
    return Counted(data.question, atom) ? std::int64_t{1} : std::int64_t{0};
  };
  std::vector<std::int64_t> y(data.size(), 0);
  for (std::size_t i = 0; i < data.size(); ++i) {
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

TEST_P(AtomDualStart, GoalsAreThoseTheReducedCostsAllow) {
  const DualStartCase c = GetParam();
  const AtomData data = DataFor(c.question, c.n, c.m);
  const std::vector<Column> basis = GivenAtomsBasis(data);
  ASSERT_EQ(basis.size(), data.size());
  for (std::size_t i = 0; i < basis.size(); ++i) {
    EXPECT_EQ(basis[i], static_cast<Column>(data.rows[i]));
  }
  bool at_or_above = true;
  bool at_or_below = true;
  for (const std::int64_t reduced : ReducedCosts(data)) {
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
  EXPECT_EQ(GivenAtomsDualFeasible(data), expected);
}

std::vector<DualStartCase> DualStartCases() {
  const Question questions[] = {kUnion,
                                {QuestionKind::kAtLeast, 2},
                                {QuestionKind::kAtLeast, 4},
                                {QuestionKind::kExactly, 1},
                                {QuestionKind::kExactly, 3},
                                {QuestionKind::kExactly, 5}};
  std::vector<DualStartCase> cases;
  for (const std::int32_t n : {4, 7}) {
    for (const std::int32_t m : {1, 2, 3}) {
      for (const Question& question : questions) {
        if (question.r <= n) {
          cases.push_back({n, m, question});
        }
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Questions, AtomDualStart, ::testing::ValuesIn(DualStartCases()));

// The union's reduced costs are the Bonferroni remainders, (-1)^m C(k - 1, m): the truncated
// sums bound the union from below for even m and from above for odd m.
TEST(AtomDualStart, UnionFollowsTheBonferroniSign) {
  for (std::int32_t m = 1; m <= 4; ++m) {
    const std::vector<Goal> goals = GivenAtomsDualFeasible(DataFor(kUnion, 8, m));
    EXPECT_EQ(goals, std::vector<Goal>{m % 2 == 0 ? Goal::kMinimum : Goal::kMaximum}) << m;
  }
}

}  // namespace
}  // namespace unionbound::atoms
