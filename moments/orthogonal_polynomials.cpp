/*
 * Works on moments in exact arithmetic to find the points of a measure. The moments are shifted to
 * a centre c and weighted by the end factors x and n - x. The Chebyshev algorithm then turns them
 * into the coefficients alpha and beta of the three-term recurrence of the monic orthogonal
 * polynomials. PointsOfSingularMoments stops at the first vanishing sigma_(k,k), whose k points
 * are the zeros of pi_k. OrthogonalPolynomialAt evaluates pi_k exactly, and ZerosOf finds its
 * zeros in doubles as eigenvalues of the recurrence's tridiagonal matrix.
 */
#include "moments/orthogonal_polynomials.h"

#include <algorithm>
#include <cmath>

namespace unionbound {
namespace {

// The eigenvalues of the symmetric tridiagonal matrix with diagonal `a` and squared
// off-diagonal `b2`, in increasing order, by bisection on Sturm counts: each is found to the
// doubles' resolution, and nothing needs the matrix's eigenvectors.
std::vector<double> TridiagonalEigenvalues(const std::vector<double>& a,
                                           const std::vector<double>& b2) {
  const std::size_t r = a.size();
  double low = a[0];
  double high = a[0];
  // Gershgorin discs, with off-diagonal entries sqrt(b2), bound every eigenvalue; the pad keeps
  // each eigenvalue off the bracket's ends.
  for (std::size_t i = 0; i < r; ++i) {
    const double left = i > 0 ? std::sqrt(b2[i - 1]) : 0.0;
    const double right = i + 1 < r ? std::sqrt(b2[i]) : 0.0;
    low = std::min(low, a[i] - left - right);
    high = std::max(high, a[i] + left + right);
  }
  const double pad = 1.0 + 1e-12 * (std::fabs(low) + std::fabs(high));
  low -= pad;
  high += pad;
  // How many eigenvalues lie below x.
  const auto count_below = [&](double x) {
    std::size_t count = 0;
    double d = 1.0;
    for (std::size_t i = 0; i < r; ++i) {
      // These are the pivots of the LDL^T factorization of the matrix minus x, and by Sylvester's
      // law of inertia their negatives count the eigenvalues below x. A zero pivot is nudged to a
      // tiny negative so that the next division is defined.
      d = (a[i] - x) - (i > 0 ? b2[i - 1] / d : 0.0);
      if (d == 0.0) {
        d = -1e-300;
      }
      count += d < 0.0 ? 1 : 0;
    }
    return count;
  };
  std::vector<double> values;
  for (std::size_t k = 0; k < r; ++k) {
    double below = low;
    double above = high;
    // For the k-th eigenvalue from 0, below keeps at most k eigenvalues under it and above keeps
    // more than k. The halving stops when no double lies strictly between them, or after 200
    // steps.
    for (int iteration = 0; iteration < 200; ++iteration) {
      const double middle = below + (above - below) / 2;
      if (middle <= below || middle >= above) {
        break;
      }
      (count_below(middle) <= k ? below : above) = middle;
    }
    values.push_back(below);
  }
  return values;
}

// Row k of the Chebyshev algorithm, sigma_(k, l) = the functional applied to pi_k x^l, for l in
// k .. width - k - 1, from rows k - 1 and k - 2 and the recurrence's alpha_(k-1), beta_(k-1).
std::vector<Rational> NextRow(const std::vector<Rational>& previous,
                              const std::vector<Rational>& older, const Rational& alpha,
                              const Rational& beta, std::size_t k) {
  const std::size_t width = previous.size();
  std::vector<Rational> current(width, Rational(0));
  // Only l in k .. width - k - 1 is defined; other entries stay 0. For k = 1 older is the zero row
  // sigma_(-1), so beta drops out.
  for (std::size_t l = k; l + k < width; ++l) {
    current[l] = previous[l + 1] - alpha * previous[l] - beta * older[l];
  }
  return current;
}

}  // namespace

std::vector<Rational> CentralMoments(const SequenceOf<Rational>& mu, const mpz_class& c) {
  std::vector<mpz_class> powers{1};  // (-c)^i
  while (powers.size() < mu.size()) {
    powers.push_back(-c * powers.back());
  }
  std::vector<Rational> central;
  for (std::size_t k = 0; k < mu.size(); ++k) {
    Rational sum = 0;
    mpz_class binomial = 1;
    // Expands (x - c)^k, so central_k = sum over j of C(k, j) mu_j (-c)^(k-j); for k = 1 this is
    // mu_1 - c mu_0.
    for (std::size_t j = 0; j <= k; ++j) {
      sum += mu[j] * Rational(binomial * powers[k - j]);
      // C(k, j + 1) = C(k, j) (k - j) / (j + 1) divides exactly; at j = k it becomes 0 and is
      // never used.
      binomial = binomial * static_cast<unsigned long>(k - j) / static_cast<unsigned long>(j + 1);
    }
    central.push_back(sum);
  }
  return central;
}

mpz_class CentreOfMoments(const SequenceOf<Rational>& mu, std::int32_t n) {
  if (mu.size() < 2 || sgn(mu[0]) == 0) {
    return 0;
  }
  const Rational mean = mu[1] / mu[0];
  mpz_class c;
  // This floors the mean, so 7/2 gives c = 3, before the value is clamped into 0 .. n.
  mpz_fdiv_q(c.get_mpz_t(), mean.get_num_mpz_t(), mean.get_den_mpz_t());
  return std::clamp(c, mpz_class(0), mpz_class(n));
}

std::vector<Rational> WeightedCentralMoments(const std::vector<Rational>& central,
                                             const mpz_class& c, std::int32_t n, EndFactors factors,
                                             std::size_t count) {
  std::vector<Rational> weight{Rational(1)};
  const auto times = [&weight](const Rational& constant, const Rational& slope) {
    std::vector<Rational> product(weight.size() + 1, Rational(0));
    for (std::size_t i = 0; i < weight.size(); ++i) {
      product[i] += constant * weight[i];
      product[i + 1] += slope * weight[i];
    }
    weight.swap(product);
  };
  // The weight is a polynomial in u = x - c, with x = c + u and n - x = (n - c) - u. With both
  // factors it is c(n - c) + (n - 2c) u - u^2.
  if (factors.k) {
    times(Rational(c), Rational(1));
  }
  if (factors.n_minus_k) {
    times(Rational(mpz_class(n) - c), Rational(-1));
  }
  std::vector<Rational> nu;
  for (std::size_t k = 0; k < count; ++k) {
    Rational sum = 0;
    for (std::size_t i = 0; i < weight.size(); ++i) {
      // nu_k = sum of weight_i central_(k+i), so central needs count - 1 + |weight| entries.
      sum += weight[i] * central[k + i];
    }
    nu.push_back(sum);
  }
  return nu;
}

// The Chebyshev algorithm's rows k - 1 and k - 2 and the recurrence's latest alpha and beta, from
// the moments' first `width`.
class ChebyshevRows {
 public:
  ChebyshevRows(const std::vector<Rational>& nu, std::size_t width, Recurrence& out)
      : older_(width, Rational(0)),
        previous_(nu.begin(), nu.begin() + static_cast<std::ptrdiff_t>(width)),
        alpha_(nu[1] / nu[0]),
        beta_(nu[0]),
        out_(out) {
    // Row 0 is the moments themselves and row -1 is zeros. alpha_0 = nu_1 / nu_0 is recorded at
    // once, while beta_0 only multiplies that zero row.
    out_.alpha.push_back(alpha_);
  }

  std::vector<Rational> Row(std::size_t k) const {
    return NextRow(previous_, older_, alpha_, beta_, k);
  }

  // Takes row k (sigma_(k, k) != 0) in, and with it alpha_k and beta_k.
  void Accept(std::vector<Rational> current, std::size_t k) {
    // alpha_k and beta_k are read from rows k and k - 1 before the swaps move them. After the
    // swaps, row k - 1 becomes older_, row k becomes previous_, and row k - 2 is dropped.
    const Rational next_alpha = current[k + 1] / current[k] - previous_[k] / previous_[k - 1];
    beta_ = current[k] / previous_[k - 1];
    alpha_ = next_alpha;
    out_.alpha.push_back(alpha_);
    out_.beta.push_back(beta_);
    older_.swap(previous_);
    previous_.swap(current);
  }

 private:
  std::vector<Rational> older_;
  std::vector<Rational> previous_;
  Rational alpha_;
  Rational beta_;
  Recurrence& out_;
};

bool ChebyshevAlgorithm(const std::vector<Rational>& nu, std::size_t r, Recurrence& out) {
  if (r == 0) {
    return true;
  }
  if (sgn(nu[0]) <= 0) {
    return false;
  }
  ChebyshevRows rows(nu, 2 * r, out);
  for (std::size_t k = 1; k < r; ++k) {
    std::vector<Rational> current = rows.Row(k);
    // A positive definite form needs nu_0 > 0 and every sigma_(k,k) > 0, so any other sign gives
    // false.
    if (sgn(current[k]) <= 0) {
      return false;
    }
    rows.Accept(std::move(current), k);
  }
  return true;
}

std::ptrdiff_t PointsOfSingularMoments(const std::vector<Rational>& nu, Recurrence& out) {
  out = Recurrence{};
  if (nu.empty() || sgn(nu[0]) < 0) {
    return -1;
  }
  if (sgn(nu[0]) == 0) {
    // A semidefinite form with a 0 on its diagonal has that row 0: no mass at all.
    const bool all_zero =
        std::all_of(nu.begin(), nu.end(), [](const Rational& x) { return sgn(x) == 0; });
    return all_zero ? 0 : -1;
  }
  // order is the largest k with moments up to 2k. With fewer than three moments there is no row to
  // test.
  const std::size_t order = (nu.size() - 1) / 2;
  if (order == 0) {
    return -1;
  }
  ChebyshevRows rows(nu, nu.size(), out);
  for (std::size_t k = 1; k <= order; ++k) {
    std::vector<Rational> current = rows.Row(k);
    const int sign = sgn(current[k]);
    // sigma_(k,k) = 0 makes the form singular at size k: the measure sits on the k zeros of pi_k,
    // whose recurrence is now in out. A positive value at k = order means the form never vanished,
    // so the result is -1.
    if (sign == 0) {
      return static_cast<std::ptrdiff_t>(k);
    }
    if (sign < 0 || k == order) {
      return -1;
    }
    rows.Accept(std::move(current), k);
  }
  return -1;
}

Rational OrthogonalPolynomialAt(const Recurrence& recurrence, const Rational& x) {
  Rational older = 0;
  Rational value = 1;
  for (std::size_t k = 0; k < recurrence.alpha.size(); ++k) {
    // pi_(k+1) = (x - alpha_k) pi_k - beta_k pi_(k-1), with beta_k stored at beta[k - 1]. One
    // alpha gives x - alpha_0, and none gives 1.
    Rational next = (x - recurrence.alpha[k]) * value;
    if (k > 0) {
      next -= recurrence.beta[k - 1] * older;
    }
    older = std::move(value);
    value = std::move(next);
  }
  return value;
}

std::vector<double> ZerosOf(const Recurrence& recurrence) {
  if (recurrence.alpha.empty()) {
    return {};
  }
  std::vector<double> a;
  std::vector<double> b2;
  for (const Rational& x : recurrence.alpha) {
    a.push_back(NearestDouble(x));
  }
  for (const Rational& x : recurrence.beta) {
    b2.push_back(NearestDouble(x));
  }
  const auto finite = [](double x) { return std::isfinite(x); };
  if (!std::all_of(a.begin(), a.end(), finite) || !std::all_of(b2.begin(), b2.end(), finite)) {
    return {};
  }
  // The diagonal is alpha and the off-diagonal is sqrt(beta), which is the Jacobi matrix whose
  // eigenvalues are the zeros of pi_r.
  std::vector<double> zeros = TridiagonalEigenvalues(a, b2);
  // Entries near the largest double overflow the bisection's range, and its zeros come out NaN.
  if (std::any_of(zeros.begin(), zeros.end(), [](double x) { return std::isnan(x); })) {
    return {};
  }
  return zeros;
}

}  // namespace unionbound
