#include "bounds/determined_bound.h"

#include <algorithm>
#include <set>

#include "bounds/walk/basis_rules.h"

namespace unionbound {
namespace {

// Pairs k, k + 1 that cover the points from `next` on, each point with its neighbour above or
// below, beside the subscripts already taken; a search over both ways for each point, which the
// few points of a determined distribution keep small.
bool PairUp(const std::vector<std::int32_t>& points, std::size_t next, std::int64_t pairs,
            std::int32_t n, std::set<std::int64_t>& taken) {
  while (next < points.size() && taken.count(points[next]) != 0) {
    ++next;
  }
  if (next == points.size()) {
    return true;
  }
  if (pairs == 0) {
    return false;
  }
  const std::int64_t point = points[next];
  for (const std::int64_t low : {point, point - 1}) {
    const std::int64_t other = low == point ? point + 1 : point - 1;
    if (other < 0 || other > n || taken.count(other) != 0) {
      continue;
    }
    taken.insert(point);
    taken.insert(other);
    if (PairUp(points, next + 1, pairs - 1, n, taken)) {
      return true;
    }
    taken.erase(point);
    taken.erase(other);
  }
  return false;
}

// The fixed ends, a pair for each point not among them, and the other pairs at the lowest free
// places: any disjoint pairs beside the ends give the shape, since no subscript off the basis
// then splits a pair.
IndexVector ShapeHolding(Goal goal, const std::vector<std::int32_t>& points, std::int32_t size,
                         std::int32_t n) {
  const basis_rules::ShapeEnds ends = basis_rules::EndsOfShape(goal, size);
  std::set<std::int64_t> taken;
  if (ends.zero) {
    taken.insert(0);
  }
  if (ends.n) {
    taken.insert(n);
  }
  const std::int64_t pairs = (size - static_cast<std::int64_t>(taken.size())) / 2;
  if (!PairUp(points, 0, pairs, n, taken)) {
    return {};
  }
  for (std::int64_t k = 0; static_cast<std::int32_t>(taken.size()) < size && k < n; ++k) {
    if (taken.count(k) == 0 && taken.count(k + 1) == 0) {
      taken.insert(k);
      taken.insert(k + 1);
    }
  }
  IndexVector basis;
  for (const std::int64_t k : taken) {
    basis.push_back(static_cast<std::int32_t>(k));
  }
  if (static_cast<std::int32_t>(basis.size()) != size ||
      !basis_rules::HasWalkShape(goal, basis, n)) {
    return {};
  }
  return basis;
}

}  // namespace

IndexVector BasisHolding(const std::vector<std::int32_t>& points, std::int32_t size, std::int32_t n,
                         const Goal* union_goal) {
  if (union_goal != nullptr) {
    IndexVector shaped = ShapeHolding(*union_goal, points, size, n);
    if (!shaped.empty()) {
      return shaped;
    }
  }
  std::set<std::int64_t> taken(points.begin(), points.end());
  const std::int64_t from = points.empty() ? 0 : points.front();
  for (std::int64_t step = 0; static_cast<std::int32_t>(taken.size()) < size && step <= n; ++step) {
    for (const std::int64_t k : {from + step, from - step}) {
      if (k >= 0 && k <= n && static_cast<std::int32_t>(taken.size()) < size) {
        taken.insert(k);
      }
    }
  }
  return IndexVector(taken.begin(), taken.end());
}

Rational ValueOf(const Question& question, const MomentPosition& determined) {
  Rational value = 0;
  for (std::size_t p = 0; p < determined.points.size(); ++p) {
    if (Counts(question, determined.points[p])) {
      value += determined.weights[p];
    }
  }
  return value;
}

SequenceOf<Rational> SolutionOn(const IndexVector& basis, const MomentPosition& determined) {
  SequenceOf<Rational> solution;
  for (const std::int32_t k : basis) {
    const auto at = std::find(determined.points.begin(), determined.points.end(), k);
    solution.push_back(
        at == determined.points.end()
            ? Rational(0)
            : determined.weights[static_cast<std::size_t>(at - determined.points.begin())]);
  }
  return solution;
}

}  // namespace unionbound
