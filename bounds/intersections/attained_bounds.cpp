#include "bounds/intersections/attained_bounds.h"

#include <algorithm>
#include <numeric>

#include "bounds/common/pair_terms.h"
#include "moments/binomial.h"
#include "moments/file_subsets.h"

namespace unionbound {

bool SameForEverySetOfASize(std::int32_t n, std::int32_t order,
                            const std::vector<Rational>& values) {
  std::size_t place = 0;
  for (std::int32_t k = 1; k <= order; ++k) {
    const std::size_t first = place;
    const auto count = static_cast<std::size_t>(BinomialCount(n, k));
    for (; place < first + count; ++place) {
      if (values[place] != values[first]) {
        return false;
      }
    }
  }
  return true;
}

namespace {

// Hunter-Worsley's heaviest spanning tree of the exact pairs (Prim's, as the bound takes it), as
// each event's neighbours, and the bound: `singles`, S_1, less the tree's pairs.
struct HeaviestTree {
  std::vector<std::vector<std::int32_t>> next;
  Rational bound;
};

HeaviestTree HeaviestTreeOf(std::int32_t n, const std::vector<Rational>& values,
                            const Rational& singles) {
  HeaviestTree tree;
  tree.next.resize(static_cast<std::size_t>(n));
  tree.bound = singles;
  MaximumSpanningTree<Rational>(
      n,
      [&](std::int64_t u, std::int64_t v) -> const Rational& {
        return PairInFile(n, values, static_cast<std::int32_t>(u), static_cast<std::int32_t>(v));
      },
      [&](std::int64_t v, std::int64_t u, const Rational& w) {
        tree.next[static_cast<std::size_t>(v)].push_back(static_cast<std::int32_t>(u));
        tree.next[static_cast<std::size_t>(u)].push_back(static_cast<std::int32_t>(v));
        tree.bound -= w;
      });
  return tree;
}

}  // namespace

TreeDistribution HunterWorsleyAttained(std::int32_t n, const std::vector<Rational>& values) {
  TreeDistribution found;
  if (n < 1) {
    return found;
  }
  const auto events = static_cast<std::size_t>(n);
  const auto pair = [&](std::int32_t a, std::int32_t b) -> const Rational& {
    return PairInFile(n, values, a, b);
  };
  // No tree weighs more than n - 1 times the heaviest pair: where S_1 less that is above 1, so
  // is the bound, before the tree is grown (a quadratic walk over exact pairs).
  const auto pairs_end = values.begin() + n + static_cast<std::ptrdiff_t>(BinomialCount(n, 2));
  const Rational heaviest = n < 2 ? Rational(0) : *std::max_element(values.begin() + n, pairs_end);
  const Rational singles = std::accumulate(values.begin(), values.begin() + n, Rational(0));
  if (singles - Rational(n - 1) * heaviest > 1) {
    return found;
  }
  const HeaviestTree tree = HeaviestTreeOf(n, values, singles);
  const std::vector<std::vector<std::int32_t>>& next = tree.next;
  const Rational& bound = tree.bound;
  // A bound above 1 is no union's: most data of many events end here, before the paths.
  if (bound > 1) {
    return found;
  }
  Rational total = 0;
  const auto take = [&](std::vector<std::int32_t> atom, Rational weight) {
    if (weight < 0) {
      return false;
    }
    total += weight;
    if (weight > 0) {
      std::sort(atom.begin(), atom.end());
      found.atoms.emplace_back(std::move(atom), std::move(weight));
    }
    return true;
  };
  for (std::int32_t a = 0; a < n; ++a) {
    const auto& around = next[static_cast<std::size_t>(a)];
    Rational weight = values[static_cast<std::size_t>(a)];
    for (std::size_t i = 0; i < around.size(); ++i) {
      weight -= pair(a, around[i]);
      for (std::size_t j = i + 1; j < around.size(); ++j) {
        weight += pair(around[i], around[j]);
      }
    }
    if (!take({a}, std::move(weight))) {
      return {};
    }
  }
  // From each event a, a walk of the tree gives every path from a: for each b its events and
  // the neighbour of b on the way back to a.
  for (std::int32_t a = 0; a < n; ++a) {
    std::vector<std::int32_t> back(events, -1);   // b's neighbour toward a
    std::vector<std::int32_t> first(events, -1);  // a's neighbour toward b
    std::vector<std::int32_t> order = {a};
    back[static_cast<std::size_t>(a)] = a;
    for (std::size_t k = 0; k < order.size(); ++k) {
      const std::int32_t v = order[k];
      for (const std::int32_t w : next[static_cast<std::size_t>(v)]) {
        if (back[static_cast<std::size_t>(w)] < 0) {
          back[static_cast<std::size_t>(w)] = v;
          first[static_cast<std::size_t>(w)] = v == a ? w : first[static_cast<std::size_t>(v)];
          order.push_back(w);
        }
      }
    }
    for (std::size_t k = 1; k < order.size(); ++k) {
      const std::int32_t b = order[k];
      if (b < a) {
        continue;  // each path once, from its lower end
      }
      std::vector<std::int32_t> beyond_a;
      for (const std::int32_t x : next[static_cast<std::size_t>(a)]) {
        if (x != first[static_cast<std::size_t>(b)]) {
          beyond_a.push_back(x);
        }
      }
      std::vector<std::int32_t> beyond_b;
      for (const std::int32_t y : next[static_cast<std::size_t>(b)]) {
        if (y != back[static_cast<std::size_t>(b)]) {
          beyond_b.push_back(y);
        }
      }
      Rational weight = pair(a, b);
      for (const std::int32_t x : beyond_a) {
        weight -= pair(x, b);
      }
      for (const std::int32_t y : beyond_b) {
        weight -= pair(a, y);
        for (const std::int32_t x : beyond_a) {
          weight += pair(x, y);
        }
      }
      if (weight < 0) {
        return {};
      }
      if (weight > 0) {
        std::vector<std::int32_t> path;
        for (std::int32_t v = b; v != a; v = back[static_cast<std::size_t>(v)]) {
          path.push_back(v);
        }
        path.push_back(a);
        take(std::move(path), std::move(weight));
      }
    }
  }
  if (total > 1) {
    return {};
  }
  found.found = true;
  found.value = total;
  return found;
}

}  // namespace unionbound
