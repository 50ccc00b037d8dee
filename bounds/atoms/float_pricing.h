#pragma once

// The pricing of the simplex in doubles on the program over the atoms: the costs (moved a little
// while the dual steps run), the working set of atoms priced at each step, and the duals kept
// through the pivots. Internal to the bounds.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bounds/atoms/atom_columns.h"
#include "bounds/atoms/float_basis.h"

namespace unionbound::atoms {

class FloatPricing {
 public:
  FloatPricing(const AtomData& data, const FloatBasis& basis);

  // Adds an atom to the working set; the atoms brought in stay from one run to the next.
  void Work(Column atom);
  std::size_t working_count() const { return working_.size(); }
  Column working(std::size_t k) const { return working_[k]; }
  const std::vector<std::int32_t>& working_rows(std::size_t k) const { return working_rows_[k]; }
  // Row r of the inverse times the column of the k-th working atom.
  double RowEntry(std::size_t r, std::size_t k) const;

  // Costs moved by about a millionth, an amount of each atom's own, until ClearMovedCosts.
  void MoveCosts(const Objective& objective);
  void ClearMovedCosts() { moved_costs_.clear(); }
  // The cost of a column, moved while the costs are.
  double CostOf(const Objective& objective, Column column) const;
  // The objective at the basic values, with the costs as the steps see them.
  double BasicObjective(const Objective& objective) const;

  // The duals of the basis for `objective`, worked out afresh after Forget and kept up to date
  // by each pivot in O(rows): a fresh product costs rows^2 a step, as much as the pivot.
  const std::vector<double>& KeptDuals(const Objective& objective);
  void Forget() { duals_objective_ = nullptr; }
  // The duals were carried through pivots since they were worked out.
  bool duals_updated() const { return duals_updated_; }
  // Before a pivot: the entering column's reduced cost under the duals kept (0 where none are);
  // after it, the duals moved by it along the new inverse's pivot row, y' = y + d_q (row r).
  double ReducedBeforePivot(Column entering) const;
  void MoveDuals(double reduced, const double* pivot_row);

  // The working atom of the most negative reduced cost (the first negative one when `careful`,
  // which cannot cycle), or -1 when none is below the tolerance.
  Column BestWorking(const Objective& objective, const std::vector<double>& y, bool careful);
  // Adds the atoms outside the working set with the most negative reduced costs; false when
  // there are none.
  bool PriceAll(const Objective& objective, const std::vector<double>& y);

 private:
  std::vector<double> Duals(const Objective& objective) const;

  const AtomData& data_;
  const FloatBasis& basis_;
  std::vector<Column> working_;
  std::vector<std::vector<std::int32_t>> working_rows_;
  std::vector<char> in_working_;
  std::vector<double> moved_costs_;  // for every atom, while the dual steps run
  std::size_t cursor_ = 0;           // where the pricing of the working atoms goes on
  std::vector<double> duals_;
  const Objective* duals_objective_ = nullptr;  // what duals_ hold the duals for, if anything
  bool duals_updated_ = false;                  // by pivots since they were worked out
};

}  // namespace unionbound::atoms
