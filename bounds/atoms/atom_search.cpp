/*
 * Finds by branch and bound the atoms (bit masks of up to 64 events) where a subset polynomial is
 * largest: a constant, plus the weight of each subset the atom contains, less a cost by the atom's
 * event count, with atoms that contain a forbidden subset excluded. Each branch fixes events in or
 * out, and carries an upper bound computed incrementally from per-event gains. Branches whose
 * bound does not beat the current level are pruned. The best atoms above a threshold are kept, up
 * to a set count. A deadline can stop the search early, leaving a cover bound for what went
 * unexplored.
 */
#include "bounds/atoms/atom_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace unionbound::atoms {

// Value of g at one atom, or minus infinity when the atom contains any forbidden subset, so such
// atoms never pass a threshold.
double Evaluate(const SubsetPolynomial& g, WideAtom atom) {
  for (const WideAtom subset : g.forbidden) {
    if ((subset & ~atom) == 0) {
      return -std::numeric_limits<double>::infinity();
    }
  }
  double value = g.constant;
  for (std::size_t t = 0; t < g.subsets.size(); ++t) {
    if ((g.subsets[t] & ~atom) == 0) {
      value += g.weights[t];
    }
  }
  return value - g.count_cost[static_cast<std::size_t>(std::popcount(atom))];
}

// Bound on the rounding error of the sums the search makes in doubles: an operation count from the
// subset sizes and counts, times the unit roundoff 2^-53, times the largest magnitudes involved.
double SearchErrorBound(const SubsetPolynomial& g) {
  double absolute = std::abs(g.constant);
  double largest_subset = 1.0;
  for (std::size_t t = 0; t < g.subsets.size(); ++t) {
    absolute += std::abs(g.weights[t]);
    largest_subset = std::max(largest_subset, static_cast<double>(std::popcount(g.subsets[t])));
  }
  double largest_cost = 0.0;
  for (const double cost : g.count_cost) {
    largest_cost = std::max(largest_cost, std::abs(cost));
  }
  const double steps = 8.0 * (largest_subset * largest_subset + 1.0) *
                       (static_cast<double>(g.subsets.size()) + g.n + 4.0);
  return steps * std::ldexp(1.0, -53) * (absolute + largest_cost);
}

namespace {

// A branch: the events fixed in (ones) and out (zeros), the weight of the subsets inside the
// ones, and for each free event its weight alone (lone) and its shares of the positive weights
// of the larger subsets of free events it lies in (shares), the dead subsets (meeting a zero)
// left out.
struct Branch {
  WideAtom ones = 0;
  WideAtom zeros = 0;
  double base = 0.0;
  std::array<double, kMostSearchEvents> lone{};
  std::array<double, kMostSearchEvents> shares{};
};

class Searcher {
 public:
  Searcher(const SubsetPolynomial& g, const SearchLimits& limits)
      : g_(g),
        limits_(limits),
        holding_(static_cast<std::size_t>(g.n)),
        forbidden_holding_(static_cast<std::size_t>(g.n)) {
    // A shift by 64 is undefined, so all 64 events take the full mask directly.
    all_ = g.n == 64 ? ~WideAtom{0} : (WideAtom{1} << g.n) - 1;
    for (std::size_t t = 0; t < g.subsets.size(); ++t) {
      for (WideAtom rest = g.subsets[t]; rest != 0; rest &= rest - 1) {
        holding_[static_cast<std::size_t>(std::countr_zero(rest))].push_back(t);
      }
    }
    for (const WideAtom subset : g.forbidden) {
      for (WideAtom rest = subset; rest != 0; rest &= rest - 1) {
        forbidden_holding_[static_cast<std::size_t>(std::countr_zero(rest))].push_back(subset);
      }
    }
    // Each level fixes at least one event and moves the slot on by at most three, so 3n+6 slots
    // cover the deepest path.
    branches_.resize(3 * static_cast<std::size_t>(g.n) + 6);
  }

  AtomSearch Run() {
    Branch& root = branches_[0];
    root.base = g_.constant;
    for (std::size_t t = 0; t < g_.subsets.size(); ++t) {
      const WideAtom subset = g_.subsets[t];
      const int size = std::popcount(subset);
      // Single events go to lone whatever their sign. A larger subset is split evenly among its
      // events only when positive, since a negative one can only lower the value and the bound may
      // leave it out.
      if (size == 1) {
        root.lone[static_cast<std::size_t>(std::countr_zero(subset))] += g_.weights[t];
      } else if (g_.weights[t] > 0) {
        for (WideAtom rest = subset; rest != 0; rest &= rest - 1) {
          root.shares[static_cast<std::size_t>(std::countr_zero(rest))] += g_.weights[t] / size;
        }
      }
    }
    // Forbidden single events can never be in, so they are fixed out before the search starts.
    for (const WideAtom subset : g_.forbidden) {
      if (std::popcount(subset) == 1 && (root.zeros & subset) == 0) {
        FixOutInPlace(root, static_cast<std::size_t>(std::countr_zero(subset)));
      }
    }
    // The empty atom is checked here, because each child the search makes is only checked when an
    // event is fixed in.
    Consider(0, root.base - g_.count_cost[0]);
    Visit(0);
    result_.complete = !aborted_;
    // With the search complete this is the threshold or the best value found. After an abort it
    // also covers the largest bound left unexplored.
    result_.most = std::max(limits_.threshold, cover_);
    if (!found_.empty()) {
      result_.most = std::max(result_.most, found_.front().second);
    }
    result_.found = std::move(found_);
    return std::move(result_);
  }

 private:
  // Below this, atoms are not wanted: the threshold, or the worst of the best found once there
  // are as many as asked.
  double Level() const {
    // found_ is kept in descending order of value, so its back is the weakest kept atom.
    return found_.size() < limits_.most_found ? limits_.threshold : found_.back().second;
  }

  void Consider(WideAtom atom, double value) {
    // Values must be strictly above the level, which also rejects NaN. Example: found values [5,
    // 3] with room for two and a new 4: the level is 3, the 3 is dropped, and the 4 goes after the
    // 5.
    if (!(value > Level()) || (limits_.confirm && !limits_.confirm(atom))) {
      return;
    }
    if (found_.size() == limits_.most_found) {
      found_.pop_back();
    }
    const auto place =
        std::find_if(found_.begin(), found_.end(), [&](const auto& f) { return f.second < value; });
    found_.insert(place, {atom, value});
  }

  // Choosing j free events gains at most the j largest gains, since each positive subset's shares
  // add up to its weight only when all its events are in. The best over j of that sum less
  // count_cost is therefore an upper bound for every atom in the branch. Forbidden subsets are
  // ignored here, which can only raise the bound.
  double Bound(const Branch& b, WideAtom free) {
    gains_.clear();
    for (WideAtom rest = free; rest != 0; rest &= rest - 1) {
      const auto i = static_cast<std::size_t>(std::countr_zero(rest));
      gains_.push_back(b.lone[i] + b.shares[i]);
    }
    std::sort(gains_.begin(), gains_.end(), std::greater<>());
    std::size_t count = static_cast<std::size_t>(std::popcount(b.ones));
    double sum = b.base;
    double best = sum - g_.count_cost[count];
    for (const double gain : gains_) {
      sum += gain;
      best = std::max(best, sum - g_.count_cost[++count]);
    }
    return best;
  }

  void FixIn(const Branch& b, std::size_t event, Branch& into) const {
    into = b;
    const WideAtom bit = WideAtom{1} << event;
    const WideAtom free = all_ & ~(b.ones | b.zeros);
    for (const std::size_t t : holding_[event]) {
      const WideAtom subset = g_.subsets[t];
      if ((subset & b.zeros) != 0) {
        continue;
      }
      const WideAtom left = subset & free;
      const int count = std::popcount(left);
      const double weight = g_.weights[t];
      // The event was the subset's last free member, so the whole subset now lies in the ones.
      if (count == 1) {
        into.base += weight;
        continue;
      }
      const WideAtom rest = left & ~bit;
      const double share = weight > 0 ? weight / count : 0.0;
      // One free member remains, so the full weight, negative or not, moves into that member's
      // lone in place of its share.
      if (count == 2) {
        const auto other = static_cast<std::size_t>(std::countr_zero(rest));
        into.shares[other] -= share;
        into.lone[other] += weight;
        continue;
      }
      // The remaining members' shares rise. Example: weight 6 over 3 free events gives shares of
      // 2; fixing one in raises the other two to 3 each.
      const double next = weight > 0 ? weight / (count - 1) : 0.0;
      for (WideAtom r = rest; r != 0; r &= r - 1) {
        const auto other = static_cast<std::size_t>(std::countr_zero(r));
        into.shares[other] += next - share;
      }
    }
    into.ones |= bit;
    // A forbidden subset whose events are all in but one: that one is out. No forbidden subset
    // ever lies wholly in the ones.
    for (const WideAtom subset : forbidden_holding_[event]) {
      const WideAtom rest = subset & ~into.ones;
      if ((subset & into.zeros) == 0 && std::popcount(rest) == 1) {
        FixOutInPlace(into, static_cast<std::size_t>(std::countr_zero(rest)));
      }
    }
  }

  void FixOut(const Branch& b, std::size_t event, Branch& into) const {
    into = b;
    FixOutInPlace(into, event);
  }

  void FixOutInPlace(Branch& b, std::size_t event) const {
    const WideAtom bit = WideAtom{1} << event;
    const WideAtom free = all_ & ~(b.ones | b.zeros);
    for (const std::size_t t : holding_[event]) {
      const WideAtom subset = g_.subsets[t];
      const double weight = g_.weights[t];
      // Meeting this zero kills the subset, so the shares it gave the other free members are taken
      // back. Negative or already dead subsets gave none.
      if ((subset & b.zeros) != 0 || weight <= 0) {
        continue;
      }
      const WideAtom left = subset & free;
      const int count = std::popcount(left);
      if (count < 2) {
        continue;
      }
      const double share = weight / count;
      for (WideAtom r = left & ~bit; r != 0; r &= r - 1) {
        b.shares[static_cast<std::size_t>(std::countr_zero(r))] -= share;
      }
    }
    b.zeros |= bit;
  }

  // The branch at `slot`; its two children go to the slots two and three places on, which the
  // first one's own children then pass, so that the second is still there when its turn comes.
  void Visit(std::size_t slot) {
    const Branch& b = branches_[slot];
    // The clock is read only every 256 nodes to keep its cost small.
    if (++result_.nodes % 256 == 0 && Passed(limits_.deadline)) {
      aborted_ = true;
    }
    const WideAtom free = all_ & ~(b.ones | b.zeros);
    // The leaf's atom was already considered when its event was fixed in, or it equals its
    // parent's atom.
    if (free == 0) {
      return;
    }
    const double bound = Bound(b, free);
    if (aborted_) {
      // The bound is recorded in cover_ so that the result's most still bounds every atom not
      // searched.
      cover_ = std::max(cover_, bound);
      return;
    }
    if (!(bound > Level())) {
      return;
    }
    // The settle callback may close a branch whose bound is close above the level, checking it by
    // other means.
    if (limits_.settle && bound <= Level() + limits_.settle_within &&
        limits_.settle(b.ones, b.zeros)) {
      return;
    }
    std::size_t event = 0;
    double best_gain = -std::numeric_limits<double>::infinity();
    // Branching on the event with the largest gain tends to separate the strong atoms first. The
    // in child goes first when that gain is positive.
    for (WideAtom rest = free; rest != 0; rest &= rest - 1) {
      const auto i = static_cast<std::size_t>(std::countr_zero(rest));
      if (b.lone[i] + b.shares[i] > best_gain) {
        best_gain = b.lone[i] + b.shares[i];
        event = i;
      }
    }
    const std::size_t in = slot + 2;
    const std::size_t out = slot + 3;
    FixIn(b, event, branches_[in]);
    FixOut(b, event, branches_[out]);
    const Branch& with = branches_[in];
    const auto in_first = best_gain > 0;
    for (int k = 0; k < 2 && !aborted_; ++k) {
      if ((k == 0) == in_first) {
        // Only the in child adds a new atom. The out child keeps its parent's ones.
        Consider(with.ones,
                 with.base - g_.count_cost[static_cast<std::size_t>(std::popcount(with.ones))]);
        Visit(in);
      } else {
        Visit(out);
      }
    }
    if (aborted_) {
      // An aborted child leaves part of this branch unsearched, so the branch's own bound is kept
      // as well.
      cover_ = std::max(cover_, bound);
    }
  }

  const SubsetPolynomial& g_;
  const SearchLimits& limits_;
  WideAtom all_ = 0;
  std::vector<std::vector<std::size_t>> holding_;         // for each event, the subsets holding it
  std::vector<std::vector<WideAtom>> forbidden_holding_;  // and the forbidden ones holding it
  std::vector<Branch> branches_;                          // two a level, reused
  std::vector<double> gains_;
  std::vector<std::pair<WideAtom, double>> found_;
  double cover_ = -std::numeric_limits<double>::infinity();
  bool aborted_ = false;
  AtomSearch result_;
};

}  // namespace

AtomSearch SearchAtoms(const SubsetPolynomial& g, const SearchLimits& limits) {
  return Searcher(g, limits).Run();
}

}  // namespace unionbound::atoms
