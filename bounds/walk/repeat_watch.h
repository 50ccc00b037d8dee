#pragma once

// A walk's repeated basis, found with two bases held however long the walk (Brent's method).

#include <cstdint>
#include <utility>

#include "bounds/walk/walker.h"

namespace unionbound {
namespace bound_walk_detail {

// Rounding can turn a zero basic value negative and lead the walk back to a basis it has left.
// The step is a function of the basis, so the walk then runs round a cycle for ever; Brent's
// method finds the cycle with two bases held, however long the walk: `saved` stays put while
// the walk goes up to `power` changes on, then moves to the walk's basis as `power` doubles, so
// that once both are on the cycle the walk meets `saved` again. It counts single changes: a
// jump is watched as the changes it crosses, so that a cycle is found after the same change,
// with the same length, as by single steps.
class RepeatWatch {
 public:
  explicit RepeatWatch(IndexVector first) : saved_(std::move(first)) {}

  // After the walker's last move: whether it met the saved basis on the way (it then stands on
  // it, as far as cycle() tells).
  template <class Walk>
  bool Met(const Walk& walker) {
    if (walker.last_move() == 1) {
      return Step(walker.basis());
    }
    return Jump(walker.from(), walker.moved_run(), walker.last_move());
  }

  // Once met: the changes from the saved basis round to it, the cycle's length.
  std::int64_t cycle() const { return since_saved_; }

 private:
  bool Step(const IndexVector& basis) {
    ++since_saved_;
    if (basis == saved_) {
      return true;
    }
    if (since_saved_ == power_) {
      saved_ = basis;
      power_ *= 2;
      since_saved_ = 0;
    }
    return false;
  }

  // The changes 1 .. `changes` of `run` from `from`, each as Step would take it.
  bool Jump(const IndexVector& from, const basis_rules::Run& run, std::int64_t changes) {
    std::int64_t done = 0;
    for (;;) {
      const std::int64_t save_at = done + (power_ - since_saved_);
      const std::int64_t hit = basis_rules::StepsAlong(from, run, saved_);
      if (hit > done && hit <= std::min(changes, save_at)) {
        since_saved_ += hit - done;
        return true;
      }
      if (save_at > changes) {
        since_saved_ += changes - done;
        return false;
      }
      done = save_at;
      saved_ = basis_rules::ShiftedBasis(from, run, done);
      power_ *= 2;
      since_saved_ = 0;
    }
  }

  IndexVector saved_;
  std::int64_t power_ = 1;
  std::int64_t since_saved_ = 0;
};

// Where a walk from `first` that comes back to a basis does so first: the number of basis
// changes up to the first basis that repeats one visited before, and the basis the walk stood
// on just before it. `cycle` is the length of the cycle, which every basis on it returns to
// after exactly that many changes; the tail before the cycle is found by walking two copies of
// the walk `cycle` changes apart until they meet, so that nothing grows with the walk's length.
// The copies, walkers from `first` made by `make_walker` (see Walker), keep in step across
// jumps: both move by the changes known for both. They cannot meet inside such a stretch: after
// meeting they would move alike, and two walks that move alike before as well stay apart.
struct FirstRepeat {
  std::int64_t basis_changes = 0;
  IndexVector last_basis;
};

template <class MakeWalker>
FirstRepeat LocateFirstRepeat(const MakeWalker& make_walker, std::int64_t cycle) {
  auto behind = make_walker();
  auto ahead = make_walker();
  for (std::int64_t left = cycle; left > 0;) {
    const std::int64_t changes = std::min(ahead.Ahead(), left);
    ahead.Move(changes);
    left -= changes;
  }
  std::int64_t tail = 0;
  while (behind.basis() != ahead.basis()) {
    // The copy behind is judged first, as with single steps only.
    const std::int64_t behind_changes = behind.Ahead();
    const std::int64_t changes = std::min(behind_changes, ahead.Ahead());
    behind.Move(changes);
    ahead.Move(changes);
    tail += changes;
  }
  return {tail + cycle, ahead.OneBack()};
}

}  // namespace bound_walk_detail
}  // namespace unionbound
