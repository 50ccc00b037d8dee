/*
 * Builds the batch program's --help text as one string. The usage lines go first as written, then
 * the summary. The option groups from Groups() follow; their question options come from
 * kQuestionKinds, and each description is wrapped by WrappedText to start at kDescriptionColumn.
 * The exit statuses, the closing note, the example and the manual line end the text. WrappedText
 * fills each line greedily with words split on spaces and breaks to a fixed indent, so every piece
 * of help text is written without line breaks of its own.
 */
#include "apps/unionbound-batch/help_text.h"

#include <utility>
#include <vector>

#include "unionbound/questions.h"

namespace unionbound {
namespace {

// Every line of the help fits a terminal of 80 columns.
constexpr std::size_t kWidth = 79;
// Where the descriptions start; an option too long for its column puts its description on
// the next line.
constexpr std::size_t kDescriptionColumn = 24;

struct OptionHelp {
  std::string option;  // as typed, with its value's name: "--m M"
  // Written as one line: BatchHelpText wraps it from kDescriptionColumn to kWidth.
  std::string text;
};

struct OptionGroup {
  std::string title;
  std::vector<OptionHelp> options;
};

// Appended exactly as written, not wrapped, so its own line breaks and alignment are what is
// shown.
constexpr const char* kUsage =
    "Usage: unionbound-batch --n N --m M --prob FILE [OPTION]...\n"
    "  or:  unionbound-batch --n N --moments S1,...,Sm [OPTION]...\n"
    "  or:  unionbound-batch --n N --sums FILE... [OPTION]...\n"
    "  or:  unionbound-batch --n N --m M --prob FILE --partial [--bytes FROM:TO]\n"
    "                        [--first-index I] [--order K]\n"
    "  or:  unionbound-batch --prob FILE --count [--bytes FROM:TO]\n";

// Wrapped from column 0 with no indent, so it needs no line breaks of its own.
constexpr const char* kSummary =
    "Sharp lower and upper bounds on the probability that at least one of n events occurs, "
    "from the probabilities of their intersections (--prob), their binomial moments "
    "(--moments) or the partial sums of a file read in parts (--sums). Every bound is computed "
    "in exact rational arithmetic and shown as the nearest double.";

// The statuses, each with what it means.
constexpr std::pair<int, const char*> kExitStatuses[] = {
    {0, "both bounds were found"},
    {1,
     "the --prob file cannot be used (missing, unreadable, no number), or the --sums do not "
     "merge"},
    {2, "unusable arguments"},
    {3, "standard output could not be written"},
    {4,
     "the --prob file was not read whole (without --accept-short), holds the pairs in a known "
     "wrong layout, or the --sums leave a range of it out"},
    {5, "the data fit no probability distribution, so no bound exists"},
    {6, "the --plot file could not be written"},
    {7,
     "--time-limit ran out before the bounds from every intersection were proved (the best "
     "interval found is shown)"},
    {130, "stopped by Ctrl-C, with a line that says so"},
};

constexpr const char* kClosing =
    "Flags are off unless given. UNIONBOUND_THREADS sets the threads that read a file.";

// Appended unwrapped, so it must fit kWidth by itself.
constexpr const char* kExample = "Example: unionbound-batch --n 3 --moments 1.5,0.75 --exact";

constexpr const char* kManual = "The manual page unionbound-batch(1) says more.";

// A question's help without the words that the group's title says once for all ("instead,
// 1 <= R <= n").
std::string QuestionHelp(const QuestionKind& row) {
  // When " instead" is absent, find gives npos and substr keeps the whole help.
  const std::string help = row.help;
  return help.substr(0, help.find(" instead"));
}

// The groups print in this order, and the options in each group in the order listed.
std::vector<OptionGroup> Groups() {
  std::vector<OptionHelp> questions;
  // Only the question kinds that take R get an option line, spelled by OptionOf with " R" after
  // it.
  for (const QuestionKind& row : kQuestionKinds) {
    if (TakesR(row)) {
      questions.push_back({OptionOf(row.kind) + " R", QuestionHelp(row)});
    }
  }
  // These four options follow the question options in the same group.
  questions.push_back(
      {"--by-order", "also the sharp bounds from S_1 .. S_k for every order k, one row each"});
  questions.push_back(
      {"--individual",
       "with --prob: also the bounds from every intersection given, not only from their sums: "
       "over every distribution on the 2^n atoms with the file's intersections, exact for n up "
       "to 20, above by columns for up to 10 s beside the methods of polynomial time; never "
       "wider than the sharp ones"});
  questions.push_back(
      {"--tolerance EPS",
       "with --individual: the data are known to within EPS (rounded or measured): the bounds "
       "over every distribution that gives each intersection a probability within EPS of the "
       "file's, exact, over the atoms (n up to 20; past them every other method over the values "
       "within EPS, not sharp); data that fit nothing as written are told the least EPS that "
       "makes them fit, where rounding can explain it"});
  questions.push_back({"--time-limit SECONDS",
                       "with --individual: how long the program over the atoms may take; past "
                       "it the best interval found is shown, not proved sharp, and the exit "
                       "status is 7; 60 unless given, 0 for no limit; past 20 events, the "
                       "bounds found by then stand"});
  // The last group has an empty title, so BatchHelpText prints only a blank line before it. The
  // four leading spaces of "    --version" line it up with "--help" after "-h, ".
  return {
      {"The data:",
       {{"--n N", "number of events (always needed but with --count)"},
        {"--m M", "maximum order of the intersections in --prob"},
        {"--prob FILE",
         "file of intersection probabilities, as prob.txt of unionbound; - reads standard input"},
        {"--moments S1,...,Sm",
         "the binomial moments themselves, decimals or fractions (m is their count)"},
        {"--accept-short",
         "take a --prob file that was not read whole (reading stopped at a word that is not a "
         "number, or the file ended early) as unionbound does: the last number read stands for "
         "the rest, with a warning; without it such a file is refused"}}},
      {"What is bounded (the union unless another is asked; R from 1 to n):", questions},
      {"The report:",
       {{"--exact",
         "show the exact fractions beside the doubles (the computation is always exact: \"0.1\" "
         "is 1/10)"},
        {"--json", "one JSON object on standard output"},
        {"--classical", "the classical bounds of the union beside the sharp ones"},
        {"--plot FILE.svg", "draw the bounds for every order k into an SVG file"}}},
      {"A file read in parts, by processes or machines:",
       {{"--count",
         "print how many numbers start in the --prob file (or in the --bytes range): the next "
         "range's --first-index is the running total"},
        {"--partial",
         "print the exact sums of the --prob file's numbers (or of the --bytes range's) as one "
         "line of JSON, to merge with --sums"},
        {"--bytes FROM:TO",
         "the byte range of the file, TO excluded (FROM: for the rest); a number belongs to the "
         "range where it starts"},
        {"--first-index I", "the index (from 0) of the range's first number in the file"},
        {"--order K", "every number of the file is of order K"},
        {"--sums FILE...",
         "merge the partial sums in these files (\"-\" for standard input; one JSON object a "
         "line) and answer from them"}}},
      {"",
       {{"-h, --help", "show this help and exit"}, {"    --version", "show the version and exit"}}},
  };
}

}  // namespace

// Greedy wrap. first_column is the column the caller's line already reaches, and indent is where
// each continuation line starts. Runs of spaces collapse to one, and the result has no trailing
// newline.
std::string WrappedText(std::string_view text, std::size_t first_column, std::size_t indent,
                        std::size_t width) {
  std::string wrapped;
  std::size_t column = first_column;
  bool line_empty = true;
  std::size_t start = 0;
  // Setting start to one past the last space, or past the end, moves to the next word and ends the
  // loop after the last one.
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    const std::string_view word = text.substr(start, end - start);
    start = end + 1;
    // Leading, trailing or doubled spaces give empty words, which are skipped.
    if (word.empty()) {
      continue;
    }
    // A break happens only after a word has been placed on the line. The first word of each line
    // is therefore always placed, even when first_column is already large, and a word longer than
    // the width stands alone past it. Example: at column 70, a 9-letter word needs 70 + 1 + 9 = 80
    // > 79 columns, so it starts a new line at indent.
    if (!line_empty && column + 1 + word.size() > width) {
      wrapped += "\n" + std::string(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      wrapped += ' ';
      ++column;
    }
    wrapped += word;
    column += word.size();
    line_empty = false;
  }
  return wrapped;
}

std::string BatchHelpText() {
  std::string help = kUsage;
  help += WrappedText(kSummary, 0, 0, kWidth) + "\n";
  for (const OptionGroup& group : Groups()) {
    help += "\n";
    if (!group.title.empty()) {
      help += group.title + "\n";
    }
    for (const OptionHelp& option : group.options) {
      std::string line = "  " + option.option;
      // The option needs at least two spaces before its description. "  --first-index I" is 17
      // columns, and 17 + 2 = 19 <= 24, so it is padded with 7 spaces. An option whose line passes
      // 22 columns puts its description on the next line, at column 24.
      if (line.size() + 2 > kDescriptionColumn) {
        line += "\n" + std::string(kDescriptionColumn, ' ');
      } else {
        line += std::string(kDescriptionColumn - line.size(), ' ');
      }
      help +=
          line + WrappedText(option.text, kDescriptionColumn, kDescriptionColumn, kWidth) + "\n";
    }
  }
  help += "\nExit status:\n";
  for (const auto& [status, meaning] : kExitStatuses) {
    // The meaning is wrapped as if it starts at column 4, where it does after " 0  ". Continuation
    // lines are indented 4.
    help += " " + std::to_string(status) + "  " + WrappedText(meaning, 4, 4, kWidth) + "\n";
  }
  help += "\n" + WrappedText(kClosing, 0, 0, kWidth) + "\n";
  // The example and the manual line are added unwrapped, each followed by a newline.
  return help + "\n" + kExample + "\n\n" + kManual + "\n";
}

}  // namespace unionbound
