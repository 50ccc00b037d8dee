// The place of moments: drawn distributions on few points are found again exactly from their
// moments, whatever n; moments that no measure on [0, n] has, or that fix one off the whole
// numbers, are outside; moments of many points are interior.
#include "moments/moment_space.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "numeric/exact_number.h"

namespace unionbound {
namespace {

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

struct Distribution {
  std::vector<std::int32_t> points;  // increasing
  std::vector<Rational> weights;
};

// mu_k = sum_p w_p x_p^k, k = 0 .. m.
SequenceOf<Rational> PowerMomentsOf(const Distribution& d, std::size_t m) {
  SequenceOf<Rational> mu;
  for (std::size_t k = 0; k <= m; ++k) {
    Rational sum = 0;
    for (std::size_t p = 0; p < d.points.size(); ++p) {
      mpz_class power;
      mpz_ui_pow_ui(power.get_mpz_t(), static_cast<unsigned long>(d.points[p]),
                    static_cast<unsigned long>(k));
      sum += d.weights[p] * Rational(power);
    }
    mu.push_back(sum);
  }
  return mu;
}

// `count` distinct points in 0 .. n, the ends and close neighbours drawn often, and positive
// weights with denominators up to 1000 that sum to 1.
Distribution Drawn(std::mt19937_64& random, std::int32_t n, std::size_t count) {
  std::set<std::int32_t> points;
  std::uniform_int_distribution<std::int32_t> anywhere(0, n);
  std::uniform_int_distribution<int> kind(0, 5);
  while (points.size() < count) {
    switch (kind(random)) {
      case 0:
        points.insert(0);
        break;
      case 1:
        points.insert(n);
        break;
      case 2:
        if (!points.empty()) {
          points.insert(static_cast<std::int32_t>(
              std::min<std::int64_t>(n, std::int64_t{*points.rbegin()} + 1)));
        }
        break;
      default:
        points.insert(anywhere(random));
    }
  }
  Distribution d;
  d.points.assign(points.begin(), points.end());
  std::uniform_int_distribution<int> numerator(1, 1000);
  Rational total = 0;
  for (std::size_t p = 0; p < count; ++p) {
    d.weights.emplace_back(numerator(random));
    total += d.weights.back();
  }
  for (Rational& w : d.weights) {
    w /= total;
  }
  return d;
}

struct DrawnCase {
  std::int32_t n;
  std::size_t m;
};

class FewPoints : public ::testing::TestWithParam<DrawnCase> {};

TEST_P(FewPoints, FoundAgainExactly) {
  const DrawnCase c = GetParam();
  std::mt19937_64 random(static_cast<std::uint64_t>(c.n) * 31 + c.m);
  for (int trial = 0; trial < 20; ++trial) {
    const std::size_t count = 1 + random() % (c.m / 2);
    const Distribution d = Drawn(random, c.n, count);
    const MomentPosition position = PlaceOfMoments(c.n, PowerMomentsOf(d, c.m));
    ASSERT_EQ(position.place, MomentPlace::kDetermined)
        << "trial " << trial << ", " << count << " points from " << d.points.front();
    EXPECT_EQ(position.points, d.points);
    EXPECT_EQ(std::vector<Rational>(position.weights.begin(), position.weights.end()), d.weights);
  }
}

// Many points (more than the moments can tell apart) lie inside.
TEST_P(FewPoints, ManyPointsAreInterior) {
  const DrawnCase c = GetParam();
  std::mt19937_64 random(static_cast<std::uint64_t>(c.n) * 17 + c.m);
  const auto count =
      static_cast<std::size_t>(std::min<std::int64_t>(c.m + 2, std::int64_t{c.n} + 1));
  const Distribution d = Drawn(random, c.n, count);
  EXPECT_EQ(PlaceOfMoments(c.n, PowerMomentsOf(d, c.m)).place, MomentPlace::kInterior);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FewPoints,
    ::testing::Values(DrawnCase{10, 2}, DrawnCase{10, 5}, DrawnCase{10, 10}, DrawnCase{1000, 3},
                      DrawnCase{1000, 8}, DrawnCase{1'000'000, 6}, DrawnCase{1'000'000, 20},
                      DrawnCase{1'000'000'000, 4}, DrawnCase{1'000'000'000, 13},
                      DrawnCase{1'000'000'000, 20}, DrawnCase{kInt32Max, 2},
                      DrawnCase{kInt32Max, 20}),
    [](const auto& info) {
      return "n" + std::to_string(info.param.n) + "_m" + std::to_string(info.param.m);
    });

TEST(MomentSpace, NegativeVarianceIsOutside) {
  // mean 1, E X^2 = 1/2 < 1.
  const MomentPosition position = PlaceOfMoments(10, {Rational(1), Rational(1), Rational(1, 2)});
  EXPECT_EQ(position.place, MomentPlace::kOutside);
  EXPECT_TRUE(position.not_semidefinite);
}

TEST(MomentSpace, APointBetweenWholeNumbersIsOutside) {
  // Half at 0 and half at 5.5: the moments fix that measure on [0, 11].
  const Distribution half{{0}, {Rational(1, 2)}};
  SequenceOf<Rational> mu = PowerMomentsOf(half, 4);
  Rational power(1, 2);
  for (std::size_t k = 1; k <= 4; ++k) {
    power *= Rational(11, 2);
    mu[k] += power;
  }
  const MomentPosition position = PlaceOfMoments(11, mu);
  EXPECT_EQ(position.place, MomentPlace::kOutside);
  EXPECT_FALSE(position.not_semidefinite);
  EXPECT_EQ(position.between, 5);
}

TEST(MomentSpace, MassBeyondNIsOutside) {
  // All at 12 with n = 11: the form weighted by n - k is negative.
  const Distribution at_twelve{{12}, {Rational(1)}};
  EXPECT_EQ(PlaceOfMoments(11, PowerMomentsOf(at_twelve, 3)).place, MomentPlace::kOutside);
}

TEST(MomentSpace, TooFewMomentsOrEventsAreNotPlaced) {
  EXPECT_EQ(PlaceOfMoments(10, {Rational(1)}).place, MomentPlace::kUndecided);
  const Distribution one{{1}, {Rational(1)}};
  EXPECT_EQ(PlaceOfMoments(2, PowerMomentsOf(one, 3)).place, MomentPlace::kUndecided);
}

}  // namespace
}  // namespace unionbound
