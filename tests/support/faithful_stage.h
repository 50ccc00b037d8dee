#pragma once

// The interactive program's computation on moments given directly, as its whole run makes it: the
// library's Method::kFaithfulDouble, with what the program says of it written out.

#include <cstdint>

#include "api/faithful_bounds.h"
#include "apps/unionbound/bound_stage.h"

namespace unionbound::testing {

inline Bounds ComputeBounds(std::int32_t n, std::int32_t m, const Vector& S,
                            const SequenceOf<Rational>* exact_S = nullptr,
                            WalkStride stride = WalkStride::kJumps) {
  Bounds bounds = FaithfulBoundsOf(n, Vector(S.begin(), S.begin() + m + 1), exact_S, stride);
  WriteSolveMessages(bounds);
  return bounds;
}

}  // namespace unionbound::testing
