#pragma once

// The signs of a basis's basic values, which decide each step, and the basic solution of the
// final basis.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

#include "bounds/walk/basis_rules.h"
#include "bounds/walk/columns.h"
#include "bounds/walk/walk_result.h"
#include "kernels/index_range.h"
#include "kernels/node_poly.h"
#include "numeric/combinatorics.h"
#include "numeric/exact_number.h"
#include "numeric/lin_solve.h"
#include "numeric/vector_ops.h"

namespace unionbound {
namespace bound_walk_detail {

inline bool AllIntegers(const SequenceOf<Rational>& values) {
  return std::all_of(values.begin(), values.end(),
                     [](const Rational& x) { return x.get_den() == 1; });
}

// The numerators of the basic values in integers, for integer nodes: the moments times the
// least common multiple of their denominators keep every numerator's sign, and integer
// products and sums cost a fraction of rational ones, which reduce every result by a greatest
// common divisor. numerator(j) / scale is NodePolyMoment(mu, nodes, j).
class IntegerNumerators {
 public:
  IntegerNumerators(const SequenceOf<Rational>& nodes, const SequenceOf<Rational>& mu) {
    for (const Rational& x : mu) {
      mpz_lcm(scale_.get_mpz_t(), scale_.get_mpz_t(), x.get_den_mpz_t());
    }
    for (const Rational& x : mu) {
      mu_.push_back(x.get_num() * (scale_ / x.get_den()));
    }
    for (const Rational& x : nodes) {
      nodes_.push_back(x.get_num());
    }
    product_ = NodeProduct<mpz_class>(nodes_);
  }

  mpz_class Numerator(std::size_t j) const {
    return NumeratorFromProduct<mpz_class>(mu_, product_, nodes_[j]);
  }
  const mpz_class& scale() const { return scale_; }

 private:
  mpz_class scale_ = 1;
  SequenceOf<mpz_class> mu_;
  SequenceOf<mpz_class> nodes_;
  std::vector<mpz_class> product_;
};

inline std::int32_t IntegerLeavingPosition(const SequenceOf<Rational>& nodes,
                                           const SequenceOf<Rational>& mu,
                                           std::int32_t first_tested) {
  const IntegerNumerators numerators(nodes, mu);
  const auto m = static_cast<std::int32_t>(mu.size()) - 1;
  for (std::int32_t j = first_tested; j <= m; ++j) {
    const int sign = (m - j) % 2 == 0 ? 1 : -1;
    if (sign * sgn(numerators.Numerator(static_cast<std::size_t>(j))) < 0) {
      return j;
    }
  }
  return basis_rules::kNone;
}

// The lowest tested position whose basic value is negative (a not-a-number counts as
// negative), judged by the sign of its numerator times (-1)^(m - j). Without a numerator
// kernel, double takes NodePolyMoment position by position, whose rounding the results are
// compared by, and exact types divide one product polynomial of the basis nodes per position.
template <class Number>
std::int32_t LeavingPosition(const SequenceOf<Number>& nodes, const SequenceOf<Number>& mu,
                             std::int32_t first_tested, NumeratorOf<Number> numerator) {
  const auto m = static_cast<std::int32_t>(mu.size()) - 1;
  if constexpr (std::is_same_v<Number, Rational>) {
    if (numerator == nullptr && AllIntegers(nodes)) {
      return IntegerLeavingPosition(nodes, mu, first_tested);
    }
  }
  if constexpr (NumberTraits<Number>::kExact) {
    if (numerator == nullptr) {
      const std::vector<Number> product = NodeProduct<Number>(nodes);
      for (std::int32_t j = first_tested; j <= m; ++j) {
        const int sign = (m - j) % 2 == 0 ? 1 : -1;
        if (sign * sgn(NumeratorFromProduct<Number>(mu, product, nodes[j])) < 0) {
          return j;
        }
      }
      return basis_rules::kNone;
    }
  }
  if (numerator == nullptr) {
    numerator = NodePolyMoment<Number>;
  }
  for (std::int32_t j = first_tested; j <= m; ++j) {
    const Number s = IntPower<Number>(Number(-1), m - j).value * numerator(mu, nodes, j);
    if (!(s >= 0)) {
      return j;
    }
  }
  return basis_rules::kNone;
}

// The basic solution of the final basis: LinSolve on its power matrix, whose rounding the
// results are compared by, with its status, or for exact types each value as its numerator over
// prod_{l != j} (z_j - z_l), which is the same solution in O(m^2) operations and solves no
// linear system.
template <class Number>
Checked<SequenceOf<Number>, LinSolveStatus> BasicSolution(const SequenceOf<Number>& nodes,
                                                          const SequenceOf<Number>& mu) {
  const auto m = static_cast<std::int32_t>(mu.size()) - 1;
  if constexpr (std::is_same_v<Number, Rational>) {
    if (AllIntegers(nodes)) {
      const IntegerNumerators numerators(nodes, mu);
      SequenceOf<Rational> solution;
      for (std::size_t j = 0; j < nodes.size(); ++j) {
        mpz_class denominator = numerators.scale();
        for (std::size_t l = 0; l < nodes.size(); ++l) {
          if (l != j) {
            denominator *= nodes[j].get_num() - nodes[l].get_num();
          }
        }
        Rational value(numerators.Numerator(j), denominator);
        value.canonicalize();
        solution.push_back(value);
      }
      return {std::move(solution), LinSolveStatus{}};
    }
  }
  if constexpr (NumberTraits<Number>::kExact) {
    const std::vector<Number> product = NodeProduct<Number>(nodes);
    SequenceOf<Number> solution;
    for (std::size_t j = 0; j < nodes.size(); ++j) {
      Number denominator(1);
      for (std::size_t l = 0; l < nodes.size(); ++l) {
        if (l != j) {
          denominator = denominator * (nodes[j] - nodes[l]);
        }
      }
      solution.push_back(NumeratorFromProduct<Number>(mu, product, nodes[j]) / denominator);
    }
    return {std::move(solution), LinSolveStatus{}};
  } else {
    return LinSolve<Number>(PowerMatrix<Number>(nodes, m), mu);
  }
}

// Why the walk cannot run on these columns and moments; empty when it can.
template <class Number, class Columns>
std::string InputProblem(const Columns& columns, const SequenceOf<Number>& mu) {
  if (mu.empty()) {
    return "no moments were given";
  }
  if (mu.size() > ColumnCount(columns)) {
    return "more moment orders than nodes (m > n)";
  }
  return ColumnsProblem(columns);
}

}  // namespace bound_walk_detail
}  // namespace unionbound
