// The check of each set of events against the intersections it contains, as a read makes it:
// each rule on a small file with its words, the same finding on any thread count and chunk size,
// and the first set an exact look finds on drawn systems.
#include "input/intersection_check.h"

#include <gtest/gtest.h>

#include <gmpxx.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "input/probability_input.h"
#include "input/read_messages.h"
#include "moments/binomial.h"
#include "moments/file_subsets.h"
#include "numeric/number_text.h"

namespace unionbound {
namespace {

ProbabilityRead ReadText(const std::string& text, std::int32_t n, std::int32_t m,
                         std::size_t kept_bytes = kKeptBytes, int threads = 1,
                         std::size_t chunk_bytes = 0) {
  ReadPlan plan = MomentBlocks(n, m);
  plan.kept_bytes = kept_bytes;
  plan.threads = threads;
  plan.chunk_bytes = chunk_bytes;
  return ParseProbabilities(text, plan);
}

struct Rule {
  const char* name;
  std::int32_t n;
  std::int32_t m;
  const char* text;
  std::int64_t place;  // of the set refused (or, with `rounded`, warned of); -1 for none
  const char* reason;
  bool rounded = false;
  std::size_t kept_bytes = kKeptBytes;
};

void PrintTo(const Rule& rule, std::ostream* os) {
  *os << rule.name;
}

class SetRule : public ::testing::TestWithParam<Rule> {};

TEST_P(SetRule, FindsTheSetWithItsValuesAndRule) {
  const Rule& rule = GetParam();
  const ProbabilityRead read = ReadText(rule.text, rule.n, rule.m, rule.kept_bytes);
  const SetFinding& refused = read.sets.refused;
  const SetFinding& rounded = read.sets.rounded;
  if (rule.rounded) {
    EXPECT_EQ(refused.place, -1) << refused.reason;
    EXPECT_EQ(rounded.place, rule.place);
    EXPECT_EQ(rounded.reason, rule.reason);
    EXPECT_EQ(read.sets.rounded_count, 1);
    EXPECT_NE(RoundedSetsWarning(read.sets).find(rule.reason), std::string::npos);
  } else {
    EXPECT_EQ(refused.place, rule.place) << refused.reason;
    EXPECT_EQ(refused.reason, rule.reason);
    EXPECT_EQ(read.sets.rounded_count, 0) << rounded.reason;
    EXPECT_EQ(RoundedSetsWarning(read.sets), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SetRule,
    ::testing::Values(
        Rule{"PairAboveAnEvent", 2, 2, "0.2 0.5\n0.3", 2,
             "the probabilities given for events 1 and 2 (0.2 and 0.5, and 0.3 together) fit no "
             "distribution: the probability that event 1 occurs and event 2 does not would be "
             "-0.1"},
        Rule{"PairBelowTheSumLessOne", 2, 2, "0.7 0.6\n0.2", 2,
             "the probabilities given for events 1 and 2 (0.7 and 0.6, and 0.2 together) fit no "
             "distribution: the probability that none of events 1 and 2 occurs would be -0.1"},
        Rule{"NegativePair", 3, 2, "0.5 0.5 0.5\n0.25 0.25 -0.1", 5,
             "the probabilities given for events 2 and 3 (0.5 and 0.5, and -0.1 together) fit no "
             "distribution: the probability that events 2 and 3 occur would be -0.1"},
        // Every pair fits; the triple takes more from the pairs than they leave.
        Rule{"TripleAtomOfOneEvent", 3, 3, "0.2 0.5 0.4\n0.1 0.1 0.1\n0.15", 6,
             "the probabilities given for events 1, 2 and 3 (0.2, 0.5 and 0.4; 0.1, 0.1 and 0.1 "
             "in pairs; 0.15 together) fit no distribution: the probability that events 2 and 3 "
             "occur and event 1 does not would be -0.05"},
        Rule{"TripleNone", 3, 3, "0.9 0.9 0.9\n0.8 0.8 0.8\n0.75", 6,
             "the probabilities given for events 1, 2 and 3 (0.9, 0.9 and 0.9; 0.8, 0.8 and 0.8 "
             "in pairs; 0.75 together) fit no distribution: the probability that none of events "
             "1, 2 and 3 occurs would be -0.05"},
        // Without room for the pairs the triple is held to its events alone.
        Rule{"TripleWithoutThePairs", 3, 3, "0.2 0.5 0.4\n0.1 0.1 0.1\n0.3", 6,
             "the probability given for events 1, 2 and 3 together, 0.3, is above that of "
             "event 1, 0.2",
             false, 0},
        Rule{"TripleFitsItsEventsAlone", 3, 3, "0.2 0.5 0.4\n0.1 0.1 0.1\n0.15", -1, "", false, 0},
        Rule{"FourEventsBelowTheirSumLessThree", 4, 4,
             "0.9 0.9 0.9 0.9\n0.8 0.8 0.8 0.8 0.8 0.8\n0.7 0.7 0.7 0.7\n0.5", 14,
             "the probability given for events 1, 2, 3 and 4 together, 0.5, is below the sum of "
             "theirs less 3, 0.6"},
        Rule{"FourEventsAboveTheLeast", 4, 4,
             "0.5 0.5 0.5 0.1\n0.25 0.25 0.05 0.25 0.05 0.05\n0.125 0.025 0.025 0.025\n0.2", 14,
             "the probability given for events 1, 2, 3 and 4 together, 0.2, is above that of "
             "event 4, 0.1"},
        // The first in the file is named, not the worst.
        Rule{"FirstInTheFile", 3, 2, "0.5 0.5 0.5\n0.6 0.25 0.9", 3,
             "the probabilities given for events 1 and 2 (0.5 and 0.5, and 0.6 together) fit no "
             "distribution: the probability that event 2 occurs and event 1 does not would be "
             "-0.1"},
        // Short by 1e-13: rounding explains it; by 3e-16, the check's own rounding.
        Rule{"ShortByRounding", 2, 2, "0.2 0.5\n0.2000000000001", 2,
             "the probabilities given for events 1 and 2 (0.2 and 0.5, and 0.2000000000001 "
             "together) fit no distribution: the probability that event 1 occurs and event 2 "
             "does not would be -9.99756e-14",
             true},
        Rule{"ShortByTheCheckOwnRounding", 2, 2, "0.2 0.5\n0.2000000000000003", -1, ""},
        Rule{"IndependentEvents", 3, 3, "0.5 0.5 0.5\n0.25 0.25 0.25\n0.125", -1, ""},
        Rule{"ExclusiveEvents", 3, 3, "0.2 0.3 0.5\n0 0 0\n0", -1, ""}),
    [](const ::testing::TestParamInfo<Rule>& info) { return info.param.name; });

// A file of n events from a distribution on a few atoms, each value a multiple of 1/100, so that
// every atom is 0 or at least 1/100 from it and no rounding can blur a finding.
struct DrawnSystem {
  std::int32_t n = 0;
  std::int32_t m = 0;
  std::vector<mpq_class> values;  // in the file's order
};

DrawnSystem Drawn(std::mt19937_64& random, std::int32_t n, std::int32_t m) {
  DrawnSystem system{n, m, {}};
  std::vector<std::uint32_t> atoms;
  std::vector<int> weights;
  int left = 100;
  while (left > 0) {
    const int weight = std::min(left, std::uniform_int_distribution<int>(1, 30)(random));
    atoms.push_back(static_cast<std::uint32_t>(random() & ((1U << n) - 1)));
    weights.push_back(weight);
    left -= weight;
  }
  for (std::int32_t order = 1; order <= m; ++order) {
    EventList events(static_cast<std::size_t>(order));
    for (std::int32_t k = 0; k < order; ++k) {
      events[static_cast<std::size_t>(k)] = k;
    }
    do {
      std::uint32_t mask = 0;
      for (const std::int32_t event : events) {
        mask |= 1U << event;
      }
      int together = 0;
      for (std::size_t a = 0; a < atoms.size(); ++a) {
        together += (atoms[a] & mask) == mask ? weights[a] : 0;
      }
      system.values.emplace_back(together, 100);
    } while (NextCombination(events, n));
  }
  return system;
}

std::string TextOf(const std::vector<mpq_class>& values) {
  std::string text;
  for (std::size_t k = 0; k < values.size(); ++k) {
    text += ShortestText(values[k].get_d()) + (k % 7 == 6 ? "\n" : " ");
  }
  return text;
}

// The place of the first set that the rules refuse, looked at exactly: every atom of a pair, of
// a triple with the pairs when they are kept, and otherwise the set against its events.
std::int64_t FirstRefusedExactly(const DrawnSystem& system, bool pairs_kept) {
  const std::int32_t n = system.n;
  const auto value = [&](const EventList& events) {
    return system.values[static_cast<std::size_t>(PlaceInFile(n, events))];
  };
  for (std::int32_t order = 2; order <= system.m; ++order) {
    EventList events(static_cast<std::size_t>(order));
    for (std::int32_t k = 0; k < order; ++k) {
      events[static_cast<std::size_t>(k)] = k;
    }
    do {
      bool refused = false;
      if (order == 2 || (order == 3 && pairs_kept)) {
        // Each atom by inclusion-exclusion over the subsets of the set.
        const std::uint32_t all = (1U << order) - 1;
        for (std::uint32_t occur = 0; occur <= all && !refused; ++occur) {
          mpq_class atom = 0;
          for (std::uint32_t more = all & ~occur;; more = (more - 1) & all & ~occur) {
            const std::uint32_t chosen = occur | more;
            EventList part;
            for (std::int32_t k = 0; k < order; ++k) {
              if ((chosen >> k) & 1U) {
                part.push_back(events[static_cast<std::size_t>(k)]);
              }
            }
            const mpq_class term = part.empty() ? mpq_class(1) : value(part);
            atom += __builtin_popcount(more) % 2 == 0 ? term : mpq_class(-term);
            if (more == 0) {
              break;
            }
          }
          refused = atom < 0;
        }
      } else {
        mpq_class least = 1;
        mpq_class sum = 0;
        for (const std::int32_t event : events) {
          least = std::min(least, value({event}));
          sum += value({event});
        }
        refused = value(events) > least || value(events) < sum - (order - 1);
      }
      if (refused) {
        return PlaceInFile(n, events);
      }
    } while (NextCombination(events, n));
  }
  return -1;
}

// Drawn systems fit; each with one value moved by 1/100 to 3/100 either way is refused at the
// first set an exact look refuses, or not at all where none is, on one thread and on three.
TEST(IntersectionCheck, FindsTheFirstSetAnExactLookFinds) {
  std::mt19937_64 random(20261213);
  int refusals = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const std::int32_t n = std::uniform_int_distribution<std::int32_t>(3, 7)(random);
    const std::int32_t m = std::uniform_int_distribution<std::int32_t>(2, std::min(n, 4))(random);
    DrawnSystem system = Drawn(random, n, m);
    const bool pairs_kept = trial % 3 != 0;
    const std::size_t kept_bytes = pairs_kept ? kKeptBytes : 0;
    ASSERT_EQ(FirstRefusedExactly(system, pairs_kept), -1) << "trial " << trial;
    ASSERT_EQ(ReadText(TextOf(system.values), n, m, kept_bytes).sets.refused.place, -1)
        << "trial " << trial;

    const auto moved = std::uniform_int_distribution<std::size_t>(static_cast<std::size_t>(n),
                                                                  system.values.size() - 1)(random);
    const int step = std::uniform_int_distribution<int>(1, 3)(random);
    system.values[moved] += mpq_class(random() % 2 == 0 ? step : -step, 100);
    const std::int64_t expected = FirstRefusedExactly(system, pairs_kept);
    refusals += expected >= 0 ? 1 : 0;
    for (const int threads : {1, 3}) {
      const ProbabilityRead read = ReadText(TextOf(system.values), n, m, kept_bytes, threads, 16);
      EXPECT_EQ(read.sets.refused.place, expected)
          << "trial " << trial << ", n=" << n << ", m=" << m << ", value " << moved << ", "
          << threads << " threads: " << read.sets.refused.reason;
      EXPECT_EQ(read.sets.rounded_count, 0) << read.sets.rounded.reason;
    }
  }
  // The moves make most systems impossible, not all.
  EXPECT_GT(refusals, 100);
  EXPECT_LT(refusals, 300);
}

// A long file cut into many chunks on several threads: the first set refused is the same as on
// one thread in one chunk.
TEST(IntersectionCheck, SameOnEveryThreadCountAndChunkSize) {
  const std::int32_t n = 60;
  const std::int32_t m = 3;
  std::string text;
  std::int64_t place = 0;
  const std::int64_t late = ProbabilityCount(n, 3) - 5;
  for (std::int32_t order = 1; order <= m; ++order) {
    for (std::int64_t k = 0; k < BinomialCount(n, order); ++k, ++place) {
      // Independent events of probability 1/2, and one triple far above its pairs.
      const double value = place == late ? 0.3 : order == 1 ? 0.5 : order == 2 ? 0.25 : 0.125;
      text += ShortestText(value) + (place % 11 == 10 ? "\n" : " ");
    }
  }
  const ProbabilityRead whole = ReadText(text, n, m);
  ASSERT_EQ(whole.sets.refused.place, late) << whole.sets.refused.reason;
  for (const int threads : {2, 5}) {
    for (const std::size_t chunk : {std::size_t{64}, std::size_t{4096}}) {
      const ProbabilityRead read = ReadText(text, n, m, kKeptBytes, threads, chunk);
      EXPECT_EQ(read.sets.refused.place, late);
      EXPECT_EQ(read.sets.refused.reason, whole.sets.refused.reason);
    }
  }
}

}  // namespace
}  // namespace unionbound
