#pragma once

// The columns of a moment program as the walk sees them: listed, or the union's in closed form.

#include <cstddef>
#include <string>

#include "kernels/index_range.h"
#include "numeric/types.h"

namespace unionbound {

// The columns of a moment program as the walk sees them: how many there are, and the nodes and
// objective entries of a basis. Listed columns hold both in full; the union's columns are known
// in closed form (node i is i, objective entry i is `unit` times 0 for i = 0 and `unit`
// otherwise), so that a walk on n + 1 columns needs no list of n + 1 numbers. For a double unit
// of -1 entry 0 is -0.0, as the negated list (0, 1, ..., 1) has it, and the final scalar
// product can show that sign.
template <class Number>
struct ListedColumns {
  const SequenceOf<Number>& c;
  const SequenceOf<Number>& z;
};

template <class Number>
struct UnionColumns {
  std::int32_t n;
  Number unit;
};

template <class Number>
std::size_t ColumnCount(const ListedColumns<Number>& columns) {
  return columns.z.size();
}
template <class Number>
SequenceOf<Number> BasisNodes(const ListedColumns<Number>& columns, const IndexVector& basis) {
  return SubVector<Number>(columns.z, basis);
}
template <class Number>
SequenceOf<Number> BasisCosts(const ListedColumns<Number>& columns, const IndexVector& basis) {
  return SubVector<Number>(columns.c, basis);
}
template <class Number>
std::string ColumnsProblem(const ListedColumns<Number>& columns) {
  if (columns.c.size() != columns.z.size()) {
    return "the objective and the nodes differ in length";
  }
  for (std::size_t i = 1; i < columns.z.size(); ++i) {
    if (!(columns.z[i - 1] < columns.z[i])) {
      return "the nodes do not increase strictly";
    }
  }
  return "";
}

template <class Number>
std::size_t ColumnCount(const UnionColumns<Number>& columns) {
  return static_cast<std::size_t>(columns.n) + 1;
}
template <class Number>
SequenceOf<Number> BasisNodes(const UnionColumns<Number>&, const IndexVector& basis) {
  SequenceOf<Number> nodes;
  for (std::int32_t subscript : basis) {
    nodes.push_back(Number(subscript));
  }
  return nodes;
}
template <class Number>
SequenceOf<Number> BasisCosts(const UnionColumns<Number>& columns, const IndexVector& basis) {
  SequenceOf<Number> costs;
  for (std::int32_t subscript : basis) {
    costs.push_back(subscript == 0 ? Number(columns.unit * Number(0)) : columns.unit);
  }
  return costs;
}
template <class Number>
std::string ColumnsProblem(const UnionColumns<Number>& columns) {
  return columns.n < 0 ? "no nodes were given" : "";
}

}  // namespace unionbound
