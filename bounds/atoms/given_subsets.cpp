#include "bounds/atoms/given_subsets.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>

#include "moments/binomial.h"

namespace unionbound {
namespace {

// The events at rank `rank` among the combinations of `order` of 0 .. n - 1 in lexicographic
// order.
EventList CombinationAt(std::int32_t n, std::int32_t order, std::int64_t rank) {
  EventList events;
  std::int32_t next = 0;
  for (std::int32_t left = order; left > 0; --left) {
    for (;; ++next) {
      const std::int64_t starting_here = BinomialCount(n - 1 - next, left - 1);
      if (rank < starting_here) {
        break;
      }
      rank -= starting_here;
    }
    events.push_back(next++);
  }
  return events;
}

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

// Finds the first atom of a negative probability among the intersections of up to three events.
class LocalCheck {
 public:
  LocalCheck(std::int32_t n, const std::vector<Rational>& values) : n_(n), values_(values) {
    nearest_.reserve(values.size());
    for (const Rational& value : values) {
      nearest_.push_back(value.get_d());
    }
  }

  // Empty, or the reason that the distribution of the events of `among` has a negative atom.
  std::string Check(const EventList& among) const {
    const std::uint32_t all = (std::uint32_t{1} << among.size()) - 1;
    // From all of them occurring down to none, as the atoms are named to the user.
    for (std::uint32_t occur = all;; --occur) {
      if (!Settled(among, occur)) {
        const Rational probability = Exactly(among, occur);
        if (probability < 0) {
          return "the probabilities given for " + NamedEvents(among) +
                 " fit no distribution: the probability that " + AtomWords(among, occur) +
                 " would be " + ShortDecimal(probability);
        }
      }
      if (occur == 0) {
        return "";
      }
    }
  }

 private:
  // The value of the intersection of the events of `among` at the bits of `chosen`; 1 for none.
  template <typename Number>
  Number ValueOf(const std::vector<Number>& values, const EventList& among,
                 std::uint32_t chosen) const {
    if (chosen == 0) {
      return Number(1);
    }
    std::array<std::int32_t, 3> events{};
    std::size_t size = 0;
    for (std::size_t k = 0; k < among.size(); ++k) {
      if ((chosen >> k) & 1U) {
        events[size++] = among[k];
      }
    }
    return values[static_cast<std::size_t>(PlaceInFile(n_, events.data(), size))];
  }

  // Whether the doubles show the atom's probability to be at least 0 beyond their rounding.
  bool Settled(const EventList& among, std::uint32_t occur) const {
    const std::uint32_t rest = ((std::uint32_t{1} << among.size()) - 1) & ~occur;
    double sum = 0.0;
    double size = 1.0;
    for (std::uint32_t more = rest;; more = (more - 1) & rest) {
      const double term = ValueOf(nearest_, among, occur | more);
      sum += std::popcount(more) % 2 == 0 ? term : -term;
      size += std::fabs(term);
      if (more == 0) {
        break;
      }
    }
    return sum > 1e-12 * size;
  }

  Rational Exactly(const EventList& among, std::uint32_t occur) const {
    const std::uint32_t rest = ((std::uint32_t{1} << among.size()) - 1) & ~occur;
    Rational sum;
    for (std::uint32_t more = rest;; more = (more - 1) & rest) {
      if (std::popcount(more) % 2 == 0) {
        sum += ValueOf(values_, among, occur | more);
      } else {
        sum -= ValueOf(values_, among, occur | more);
      }
      if (more == 0) {
        break;
      }
    }
    return sum;
  }

  std::int32_t n_;
  const std::vector<Rational>& values_;
  std::vector<double> nearest_;
};

}  // namespace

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
  while (k >= 0 && events[static_cast<std::size_t>(k)] == n - order + k) {
    --k;
  }
  if (k < 0) {
    return false;
  }
  ++events[static_cast<std::size_t>(k)];
  for (std::int32_t j = k + 1; j < order; ++j) {
    events[static_cast<std::size_t>(j)] = events[static_cast<std::size_t>(j - 1)] + 1;
  }
  return true;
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

std::string ShortDecimal(const Rational& value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, NearestDouble(value));
  return error == std::errc() ? std::string(buffer, end) : value.get_str();
}

std::string FirstLocalInconsistency(std::int32_t n, std::int32_t m,
                                    const std::vector<Rational>& values) {
  const std::int32_t local = std::min({m, n, 3});
  if (static_cast<std::int64_t>(values.size()) < ProbabilityCount(n, local)) {
    return "";
  }
  const LocalCheck check(n, values);
  for (std::int32_t order = 1; order <= local; ++order) {
    EventList among(static_cast<std::size_t>(order));
    for (std::int32_t k = 0; k < order; ++k) {
      among[static_cast<std::size_t>(k)] = k;
    }
    // The combinations in lexicographic order, as the file gives them.
    for (;;) {
      if (std::string reason = check.Check(among); !reason.empty()) {
        return reason;
      }
      if (!NextCombination(among, n)) {
        break;
      }
    }
  }
  // Beyond three events, at least each value must be a probability (the atom program starts
  // from the data as they are, which a negative one would leave without a first basis).
  const std::int64_t first_beyond = ProbabilityCount(n, local);
  for (auto i = static_cast<std::size_t>(first_beyond); i < values.size(); ++i) {
    if (values[i] < 0 || values[i] > 1) {
      std::int32_t order = local + 1;
      while (ProbabilityCount(n, order) <= static_cast<std::int64_t>(i)) {
        ++order;
      }
      const EventList events =
          CombinationAt(n, order, static_cast<std::int64_t>(i) - ProbabilityCount(n, order - 1));
      return "the probability given for " + NamedEvents(events) + " together, " +
             ShortDecimal(values[i]) + ", is no probability";
    }
  }
  return "";
}

std::vector<std::uint32_t> SubsetsInFileOrder(std::int32_t n, std::int32_t m) {
  std::vector<std::uint32_t> subsets;
  const std::int32_t order = std::min(m, n);
  for (std::int32_t k = 1; k <= order; ++k) {
    EventList chosen(static_cast<std::size_t>(k));
    for (std::int32_t i = 0; i < k; ++i) {
      chosen[static_cast<std::size_t>(i)] = i;
    }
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
