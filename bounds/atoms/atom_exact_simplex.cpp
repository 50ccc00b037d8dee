#include "bounds/atoms/atom_exact_simplex.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace unionbound::atoms {

std::int64_t MostExactPivots(const AtomData& data) {
  return 20 * static_cast<std::int64_t>(data.size()) + 2000;
}

namespace {

// The first atom outside the basis (in increasing order) whose reduced cost under the duals
// y is negative, in exact arithmetic, or -1. The doubles decide every atom whose reduced cost
// lies clearly away from 0; only the others are summed exactly.
Column FirstImproving(const AtomData& data, const Objective& objective, const IntegerSolution& y,
                      const std::vector<char>& atom_basic) {
  const std::size_t size = data.size();
  std::vector<double> y_double(size);
  std::vector<double> y_size(size);
  for (std::size_t i = 0; i < size; ++i) {
    y_double[i] = NearestDouble(Rational(y.numerators[i], y.denominator));
    y_size[i] = std::fabs(y_double[i]);
  }
  const std::vector<double> sums = SpreadOverAtoms(data, y_double);
  const std::vector<double> sizes = SpreadOverAtoms(data, y_size);
  mpz_class exact;
  for (Column atom = 0; atom < data.atoms(); ++atom) {
    const auto a = static_cast<std::size_t>(atom);
    if (atom_basic[a]) {
      continue;
    }
    const int cost = Cost(data, objective, atom);
    const double reduced = cost - sums[a];
    // Each sum adds at most n + 1 roundings to values rounded once: far below this margin.
    const double margin = 1e-11 * (std::abs(cost) + sizes[a]) + 1e-300;
    if (reduced > margin) {
      continue;
    }
    if (reduced < -margin) {
      return atom;
    }
    exact = cost * y.denominator;
    for (const std::int32_t r : RowsOf(data, atom)) {
      exact -= y.numerators[static_cast<std::size_t>(r)];
    }
    if (exact < 0) {
      return atom;
    }
  }
  return -1;
}

}  // namespace

ExactRun ExactSimplex(const AtomData& data, const Objective& objective, std::vector<Column> basic,
                      std::int64_t& pivots) {
  const std::size_t size = data.size();
  const Objective repair{true, objective.goal};
  ExactRun run;
  ModularSystem system;
  std::vector<char> atom_basic(static_cast<std::size_t>(data.atoms()), 0);
  for (std::int64_t step = 0;; ++step) {
    if (step > MostExactPivots(data)) {
      run.end = SolveEnd::kGaveUp;
      return run;
    }
    std::vector<std::int8_t> matrix(size * size, 0);
    std::fill(atom_basic.begin(), atom_basic.end(), 0);
    for (std::size_t k = 0; k < size; ++k) {
      for (const std::int32_t r : RowsOf(data, basic[k])) {
        matrix[static_cast<std::size_t>(r) * size + k] = 1;
      }
      if (!data.Artificial(basic[k])) {
        atom_basic[static_cast<std::size_t>(basic[k])] = 1;
      }
    }
    if (!system.Factor(matrix, size)) {
      return run;
    }
    IntegerSolution x = system.Solve(data.b_scaled);
    if (x.numerators.empty()) {
      return run;
    }
    run.basic = basic;
    // A value outside what the data allow: an atom below 0, an artificial column off 0. While
    // any is, the steps lower their sum (each costs 1 in the direction that mends it); then the
    // objective's own steps follow from a feasible basis.
    std::vector<int> off(size, 0);
    bool feasible = true;
    for (std::size_t k = 0; k < size; ++k) {
      const int sign = sgn(x.numerators[k]);
      off[k] = data.Artificial(basic[k]) ? sign : std::min(sign, 0);
      feasible = feasible && off[k] == 0;
    }
    // The first phase cannot go below 0: a feasible distribution ends it whatever the duals
    // say, and degenerate pivots to prove it would be wasted.
    if (feasible && objective.phase_one) {
      run.end = SolveEnd::kOptimal;
      run.x = std::move(x);
      return run;
    }
    std::vector<mpz_class> costs(size);
    for (std::size_t k = 0; k < size; ++k) {
      costs[k] = feasible ? Cost(data, objective, basic[k]) : off[k];
    }
    const IntegerSolution y = system.Solve(costs, true);
    if (y.numerators.empty()) {
      return run;
    }
    const Column entering = FirstImproving(data, feasible ? objective : repair, y, atom_basic);
    if (entering < 0) {
      // Without a feasible basis, y proves that none exists: y . a <= 0 for every atom's
      // column a, while y . b, the sum of the values off their bounds, is above 0.
      run.end = feasible ? SolveEnd::kOptimal : SolveEnd::kInfeasible;
      run.x = std::move(x);
      return run;
    }
    std::vector<mpz_class> column(size, 0);
    for (const std::int32_t r : RowsOf(data, entering)) {
      column[static_cast<std::size_t>(r)] = 1;
    }
    const IntegerSolution alpha = system.Solve(column);
    if (alpha.numerators.empty()) {
      return run;
    }
    // The step along the entering column that each basic value allows, as x_k / alpha_k with
    // the sign moved to the numerator (none where it allows any step): an atom at or above 0
    // until it reaches 0, an artificial column at 0 not at all, a value off its bound until it
    // reaches its bound. Compared by cross products of numerators, ties to the least column.
    auto limit = [&](std::size_t k) -> std::optional<std::pair<mpz_class, mpz_class>> {
      const mpz_class& a = alpha.numerators[k];
      if (a == 0) {
        return std::nullopt;
      }
      const bool artificial = data.Artificial(basic[k]);
      if (off[k] == 0 && artificial) {
        return std::make_pair(mpz_class(0), mpz_class(1));
      }
      if (off[k] == 0 ? a < 0 : sgn(a) != off[k]) {
        return std::nullopt;
      }
      return a > 0 ? std::make_pair(x.numerators[k], a)
                   : std::make_pair(mpz_class(-x.numerators[k]), mpz_class(-a));
    };
    std::ptrdiff_t leaving = -1;
    std::pair<mpz_class, mpz_class> least;
    for (std::size_t k = 0; k < size; ++k) {
      auto ratio = limit(k);
      if (!ratio) {
        continue;
      }
      const int order = leaving < 0 ? -1
                                    : cmp(mpz_class(ratio->first * least.second),
                                          mpz_class(least.first * ratio->second));
      if (order < 0 || (order == 0 && basic[k] < basic[static_cast<std::size_t>(leaving)])) {
        leaving = static_cast<std::ptrdiff_t>(k);
        least = std::move(*ratio);
      }
    }
    if (leaving < 0) {
      return run;
    }
    basic[static_cast<std::size_t>(leaving)] = entering;
    ++pivots;
  }
}

}  // namespace unionbound::atoms
