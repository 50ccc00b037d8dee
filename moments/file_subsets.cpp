/*
 * Converts between the intersections of a probability file and their places in it: singles first,
 * then pairs, then triples, each order in lexicographic order of its events. CombinationAt unranks
 * within one order by bisection on binomial counts, PlaceInFile ranks across all orders, and
 * NextCombination steps through one order, as SubsetsInFileOrder does to list every subset as a
 * bit mask. The rest builds the words of messages, numbering events from 1 where the code numbers
 * them from 0.
 */
#include "moments/file_subsets.h"

#include <algorithm>

#include "moments/binomial.h"

namespace unionbound {
namespace {

// The events of `among` at the bits of `chosen`.
EventList Part(const EventList& among, std::uint32_t chosen) {
  EventList part;
  for (std::size_t k = 0; k < among.size(); ++k) {
    if ((chosen >> k) & 1U) {
      part.push_back(among[k]);
    }
  }
  return part;
}

}  // namespace

EventList CombinationAt(std::int32_t n, std::int32_t order, std::int64_t rank) {
  EventList events;
  std::int32_t from = 0;
  for (std::int32_t left = order; left > 0; --left) {
    // The combinations whose next event is below `next`: C(n - from, left) - C(n - next, left).
    // The next event is the largest `next` with fewer of those than `rank` + 1.
    const std::int64_t all = BinomialCount(n - from, left);
    std::int32_t low = from;
    // n - left is the largest event that leaves room for the other left - 1. The middle is rounded
    // up, so low = middle always moves and the loop ends.
    std::int32_t high = n - left;
    while (low < high) {
      const std::int32_t middle = low + (high - low + 1) / 2;
      if (all - BinomialCount(n - middle, left) <= rank) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    // For n = 4, order 2, rank 3: all = 6; middle 1 gives 6 - 3 = 3 <= 3 and middle 2 gives 5 > 3,
    // so the first event is 1 and rank falls to 0. The second search then settles on 2, giving {1,
    // 2}.
    rank -= all - BinomialCount(n - low, left);
    events.push_back(low);
    from = low + 1;
  }
  return events;
}

std::int64_t PlaceInFile(std::int32_t n, const EventList& events) {
  return PlaceInFile(n, events.data(), events.size());
}

std::int64_t PlaceInFile(std::int32_t n, const std::int32_t* events, std::size_t order) {
  const auto size = static_cast<std::int32_t>(order);
  if (size <= 3 && n <= (1 << 20)) {
    // The same sum in closed form, whose products stay below 2^62 for n up to 2^20.
    const auto pairs = [](std::int64_t x) { return x * (x - 1) / 2; };
    const auto triples = [](std::int64_t x) { return x * (x - 1) * (x - 2) / 6; };
    const std::int64_t N = n;
    switch (size) {
      case 1:
        return events[0];
      case 2:
        // Singles fill places 0 .. N - 1, pairs(N) - pairs(N - e0) counts the pairs whose first
        // event is below e0, and e1 - e0 - 1 counts those starting at e0 that come before this
        // one; for n = 4 and {1, 2}: 4 + 6 - 3 + 0 = 7.
        return N + pairs(N) - pairs(N - events[0]) + (events[1] - events[0] - 1);
      case 3:
        return N + pairs(N) + triples(N) - triples(N - events[0]) + pairs(N - events[0] - 1) -
               pairs(N - events[1]) + (events[2] - events[1] - 1);
      default:
        return -1;
    }
  }
  // Those of lower orders come first; then, for each position, the combinations that agree
  // before it and have a smaller event there.
  std::int64_t place = ProbabilityCount(n, size - 1);
  std::int32_t from = 0;
  for (std::int32_t k = 0; k < size; ++k) {
    const std::int32_t event = events[k];
    place += BinomialCount(n - from, size - k) - BinomialCount(n - event, size - k);
    from = event + 1;
  }
  return place;
}

bool NextCombination(EventList& events, std::int32_t n) {
  const auto order = static_cast<std::int32_t>(events.size());
  std::int32_t k = order - 1;
  // Position k is at most n - order + k so that the later events still fit; the rightmost one
  // below that bound advances. An empty list has none and gives false.
  while (k >= 0 && events[static_cast<std::size_t>(k)] == n - order + k) {
    --k;
  }
  if (k < 0) {
    return false;
  }
  ++events[static_cast<std::size_t>(k)];
  // The tail restarts at the smallest increasing values: with n = 4, {0, 3} becomes {1, 2}.
  for (std::int32_t j = k + 1; j < order; ++j) {
    events[static_cast<std::size_t>(j)] = events[static_cast<std::size_t>(j - 1)] + 1;
  }
  return true;
}

std::string PairOrderText(std::int32_t n) {
  const auto pair = [](std::int32_t i, std::int32_t j) {
    return "(" + std::to_string(i) + "," + std::to_string(j) + ")";
  };
  if (n >= 5) {
    return pair(1, 2) + ", " + pair(1, 3) + ", ..., " + pair(1, n) + ", " + pair(2, 3) + ", ...";
  }
  std::string text;
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = i + 1; j <= n; ++j) {
      text += (text.empty() ? "" : ", ") + pair(i, j);
    }
  }
  return text;
}

std::string EventNumbers(const EventList& events) {
  std::string words;
  for (std::size_t k = 0; k < events.size(); ++k) {
    if (k > 0) {
      words += k + 1 == events.size() ? " and " : ", ";
    }
    words += std::to_string(events[k] + 1);
  }
  return words;
}

std::string NamedEvents(const EventList& events) {
  return (events.size() == 1 ? "event " : "events ") + EventNumbers(events);
}

std::string AtomWords(const EventList& among, std::uint32_t occur) {
  // This masks every position of among, so all & ~occur gives exactly the events that do not
  // occur.
  const std::uint32_t all = (std::uint32_t{1} << among.size()) - 1;
  const EventList present = Part(among, occur);
  const EventList absent = Part(among, all & ~occur);
  if (present.empty()) {
    return among.size() == 1 ? NamedEvents(among) + " does not occur"
                             : "none of events " + EventNumbers(among) + " occurs";
  }
  std::string words = NamedEvents(present) + (present.size() == 1 ? " occurs" : " occur");
  if (!absent.empty()) {
    words += " and " + NamedEvents(absent) + (absent.size() == 1 ? " does not" : " do not");
  }
  return words;
}

std::vector<std::uint32_t> SubsetsInFileOrder(std::int32_t n, std::int32_t m) {
  std::vector<std::uint32_t> subsets;
  const std::int32_t order = std::min(m, n);
  for (std::int32_t k = 1; k <= order; ++k) {
    EventList chosen(static_cast<std::size_t>(k));
    for (std::int32_t i = 0; i < k; ++i) {
      chosen[static_cast<std::size_t>(i)] = i;
    }
    // Each order starts at {0 .. k - 1}, and NextCombination gives the rest in the file's
    // lexicographic order.
    do {
      std::uint32_t mask = 0;
      for (const std::int32_t event : chosen) {
        mask |= std::uint32_t{1} << event;
      }
      subsets.push_back(mask);
    } while (NextCombination(chosen, n));
  }
  return subsets;
}

}  // namespace unionbound
