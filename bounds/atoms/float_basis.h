#pragma once

// The basis of the simplex in doubles on the program over the atoms: its columns, the inverse of
// its matrix held dense, and the basic values it gives the data. Internal to the bounds.

#include <cstddef>
#include <utility>
#include <vector>

#include "bounds/atoms/atom_columns.h"
#include "bounds/common/clock.h"

namespace unionbound::atoms {

class FloatBasis {
 public:
  FloatBasis(const AtomData& data, PartRunner& runner);

  // The columns in the basis, row i of the inverse belonging to basic()[i]; the atoms among them
  // are marked basic.
  void Set(const std::vector<Column>& basic);
  // The data the basic values solve for, from the next inversion on.
  void SetData(std::vector<double> rhs) { rhs_ = std::move(rhs); }
  // Gauss-Jordan with partial pivoting on the basis matrix, then the basic values; false when it
  // is singular, or when the deadline passes first (a dense inversion of 1,600 rows takes
  // seconds, which a time limit would otherwise overrun).
  bool Reinvert(const Deadline& deadline = Deadline::max());
  // Replaces the basic column of row r by `entering`, whose column times the inverse is `alpha`,
  // moving the basic values by `theta` along it.
  void Pivot(std::size_t r, const std::vector<double>& alpha, double theta, Column entering);

  // The squared length of each row of the inverse, for the dual steepest edge: measured now and
  // kept through each pivot and inversion until StopMeasuring.
  void StartMeasuring();
  void StopMeasuring() { measuring_ = false; }
  double RowLength(std::size_t i) const { return row_lengths_[i]; }

  std::size_t size() const { return size_; }
  // Whether the last inversion gave basic values: one that failed (or that the deadline cut
  // short) leaves none, and no step may be taken from it.
  bool HasValues() const { return x_.size() == size_; }
  const std::vector<Column>& basic() const { return basic_; }
  bool IsBasic(Column atom) const { return atom_basic_[static_cast<std::size_t>(atom)] != 0; }
  const char* basic_atoms() const { return atom_basic_.data(); }
  double x(std::size_t i) const { return x_[i]; }
  // A basic value for the ratio test: rounding noise around 0 counts as 0, so that ties at a
  // degenerate vertex are ties.
  double Level(std::size_t i) const { return x_[i] > 1e-12 ? x_[i] : 0.0; }
  const double* InverseRow(std::size_t r) const { return &binv_[r * size_]; }
  double InverseEntry(std::size_t i, std::size_t j) const { return binv_[i * size_ + j]; }
  std::vector<double> RowOfInverse(std::size_t r) const;
  // The inverse times the column.
  std::vector<double> ColumnOf(Column column) const;
  // The artificial columns' basic values, in absolute value, summed; infinite where the last
  // inversion failed.
  double Infeasibility() const;
  // Artificial columns at 0 and atoms at or above 0, within the tolerance; false where the last
  // inversion failed.
  bool Feasible() const;

 private:
  void MeasureRows();
  void EliminateRows(std::size_t r, const std::vector<double>& alpha, std::size_t first,
                     std::size_t last);

  const AtomData& data_;
  std::size_t size_;
  PartRunner& runner_;  // for the pivots' row updates
  std::vector<char> atom_basic_;
  std::vector<Column> basic_;
  std::vector<double> binv_;  // row i belongs to basic_[i]
  std::vector<double> x_;
  std::vector<double> rhs_;  // the data the basic values solve for
  bool measuring_ = false;
  std::vector<double> row_lengths_;  // squared, of each row of the inverse, while measuring
};

}  // namespace unionbound::atoms
