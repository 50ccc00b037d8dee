#include "bounds/walk/near_optimum.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace unionbound {
namespace {

// The ends the shape holds as nodes of their own.
struct FixedEnds {
  bool zero = false;
  bool n = false;
};

FixedEnds EndsOf(Goal goal, std::int32_t size) {
  const bool size_even = size % 2 == 0;
  if (goal == Goal::kMinimum) {
    return {!size_even, false};
  }
  return {size_even, true};
}

// The recurrence of the monic orthogonal polynomials, pi_(k+1) = (x - alpha_k) pi_k -
// beta_k pi_(k-1), of degrees up to r, from the moments nu_0 .. nu_(2r-1) of a positive
// functional. Empty where a Hankel form up to order r is not positive definite.
struct Recurrence {
  std::vector<Rational> alpha;
  std::vector<Rational> beta;  // beta_1 .. beta_(r-1), at 0 .. r-2
};

bool ChebyshevAlgorithm(const std::vector<Rational>& nu, std::size_t r, Recurrence& out) {
  if (r == 0) {
    return true;
  }
  if (sgn(nu[0]) <= 0) {
    return false;
  }
  const std::size_t width = 2 * r;
  // sigma_(k, l) = the functional applied to pi_k x^l; rows k - 1 and k - 2 are kept.
  std::vector<Rational> older(width, Rational(0));
  std::vector<Rational> previous(nu.begin(), nu.begin() + static_cast<std::ptrdiff_t>(width));
  Rational alpha = nu[1] / nu[0];
  Rational beta = nu[0];
  out.alpha.push_back(alpha);
  for (std::size_t k = 1; k < r; ++k) {
    std::vector<Rational> current(width, Rational(0));
    for (std::size_t l = k; l + k < width; ++l) {
      current[l] = previous[l + 1] - alpha * previous[l] - beta * older[l];
    }
    if (sgn(current[k]) <= 0) {
      return false;
    }
    const Rational next_alpha = current[k + 1] / current[k] - previous[k] / previous[k - 1];
    beta = current[k] / previous[k - 1];
    alpha = next_alpha;
    out.alpha.push_back(alpha);
    out.beta.push_back(beta);
    older.swap(previous);
    previous.swap(current);
  }
  return true;
}

// The eigenvalues of the symmetric tridiagonal matrix with diagonal `a` and squared
// off-diagonal `b2`, in increasing order, by bisection on Sturm counts: each is found to the
// doubles' resolution, and nothing needs the matrix's eigenvectors.
std::vector<double> TridiagonalEigenvalues(const std::vector<double>& a,
                                           const std::vector<double>& b2) {
  const std::size_t r = a.size();
  double low = a[0];
  double high = a[0];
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

// The power moments about c: E (t - c)^k = sum_j C(k, j) mu_j (-c)^(k - j).
std::vector<Rational> CentralMoments(const SequenceOf<Rational>& mu, const mpz_class& c) {
  std::vector<mpz_class> powers{1};  // (-c)^i
  while (powers.size() < mu.size()) {
    powers.push_back(-c * powers.back());
  }
  std::vector<Rational> central;
  for (std::size_t k = 0; k < mu.size(); ++k) {
    Rational sum = 0;
    mpz_class binomial = 1;
    for (std::size_t j = 0; j <= k; ++j) {
      sum += mu[j] * Rational(binomial * powers[k - j]);
      binomial = binomial * static_cast<unsigned long>(k - j) / static_cast<unsigned long>(j + 1);
    }
    central.push_back(sum);
  }
  return central;
}

}  // namespace

IndexVector NearOptimalBasis(Goal goal, std::int32_t n, const SequenceOf<Rational>& mu) {
  const auto size = static_cast<std::int32_t>(mu.size());
  if (size == 0 || size > static_cast<std::int64_t>(n) + 1 || sgn(mu[0]) <= 0) {
    return {};
  }
  const FixedEnds ends = EndsOf(goal, size);
  const std::int32_t fixed = (ends.zero ? 1 : 0) + (ends.n ? 1 : 0);
  const auto r = static_cast<std::size_t>((size - fixed) / 2);

  // About the mean rounded down, so that the recurrence's entries are of the spread's size and
  // the doubles that hold them place the nodes to well within one subscript.
  Rational mean = size > 1 ? Rational(mu[1] / mu[0]) : Rational(0);
  mpz_class c;
  mpz_fdiv_q(c.get_mpz_t(), mean.get_num_mpz_t(), mean.get_den_mpz_t());
  c = std::clamp(c, mpz_class(0), mpz_class(n));
  const std::vector<Rational> central = CentralMoments(mu, c);
  const Rational to_n(mpz_class(n) - c);
  const Rational from_zero(c);

  // The ends' factors as polynomials in u = k - c: k = c + u and n - k = (n - c) - u.
  std::vector<Rational> weight{Rational(1)};
  const auto times = [&weight](const Rational& constant, const Rational& slope) {
    std::vector<Rational> product(weight.size() + 1, Rational(0));
    for (std::size_t i = 0; i < weight.size(); ++i) {
      product[i] += constant * weight[i];
      product[i + 1] += slope * weight[i];
    }
    weight.swap(product);
  };
  if (ends.zero) {
    times(from_zero, Rational(1));
  }
  if (ends.n) {
    times(to_n, Rational(-1));
  }
  std::vector<Rational> nu;
  for (std::size_t k = 0; k < 2 * r; ++k) {
    Rational sum = 0;
    for (std::size_t i = 0; i < weight.size(); ++i) {
      sum += weight[i] * central[k + i];
    }
    nu.push_back(sum);
  }
  Recurrence recurrence;
  if (!ChebyshevAlgorithm(nu, r, recurrence)) {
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
  const bool finite = std::all_of(a.begin(), a.end(), [](double x) { return std::isfinite(x); }) &&
                      std::all_of(b2.begin(), b2.end(), [](double x) { return std::isfinite(x); });
  if (!finite) {
    return {};
  }
  const std::vector<double> nodes = r > 0 ? TridiagonalEigenvalues(a, b2) : std::vector<double>{};
  // Entries near the largest double overflow the bisection's range, and its nodes come out NaN,
  // which no subscript can be made of.
  if (std::any_of(nodes.begin(), nodes.end(), [](double x) { return std::isnan(x); })) {
    return {};
  }

  // Each pair k, k + 1 at its node rounded down, then pushed apart and into range: the pairs may
  // touch (a block of four is two pairs) but not overlap, and keep clear of the fixed ends.
  const std::int64_t lowest = ends.zero ? 1 : 0;
  const std::int64_t highest = (ends.n ? static_cast<std::int64_t>(n) - 1 : n) - 1;
  const double centre = c.get_d();
  std::vector<std::int64_t> starts;
  for (const double node : nodes) {
    const double at = std::floor(centre + node);
    starts.push_back(static_cast<std::int64_t>(std::clamp(at, -1.0, static_cast<double>(n) + 1)));
  }
  for (std::size_t j = 0; j < starts.size(); ++j) {
    starts[j] = std::max(starts[j], j > 0 ? starts[j - 1] + 2 : lowest);
  }
  for (std::size_t j = starts.size(); j-- > 0;) {
    starts[j] = std::min(starts[j], j + 1 < starts.size() ? starts[j + 1] - 2 : highest);
  }
  if (!starts.empty() && starts.front() < lowest) {
    return {};
  }
  IndexVector basis;
  if (ends.zero) {
    basis.push_back(0);
  }
  for (const std::int64_t start : starts) {
    basis.push_back(static_cast<std::int32_t>(start));
    basis.push_back(static_cast<std::int32_t>(start + 1));
  }
  if (ends.n) {
    basis.push_back(n);
  }
  if (static_cast<std::int32_t>(basis.size()) != size ||
      !basis_rules::HasWalkShape(goal, basis, n)) {
    return {};
  }
  return basis;
}

}  // namespace unionbound
