// Where each intersection stands in a file for any n, the combination at a rank, and the words
// that name events.
#include "moments/file_subsets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moments/binomial.h"

namespace unionbound {
namespace {

// The combinations of `order` of 0 .. n - 1 in the file's order.
std::vector<EventList> CombinationsInOrder(std::int32_t n, std::int32_t order) {
  std::vector<EventList> all;
  EventList chosen(static_cast<std::size_t>(order));
  for (std::int32_t k = 0; k < order; ++k) {
    chosen[static_cast<std::size_t>(k)] = k;
  }
  do {
    all.push_back(chosen);
  } while (NextCombination(chosen, n));
  return all;
}

TEST(FileSubsets, PlaceInFileCountsEveryOrderBefore) {
  for (const std::int32_t n : {1, 3, 7, 40}) {
    std::int64_t place = 0;
    for (std::int32_t order = 1; order <= std::min(n, 4); ++order) {
      for (const EventList& events : CombinationsInOrder(n, order)) {
        ASSERT_EQ(PlaceInFile(n, events), place) << "n=" << n << ", " << EventNumbers(events);
        ++place;
      }
    }
  }
}

TEST(FileSubsets, ClosedFormsAgreeWithTheSumsForLargeN) {
  // Above 2^20 events the general sum is used; at 2^20 the closed forms. Both count the same.
  const std::int32_t n = 1 << 20;
  const EventList triple = {5, 700'000, 1'048'575};
  const std::int64_t expected = ProbabilityCount(n, 2) + BinomialCount(n, 3) -
                                BinomialCount(n - 5, 3) + BinomialCount(n - 6, 2) -
                                BinomialCount(n - 700'000, 2) + (1'048'575 - 700'000 - 1);
  EXPECT_EQ(PlaceInFile(n, triple), expected);
  EXPECT_EQ(PlaceInFile(n + 1, EventList{0, 1}), n + 1);
}

TEST(FileSubsets, WordsNameEventsFromOne) {
  EXPECT_EQ(PairOrderText(2), "(1,2)");
  EXPECT_EQ(PairOrderText(3), "(1,2), (1,3), (2,3)");
  EXPECT_EQ(PairOrderText(4), "(1,2), (1,3), (1,4), (2,3), (2,4), (3,4)");
  EXPECT_EQ(PairOrderText(7), "(1,2), (1,3), ..., (1,7), (2,3), ...");
  EXPECT_EQ(EventNumbers({0, 1, 3}), "1, 2 and 4");
  EXPECT_EQ(NamedEvents({39}), "event 40");
  EXPECT_EQ(AtomWords({0, 4}, 0b01), "event 1 occurs and event 5 does not");
  EXPECT_EQ(AtomWords({0, 4, 6}, 0), "none of events 1, 5 and 7 occurs");
  EXPECT_EQ(AtomWords({2}, 0), "event 3 does not occur");
}

// The combination at each rank is the one the file's order puts there, and at both ends of the
// pairs of two billion events the bisection lands on the first and the last.
TEST(FileSubsets, CombinationAtIsTheRankInFileOrder) {
  for (const std::int32_t n : {1, 3, 7, 12}) {
    for (std::int32_t order = 1; order <= std::min(n, 4); ++order) {
      std::int64_t rank = 0;
      for (const EventList& events : CombinationsInOrder(n, order)) {
        ASSERT_EQ(CombinationAt(n, order, rank), events) << "n=" << n << ", rank " << rank;
        ++rank;
      }
    }
  }
  const std::int32_t n = 2'147'483'647;
  EXPECT_EQ(CombinationAt(n, 2, BinomialCount(n, 2) - 1), (EventList{n - 2, n - 1}));
  EXPECT_EQ(CombinationAt(n, 2, 0), (EventList{0, 1}));
  const EventList middle = {5, 700'000, 1'048'575};
  EXPECT_EQ(CombinationAt(1 << 20, 3, PlaceInFile(1 << 20, middle) - ProbabilityCount(1 << 20, 2)),
            middle);
}

}  // namespace
}  // namespace unionbound
