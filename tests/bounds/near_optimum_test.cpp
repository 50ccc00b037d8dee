#include "bounds/walk/near_optimum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "bounds/exact_check.h"
#include "bounds/walk/basis_rules.h"
#include "bounds/walk/sharp_bounds.h"
#include "numeric/exact_number.h"

namespace unionbound {
namespace {

Rational Choose(std::int64_t k, std::int64_t i) {
  mpz_class c;
  mpz_bin_uiui(c.get_mpz_t(), static_cast<unsigned long>(k), static_cast<unsigned long>(i));
  return Rational(c);
}

// S_0 .. S_m of n independent events of probability p.
SequenceOf<Rational> IndependentEvents(std::int32_t n, std::int32_t m, const Rational& p) {
  SequenceOf<Rational> S;
  Rational power = 1;
  for (std::int32_t i = 0; i <= m; ++i) {
    S.push_back(Choose(n, i) * power);
    power *= p;
  }
  return S;
}

// S_0 .. S_m of masses (given as weights) at the counts `at`.
SequenceOf<Rational> PointMasses(const std::vector<std::pair<std::int32_t, std::int64_t>>& masses,
                                 std::int32_t m) {
  std::int64_t total = 0;
  for (const auto& [at, weight] : masses) {
    total += weight;
  }
  SequenceOf<Rational> S;
  for (std::int32_t i = 0; i <= m; ++i) {
    Rational sum = 0;
    for (const auto& [at, weight] : masses) {
      if (i <= at) {
        sum += Choose(at, i) * Rational(weight, total);
      }
    }
    sum.canonicalize();
    S.push_back(sum);
  }
  return S;
}

// n = 2^31 - 1 independent events of probability 3/10 and all twenty orders: the bases the walks
// from the start bases end on after some 644 million basis changes.
TEST(NearOptimalBasis, IsTheOptimumForTwentyOrdersOfTheLargestN) {
  constexpr std::int32_t n = 2147483647;
  const UnionProgramOf<Rational> program =
      UnionProgram<Rational>(n, IndependentEvents(n, 20, Rational(3, 10)));
  EXPECT_EQ(
      NearOptimalBasis(Goal::kMinimum, n, program.mu),
      (IndexVector{0,         644141901, 644141902, 644169032, 644169033, 644192339, 644192340,
                   644213964, 644213965, 644234797, 644234798, 644255394, 644255395, 644276228,
                   644276229, 644297853, 644297854, 644321160, 644321161, 644348293, 644348294}));
  EXPECT_EQ(
      NearOptimalBasis(Goal::kMaximum, n, program.mu),
      (IndexVector{644141900, 644141901, 644169031, 644169032, 644192338, 644192339, 644213963,
                   644213964, 644234796, 644234797, 644255393, 644255394, 644276227, 644276228,
                   644297852, 644297853, 644321159, 644321160, 644348292, 644348293, n}));
}

// Moments that no distribution on more than a few points has leave no Hankel form positive
// definite, and no basis is guessed; a single order has nothing to place.
TEST(NearOptimalBasis, IsEmptyWhereTheMomentsHaveTooFewPoints) {
  const UnionProgramOf<Rational> one_point =
      UnionProgram<Rational>(1000, PointMasses({{700, 1}}, 4));
  EXPECT_TRUE(NearOptimalBasis(Goal::kMinimum, 1000, one_point.mu).empty());
  EXPECT_TRUE(NearOptimalBasis(Goal::kMaximum, 1000, one_point.mu).empty());
  const UnionProgramOf<Rational> no_moment = UnionProgram<Rational>(1000, SequenceOf<Rational>{1});
  EXPECT_EQ(NearOptimalBasis(Goal::kMinimum, 1000, no_moment.mu), (IndexVector{0}));
}

// Moments that are no distribution's, with a recurrence entry near the largest double: the
// bisection's range overflows, and no basis is guessed rather than one made of NaN.
TEST(NearOptimalBasis, IsEmptyWhereTheNodesOverflow) {
  mpz_class huge;
  mpz_ui_pow_ui(huge.get_mpz_t(), 10, 307);
  const SequenceOf<Rational> mu = {Rational(1), Rational(1), Rational(17 * huge)};
  EXPECT_TRUE(NearOptimalBasis(Goal::kMinimum, 10, mu).empty());
}

// The pairs are kept apart and inside 0 .. n even where the nodes crowd an end: every basis
// given has the walk's shape and m + 1 subscripts.
TEST(NearOptimalBasis, HasTheWalksShapeWhereNodesCrowdAnEnd) {
  for (const std::int32_t n : {4, 9, 30, 1000}) {
    for (std::int32_t m = 1; m <= std::min(n, 12); ++m) {
      for (const auto& masses : {std::vector<std::pair<std::int32_t, std::int64_t>>{
                                     {0, 1}, {1, 1}, {2, 1}, {3, 1}, {n, 1}},
                                 std::vector<std::pair<std::int32_t, std::int64_t>>{
                                     {n - 3, 1}, {n - 2, 2}, {n - 1, 3}, {n, 4}, {1, 1}}}) {
        const UnionProgramOf<Rational> program = UnionProgram<Rational>(n, PointMasses(masses, m));
        for (const Goal goal : {Goal::kMinimum, Goal::kMaximum}) {
          const IndexVector basis = NearOptimalBasis(goal, n, program.mu);
          if (!basis.empty()) {
            EXPECT_EQ(basis.size(), static_cast<std::size_t>(m) + 1) << "n " << n << " m " << m;
            EXPECT_TRUE(basis_rules::HasWalkShape(goal, basis, n)) << "n " << n << " m " << m;
          }
        }
      }
    }
  }
}

struct OrdersCase {
  std::string name;
  std::int32_t n;
  std::int32_t m;
  SequenceOf<Rational> S;
};

void PrintTo(const OrdersCase& c, std::ostream* os) {
  *os << c.name;
}

class NearStartAtHighOrders : public ::testing::TestWithParam<OrdersCase> {};

// Orders up to 16, where the walk's blocks move by turns: the exact walk that sets out near the
// optimum ends where the single steps from the start basis end.
TEST_P(NearStartAtHighOrders, EndsWhereTheSingleStepsEnd) {
  const OrdersCase& in = GetParam();
  const UnionProgramOf<Rational> program = UnionProgram<Rational>(in.n, in.S);
  for (const Side side : {Side::kLower, Side::kUpper}) {
    const std::string where = side == Side::kLower ? "lower" : "upper";
    const BoundWalkOf<Rational> steps =
        ExactSharpBound(side, program, nullptr, WalkStride::kOneStep);
    const BoundWalkOf<Rational> near =
        ExactSharpBound(side, program, nullptr, WalkStride::kJumps, 0);
    EXPECT_EQ(near.end, steps.end) << where;
    EXPECT_EQ(near.result.value, steps.result.value) << where;
    EXPECT_EQ(near.result.basis, steps.result.basis) << where;
    EXPECT_EQ(near.result.solution, steps.result.solution) << where;
  }
}

// Where any optimal basis will do (the batch program's and the library's walks), the walk from
// near the optimum keeps its end even where some of its values are 0: the same value as the single
// steps', on a basis of the shape whose values are all >= 0.
TEST_P(NearStartAtHighOrders, AnyOptimalBasisHasTheSameValue) {
  const OrdersCase& in = GetParam();
  const UnionProgramOf<Rational> program = UnionProgram<Rational>(in.n, in.S);
  const auto order = static_cast<std::int32_t>(in.S.size()) - 1;
  for (const Side side : {Side::kLower, Side::kUpper}) {
    const std::string where = side == Side::kLower ? "lower" : "upper";
    const BoundWalkOf<Rational> steps =
        ExactSharpBound(side, program, nullptr, WalkStride::kOneStep);
    const BoundWalkOf<Rational> any = ExactSharpBound(side, program, nullptr, WalkStride::kJumps, 0,
                                                      NearStartEnd::kAnyOptimalBasis);
    ASSERT_EQ(any.end, steps.end) << where;
    EXPECT_EQ(any.result.value, steps.result.value) << where;
    if (any.started_near_optimum) {
      EXPECT_TRUE(basis_rules::HasWalkShape(SharpBoundGoal(side, order), any.result.basis, in.n))
          << where;
    }
    for (const Rational& x : any.result.solution) {
      EXPECT_GE(sgn(x), 0) << where;
    }
  }
}

std::vector<OrdersCase> OrdersCases() {
  std::vector<OrdersCase> cases = {
      {"Independent2000M10", 2000, 10, IndependentEvents(2000, 10, Rational(3, 10))},
      {"Independent5000M16", 5000, 16, IndependentEvents(5000, 16, Rational(1, 2))},
      {"Independent300M12Rare", 300, 12, IndependentEvents(300, 12, Rational(1, 100))},
      {"FiveMassesM4", 5000, 4, PointMasses({{0, 2}, {3, 1}, {1000, 1}, {2500, 2}, {5000, 2}}, 4)},
      {"FiveMassesM8", 5000, 8, PointMasses({{0, 2}, {3, 1}, {1000, 1}, {2500, 2}, {5000, 2}}, 8)},
      {"AdjacentMassesM6", 3000, 6, PointMasses({{1500, 1}, {1501, 1}, {1502, 1}, {2999, 5}}, 6)},
  };
  // Random weights on a few dozen counts.
  std::mt19937_64 generator(20261212);
  for (int round = 0; round < 8; ++round) {
    const std::int32_t n = 50 + static_cast<std::int32_t>(generator() % 3000);
    std::vector<std::pair<std::int32_t, std::int64_t>> masses;
    for (int point = 0; point < 30; ++point) {
      masses.emplace_back(
          static_cast<std::int32_t>(generator() % static_cast<std::uint64_t>(n + 1)),
          static_cast<std::int64_t>(1 + generator() % 1000));
    }
    const std::int32_t m = 2 + static_cast<std::int32_t>(generator() % 13);
    cases.push_back({"Drawn" + std::to_string(round), n, m, PointMasses(masses, m)});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Distributions, NearStartAtHighOrders, ::testing::ValuesIn(OrdersCases()),
                         [](const ::testing::TestParamInfo<OrdersCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace unionbound
