/*
 * Gives the double form of WalkToBound by passing its arguments to the template for double.
 */
#include "bounds/walk/bound_solver.h"

namespace unionbound {
BoundWalk WalkToBound(Goal goal, const Vector& c, const Vector& z, const Vector& mu,
                      NumeratorKernel numerator, const IndexVector* start) {
  return WalkToBound<double>(goal, c, z, mu, numerator, start);
}

}  // namespace unionbound
