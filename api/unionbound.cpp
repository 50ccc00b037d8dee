#include "unionbound/unionbound.h"

#include "api/bounds_of_data.h"
#include "api/faithful_bounds.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "bounds/atoms/atom_program.h"
#include "bounds/classical_bounds.h"
#include "bounds/common/question.h"
#include "bounds/intersections/intersection_bounds.h"
#include "bounds/moment_problem.h"
#include "bounds/solve_question.h"
#include "input/exact_decimal.h"
#include "input/input_limits.h"
#include "input/moment_data.h"
#include "input/probability_input.h"
#include "input/read_messages.h"
#include "moments/binomial.h"
#include "moments/file_subsets.h"
#include "numeric/exact_number.h"
#include "numeric/number_text.h"

namespace unionbound {
namespace {

// The name with each space replaced: "at least" as "at-least" or "at_least".
std::string Spelled(const char* name, char space) {
  std::string spelled = name;
  std::replace(spelled.begin(), spelled.end(), ' ', space);
  return spelled;
}

// The name as the C++ helper that makes it: "at least" as "AtLeast".
std::string HelperName(const char* name) {
  std::string helper;
  bool word_start = true;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c == ' ') {
      word_start = true;
      continue;
    }
    helper += word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
    word_start = false;
  }
  return helper;
}

std::int32_t EndValue(CountEnd end, std::int32_t r) {
  switch (end) {
    case CountEnd::kZero:
      return 0;
    case CountEnd::kOne:
      return 1;
    case CountEnd::kR:
      return r;
    case CountEnd::kN:
      break;
  }
  return kToN;
}

// The refusal of a count below 0, named as the caller names it.
void CheckCount(const char* name, std::int32_t value) {
  if (value < 0) {
    throw Error(std::string(name) + " must be a whole number from 0 to 2147483647, not " +
                std::to_string(value));
  }
}

// The internal question of a public one: the values of X its row counts; an r outside 1 .. n is
// refused.
Question QuestionOf(const Probability& probability, std::int32_t n) {
  const QuestionKind& row = RowOf(probability.kind);
  if (!TakesR(row)) {
    return {EndValue(row.first, 1), EndValue(row.last, 1), true};
  }
  if (probability.r < 1 || probability.r > n) {
    throw Error(HelperName(row.name) + "(" + std::to_string(probability.r) +
                "): r must be a whole number from 1 to n=" + std::to_string(n));
  }
  return {EndValue(row.first, probability.r), EndValue(row.last, probability.r), false};
}

// Method::kFaithfulDouble is the interactive program's computation: the union from a file, with
// nothing more asked.
void CheckMethod(const Options& options, bool from_file) {
  if (options.method != Method::kFaithfulDouble) {
    return;
  }
  if (!from_file) {
    throw Error(
        "Method::kFaithfulDouble reads a file of intersection probabilities "
        "(SharpBoundsFromFile)");
  }
  if (TakesR(RowOf(options.probability.kind)) || options.by_order || options.classical ||
      options.individual) {
    throw Error(
        "Method::kFaithfulDouble bounds the union alone, without by_order, classical or "
        "individual");
  }
}

MomentData FileData(const std::string& path, std::int32_t n, std::int32_t m,
                    const Options& options) {
  CheckCount("n", n);
  CheckCount("m", m);
  // Too many numbers for any run is a fault of n and m, not of the file.
  if (const std::string problem = SizeProblem(n, m, std::numeric_limits<std::int32_t>::max());
      !problem.empty()) {
    throw Error(problem);
  }
  if (options.individual) {
    if (const std::string problem = KeptValuesProblem(n, m, PhysicalMemoryBytes());
        !problem.empty()) {
      throw Error(problem);
    }
  }
  FileReading how;
  how.keep_pairs = options.classical;
  how.keep_values = options.individual;
  how.accept_short = options.accept_short;
  how.progress = options.progress;
  MomentData data = MomentsOfFile(path, n, m, how);
  // The reader's thread count is said first, as the programs say it before they read.
  if (const ThreadSetting threads = ReaderThreads(); !threads.refusal.empty()) {
    data.warnings.insert(data.warnings.begin(), "warning: " + threads.refusal);
  }
  return UsableData(std::move(data));
}

std::vector<std::string> Fractions(const SequenceOf<Rational>& values) {
  std::vector<std::string> fractions;
  for (const Rational& x : values) {
    fractions.push_back(x.get_str());
  }
  return fractions;
}

std::vector<double> NearestDoubles(const SequenceOf<Rational>& values) {
  std::vector<double> doubles;
  for (const Rational& x : values) {
    doubles.push_back(NearestDouble(x));
  }
  return doubles;
}

Bound BoundOf(const ExactBound& exact) {
  Bound bound;
  bound.found = exact.found;
  bound.value = exact.found ? NearestDouble(exact.value) : std::numeric_limits<double>::quiet_NaN();
  bound.fraction = exact.found ? exact.value.get_str() : "";
  bound.basis.assign(exact.basis.begin(), exact.basis.end());
  bound.solution = NearestDoubles(exact.solution);
  bound.solution_fractions = Fractions(exact.solution);
  bound.status = exact.found ? Status::kOptimal : Status::kInfeasible;
  bound.basis_changes = exact.basis_changes;
  bound.degenerate = exact.degenerate;
  bound.seconds = exact.seconds;
  return bound;
}

OrderRow RowOf(const OrderBounds& row) {
  OrderRow out;
  out.k = row.k;
  out.status = row.lower.found && row.upper.found ? Status::kOptimal : Status::kInfeasible;
  out.lower = BoundOf(row.lower);
  out.upper = BoundOf(row.upper);
  out.classical = row.classical;
  if (row.classical) {
    out.bonferroni = row.bonferroni;
    out.bonferroni_side = row.k % 2 == 1 ? Side::kUpper : Side::kLower;
    out.dawson_sankoff_lower = row.dawson_sankoff_lower;
    out.kwerel_upper = row.kwerel_upper;
  }
  return out;
}

IndividualBound IndividualOf(const IntersectionBounds& found, std::size_t place) {
  const MethodBound& best = found.methods[place];
  IndividualBound out;
  out.found = true;
  out.status = Status::kOptimal;
  out.value = NearestDouble(best.value);
  out.fraction = best.value.get_str();
  out.method = best.method;
  out.seconds = found.seconds;
  // The atoms' optimum is attained; so is the sums' one value, by every distribution.
  out.sharp = best.sharp;
  if (!found.gave_up.empty() && !best.sharp) {
    out.status = Status::kTimeLimit;
  }
  if (found.atoms_solved && best.method == "every atom") {
    const AtomBound& atoms = found.atoms[best.side];
    out.atoms = static_cast<std::int64_t>(atoms.distribution.size());
    out.basis_changes = atoms.basis_changes;
    out.seconds = atoms.seconds;
  } else if (best.method == "Hunter-Worsley" && best.sharp) {
    out.atoms = static_cast<std::int64_t>(found.tree.atoms.size());
  } else if (found.columns_solved && best.method == "every atom") {
    out.atoms = static_cast<std::int64_t>(found.columns[best.side].distribution.size());
    out.basis_changes = found.columns.basis_changes;
    out.seconds = found.columns.seconds;
  }
  return out;
}

IndividualBounds IndividualOf(const IntersectionBounds& found) {
  IndividualBounds out;
  out.given = true;
  if (!found.feasible) {
    out.lower.status = Status::kInfeasible;
    out.upper.status = Status::kInfeasible;
    out.no_distribution_reason = found.no_distribution_reason;
    if (found.smallest_tolerance > 0) {
      out.smallest_tolerance = found.smallest_tolerance.get_str();
    }
    return out;
  }
  out.lower = IndividualOf(found, found.lower);
  out.upper = IndividualOf(found, found.upper);
  for (std::size_t k = 0; k < found.methods.size(); ++k) {
    const MethodBound& method = found.methods[k];
    const bool informative = method.side == Side::kLower ? method.value >= 0 : method.value <= 1;
    out.methods.push_back({method.method, method.side, NearestDouble(method.value),
                           method.value.get_str(), k == found.lower || k == found.upper,
                           informative});
  }
  return out;
}

std::vector<ClassicalBound> ClassicalOf(const ClassicalBoundList& table) {
  std::vector<ClassicalBound> rows;
  for (const ClassicalRow& row : table) {
    rows.push_back({row.name, row.side, row.value, Tightest(table, row)});
  }
  return rows;
}

// Intersections given one by one, checked as a file's are while it is read: a value far from
// [0, 1], or a set of events whose intersections fit no distribution, makes the data
// impossible; a set short by no more than rounding draws a warning.
void CheckIntersections(std::int32_t n, std::int32_t m, MomentData& data) {
  std::vector<double> nearest;
  nearest.reserve(data.values.size());
  for (const Rational& value : data.values) {
    nearest.push_back(NearestDouble(value));
  }
  const SetFindings sets = CheckGivenIntersections(n, m, nearest);
  const auto far = std::find_if(nearest.begin(), nearest.end(), FarFromProbability);
  const std::int64_t far_place = far == nearest.end() ? -1 : far - nearest.begin();
  if (far_place >= 0 && (sets.refused.place < 0 || far_place < sets.refused.place)) {
    std::int32_t order = 1;
    while (ProbabilityCount(n, order) <= far_place) {
      ++order;
    }
    const EventList events = CombinationAt(n, order, far_place - ProbabilityCount(n, order - 1));
    data.impossible = "the probability given for " + NamedEvents(events) +
                      (order == 1 ? ", " : " together, ") + ShortestText(*far) +
                      ", lies outside [0, 1]";
  } else {
    data.impossible = sets.refused.reason;
  }
  if (const std::string warning = RoundedSetsWarning(sets); !warning.empty()) {
    data.warnings.push_back(warning);
  }
}

// The bound of data that no distribution has.
Bound ImpossibleBound() {
  Bound bound;
  bound.value = std::numeric_limits<double>::quiet_NaN();
  bound.status = Status::kInfeasible;
  return bound;
}

// Options::tolerance exactly: 0 where none is given; a refusal for text that is no number, a
// value below 0, or bounds that are not from every intersection.
Rational ToleranceOf(const Options& options) {
  if (options.tolerance.empty()) {
    return Rational(0);
  }
  const std::optional<Rational> tolerance = ExactDecimalOrFraction(options.tolerance);
  if (!tolerance || *tolerance < 0) {
    throw Error("the tolerance must be a number at or above 0 (\"1e-15\", \"1/1000\"), not \"" +
                options.tolerance + "\"");
  }
  if (*tolerance == 0) {
    return *tolerance;
  }
  if (!options.individual) {
    throw Error("a tolerance applies to the bounds from every intersection (individual) only");
  }
  return *tolerance;
}

// Every figure asked for, from the moments as loaded.
Bounds Solve(std::int32_t n, MomentData data, const Question& question, const Options& options) {
  const Rational tolerance = ToleranceOf(options);
  if (tolerance > 0 && !data.impossible.empty()) {
    // Data known only to within the tolerance are judged by the program over the atoms, which
    // allows for it; the sums are solved as written.
    data.warnings.push_back("warning: " + data.impossible + "; a tolerance of " +
                            ShortestText(tolerance) + " is allowed for");
    data.impossible.clear();
  }
  Bounds bounds;
  bounds.n = n;
  bounds.m = static_cast<std::int32_t>(data.S.size()) - 1;
  bounds.probability = options.probability;
  bounds.S = NearestDoubles(data.S);
  bounds.S_fractions = Fractions(data.S);
  bounds.notes = std::move(data.warnings);
  bounds.read_whole = data.read_whole;
  bounds.not_read_whole_reason = std::move(data.not_read_whole_reason);
  if (!data.impossible.empty()) {
    // Data that no distribution has are given no bound, whatever their sums would allow.
    bounds.lower = ImpossibleBound();
    bounds.upper = ImpossibleBound();
    bounds.no_distribution_reason = data.impossible;
    if (options.individual) {
      bounds.individual.given = true;
      bounds.individual.lower.status = Status::kInfeasible;
      bounds.individual.upper.status = Status::kInfeasible;
      bounds.individual.no_distribution_reason = data.impossible;
    }
    return bounds;
  }
  QuestionBounds sharp = SolveQuestion(question, n, data.S);
  bounds.notes.insert(bounds.notes.end(), sharp.notes.begin(), sharp.notes.end());
  bounds.lower = BoundOf(sharp.lower);
  bounds.upper = BoundOf(sharp.upper);

  const bool classical = options.classical && question.the_union;
  if (options.classical && !classical) {
    bounds.notes.push_back("note: the classical bounds bound the union only; none are shown for " +
                           ProbabilityText(options.probability, n));
  }
  const SequenceOf<Rational> used(data.S.begin(), data.S.begin() + sharp.order + 1);
  if (classical) {
    const auto value = [](const Bound& bound) {
      return bound.found ? bound.value : std::numeric_limits<double>::quiet_NaN();
    };
    bounds.classical = ClassicalOf(ClassicalTable(data.S, n, data.singles, data.pairs,
                                                  value(bounds.lower), value(bounds.upper)));
  }
  if (options.by_order) {
    for (const OrderBounds& row : SolveByOrder(question, n, used, classical)) {
      bounds.by_order.push_back(RowOf(row));
    }
  }
  if (!bounds.lower.found || !bounds.upper.found) {
    bounds.no_distribution_reason =
        data.improbable.empty() ? EvidentMomentProblem(n, used) : data.improbable;
  }
  if (options.individual) {
    SumsInterval sums;
    sums.found = sharp.lower.found && sharp.upper.found;
    sums.lower = sharp.lower.value;
    sums.upper = sharp.upper.value;
    sums.no_distribution_reason = bounds.no_distribution_reason;
    IntersectionSettings settings;
    settings.tolerance = tolerance;
    settings.time_limit = options.time_limit;
    const IntersectionBounds found =
        SolveIntersectionBounds(question, n, bounds.m, data.values, sums, settings);
    bounds.individual = IndividualOf(found);
    if (found.feasible && !found.gave_up.empty()) {
      bounds.individual.gave_up =
          found.gave_up + (options.time_limit > 0 ? " (" + ShortestText(options.time_limit) + " s)"
                                                  : std::string());
    }
    if (tolerance > 0) {
      bounds.individual.tolerance = NearestDouble(tolerance);
      bounds.individual.tolerance_fraction = tolerance.get_str();
      bounds.notes.push_back(
          "note: the bounds from every intersection are over every "
          "distribution that gives each intersection a probability within " +
          ShortestText(tolerance) + " of the value given");
    }
    if (found.shifted_by_tolerance) {
      bounds.notes.push_back(
          "note: " +
          std::string(found.gave_up.empty() ? "past the program over the atoms"
                                            : "with the program over the atoms out of time") +
          ", the bounds from every intersection known to a tolerance are the other methods' over "
          "every value within it, the sums' with each S_k allowed to be off by C(n, k) times the "
          "tolerance: they hold, but are not proved sharp");
    }
    if (found.same_for_every_size) {
      bounds.notes.push_back(
          "note: every intersection of each order has one probability, so the sums' sharp bounds "
          "are those from every intersection (a distribution that has them, averaged over every "
          "order of the events, still has them); no program over the atoms was solved");
    }
    if (found.decided_by_sums) {
      bounds.notes.push_back(
          "note: the sums S_1 .. S_m fix the probability, so the bounds from every intersection "
          "are that value; no program over the atoms was solved");
    }
  }
  return bounds;
}

}  // namespace

// The data as the loader gives them; its refusal, with the warnings said before it, an Error.
MomentData UsableData(MomentData data) {
  if (data.refused_item >= 0) {
    throw Error("moments[" + std::to_string(data.refused_item) + "]: " + data.refusal,
                Error::Cause::kInput, data.refused_item, data.refusal);
  }
  if (!data.refusal.empty()) {
    throw Error(data.refusal,
                data.wrong_layout     ? Error::Cause::kLayout
                : data.not_read_whole ? Error::Cause::kNotReadWhole
                                      : Error::Cause::kInput,
                std::move(data.warnings));
  }
  return data;
}

Bounds BoundsOfData(std::int32_t n, MomentData data, const Options& options) {
  CheckCount("n", n);
  const Question question = QuestionOf(options.probability, n);
  return Solve(n, UsableData(std::move(data)), question, options);
}

std::string Version() {
  return UNIONBOUND_LIBRARY_VERSION;
}

const char* to_string(Probability::Kind kind) {
  return RowOf(kind).name;
}

std::string OptionOf(Probability::Kind kind) {
  return TakesR(RowOf(kind)) ? "--" + Spelled(RowOf(kind).name, '-') : "";
}

std::string KeywordOf(Probability::Kind kind) {
  return TakesR(RowOf(kind)) ? Spelled(RowOf(kind).name, '_') : "";
}

Outcome OutcomeOf(const Bounds& bounds) {
  const IndividualBounds& individual = bounds.individual;
  const bool both = bounds.lower.found && bounds.upper.found;
  const bool individual_fits =
      !individual.given || (individual.lower.found && individual.upper.found);
  // Data known only to within a tolerance are answered by the bounds that allow for it, though
  // their sums as written may fit nothing.
  const bool tolerant = individual.given && !individual.tolerance_fraction.empty();
  if (!individual_fits || !(both || tolerant)) {
    if (!both) {
      const std::string& reason = bounds.no_distribution_reason;
      return {Outcome::Status::kNoDistribution,
              "the data fit no probability distribution" + (reason.empty() ? "" : ": " + reason)};
    }
    return {
        Outcome::Status::kNoDistribution,
        "the intersections fit no probability distribution: " + individual.no_distribution_reason};
  }
  if (!individual.gave_up.empty()) {
    return {Outcome::Status::kTimeLimit,
            "the bounds from every intersection: " + individual.gave_up +
                "; the interval given holds, but a side not proved sharp may be narrower"};
  }
  if (!both) {
    return {Outcome::Status::kAnswered,
            "the bounds from every intersection found, within the tolerance; the sums as "
            "written fit no probability distribution"};
  }
  return {Outcome::Status::kAnswered, "both bounds found"};
}

std::string QuestionNames(Naming naming) {
  std::string names;
  for (const QuestionKind& row : kQuestionKinds) {
    if (TakesR(row)) {
      names += (names.empty() ? "" : ", ") +
               (naming == Naming::kOption ? OptionOf(row.kind) : KeywordOf(row.kind));
    }
  }
  return names;
}

std::string QuestionsRefusal(const std::vector<std::string>& asked, Naming naming) {
  if (asked.size() < 2) {
    return "";
  }
  return asked[0] + " and " + asked[1] + " ask two questions; give one of " + QuestionNames(naming);
}

Probability ProbabilityOfKeyword(const std::string& keyword, std::int32_t r) {
  for (const QuestionKind& row : kQuestionKinds) {
    if (TakesR(row) && KeywordOf(row.kind) == keyword) {
      return {row.kind, r};
    }
  }
  return Union();
}

std::string ProbabilityText(const Probability& probability, std::int32_t n) {
  if (!TakesR(RowOf(probability.kind))) {
    return "P(at least one of the " + std::to_string(n) + " events occurs)";
  }
  return "P(" + std::string(to_string(probability.kind)) + " " + std::to_string(probability.r) +
         " of the " + std::to_string(n) + " events " + (probability.r == 1 ? "occurs)" : "occur)");
}

Bounds SharpBounds(std::int32_t n, const std::vector<std::string>& moments,
                   const Options& options) {
  // The question is refused before the moments are read, as the batch program refuses it.
  CheckCount("n", n);
  const Question question = QuestionOf(options.probability, n);
  CheckMethod(options, false);
  if (options.individual) {
    throw Error(
        "Options::individual needs the intersections themselves (SharpBoundsFromFile or "
        "SharpBoundsFromIntersections), not their sums");
  }
  return Solve(n, UsableData(MomentsFromItems(moments)), question, options);
}

Bounds SharpBoundsFromIntersections(std::int32_t n, std::int32_t m,
                                    const std::vector<std::string>& probabilities,
                                    const Options& options) {
  CheckCount("n", n);
  CheckCount("m", m);
  const Question question = QuestionOf(options.probability, n);
  CheckMethod(options, false);
  if (const std::string problem = SizeProblem(n, m, std::numeric_limits<std::int32_t>::max());
      !problem.empty()) {
    throw Error(problem);
  }
  const std::int64_t needed = ProbabilityCount(n, m);
  if (static_cast<std::int64_t>(probabilities.size()) != needed) {
    throw Error("probabilities: n=" + std::to_string(n) + ", m=" + std::to_string(m) + " need " +
                std::to_string(needed) + " intersections, not " +
                std::to_string(probabilities.size()));
  }
  MomentData data;
  data.S = {Rational(1)};
  std::int64_t place = 0;
  for (std::int32_t k = 1; k <= m; ++k) {
    Rational sum;
    const std::int64_t block = k <= n ? ProbabilityCount(n, k) - ProbabilityCount(n, k - 1) : 0;
    for (std::int64_t i = 0; i < block; ++i, ++place) {
      const std::string& text = probabilities[static_cast<std::size_t>(place)];
      const std::optional<Rational> value = ExactDecimalOrFraction(text);
      if (!value) {
        const std::string reason = "\"" + text + "\" is not a decimal number or a fraction";
        throw Error("probabilities[" + std::to_string(place) + "]: " + reason, Error::Cause::kInput,
                    place, reason);
      }
      sum += *value;
      data.values.push_back(*value);
    }
    data.S.push_back(sum);
  }
  CheckIntersections(n, m, data);
  return Solve(n, std::move(data), question, options);
}

Bounds SharpBounds(std::int32_t n, const std::vector<std::string>& moments,
                   Probability probability) {
  Options options;
  options.probability = probability;
  return SharpBounds(n, moments, options);
}

Bounds SharpBoundsFromDoubles(std::int32_t n, const std::vector<double>& moments,
                              Probability probability) {
  std::vector<std::string> written;
  for (double x : moments) {
    written.push_back(ShortestText(x));
  }
  return SharpBounds(n, written, probability);
}

Bounds SharpBoundsFromFile(const std::string& path, std::int32_t n, std::int32_t m,
                           const Options& options) {
  CheckCount("n", n);
  const Question question = QuestionOf(options.probability, n);
  CheckMethod(options, true);
  if (options.method == Method::kFaithfulDouble) {
    CheckCount("m", m);
    return FaithfulBoundsOfFile(path, n, m, options);
  }
  return Solve(n, FileData(path, n, m, options), question, options);
}

Bounds SharpBoundsFromFile(const std::string& path, std::int32_t n, std::int32_t m,
                           Probability probability) {
  Options options;
  options.probability = probability;
  return SharpBoundsFromFile(path, n, m, options);
}

std::vector<std::string> MomentsFromFile(const std::string& path, std::int32_t n, std::int32_t m,
                                         bool accept_short) {
  Options options;
  options.accept_short = accept_short;
  const MomentData data = FileData(path, n, m, options);
  return Fractions(SequenceOf<Rational>(data.S.begin() + 1, data.S.end()));
}

}  // namespace unionbound
