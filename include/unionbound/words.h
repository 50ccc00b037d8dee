#pragma once

// The words of the results that are not numbers: which end of an interval a bound is, and how its
// computation ended, each with its name as the JSON and the Python results spell it. The
// library's insides take their sides from here too.

namespace unionbound {

// The lower or the upper end of an interval of bounds.
enum class Side { kLower, kUpper };

inline const char* to_string(Side side) {
  return side == Side::kLower ? "lower" : "upper";
}

// How the computation of a bound ended.
enum class Status {
  kOptimal,     // the bound was found
  kInfeasible,  // no distribution has the data: no bound exists
  kUndecided,   // Method::kFaithfulDouble: no bound was shown and nothing was proved
  kTimeLimit,   // the time limit ran out first: the bound holds but is not proved the optimum
};

inline const char* to_string(Status status) {
  switch (status) {
    case Status::kInfeasible:
      return "infeasible";
    case Status::kUndecided:
      return "undecided";
    case Status::kTimeLimit:
      return "time_limit";
    case Status::kOptimal:
      break;
  }
  return "optimal";
}

}  // namespace unionbound
