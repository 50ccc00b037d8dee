#pragma once

// What the steps of the simplex in doubles on the program over the atoms share: the basis with
// its inverse, the pricing, and the cores they spread their passes over. A pivot and an
// inversion change both the basis and what the pricing keeps. Internal to the bounds.

#include <cstdint>
#include <vector>

#include "bounds/atoms/atom_columns.h"
#include "bounds/atoms/atom_parts.h"
#include "bounds/atoms/float_basis.h"
#include "bounds/atoms/float_pricing.h"
#include "bounds/common/clock.h"

namespace unionbound::atoms {

struct FloatTableau {
  explicit FloatTableau(const AtomData& atom_data)
      : data(atom_data), basis(atom_data, runner), pricing(atom_data, basis) {}
  FloatTableau(const FloatTableau&) = delete;
  FloatTableau& operator=(const FloatTableau&) = delete;

  // The basic columns, each atom among them brought into the working set.
  void SetBasis(const std::vector<Column>& start) {
    basis.Set(start);
    for (const Column column : start) {
      if (!data.Artificial(column)) {
        pricing.Work(column);
      }
    }
  }

  // Inverts afresh: the duals are then worked out afresh too, and what the steps keep of the
  // inverse (the reduced costs of the dual steps) is known by `inversions`.
  bool Reinvert() {
    pricing.Forget();
    if (!basis.Reinvert(deadline)) {
      return false;
    }
    ++inversions;
    return true;
  }

  void Pivot(std::size_t r, const std::vector<double>& alpha, double theta, Column entering) {
    const double reduced = pricing.ReducedBeforePivot(entering);
    basis.Pivot(r, alpha, theta, entering);
    pricing.MoveDuals(reduced, basis.InverseRow(r));
  }

  // Pivots between fresh inversions: each costs about size^3, a pivot size^2.
  std::int64_t Refresh() const {
    return std::max<std::int64_t>(64, static_cast<std::int64_t>(basis.size()));
  }

  // Whether the steps should stop: the caller's time is up. Checked every few dozen steps.
  bool Expired(std::int64_t step) const { return step % 32 == 0 && Passed(deadline); }

  const AtomData& data;
  Deadline deadline = Deadline::max();
  PartRunner runner;  // for the passes over all atoms and the pivots' row updates
  FloatBasis basis;
  FloatPricing pricing;
  std::int64_t inversions = 0;  // the successful ones so far
};

}  // namespace unionbound::atoms
