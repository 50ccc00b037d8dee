#include "bounds/atoms/atom_exact_simplex.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

namespace unionbound::atoms {

namespace {

// An atom outside the basis whose reduced cost under the duals y is negative, in exact
// arithmetic, or -1: with `first`, the first in increasing order (Bland's rule); else the one
// the doubles find most negative, where one is clearly so, and the first otherwise. The doubles
// decide every atom whose reduced cost lies clearly away from 0; only the others are summed
// exactly.
Column FirstImproving(const AtomData& data, const Objective& objective, const IntegerSolution& y,
                      const std::vector<char>& atom_basic, bool first = true) {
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
  if (!first) {
    Column steepest = -1;
    double lowest = 0.0;
    for (Column atom = 0; atom < data.atoms(); ++atom) {
      const auto a = static_cast<std::size_t>(atom);
      const int cost = Cost(data, objective, atom);
      const double reduced = cost - sums[a];
      if (!atom_basic[a] && reduced < -1e-11 * (std::abs(cost) + sizes[a]) - 1e-300 &&
          reduced < lowest) {
        steepest = atom;
        lowest = reduced;
      }
    }
    if (steepest >= 0) {
      return steepest;
    }
  }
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

// The slack columns outside the basis whose reduced cost under the duals y improves the
// objective in the direction they can move: up from 0, down from the top, either way from
// between. The first such, with the direction (+1 up, -1 down), or -1.
std::pair<Column, int> FirstImprovingSlack(const AtomData& data, const IntegerSolution& y,
                                           const std::vector<mpz_class>& at,
                                           const std::vector<char>& slack_basic) {
  const mpz_class top = 2 * data.tolerance_scaled;
  for (std::size_t row = 1; row < data.size(); ++row) {
    if (slack_basic[row]) {
      continue;
    }
    // The column is -e_row at cost 0: its reduced cost is y_row.
    const int reduced = sgn(y.numerators[row]);
    if ((reduced < 0 && at[row] < top) || (reduced > 0 && at[row] > 0)) {
      return {data.SlackOf(row), -reduced};
    }
  }
  return {-1, 0};
}

}  // namespace

ExactRun ExactSimplex(const AtomData& data, const Objective& objective, std::vector<Column> basic,
                      std::int64_t& basis_changes, const Deadline& deadline) {
  const std::size_t size = data.size();
  const Objective repair{true, objective.goal};
  const bool slacks = data.tolerance_scaled > 0;
  const mpz_class top = 2 * data.tolerance_scaled;  // a slack's upper bound
  ExactRun run;
  ModularSystem system;
  std::vector<char> atom_basic(static_cast<std::size_t>(data.atoms()), 0);
  std::vector<char> slack_basic(size, 0);
  // Each slack outside the basis at 0, at the top or, from the start until it first moves,
  // halfway: the value given.
  std::vector<mpz_class> at(size, data.tolerance_scaled);
  std::vector<Column> factored;
  // The most improving atom enters while the steps make progress; after this many steps in a
  // row that move nothing, Bland's rule, which cannot cycle, until one does. A step that moves
  // lowers the objective, so no basis comes back.
  constexpr int kStallsBeforeBland = 30;
  int stalled = 0;
  for (;;) {
    if (Passed(deadline)) {
      run.end = SolveEnd::kGaveUp;
      return run;
    }
    if (basic != factored) {  // a slack that moves from one end to the other keeps the basis
      std::vector<std::int8_t> matrix(size * size, 0);
      std::fill(atom_basic.begin(), atom_basic.end(), 0);
      std::fill(slack_basic.begin(), slack_basic.end(), 0);
      for (std::size_t k = 0; k < size; ++k) {
        const std::int8_t entry = data.Slack(basic[k]) ? -1 : 1;
        for (const std::int32_t r : RowsOf(data, basic[k])) {
          matrix[static_cast<std::size_t>(r) * size + k] = entry;
        }
        if (data.Slack(basic[k])) {
          slack_basic[data.RowOfSlack(basic[k])] = 1;
        } else if (!data.Artificial(basic[k])) {
          atom_basic[static_cast<std::size_t>(basic[k])] = 1;
        }
      }
      if (!system.Factor(matrix, size)) {
        return run;
      }
      factored = basic;
    }
    // b less the tolerance in each row of an intersection, and the slacks outside the basis
    // moved to this side at their values.
    std::vector<mpz_class> rhs = data.b_scaled;
    if (slacks) {
      for (std::size_t row = 1; row < size; ++row) {
        rhs[row] -= data.tolerance_scaled;
        if (!slack_basic[row]) {
          rhs[row] += at[row];
        }
      }
    }
    IntegerSolution x = system.Solve(rhs);
    if (x.numerators.empty()) {
      return run;
    }
    run.basic = basic;
    // A value outside what the data allow: an atom below 0, an artificial column off 0, a slack
    // outside its range. While any is, the steps lower their sum (each costs 1 in the direction
    // that mends it); then the objective's own steps follow from a feasible basis.
    std::vector<int> off(size, 0);
    bool feasible = true;
    for (std::size_t k = 0; k < size; ++k) {
      const int sign = sgn(x.numerators[k]);
      if (data.Slack(basic[k])) {
        off[k] = sign < 0 ? -1 : (x.numerators[k] > top * x.denominator ? 1 : 0);
      } else {
        off[k] = data.Artificial(basic[k]) ? sign : std::min(sign, 0);
      }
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
    IntegerSolution y = system.Solve(costs, true);
    if (y.numerators.empty()) {
      return run;
    }
    Column entering = FirstImproving(data, feasible ? objective : repair, y, atom_basic,
                                     stalled > kStallsBeforeBland);
    int direction = 1;
    if (entering < 0 && slacks) {
      std::tie(entering, direction) = FirstImprovingSlack(data, y, at, slack_basic);
    }
    if (entering < 0) {
      // Without a feasible basis, y proves that none exists: y . a <= 0 for every atom's
      // column a, while y . b, the sum of the values off their bounds, is above 0.
      run.end = feasible ? SolveEnd::kOptimal : SolveEnd::kInfeasible;
      run.x = std::move(x);
      run.y = std::move(y);
      return run;
    }
    std::vector<mpz_class> column(size, 0);
    for (const std::int32_t r : RowsOf(data, entering)) {
      column[static_cast<std::size_t>(r)] = data.Slack(entering) ? -1 : 1;
    }
    const IntegerSolution alpha = system.Solve(column);
    if (alpha.numerators.empty()) {
      return run;
    }
    // The step along the entering column that each basic value allows (it moves by -t
    // direction alpha_k): an atom at or above 0 until it reaches 0, a slack within its range
    // until it reaches an end, an artificial column at 0 not at all, a value off its bound
    // until it reaches that bound. Ties to the least column.
    struct Limit {
      Rational step;
      bool at_top = false;  // the end it reaches: the slack's top, else 0
    };
    auto limit = [&](std::size_t k) -> std::optional<Limit> {
      const int g = direction * sgn(alpha.numerators[k]);
      if (g == 0) {
        return std::nullopt;
      }
      if (data.Artificial(basic[k]) && off[k] == 0) {
        return Limit{Rational(0), false};
      }
      const bool slack = data.Slack(basic[k]);
      bool at_top = false;
      if (off[k] < 0 || (off[k] == 0 && g < 0)) {
        // Rising: below 0 it reaches 0; within its range a slack reaches its top.
        if (g > 0 || (off[k] == 0 && !slack)) {
          return std::nullopt;
        }
        at_top = off[k] == 0;
      } else {
        // Falling: above its range it reaches the top (a slack's; an artificial's is 0); within
        // it, 0.
        if (g < 0) {
          return std::nullopt;
        }
        at_top = off[k] > 0 && slack;
      }
      const Rational value(x.numerators[k], x.denominator);
      const Rational rate(mpz_class(direction * alpha.numerators[k]), alpha.denominator);
      Rational step = (value - (at_top ? Rational(top) : Rational(0))) / rate;
      step.canonicalize();
      return Limit{std::move(step), at_top};
    };
    std::ptrdiff_t leaving = -1;
    Limit least;
    if (data.Slack(entering)) {
      // Its own range: from an end to the other, or from halfway to the end it moves to.
      const mpz_class& now = at[data.RowOfSlack(entering)];
      least.step = Rational(direction > 0 ? mpz_class(top - now) : now);
    }
    for (std::size_t k = 0; k < size; ++k) {
      std::optional<Limit> ratio = limit(k);
      if (!ratio) {
        continue;
      }
      const bool first = leaving < 0 && !data.Slack(entering);
      if (first || ratio->step < least.step ||
          (ratio->step == least.step && leaving >= 0 &&
           basic[k] < basic[static_cast<std::size_t>(leaving)])) {
        leaving = static_cast<std::ptrdiff_t>(k);
        least = std::move(*ratio);
      }
    }
    if (leaving < 0 && !data.Slack(entering)) {
      return run;
    }
    stalled = least.step == 0 ? stalled + 1 : 0;
    ++basis_changes;
    if (data.Slack(entering)) {
      mpz_class& now = at[data.RowOfSlack(entering)];
      if (leaving < 0) {
        now = direction > 0 ? top : mpz_class(0);  // to its other end; the basis stays
        continue;
      }
      now = 0;  // in the basis, where this value no longer counts
    }
    const Column left = basic[static_cast<std::size_t>(leaving)];
    if (data.Slack(left)) {
      at[data.RowOfSlack(left)] = least.at_top ? top : mpz_class(0);  // out at the end it reached
    }
    basic[static_cast<std::size_t>(leaving)] = entering;
  }
}

}  // namespace unionbound::atoms
