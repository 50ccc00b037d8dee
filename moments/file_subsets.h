#pragma once

// The intersections a file of probabilities gives, by their events, for any n: where each one
// stands in the file's order, and the words that name events in messages.

#include <cstdint>
#include <string>
#include <vector>

namespace unionbound {

// The events of a subset, from 0, in increasing order.
using EventList = std::vector<std::int32_t>;

// Where the intersection of `events` (one to three of 0 .. n - 1, increasing) stands among the
// probabilities of a file for n events: by order, and within an order lexicographically, from 0.
std::int64_t PlaceInFile(std::int32_t n, const EventList& events);
std::int64_t PlaceInFile(std::int32_t n, const std::int32_t* events, std::size_t order);

// The value of the pair of events {a, b} (a != b, either order) among a file's values.
template <class Value>
const Value& PairInFile(std::int32_t n, const std::vector<Value>& values, std::int32_t a,
                        std::int32_t b) {
  const std::int32_t events[2] = {a < b ? a : b, a < b ? b : a};
  return values[static_cast<std::size_t>(PlaceInFile(n, events, 2))];
}

// The events at rank `rank` (from 0) among the combinations of `order` of 0 .. n - 1 in
// lexicographic order, the file's order within one order of intersections; C(n, order) must fit
// 64 bits, as it does for every file a run reads. Each event is found by bisection, so a rank
// costs a few hundred binomial counts however large n is.
EventList CombinationAt(std::int32_t n, std::int32_t order, std::int64_t rank);

// The next combination of as many of 0 .. n - 1 as `events` holds, in lexicographic order (the
// file's order within one order of intersections); false, leaving it as it was, after the last.
bool NextCombination(EventList& events, std::int32_t n);

// The subsets of at most m of n events in the order of their probabilities in prob.txt: by
// order, and within an order lexicographically ({1,2}, {1,3}, .., {2,3}, ..), as bit masks with
// event i (from 1) at bit i - 1. Orders above n are empty.
std::vector<std::uint32_t> SubsetsInFileOrder(std::int32_t n, std::int32_t m);

// The pairs of n events in the file's order, for messages: every one up to four events,
// "(1,2), (1,3), (2,3)"; from five on "(1,2), (1,3), ..., (1,n), (2,3), ...".
std::string PairOrderText(std::int32_t n);

// "1, 2 and 4": events as the user numbers them, from 1.
std::string EventNumbers(const EventList& events);

// "events 1 and 4" or "event 2".
std::string NamedEvents(const EventList& events);

// What an atom of the distribution of the events of `among` means: the events at the positions
// of `occur` (bit k for among[k]) occur and the others among them do not.
std::string AtomWords(const EventList& among, std::uint32_t occur);

}  // namespace unionbound
