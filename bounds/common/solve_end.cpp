/*
 * Maps each SolveEnd to the word reports show and to the line the interactive program writes for
 * it.
 */
#include "bounds/common/solve_end.h"

namespace unionbound {

const char* to_string(SolveEnd end) {
  switch (end) {
    case SolveEnd::kOptimal:
      return "optimal";
    case SolveEnd::kInfeasible:
      return "infeasible";
    case SolveEnd::kRepeated:
      return "repeated";
    case SolveEnd::kRefused:
      return "refused";
    case SolveEnd::kStartNotFeasible:
      return "start not feasible";
    case SolveEnd::kStartSingular:
      return "start singular";
    case SolveEnd::kBrokeDown:
      return "broke down";
    case SolveEnd::kGaveUp:
      // Breaking to the return after the switch also gives "gave up" for any value outside the
      // named ends, so every path returns a string.
      break;
  }
  return "gave up";
}

const char* EndMessage(SolveEnd end) {
  switch (end) {
    case SolveEnd::kInfeasible:
      return "no feasible solution";
    case SolveEnd::kRepeated:
      return "the basis changes repeat; no bound found";
    // Every other end, optimal included, gets the empty message, meaning no line is written.
    default:
      break;
  }
  return "";
}

}  // namespace unionbound
