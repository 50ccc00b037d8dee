// The first reason that the values of a file fit no distribution, with its words, for events
// numbered beyond 32 too.
#include "bounds/atoms/given_subsets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moments/binomial.h"

namespace unionbound {
namespace {

struct Inconsistency {
  const char* name;
  std::int32_t n;
  std::int32_t m;
  std::vector<const char*> changed;  // "place=value" over a consistent base of 1/4 and products
  const char* reason;
};

void PrintTo(const Inconsistency& row, std::ostream* os) {
  *os << row.name;
}

class FirstInconsistency : public ::testing::TestWithParam<Inconsistency> {};

// Independent events of probability 1/2: every intersection of k events is 2^-k.
std::vector<Rational> Independent(std::int32_t n, std::int32_t m) {
  std::vector<Rational> values;
  for (std::int32_t k = 1; k <= std::min(n, m); ++k) {
    for (std::int64_t i = 0; i < BinomialCount(n, k); ++i) {
      values.emplace_back(1, 1 << k);
    }
  }
  return values;
}

TEST_P(FirstInconsistency, NamesTheFirstSubsetAndItsAtom) {
  const Inconsistency& c = GetParam();
  std::vector<Rational> values = Independent(c.n, c.m);
  for (const std::string change : c.changed) {
    const std::size_t equals = change.find('=');
    values[std::stoul(change.substr(0, equals))] = Rational(change.substr(equals + 1));
  }
  EXPECT_EQ(FirstLocalInconsistency(c.n, c.m, values), c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstInconsistency,
    ::testing::Values(
        Inconsistency{"Consistent", 40, 2, {}, ""},
        Inconsistency{"EventAboveOne",
                      3,
                      2,
                      {"1=3/2"},
                      "the probabilities given for event 2 fit no distribution: the "
                      "probability that event 2 does not occur would be -0.5"},
        // P(A_1 A_40) = 0.6 above P(A_1) = 0.5: found on the pair, naming event 40.
        Inconsistency{"PairAboveItsEvent",
                      40,
                      2,
                      {"78=3/5"},
                      "the probabilities given for events 1 and 40 fit no distribution: the "
                      "probability that event 40 occurs and event 1 does not would be -0.1"},
        // Pairs of 0 leave no room for three events of 1/2 each, but each pair alone fits: with
        // m = 2 no three events are looked at together (the atom program finds it).
        Inconsistency{"ThreeDisjointHalvesPassEachPair", 3, 2, {"3=0", "4=0", "5=0"}, ""},
        // A triple of 0 with pairs of 1/4 and events of 1/2 is fine for three events...
        Inconsistency{"TripleOfZero", 3, 3, {"6=0"}, ""},
        // ...but not with pairs of 1/2: the atom of exactly 1 and 2 would be 1/2 - 0.
        Inconsistency{"TripleBelowItsPairs",
                      3,
                      3,
                      {"3=1/2", "4=1/2", "5=1/2", "6=0"},
                      "the probabilities given for events 1, 2 and 3 fit no distribution: the "
                      "probability that event 3 occurs and events 1 and 2 do not would be -0.5"},
        // Beyond three events only each value is checked, named by its events.
        Inconsistency{"FourEventsAboveOne",
                      40,
                      4,
                      {"10700=2"},
                      "the probability given for events 1, 2, 3 and 4 together, 2, is no "
                      "probability"},
        Inconsistency{"LastOfFourNegative",
                      6,
                      4,
                      {"55=-1/100"},
                      "the probability given for events 3, 4, 5 and 6 together, -0.01, is no "
                      "probability"}),
    [](const ::testing::TestParamInfo<Inconsistency>& info) { return info.param.name; });

// Where the doubles of an atom cancel to 0, the exact sum decides: 0.1 + 0.2 - 0.3 is 0.
TEST(GivenSubsets, ExactSumDecidesWhereDoublesCancel) {
  std::vector<Rational> values = {Rational(3, 10), Rational(1, 5), Rational(1, 10)};
  // P(A_1) = 0.3, P(A_2) = 0.2, P(A_1 A_2) = 0.1: the atom "neither" is 0.6, "1 only" 0.2.
  EXPECT_EQ(FirstLocalInconsistency(2, 2, values), "");
  values = {Rational(3, 10), Rational(7, 10), Rational(0)};
  EXPECT_EQ(FirstLocalInconsistency(2, 2, values), "");
  values = {Rational(3, 10), Rational(7, 10) + Rational(1, 1000000000000000000), Rational(0)};
  EXPECT_EQ(FirstLocalInconsistency(2, 2, values),
            "the probabilities given for events 1 and 2 fit no distribution: the probability "
            "that none of events 1 and 2 occurs would be -1e-18");
}

}  // namespace
}  // namespace unionbound
