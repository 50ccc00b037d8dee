#pragma once

// The lower bounds that use each pair of events, one term per event, written once over the
// arithmetic: in doubles for the classical table (bounds/classical_bounds.h), exactly for the
// bounds from every intersection (bounds/intersections/). `sum` is the event's own probability
// plus its pairs, P(A_i) + sum over j != i of P(A_i A_j), the expected number of events that
// occur with A_i times P(A_i).

#include <cmath>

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

}  // namespace unionbound
