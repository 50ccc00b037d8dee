#pragma once

// The orthogonal polynomials of a moment sequence, exactly, and their zeros in double precision.

#include <cstddef>
#include <vector>

#include "numeric/exact_number.h"
#include "numeric/types.h"

namespace unionbound {

// The power moments about c: E (t - c)^k = sum_j C(k, j) mu_j (-c)^(k - j), for k = 0 .. m.
std::vector<Rational> CentralMoments(const SequenceOf<Rational>& mu, const mpz_class& c);

// The mean mu_1 / mu_0 rounded down and kept in 0 .. n (0 for fewer than two moments): the
// centre about which the moments of a count on 0 .. n are taken, so that the recurrences below
// are of the spread's size and doubles hold them well.
mpz_class CentreOfMoments(const SequenceOf<Rational>& mu, std::int32_t n);

// Which factors weight a measure of a count on 0 .. n: k, which vanishes at 0, and n - k, which
// vanishes at n.
struct EndFactors {
  bool k = false;
  bool n_minus_k = false;
};

// The moments about c, orders 0 .. count - 1, of the measure with the moments `central` about c
// weighted by the factors, taken as polynomials in u = k - c (k = c + u, n - k = (n - c) - u).
// `central` must reach the order count - 1 plus the factors' degree.
std::vector<Rational> WeightedCentralMoments(const std::vector<Rational>& central,
                                             const mpz_class& c, std::int32_t n, EndFactors factors,
                                             std::size_t count);

// The recurrence of the monic orthogonal polynomials, pi_(k+1) = (x - alpha_k) pi_k -
// beta_k pi_(k-1), pi_0 = 1, pi_(-1) = 0.
struct Recurrence {
  std::vector<Rational> alpha;
  std::vector<Rational> beta;  // beta_1 .. beta_(r-1), at 0 .. r-2
};

// The recurrence up to degree r from the moments nu_0 .. nu_(2r-1) of a positive functional, by
// the Chebyshev algorithm in exact arithmetic. False where a Hankel form up to order r is not
// positive definite.
bool ChebyshevAlgorithm(const std::vector<Rational>& nu, std::size_t r, Recurrence& out);

// The number of points of a measure on the real line with the moments nu_0 .. nu_(2K) whose
// Hankel form of order K is positive semidefinite and singular: the first j with a singular
// Hankel form of order j, and in `out` the recurrence of pi_0 .. pi_j, whose pi_j vanishes on
// exactly those j points. nu_0 = 0 gives 0 (no mass). -1 where no form up to order K is singular
// or one is not semidefinite.
std::ptrdiff_t PointsOfSingularMoments(const std::vector<Rational>& nu, Recurrence& out);

// pi_(alpha.size()) of the recurrence at x, exactly.
Rational OrthogonalPolynomialAt(const Recurrence& recurrence, const Rational& x);

// The zeros of pi_r (r = alpha.size()), the eigenvalues of the Jacobi matrix of the recurrence
// rounded to doubles, in increasing order, by bisection on Sturm counts: each found to the
// doubles' resolution. Empty where an entry is not finite or a zero comes out NaN.
std::vector<double> ZerosOf(const Recurrence& recurrence);

}  // namespace unionbound
