#pragma once

// How far the walk goes along a run of equal basis changes, found exactly, so that it can
// cross the run in one jump.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bounds/walk/step_rule.h"
#include "kernels/run_polynomial.h"

namespace unionbound {
namespace bound_walk_detail {

// The shortest run worth a jump: a jump tests d + 1 bases of the run exactly and searches
// polynomials of degree d, which costs as much as some tens of single steps.
inline constexpr std::int64_t kShortestJump = 16;
// The changes of a run taken one by one before a jump is tried, at first and at least, and at
// most. The single steps are the walk's own, so waiting costs nothing where the run ends; a
// jump that gains fewer changes than were waited for costs more than the steps it saves.
inline constexpr std::int64_t kStepsBeforeJump = 8;
inline constexpr std::int64_t kMostStepsBeforeJump = 512;

// The numbers that decide the tests of positions first_tested .. p at one basis of a run: the
// walk makes the run's change there when each is positive (strict) or not negative.
//
// Along a run the k moving nodes are b + t, so the numerator of every basic value, a linear
// functional of prod_{l != j} (x - z_l), is a polynomial of degree at most k in the number of
// steps t (each moving node enters through one factor linear in t). The numbers below are
// such polynomials too, and RunPolynomial finds exactly the first t where one stops passing,
// wherever its roots lie: no sign pattern along the run has to be assumed.
//
// Exact arithmetic: the numerators times (-1)^(m - j) themselves, in integers as the exact walk
// judges them. Double: the double walk decides by NodePolyMoment, whose rounding is bounded
// instead. Its nodes are whole numbers, so their products never underflow; a product of i
// nodes is rounded i - 1 times, each sum of C(m, i) of them adds C(m, i) - 1 roundings, the
// product with a moment one and the final sum m more, so the computed numerator is within
// gamma_K sum_i |mu_(m - i)| e_i(|nodes|) of the exact one, K = 2^m + 2m and gamma_K <= 2 K u
// (u = 2^-53). A computed sum e_i is 0 or a whole number, so its product with a moment of at
// least the smallest normal double does not underflow either; with a smaller moment, each of the
// m products can add a subnormal rounding of at most 2^-1075, and the margin (m + 1) 2^-1074
// covers them. Where the exact numerator clears the margin, the double sign is the exact one.
// Every number is held as a whole number: the numerators over the moments' common denominator,
// times 2^52 (2^1074 with the subnormal margin) for double.
template <class Number>
class RunTests {
 public:
  static constexpr bool kRuns = std::is_same_v<Number, Rational> || std::is_same_v<Number, double>;

  // `largest_node` bounds every node of the run; a double walk whose sums might overflow on the
  // run gets no tests (ok() false).
  RunTests(const SequenceOf<Number>& mu, std::int64_t largest_node) {
    const auto m = static_cast<std::int64_t>(mu.size()) - 1;
    SequenceOf<Rational> exact_mu;
    bool subnormal = false;
    if constexpr (std::is_same_v<Number, double>) {
      ok_ = m <= 30;
      const double log_node = std::log2(static_cast<double>(largest_node) + 1.0);
      ok_ = ok_ && static_cast<double>(m) * (1.0 + log_node) <= 1000.0;
      for (std::int64_t i = 0; ok_ && i <= m; ++i) {
        const double a = mu[static_cast<std::size_t>(m - i)];
        ok_ = std::isfinite(a) && (a == 0.0 || std::ilogb(a) + 1.0 + static_cast<double>(m) +
                                                       static_cast<double>(i) * log_node <=
                                                   1000.0);
      }
      if (!ok_) {
        return;
      }
      for (const double x : mu) {
        exact_mu.emplace_back(x);
        subnormal = subnormal || (x != 0.0 && std::fabs(x) < DBL_MIN);
      }
    } else {
      exact_mu = mu;
    }
    mpz_class scale = 1;
    for (const Rational& x : exact_mu) {
      mpz_lcm(scale.get_mpz_t(), scale.get_mpz_t(), x.get_den_mpz_t());
    }
    for (const Rational& x : exact_mu) {
      mu_.push_back(x.get_num() * (scale / x.get_den()));
      absolute_mu_.push_back(abs(mu_.back()));
    }
    if constexpr (std::is_same_v<Number, double>) {
      shift_ = subnormal ? 1074 : 52;
      margin_factor_ = ((mpz_class(1) << static_cast<unsigned long>(m)) + 2 * m)
                       << static_cast<unsigned long>(shift_ - 52);
      underflow_ = subnormal ? mpz_class(m + 1) * scale : mpz_class(0);
    }
  }

  bool ok() const { return ok_; }
  // Whether position j's number must be positive, not merely not negative.
  bool Strict(std::int32_t j, std::int32_t p) const {
    return std::is_same_v<Number, double> || j == p;
  }

  // The numbers of positions first_tested .. p at the basis with these (whole) nodes.
  std::vector<mpz_class> At(const IndexVector& basis, std::int32_t first_tested,
                            std::int32_t p) const {
    SequenceOf<mpz_class> nodes;
    SequenceOf<mpz_class> negated;
    for (const std::int32_t subscript : basis) {
      nodes.emplace_back(subscript);
      negated.emplace_back(-subscript);
    }
    const auto m = static_cast<std::int32_t>(basis.size()) - 1;
    const std::vector<mpz_class> product = NodeProduct<mpz_class>(nodes);
    std::vector<mpz_class> negated_product;
    if constexpr (std::is_same_v<Number, double>) {
      negated_product = NodeProduct<mpz_class>(negated);
    }
    std::vector<mpz_class> numbers;
    for (std::int32_t j = first_tested; j <= p; ++j) {
      const auto at = static_cast<std::size_t>(j);
      mpz_class number = NumeratorFromProduct<mpz_class>(mu_, product, nodes[at]);
      // The leaving position passes where its basic value is negative.
      if (((m - j) % 2 == 0) != (j < p)) {
        number = -number;
      }
      if constexpr (std::is_same_v<Number, double>) {
        number <<= static_cast<unsigned long>(shift_);
        number -= margin_factor_ *
                      NumeratorFromProduct<mpz_class>(absolute_mu_, negated_product, negated[at]) +
                  underflow_;
      }
      numbers.push_back(std::move(number));
    }
    return numbers;
  }

 private:
  bool ok_ = true;
  SequenceOf<mpz_class> mu_;
  SequenceOf<mpz_class> absolute_mu_;
  std::int64_t shift_ = 0;
  mpz_class margin_factor_;
  mpz_class underflow_;
};

// How many changes of `run` the walk makes from `basis` (where it changes position p): the
// first t in 0 .. run.length - 1 where the tests of positions first_tested .. p do not all
// pass, or run.length. 0 where no jump is tried. Exact for the exact walk; for the double walk
// a run ends early where rounding could decide a test, and single steps go on from there.
template <class Number>
std::int64_t JumpLength(const SequenceOf<Number>& mu, const IndexVector& basis,
                        std::int32_t first_tested, std::int32_t p, const basis_rules::Run& run) {
  const std::int64_t k = run.last - run.first + 1;
  if constexpr (!RunTests<Number>::kRuns) {
    return 0;
  } else {
    if (run.length < std::max(kShortestJump, k + 1)) {
      return 0;
    }
    const std::int64_t top =
        basis[static_cast<std::size_t>(run.last)] + (run.shift > 0 ? run.length : 0);
    const RunTests<Number> tests(mu, std::max<std::int64_t>(top, basis.back()));
    if (!tests.ok()) {
      return 0;
    }
    std::vector<std::vector<mpz_class>> values(static_cast<std::size_t>(p - first_tested + 1));
    for (std::int64_t t = 0; t <= k; ++t) {
      std::vector<mpz_class> numbers =
          tests.At(basis_rules::ShiftedBasis(basis, run, t), first_tested, p);
      for (std::size_t i = 0; i < numbers.size(); ++i) {
        values[i].push_back(std::move(numbers[i]));
      }
    }
    std::int64_t length = run.length;
    for (std::size_t i = 0; i < values.size() && length > 0; ++i) {
      const auto j = first_tested + static_cast<std::int32_t>(i);
      const std::int64_t failure =
          RunPolynomial(std::move(values[i])).FirstFailure(length - 1, tests.Strict(j, p));
      if (failure >= 0) {
        length = failure;
      }
    }
    return length;
  }
}

}  // namespace bound_walk_detail
}  // namespace unionbound
