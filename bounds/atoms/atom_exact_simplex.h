#pragma once

// Exact pivots on the program over the atoms: a basis solved by p-adic lifting, checked to be a
// distribution and priced against all 2^n atoms in exact arithmetic. Internal to the bounds.

#include <cstdint>
#include <vector>

#include "bounds/atoms/atom_columns.h"
#include "bounds/common/clock.h"
#include "bounds/common/solve_end.h"
#include "numeric/modular_solve.h"

namespace unionbound::atoms {

struct ExactRun {
  SolveEnd end = SolveEnd::kStartSingular;
  std::vector<Column> basic;
  IntegerSolution x;  // the basic solution times data.scale (kOptimal, kInfeasible)
  IntegerSolution y;  // kInfeasible: the duals that prove it (y . a <= 0 for every atom)
};

// The simplex method in exact arithmetic from a basis: the most improving atom enters (as the
// doubles price it) while the steps move, and after a run of steps that move nothing, Bland's
// rules (the first improving atom enters; of the rows tied in the ratio test, the one of the
// least column leaves), which cannot cycle, until one moves. Each pivot solves its basis afresh
// by p-adic lifting. A start that is not feasible (an atom below 0, an artificial column off 0,
// a slack outside its range: the doubles' basis on data they cannot tell from degenerate) is
// mended first, by steps that lower the sum of the values off their bounds; where none can, the
// data fit no distribution (`kInfeasible`, proved by the duals of those steps). The first phase
// ends as soon as its basis is feasible. Where the data are known to a tolerance, each slack
// outside the basis starts halfway (the value given) and then sits at an end of its range.
//
// Each pivot solves its basis afresh and prices all 2^n atoms: from the basis of the doubles only
// a few are needed, but data the doubles cannot tell from degenerate may need thousands, each of
// milliseconds. A run still going at the deadline ends `kGaveUp`.
ExactRun ExactSimplex(const AtomData& data, const Objective& objective, std::vector<Column> basic,
                      std::int64_t& basis_changes, const Deadline& deadline = Deadline::max());

}  // namespace unionbound::atoms
