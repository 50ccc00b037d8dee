#include "bounds/atoms/atom_program.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "bounds/atoms/atom_columns.h"
#include "bounds/atoms/atom_exact_simplex.h"
#include "bounds/atoms/atom_float_simplex.h"
#include "bounds/atoms/given_subsets.h"
#include "bounds/common/clock.h"
#include "numeric/number_text.h"

namespace unionbound {
namespace {

using atoms::ArtificialBasis;
using atoms::AtomData;
using atoms::Column;
using atoms::Counted;
using atoms::ExactRun;
using atoms::ExactSimplex;
using atoms::FloatSimplex;
using atoms::GivenAtomsBasis;
using atoms::GivenAtomsDualFeasible;
using atoms::LowerOrderBasis;
using atoms::LowerOrderDualFeasible;
using atoms::MakeData;
using atoms::Objective;

// The events of a bit mask, event i (from 0) at bit i.
EventList EventsOf(std::uint32_t subset) {
  EventList events;
  for (std::int32_t i = 0; i < 32; ++i) {
    if ((subset >> i) & 1U) {
      events.push_back(i);
    }
  }
  return events;
}

// One bound from the exact run's solution.
AtomBound BoundOf(const AtomData& data, const ExactRun& run) {
  AtomBound bound;
  bound.status = SolveEnd::kOptimal;
  const mpz_class denominator = run.x.denominator * data.scale;
  for (std::size_t k = 0; k < data.size(); ++k) {
    const Column column = run.basic[k];
    if (column >= data.atoms() || run.x.numerators[k] == 0) {
      continue;
    }
    Rational probability(run.x.numerators[k], denominator);
    probability.canonicalize();
    const auto atom = static_cast<std::uint32_t>(column);
    if (Counted(data.question, atom)) {
      bound.value += probability;
    }
    bound.distribution.emplace_back(atom, std::move(probability));
  }
  std::sort(bound.distribution.begin(), bound.distribution.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return bound;
}

// The exact run from `start` (the doubles' basis), and from `fallback` (the artificial basis)
// where `start` is no basis in exact arithmetic. A start that is a basis but not feasible is
// mended by the run itself.
ExactRun ExactFrom(const AtomData& data, const Objective& objective,
                   const std::vector<Column>& start, const std::vector<Column>& fallback,
                   std::int64_t& basis_changes, const Deadline& deadline) {
  ExactRun run = ExactSimplex(data, objective, start, basis_changes, deadline);
  if (run.end == SolveEnd::kStartSingular && start != fallback) {
    run = ExactSimplex(data, objective, fallback, basis_changes, deadline);
  }
  return run;
}

std::string NoDistribution(const AtomData& data) {
  return "the probabilities given fit no distribution of the " + std::to_string(data.n) +
         " events, though those of any " + std::to_string(std::min(data.order, 3)) + " of them do";
}

std::string GaveUpOr(const ExactRun& run, const char* fault) {
  return run.end == SolveEnd::kGaveUp ? "no optimum was proved within the time allowed"
                                      : std::string(fault);
}

AtomInterval Infeasible(std::string reason) {
  AtomInterval interval;
  interval.no_distribution_reason = std::move(reason);
  return interval;
}

AtomInterval GaveUp(std::string why) {
  AtomInterval interval;
  interval.gave_up = std::move(why);
  return interval;
}

// The end of a run that did not find its bound: the data proved to fit nothing, or no answer.
AtomInterval Unsolved(const AtomData& data, const ExactRun& run) {
  return run.end == SolveEnd::kInfeasible
             ? Infeasible(NoDistribution(data))
             : GaveUp(GaveUpOr(run, "the exact simplex found no basis"));
}

// Whether dual steps pay beside the steps from the artificial basis. Each dual step spreads a
// row over all 2^n atoms (a subset-sum transform) and passes over them, each step from the
// artificial basis is a pivot of the dense inverse (rows^2); but the dual steps are few, a
// handful a row, where the first phase's steps are tens a row and grow faster than the rows.
// Measured: with three orders the dual steps win at every n (n = 20: 37 s, where the first phase
// had not ended in 15 minutes); with two, where a pass costs up to about 24 pivots (n = 14:
// 0.16 s against 0.22 s, where a pass costs 20; n = 16, where it costs 56, took twice as long
// and n = 20 twenty times).
bool DualStepsPay(const AtomData& data) {
  const auto rows = static_cast<double>(data.size());
  return data.order >= 3 ||
         static_cast<double>(data.n) * static_cast<double>(data.atoms()) <= 24.0 * rows * rows;
}

// A dual feasible basis for the goal that needs no first phase, or none: the given atoms, or
// those of one order fewer.
std::vector<Column> DualStart(const AtomData& data, Goal goal) {
  const auto has = [goal](const std::vector<Goal>& goals) {
    return std::find(goals.begin(), goals.end(), goal) != goals.end();
  };
  if (has(GivenAtomsDualFeasible(data))) {
    return GivenAtomsBasis(data);
  }
  if (has(LowerOrderDualFeasible(data))) {
    return LowerOrderBasis(data);
  }
  return {};
}

// The doubles' basis for the smallest value from the artificial basis: their first phase, then
// their second where the first ends feasible. The artificial basis without the doubles.
std::vector<Column> FloatLowest(const AtomData& data, FloatSimplex& simplex, bool floats,
                                std::int64_t& basis_changes) {
  std::vector<Column> guess = ArtificialBasis(data);
  if (floats) {
    guess = simplex.Run(Objective{true, Goal::kMinimum}, guess, basis_changes);
    if (simplex.Feasible()) {
      guess = simplex.Run(Objective{false, Goal::kMinimum}, guess, basis_changes);
    }
  }
  return guess;
}

// The smallest value from the artificial basis: the doubles' two phases, then their basis
// proved (and mended) exactly.
ExactRun TwoPhases(const AtomData& data, FloatSimplex& simplex, bool floats,
                   std::int64_t& basis_changes, const Deadline& deadline) {
  const std::vector<Column> guess = FloatLowest(data, simplex, floats, basis_changes);
  return ExactFrom(data, Objective{false, Goal::kMinimum}, guess, ArtificialBasis(data),
                   basis_changes, deadline);
}

// y . b / (the sum of |y_i| over the rows of intersections): for duals y with y . a <= 0 for
// every atom's column a, no distribution gives each intersection its value to within less.
Rational ToleranceNeeded(const AtomData& data, const IntegerSolution& y) {
  mpz_class gain = 0;
  mpz_class spread = 0;
  for (std::size_t row = 0; row < data.size(); ++row) {
    gain += y.numerators[row] * data.b_scaled[row];
    if (row > 0) {
      spread += abs(y.numerators[row]);
    }
  }
  if (spread == 0) {
    return Rational(0);
  }
  Rational needed(gain, spread * data.scale);
  needed.canonicalize();
  return needed;
}

// Both bounds where each value is known to within the data's tolerance: the doubles solve the
// values as given (whether or not they fit), and the exact pivots set out from their bases with
// every slack halfway, at the value given.
AtomInterval ToleranceInterval(const AtomData& data, FloatSimplex& simplex, bool floats,
                               const std::string& tolerance_words, const Deadline& deadline) {
  AtomInterval interval;
  std::vector<Column> guess;
  for (const Goal goal : {Goal::kMinimum, Goal::kMaximum}) {
    const auto start = std::chrono::steady_clock::now();
    std::int64_t basis_changes = 0;
    const Objective objective{false, goal};
    if (goal == Goal::kMinimum) {
      guess = FloatLowest(data, simplex, floats, basis_changes);
    } else if (floats) {
      guess = simplex.Run(objective, guess, basis_changes);
    }
    const ExactRun run =
        ExactFrom(data, objective, guess, ArtificialBasis(data), basis_changes, deadline);
    if (run.end == SolveEnd::kInfeasible) {
      return Infeasible("the probabilities given fit no distribution of the " +
                        std::to_string(data.n) + " events even when each is moved by up to " +
                        tolerance_words);
    }
    if (run.end != SolveEnd::kOptimal) {
      return Unsolved(data, run);
    }
    AtomBound& bound = interval[goal == Goal::kMinimum ? Side::kLower : Side::kUpper];
    bound = BoundOf(data, run);
    bound.basis_changes = basis_changes;
    bound.seconds = SecondsSince(start);
  }
  return interval;
}

// Every intersection given: the distribution over the atoms is the Moebius inversion of the
// intersections, one point.
AtomInterval FromEveryOrder(const Question& question, std::int32_t n,
                            const std::vector<Rational>& values) {
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::uint32_t> subsets = SubsetsInFileOrder(n, n);
  mpz_class scale = 1;
  for (const Rational& value : values) {
    scale = lcm(scale, value.get_den());
  }
  std::vector<mpz_class> atoms(std::size_t{1} << n);
  atoms[0] = scale;
  for (std::size_t i = 0; i < subsets.size(); ++i) {
    atoms[subsets[i]] = values[i].get_num() * (scale / values[i].get_den());
  }
  // From the probability that the events of T all occur to that that exactly they occur.
  for (std::int32_t bit = 0; bit < n; ++bit) {
    const std::size_t step = std::size_t{1} << bit;
    for (std::size_t atom = 0; atom < atoms.size(); ++atom) {
      if ((atom & step) == 0) {
        atoms[atom] -= atoms[atom | step];
      }
    }
  }
  std::vector<std::uint32_t> order = {0};
  order.insert(order.end(), subsets.begin(), subsets.end());
  const std::uint32_t all = static_cast<std::uint32_t>(atoms.size() - 1);
  AtomBound bound;
  bound.status = SolveEnd::kOptimal;
  for (const std::uint32_t atom : order) {
    Rational probability(atoms[atom], scale);
    probability.canonicalize();
    if (probability < 0) {
      return Infeasible("the probabilities given for all " + std::to_string(n) +
                        " events fit no distribution: the probability that " +
                        AtomWords(EventsOf(all), atom) + " would be " + ShortestText(probability));
    }
    if (probability == 0) {
      continue;
    }
    if (Counted(question, atom)) {
      bound.value += probability;
    }
    bound.distribution.emplace_back(atom, std::move(probability));
  }
  std::sort(bound.distribution.begin(), bound.distribution.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  bound.seconds = SecondsSince(start);
  AtomInterval interval;
  interval.lower = bound;
  interval.upper = std::move(bound);
  return interval;
}

}  // namespace

std::string EventWords(std::uint32_t subset) {
  return EventNumbers(EventsOf(subset));
}

std::string AtomProgramLimit(std::int32_t n, std::int32_t m) {
  if (n > kMostAtomEvents) {
    return "the bounds from every intersection take n up to " + std::to_string(kMostAtomEvents) +
           " (2^n atoms), not n=" + std::to_string(n);
  }
  if (m >= n) {
    return "";
  }
  const auto rows = static_cast<std::int64_t>(SubsetsInFileOrder(n, m).size()) + 1;
  if (rows > kMostAtomRows) {
    return "the bounds from every intersection take at most " + std::to_string(kMostAtomRows) +
           " intersections (with the empty one) unless every order is given; n=" +
           std::to_string(n) + ", m=" + std::to_string(m) + " give " + std::to_string(rows);
  }
  return "";
}

std::string AtomToleranceLimit(std::int32_t n, std::int32_t m) {
  if (std::string limit = AtomProgramLimit(n, m); !limit.empty() || m < n) {
    return limit;
  }
  const auto rows = static_cast<std::int64_t>(SubsetsInFileOrder(n, n).size()) + 1;
  if (rows > kMostAtomRows) {
    return "the bounds from every intersection known to a tolerance take at most " +
           std::to_string(kMostAtomRows) + " intersections (with the empty one); every order of " +
           std::to_string(n) + " events gives " + std::to_string(rows);
  }
  return "";
}

Rational SmallestTolerance(std::int32_t n, std::int32_t m, const std::vector<Rational>& values,
                           AtomMethod method, double time_limit) {
  const Deadline deadline = DeadlineAfter(time_limit);
  if (n < 0 || m < 0 || !AtomToleranceLimit(n, m).empty()) {
    throw std::invalid_argument(AtomToleranceLimit(n, m));
  }
  const std::int32_t order = std::min(m, n);
  if (values.size() != SubsetsInFileOrder(n, order).size()) {
    throw std::invalid_argument("one value for each intersection of up to m events is needed");
  }
  const Objective feasible{true, Goal::kMinimum};
  AtomData data = MakeData(kUnion, n, order, values);
  std::vector<Column> basis = ArtificialBasis(data);
  std::int64_t basis_changes = 0;
  if (method == AtomMethod::kFloatThenExact) {
    FloatSimplex simplex(data);
    simplex.SetDeadline(deadline);
    basis = simplex.Run(feasible, basis, basis_changes);
  }
  ExactRun run = ExactFrom(data, feasible, basis, ArtificialBasis(data), basis_changes, deadline);
  // Each proof that nothing fits gives a tolerance that is needed; the next run allows that
  // much, and either fits (the smallest, then) or proves a larger one needed (Dinkelbach's
  // steps on the ratio, each from the last basis).
  Rational needed(0);
  while (run.end == SolveEnd::kInfeasible) {
    const Rational next = ToleranceNeeded(data, run.y);
    if (next <= needed) {
      throw std::logic_error("the tolerance needed did not grow");
    }
    needed = next;
    std::vector<Column> last = run.basic;
    data = MakeData(kUnion, n, order, values, needed);
    run = ExactFrom(data, feasible, last, ArtificialBasis(data), basis_changes, deadline);
  }
  if (run.end != SolveEnd::kOptimal) {
    return Rational(-1);
  }
  return needed;
}

AtomInterval SolveAtomInterval(const Question& question, std::int32_t n, std::int32_t m,
                               const std::vector<Rational>& values, AtomMethod method,
                               const Rational& tolerance, double time_limit) {
  const Deadline deadline = DeadlineAfter(time_limit);
  if (n < 0 || m < 0 || !AtomProgramLimit(n, m).empty()) {
    throw std::invalid_argument(AtomProgramLimit(n, m));
  }
  if (tolerance > 0 && !AtomToleranceLimit(n, m).empty()) {
    throw std::invalid_argument(AtomToleranceLimit(n, m));
  }
  const std::int32_t order = std::min(m, n);
  if (values.size() != SubsetsInFileOrder(n, order).size()) {
    throw std::invalid_argument("one value for each intersection of up to m events is needed");
  }
  const bool floats = method == AtomMethod::kFloatThenExact;
  if (tolerance > 0) {
    const AtomData data = MakeData(question, n, order, values, tolerance);
    FloatSimplex simplex(data);
    simplex.SetDeadline(deadline);
    return ToleranceInterval(data, simplex, floats, ShortestText(tolerance), deadline);
  }
  if (std::string reason = FirstLocalInconsistency(n, order, values); !reason.empty()) {
    return Infeasible(std::move(reason));
  }
  if (order >= n) {
    return FromEveryOrder(question, n, values);
  }
  const AtomData data = MakeData(question, n, order, values);
  FloatSimplex simplex(data);
  simplex.SetDeadline(deadline);
  AtomInterval interval;

  // The first side: dual steps from the given atoms' basis where it is dual feasible and they
  // pay, the smallest first where it has a start of its own too (from the basis of one order
  // fewer); otherwise (or where the basis they end on is not proved optimal) the two phases from
  // the artificial basis. The other side, after a dual start, by dual steps from its own start
  // where it has one; else (or where those end on no proved optimum) from the first side's
  // optimum. A first side at the question's own limit (the smallest 1, the largest 0) settles
  // the other: the same distribution.
  auto start = std::chrono::steady_clock::now();
  std::int64_t basis_changes = 0;
  ExactRun first_run;
  Goal first_goal = Goal::kMinimum;
  const std::vector<Goal> dual_goals = GivenAtomsDualFeasible(data);
  const bool dual_start = floats && !dual_goals.empty() && DualStepsPay(data);
  if (dual_start) {
    first_goal = DualStart(data, Goal::kMinimum).empty() ? dual_goals.front() : Goal::kMinimum;
    const Objective objective{false, first_goal};
    const std::vector<Column> guess =
        simplex.RunDual(objective, DualStart(data, first_goal), basis_changes);
    // Dual steps that broke down leave a basis far from feasible, which the exact pivots would
    // mend one slow step at a time: the two phases start afresh instead.
    if (simplex.Feasible()) {
      first_run = ExactSimplex(data, objective, guess, basis_changes, deadline);
    }
  }
  const bool from_dual_start = first_run.end == SolveEnd::kOptimal;
  if (first_run.end == SolveEnd::kInfeasible) {
    return Unsolved(data, first_run);
  }
  if (!from_dual_start) {
    first_goal = Goal::kMinimum;
    first_run = TwoPhases(data, simplex, floats, basis_changes, deadline);
    if (first_run.end != SolveEnd::kOptimal) {
      return Unsolved(data, first_run);
    }
  }
  AtomBound& first_bound = interval[first_goal == Goal::kMinimum ? Side::kLower : Side::kUpper];
  first_bound = BoundOf(data, first_run);
  first_bound.basis_changes = basis_changes;
  first_bound.seconds = SecondsSince(start);
  if (first_bound.value == (first_goal == Goal::kMinimum ? 1 : 0)) {
    // No distribution counts more than all of it, or less than none of it.
    AtomBound& other = interval[first_goal == Goal::kMinimum ? Side::kUpper : Side::kLower];
    other = first_bound;
    other.basis_changes = 0;
    other.seconds = 0.0;
    return interval;
  }

  start = std::chrono::steady_clock::now();
  std::int64_t second_basis_changes = 0;
  const Goal second_goal = first_goal == Goal::kMinimum ? Goal::kMaximum : Goal::kMinimum;
  const Objective second_objective{false, second_goal};
  ExactRun second_run;
  if (const std::vector<Column> second_start = DualStart(data, second_goal);
      from_dual_start && !second_start.empty()) {
    const std::vector<Column> guess =
        simplex.RunDual(second_objective, second_start, second_basis_changes);
    if (simplex.Feasible()) {
      second_run = ExactSimplex(data, second_objective, guess, second_basis_changes, deadline);
    }
  }
  if (from_dual_start && second_run.end != SolveEnd::kOptimal) {
    const std::vector<Column> guess =
        simplex.RunFeasible(second_objective, first_run.basic, second_basis_changes);
    second_run = ExactSimplex(data, second_objective, guess, second_basis_changes, deadline);
  }
  if (second_run.end != SolveEnd::kOptimal) {
    const std::vector<Column> guess =
        floats ? simplex.Run(second_objective, first_run.basic, second_basis_changes)
               : first_run.basic;
    second_run =
        ExactFrom(data, second_objective, guess, first_run.basic, second_basis_changes, deadline);
  }
  if (second_run.end != SolveEnd::kOptimal) {
    return Unsolved(data, second_run);
  }
  AtomBound& second_bound = interval[second_goal == Goal::kMinimum ? Side::kLower : Side::kUpper];
  second_bound = BoundOf(data, second_run);
  second_bound.basis_changes = second_basis_changes;
  second_bound.seconds = SecondsSince(start);
  return interval;
}

}  // namespace unionbound
