#include "bounds/program/ranged_moment_program.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <vector>

namespace unionbound {
namespace {

// The program in equalities over x >= 0, with m orders:
//   row 0:      sum_j x_j                          = 1
//   row k:      sum_j C(j, k) x_j - u_k             = lower_k   (k = 1 .. m)
//   row m + k:  u_k + v_k                           = upper_k - lower_k
// The columns: x_0 .. x_n, then u_1 .. u_m, v_1 .. v_m, and an artificial column for each of
// rows 0 .. m, which the first phase drives to 0. A lower end below 0 is taken as 0, which every
// distribution meets, so that every right-hand side is at or above 0.
class RangedProgram {
 public:
  RangedProgram(std::int32_t n, std::int32_t m, std::vector<Rational> b)
      : n_(n), m_(m), rows_(2 * static_cast<std::size_t>(m) + 1), b_(std::move(b)) {
    inverse_.assign(rows_ * rows_, Rational(0));
    for (std::size_t i = 0; i < rows_; ++i) {
      inverse_[i * rows_ + i] = 1;
      basis_.push_back(i <= static_cast<std::size_t>(m_) ? Artificial(i) : V(i - m_));
    }
    x_ = b_;
  }

  // Minimises the cost from the basis there is: false where it grows without end (which the
  // ranges here rule out, so never in practice).
  bool Minimise(const std::vector<Rational>& structural_cost, bool first_phase) {
    first_phase_ = first_phase;
    cost_ = structural_cost;
    for (;;) {
      const std::optional<std::size_t> entering = Entering();
      if (!entering) {
        return true;
      }
      const std::vector<Rational> d = Times(Column(*entering));
      std::optional<std::size_t> leaving;
      Rational best;
      for (std::size_t i = 0; i < rows_; ++i) {
        if (sgn(d[i]) <= 0) {
          continue;
        }
        const Rational ratio = x_[i] / d[i];
        if (!leaving || ratio < best || (ratio == best && basis_[i] < basis_[*leaving])) {
          leaving = i;
          best = ratio;
        }
      }
      if (!leaving) {
        return false;
      }
      Pivot(*leaving, *entering, d);
    }
  }

  // After the first phase: each artificial column still basic (at 0) leaves for any other
  // column that can take its place; where none can, its row repeats the others and it stays,
  // at 0, never to move.
  void DriveOutArtificials() {
    for (std::size_t i = 0; i < rows_; ++i) {
      if (!IsArtificial(basis_[i])) {
        continue;
      }
      for (std::size_t j = 0; j < FirstArtificial(); ++j) {
        if (std::find(basis_.begin(), basis_.end(), j) != basis_.end()) {
          continue;
        }
        const std::vector<Rational> d = Times(Column(j));
        if (sgn(d[i]) != 0) {
          Pivot(i, j, d);
          break;
        }
      }
    }
  }

  Rational Value() const {
    Rational value = 0;
    for (std::size_t i = 0; i < rows_; ++i) {
      value += Cost(basis_[i]) * x_[i];
    }
    return value;
  }

  std::vector<std::pair<std::int32_t, Rational>> Distribution() const {
    std::vector<std::pair<std::int32_t, Rational>> distribution;
    for (std::size_t i = 0; i < rows_; ++i) {
      if (basis_[i] <= static_cast<std::size_t>(n_) && sgn(x_[i]) > 0) {
        distribution.emplace_back(static_cast<std::int32_t>(basis_[i]), x_[i]);
      }
    }
    std::sort(distribution.begin(), distribution.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return distribution;
  }

  std::int64_t basis_changes() const { return basis_changes_; }

 private:
  std::size_t U(std::size_t k) const { return static_cast<std::size_t>(n_) + k; }
  std::size_t V(std::size_t k) const { return static_cast<std::size_t>(n_ + m_) + k; }
  std::size_t FirstArtificial() const { return static_cast<std::size_t>(n_) + 2 * m_ + 1; }
  std::size_t Artificial(std::size_t row) const { return FirstArtificial() + row; }
  bool IsArtificial(std::size_t column) const { return column >= FirstArtificial(); }

  Rational Cost(std::size_t column) const {
    if (IsArtificial(column)) {
      return first_phase_ ? 1 : 0;
    }
    return column <= static_cast<std::size_t>(n_) ? cost_[column] : Rational(0);
  }

  std::vector<Rational> Column(std::size_t column) const {
    std::vector<Rational> a(rows_, Rational(0));
    const auto m = static_cast<std::size_t>(m_);
    if (column <= static_cast<std::size_t>(n_)) {
      mpz_class binomial = 1;  // C(j, k), k from 0
      for (std::size_t k = 0; k <= m; ++k) {
        a[k] = binomial;
        binomial = binomial * (static_cast<long>(column) - static_cast<long>(k));
        binomial /= static_cast<long>(k + 1);
      }
    } else if (IsArtificial(column)) {
      a[column - FirstArtificial()] = 1;
    } else if (column <= U(m)) {
      const std::size_t k = column - static_cast<std::size_t>(n_);
      a[k] = -1;
      a[m + k] = 1;
    } else {
      a[m + column - static_cast<std::size_t>(n_ + m_)] = 1;
    }
    return a;
  }

  // B^-1 a.
  std::vector<Rational> Times(const std::vector<Rational>& a) const {
    std::vector<Rational> d(rows_, Rational(0));
    for (std::size_t i = 0; i < rows_; ++i) {
      for (std::size_t r = 0; r < rows_; ++r) {
        if (sgn(a[r]) != 0) {
          d[i] += inverse_[i * rows_ + r] * a[r];
        }
      }
    }
    return d;
  }

  // Bland's rule: the first column, in their order, of reduced cost below 0. The duals are put
  // over one denominator, so that each x_j's reduced cost is a sum of whole numbers, with
  // C(j, k) carried from one j to the next.
  std::optional<std::size_t> Entering() const {
    std::vector<Rational> y(rows_, Rational(0));
    for (std::size_t i = 0; i < rows_; ++i) {
      const Rational c = Cost(basis_[i]);
      if (sgn(c) == 0) {
        continue;
      }
      for (std::size_t r = 0; r < rows_; ++r) {
        y[r] += c * inverse_[i * rows_ + r];
      }
    }
    mpz_class denominator = 1;
    for (const Rational& value : y) {
      denominator = lcm(denominator, value.get_den());
    }
    for (const Rational& value : cost_) {
      denominator = lcm(denominator, value.get_den());
    }
    std::vector<mpz_class> whole(rows_);
    for (std::size_t r = 0; r < rows_; ++r) {
      whole[r] = y[r].get_num() * (denominator / y[r].get_den());
    }
    const auto m = static_cast<std::size_t>(m_);
    std::vector<mpz_class> binomial(m + 1, 0);  // C(j, k) for the j at hand
    binomial[0] = 1;
    for (std::size_t j = 0; j <= static_cast<std::size_t>(n_); ++j) {
      if (j > 0) {
        for (std::size_t k = m; k >= 1; --k) {
          binomial[k] += binomial[k - 1];
        }
      }
      if (std::find(basis_.begin(), basis_.end(), j) != basis_.end()) {
        continue;
      }
      mpz_class reduced = cost_[j].get_num() * (denominator / cost_[j].get_den());
      for (std::size_t k = 0; k <= m; ++k) {
        reduced -= whole[k] * binomial[k];
      }
      if (sgn(reduced) < 0) {
        return j;
      }
    }
    for (std::size_t column = static_cast<std::size_t>(n_) + 1; column < FirstArtificial();
         ++column) {
      if (std::find(basis_.begin(), basis_.end(), column) != basis_.end()) {
        continue;
      }
      Rational reduced = Cost(column);
      const std::vector<Rational> a = Column(column);
      for (std::size_t r = 0; r < rows_; ++r) {
        reduced -= y[r] * a[r];
      }
      if (sgn(reduced) < 0) {
        return column;
      }
    }
    return std::nullopt;
  }

  void Pivot(std::size_t leaving, std::size_t entering, const std::vector<Rational>& d) {
    const Rational pivot = d[leaving];
    const Rational theta = x_[leaving] / pivot;
    for (std::size_t c = 0; c < rows_; ++c) {
      inverse_[leaving * rows_ + c] /= pivot;
    }
    for (std::size_t i = 0; i < rows_; ++i) {
      if (i == leaving || sgn(d[i]) == 0) {
        continue;
      }
      for (std::size_t c = 0; c < rows_; ++c) {
        inverse_[i * rows_ + c] -= d[i] * inverse_[leaving * rows_ + c];
      }
      x_[i] -= theta * d[i];
    }
    x_[leaving] = theta;
    basis_[leaving] = entering;
    ++basis_changes_;
  }

  std::int32_t n_;
  std::int32_t m_;
  std::size_t rows_;
  std::vector<Rational> b_;
  std::vector<Rational> inverse_;  // row i: basic column i's row of B^-1
  std::vector<Rational> x_;
  std::vector<std::size_t> basis_;
  std::vector<Rational> cost_;  // the structural columns' costs
  bool first_phase_ = true;
  std::int64_t basis_changes_ = 0;
};

}  // namespace

RangedMomentResult SolveRangedMomentProgram(Goal goal, const Question& question, std::int32_t n,
                                            const SequenceOf<Rational>& lower,
                                            const SequenceOf<Rational>& upper) {
  if (n < 0 || lower.empty() || lower.size() != upper.size()) {
    throw std::invalid_argument("the ranged moment program takes n >= 0 and ranges for S_0 .. S_m");
  }
  const auto m = static_cast<std::int32_t>(
      std::min<std::size_t>(lower.size() - 1, static_cast<std::size_t>(n)));
  RangedMomentResult result;
  for (std::int32_t k = 1; k <= m; ++k) {
    if (upper[static_cast<std::size_t>(k)] < lower[static_cast<std::size_t>(k)] ||
        upper[static_cast<std::size_t>(k)] < 0) {
      return result;
    }
  }
  std::vector<Rational> b(2 * static_cast<std::size_t>(m) + 1);
  b[0] = 1;
  for (std::int32_t k = 1; k <= m; ++k) {
    const auto place = static_cast<std::size_t>(k);
    const Rational low = std::max(lower[place], Rational(0));
    b[place] = low;
    b[place + static_cast<std::size_t>(m)] = upper[place] - low;
  }
  RangedProgram program(n, m, b);
  const std::vector<Rational> none(static_cast<std::size_t>(n) + 1, Rational(0));
  if (!program.Minimise(none, true) || sgn(program.Value()) > 0) {
    result.basis_changes = program.basis_changes();
    return result;
  }
  program.DriveOutArtificials();
  const int sign = goal == Goal::kMinimum ? 1 : -1;
  std::vector<Rational> cost(static_cast<std::size_t>(n) + 1);
  for (std::int32_t j = 0; j <= n; ++j) {
    cost[static_cast<std::size_t>(j)] = Counts(question, j) ? sign : 0;
  }
  if (program.Minimise(cost, false)) {
    result.feasible = true;
    result.value = sign * program.Value();
    result.distribution = program.Distribution();
  }
  result.basis_changes = program.basis_changes();
  return result;
}

}  // namespace unionbound
