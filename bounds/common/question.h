#pragma once

// The words every solver shares: which side of an interval, which goal, and what is bounded, as
// the values of X that it counts.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "unionbound/words.h"

namespace unionbound {

// The goal of a linear program, another thing: for odd order the union's lower bound is the
// maximum of its walk's program.
enum class Goal { kMinimum, kMaximum };

// `last` for "up to n", whatever n is.
inline constexpr std::int32_t kToN = std::numeric_limits<std::int32_t>::max();

// What is bounded: P(first <= X <= last), X the number of the n events that occur. The library
// makes one of each kind of question it offers (include/unionbound/questions.h).
struct Question {
  std::int32_t first = 1;
  std::int32_t last = kToN;
  // Asked as the union, not as "at least 1": solved by the union's own walk over bases of a
  // fixed shape, and bounded by the classical bounds too.
  bool the_union = true;
};

inline constexpr Question kUnion{};

// Whether X = x is counted.
inline bool Counts(const Question& question, std::int32_t x) {
  return x >= question.first && x <= question.last;
}

// The last value counted among 0 .. n.
inline std::int32_t LastCounted(const Question& question, std::int32_t n) {
  return std::min(question.last, n);
}

}  // namespace unionbound
