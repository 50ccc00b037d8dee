// The search for the atom of largest value against every atom tried in turn, on random
// polynomials of degree 1 to 3 with the costs of the union and of other questions.
#include "bounds/atoms/atom_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace unionbound::atoms {
namespace {

struct SearchCase {
  std::int32_t n;
  std::int32_t degree;
  std::uint32_t seed;
  // The cost of an atom of k events is 1 from k = first on (0 for none), as the union's
  // (first = 1) or "at least r".
  std::int32_t first;
  // The share of the subsets given 0, which no atom may hold: they and the subsets holding them
  // have no weight, as in the program over the atoms.
  double forbidden_share = 0.0;
};

SubsetPolynomial RandomPolynomial(const SearchCase& c) {
  std::mt19937 random(c.seed);
  std::uniform_real_distribution<double> weight(-1.0, 1.0);
  SubsetPolynomial g;
  g.n = c.n;
  g.constant = weight(random);
  std::bernoulli_distribution given_zero(c.forbidden_share);
  for (std::uint32_t subset = 1; subset < (std::uint32_t{1} << c.n); ++subset) {
    if (std::popcount(subset) <= c.degree && given_zero(random)) {
      g.forbidden.push_back(subset);
    }
  }
  auto holds_forbidden = [&](std::uint32_t subset) {
    return std::any_of(g.forbidden.begin(), g.forbidden.end(),
                       [&](WideAtom f) { return (f & ~WideAtom{subset}) == 0; });
  };
  for (std::uint32_t subset = 1; subset < (std::uint32_t{1} << c.n); ++subset) {
    if (std::popcount(subset) <= c.degree && !holds_forbidden(subset)) {
      g.subsets.push_back(subset);
      // Lone weights mostly positive and larger subsets mostly negative, as the duals of the
      // union's program make them, so that the best atoms are neither empty nor full.
      const double w = weight(random);
      g.weights.push_back(std::popcount(subset) == 1 ? 0.3 + w : 0.6 * w - 0.2);
    }
  }
  for (std::int32_t k = 0; k <= c.n; ++k) {
    g.count_cost.push_back(c.first > 0 && k >= c.first ? 1.0 : 0.0);
  }
  return g;
}

std::vector<double> EveryValue(const SubsetPolynomial& g) {
  std::vector<double> values;
  for (WideAtom atom = 0; atom < (WideAtom{1} << g.n); ++atom) {
    values.push_back(Evaluate(g, atom));
  }
  return values;
}

class AtomSearchCase : public ::testing::TestWithParam<SearchCase> {};

TEST_P(AtomSearchCase, FindsTheBestAtoms) {
  const SubsetPolynomial g = RandomPolynomial(GetParam());
  std::vector<double> values = EveryValue(g);
  const double best = *std::max_element(values.begin(), values.end());
  const double error = SearchErrorBound(g);

  SearchLimits one;
  one.threshold = -1e300;
  const AtomSearch found = SearchAtoms(g, one);
  ASSERT_TRUE(found.complete);
  ASSERT_EQ(found.found.size(), 1u);
  EXPECT_NEAR(found.found[0].second, best, error);
  EXPECT_NEAR(values[found.found[0].first], best, error);
  EXPECT_NEAR(found.most, best, error);

  // The five best above a threshold that some atoms pass.
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  SearchLimits five;
  five.threshold = sorted[std::min<std::size_t>(12, sorted.size() - 1)];
  five.most_found = 5;
  const AtomSearch top = SearchAtoms(g, five);
  ASSERT_TRUE(top.complete);
  const auto above = static_cast<std::size_t>(
      std::count_if(values.begin(), values.end(), [&](double v) { return v > five.threshold; }));
  ASSERT_EQ(top.found.size(), std::min<std::size_t>(5, above));
  for (std::size_t k = 0; k < top.found.size(); ++k) {
    EXPECT_NEAR(top.found[k].second, sorted[k], error) << k;
    EXPECT_NEAR(values[top.found[k].first], top.found[k].second, error) << k;
  }

  // Above the best, nothing; and the bound says so.
  SearchLimits none;
  none.threshold = best + 1e-9;
  const AtomSearch nothing = SearchAtoms(g, none);
  EXPECT_TRUE(nothing.complete);
  EXPECT_TRUE(nothing.found.empty());
  EXPECT_EQ(nothing.most, none.threshold);
}

TEST_P(AtomSearchCase, ConfirmsBeforeReporting) {
  const SubsetPolynomial g = RandomPolynomial(GetParam());
  SearchLimits odd;
  odd.threshold = -1e300;
  odd.most_found = 3;
  odd.confirm = [](WideAtom atom) { return std::popcount(atom) % 2 == 1; };
  const AtomSearch found = SearchAtoms(g, odd);
  ASSERT_TRUE(found.complete);
  std::vector<double> values = EveryValue(g);
  double best_odd = -1e300;
  for (WideAtom atom = 0; atom < values.size(); ++atom) {
    if (std::popcount(atom) % 2 == 1) {
      best_odd = std::max(best_odd, values[atom]);
    }
  }
  ASSERT_FALSE(found.found.empty());
  for (const auto& [atom, value] : found.found) {
    EXPECT_EQ(std::popcount(atom) % 2, 1);
  }
  EXPECT_NEAR(found.found[0].second, best_odd, SearchErrorBound(g));
}

INSTANTIATE_TEST_SUITE_P(
    Polynomials, AtomSearchCase,
    ::testing::Values(SearchCase{1, 1, 1, 1}, SearchCase{6, 1, 2, 1}, SearchCase{8, 2, 3, 1},
                      SearchCase{12, 2, 4, 1}, SearchCase{12, 2, 5, 0}, SearchCase{12, 2, 6, 4},
                      SearchCase{10, 3, 7, 1}, SearchCase{13, 3, 8, 1}, SearchCase{13, 3, 9, 3},
                      SearchCase{14, 2, 10, 1}, SearchCase{12, 2, 11, 1, 0.5},
                      SearchCase{14, 2, 12, 3, 0.8}, SearchCase{12, 3, 13, 1, 0.1},
                      SearchCase{10, 1, 14, 0, 0.3}));

TEST(AtomSearch, EndsAtItsDeadlineWithABoundOverWhatItLeft) {
  // Sixty events with every pair weighed at random, as in a cut of largest weight: far too many
  // branches for the bound to cut.
  std::mt19937 random(11);
  std::uniform_real_distribution<double> weight(-1.0, 1.0);
  SubsetPolynomial g;
  g.n = 60;
  for (std::int32_t i = 0; i < g.n; ++i) {
    for (std::int32_t j = i + 1; j < g.n; ++j) {
      g.subsets.push_back((WideAtom{1} << i) | (WideAtom{1} << j));
      g.weights.push_back(weight(random));
    }
  }
  g.count_cost.assign(61, 0.0);
  SearchLimits limits;
  limits.threshold = -1e300;
  limits.deadline = DeadlineAfter(0.05);
  const AtomSearch found = SearchAtoms(g, limits);
  ASSERT_FALSE(found.complete);
  ASSERT_FALSE(found.found.empty());
  EXPECT_GT(found.most, found.found[0].second);
  // Whatever it found is worth what it says.
  EXPECT_NEAR(Evaluate(g, found.found[0].first), found.found[0].second, SearchErrorBound(g));
}

}  // namespace
}  // namespace unionbound::atoms
