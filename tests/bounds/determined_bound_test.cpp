// Moments that fix the distribution: each side of every question is that distribution's value,
// exactly, with a basis that holds its points (of the walk's shape for the union), at any n;
// the same moments moved off by one part in 10^12 fit no distribution, as the general simplex
// confirms where it runs quickly.
#include "bounds/determined_bound.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "bounds/exact_bound.h"
#include "bounds/program/moment_program.h"
#include "bounds/walk/basis_rules.h"
#include "bounds/walk/sharp_bounds.h"
#include "numeric/exact_number.h"

namespace unionbound {
namespace {

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

struct FewPoints {
  std::vector<std::int32_t> points;  // increasing
  std::vector<Rational> weights;
};

// 1 .. m/2 points (at most that many moments' worth), the ends and neighbours drawn often.
FewPoints Drawn(std::mt19937_64& random, std::int32_t n, std::int32_t m) {
  const auto count = static_cast<std::size_t>(1 + random() % static_cast<std::uint64_t>(m / 2));
  std::set<std::int32_t> points;
  std::uniform_int_distribution<std::int32_t> anywhere(0, n);
  while (points.size() < std::min<std::size_t>(count, static_cast<std::size_t>(n) + 1)) {
    const auto kind = random() % 5;
    if (kind == 0) {
      points.insert(0);
    } else if (kind == 1) {
      points.insert(n);
    } else if (kind == 2 && !points.empty() && *points.rbegin() < n) {
      points.insert(*points.rbegin() + 1);
    } else {
      points.insert(anywhere(random));
    }
  }
  FewPoints d;
  d.points.assign(points.begin(), points.end());
  Rational total = 0;
  for (std::size_t p = 0; p < d.points.size(); ++p) {
    d.weights.emplace_back(static_cast<long>(1 + random() % 997));
    total += d.weights.back();
  }
  for (Rational& w : d.weights) {
    w /= total;
  }
  return d;
}

SequenceOf<Rational> BinomialMomentsOf(const FewPoints& d, std::int32_t m) {
  SequenceOf<Rational> S;
  for (std::int32_t k = 0; k <= m; ++k) {
    Rational sum = 0;
    for (std::size_t p = 0; p < d.points.size(); ++p) {
      mpz_class binomial;
      mpz_bin_uiui(binomial.get_mpz_t(), static_cast<unsigned long>(d.points[p]),
                   static_cast<unsigned long>(k));
      sum += d.weights[p] * Rational(binomial);
    }
    S.push_back(sum);
  }
  return S;
}

Rational ValueUnder(const FewPoints& d, const Question& question) {
  Rational value = 0;
  for (std::size_t p = 0; p < d.points.size(); ++p) {
    value += Counts(question, d.points[p]) ? d.weights[p] : Rational(0);
  }
  return value;
}

struct DrawnCase {
  std::int32_t n;
  std::int32_t m;
};

std::string NameOf(const ::testing::TestParamInfo<DrawnCase>& info) {
  return "n" + std::to_string(info.param.n) + "_m" + std::to_string(info.param.m);
}

class DeterminedBounds : public ::testing::TestWithParam<DrawnCase> {};

TEST_P(DeterminedBounds, AreTheDistributionsValue) {
  const DrawnCase c = GetParam();
  std::mt19937_64 random(static_cast<std::uint64_t>(c.n) * 7 + static_cast<std::uint64_t>(c.m));
  for (int trial = 0; trial < 12; ++trial) {
    const FewPoints d = Drawn(random, c.n, c.m);
    const SequenceOf<Rational> S = BinomialMomentsOf(d, c.m);
    const std::int32_t r = 1 + static_cast<std::int32_t>(random() % 3);
    for (const Question& question : {kUnion, Question{r, kToN, false}, Question{r, r, false}}) {
      for (const Side side : {Side::kLower, Side::kUpper}) {
        SCOPED_TRACE(testing::Message()
                     << "trial " << trial << ", question [" << question.first << ", "
                     << question.last << "], side " << static_cast<int>(side));
        const ExactBound bound = ExactBoundOf(side, question, c.n, S);
        ASSERT_TRUE(bound.found);
        EXPECT_TRUE(bound.determined);
        EXPECT_EQ(bound.value, ValueUnder(d, question));
        ASSERT_EQ(bound.basis.size(), static_cast<std::size_t>(c.m) + 1);
        ASSERT_EQ(bound.solution.size(), bound.basis.size());
        for (std::size_t p = 0; p < d.points.size(); ++p) {
          const auto at = std::find(bound.basis.begin(), bound.basis.end(), d.points[p]);
          ASSERT_NE(at, bound.basis.end()) << "point " << d.points[p];
          EXPECT_EQ(bound.solution[static_cast<std::size_t>(at - bound.basis.begin())],
                    d.weights[p]);
        }
        EXPECT_TRUE(std::is_sorted(bound.basis.begin(), bound.basis.end()));
        EXPECT_EQ(bound.degenerate, d.points.size() < bound.basis.size());
        if (question.the_union) {
          EXPECT_TRUE(basis_rules::HasWalkShape(SharpBoundGoal(side, c.m), bound.basis, c.n));
        }
      }
    }
  }
}

// The highest moment times 1 + 10^-12 or 1 - 10^-12: few points leave no room either way, but
// where they are as many as the moments can tell apart, a larger highest moment may fit.
TEST_P(DeterminedBounds, MovedOffFitNoDistribution) {
  const DrawnCase c = GetParam();
  std::mt19937_64 random(static_cast<std::uint64_t>(c.n) * 11 + static_cast<std::uint64_t>(c.m));
  int refused = 0;
  for (int trial = 0; trial < 8; ++trial) {
    const FewPoints d = Drawn(random, c.n, c.m);
    for (const Rational& factor : {Rational(1'000'000'000'001, 1'000'000'000'000),
                                   Rational(999'999'999'999, 1'000'000'000'000)}) {
      SequenceOf<Rational> S = BinomialMomentsOf(d, c.m);
      if (sgn(S.back()) == 0) {
        continue;  // all mass below m: the highest moment is 0 and stays 0
      }
      S.back() *= factor;
      SCOPED_TRACE(testing::Message()
                   << "trial " << trial << ", " << d.points.size() << " points, factor " << factor);
      // Where the general simplex runs quickly it is the exact test; beyond, the moved moments
      // drawn here all fit no distribution.
      const bool fits = c.n <= 1000 && SolveMomentProgram(Goal::kMinimum, kUnion, c.n, S).status ==
                                           SolveEnd::kOptimal;
      EXPECT_EQ(ExactBoundOf(Side::kLower, kUnion, c.n, S).found, fits);
      EXPECT_EQ(ExactBoundOf(Side::kUpper, kUnion, c.n, S).found, fits);
      refused += fits ? 0 : 1;
    }
  }
  EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, DeterminedBounds,
                         ::testing::Values(DrawnCase{10, 2}, DrawnCase{10, 4}, DrawnCase{10, 9},
                                           DrawnCase{40, 6}, DrawnCase{1000, 3},
                                           DrawnCase{1000, 10}, DrawnCase{1'000'000, 8},
                                           DrawnCase{1'000'000'000, 5},
                                           DrawnCase{1'000'000'000, 20}, DrawnCase{kInt32Max, 6},
                                           DrawnCase{kInt32Max, 20}),
                         NameOf);

TEST(BasisHolding, KeepsTheShapeWherePointsCrowdTheTop) {
  // n fixed in the maximum's shape: the points below it pair downwards.
  const IndexVector basis = BasisHolding({7, 9}, 5, 10, nullptr);
  EXPECT_EQ(basis.size(), 5u);
  const Goal maximum = Goal::kMaximum;
  const IndexVector shaped = BasisHolding({7, 9}, 5, 10, &maximum);
  EXPECT_TRUE(basis_rules::HasWalkShape(maximum, shaped, 10));
  for (const std::int32_t point : {7, 9}) {
    EXPECT_NE(std::find(shaped.begin(), shaped.end(), point), shaped.end());
  }
}

}  // namespace
}  // namespace unionbound
