#include "bounds/atoms/float_primal.h"

#include <algorithm>
#include <cmath>

namespace unionbound::atoms {

bool FloatPrimalSteps::Run(const Objective& objective, std::int64_t& basis_changes) {
  FloatBasis& basis = tableau_.basis;
  FloatPricing& pricing = tableau_.pricing;
  if (!basis.HasValues()) {
    return false;
  }
  pricing.Forget();
  const std::int64_t most = 400 * static_cast<std::int64_t>(basis.size()) + 50000;
  std::int32_t degenerate_run = 0;
  bool moved = false;
  for (std::int64_t step = 0; step < most && !tableau_.Expired(step); ++step) {
    if (objective.phase_one && basis.Infeasibility() <= kTolerance) {
      break;  // any feasible basis ends the first phase
    }
    const std::vector<double>& y = pricing.KeptDuals(objective);
    const bool careful = degenerate_run > 30;
    const Column entering = pricing.BestWorking(objective, y, careful);
    if (entering < 0) {
      if (!pricing.PriceAll(objective, y)) {
        if (pricing.duals_updated()) {
          // No atom improves on duals carried through pivots: decided on fresh ones.
          pricing.Forget();
          continue;
        }
        break;
      }
      continue;
    }
    const std::vector<double> alpha = basis.ColumnOf(entering);
    const std::ptrdiff_t leaving = Leaving(objective, alpha, careful);
    if (leaving < 0) {
      break;  // unbounded in doubles: the exact pivots decide
    }
    const auto r = static_cast<std::size_t>(leaving);
    const double theta = std::max(basis.Level(r) / alpha[r], 0.0);
    degenerate_run = theta > kTolerance ? 0 : degenerate_run + 1;
    tableau_.Pivot(r, alpha, theta, entering);
    moved = true;
    ++basis_changes;
    if (basis_changes % tableau_.Refresh() == 0 && !tableau_.Reinvert()) {
      break;
    }
  }
  return moved;
}

void FloatPrimalSteps::DriveOutArtificials(std::int64_t& basis_changes) {
  FloatBasis& basis = tableau_.basis;
  FloatPricing& pricing = tableau_.pricing;
  const AtomData& data = tableau_.data;
  if (!basis.HasValues()) {
    return;
  }
  for (std::size_t r = 0; r < basis.size(); ++r) {
    if (!data.Artificial(basis.basic()[r])) {
      continue;
    }
    // The working atoms first; all 2^n only when none of them has an entry to pivot on.
    Column entering = -1;
    double largest = 1e-7;
    const auto consider = [&](Column atom, double entry) {
      if (!basis.IsBasic(atom) && std::fabs(entry) > largest) {
        largest = std::fabs(entry);
        entering = atom;
      }
    };
    for (std::size_t k = 0; k < pricing.working_count(); ++k) {
      consider(pricing.working(k), pricing.RowEntry(r, k));
    }
    if (entering < 0) {
      const std::vector<double> row = SpreadOverAtoms(data, basis.RowOfInverse(r));
      for (Column atom = 0; atom < data.atoms(); ++atom) {
        consider(atom, row[static_cast<std::size_t>(atom)]);
      }
    }
    if (entering < 0) {
      continue;
    }
    pricing.Work(entering);
    const std::vector<double> alpha = basis.ColumnOf(entering);
    tableau_.Pivot(r, alpha, basis.x(r) / alpha[r], entering);
    ++basis_changes;
  }
  tableau_.Reinvert();
}

// Harris's two passes: the largest pivot among the rows whose ratio is within the tolerance of
// the least. In the second phase an artificial column in the basis must stay at 0, so it leaves
// first whenever the entering column moves it.
std::ptrdiff_t FloatPrimalSteps::Leaving(const Objective& objective,
                                         const std::vector<double>& alpha, bool careful) const {
  const FloatBasis& basis = tableau_.basis;
  const AtomData& data = tableau_.data;
  const std::size_t size = basis.size();
  if (!objective.phase_one) {
    std::ptrdiff_t artificial = -1;
    for (std::size_t i = 0; i < size; ++i) {
      if (data.Artificial(basis.basic()[i]) && std::fabs(alpha[i]) > kTolerance &&
          (artificial < 0 ||
           std::fabs(alpha[i]) > std::fabs(alpha[static_cast<std::size_t>(artificial)]))) {
        artificial = static_cast<std::ptrdiff_t>(i);
      }
    }
    if (artificial >= 0) {
      return artificial;
    }
  }
  // Bland's rule needs the true least ratio (ties broken by the least column), which a
  // tolerance would widen.
  const double slack = careful ? 0.0 : kTolerance;
  double bound = INFINITY;
  for (std::size_t i = 0; i < size; ++i) {
    if (alpha[i] > kTolerance) {
      bound = std::min(bound, (basis.Level(i) + slack) / alpha[i]);
    }
  }
  if (careful) {
    bound += 1e-14 * std::max(bound, 1.0);
  }
  std::ptrdiff_t leaving = -1;
  for (std::size_t i = 0; i < size; ++i) {
    if (alpha[i] <= kTolerance || basis.Level(i) / alpha[i] > bound) {
      continue;
    }
    const auto l = static_cast<std::size_t>(leaving);
    if (leaving < 0 || (careful ? basis.basic()[i] < basis.basic()[l] : alpha[i] > alpha[l])) {
      leaving = static_cast<std::ptrdiff_t>(i);
    }
  }
  return leaving;
}

}  // namespace unionbound::atoms
