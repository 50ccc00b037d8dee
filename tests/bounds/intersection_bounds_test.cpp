// Every bound from the individual intersections, on random systems of events over a small
// sample space and on known cases: each method bounds the true union, the interval lies inside
// the sums' sharp interval and inside every method's bounds, and where the atom program runs its
// exact interval lies inside all of them.
#include "bounds/intersections/intersection_bounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bounds/atoms/given_subsets.h"
#include "bounds/solve_question.h"
#include "moments/binomial.h"
#include "tests/support/questions.h"

namespace unionbound {
namespace {

// Outcomes of a sample space: which events hold each (bit i for event i) and its weight.
struct Outcome {
  std::uint64_t events;
  std::int64_t weight;
};

struct System {
  std::int32_t n = 0;
  std::vector<Outcome> outcomes;
  std::int64_t total = 0;

  Rational Union() const {
    std::int64_t any = 0;
    for (const Outcome& o : outcomes) {
      any += o.events != 0 ? o.weight : 0;
    }
    Rational fraction(any, total);
    fraction.canonicalize();
    return fraction;
  }

  // The intersections of orders 1 .. m in the file's order.
  std::vector<Rational> Values(std::int32_t m) const {
    std::vector<Rational> values;
    for (std::int32_t k = 1; k <= std::min(m, n); ++k) {
      EventList chosen(static_cast<std::size_t>(k));
      for (std::int32_t i = 0; i < k; ++i) {
        chosen[static_cast<std::size_t>(i)] = i;
      }
      do {
        std::uint64_t subset = 0;
        for (const std::int32_t e : chosen) {
          subset |= std::uint64_t{1} << e;
        }
        std::int64_t sum = 0;
        for (const Outcome& o : outcomes) {
          sum += (o.events & subset) == subset ? o.weight : 0;
        }
        values.emplace_back(sum, total);
        values.back().canonicalize();
      } while (NextCombination(chosen, n));
    }
    return values;
  }
};

// `size` outcomes of random weights; each event holds each outcome with probability 1/den.
System RandomSystem(std::int32_t n, std::int32_t size, std::uint32_t den, unsigned seed) {
  std::mt19937_64 random(seed);
  System system;
  system.n = n;
  for (std::int32_t k = 0; k < size; ++k) {
    Outcome outcome{0, 1 + static_cast<std::int64_t>(random() % 7)};
    for (std::int32_t i = 0; i < n; ++i) {
      if (random() % den == 0) {
        outcome.events |= std::uint64_t{1} << i;
      }
    }
    system.outcomes.push_back(outcome);
    system.total += outcome.weight;
  }
  return system;
}

SumsInterval SharpFromSums(const Question& question, std::int32_t n,
                           const std::vector<Rational>& values, std::int32_t m) {
  SequenceOf<Rational> S = {Rational(1)};
  std::size_t place = 0;
  for (std::int32_t k = 1; k <= m; ++k) {
    Rational sum;
    for (std::int64_t i = 0; i < (k <= n ? BinomialCount(n, k) : 0); ++i, ++place) {
      sum += values[place];
    }
    S.push_back(sum);
  }
  const QuestionBounds sharp = SolveQuestion(question, n, S);
  SumsInterval sums;
  sums.found = sharp.lower.found && sharp.upper.found;
  sums.lower = sharp.lower.value;
  sums.upper = sharp.upper.value;
  return sums;
}

IntersectionBounds Solve(const System& system, std::int32_t m, const Question& question = kUnion) {
  const std::vector<Rational> values = system.Values(m);
  return SolveIntersectionBounds(question, system.n, m, values,
                                 SharpFromSums(question, system.n, values, m));
}

const MethodBound* Find(const IntersectionBounds& bounds, const char* method, Side side) {
  for (const MethodBound& bound : bounds.methods) {
    if (bound.method == method && bound.side == side) {
      return &bound;
    }
  }
  return nullptr;
}

struct RandomCase {
  std::int32_t n;
  std::int32_t m;
  std::int32_t outcomes;
  std::uint32_t den;
  unsigned seed;
};

class RandomSystems : public ::testing::TestWithParam<RandomCase> {};

TEST_P(RandomSystems, EveryMethodBoundsTheUnionAndTheIntervalIsTheirBest) {
  const RandomCase c = GetParam();
  const System system = RandomSystem(c.n, c.outcomes, c.den, c.seed);
  const Rational truth = system.Union();
  const IntersectionBounds bounds = Solve(system, c.m);
  ASSERT_TRUE(bounds.feasible) << bounds.no_distribution_reason;
  const MethodBound& lower = bounds.methods[bounds.lower];
  const MethodBound& upper = bounds.methods[bounds.upper];
  EXPECT_EQ(lower.side, Side::kLower);
  EXPECT_EQ(upper.side, Side::kUpper);
  for (const MethodBound& method : bounds.methods) {
    if (method.side == Side::kLower) {
      EXPECT_LE(method.value, truth) << method.method;
      EXPECT_LE(method.value, lower.value) << method.method;
    } else {
      EXPECT_GE(method.value, truth) << method.method;
      EXPECT_GE(method.value, upper.value) << method.method;
    }
  }
  // The program over each event's sums is never looser than the sums' sharp bounds.
  const MethodBound* events_lower = Find(bounds, "each event's sums", Side::kLower);
  const MethodBound* sums_lower = Find(bounds, "sharp from the sums", Side::kLower);
  const MethodBound* events_upper = Find(bounds, "each event's sums", Side::kUpper);
  const MethodBound* sums_upper = Find(bounds, "sharp from the sums", Side::kUpper);
  ASSERT_TRUE(sums_lower && sums_upper);
  // With the events alone (m = 1) they have no sums of their own beyond P(A_i).
  ASSERT_EQ(events_lower != nullptr && events_upper != nullptr, c.m >= 2);
  if (c.m >= 2 && c.m <= 3) {
    EXPECT_GE(events_lower->value, sums_lower->value);
    EXPECT_LE(events_upper->value, sums_upper->value);
  }
  EXPECT_EQ(bounds.atoms_solved, c.n <= kMostAtomEvents);
  if (bounds.atoms_solved) {
    EXPECT_EQ(lower.method, "every atom");
    EXPECT_EQ(upper.method, "every atom");
  }
  EXPECT_EQ(Find(bounds, "hypertree", Side::kUpper) != nullptr, c.m >= 3);
  // A sharp side is the optimum itself: no bound of its side passes it, and every bound of the
  // other side lies beyond it.
  for (const MethodBound& sharp : bounds.methods) {
    if (!sharp.sharp) {
      continue;
    }
    for (const MethodBound& other : bounds.methods) {
      if ((other.side == Side::kLower) == (sharp.side == Side::kLower)) {
        EXPECT_EQ(
            sharp.side == Side::kLower ? sharp.value >= other.value : sharp.value <= other.value,
            true)
            << sharp.method << " against " << other.method;
      } else {
        EXPECT_EQ(
            sharp.side == Side::kLower ? sharp.value <= other.value : sharp.value >= other.value,
            true)
            << sharp.method << " against " << other.method;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, RandomSystems,
    ::testing::Values(RandomCase{4, 2, 12, 3, 1}, RandomCase{6, 2, 20, 4, 2},
                      RandomCase{6, 3, 20, 3, 3}, RandomCase{8, 2, 40, 4, 4},
                      RandomCase{8, 3, 40, 4, 5}, RandomCase{7, 4, 30, 3, 6},
                      RandomCase{24, 2, 40, 4, 7}, RandomCase{30, 2, 40, 8, 8},
                      RandomCase{30, 3, 40, 6, 9}, RandomCase{40, 3, 60, 10, 10},
                      RandomCase{25, 1, 30, 4, 11}, RandomCase{26, 4, 30, 6, 12},
                      RandomCase{60, 2, 40, 25, 13}, RandomCase{44, 3, 40, 20, 14}));

// Sparse systems well past 20 events: the columns prove both sides, inside the interval of the
// methods of polynomial time (checked above for every system), in milliseconds.
TEST(IntersectionBounds, SparseSystemsPastTwentyAreProvedByTheColumns) {
  for (const RandomCase& c : {RandomCase{40, 2, 40, 25, 15}, RandomCase{60, 2, 40, 30, 16},
                              RandomCase{30, 3, 40, 20, 17}}) {
    const System system = RandomSystem(c.n, c.outcomes, c.den, c.seed);
    const IntersectionBounds bounds = Solve(system, c.m);
    ASSERT_TRUE(bounds.feasible) << bounds.no_distribution_reason;
    const MethodBound& lower = bounds.methods[bounds.lower];
    const MethodBound& upper = bounds.methods[bounds.upper];
    EXPECT_TRUE(lower.sharp && upper.sharp) << "n = " << c.n << ", m = " << c.m;
    EXPECT_LE(lower.value, system.Union());
    EXPECT_GE(upper.value, system.Union());
  }
}

// Known systems, where some method is exact: nested events (the largest event and
// Hunter-Worsley); disjoint events and every order given, where the sums fix the count.
struct KnownCase {
  const char* name;
  std::int32_t n;
  std::int32_t m;
  std::vector<Outcome> outcomes;
  const char* lower_method;
  const char* upper_method;
};

void PrintTo(const KnownCase& row, std::ostream* os) {
  *os << row.name;
}

class KnownSystems : public ::testing::TestWithParam<KnownCase> {};

TEST_P(KnownSystems, TheIntervalIsTheUnion) {
  const KnownCase& c = GetParam();
  System system;
  system.n = c.n;
  system.outcomes = c.outcomes;
  for (const Outcome& o : c.outcomes) {
    system.total += o.weight;
  }
  const IntersectionBounds bounds = Solve(system, c.m);
  ASSERT_TRUE(bounds.feasible) << bounds.no_distribution_reason;
  EXPECT_EQ(bounds.methods[bounds.lower].value, system.Union());
  EXPECT_EQ(bounds.methods[bounds.upper].value, system.Union());
  EXPECT_EQ(bounds.methods[bounds.lower].method, c.lower_method);
  EXPECT_EQ(bounds.methods[bounds.upper].method, c.upper_method);
}

std::vector<Outcome> Disjoint(std::int32_t n) {
  std::vector<Outcome> outcomes = {{0, 10}};
  for (std::int32_t i = 0; i < n; ++i) {
    outcomes.push_back({std::uint64_t{1} << i, 1});
  }
  return outcomes;
}

// A_1 inside A_2 inside ... inside A_n.
std::vector<Outcome> Nested(std::int32_t n) {
  std::vector<Outcome> outcomes = {{0, 3}};
  for (std::int32_t i = 0; i < n; ++i) {
    outcomes.push_back({~((std::uint64_t{1} << i) - 1) & ((std::uint64_t{1} << n) - 1), 1});
  }
  return outcomes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KnownSystems,
    ::testing::Values(
        // The count of disjoint events is 0 or 1, and every order given fixes its distribution:
        // the sums' single value is the interval, without the other methods.
        KnownCase{"DisjointSmall", 5, 2, Disjoint(5), "sharp from the sums", "sharp from the sums"},
        KnownCase{"DisjointLarge", 30, 2, Disjoint(30), "sharp from the sums",
                  "sharp from the sums"},
        KnownCase{"NestedLarge", 25, 2, Nested(25), "largest event", "Hunter-Worsley"},
        KnownCase{"NestedTriplesLarge", 25, 3, Nested(25), "largest event", "Hunter-Worsley"},
        KnownCase{"EveryOrder",
                  4,
                  4,
                  {{0, 1}, {0b0011, 2}, {0b1100, 1}, {0b0110, 3}},
                  "sharp from the sums",
                  "sharp from the sums"},
        KnownCase{"Independent",
                  3,
                  3,
                  {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}},
                  "sharp from the sums",
                  "sharp from the sums"}),
    [](const ::testing::TestParamInfo<KnownCase>& info) { return info.param.name; });

TEST(IntersectionBounds, OtherQuestionsTakeTheAtomsAndTheSumsOnly) {
  const System system = RandomSystem(6, 20, 3, 21);
  const Question at_least_two = testing::AskedQuestion(testing::Asked::kAtLeast, 2);
  const IntersectionBounds small = Solve(system, 2, at_least_two);
  ASSERT_TRUE(small.feasible);
  ASSERT_EQ(small.methods.size(), 4U);
  EXPECT_EQ(small.methods[0].method, "every atom");
  EXPECT_EQ(small.methods[2].method, "sharp from the sums");
  // Past 20 events the columns' bounds, where they come within the time, go before the sums'.
  const IntersectionBounds large = Solve(RandomSystem(24, 30, 5, 22), 2, at_least_two);
  ASSERT_TRUE(large.feasible);
  ASSERT_GE(large.methods.size(), 2U);
  EXPECT_EQ(large.methods.back().method, "sharp from the sums");
  for (const MethodBound& method : large.methods) {
    EXPECT_TRUE(method.method == "every atom" || method.method == "sharp from the sums")
        << method.method;
  }
}

// Past the program over the atoms, data known to a tolerance keep every method but each event's
// sums, each over every value within it: the sums' bounds over ranges (S_k within C(n, k) times
// the tolerance), the classical bounds at the corner of the box that moves them outward. Data
// moved by up to the tolerance still have the truth inside every one of them; data that no
// distribution comes near are refused.
TEST(IntersectionBounds, PastTheAtomsAToleranceKeepsEveryMethodOverTheBox) {
  const System system = RandomSystem(24, 30, 6, 23);
  const std::int32_t m = 3;
  const Rational tolerance(1, 1000);
  std::vector<Rational> values = system.Values(m);
  const SumsInterval exact = SharpFromSums(kUnion, system.n, values, m);
  std::mt19937 random(5);
  for (Rational& value : values) {
    value += Rational(static_cast<long>(random() % 1001) - 500, 500000);
    value = std::max(value, Rational(0));
  }
  IntersectionSettings settings;
  settings.tolerance = tolerance;
  const IntersectionBounds bounds =
      SolveIntersectionBounds(kUnion, system.n, m, values, SumsInterval{}, settings);
  ASSERT_TRUE(bounds.feasible) << bounds.no_distribution_reason;
  EXPECT_TRUE(bounds.shifted_by_tolerance);
  std::vector<std::string> names;
  for (const MethodBound& method : bounds.methods) {
    names.push_back(method.method);
    EXPECT_FALSE(method.sharp);
    if (method.side == Side::kLower) {
      EXPECT_LE(method.value, system.Union()) << method.method;
    } else {
      EXPECT_GE(method.value, system.Union()) << method.method;
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"sharp from the sums", "sharp from the sums",
                                             "largest event", "de Caen", "Kuai-Alajaji-Takahara",
                                             "Hunter-Worsley", "hypertree"}));
  EXPECT_LE(bounds.methods[bounds.lower].value, exact.lower);

  // Every pair sure while each event has 1/10: nothing within 1/1000 of that.
  std::vector<Rational> impossible(static_cast<std::size_t>(24 + 276), Rational(1));
  std::fill_n(impossible.begin(), 24, Rational(1, 10));
  const IntersectionBounds refused =
      SolveIntersectionBounds(kUnion, 24, 2, impossible, SumsInterval{}, settings);
  EXPECT_FALSE(refused.feasible);
  EXPECT_NE(refused.no_distribution_reason.find("even when each may be off by 0.001"),
            std::string::npos)
      << refused.no_distribution_reason;
}

// Three pairs a < c < b that are one double: a tree chosen on doubles would keep a with b, but
// the heaviest tree is b with c, and Hunter-Worsley takes the heaviest.
TEST(IntersectionBounds, HunterWorsleyTakesTheHeaviestTreeExactly) {
  const Rational tiny("1/1000000000000000000000000000000");
  const Rational a("1/4");
  const Rational b = a + tiny;
  const Rational c = a + tiny / 2;
  ASSERT_EQ(a.get_d(), b.get_d());
  ASSERT_EQ(a.get_d(), c.get_d());
  const std::vector<Rational> values{Rational(1, 2), Rational(1, 2), Rational(1, 2), a, b, c};
  EXPECT_EQ(HunterWorsleyUpperExact(3, values), Rational(3, 2) - b - c);
}

struct Infeasible {
  const char* name;
  std::int32_t n;
  std::int32_t m;
  const char* pair;                  // every pair's value; each event's is 1/2
  std::vector<const char*> changed;  // then "place=value"
  const char* reason;
};

void PrintTo(const Infeasible& row, std::ostream* os) {
  *os << row.name;
}

class InfeasibleData : public ::testing::TestWithParam<Infeasible> {};

TEST_P(InfeasibleData, NoBoundAndTheFirstReason) {
  const Infeasible& c = GetParam();
  std::vector<Rational> values(static_cast<std::size_t>(c.n), Rational(1, 2));
  values.resize(static_cast<std::size_t>(ProbabilityCount(c.n, c.m)), Rational(c.pair));
  for (const std::string change : c.changed) {
    const std::size_t equals = change.find('=');
    values[std::stoul(change.substr(0, equals))] = Rational(change.substr(equals + 1));
  }
  const IntersectionBounds bounds =
      SolveIntersectionBounds(kUnion, c.n, c.m, values, SharpFromSums(kUnion, c.n, values, c.m));
  EXPECT_FALSE(bounds.feasible);
  EXPECT_TRUE(bounds.methods.empty());
  EXPECT_EQ(bounds.no_distribution_reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InfeasibleData,
    ::testing::Values(
        Infeasible{"PairAboveItsEvent",
                   30,
                   2,
                   "1/4",
                   {"58=3/5"},
                   "the probabilities given for events 1 and 30 fit no distribution: the "
                   "probability that event 30 occurs and event 1 does not would be -0.1"},
        // Thirty events of 1/2 that pairwise never meet: each pair fits, but each event's
        // sums say it occurs alone, and thirty halves add up to 15.
        Infeasible{"DisjointHalves",
                   30,
                   2,
                   "0",
                   {},
                   "the probabilities given fit no distribution: each event's own sums need a "
                   "union of at least 15, above 1"},
        // Three such events: caught by the atoms, which see all three.
        Infeasible{"DisjointHalvesSmall",
                   3,
                   2,
                   "0",
                   {},
                   "the probabilities given fit no distribution of the 3 events, though those "
                   "of any 2 of them do; they fit one when each may be off by "
                   "0.08333333333333333 (the least that does): a tolerance of 0.084 gives their "
                   "bounds"},
        // Within the program over the atoms, the least tolerance is told whatever finds the
        // fault: here the check of each pair.
        Infeasible{"PairAboveItsEventSmall",
                   3,
                   2,
                   "1/4",
                   {"3=3/5"},
                   "the probabilities given for events 1 and 2 fit no distribution: the "
                   "probability that event 2 occurs and event 1 does not would be -0.1; they "
                   "fit one when each may be off by 0.05 (the least that does): a tolerance of "
                   "0.05 gives their bounds"}),
    [](const ::testing::TestParamInfo<Infeasible>& info) { return info.param.name; });

// x as printf's "%.17g" writes it, exactly: d.dddddddddddddddd times 10^e.
Rational SeventeenDigits(double x) {
  std::ostringstream text;
  text.precision(16);
  text << std::scientific << x;
  const std::string written = text.str();
  const std::size_t e = written.find('e');
  const mpz_class digits(written.substr(0, 1) + written.substr(2, e - 2));
  mpz_class power;
  const long exponent = std::stol(written.substr(e + 1)) - 16;
  mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(std::labs(exponent)));
  Rational value = exponent >= 0 ? Rational(digits * power) : Rational(digits, power);
  value.canonicalize();
  return value;
}

// Values written with 17 significant digits fit once each may be off by a few units of their
// last digit, and that least tolerance is offered; the same numbers out of order need some
// 10^10 times more, which no rounding explains, and the reason says what more likely happened.
TEST(IntersectionBounds, ALeastToleranceIsOfferedOnlyWhereRoundingExplainsIt) {
  const System system = RandomSystem(7, 36, 2, 31);
  std::vector<Rational> written;
  for (const Rational& value : system.Values(2)) {
    written.push_back(SeventeenDigits(value.get_d()));
  }
  const auto refusal = [](const std::vector<Rational>& values) {
    return SolveIntersectionBounds(kUnion, 7, 2, values, SharpFromSums(kUnion, 7, values, 2));
  };
  const IntersectionBounds rounded = refusal(written);
  if (!rounded.feasible) {
    EXPECT_GT(rounded.smallest_tolerance, 0);
    EXPECT_LT(rounded.smallest_tolerance, Rational(1, 100000000000000));
    EXPECT_NE(rounded.no_distribution_reason.find("gives their bounds"), std::string::npos)
        << rounded.no_distribution_reason;
  }
  std::vector<Rational> shuffled = written;
  std::mt19937 random(7);
  std::shuffle(shuffled.begin() + 7, shuffled.end(), random);
  const IntersectionBounds refused = refusal(shuffled);
  ASSERT_FALSE(refused.feasible);
  EXPECT_EQ(refused.smallest_tolerance, -1);
  EXPECT_NE(refused.no_distribution_reason.find(
                "far more than their last written digit (1e-17) explains: more likely the "
                "numbers are out of order (each block lists its sets of events in lexicographic "
                "order: (1,2), (1,3), ..., (1,7), (2,3), ...) or a block has the wrong length"),
            std::string::npos)
      << refused.no_distribution_reason;
}

// The tolerance suggested to data that fit nothing: the least rounded up to two digits, never
// below it, and read back exactly as written.
struct RoundedUp {
  const char* least;
  const char* suggested;
};

class RoundedUpToleranceCase : public ::testing::TestWithParam<RoundedUp> {};

TEST_P(RoundedUpToleranceCase, TwoDigitsNeverBelowTheLeast) {
  const Rational least(GetParam().least);
  EXPECT_EQ(RoundedUpTolerance(least), GetParam().suggested);
}

INSTANTIATE_TEST_SUITE_P(Values, RoundedUpToleranceCase,
                         ::testing::Values(RoundedUp{"1/12", "0.084"}, RoundedUp{"1/20", "0.05"},
                                           RoundedUp{"1/10", "0.1"}, RoundedUp{"1", "1"},
                                           RoundedUp{"3/2", "1.5"}, RoundedUp{"99/10", "9.9"},
                                           RoundedUp{"991/100", "10"}, RoundedUp{"123/10", "13"},
                                           RoundedUp{"1/100000", "1e-5"},
                                           RoundedUp{"1325/100000000000000000000", "1.4e-17"},
                                           RoundedUp{"1/3000000000000000000", "3.4e-19"}));

}  // namespace
}  // namespace unionbound
