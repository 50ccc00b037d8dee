#include "api/faithful_bounds.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

#include "bounds/exact_check.h"
#include "bounds/moment_problem.h"
#include "bounds/solve_question.h"
#include "bounds/walk/routine_messages.h"
#include "input/input_limits.h"
#include "input/probability_input.h"
#include "input/read_messages.h"
#include "moments/binomial.h"
#include "numeric/rounded_decimal.h"

namespace unionbound {
namespace {

const char* Name(Side side) {
  return side == Side::kLower ? "lower" : "upper";
}

// Doubles as the program has always shown them on standard error: 17 significant digits.
std::string Digits17(double x) {
  std::ostringstream text;
  text.precision(17);
  text << x;
  return text.str();
}

// Without the exact check: a basic solution with a negative entry, or a value outside [0, 1],
// means that the moments belong to no probability distribution, or that rounding spoiled the
// solve; either way the figure is not a bound. Empty when neither shows.
std::string NotABoundWarning(Side side, const BoundResult& bound) {
  if (bound.basis.empty()) {
    return "";
  }
  const auto negative = std::find_if(bound.solution.begin(), bound.solution.end(),
                                     [](double x) { return !(x >= 0.0); });
  const bool outside = !(bound.value >= 0.0 && bound.value <= 1.0);
  if (negative == bound.solution.end() && !outside) {
    return "";
  }
  std::string text = "warning: ";
  if (negative != bound.solution.end()) {
    const auto position = static_cast<std::size_t>(negative - bound.solution.begin());
    text += "the " + std::string(Name(side)) + " bound's basic solution has the entry " +
            Digits17(*negative) + " at subscript " + std::to_string(bound.basis[position]);
  } else {
    text += "the " + std::string(Name(side)) + " bound " + Digits17(bound.value) +
            " lies outside [0, 1]";
  }
  return text +
         ": the moments fit no probability distribution, or rounding spoiled the solve; the "
         "figure is not a bound";
}

// Why the double walk's own bound was not shown.
std::string ExactFindNote(Side side, const BoundWalk& double_walk, const Rational& exact) {
  std::string text = "the double-precision walk for the " + std::string(Name(side)) + " bound ";
  if (double_walk.end != SolveEnd::kOptimal) {
    text +=
        double_walk.end == SolveEnd::kRepeated ? "repeated a basis" : "found no feasible solution";
  } else {
    const double value = double_walk.result.value;
    text += "drifted to " + Digits17(value);
    // A not-a-number or an infinity has no exact value to measure the drift by.
    if (std::isfinite(value)) {
      text += ", " + RoundedDecimal(abs(Rational(value) - exact), 2) + " from the exact optimum";
    }
    if (!(value >= 0.0 && value <= 1.0)) {
      text += std::string(std::isfinite(value) ? " and" : ",") + " outside [0, 1]";
    }
  }
  return text + "; the bound shown was found in exact arithmetic";
}

// Where the double walk failed on both sides in the same way and the exact walk found both
// bounds: one note for the two, since nothing is wrong with the answer. Empty otherwise.
std::string BothFoundExactlyNote(const CheckedSide& lower, const CheckedSide& upper) {
  const auto failed = [](const CheckedSide& side) {
    return side.checked && side.checked->check == BoundCheck::kFoundExactly &&
           side.walk.end != SolveEnd::kOptimal;
  };
  if (!failed(lower) || !failed(upper) || lower.walk.end != upper.walk.end) {
    return "";
  }
  return std::string("note: the double-precision walk ") +
         (lower.walk.end == SolveEnd::kRepeated ? "repeated a basis"
                                                : "found no feasible solution") +
         " on both sides; the bounds shown were found in exact arithmetic";
}

// What the check of one side says, or the warning of an unchecked bound.
std::vector<std::string> CheckNotes(Side side, const CheckedSide& bound) {
  std::string note;
  if (!bound.checked) {
    note = NotABoundWarning(side, bound.walk.result);
  } else if (bound.checked->check == BoundCheck::kFoundExactly) {
    note = ExactFindNote(side, bound.walk, bound.checked->exact.result.value);
  } else if (bound.checked->check == BoundCheck::kUndecided) {
    note = "the exact check of the " + std::string(Name(side)) +
           " bound found no answer; the bound shown is unchecked";
  }
  return note.empty() ? std::vector<std::string>{} : std::vector<std::string>{note};
}

Bound FaithfulBound(Side side, const CheckedSide& checked) {
  Bound bound;
  const BoundResult& shown = checked.shown;
  bound.value = shown.value;
  bound.basis.assign(shown.basis.begin(), shown.basis.end());
  bound.solution.assign(shown.solution.begin(), shown.solution.end());
  bound.seconds = checked.seconds;
  bound.basis_changes =
      checked.checked ? checked.checked->shown.basis_changes : checked.walk.basis_changes;
  const bool no_distribution =
      checked.checked && checked.checked->check == BoundCheck::kNoDistribution;
  bound.found = !no_distribution && !shown.basis.empty();
  bound.status = no_distribution ? Status::kInfeasible
                 : bound.found   ? Status::kOptimal
                                 : Status::kUndecided;
  if (bound.found && checked.checked && checked.checked->check != BoundCheck::kUndecided) {
    bound.fraction = checked.checked->exact.result.value.get_str();
  }
  bound.routine_messages = LinSolveMessages(checked.walk.solve);
  bound.end_message = EndMessage(checked.shown_end);
  bound.notes = CheckNotes(side, checked);
  return bound;
}

std::vector<std::string> Fractions(const SequenceOf<Rational>& values) {
  std::vector<std::string> fractions;
  for (const Rational& x : values) {
    fractions.push_back(x.get_str());
  }
  return fractions;
}

}  // namespace

Bounds FaithfulBoundsOf(std::int32_t n, const Vector& S, const SequenceOf<Rational>* exact_S,
                        WalkStride stride) {
  const CheckedUnionBounds checked = SolveUnionChecked(n, S, exact_S, stride);
  Bounds bounds;
  bounds.n = n;
  bounds.m = static_cast<std::int32_t>(S.size()) - 1;
  bounds.S.assign(S.begin(), S.end());
  if (exact_S != nullptr) {
    bounds.S_fractions = Fractions(*exact_S);
  }
  bounds.notes = checked.notes;
  bounds.lower = FaithfulBound(Side::kLower, checked.lower);
  bounds.upper = FaithfulBound(Side::kUpper, checked.upper);
  if (const std::string note = BothFoundExactlyNote(checked.lower, checked.upper); !note.empty()) {
    // Said once both sides are done, where the upper bound's note stood.
    bounds.lower.notes.clear();
    bounds.upper.notes = {note};
  }
  return bounds;
}

Bounds FaithfulBoundsOfFile(const std::string& path, std::int32_t n, std::int32_t m,
                            const Options& options) {
  if (const std::string problem = SizeProblem(n, m, kLargestFaithfulOrder); !problem.empty()) {
    throw Error(problem);
  }
  std::vector<std::string> notes;
  // The reader's thread count is said first, as the program says it before it reads.
  if (const ThreadSetting threads = ReaderThreads(); !threads.refusal.empty()) {
    notes.push_back("warning: " + threads.refusal);
  }
  const ProbabilityRead read = ReadMomentBlocks(path, n, m, options.progress);
  ReadMessages messages = ReadWarnings(path, read, n, m);
  notes.insert(notes.end(), messages.warnings.begin(), messages.warnings.end());
  if (!messages.refusal.empty()) {
    throw Error(messages.refusal, Error::Cause::kInput, std::move(notes));
  }
  Vector S{1.0};
  S.insert(S.end(), read.block_sums.begin(), read.block_sums.end());
  // The exact check takes the block sums of the numbers as written, read in the same pass;
  // without them the bounds go unchecked.
  SequenceOf<Rational> exact_S{Rational(1)};
  exact_S.insert(exact_S.end(), read.exact_block_sums.begin(), read.exact_block_sums.end());
  if (!read.exact) {
    notes.push_back("note: the bounds were not checked in exact arithmetic: " + read.exact_problem);
  }
  Bounds bounds = FaithfulBoundsOf(n, S, read.exact ? &exact_S : nullptr);
  notes.insert(notes.end(), bounds.notes.begin(), bounds.notes.end());
  bounds.notes = std::move(notes);
  bounds.read_whole = read.end == ReadEnd::kCount;
  bounds.not_read_whole_reason = NotReadWholeReason(path, read, ProbabilityCount(n, m));
  if (const std::string impossible = ImpossibleData(path, read); !impossible.empty()) {
    // The values shown stay what the walk gave, as for any data that fit no distribution; the
    // status and the report's line say that they are no bounds.
    bounds.lower.status = Status::kInfeasible;
    bounds.upper.status = Status::kInfeasible;
    bounds.no_distribution_reason = impossible;
  } else if (bounds.lower.status == Status::kInfeasible ||
             bounds.upper.status == Status::kInfeasible) {
    const auto order = static_cast<std::size_t>(std::min(n, m)) + 1;
    bounds.no_distribution_reason = FirstImprobableNumber(path, read);
    if (bounds.no_distribution_reason.empty()) {
      bounds.no_distribution_reason =
          EvidentMomentProblem(n, SequenceOf<Rational>(exact_S.begin(), exact_S.begin() + order));
    }
  }
  return bounds;
}

}  // namespace unionbound
