/*
 * Solves both bounds of a question after cutting the moments to orders 0 .. min(m, n), with a note
 * when orders above n were given. SolveQuestion finds each side exactly with ExactBoundOf and
 * times each call on its own. SolveByOrder repeats this for every prefix S_0 .. S_k and can add
 * the classical bounds of that order. SolveUnionChecked walks both sides in double precision and,
 * when exact moments are given, checks each walk exactly against one exact program that the first
 * side builds and the second reuses.
 */
#include "bounds/solve_question.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "bounds/classical_bounds.h"
#include "bounds/common/clock.h"
#include "bounds/walk/sharp_bounds.h"

namespace unionbound {
namespace {

// Gives a single note only when there are more orders than events, since those orders are dropped;
// otherwise it gives no notes.
std::vector<std::string> OrderNotes(std::int32_t n, std::int32_t m) {
  if (m > n) {
    return {OrdersAboveEventsNote(n, m)};
  }
  return {};
}

ExactBound TimedExactBound(Side side, const Question& question, std::int32_t n,
                           const SequenceOf<Rational>& S, WalkStride stride) {
  // The time is read from a monotonic clock and covers only this one call, so changes to the wall
  // clock do not affect it.
  const auto start = std::chrono::steady_clock::now();
  ExactBound bound = ExactBoundOf(side, question, n, S, stride);
  bound.seconds = SecondsSince(start);
  return bound;
}

// One side: the double walk, then its exact check when the exact program is given; the exact
// program is formed once, inside the first side's time.
CheckedSide CheckedSideOf(Side side, const UnionProgramOf<double>& program,
                          const SequenceOf<Rational>* exact_S, std::int32_t n,
                          std::optional<UnionProgramOf<Rational>>& exact_program,
                          WalkStride stride) {
  CheckedSide bound;
  const std::int32_t start = ElapsedMilliseconds();
  bound.walk = WalkToSharpBound<double>(side, program, nullptr, stride);
  // The walk's own result is what gets shown, unless an exact check below replaces it.
  bound.shown = bound.walk.result;
  bound.shown_end = bound.walk.end;
  if (exact_S != nullptr) {
    // The exact program is built only on the first side's call and kept through the reference, so
    // the upper side reuses it and the build time counts toward the lower side.
    if (!exact_program) {
      exact_program = UnionProgram<Rational>(n, *exact_S);
    }
    bound.checked = CheckSharpBound(side, bound.walk, *exact_program, stride);
    bound.shown = bound.checked->shown.result;
    bound.shown_end = bound.checked->shown.end;
  }
  // Time is counted in whole milliseconds, so a side that finishes in under one millisecond can
  // report 0 seconds.
  bound.seconds = static_cast<double>(ElapsedMilliseconds() - start) * 0.001;
  return bound;
}

}  // namespace

std::int32_t UsedOrder(std::int32_t n, std::int32_t m) {
  return std::min(m, n);
}

QuestionBounds SolveQuestion(const Question& question, std::int32_t n,
                             const SequenceOf<Rational>& S, WalkStride stride) {
  const auto m = static_cast<std::int32_t>(S.size()) - 1;
  QuestionBounds bounds;
  bounds.order = UsedOrder(n, m);
  bounds.notes = OrderNotes(n, m);
  // For example, n = 3 with S_0 .. S_5 gives order 3, one note, and passes on only S_0 .. S_3.
  const SequenceOf<Rational> used(S.begin(), S.begin() + bounds.order + 1);
  bounds.lower = TimedExactBound(Side::kLower, question, n, used, stride);
  bounds.upper = TimedExactBound(Side::kUpper, question, n, used, stride);
  return bounds;
}

std::vector<OrderBounds> SolveByOrder(const Question& question, std::int32_t n,
                                      const SequenceOf<Rational>& S, bool classical) {
  const auto order = UsedOrder(n, static_cast<std::int32_t>(S.size()) - 1);
  const bool shown = classical && question.the_union;
  const SequenceOf<Rational> bonferroni = shown ? BonferroniSums(S) : SequenceOf<Rational>{};
  std::vector<OrderBounds> rows;
  for (std::int32_t k = 1; k <= order; ++k) {
    // Each row uses only S_0 .. S_k and the default stride.
    QuestionBounds sharp =
        SolveQuestion(question, n, SequenceOf<Rational>(S.begin(), S.begin() + k + 1));
    OrderBounds row;
    row.k = k;
    row.lower = std::move(sharp.lower);
    row.upper = std::move(sharp.upper);
    row.classical = shown;
    if (shown) {
      row.bonferroni = NearestDouble(bonferroni[static_cast<std::size_t>(k)]);
      // These two classical bounds read S_1 and S_2, so they start at k = 2.
      if (k >= 2) {
        row.dawson_sankoff_lower = NearestDouble(DawsonSankoffLower(S[1], S[2], n));
        row.kwerel_upper = NearestDouble(KwerelUpper(S[1], S[2], n));
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

CheckedUnionBounds SolveUnionChecked(std::int32_t n, const Vector& S,
                                     const SequenceOf<Rational>* exact_S, WalkStride stride) {
  const auto m = static_cast<std::int32_t>(S.size()) - 1;
  CheckedUnionBounds bounds;
  bounds.order = UsedOrder(n, m);
  bounds.notes = OrderNotes(n, m);
  const UnionProgramOf<double> program =
      UnionProgram<double>(n, Vector(S.begin(), S.begin() + bounds.order + 1));
  std::optional<SequenceOf<Rational>> exact_orders;
  if (exact_S != nullptr) {
    exact_orders.emplace(exact_S->begin(), exact_S->begin() + bounds.order + 1);
  }
  std::optional<UnionProgramOf<Rational>> exact_program;
  // A null pointer tells each side to skip the exact check.
  const SequenceOf<Rational>* exact = exact_orders ? &*exact_orders : nullptr;
  bounds.lower = CheckedSideOf(Side::kLower, program, exact, n, exact_program, stride);
  bounds.upper = CheckedSideOf(Side::kUpper, program, exact, n, exact_program, stride);
  // If either side's check finds that no distribution fits, the whole result is marked.
  for (const CheckedSide* side : {&bounds.lower, &bounds.upper}) {
    if (side->checked && side->checked->check == BoundCheck::kNoDistribution) {
      bounds.fits_no_distribution = true;
    }
  }
  return bounds;
}

}  // namespace unionbound
