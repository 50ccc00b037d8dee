#include "bounds/atoms/float_basis.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "bounds/atoms/atom_parts.h"

namespace unionbound::atoms {
namespace {

// In four running sums: one sum would wait on each addition and take longer than the pivot's
// update of the row.
double SquaredLength(const double* row, std::size_t size) {
  double sums[4] = {0.0, 0.0, 0.0, 0.0};
  std::size_t j = 0;
  for (; j + 4 <= size; j += 4) {
    for (std::size_t k = 0; k < 4; ++k) {
      sums[k] += row[j + k] * row[j + k];
    }
  }
  for (; j < size; ++j) {
    sums[0] += row[j] * row[j];
  }
  return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

// row - factor pivot_row into row, and the new row's squared length, in one pass over it: the
// length as SquaredLength sums it, in four running sums.
double EliminateAndMeasure(double* __restrict row, const double* __restrict pivot_row,
                           double factor, std::size_t size) {
  double sums[4] = {0.0, 0.0, 0.0, 0.0};
  std::size_t j = 0;
  for (; j + 4 <= size; j += 4) {
    for (std::size_t k = 0; k < 4; ++k) {
      const double value = row[j + k] - factor * pivot_row[j + k];
      row[j + k] = value;
      sums[k] += value * value;
    }
  }
  for (; j < size; ++j) {
    row[j] -= factor * pivot_row[j];
    sums[0] += row[j] * row[j];
  }
  return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

}  // namespace

FloatBasis::FloatBasis(const AtomData& data, PartRunner& runner)
    : data_(data),
      size_(data.size()),
      runner_(runner),
      atom_basic_(static_cast<std::size_t>(data.atoms()), 0) {}

void FloatBasis::Set(const std::vector<Column>& basic) {
  basic_ = basic;
  std::fill(atom_basic_.begin(), atom_basic_.end(), 0);
  for (const Column column : basic_) {
    if (!data_.Artificial(column)) {
      atom_basic_[static_cast<std::size_t>(column)] = 1;
    }
  }
}

// Column k, once eliminated, holds column k of the inverse (of the rows as swapped), a third
// fewer operations than eliminating beside an identity.
bool FloatBasis::Reinvert(const Deadline& deadline) {
  const std::size_t size = size_;
  // No basic values until the inversion ends: a basis that fails has none.
  x_.clear();
  std::vector<double>& a = binv_;
  a.assign(size * size, 0.0);
  for (std::size_t k = 0; k < size; ++k) {
    for (const std::int32_t r : RowsOf(data_, basic_[k])) {
      a[static_cast<std::size_t>(r) * size + k] = 1.0;
    }
  }
  std::vector<std::size_t> swapped(size);
  for (std::size_t k = 0; k < size; ++k) {
    if (k % 64 == 63 && Passed(deadline)) {
      return false;
    }
    std::size_t pivot = k;
    for (std::size_t i = k + 1; i < size; ++i) {
      if (std::fabs(a[i * size + k]) > std::fabs(a[pivot * size + k])) {
        pivot = i;
      }
    }
    if (std::fabs(a[pivot * size + k]) < 1e-11) {
      return false;
    }
    swapped[k] = pivot;
    if (pivot != k) {
      std::swap_ranges(a.begin() + static_cast<std::ptrdiff_t>(k * size),
                       a.begin() + static_cast<std::ptrdiff_t>((k + 1) * size),
                       a.begin() + static_cast<std::ptrdiff_t>(pivot * size));
    }
    double* pivot_row = &a[k * size];
    const double inverse = 1.0 / pivot_row[k];
    pivot_row[k] = 1.0;
    for (std::size_t j = 0; j < size; ++j) {
      pivot_row[j] *= inverse;
    }
    for (std::size_t i = 0; i < size; ++i) {
      double* row = &a[i * size];
      const double factor = row[k];
      if (i == k || factor == 0.0) {
        continue;
      }
      row[k] = 0.0;
      for (std::size_t j = 0; j < size; ++j) {
        row[j] -= factor * pivot_row[j];
      }
    }
  }
  // The rows were swapped on the way; the inverse's columns are swapped back, last first.
  for (std::size_t k = size; k-- > 0;) {
    if (swapped[k] != k) {
      for (std::size_t i = 0; i < size; ++i) {
        std::swap(a[i * size + k], a[i * size + swapped[k]]);
      }
    }
  }
  x_.assign(size, 0.0);
  for (std::size_t i = 0; i < size; ++i) {
    double sum = 0.0;
    for (std::size_t j = 0; j < size; ++j) {
      sum += binv_[i * size + j] * rhs_[j];
    }
    x_[i] = sum;
  }
  if (measuring_) {
    MeasureRows();
  }
  return true;
}

void FloatBasis::StartMeasuring() {
  measuring_ = true;
  MeasureRows();
}

void FloatBasis::MeasureRows() {
  row_lengths_.assign(size_, 0.0);
  for (std::size_t i = 0; i < size_; ++i) {
    row_lengths_[i] = SquaredLength(&binv_[i * size_], size_);
  }
}

std::vector<double> FloatBasis::RowOfInverse(std::size_t r) const {
  return std::vector<double>(binv_.begin() + static_cast<std::ptrdiff_t>(r * size_),
                             binv_.begin() + static_cast<std::ptrdiff_t>((r + 1) * size_));
}

std::vector<double> FloatBasis::ColumnOf(Column column) const {
  const std::vector<std::int32_t> rows = RowsOf(data_, column);
  std::vector<double> alpha(size_, 0.0);
  for (std::size_t i = 0; i < size_; ++i) {
    double sum = 0.0;
    for (const std::int32_t r : rows) {
      sum += binv_[i * size_ + static_cast<std::size_t>(r)];
    }
    alpha[i] = sum;
  }
  return alpha;
}

double FloatBasis::Infeasibility() const {
  if (!HasValues()) {
    return INFINITY;
  }
  double sum = 0.0;
  for (std::size_t i = 0; i < size_; ++i) {
    if (data_.Artificial(basic_[i])) {
      sum += std::fabs(x_[i]);
    }
  }
  return sum;
}

bool FloatBasis::Feasible() const {
  if (!HasValues()) {
    return false;
  }
  for (std::size_t i = 0; i < size_; ++i) {
    if (data_.Artificial(basic_[i]) ? std::fabs(x_[i]) > kTolerance : x_[i] < -kTolerance) {
      return false;
    }
  }
  return true;
}

// Row i of the inverse, for i in [first, last) but the pivot row r, less alpha[i] times the
// pivot row (already divided by its pivot entry).
void FloatBasis::EliminateRows(std::size_t r, const std::vector<double>& alpha, std::size_t first,
                               std::size_t last) {
  const std::size_t size = size_;
  const double* pivot_row = &binv_[r * size];
  for (std::size_t i = first; i < last; ++i) {
    if (i == r || alpha[i] == 0.0) {
      continue;
    }
    const double factor = alpha[i];
    double* row = &binv_[i * size];
    if (measuring_) {
      row_lengths_[i] = EliminateAndMeasure(row, pivot_row, factor, size);
      continue;
    }
    for (std::size_t j = 0; j < size; ++j) {
      row[j] -= factor * pivot_row[j];
    }
  }
}

void FloatBasis::Pivot(std::size_t r, const std::vector<double>& alpha, double theta,
                       Column entering) {
  const std::size_t size = size_;
  for (std::size_t i = 0; i < size; ++i) {
    x_[i] -= theta * alpha[i];
  }
  x_[r] = theta;
  const double inverse = 1.0 / alpha[r];
  double* pivot_row = &binv_[r * size];
  for (std::size_t j = 0; j < size; ++j) {
    pivot_row[j] *= inverse;
  }
  const std::size_t parts = PartsFor(size * size);
  runner_.Run(parts, [&](std::size_t part) {
    const auto [first, last] = PartOf(size, part, parts);
    EliminateRows(r, alpha, first, last);
  });
  if (measuring_) {
    row_lengths_[r] = SquaredLength(pivot_row, size);
  }
  if (!data_.Artificial(basic_[r])) {
    atom_basic_[static_cast<std::size_t>(basic_[r])] = 0;
  }
  basic_[r] = entering;
  atom_basic_[static_cast<std::size_t>(entering)] = 1;
}

}  // namespace unionbound::atoms
