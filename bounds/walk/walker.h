#pragma once

// One walk over the bases, by single steps or across runs in jumps.

#include <cstdint>
#include <deque>
#include <utility>

#include "bounds/walk/run_jumps.h"

namespace unionbound {
namespace bound_walk_detail {

template <class Columns>
inline constexpr bool kUnionColumns = false;
template <class Number>
inline constexpr bool kUnionColumns<UnionColumns<Number>> = true;

// One walk over the bases, from a first basis on: where it stands, and how many changes it
// makes next in a row. The single steps are taken one at a time; with `jumps`, a run already
// seen to go on for some changes is crossed as far as JumpLength certifies it. The changes
// certified ahead stay known after a move that stops short of them, so two walks can keep in
// step (LocateFirstRepeat).
template <class Number, class Columns>
class Walker {
 public:
  Walker(const StepRule<Number, Columns>& step, const SequenceOf<Number>& mu, bool jumps,
         IndexVector first)
      : step_(step), mu_(mu), jumps_(jumps), basis_(std::move(first)) {}

  const IndexVector& basis() const { return basis_; }

  // How many changes of one run the walk makes from here in a row, as far as known: at least 1
  // while it goes on, 0 where it ends (end() tells how).
  std::int64_t Ahead() {
    if (certified_ > 0) {
      return certified_;
    }
    const Step& next = StepAhead(0);
    if (!next.moved) {
      return 0;
    }
    certified_ = 1;
    if (!jumps_) {
      return certified_;
    }
    run_ = basis_rules::RunOf(basis_, next.leaving, next.entering, step_.n);
    if (run_.length < std::max(kShortestJump, patience_ + 2)) {
      return certified_;
    }
    // A jump that stopped short of a run's end for a doubt about rounding is tried again on that
    // run (known by its block and where the block ends up) only after twice as many single
    // steps as the last wait, so that a stretch where rounding decides costs single steps and a
    // few jumps' tests, not a jump's tests every few steps.
    const RunEnd run_end{run_.first, run_.last, run_.shift,
                         basis_[static_cast<std::size_t>(run_.first)] + run_.shift * run_.length};
    if (run_end != doubtful_) {
      wait_ = kShortestJump;
    } else if (moved_ < retry_at_) {
      return certified_;
    }
    // A jump's exact tests pay off only on a run that is already seen to go on. The changes seen
    // are the walk's own, and are made in one move where the run ends before a jump is tried.
    std::int64_t seen = 1;
    while (seen <= patience_) {
      const Step& later = StepAhead(static_cast<std::size_t>(seen));
      if (!later.moved || basis_rules::StepsAlong(basis_, run_, later.next) != seen + 1) {
        certified_ = seen;
        return certified_;
      }
      ++seen;
    }
    certified_ =
        std::max(seen, JumpLength(mu_, basis_, step_.variant.first_tested, next.leaving, run_));
    if (certified_ < run_.length) {
      doubtful_ = run_end;
      retry_at_ = moved_ + certified_ + wait_;
      wait_ *= 2;
    }
    // Where runs go on a little beyond the steps seen, as where the walk changes two positions
    // by turns, jumps cost more than they save: the walk waits longer before the next.
    const std::int64_t gain = certified_ - seen;
    if (gain < patience_) {
      patience_ = std::min(2 * patience_, kMostStepsBeforeJump);
    } else if (gain > 16 * patience_) {
      patience_ = std::max(patience_ / 2, kStepsBeforeJump);
    }
    return certified_;
  }

  // How the walk ends where it stands, once Ahead() is 0.
  SolveEnd end() { return StepAhead(0).end; }

  // Moves on by `changes`, 1 .. Ahead().
  void Move(std::int64_t changes) {
    from_.swap(basis_);
    moved_run_ = run_;
    last_move_ = changes;
    if (ahead_.size() >= static_cast<std::size_t>(changes)) {
      basis_ = std::move(ahead_[static_cast<std::size_t>(changes - 1)].next);
      ahead_.erase(ahead_.begin(), ahead_.begin() + changes);
    } else {
      basis_ = basis_rules::ShiftedBasis(from_, run_, changes);
      ahead_.clear();
    }
    certified_ -= changes;
    moved_ += changes;
  }

  // The last move: the basis it started from, its run (for a move of more than one change) and
  // its changes.
  const IndexVector& from() const { return from_; }
  const basis_rules::Run& moved_run() const { return moved_run_; }
  std::int64_t last_move() const { return last_move_; }

  // The basis one change before where the walk stands, after a move.
  IndexVector OneBack() const {
    return last_move_ == 1 ? from_ : basis_rules::ShiftedBasis(from_, moved_run_, last_move_ - 1);
  }

 private:
  // The single steps from basis_ on that were already taken to see whether a run goes on:
  // ahead_[i] leaves the basis i steps along the walk from basis_.
  const Step& StepAhead(std::size_t i) {
    while (ahead_.size() <= i) {
      ahead_.push_back(step_(ahead_.empty() ? basis_ : ahead_.back().next));
    }
    return ahead_[i];
  }

  const StepRule<Number, Columns>& step_;
  const SequenceOf<Number>& mu_;
  bool jumps_;
  IndexVector basis_;
  std::deque<Step> ahead_;
  basis_rules::Run run_;
  std::int64_t certified_ = 0;
  std::int64_t moved_ = 0;
  IndexVector from_;
  basis_rules::Run moved_run_;
  std::int64_t last_move_ = 0;
  struct RunEnd {
    std::int32_t first = 0;
    std::int32_t last = -1;
    std::int32_t shift = 0;
    std::int64_t subscript = -1;  // of position `first` at the run's end
    bool operator==(const RunEnd&) const = default;
  };
  RunEnd doubtful_;
  std::int64_t retry_at_ = 0;
  std::int64_t wait_ = kShortestJump;
  std::int64_t patience_ = kStepsBeforeJump;
};

}  // namespace bound_walk_detail
}  // namespace unionbound
