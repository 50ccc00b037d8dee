#pragma once

// The questions the solvers' tests ask, made as the library makes them from its table: the
// values of X each counts.

#include <cstdint>
#include <string>

#include "bounds/common/question.h"

namespace unionbound::testing {

// The kinds the tests go through; each with R.
enum class Asked { kAtLeast, kExactly };

inline Question AskedQuestion(Asked kind, std::int32_t r) {
  return kind == Asked::kAtLeast ? Question{r, kToN, false} : Question{r, r, false};
}

// "P(X>=2)", "P(X=3)", "P(X>=1)" for the union.
inline std::string QuestionName(const Question& question) {
  if (question.last == kToN) {
    return "P(X>=" + std::to_string(question.first) + ")";
  }
  if (question.first == question.last) {
    return "P(X=" + std::to_string(question.first) + ")";
  }
  return "P(" + std::to_string(question.first) + "<=X<=" + std::to_string(question.last) + ")";
}

}  // namespace unionbound::testing
