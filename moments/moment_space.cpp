#include "moments/moment_space.h"

#include <algorithm>
#include <cmath>

#include "moments/orthogonal_polynomials.h"

namespace unionbound {
namespace {

enum class Definiteness { kPositive, kSingular, kIndefinite };

// Whether the Hankel form (nu_(i+j))_(i,j <= order) is positive definite, positive semidefinite
// and singular, or neither, by symmetric elimination in exact arithmetic: a semidefinite form
// with a 0 on its diagonal has that row 0, and the rest is semidefinite exactly when the
// remaining form is.
Definiteness HankelDefiniteness(const std::vector<Rational>& nu, std::size_t order) {
  const std::size_t size = order + 1;
  std::vector<std::vector<Rational>> form(size, std::vector<Rational>(size));
  for (std::size_t i = 0; i < size; ++i) {
    for (std::size_t j = 0; j < size; ++j) {
      form[i][j] = nu[i + j];
    }
  }
  bool singular = false;
  for (std::size_t p = 0; p < size; ++p) {
    const int sign = sgn(form[p][p]);
    if (sign < 0) {
      return Definiteness::kIndefinite;
    }
    if (sign == 0) {
      for (std::size_t j = p + 1; j < size; ++j) {
        if (sgn(form[p][j]) != 0) {
          return Definiteness::kIndefinite;
        }
      }
      singular = true;
      continue;
    }
    for (std::size_t i = p + 1; i < size; ++i) {
      if (sgn(form[i][p]) == 0) {
        continue;
      }
      const Rational factor = form[i][p] / form[p][p];
      for (std::size_t j = p + 1; j < size; ++j) {
        form[i][j] -= factor * form[p][j];
      }
    }
  }
  return singular ? Definiteness::kSingular : Definiteness::kPositive;
}

// One of the two forms: the measure weighted by its factors, and its order.
struct Form {
  EndFactors factors;
  std::size_t order = 0;
};

std::vector<Form> FormsFor(std::size_t m) {
  const std::size_t k = m / 2;
  if (m % 2 == 0) {
    return {{{false, false}, k}, {{true, true}, k - 1}};
  }
  return {{{true, false}, k}, {{false, true}, k}};
}

// A whole number at which pi_j vanishes near the zero z (found in doubles), tried exactly on the
// nearest whole number and the next one on z's side; or, where pi_j changes sign between them, the
// proof of a zero that is not whole.
struct ZeroNearby {
  enum { kWhole, kNotWhole, kUnknown } kind = kUnknown;
  mpz_class at;  // kWhole: the zero; kNotWhole: the whole number below it
};

ZeroNearby WholeZeroNear(const Recurrence& recurrence, double z) {
  const double nearest = std::round(z);
  const mpz_class first(nearest);
  const Rational at_first = OrthogonalPolynomialAt(recurrence, Rational(first));
  if (sgn(at_first) == 0) {
    return {ZeroNearby::kWhole, first};
  }
  const mpz_class second = first + (z < nearest ? -1 : 1);
  const Rational at_second = OrthogonalPolynomialAt(recurrence, Rational(second));
  if (sgn(at_second) == 0) {
    return {ZeroNearby::kWhole, second};
  }
  if (sgn(at_first) != sgn(at_second)) {
    return {ZeroNearby::kNotWhole, std::min(first, second)};
  }
  return {};
}

// x_p^k for the points about c.
Rational PowerOf(const mpz_class& x, std::size_t k) {
  mpz_class power;
  mpz_pow_ui(power.get_mpz_t(), x.get_mpz_t(), static_cast<unsigned long>(k));
  return Rational(power);
}

// The weights on the points (about c) that reproduce the central moments 0 .. s - 1, by
// elimination on the Vandermonde system (never singular: the points are distinct), and whether
// they reproduce every moment given.
bool WeightsOn(const std::vector<mpz_class>& u, const std::vector<Rational>& central,
               SequenceOf<Rational>& weights) {
  const std::size_t s = u.size();
  std::vector<std::vector<Rational>> rows(s, std::vector<Rational>(s + 1));
  for (std::size_t i = 0; i < s; ++i) {
    for (std::size_t p = 0; p < s; ++p) {
      rows[i][p] = PowerOf(u[p], i);
    }
    rows[i][s] = central[i];
  }
  for (std::size_t col = 0; col < s; ++col) {
    std::size_t pivot = col;
    while (pivot < s && sgn(rows[pivot][col]) == 0) {
      ++pivot;
    }
    if (pivot == s) {
      return false;
    }
    std::swap(rows[pivot], rows[col]);
    for (std::size_t i = 0; i < s; ++i) {
      if (i == col || sgn(rows[i][col]) == 0) {
        continue;
      }
      const Rational factor = rows[i][col] / rows[col][col];
      for (std::size_t j = col; j <= s; ++j) {
        rows[i][j] -= factor * rows[col][j];
      }
    }
  }
  weights.clear();
  for (std::size_t p = 0; p < s; ++p) {
    weights.push_back(rows[p][s] / rows[p][p]);
  }
  for (std::size_t k = s; k < central.size(); ++k) {
    Rational sum = 0;
    for (std::size_t p = 0; p < s; ++p) {
      sum += weights[p] * PowerOf(u[p], k);
    }
    if (sum != central[k]) {
      return false;
    }
  }
  return true;
}

// The measure a singular form fixes: the zeros of its orthogonal polynomial and the ends its
// factors vanish at.
MomentPosition DeterminedBy(const Form& form, const std::vector<Rational>& nu,
                            const std::vector<Rational>& central, const mpz_class& c,
                            std::int32_t n) {
  MomentPosition position;
  Recurrence recurrence;
  const std::ptrdiff_t points = PointsOfSingularMoments(nu, recurrence);
  if (points < 0) {
    return position;
  }
  std::vector<mpz_class> u;  // the points about c
  if (points > 0) {
    const std::vector<double> zeros = ZerosOf(recurrence);
    if (zeros.size() != static_cast<std::size_t>(points)) {
      return position;
    }
    for (const double z : zeros) {
      const ZeroNearby zero = WholeZeroNear(recurrence, z);
      if (zero.kind == ZeroNearby::kNotWhole) {
        position.place = MomentPlace::kOutside;
        position.between = mpz_class(zero.at + c).get_si();
        return position;
      }
      if (zero.kind == ZeroNearby::kUnknown) {
        return position;
      }
      u.push_back(zero.at);
    }
  }
  if (form.factors.k) {
    u.push_back(-c);
  }
  if (form.factors.n_minus_k) {
    u.push_back(mpz_class(n) - c);
  }
  std::sort(u.begin(), u.end());
  if (std::adjacent_find(u.begin(), u.end()) != u.end() || u.empty() || u.front() < -c ||
      u.back() > mpz_class(n) - c || u.size() > central.size()) {
    return position;
  }
  SequenceOf<Rational> weights;
  if (!WeightsOn(u, central, weights)) {
    return position;
  }
  for (std::size_t p = 0; p < u.size(); ++p) {
    const int sign = sgn(weights[p]);
    if (sign < 0) {
      return position;
    }
    if (sign > 0) {
      position.points.push_back(static_cast<std::int32_t>(mpz_class(u[p] + c).get_si()));
      position.weights.push_back(weights[p]);
    }
  }
  position.place = MomentPlace::kDetermined;
  return position;
}

}  // namespace

MomentPosition PlaceOfMoments(std::int32_t n, const SequenceOf<Rational>& mu) {
  MomentPosition position;
  if (mu.size() < 2 || static_cast<std::int64_t>(mu.size()) - 1 > n) {
    return position;
  }
  const std::size_t m = mu.size() - 1;
  const mpz_class c = CentreOfMoments(mu, n);
  const std::vector<Rational> central = CentralMoments(mu, c);
  std::vector<Form> singular;
  std::vector<std::vector<Rational>> singular_nu;
  for (const Form& form : FormsFor(m)) {
    const std::vector<Rational> nu =
        WeightedCentralMoments(central, c, n, form.factors, 2 * form.order + 1);
    switch (HankelDefiniteness(nu, form.order)) {
      case Definiteness::kIndefinite:
        position.place = MomentPlace::kOutside;
        position.not_semidefinite = true;
        return position;
      case Definiteness::kSingular:
        singular.push_back(form);
        singular_nu.push_back(nu);
        break;
      case Definiteness::kPositive:
        break;
    }
  }
  if (singular.empty()) {
    position.place = MomentPlace::kInterior;
    return position;
  }
  return DeterminedBy(singular.front(), singular_nu.front(), central, c, n);
}

}  // namespace unionbound
