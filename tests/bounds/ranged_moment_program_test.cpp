// The moment program over ranges of the moments against every vertex of its polytope, found
// by brute force on small n; with ranges of width 0 against the moment program itself; and
// each optimum with a distribution whose moments lie in the ranges and that attains it.
#include "bounds/program/ranged_moment_program.h"

#include <gtest/gtest.h>

#include <gmpxx.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "bounds/program/moment_program.h"
#include "tests/support/distributions.h"
#include "tests/support/questions.h"

namespace unionbound {
namespace {

using testing::Asked;
using testing::AskedQuestion;

Rational Binomial(std::int32_t j, std::int32_t k) {
  mpz_class value;
  mpz_bin_uiui(value.get_mpz_t(), static_cast<unsigned long>(j), static_cast<unsigned long>(k));
  return Rational(value);
}

// x solving the square system a x = b exactly, or none where a is singular.
std::optional<std::vector<Rational>> SolveSquare(std::vector<std::vector<Rational>> a,
                                                 std::vector<Rational> b) {
  const std::size_t size = b.size();
  for (std::size_t col = 0; col < size; ++col) {
    std::size_t pivot = col;
    while (pivot < size && sgn(a[pivot][col]) == 0) {
      ++pivot;
    }
    if (pivot == size) {
      return std::nullopt;
    }
    std::swap(a[pivot], a[col]);
    std::swap(b[pivot], b[col]);
    for (std::size_t i = 0; i < size; ++i) {
      if (i == col || sgn(a[i][col]) == 0) {
        continue;
      }
      const Rational factor = a[i][col] / a[col][col];
      for (std::size_t c = col; c < size; ++c) {
        a[i][c] -= factor * a[col][c];
      }
      b[i] -= factor * b[col];
    }
  }
  for (std::size_t i = 0; i < size; ++i) {
    b[i] /= a[i][i];
  }
  return b;
}

struct Extremes {
  bool feasible = false;
  Rational least;
  Rational most;
};

// Every vertex: a support J of counts and as many of the orders held at an end of their ranges
// as J has counts less one, the square system solved and kept where x >= 0 and every range
// holds; the least and largest probability of the question among them.
Extremes EveryVertex(const Question& question, std::int32_t n, const std::vector<Rational>& lower,
                     const std::vector<Rational>& upper) {
  const auto m = static_cast<std::int32_t>(lower.size()) - 1;
  Extremes extremes;
  for (std::uint32_t support = 1; support < (1U << (n + 1)); ++support) {
    const int size = std::popcount(support);
    if (size > m + 1) {
      continue;
    }
    std::vector<std::int32_t> counts;
    for (std::int32_t j = 0; j <= n; ++j) {
      if ((support >> j) & 1U) {
        counts.push_back(j);
      }
    }
    // Each order: free (0), at its lower end (1) or at its upper end (2).
    std::vector<int> ends(static_cast<std::size_t>(m), 0);
    for (;;) {
      const auto held = std::count_if(ends.begin(), ends.end(), [](int e) { return e != 0; });
      if (held == size - 1) {
        std::vector<std::vector<Rational>> a;
        std::vector<Rational> b;
        a.emplace_back(counts.size(), Rational(1));
        b.emplace_back(1);
        for (std::int32_t k = 1; k <= m; ++k) {
          const int end = ends[static_cast<std::size_t>(k - 1)];
          if (end == 0) {
            continue;
          }
          std::vector<Rational> row;
          for (const std::int32_t j : counts) {
            row.push_back(Binomial(j, k));
          }
          a.push_back(row);
          b.push_back(end == 1 ? lower[static_cast<std::size_t>(k)]
                               : upper[static_cast<std::size_t>(k)]);
        }
        if (const auto x = SolveSquare(a, b)) {
          bool fits = std::all_of(x->begin(), x->end(), [](const Rational& v) { return v >= 0; });
          for (std::int32_t k = 1; k <= m && fits; ++k) {
            Rational moment = 0;
            for (std::size_t t = 0; t < counts.size(); ++t) {
              moment += Binomial(counts[t], k) * (*x)[t];
            }
            fits = moment >= lower[static_cast<std::size_t>(k)] &&
                   moment <= upper[static_cast<std::size_t>(k)];
          }
          if (fits) {
            Rational value = 0;
            for (std::size_t t = 0; t < counts.size(); ++t) {
              value += Counts(question, counts[t]) ? (*x)[t] : Rational(0);
            }
            if (!extremes.feasible) {
              extremes = {true, value, value};
            }
            extremes.least = std::min(extremes.least, value);
            extremes.most = std::max(extremes.most, value);
          }
        }
      }
      std::size_t place = 0;
      while (place < ends.size() && ends[place] == 2) {
        ends[place++] = 0;
      }
      if (place == ends.size()) {
        break;
      }
      ++ends[place];
    }
  }
  return extremes;
}

// The distribution sums to 1, has every moment in its range, and gives the value.
void ExpectAttains(const RangedMomentResult& result, const Question& question,
                   const std::vector<Rational>& lower, const std::vector<Rational>& upper) {
  Rational total = 0;
  Rational counted = 0;
  for (const auto& [j, probability] : result.distribution) {
    EXPECT_GT(probability, 0);
    total += probability;
    counted += Counts(question, j) ? probability : Rational(0);
  }
  EXPECT_EQ(total, 1);
  EXPECT_EQ(counted, result.value);
  for (std::size_t k = 1; k < lower.size(); ++k) {
    Rational moment = 0;
    for (const auto& [j, probability] : result.distribution) {
      moment += Binomial(j, static_cast<std::int32_t>(k)) * probability;
    }
    EXPECT_GE(moment, lower[k]) << "order " << k;
    EXPECT_LE(moment, upper[k]) << "order " << k;
  }
}

struct RangedCase {
  std::int32_t n;
  std::int32_t m;
  std::uint64_t seed;
  Rational tolerance;  // each S_k within C(n, k) times this
};

class RangedMomentCase : public ::testing::TestWithParam<RangedCase> {};

TEST_P(RangedMomentCase, EqualsTheBestVertex) {
  const RangedCase c = GetParam();
  std::mt19937_64 random(c.seed);
  const testing::Distribution drawn = testing::RandomDistribution(random, c.n, 0.4);
  const testing::RationalVector masses = drawn.masses();
  std::vector<Rational> lower = {Rational(1)};
  std::vector<Rational> upper = {Rational(1)};
  SequenceOf<Rational> S = {Rational(1)};
  for (std::int32_t k = 1; k <= c.m; ++k) {
    Rational moment = 0;
    for (std::int32_t j = 0; j <= c.n; ++j) {
      moment += Binomial(j, k) * masses[static_cast<std::size_t>(j)];
    }
    S.push_back(moment);
    lower.push_back(moment - Binomial(c.n, k) * c.tolerance);
    upper.push_back(moment + Binomial(c.n, k) * c.tolerance);
  }
  for (const Question& question :
       {AskedQuestion(Asked::kAtLeast, 1), AskedQuestion(Asked::kAtLeast, 2),
        AskedQuestion(Asked::kExactly, 1)}) {
    const Extremes oracle = EveryVertex(question, c.n, lower, upper);
    ASSERT_TRUE(oracle.feasible);
    for (const Goal goal : {Goal::kMinimum, Goal::kMaximum}) {
      const RangedMomentResult result = SolveRangedMomentProgram(
          goal, question, c.n, SequenceOf<Rational>(lower.begin(), lower.end()),
          SequenceOf<Rational>(upper.begin(), upper.end()));
      ASSERT_TRUE(result.feasible);
      EXPECT_EQ(result.value, goal == Goal::kMinimum ? oracle.least : oracle.most);
      ExpectAttains(result, question, lower, upper);
      if (c.tolerance == 0) {
        EXPECT_EQ(result.value, SolveMomentProgram(goal, question, c.n, S).value);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, RangedMomentCase,
    ::testing::Values(RangedCase{2, 1, 1, Rational(0)}, RangedCase{4, 2, 2, Rational(0)},
                      RangedCase{6, 3, 3, Rational(0)}, RangedCase{3, 1, 4, Rational(1, 50)},
                      RangedCase{5, 2, 5, Rational(1, 100)}, RangedCase{6, 2, 6, Rational(1, 7)},
                      RangedCase{7, 3, 7, Rational(1, 1000)},
                      RangedCase{8, 3, 8, Rational(1, 20)}));

// S_1 in [1/2, 7/10] with S_2 = 0: the events are disjoint and the union is S_1 itself.
TEST(RangedMomentProgram, DisjointEventsGiveTheRangeOfTheFirstSum) {
  const SequenceOf<Rational> lower = {Rational(1), Rational(1, 2), Rational(0)};
  const SequenceOf<Rational> upper = {Rational(1), Rational(7, 10), Rational(0)};
  const Question the_union = AskedQuestion(Asked::kAtLeast, 1);
  EXPECT_EQ(SolveRangedMomentProgram(Goal::kMinimum, the_union, 2, lower, upper).value,
            Rational(1, 2));
  EXPECT_EQ(SolveRangedMomentProgram(Goal::kMaximum, the_union, 2, lower, upper).value,
            Rational(7, 10));
}

// S_1 = 1/2 and S_2 = 1/2 for two events fit nothing (S_2 = P(X = 2) and S_1 = P(X = 1) +
// 2 P(X = 2), so P(X = 1) would be -1/2); ranges that reach moments that fit are feasible, and
// ranges whose ends cross are not.
TEST(RangedMomentProgram, RangesThatReachNoDistributionAreInfeasible) {
  const Question the_union = AskedQuestion(Asked::kAtLeast, 1);
  const SequenceOf<Rational> exact = {Rational(1), Rational(1, 2), Rational(1, 2)};
  EXPECT_FALSE(SolveRangedMomentProgram(Goal::kMinimum, the_union, 2, exact, exact).feasible);
  const SequenceOf<Rational> wider = {Rational(1), Rational(1), Rational(1, 2)};
  const RangedMomentResult reached =
      SolveRangedMomentProgram(Goal::kMinimum, the_union, 2, exact, wider);
  ASSERT_TRUE(reached.feasible);
  EXPECT_EQ(reached.value, Rational(1, 2));  // all the mass at 2 events: S_1 = 1, S_2 = 1/2
  const SequenceOf<Rational> crossed = {Rational(1), Rational(1, 2), Rational(1, 4)};
  EXPECT_FALSE(SolveRangedMomentProgram(Goal::kMinimum, the_union, 2, exact, crossed).feasible);
}

}  // namespace
}  // namespace unionbound
