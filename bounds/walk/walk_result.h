#pragma once

// How a walk over bases ended, what it found, and how it moves.

#include <cstdint>
#include <string>

#include "bounds/common/solve_end.h"
#include "bounds/walk/bound_result.h"
#include "numeric/lin_solve.h"
#include "numeric/types.h"

namespace unionbound {

// One solver call with how it ended and how many basis changes it made.
template <class Number>
struct BoundWalkOf {
  BoundResultOf<Number> result;
  SolveEnd end = SolveEnd::kRefused;
  std::int64_t basis_changes = 0;
  // The moves that made them up to the end (or to where a repeat was seen): one a change with
  // single steps, one a run where the walk jumped across it.
  std::int64_t moves = 0;
  // The basis the walk stood on when it ended, found or not: a later walk can start there.
  IndexVector last_basis;
  // The linear solve of the optimal basis (only double walks solve one).
  LinSolveStatus solve;
  // Why the inputs were refused (end kRefused); empty otherwise.
  std::string refusal;
  // The walk stopped after the moves it was allowed, short of its end: `last_basis` is where
  // it stood, and nothing else is decided.
  bool stopped = false;
  // The walk set out from a basis computed near the optimum, not from the side's start basis
  // (see ExactSharpBound): `basis_changes` counts the changes from there.
  bool started_near_optimum = false;
};

using BoundWalk = BoundWalkOf<double>;

// How a walk on the union's columns moves: one basis change at a time, or across a run of equal
// changes at once (see bound_walk_detail::JumpLength). Both end the same way on the same basis,
// with the same value, and count the same basis changes, a jump each change it crosses; the
// single steps are the reference.
enum class WalkStride { kOneStep, kJumps };

// The numerator of a basic value: NodePolyMoment, or its listed reference form for comparison.
template <class Number>
using NumeratorOf = Number (*)(const SequenceOf<Number>& a, const SequenceOf<Number>& z,
                               std::int32_t c);

using NumeratorKernel = NumeratorOf<double>;

}  // namespace unionbound
