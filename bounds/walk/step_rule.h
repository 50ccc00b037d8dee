#pragma once

// One step of a variant of the walk: a function of the basis alone.

#include <cstdint>

#include "bounds/walk/basic_values.h"
#include "bounds/walk/basis_rules.h"

namespace unionbound {
namespace bound_walk_detail {

// Where one step of the walk leads from a basis: to the next basis, or to the walk's end
// (kOptimal or kInfeasible) when it does not move.
struct Step {
  bool moved = false;
  SolveEnd end = SolveEnd::kOptimal;
  IndexVector next;
  std::int32_t leaving = basis_rules::kNone;  // the position left, when it moved
  std::int32_t entering = basis_rules::kNone;
};

// The step of one variant of the walk on given columns and moments: a function of the basis
// alone, so that a stretch of the walk can be walked again.
template <class Number, class Columns>
struct StepRule {
  const Columns& columns;
  const SequenceOf<Number>& mu;
  NumeratorOf<Number> numerator;
  basis_rules::Variant variant;
  std::int32_t n;

  Step operator()(const IndexVector& basis) const {
    using namespace basis_rules;
    Step step;
    const std::int32_t p =
        LeavingPosition(BasisNodes(columns, basis), mu, variant.first_tested, numerator);
    if (p == kNone) {
      return step;
    }
    const EnteringRule rule = p % 2 == 1 ? variant.odd_position : variant.even_position;
    const std::int32_t e = EnteringSubscript(basis, p, rule, n);
    if (e == kNone) {
      step.end = SolveEnd::kInfeasible;
      return step;
    }
    step.moved = true;
    step.next = ChangeBasis(basis, p, e);
    step.leaving = p;
    step.entering = e;
    return step;
  }
};

}  // namespace bound_walk_detail
}  // namespace unionbound
