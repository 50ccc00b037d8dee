// Bounds seen to be attained without a program over the atoms: the paths of Hunter-Worsley's tree
// checked against the data they must reproduce and against the exact upper bound over every
// atom, and data the same for every set of a size against the sums' bounds.
#include "bounds/intersections/attained_bounds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bounds/atoms/atom_program.h"
#include "bounds/intersections/intersection_bounds.h"
#include "moments/binomial.h"

namespace unionbound {
namespace {

using Atom = std::uint32_t;
using Distribution = std::vector<std::pair<Atom, Rational>>;

// The singles and pairs of a distribution on the atoms, in the file's order.
std::vector<Rational> SinglesAndPairs(std::int32_t n, const Distribution& distribution) {
  std::vector<Rational> values;
  const auto holding = [&](Atom subset) {
    Rational sum = 0;
    for (const auto& [atom, p] : distribution) {
      sum += (atom & subset) == subset ? p : Rational(0);
    }
    return sum;
  };
  for (std::int32_t i = 0; i < n; ++i) {
    values.push_back(holding(Atom{1} << i));
  }
  for (std::int32_t i = 0; i < n; ++i) {
    for (std::int32_t j = i + 1; j < n; ++j) {
      values.push_back(holding((Atom{1} << i) | (Atom{1} << j)));
    }
  }
  return values;
}

// Random positive weights on every interval of events i .. j and on the empty atom: the chain is
// the one heaviest tree, and its paths carry the distribution itself.
Distribution OnIntervals(std::int32_t n, unsigned seed) {
  std::mt19937 random(seed);
  Distribution distribution;
  std::int64_t total = 0;
  std::vector<std::int64_t> weights;
  for (std::int32_t i = 0; i < n; ++i) {
    for (std::int32_t j = i; j < n; ++j) {
      Atom atom = 0;
      for (std::int32_t k = i; k <= j; ++k) {
        atom |= Atom{1} << k;
      }
      weights.push_back(1 + static_cast<std::int64_t>(random() % 9));
      distribution.emplace_back(atom, Rational(0));
      total += weights.back();
    }
  }
  total += 40;  // the empty atom
  for (std::size_t k = 0; k < distribution.size(); ++k) {
    distribution[k].second = Rational(weights[k], total);
    distribution[k].second.canonicalize();
  }
  return distribution;
}

// Random weights on a few random atoms.
Distribution OnRandomAtoms(std::int32_t n, std::int32_t size, unsigned seed) {
  std::mt19937 random(seed);
  Distribution distribution;
  std::int64_t total = 0;
  std::vector<std::int64_t> weights;
  for (std::int32_t k = 0; k < size; ++k) {
    distribution.emplace_back(static_cast<Atom>(random() % (Atom{1} << n)), Rational(0));
    weights.push_back(1 + static_cast<std::int64_t>(random() % 9));
    total += weights.back();
  }
  for (std::size_t k = 0; k < distribution.size(); ++k) {
    distribution[k].second = Rational(weights[k], total);
    distribution[k].second.canonicalize();
  }
  return distribution;
}

// A found distribution must give every single and pair its value, and its union must be the
// exact upper bound over every atom, which is Hunter-Worsley's.
void ExpectAttains(std::int32_t n, const std::vector<Rational>& values,
                   const TreeDistribution& tree) {
  Distribution found;
  for (const auto& [events, p] : tree.atoms) {
    Atom atom = 0;
    for (const std::int32_t e : events) {
      atom |= Atom{1} << e;
    }
    found.emplace_back(atom, p);
  }
  EXPECT_EQ(SinglesAndPairs(n, found), values);
  EXPECT_EQ(tree.value, HunterWorsleyUpperExact(n, values));
  const AtomInterval exact = SolveAtomInterval(kUnion, n, 2, values);
  EXPECT_EQ(tree.value, exact.upper.value);
}

class IntervalCase : public ::testing::TestWithParam<int> {};

TEST_P(IntervalCase, ChainPathsCarryTheDistribution) {
  const std::int32_t n = GetParam();
  const std::vector<Rational> values = SinglesAndPairs(n, OnIntervals(n, 11U + n));
  const TreeDistribution tree = HunterWorsleyAttained(n, values);
  ASSERT_TRUE(tree.found);
  ExpectAttains(n, values, tree);
}

INSTANTIATE_TEST_SUITE_P(Events, IntervalCase, ::testing::Values(1, 2, 3, 5, 8, 12));

// On drawn systems the paths carry the data now and then; whenever they do, the distribution
// holds, and where they do not nothing is claimed.
TEST(HunterWorsleyAttained, OnDrawnSystemsOnlyWhatHolds) {
  int found = 0;
  for (unsigned seed = 0; seed < 60; ++seed) {
    const std::int32_t n = 3 + static_cast<std::int32_t>(seed % 6);
    const std::vector<Rational> values =
        SinglesAndPairs(n, OnRandomAtoms(n, 2 + static_cast<std::int32_t>(seed % 5), seed));
    const TreeDistribution tree = HunterWorsleyAttained(n, values);
    if (tree.found) {
      ++found;
      ExpectAttains(n, values, tree);
    }
  }
  EXPECT_GT(found, 0);
}

// Three events of 1/2 whose pairs each have 1/4: the tree is a star, its paths carry 1/4 on each
// event alone and on the three together, and the union reaches Hunter-Worsley's 1. Four such
// events: the bound, 2 - 3/4, lies above 1, and no distribution reaches it.
TEST(HunterWorsleyAttained, AStarCarriesThreeEventsButNotFour) {
  const std::vector<Rational> three = {Rational(1, 2), Rational(1, 2), Rational(1, 2),
                                       Rational(1, 4), Rational(1, 4), Rational(1, 4)};
  const TreeDistribution tree = HunterWorsleyAttained(3, three);
  ASSERT_TRUE(tree.found);
  EXPECT_EQ(tree.value, 1);
  ExpectAttains(3, three, tree);
  std::vector<Rational> four(4, Rational(1, 2));
  four.resize(10, Rational(1, 4));
  EXPECT_FALSE(HunterWorsleyAttained(4, four).found);
}

// Thirty events, every single and every pair alike: the sums' sharp bounds are the interval,
// both sides sharp, without a program over the atoms.
TEST(SameForEverySetOfASize, TheSumsBoundsAreSharp) {
  const std::int32_t n = 30;
  std::vector<Rational> values(static_cast<std::size_t>(n), Rational(1, 20));
  values.resize(static_cast<std::size_t>(n + BinomialCount(n, 2)), Rational(1, 1000));
  ASSERT_TRUE(SameForEverySetOfASize(n, 2, values));
  values.back() = Rational(1, 999);
  EXPECT_FALSE(SameForEverySetOfASize(n, 2, values));
}

}  // namespace
}  // namespace unionbound
