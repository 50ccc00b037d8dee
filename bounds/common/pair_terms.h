#pragma once

// The bounds that use each pair of events, written once over the arithmetic: in doubles for the
// classical table (bounds/classical_bounds.h), exactly for the bounds from every intersection
// (bounds/intersections/). The lower bounds take one term per event, from `sum`, the event's own
// probability plus its pairs, P(A_i) + sum over j != i of P(A_i A_j), the expected number of
// events that occur with A_i times P(A_i); Hunter-Worsley's upper bound takes the pairs of a
// maximum spanning tree.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "numeric/exact_number.h"

namespace unionbound {

inline double Floor(double x) {
  return std::floor(x);
}

inline Rational Floor(const Rational& x) {
  mpz_class k;
  mpz_fdiv_q(k.get_mpz_t(), x.get_num_mpz_t(), x.get_den_mpz_t());
  return Rational(k);
}

// de Caen (1997): P(A_i)^2 / sum.
template <class Number>
Number DeCaenTerm(const Number& p, const Number& sum) {
  return p * p / sum;
}

// Kuai, Alajaji and Takahara (2000), never below de Caen's: the least E[1/X | A_i] with
// E[X | A_i] = a puts its mass on floor(a) and floor(a) + 1; times P(A_i).
template <class Number>
Number KuaiAlajajiTakaharaTerm(const Number& p, const Number& sum) {
  const Number a = sum / p;
  const Number k = Floor(a);
  const Number t = a - k;
  return (t / (k + Number(1)) + (Number(1) - t) / k) * p;
}

// Prim's algorithm from event 0 on the complete graph of n events, for Hunter-Worsley's tree:
// `weight(u, v)` (u < v) gives the pair's weight, and `join(v, u, w)` is called for each event v
// after 0 in the order it joins the tree, with u the event inside the tree that it joins and w
// the weight of their pair, the heaviest that joins it. Ties go
// to the event of lowest index, and a pair joins only when strictly heavier, so the tree and the
// order of the joins are fixed by the weights' order alone (a double sums them in that order). A
// not-a-number never wins: its caller watches for one. O(n^2) time, O(n) memory.
template <class Number, class Weight, class Join>
void MaximumSpanningTree(std::int64_t n, const Weight& weight, const Join& join) {
  if (n < 2) {
    return;
  }
  const auto size = static_cast<std::size_t>(n);
  // heaviest[v]: the heaviest pair from the tree to v while v is outside it.
  std::vector<Number> heaviest(size);
  std::vector<std::int64_t> joins(size, 0);  // the end of that pair inside the tree
  std::vector<unsigned char> outside(size, 1);
  outside[0] = 0;
  for (std::int64_t v = 1; v < n; ++v) {
    heaviest[static_cast<std::size_t>(v)] = weight(0, v);
  }
  for (std::int64_t step = 1; step < n; ++step) {
    std::int64_t next = -1;
    for (std::int64_t v = 1; v < n; ++v) {
      const auto at = static_cast<std::size_t>(v);
      if (outside[at] != 0 &&
          (next < 0 || heaviest[at] > heaviest[static_cast<std::size_t>(next)])) {
        next = v;
      }
    }
    const auto joined = static_cast<std::size_t>(next);
    outside[joined] = 0;
    join(next, joins[joined], heaviest[joined]);
    for (std::int64_t v = 1; v < n; ++v) {
      const auto at = static_cast<std::size_t>(v);
      if (outside[at] != 0) {
        const auto& w = v < next ? weight(v, next) : weight(next, v);
        if (w > heaviest[at]) {
          heaviest[at] = w;
          joins[at] = next;
        }
      }
    }
  }
}

}  // namespace unionbound
