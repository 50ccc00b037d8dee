#pragma once

// The simplex method in doubles on the program over the atoms, whose basis the exact pivots
// (bounds/atoms/atom_exact_simplex.h) then prove. Internal to the bounds.

#include <cstdint>
#include <memory>
#include <vector>

#include "bounds/atoms/atom_columns.h"
#include "bounds/common/clock.h"

namespace unionbound::atoms {

// Revised, with the inverse of the basis held dense. Only the atoms priced out so far take part
// in each step; when none of them improves, all 2^n atoms are priced at once and the best are
// added. The atoms brought in stay from one run to the next.
class FloatSimplex {
 public:
  explicit FloatSimplex(const AtomData& data);
  ~FloatSimplex();
  FloatSimplex(const FloatSimplex&) = delete;
  FloatSimplex& operator=(const FloatSimplex&) = delete;

  // The basis it ends on, optimal in doubles unless the steps ran out; the start when that
  // cannot be factored. Each phase first runs on data mixed with a ten-thousandth of those of
  // a distribution of random positive weight on every atom: still feasible, and no longer
  // degenerate, so that the primal steps make progress instead of wandering among bases of one
  // vertex. The true data follow, with dual steps to mend the basic values the mixture moved
  // below 0 and primal steps to finish. Where that ends on a basis that is not feasible, the
  // steps run again on the true data alone, as do every later run's.
  std::vector<Column> Run(const Objective& objective, const std::vector<Column>& start,
                          std::int64_t& basis_changes);

  // From a basis that is dual feasible for the objective on the true data (every reduced cost at
  // or above 0): dual steps, each pricing all 2^n atoms, until the basic values are all at or
  // above 0, then the steps of Run on the true data. No first phase. The costs are moved by a
  // millionth for the dual steps, which would otherwise tie on most steps; the steps after take
  // the move off.
  std::vector<Column> RunDual(const Objective& objective, const std::vector<Column>& start,
                              std::int64_t& basis_changes);

  // From a basis feasible on the true data: primal steps on data moved so that each basic value
  // of the start is a ten-thousandth larger (still feasible, no longer degenerate), then the
  // steps of Run on the true data.
  std::vector<Column> RunFeasible(const Objective& objective, const std::vector<Column>& start,
                                  std::int64_t& basis_changes);

  // Whether the last run ended on a basis the doubles take for feasible: its artificial
  // columns (of either phase) at 0 and its atoms at or above 0, within the tolerance.
  bool Feasible() const;

  // The steps of every run stop at the deadline, on whatever basis they reached.
  void SetDeadline(const Deadline& deadline);

 private:
  class State;
  std::unique_ptr<State> state_;
};

}  // namespace unionbound::atoms
