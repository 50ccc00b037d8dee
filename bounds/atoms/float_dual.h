#pragma once

// The dual steps of the simplex in doubles on the program over the atoms: while a basic value
// lies below 0, a row leaves and the atom that keeps every reduced cost at or above 0 enters.
// Internal to the bounds.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bounds/atoms/atom_columns.h"
#include "bounds/atoms/float_tableau.h"

namespace unionbound::atoms {

class FloatDualSteps {
 public:
  explicit FloatDualSteps(FloatTableau& tableau) : tableau_(tableau) {}

  // Dual steps while a basic value lies below 0 (or an artificial one of the second phase away
  // from 0), at most `most_steps`; whether any was taken.
  bool Run(const Objective& objective, std::int64_t& basis_changes, std::size_t most_steps);

  // The steep steps of a run from a dual start: the leaving row by the dual steepest edge, the
  // entering atom from all 2^n by Harris's test, each reduced cost kept through the pivots, and
  // the inverse made afresh more often where the doubles lose their digits. Off again by
  // StopSteep, which forgets what they kept.
  void StartSteep();
  void StopSteep();
  // The steep steps stopped where the doubles lost their digits.
  bool broke_down() const { return broke_down_; }

 private:
  Column WorkingFirstEntering(const Objective& objective, std::size_t r, double sign,
                              const std::vector<double>& y) const;
  Column SteepEntering(const Objective& objective, std::size_t r, double sign,
                       const std::vector<double>& y);
  void MoveReduced(Column entering);
  // Whether reduced_ holds the reduced costs of the basis, kept since the last inversion.
  bool ReducedKept() const {
    return !reduced_.empty() && reduced_inversion_ == tableau_.inversions;
  }

  FloatTableau& tableau_;
  bool steep_ = false;
  bool broke_down_ = false;
  std::vector<double> reduced_;         // of every atom, kept through the steep steps' pivots
  std::int64_t reduced_inversion_ = 0;  // the inversion they were worked out after
  std::vector<double> row_spread_;      // the leaving row times every atom's column
  std::vector<double> last_spread_;     // the same for the step before
  double moved_by_ = 0.0;               // how far reduced_ has yet to move along last_spread_
  std::size_t moved_atom_ = 0;          // the atom that entered on that step
  std::vector<double> part_bounds_;     // SteepEntering's least ratio in each part
  std::vector<std::vector<std::size_t>> part_candidates_;  // and the atoms within it
  // Pivots between fresh inversions in the steep dual steps: at most 128 (with one every 697,
  // n = 16 with three orders lost its digits within 250 pivots of one), fewer after each loss,
  // down to the least.
  std::int64_t steep_refresh_ = 0;
};

}  // namespace unionbound::atoms
