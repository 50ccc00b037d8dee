#include "bounds/atoms/given_subsets.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>

#include "moments/binomial.h"
#include "numeric/number_text.h"

namespace unionbound {
namespace {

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
                 " would be " + ShortestText(probability);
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
             ShortestText(values[i]) + ", is no probability";
    }
  }
  return "";
}

}  // namespace unionbound
