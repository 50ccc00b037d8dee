#pragma once

// How a solve ended, one word for every solver: the union's walk, the general moment program and
// the programs over the atoms.

namespace unionbound {

enum class SolveEnd {
  kOptimal,           // the bound was found and proved
  kInfeasible,        // no distribution has the data (the walk's "no feasible solution")
  kRepeated,          // the walk came back to a basis it had left ("the basis changes repeat")
  kRefused,           // inputs outside the solver's requirements; nothing was solved
  kStartNotFeasible,  // the start basis given is not feasible in exact arithmetic
  kStartSingular,     // the start given is not a basis
  kGaveUp,            // the time allowed ran out
  kBrokeDown,         // the doubles lost their digits: a basis that would not factor, or no
                      // leaving row where one must be
};

// The one-word name of an end for reports: "optimal", "infeasible", "repeated", "refused",
// "start not feasible", "start singular", "gave up", "broke down".
const char* to_string(SolveEnd end);

// The line the interactive program writes on standard output for a walk that ended this way
// (without its line end); empty for the ends it writes none for.
const char* EndMessage(SolveEnd end);

}  // namespace unionbound
