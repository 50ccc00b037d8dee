#pragma once

// Bounds on the union from each event's own sums, for any n in O(n^2) time.
//
// For event i let K be the number of the other n - 1 events that occur with it. The file gives,
// besides the sums S_k, three expectations over A_i: P(A_i), the sum over j of P(A_i A_j) (that
// is, P(A_i) E[K | A_i]) and, for m >= 3, the sum over pairs j < k of P(A_i A_j A_k)
// (P(A_i) E[C(K, 2) | A_i]). The union is the sum over i of P(A_i) E[1 / (1 + K) | A_i], since
// the shares 1 / (number occurring) of one outcome add up to 1 when any event occurs.
//
// The linear program over x(i, k) = P(A_i and exactly k others occur) with those moments, and
// the numbers y_k = P(exactly k events) that the x give, has the sums S_1 .. S_3 among its
// consequences, so it is never looser than their sharp bounds. Its only row joining the events
// is that the y add up to at most 1, and that row's coefficients are the objective's, so it
// splits: the least union is the sum of each event's least share (when that is at most 1), and
// the largest is the smaller of 1 and the sum of the largest shares. Each event's share is a
// discrete moment problem over K in 0 .. n - 1 whose objective 1 / (1 + K) has divided
// differences of every order of one sign, so its optimal bases have a known shape: with two
// moments {j, j + 1} below and {0, n - 1} above; with three, {j, j + 1, n - 1} below and
// {0, j, j + 1} above. Only j is searched for, and it is where the basis's weights are all at
// least 0, a floor of one fraction.

#include <cstdint>
#include <string>
#include <vector>

#include "bounds/common/interval.h"
#include "numeric/exact_number.h"

namespace unionbound {

// The sums of each event's own intersections, exactly.
struct EventSums {
  std::int32_t order = 0;         // 1 .. 3: the orders they were taken from
  std::vector<Rational> singles;  // P(A_i)
  std::vector<Rational> pairs;    // the sum over j != i of P(A_i A_j); with order >= 2
  std::vector<Rational> triples;  // the sum over j < k, both != i, of P(A_i A_j A_k); order 3
};

// The sums of orders 1 .. min(m, n, 3) from the values of a file for n events and orders 1 .. m,
// in the file's order; the values must hold at least those orders.
EventSums EventSumsOf(std::int32_t n, std::int32_t m, const std::vector<Rational>& values);

// The least and the largest P(A_i) E[1 / (1 + K) | A_i] over the distributions of K on
// 0 .. others with the given mass P(A_i), first sum P(A_i) E[K] and, when `has_second`, second
// sum P(A_i) E[C(K, 2)]; not feasible when no such distribution exists.
struct ShareBounds {
  bool feasible = false;
  Rational least;
  Rational most;
};
ShareBounds UnionShareBounds(std::int32_t others, const Rational& mass, const Rational& first,
                             bool has_second, const Rational& second);

// The bounds on the union from every event's sums, or why those sums fit no distribution (the
// first event whose own sums fit none, or shares that need more than a probability of 1).
struct EventSumsInterval : Interval<Rational> {
  bool feasible = false;
  std::string no_distribution_reason;
};
EventSumsInterval SolveEventSums(std::int32_t n, const EventSums& sums);

}  // namespace unionbound
