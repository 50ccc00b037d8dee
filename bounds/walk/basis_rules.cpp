#include "bounds/walk/basis_rules.h"

#include "kernels/index_range.h"

namespace unionbound::basis_rules {

// For the minimum with m + 1 odd, an even position scans down without a fallback, so position
// 0 finds nothing.
Variant VariantFor(Goal goal, std::int32_t n, std::int32_t m) {
  const bool size_even = (m + 1) % 2 == 0;
  constexpr EnteringRule kDownFallback{false, true};
  constexpr EnteringRule kUpFallback{true, true};
  constexpr EnteringRule kDownOnly{false, false};
  constexpr EnteringRule kUpOnly{true, false};
  if (goal == Goal::kMinimum) {
    if (size_even) {
      return {IndexRange(0, m), 0, kDownFallback, kUpFallback};
    }
    return {IndexRange(0, m), 0, kUpFallback, kDownOnly};
  }
  IndexVector start = IndexRange(0, m - 1);
  start.push_back(n);
  if (size_even) {
    return {start, 1, kUpOnly, kDownOnly};
  }
  return {start, 0, kDownFallback, kUpFallback};
}

ShapeEnds EndsOfShape(Goal goal, std::int32_t size) {
  const bool size_even = size % 2 == 0;
  if (goal == Goal::kMinimum) {
    return {!size_even, false};
  }
  return {size_even, true};
}

bool HasWalkShape(Goal goal, const IndexVector& basis, std::int32_t n) {
  const bool above_odd = goal == Goal::kMaximum;
  const std::size_t size = basis.size();
  for (std::size_t i = 0; i < size; ++i) {
    if (basis[i] < 0 || basis[i] > n || (i > 0 && basis[i] <= basis[i - 1])) {
      return false;
    }
  }
  // Where a subscript outside the basis lies, the product's sign is that of (-1)^(the basis
  // subscripts above it).
  const auto gap_fits = [&](std::size_t above) { return (above % 2 == 1) == above_odd; };
  if (size == 0) {
    return !(n >= 0 && above_odd);
  }
  if (basis.front() > 0 && !gap_fits(size)) {
    return false;
  }
  for (std::size_t i = 0; i + 1 < size; ++i) {
    if (basis[i + 1] > basis[i] + 1 && !gap_fits(size - 1 - i)) {
      return false;
    }
  }
  return !(basis.back() < n && !gap_fits(0));
}

std::int32_t EnteringSubscript(const IndexVector& basis, std::int32_t p, EnteringRule rule,
                               std::int32_t n) {
  const auto m = static_cast<std::int32_t>(basis.size()) - 1;
  const auto at = [&basis](std::int32_t position) {
    return basis[static_cast<std::size_t>(position)];
  };
  if (rule.scan_up) {
    for (std::int32_t t = 1; t <= m - p; ++t) {
      if (at(p + t) != at(p) + t) {
        return at(p) + t;
      }
    }
    return rule.fallback && at(m) < n ? at(m) + 1 : kNone;
  }
  for (std::int32_t t = 1; t <= p; ++t) {
    if (at(p - t) != at(p) - t) {
      return at(p) - t;
    }
  }
  return rule.fallback && at(0) >= 1 ? at(0) - 1 : kNone;
}

IndexVector ChangeBasis(IndexVector basis, std::int32_t p, std::int32_t e) {
  const std::int32_t old = basis[static_cast<std::size_t>(p)];
  if (e < old) {
    basis.insert(basis.begin() + (p - (old - e) + 1), e);
    basis.erase(basis.begin() + (p + 1));
  } else {
    basis.insert(basis.begin() + (p + (e - old)), e);
    basis.erase(basis.begin() + p);
  }
  return basis;
}

Run RunOf(const IndexVector& basis, std::int32_t p, std::int32_t e, std::int32_t n) {
  const auto m = static_cast<std::int32_t>(basis.size()) - 1;
  const auto at = [&basis](std::int32_t position) {
    return static_cast<std::int64_t>(basis[static_cast<std::size_t>(position)]);
  };
  Run run;
  if (e > at(p)) {
    // The block is basis[p] .. e - 1; e is the first subscript above it not in the basis.
    const std::int32_t k = e - basis[static_cast<std::size_t>(p)];
    run = {p, p + k - 1, 1, 0};
    // Either the next subscript above stops the block, or n does (the fallback past the end).
    run.length = p + k <= m ? at(p + k) - at(p) - k : n - at(p) - k + 1;
  } else {
    const std::int32_t k = basis[static_cast<std::size_t>(p)] - e;
    run = {p - k + 1, p, -1, 0};
    run.length = p - k >= 0 ? at(p) - k - at(p - k) : at(p) - k + 1;
  }
  return run;
}

IndexVector ShiftedBasis(IndexVector basis, const Run& run, std::int64_t t) {
  for (std::int32_t position = run.first; position <= run.last; ++position) {
    basis[static_cast<std::size_t>(position)] += static_cast<std::int32_t>(run.shift * t);
  }
  return basis;
}

std::int64_t StepsAlong(const IndexVector& from, const Run& run, const IndexVector& to) {
  if (from.size() != to.size()) {
    return kNone;
  }
  // Every position of the block has moved by the same t, every other one not at all.
  const auto first = static_cast<std::size_t>(run.first);
  const std::int64_t t =
      (static_cast<std::int64_t>(to[first]) - from[first]) * run.shift;  // shift is +-1
  if (t < 1) {
    return kNone;
  }
  for (std::size_t position = 0; position < from.size(); ++position) {
    const bool moves = position >= first && position <= static_cast<std::size_t>(run.last);
    if (to[position] != from[position] + (moves ? run.shift * t : 0)) {
      return kNone;
    }
  }
  return t;
}

}  // namespace unionbound::basis_rules
