// unionbound-batch: the sharp bounds for scripts. The same reader and moments as the
// interactive program, the binomial moments given directly if need be, every bound computed in
// exact rational arithmetic and shown as the nearest double (with its fraction on request), a
// JSON report, and the classical bounds beside the sharp ones.
#include "apps/unionbound-batch/batch_main.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/common/exit_status.h"
#include "apps/common/interrupt.h"
#include "apps/common/output_failure.h"
#include "apps/common/progress_line.h"
#include "apps/common/solving_notice.h"
#include "apps/common/whole_file.h"
#include "apps/unionbound-batch/help_text.h"
#include "apps/unionbound-batch/report.h"
#include "unionbound/partial_sums.h"
#include "unionbound/unionbound.h"

namespace unionbound {
namespace {

constexpr const char* kProgram = "unionbound-batch: ";

// A refusal: the message goes to standard error, and nothing to standard output.
struct Unusable {
  std::string message;
  int status = exit_status::kUnusableArguments;
};

// How a mistyped command line is answered: one line, and where to look.
constexpr const char* kTryHelp = "; try 'unionbound-batch --help'";

// The command line as given.
struct Arguments {
  std::int32_t n = 0;
  std::optional<std::int32_t> m;
  std::string prob;
  std::string moments;
  bool exact = false;
  bool json = false;
  bool classical = false;
  bool individual = false;
  std::string tolerance;  // with --individual: data known to within this
  double time_limit = unionbound::Options{}.time_limit;
  // The question's option and its R as given (--at-least 3): none for the union.
  std::optional<Probability::Kind> kind;
  std::string r;
  bool by_order = false;
  std::string plot;
  bool accept_short = false;
  // The steps of work spread over processes or machines: a part's sums, a count of a byte
  // range's numbers, and the bounds from merged sums.
  bool partial = false;
  bool count = false;
  std::string bytes;
  std::int64_t first_index = 0;
  std::int32_t order = 0;
  std::vector<std::string> sums;
};

// The items between commas, white space around each dropped ("1.5, 0.75" as "1.5,0.75").
std::vector<std::string> SplitList(const std::string& list) {
  const auto trimmed = [](const std::string& item) {
    const std::size_t first = item.find_first_not_of(" \t\n\r\f\v");
    const std::size_t last = item.find_last_not_of(" \t\n\r\f\v");
    return first == std::string::npos ? std::string() : item.substr(first, last - first + 1);
  };
  std::vector<std::string> items;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    items.push_back(trimmed(item));
  }
  if (!list.empty() && list.back() == ',') {
    items.emplace_back();
  }
  return items;
}

// Whether `text` is a whole number from 0 to the largest Integer, and its value.
template <class Integer>
bool WholeNumberOf(std::string_view text, Integer& value) {
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  return !text.empty() && error == std::errc() && end == last && value >= 0;
}

// The options' whole numbers up to the largest Integer, refused in one line: CLI11's own range
// check would write the largest double out in full.
template <class Integer>
CLI::Validator WholeNumberValidator() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        Integer value = 0;
        if (!WholeNumberOf(text, value)) {
          return "\"" + text + "\" is not a whole number from 0 to " +
                 std::to_string(std::numeric_limits<Integer>::max());
        }
        return "";
      },
      "");
}

// A count as the options take it, and an index or an offset in a file.
const CLI::Validator kWholeNumber = WholeNumberValidator<std::int32_t>();
const CLI::Validator kWholeIndex = WholeNumberValidator<std::int64_t>();

// Seconds: a finite number at or above 0.
const CLI::Validator kSeconds(
    [](std::string& text) -> std::string {
      double value = 0.0;
      const char* last = text.data() + text.size();
      const auto [end, error] = std::from_chars(text.data(), last, value);
      if (text.empty() || error != std::errc() || end != last || !(value >= 0.0) ||
          !std::isfinite(value)) {
        return "\"" + text + "\" is not a number of seconds at or above 0";
      }
      return "";
    },
    "");

// The long options written with one dash ("-n 3"), which CLI11 would take for something else:
// the first one found, or none.
std::optional<std::string> SingleDashOption(int argc, const char* const* argv) {
  std::vector<std::string> names = {
      "n",           "m",     "prob",    "moments",      "exact",     "json",      "classical",
      "by-order",    "plot",  "version", "accept-short", "partial",   "count",     "bytes",
      "first-index", "order", "sums",    "individual",   "tolerance", "time-limit"};
  for (const QuestionKind& row : kQuestionKinds) {
    if (TakesR(row)) {
      names.push_back(OptionOf(row.kind).substr(2));
    }
  }
  for (int i = 1; i < argc; ++i) {
    for (const std::string& name : names) {
      if (std::string(argv[i]) == "-" + name) {
        return name;
      }
    }
  }
  return std::nullopt;
}

// What is wrong with the words the parser did not take, the first of them in the order given:
// an option this program does not have, or a value no option asked for.
std::string ExtrasMessage(int argc, const char* const* argv,
                          const std::vector<std::string>& extras) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (std::find(extras.begin(), extras.end(), word) != extras.end()) {
      return word.size() > 1 && word[0] == '-' ? "unknown option " + word
                                               : "unexpected argument \"" + word + "\"";
    }
  }
  return "unexpected argument \"" + extras.front() + "\"";
}

// The union unless a question's option (--at-least R, ...) asks otherwise, with R a whole number
// from 1 to n.
Probability ProbabilityOf(const Arguments& options) {
  if (!options.kind) {
    return Union();
  }
  std::int32_t r = 0;
  if (!WholeNumberOf(options.r, r) || r < 1 || r > options.n) {
    throw Unusable{OptionOf(*options.kind) + " \"" + options.r +
                   "\": R must be a whole number from 1 to n=" + std::to_string(options.n)};
  }
  return {*options.kind, r};
}

void PrintNotes(const std::vector<std::string>& notes) {
  for (const std::string& note : notes) {
    std::cerr << kProgram << note << std::endl;
  }
}

// The status of a refusal by the library: a file's, a short read's, or the arguments'.
int StatusOf(const Error& error) {
  switch (error.cause()) {
    case Error::Cause::kNotReadWhole:
    case Error::Cause::kLayout:
      return exit_status::kNotReadWhole;
    case Error::Cause::kInput:
      return exit_status::kUnusableFile;
    case Error::Cause::kTimeLimit:
      return exit_status::kTimeLimit;
    case Error::Cause::kArgument:
      break;
  }
  return exit_status::kUnusableArguments;
}

// The lines of a file, or of standard input for "-".
std::vector<std::string> LinesOf(const std::string& path) {
  std::ifstream file;
  if (path != "-") {
    file.open(path, std::ios::binary);
    if (!file) {
      throw Unusable{"cannot read \"" + path + "\": " + std::strerror(errno),
                     exit_status::kUnusableFile};
    }
  }
  std::istream& in = path == "-" ? std::cin : file;
  std::vector<std::string> lines;
  errno = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find_first_not_of(" \t\r") != std::string::npos) {
      lines.push_back(line);
    }
  }
  // A folder opens as a stream, and its first read fails.
  if (in.bad()) {
    throw Unusable{"cannot read " +
                       (path == "-" ? std::string("standard input") : "\"" + path + "\"") + ": " +
                       std::strerror(errno != 0 ? errno : EIO),
                   exit_status::kUnusableFile};
  }
  return lines;
}

// Every part's sums of the --sums files, one JSON object a line, merged; a refusal names the
// file and line.
PartialSums MergedSums(const std::vector<std::string>& paths) {
  PartialSums merged;
  bool any = false;
  for (const std::string& path : paths) {
    const std::vector<std::string> lines = LinesOf(path);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      try {
        merged = MergeSums(merged, PartialSumsFromJson(lines[k]));
        any = true;
      } catch (const Error& error) {
        throw Unusable{"--sums " +
                           (path == "-" ? std::string("standard input") : "\"" + path + "\"") +
                           ", line " + std::to_string(k + 1) + ": " + error.what(),
                       StatusOf(error)};
      }
    }
  }
  if (!any) {
    throw Unusable{"--sums: no partial sums were given", exit_status::kUnusableFile};
  }
  return merged;
}

// The range of --bytes FROM:TO (TO left out for the file's end).
std::pair<std::int64_t, std::int64_t> ByteRangeOf(const std::string& text) {
  std::pair<std::int64_t, std::int64_t> range{0, -1};
  if (text.empty()) {
    return range;
  }
  const std::size_t colon = text.find(':');
  const std::string_view view(text);
  if (colon == std::string::npos || !WholeNumberOf(view.substr(0, colon), range.first) ||
      !(colon + 1 == text.size() || WholeNumberOf(view.substr(colon + 1), range.second)) ||
      (range.second >= 0 && range.second < range.first)) {
    throw Unusable{"--bytes \"" + text +
                   "\" is not FROM:TO, two byte offsets with FROM <= TO "
                   "(TO left out for the file's end)"};
  }
  return range;
}

// --count: how many numbers start in the --bytes range. --partial: the range's sums as one
// line of JSON. Neither solves anything.
int RunPartStep(const Arguments& options) {
  const auto [from, to] = ByteRangeOf(options.bytes);
  std::string line;
  try {
    if (options.count) {
      line = std::to_string(CountNumbers(options.prob, from, to));
    } else {
      const FilePart part{options.prob, from, to, options.first_index, options.order};
      line = ToJson(SumPart(part, options.n, *options.m));
    }
  } catch (const Error& error) {
    throw Unusable{error.what(), StatusOf(error)};
  }
  OutputFailure output;
  errno = 0;
  std::cout << line << "\n";
  output.Notice();
  if (const int error = output.Flush(); error != 0) {
    std::cerr << kProgram << "cannot write standard output (" << std::strerror(error) << ")"
              << std::endl;
    return exit_status::kOutputFailed;
  }
  return exit_status::kAnswered;
}

// The bounds as the library computes them, with a progress line while a file is read; what
// the library says of the data goes to standard error before anything else.
Bounds Compute(const Arguments& options, const Probability& probability) {
  unionbound::Options asked;
  asked.probability = probability;
  asked.by_order = options.by_order || !options.plot.empty();
  asked.classical = options.classical;
  asked.individual = options.individual;
  asked.accept_short = options.accept_short;
  asked.tolerance = options.tolerance;
  asked.time_limit = options.time_limit;
  // After a second of work without a read's progress line, a line says that solving goes on.
  SolvingNotice notice(kProgram, std::cerr, StandardErrorIsTerminal());
  try {
    if (!options.moments.empty()) {
      try {
        Bounds bounds = SharpBounds(options.n, SplitList(options.moments), asked);
        notice.Finish();
        PrintNotes(bounds.notes);
        return bounds;
      } catch (const Error& error) {
        // The library names a moment by its place; the command line has one option for them all.
        if (error.item() >= 0) {
          throw Unusable{"--moments: " + error.reason(), exit_status::kUnusableArguments};
        }
        throw;
      }
    }
    if (!options.sums.empty()) {
      const PartialSums sums = MergedSums(options.sums);
      if (sums.n != options.n || (options.m && *options.m != sums.m)) {
        throw Unusable{"the sums are for n=" + std::to_string(sums.n) +
                       ", m=" + std::to_string(sums.m) + ", not n=" + std::to_string(options.n) +
                       (options.m ? ", m=" + std::to_string(*options.m) : "")};
      }
      Bounds bounds = SharpBoundsFromSums(sums, asked);
      notice.Finish();
      PrintNotes(bounds.notes);
      return bounds;
    }
    ProgressLine progress = StandardErrorProgress(kProgram, options.prob);
    asked.progress = [&progress, &notice](std::int64_t bytes) {
      notice.Busy();
      progress.Update(bytes);
    };
    Bounds bounds = SharpBoundsFromFile(options.prob, options.n, *options.m, asked);
    progress.Finish();
    notice.Finish();
    PrintNotes(bounds.notes);
    return bounds;
  } catch (const Error& error) {
    notice.Finish();
    PrintNotes(error.notes());
    switch (error.cause()) {
      case Error::Cause::kNotReadWhole:
        throw Unusable{error.what() + std::string(options.sums.empty()
                                                      ? " (--accept-short lets the last number "
                                                        "read stand for the rest)"
                                                      : ""),
                       exit_status::kNotReadWhole};
      case Error::Cause::kInput:
        throw Unusable{error.what(), exit_status::kUnusableFile};
      case Error::Cause::kLayout:
        throw Unusable{error.what(), exit_status::kNotReadWhole};
      case Error::Cause::kTimeLimit:
        throw Unusable{error.what(), exit_status::kTimeLimit};
      case Error::Cause::kArgument:
        break;
    }
    throw Unusable{error.what(), exit_status::kUnusableArguments};
  }
}

bool EndsWithSvg(const std::string& path) {
  const std::string suffix = ".svg";
  if (path.size() < suffix.size()) {
    return false;
  }
  std::string end = path.substr(path.size() - suffix.size());
  std::transform(end.begin(), end.end(), end.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return end == suffix;
}

void WritePlot(const std::string& path, const std::string& svg) {
  if (const int error = WriteWholeFile(path, svg); error != 0) {
    throw Unusable{"cannot write the plot to \"" + path + "\" (" + std::strerror(error) + ")",
                   exit_status::kWriteFailed};
  }
}

int Run(const Arguments& options) {
  if (options.partial || options.count) {
    return RunPartStep(options);
  }
  // A question that cannot be asked is refused before a large file is read.
  const Probability probability = ProbabilityOf(options);
  const Bounds bounds = Compute(options, probability);
  const Shown shown{probability, options.exact, options.by_order};
  // Before the report, so that a plot that cannot be written leaves standard output empty.
  if (!options.plot.empty()) {
    WritePlot(options.plot, SvgReport(bounds, shown));
  }
  OutputFailure output;
  errno = 0;
  if (options.json) {
    std::cout << JsonReport(bounds, shown).dump(2) << "\n";
  } else {
    std::cout << TextReport(bounds, shown);
  }
  output.Notice();
  if (const int error = output.Flush(); error != 0) {
    std::cerr << kProgram << "cannot write standard output (" << std::strerror(error)
              << "); the report was not shown whole" << std::endl;
    return exit_status::kOutputFailed;
  }
  const bool both = bounds.lower.found && bounds.upper.found;
  if (!both) {
    const std::string& reason = bounds.no_distribution_reason;
    std::cerr << kProgram << "the data as written fit no probability distribution"
              << (reason.empty() ? "" : ": " + reason) << "; no bound exists" << std::endl;
  }
  // The sums may fit a distribution where the intersections themselves fit none.
  const IndividualBounds& individual = bounds.individual;
  const bool individual_found =
      !individual.given || (individual.lower.found && individual.upper.found);
  if (!individual_found && individual.no_distribution_reason != bounds.no_distribution_reason) {
    std::cerr << kProgram << "the intersections as written fit no probability distribution: "
              << individual.no_distribution_reason << "; no bound from every intersection exists"
              << std::endl;
  }
  const Outcome outcome = OutcomeOf(bounds);
  if (outcome.status == Outcome::Status::kNoDistribution) {
    return exit_status::kNoDistribution;
  }
  if (outcome.status == Outcome::Status::kTimeLimit) {
    // The interval shown holds; a script must still not take it for the proved one.
    std::cerr << kProgram << "the bounds from every intersection: " << individual.gave_up
              << "; the interval shown holds, but a side not proved sharp may be narrower"
              << (options.time_limit > 0 ? " (--time-limit allows more)" : "") << std::endl;
    return exit_status::kTimeLimit;
  }
  return exit_status::kAnswered;
}

// Two options that cannot be given together, or an option and the one it needs.
struct OptionPair {
  const char* option;
  const char* other;
};

constexpr OptionPair kExclusive[] = {{"--prob", "--moments"},  {"--m", "--moments"},
                                     {"--prob", "--sums"},     {"--moments", "--sums"},
                                     {"--partial", "--count"}, {"--partial", "--sums"},
                                     {"--count", "--sums"}};

constexpr OptionPair kNeeds[] = {
    {"--individual", "--prob"},   {"--tolerance", "--individual"}, {"--time-limit", "--individual"},
    {"--accept-short", "--prob"}, {"--partial", "--prob"},         {"--count", "--prob"},
    {"--bytes", "--prob"},        {"--first-index", "--partial"},  {"--order", "--partial"}};

bool Given(const CLI::App& app, const std::string& name) {
  return app.get_option(name)->count() > 0;
}

// What is wrong with the options as combined, in the order a reader would fix it; empty when
// nothing is.
std::string CombinationProblem(const CLI::App& app, const Arguments& options) {
  std::vector<std::string> questions;
  for (const QuestionKind& row : kQuestionKinds) {
    if (TakesR(row) && Given(app, OptionOf(row.kind))) {
      questions.push_back(OptionOf(row.kind));
    }
  }
  if (std::string refusal = QuestionsRefusal(questions, Naming::kOption); !refusal.empty()) {
    return refusal;
  }
  for (const auto& [option, other] : kExclusive) {
    if (Given(app, option) && Given(app, other)) {
      return std::string(option) + " and " + other + " cannot be given together";
    }
  }
  for (const auto& [option, other] : kNeeds) {
    if (Given(app, option) && !Given(app, other)) {
      return std::string(option) + " needs " + other;
    }
  }
  if (!options.prob.empty() && !options.count && !options.m) {
    return "--prob needs --m M, the maximum order of its intersections";
  }
  if (!Given(app, "--n") && !options.count) {
    return "--n N, the number of events, is needed";
  }
  if (options.prob.empty() && options.moments.empty() && options.sums.empty()) {
    return "one of --prob FILE (with --m), --moments S1,...,Sm and --sums FILE is needed";
  }
  if (Given(app, "--bytes") && !options.partial && !options.count) {
    return "--bytes goes with --partial or --count";
  }
  if ((options.partial || options.count) &&
      (options.json || options.exact || options.classical || options.individual ||
       options.by_order || options.kind || !options.plot.empty() || options.accept_short)) {
    return std::string(options.partial ? "--partial" : "--count") +
           " prints a step of the work, not bounds: it takes no --json, --exact, --classical, "
           "--individual, " +
           QuestionNames(Naming::kOption) + ", --by-order, --plot or --accept-short";
  }
  if (!options.plot.empty() && !EndsWithSvg(options.plot)) {
    return "--plot \"" + options.plot + "\": the picture is SVG, so its file name ends in .svg";
  }
  return "";
}

// How often an option is written in the command line, as "--n 3" or "--n=3".
int TimesGiven(const std::string& name, int argc, const char* const* argv) {
  int times = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    times += word == name || word.substr(0, name.size() + 1) == name + "=" ? 1 : 0;
  }
  return times;
}

// An option given twice, or without its value, from the parser's report of the option it
// stopped at ("--n: ...").
std::string MismatchMessage(const CLI::App& app, int argc, const char* const* argv,
                            const std::string& report) {
  const std::string name = report.substr(0, report.find(':'));
  const CLI::Option* option = name.rfind("--", 0) == 0 ? app.get_option_no_throw(name) : nullptr;
  if (option == nullptr) {
    return "an option's value is missing, or an option is given twice";
  }
  if (TimesGiven(name, argc, argv) > 1) {
    return name + " is given more than once";
  }
  return name + " needs a value: " + name + " " + option->get_type_name();
}

// A flag written with a value that is not a truth value ("--json=3x").
std::string FlagValueMessage(const CLI::App& app, int argc, const char* const* argv,
                             const std::string& report) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const std::size_t equals = word.find('=');
    if (word.rfind("--", 0) != 0 || equals == std::string::npos) {
      continue;
    }
    const CLI::Option* option = app.get_option_no_throw(word.substr(0, equals));
    if (option != nullptr && option->get_expected_min() == 0) {
      return word.substr(0, equals) + " is a flag and takes no value (\"" + word + "\")";
    }
  }
  return report;
}

}  // namespace

int BatchMain(int argc, const char* const* argv) {
  EndWithLineOnInterrupt(kProgram, "no bound was given");
  Arguments options;
  // CLI11 reads the words; what is missing, doubled or in conflict is said in this program's own
  // words below, and the help is this program's own text.
  CLI::App app{"", "unionbound-batch"};
  // Unknown words are answered after the parse, before a missing --n, so that a mistyped option
  // is named as such.
  app.allow_extras();
  app.set_help_flag("-h,--help");
  app.set_version_flag("--version", std::string("unionbound-batch ") + UNIONBOUND_VERSION);
  app.add_option("--n", options.n)->check(kWholeNumber)->type_name("N");
  app.add_option("--m", options.m)->check(kWholeNumber)->type_name("M");
  app.add_option("--prob", options.prob)->type_name("FILE");
  app.add_option("--moments", options.moments)->type_name("S1,...,Sm");
  app.add_flag("--exact", options.exact);
  app.add_flag("--json", options.json);
  app.add_flag("--classical", options.classical);
  app.add_flag("--individual", options.individual);
  app.add_option("--tolerance", options.tolerance)->type_name("EPS");
  app.add_option("--time-limit", options.time_limit)->check(kSeconds)->type_name("SECONDS");
  for (const QuestionKind& row : kQuestionKinds) {
    if (TakesR(row)) {
      app.add_option_function<std::string>(OptionOf(row.kind),
                                           [&options, kind = row.kind](const std::string& r) {
                                             options.kind = kind;
                                             options.r = r;
                                           })
          ->type_name("R");
    }
  }
  app.add_flag("--by-order", options.by_order);
  app.add_option("--plot", options.plot)->type_name("FILE.svg");
  app.add_flag("--accept-short", options.accept_short);
  app.add_flag("--partial", options.partial);
  app.add_flag("--count", options.count);
  app.add_option("--bytes", options.bytes)->type_name("FROM:TO");
  app.add_option("--first-index", options.first_index)->check(kWholeIndex)->type_name("I");
  app.add_option("--order", options.order)->check(kWholeNumber)->type_name("K");
  app.add_option("--sums", options.sums)->type_name("FILE...");
  if (const std::optional<std::string> name = SingleDashOption(argc, argv)) {
    std::cerr << kProgram << "-" << *name << ": the options take two dashes: --" << *name
              << kTryHelp << std::endl;
    return exit_status::kUnusableArguments;
  }
  std::string problem;
  try {
    app.parse(argc, argv);
    if (const std::vector<std::string> extras = app.remaining(); !extras.empty()) {
      problem = ExtrasMessage(argc, argv, extras);
    } else {
      problem = CombinationProblem(app, options);
    }
  } catch (const CLI::CallForHelp&) {
    return ShowText(kProgram, BatchHelpText());
  } catch (const CLI::CallForVersion&) {
    return ShowText(kProgram, app.version() + "\n");
  } catch (const CLI::ArgumentMismatch& error) {
    problem = MismatchMessage(app, argc, argv, error.what());
  } catch (const CLI::ConversionError& error) {
    problem = FlagValueMessage(app, argc, argv, error.what());
  } catch (const CLI::ParseError& error) {
    problem = error.what();
  }
  if (!problem.empty()) {
    std::cerr << kProgram << problem << kTryHelp << std::endl;
    return exit_status::kUnusableArguments;
  }
  try {
    return Run(options);
  } catch (const Unusable& refusal) {
    std::cerr << kProgram << refusal.message
              << (refusal.status == exit_status::kUnusableArguments ? kTryHelp : "") << std::endl;
    return refusal.status;
  }
}

}  // namespace unionbound
