// The program over the atoms by column generation against the program over all 2^n atoms on
// drawn systems, exactly; its distributions checked against the data; past 20 events, its
// bounds around the truth, whether proved or cut short by the time allowed.
#include "bounds/atoms/column_generation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "bounds/atoms/atom_program.h"
#include "moments/file_subsets.h"

namespace unionbound {
namespace {

// Events drawn on a space of `points` equally likely points, each point in each event with
// probability `share`.
struct DrawnSystem {
  std::int32_t n;
  std::int32_t m;
  double share;
  std::uint32_t seed;
  std::int32_t points = 36;
};

struct Drawn {
  std::vector<Rational> values;  // the intersections in the file's order
  Rational union_probability;
};

Drawn Draw(const DrawnSystem& system) {
  std::mt19937 random(system.seed);
  std::bernoulli_distribution in(system.share);
  std::vector<std::uint64_t> events(static_cast<std::size_t>(system.n));
  std::uint64_t all = 0;
  for (std::uint64_t& event : events) {
    for (std::int32_t p = 0; p < system.points; ++p) {
      event |= in(random) ? std::uint64_t{1} << p : 0;
    }
    all |= event;
  }
  Drawn drawn;
  for (std::int32_t k = 1; k <= system.m; ++k) {
    EventList chosen(static_cast<std::size_t>(k));
    for (std::int32_t i = 0; i < k; ++i) {
      chosen[static_cast<std::size_t>(i)] = i;
    }
    do {
      std::uint64_t common = ~std::uint64_t{0};
      for (const std::int32_t e : chosen) {
        common &= events[static_cast<std::size_t>(e)];
      }
      drawn.values.emplace_back(std::popcount(common), system.points);
      drawn.values.back().canonicalize();
    } while (NextCombination(chosen, system.n));
  }
  drawn.union_probability = Rational(std::popcount(all), system.points);
  drawn.union_probability.canonicalize();
  return drawn;
}

// A sharp bound's distribution gives every intersection its value, sums to 1, and has the
// bound's probability of the question.
void ExpectAttains(const DrawnSystem& system, const Question& question, const Drawn& drawn,
                   const ColumnBound& bound) {
  ASSERT_TRUE(bound.sharp);
  Rational total = 0;
  Rational counted = 0;
  std::vector<Rational> given(drawn.values.size(), Rational(0));
  for (const auto& [atom, probability] : bound.distribution) {
    ASSERT_GT(probability, 0);
    total += probability;
    if (Counts(question, std::popcount(atom))) {
      counted += probability;
    }
    std::size_t place = 0;
    for (std::int32_t k = 1; k <= system.m; ++k) {
      EventList chosen(static_cast<std::size_t>(k));
      for (std::int32_t i = 0; i < k; ++i) {
        chosen[static_cast<std::size_t>(i)] = i;
      }
      do {
        bool all_occur = true;
        for (const std::int32_t e : chosen) {
          all_occur = all_occur && ((atom >> e) & 1) != 0;
        }
        if (all_occur) {
          given[place] += probability;
        }
        ++place;
      } while (NextCombination(chosen, system.n));
    }
  }
  EXPECT_EQ(total, 1);
  EXPECT_EQ(counted, bound.value);
  for (std::size_t place = 0; place < given.size(); ++place) {
    ASSERT_EQ(given[place], drawn.values[place]) << "intersection " << place;
  }
}

class AtomColumnsCase : public ::testing::TestWithParam<DrawnSystem> {};

TEST_P(AtomColumnsCase, EqualsTheProgramOverEveryAtom) {
  const DrawnSystem system = GetParam();
  const Drawn drawn = Draw(system);
  for (const Question& question : {kUnion, Question{2, kToN, false}}) {
    const ColumnInterval columns =
        SolveAtomIntervalByColumns(question, system.n, system.m, drawn.values);
    const AtomInterval atoms = SolveAtomInterval(question, system.n, system.m, drawn.values);
    ASSERT_TRUE(columns.no_distribution_reason.empty()) << columns.no_distribution_reason;
    for (const Side side : {Side::kLower, Side::kUpper}) {
      SCOPED_TRACE(side == Side::kLower ? "lower" : "upper");
      ASSERT_TRUE(columns[side].found);
      EXPECT_EQ(columns[side].value, atoms[side].value);
      ExpectAttains(system, question, drawn, columns[side]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Systems, AtomColumnsCase,
                         ::testing::Values(DrawnSystem{4, 2, 0.3, 1}, DrawnSystem{8, 2, 0.2, 2},
                                           DrawnSystem{10, 2, 0.3, 3}, DrawnSystem{12, 2, 0.1, 4},
                                           DrawnSystem{14, 2, 0.2, 5}, DrawnSystem{6, 3, 0.4, 6},
                                           DrawnSystem{9, 3, 0.2, 7}, DrawnSystem{7, 4, 0.3, 8},
                                           DrawnSystem{13, 2, 0.15, 13},
                                           DrawnSystem{16, 2, 0.3, 20},
                                           DrawnSystem{16, 3, 0.05, 15},
                                           DrawnSystem{18, 3, 0.05, 16},
                                           DrawnSystem{20, 3, 0.05, 17}));

TEST(AtomColumns, ProveThatDataFitNothing) {
  // P(A1) = P(A2) = 1/2 and P(A1 A2) = 3/5: no distribution.
  const std::vector<Rational> values = {Rational(1, 2), Rational(1, 2), Rational(3, 5)};
  const ColumnInterval columns = SolveAtomIntervalByColumns(kUnion, 2, 2, values);
  EXPECT_NE(columns.no_distribution_reason, "");
  EXPECT_FALSE(columns.lower.found);
  EXPECT_FALSE(columns.upper.found);
}

TEST(AtomColumns, ProveThatAnIntersectionAboveOneGivenZeroFitsNothing) {
  // P(A1) = 0 but P(A1 A2) = 1/10.
  const std::vector<Rational> values = {Rational(0), Rational(1, 2), Rational(1, 10)};
  const ColumnInterval columns = SolveAtomIntervalByColumns(kUnion, 2, 2, values);
  EXPECT_NE(columns.no_distribution_reason, "");
  EXPECT_FALSE(columns.lower.found);
}

// Sparse data past 20 events, most intersections given 0: both sides proved, and attained,
// for the union and for "at least 2", well within the time (a few milliseconds each).
class AtomColumnsSparseCase : public ::testing::TestWithParam<DrawnSystem> {};

TEST_P(AtomColumnsSparseCase, ProvesBothSides) {
  const DrawnSystem system = GetParam();
  const Drawn drawn = Draw(system);
  for (const bool the_union : {true, false}) {
    const Question question = the_union ? kUnion : Question{2, kToN, false};
    const ColumnInterval columns =
        SolveAtomIntervalByColumns(question, system.n, system.m, drawn.values, 60.0);
    ASSERT_TRUE(columns.no_distribution_reason.empty()) << columns.no_distribution_reason;
    for (const Side side : {Side::kLower, Side::kUpper}) {
      SCOPED_TRACE(side == Side::kLower ? "lower" : "upper");
      ExpectAttains(system, question, drawn, columns[side]);
    }
    if (the_union) {
      EXPECT_LE(columns.lower.value, drawn.union_probability);
      EXPECT_GE(columns.upper.value, drawn.union_probability);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Systems, AtomColumnsSparseCase,
                         ::testing::Values(DrawnSystem{40, 2, 0.05, 1}, DrawnSystem{64, 2, 0.03, 2},
                                           DrawnSystem{30, 3, 0.05, 3}, DrawnSystem{24, 4, 0.05, 4},
                                           DrawnSystem{40, 2, 0.05, 5, 64}));

// Past the program over every atom: proved or not, each bound holds for the distribution that
// made the data; the proved ones are attained.
class AtomColumnsPastTwentyCase : public ::testing::TestWithParam<DrawnSystem> {};

TEST_P(AtomColumnsPastTwentyCase, BoundTheTruth) {
  const DrawnSystem system = GetParam();
  const Drawn drawn = Draw(system);
  const ColumnInterval columns =
      SolveAtomIntervalByColumns(kUnion, system.n, system.m, drawn.values, 2.0);
  EXPECT_TRUE(columns.no_distribution_reason.empty());
  EXPECT_LT(columns.seconds, 30.0);  // the time allowed, and the last proof's factoring
  if (columns.lower.found) {
    EXPECT_LE(columns.lower.value, drawn.union_probability);
    EXPECT_GE(columns.lower.value, 0);
    if (columns.lower.sharp) {
      ExpectAttains(system, kUnion, drawn, columns.lower);
    }
  }
  if (columns.upper.found) {
    EXPECT_GE(columns.upper.value, drawn.union_probability);
    EXPECT_LE(columns.upper.value, 1);
    if (columns.upper.sharp) {
      ExpectAttains(system, kUnion, drawn, columns.upper);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Systems, AtomColumnsPastTwentyCase,
                         ::testing::Values(DrawnSystem{22, 2, 0.01, 3}, DrawnSystem{26, 2, 0.01, 3},
                                           DrawnSystem{24, 2, 0.15, 10},
                                           DrawnSystem{40, 2, 0.01, 3}));

// The intersections given above 0 count, those given 0 do not.
TEST(AtomColumns, LimitsNameNAndM) {
  auto given = [](std::size_t count, std::size_t above_zero) {
    std::vector<Rational> values(count, Rational(0));
    std::fill_n(values.begin(), above_zero, Rational(1, 100));
    return values;
  };
  EXPECT_EQ(ColumnGenerationLimit(40, 2, given(820, 820)), "");
  EXPECT_EQ(ColumnGenerationLimit(64, 2, given(2080, 2080)), "");
  EXPECT_EQ(ColumnGenerationLimit(24, 3, given(2324, 2324)), "");
  EXPECT_NE(ColumnGenerationLimit(65, 2, given(2145, 10)).find("n = 65"), std::string::npos);
  const std::string many = ColumnGenerationLimit(30, 3, given(4525, 2500));
  EXPECT_NE(many.find("m = 3"), std::string::npos);
  EXPECT_NE(many.find("give 2500"), std::string::npos);
  EXPECT_EQ(ColumnGenerationLimit(30, 3, given(4525, 2499)), "");
}

}  // namespace
}  // namespace unionbound
