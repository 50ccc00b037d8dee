#pragma once

// A lower and an upper bound of one kind, the pair every solver returns.

#include "unionbound/words.h"

namespace unionbound {

template <class T>
struct Interval {
  T lower{};
  T upper{};

  T& operator[](Side side) { return side == Side::kLower ? lower : upper; }
  const T& operator[](Side side) const { return side == Side::kLower ? lower : upper; }
};

}  // namespace unionbound
