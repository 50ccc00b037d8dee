#pragma once

// The primal steps of the simplex in doubles on the program over the atoms: while a working atom
// (or, when none, one of all 2^n) improves the objective, it enters and the row of the least
// ratio leaves. Internal to the bounds.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bounds/atoms/atom_columns.h"
#include "bounds/atoms/float_tableau.h"

namespace unionbound::atoms {

class FloatPrimalSteps {
 public:
  explicit FloatPrimalSteps(FloatTableau& tableau) : tableau_(tableau) {}

  // Primal steps until no atom improves; whether any was taken.
  bool Run(const Objective& objective, std::int64_t& basis_changes);

  // After the first phase: each artificial column left in the basis (at 0) gives way to the atom
  // of the largest entry in its row, a step that moves no value. Left to the ratio test, they
  // would leave on whatever tiny entry came first, and the inverse would lose its digits.
  void DriveOutArtificials(std::int64_t& basis_changes);

 private:
  std::ptrdiff_t Leaving(const Objective& objective, const std::vector<double>& alpha,
                         bool careful) const;

  FloatTableau& tableau_;
};

}  // namespace unionbound::atoms
