#include "bounds/walk/near_optimum.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "moments/orthogonal_polynomials.h"

namespace unionbound {
IndexVector NearOptimalBasis(Goal goal, std::int32_t n, const SequenceOf<Rational>& mu) {
  const auto size = static_cast<std::int32_t>(mu.size());
  if (size == 0 || size > static_cast<std::int64_t>(n) + 1 || sgn(mu[0]) <= 0) {
    return {};
  }
  const basis_rules::ShapeEnds ends = basis_rules::EndsOfShape(goal, size);
  const std::int32_t fixed = (ends.zero ? 1 : 0) + (ends.n ? 1 : 0);
  const auto r = static_cast<std::size_t>((size - fixed) / 2);

  // About the mean rounded down, so that the recurrence's entries are of the spread's size and
  // the doubles that hold them place the nodes to well within one subscript.
  const mpz_class c = CentreOfMoments(mu, n);
  const std::vector<Rational> central = CentralMoments(mu, c);
  const std::vector<Rational> nu =
      WeightedCentralMoments(central, c, n, {ends.zero, ends.n}, 2 * r);
  Recurrence recurrence;
  if (!ChebyshevAlgorithm(nu, r, recurrence)) {
    return {};
  }
  const std::vector<double> nodes = ZerosOf(recurrence);
  if (nodes.size() != r) {
    return {};
  }

  // Each pair k, k + 1 at its node rounded down, then pushed apart and into range: the pairs may
  // touch (a block of four is two pairs) but not overlap, and keep clear of the fixed ends.
  const std::int64_t lowest = ends.zero ? 1 : 0;
  const std::int64_t highest = (ends.n ? static_cast<std::int64_t>(n) - 1 : n) - 1;
  const double centre = c.get_d();
  std::vector<std::int64_t> starts;
  for (const double node : nodes) {
    const double at = std::floor(centre + node);
    starts.push_back(static_cast<std::int64_t>(std::clamp(at, -1.0, static_cast<double>(n) + 1)));
  }
  for (std::size_t j = 0; j < starts.size(); ++j) {
    starts[j] = std::max(starts[j], j > 0 ? starts[j - 1] + 2 : lowest);
  }
  for (std::size_t j = starts.size(); j-- > 0;) {
    starts[j] = std::min(starts[j], j + 1 < starts.size() ? starts[j + 1] - 2 : highest);
  }
  if (!starts.empty() && starts.front() < lowest) {
    return {};
  }
  IndexVector basis;
  if (ends.zero) {
    basis.push_back(0);
  }
  for (const std::int64_t start : starts) {
    basis.push_back(static_cast<std::int32_t>(start));
    basis.push_back(static_cast<std::int32_t>(start + 1));
  }
  if (ends.n) {
    basis.push_back(n);
  }
  if (static_cast<std::int32_t>(basis.size()) != size ||
      !basis_rules::HasWalkShape(goal, basis, n)) {
    return {};
  }
  return basis;
}

}  // namespace unionbound
