#pragma once

// What the interactive program says of its computation beside the report.

#include "unionbound/unionbound.h"

namespace unionbound {

// The notes of a computation by Method::kFaithfulDouble in the order the program has always
// written them: Bounds::notes on standard error, then for each side the lines of its numerical
// routines on standard output and the notes of its exact check on standard error, then each
// walk's end line ("no feasible solution") on standard output.
void WriteSolveMessages(const Bounds& bounds);

// The exact check found that no distribution has the data: no value shown is a bound.
bool FitsNoDistribution(const Bounds& bounds);

}  // namespace unionbound
