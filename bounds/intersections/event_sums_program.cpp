#include "bounds/intersections/event_sums_program.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "bounds/atoms/given_subsets.h"
#include "moments/binomial.h"
#include "numeric/number_text.h"

namespace unionbound {
namespace {

// The weights of a distribution on the points of `at` (two or three distinct counts) with the
// sums A[0] = mass, A[1] = sum of K and A[2] = sum of K^2: Lagrange's interpolation, the weight
// at a being the sum of the product of (K - b) over the other points b, over that product at a.
std::vector<Rational> WeightsAt(const std::vector<std::int64_t>& at,
                                const std::array<Rational, 3>& A) {
  std::vector<Rational> weights;
  for (std::size_t a = 0; a < at.size(); ++a) {
    Rational numerator;
    Rational denominator = 1;
    if (at.size() == 2) {
      const std::int64_t b = at[1 - a];
      numerator = A[1] - Rational(b) * A[0];
      denominator = Rational(at[a] - b);
    } else {
      const std::int64_t b = at[(a + 1) % 3];
      const std::int64_t c = at[(a + 2) % 3];
      numerator = A[2] - Rational(b + c) * A[1] + Rational(b) * Rational(c) * A[0];
      denominator = Rational(at[a] - b) * Rational(at[a] - c);
    }
    weights.push_back(numerator / denominator);
  }
  return weights;
}

// The share sum over the points of w / (1 + K), or nothing when a weight is negative.
bool ShareAt(const std::vector<std::int64_t>& at, const std::array<Rational, 3>& A,
             Rational& share) {
  const std::vector<Rational> weights = WeightsAt(at, A);
  share = 0;
  for (std::size_t k = 0; k < at.size(); ++k) {
    if (weights[k] < 0) {
      return false;
    }
    share += weights[k] / Rational(at[k] + 1);
  }
  return true;
}

std::int64_t Floor(const Rational& x) {
  mpz_class quotient;
  mpz_fdiv_q(quotient.get_mpz_t(), x.get_num_mpz_t(), x.get_den_mpz_t());
  // Beyond a 64-bit integer the index is clamped by the caller anyway.
  if (!quotient.fits_slong_p()) {
    return quotient < 0 ? -1 : INT64_MAX / 2;
  }
  return quotient.get_si();
}

}  // namespace

EventSums EventSumsOf(std::int32_t n, std::int32_t m, const std::vector<Rational>& values) {
  EventSums sums;
  sums.order = std::min({m, n, 3});
  if (static_cast<std::int64_t>(values.size()) < ProbabilityCount(n, sums.order)) {
    throw std::invalid_argument("fewer values than the orders of the event sums need");
  }
  const auto events = static_cast<std::size_t>(n);
  sums.singles.assign(values.begin(), values.begin() + n);
  std::size_t place = events;
  if (sums.order >= 2) {
    sums.pairs.assign(events, Rational(0));
    for (std::size_t a = 0; a < events; ++a) {
      for (std::size_t b = a + 1; b < events; ++b, ++place) {
        sums.pairs[a] += values[place];
        sums.pairs[b] += values[place];
      }
    }
  }
  if (sums.order >= 3) {
    sums.triples.assign(events, Rational(0));
    for (std::size_t a = 0; a < events; ++a) {
      for (std::size_t b = a + 1; b < events; ++b) {
        for (std::size_t c = b + 1; c < events; ++c, ++place) {
          sums.triples[a] += values[place];
          sums.triples[b] += values[place];
          sums.triples[c] += values[place];
        }
      }
    }
  }
  return sums;
}

ShareBounds UnionShareBounds(std::int32_t others, const Rational& mass, const Rational& first,
                             bool has_second, const Rational& second) {
  ShareBounds bounds;
  const std::int64_t N = others;
  // The sums of K^0, K and K^2: C(K, 2) = (K^2 - K) / 2.
  const std::array<Rational, 3> A = {mass, first, 2 * second + first};
  if (mass < 0 || first < 0 || first > Rational(N) * mass || (has_second && second < 0)) {
    return bounds;
  }
  if (mass == 0 || N == 0 || (has_second && N == 1)) {
    // K takes at most the counts 0 and 1, where C(K, 2) is 0, and its mean is given: the share
    // is fixed. (first <= N mass makes first 0 when mass or N is.)
    if (has_second && second != 0) {
      return bounds;
    }
    bounds.least = mass - first + first / 2;
    bounds.most = bounds.least;
    bounds.feasible = true;
    return bounds;
  }
  std::vector<std::int64_t> least_at;
  std::vector<std::int64_t> most_at;
  if (!has_second) {
    const std::int64_t j = std::min(Floor(first / mass), N - 1);
    least_at = {j, j + 1};
    most_at = {0, N};
  } else {
    // Below {j, j + 1, N}: the weights at j and j + 1 are at least 0 where
    // g(j) = sum of (K - j)(K - N) <= 0 <= g(j + 1); g rises with j, g(0) <= 0 and
    // g(N - 1) >= 0 for any distribution on 0 .. N.
    const Rational rise = Rational(N) * mass - first;
    const std::int64_t j = rise > 0 ? Floor((Rational(N) * A[1] - A[2]) / rise) : N - 2;
    least_at = {std::clamp<std::int64_t>(j, 0, N - 2), 0, N};
    least_at[1] = least_at[0] + 1;
    // Above {0, j, j + 1}: h(j) = sum of K (K - j) falls with j, h(1) >= 0 >= h(N).
    const std::int64_t i = first > 0 ? Floor(A[2] / first) : 1;
    most_at = {0, std::clamp<std::int64_t>(i, 1, N - 1), 0};
    most_at[2] = most_at[1] + 1;
  }
  bounds.feasible = ShareAt(least_at, A, bounds.least) && ShareAt(most_at, A, bounds.most);
  return bounds;
}

EventSumsInterval SolveEventSums(std::int32_t n, const EventSums& sums) {
  EventSumsInterval interval;
  const Rational zero;
  for (std::int32_t i = 0; i < n; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const Rational& first = sums.order >= 2 ? sums.pairs[at] : zero;
    const bool has_second = sums.order >= 3;
    ShareBounds share;
    if (sums.order >= 2) {
      share = UnionShareBounds(n - 1, sums.singles[at], first, has_second,
                               has_second ? sums.triples[at] : zero);
    } else {
      // Without pairs K is free on 0 .. n - 1.
      share.feasible = sums.singles[at] >= 0;
      share.least = sums.singles[at] / Rational(n);
      share.most = sums.singles[at];
    }
    if (!share.feasible) {
      std::string given = "P(A_" + std::to_string(i + 1) + ") = " + ShortestText(sums.singles[at]);
      given += ", the sum of its pairs " + ShortestText(first);
      if (has_second) {
        given += ", of its triples " + ShortestText(sums.triples[at]);
      }
      interval.no_distribution_reason = "the probabilities given with event " +
                                        std::to_string(i + 1) + " fit no distribution: " + given +
                                        ", fit no count of the " + std::to_string(n - 1) +
                                        " other events";
      return interval;
    }
    interval.lower += share.least;
    interval.upper += share.most;
  }
  if (interval.lower > 1) {
    interval.no_distribution_reason =
        "the probabilities given fit no distribution: each event's own sums need a union of at "
        "least " +
        ShortestText(interval.lower) + ", above 1";
    return interval;
  }
  interval.upper = std::min(interval.upper, Rational(1));
  interval.feasible = true;
  return interval;
}

}  // namespace unionbound
