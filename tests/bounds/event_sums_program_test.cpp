// Each event's share of the union from its own sums, against every basic solution of its
// linear program found by brute force, and the sums of every event taken from a file's values.
#include "bounds/intersections/event_sums_program.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

namespace unionbound {
namespace {

// The weights on `points` that give the sums A[0 .. rows) of K^0, K^1, K^2, if exactly one set
// of weights does, by Gaussian elimination; none when the system is singular or inconsistent.
std::optional<std::vector<Rational>> WeightsOn(const std::vector<std::int64_t>& points,
                                               const std::vector<Rational>& A) {
  const std::size_t rows = A.size();
  const std::size_t columns = points.size();
  std::vector<std::vector<Rational>> system(rows, std::vector<Rational>(columns + 1));
  for (std::size_t j = 0; j < rows; ++j) {
    for (std::size_t c = 0; c < columns; ++c) {
      Rational power = 1;
      for (std::size_t e = 0; e < j; ++e) {
        power *= points[c];
      }
      system[j][c] = power;
    }
    system[j][columns] = A[j];
  }
  std::size_t row = 0;
  for (std::size_t c = 0; c < columns; ++c, ++row) {
    std::size_t pivot = row;
    while (pivot < rows && system[pivot][c] == 0) {
      ++pivot;
    }
    if (pivot == rows) {
      return std::nullopt;
    }
    std::swap(system[row], system[pivot]);
    for (std::size_t r = 0; r < rows; ++r) {
      if (r != row && system[r][c] != 0) {
        const Rational factor = system[r][c] / system[row][c];
        for (std::size_t k = c; k <= columns; ++k) {
          system[r][k] -= factor * system[row][k];
        }
      }
    }
  }
  for (std::size_t r = row; r < rows; ++r) {
    if (system[r][columns] != 0) {
      return std::nullopt;
    }
  }
  std::vector<Rational> weights;
  for (std::size_t c = 0; c < columns; ++c) {
    weights.push_back(system[c][columns] / system[c][c]);
  }
  return weights;
}

// The least and largest share over every basic feasible solution on 0 .. others: every support
// of at most as many points as there are sums.
ShareBounds BruteForce(std::int32_t others, const std::vector<Rational>& A) {
  ShareBounds bounds;
  const std::int64_t points = others + 1;
  for (std::uint64_t support = 1; support < (std::uint64_t{1} << points); ++support) {
    std::vector<std::int64_t> chosen;
    for (std::int64_t k = 0; k < points; ++k) {
      if ((support >> k) & 1U) {
        chosen.push_back(k);
      }
    }
    if (chosen.size() > A.size()) {
      continue;
    }
    const std::optional<std::vector<Rational>> weights = WeightsOn(chosen, A);
    if (!weights) {
      continue;
    }
    Rational share;
    bool nonnegative = true;
    for (std::size_t k = 0; k < chosen.size(); ++k) {
      nonnegative = nonnegative && (*weights)[k] >= 0;
      share += (*weights)[k] / Rational(chosen[k] + 1);
    }
    if (!nonnegative) {
      continue;
    }
    if (!bounds.feasible || share < bounds.least) {
      bounds.least = share;
    }
    if (!bounds.feasible || share > bounds.most) {
      bounds.most = share;
    }
    bounds.feasible = true;
  }
  return bounds;
}

struct ShareCase {
  std::int32_t others;
  std::int32_t support;  // the distribution's counts lie in 0 .. support (beyond others: maybe
                         // no distribution on 0 .. others has its sums)
  bool second;
  unsigned seed;
};

class ShareBoundsOracle : public ::testing::TestWithParam<ShareCase> {};

TEST_P(ShareBoundsOracle, EqualsTheBestBasicSolution) {
  const ShareCase c = GetParam();
  std::mt19937 random(c.seed);
  for (int trial = 0; trial < 40; ++trial) {
    // A mass below 1 and a few counts with random weights; some trials put all on one count.
    std::vector<Rational> weight(static_cast<std::size_t>(c.support) + 1);
    const int used = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < used; ++k) {
      Rational add(1 + static_cast<long>(random() % 9), 40);
      add.canonicalize();
      weight[random() % weight.size()] += add;
    }
    Rational mass;
    Rational first;
    Rational second;
    for (std::size_t k = 0; k < weight.size(); ++k) {
      const auto count = static_cast<long>(k);
      mass += weight[k];
      first += weight[k] * count;
      second += weight[k] * Rational(count * (count - 1), 2);
    }
    std::vector<Rational> A = {mass, first};
    if (c.second) {
      A.push_back(2 * second + first);
    }
    const ShareBounds expected = BruteForce(c.others, A);
    const ShareBounds got = UnionShareBounds(c.others, mass, first, c.second, second);
    ASSERT_EQ(got.feasible, expected.feasible)
        << "trial " << trial << ": mass " << mass << ", first " << first << ", second " << second;
    if (expected.feasible) {
      EXPECT_EQ(got.least, expected.least) << "trial " << trial;
      EXPECT_EQ(got.most, expected.most) << "trial " << trial;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, ShareBoundsOracle,
                         ::testing::Values(ShareCase{0, 0, false, 1}, ShareCase{0, 1, true, 2},
                                           ShareCase{1, 1, false, 3}, ShareCase{1, 2, true, 4},
                                           ShareCase{2, 2, true, 5}, ShareCase{3, 3, false, 6},
                                           ShareCase{3, 3, true, 7}, ShareCase{6, 6, true, 8},
                                           ShareCase{9, 9, true, 9}, ShareCase{9, 9, false, 10},
                                           ShareCase{5, 8, true, 11}, ShareCase{5, 8, false, 12}));

TEST(ShareBounds, SumsThatNoCountFitsAreRefused) {
  // A mean of 2 others where there is one; a negative mass; a second sum with one other event.
  EXPECT_FALSE(UnionShareBounds(1, Rational(1, 2), Rational(1), false, Rational(0)).feasible);
  EXPECT_FALSE(UnionShareBounds(4, Rational(-1, 2), Rational(0), false, Rational(0)).feasible);
  EXPECT_FALSE(UnionShareBounds(1, Rational(1, 2), Rational(1, 4), true, Rational(1, 8)).feasible);
  // A mean of 1 with a second sum of 0 is K = 1 always; a second sum above C(K, 2)'s largest
  // mean with that first sum is not.
  const ShareBounds fixed = UnionShareBounds(5, Rational(1, 2), Rational(1, 2), true, Rational(0));
  ASSERT_TRUE(fixed.feasible);
  EXPECT_EQ(fixed.least, Rational(1, 4));
  EXPECT_EQ(fixed.most, Rational(1, 4));
  EXPECT_FALSE(UnionShareBounds(5, Rational(1, 2), Rational(1, 2), true, Rational(2)).feasible);
}

TEST(EventSums, EachEventAddsItsOwnIntersections) {
  // Four events; values in the file's order: 4 singles, 6 pairs, 4 triples.
  std::vector<Rational> values;
  for (int k = 1; k <= 14; ++k) {
    values.emplace_back(k, 100);
    values.back().canonicalize();
  }
  const EventSums sums = EventSumsOf(4, 3, values);
  EXPECT_EQ(sums.order, 3);
  EXPECT_EQ(sums.singles[2], Rational("3/100"));
  // Event 1 (from 0: event 0) is in pairs {1,2}, {1,3}, {1,4}: values 5, 6, 7.
  EXPECT_EQ(sums.pairs[0], Rational("9/50"));
  // Event 4 is in {1,4}, {2,4}, {3,4}: 7, 9, 10.
  EXPECT_EQ(sums.pairs[3], Rational("13/50"));
  // Event 2 is in triples {1,2,3}, {1,2,4}, {2,3,4}: 11, 12, 14.
  EXPECT_EQ(sums.triples[1], Rational("37/100"));
  EXPECT_THROW(EventSumsOf(4, 3, std::vector<Rational>(13)), std::invalid_argument);
}

}  // namespace
}  // namespace unionbound
