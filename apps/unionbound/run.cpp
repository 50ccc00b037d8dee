#include "apps/unionbound/run.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "apps/common/exit_status.h"
#include "apps/common/interrupt.h"
#include "apps/common/output_failure.h"
#include "apps/common/progress_line.h"
#include "apps/unionbound/bound_stage.h"
#include "apps/unionbound/report.h"
#include "unionbound/unionbound.h"

namespace unionbound {
namespace {

constexpr const char* kProgram = "unionbound: ";
constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();

// The status of a run that showed its bounds: a failed write first (what the user holds is not
// what was computed), then data that were not what the bounds assume. The bytes shown stay
// those of a run that goes well, so that stored reports compare; only the status tells.
int ShownStatus(bool output_failed, bool report_saved, bool read_whole, bool fits_a_distribution) {
  if (output_failed) {
    return exit_status::kOutputFailed;
  }
  if (!report_saved) {
    return exit_status::kWriteFailed;
  }
  if (!read_whole) {
    return exit_status::kNotReadWhole;
  }
  return fits_a_distribution ? exit_status::kAnswered : exit_status::kNoDistribution;
}

// Quotes what was typed, shortened if it is long.
std::string Quoted(const std::string& typed) {
  constexpr std::size_t kShown = 40;
  return "\"" + (typed.size() > kShown ? typed.substr(0, kShown) + "..." : typed) + "\"";
}

// One whole number from 0 to `largest`, as the next white-space-delimited word of the input; the
// white space after it stays unread, as after a stream extraction.
std::optional<std::int32_t> ReadCount(const char* name, const char* meaning, std::int32_t largest) {
  std::string typed;
  if (!(std::cin >> typed)) {
    std::cerr << kProgram << "the input ended before " << name << " (" << meaning << ") was typed"
              << std::endl;
    return std::nullopt;
  }
  const char* first = typed.data() + (typed[0] == '+' ? 1 : 0);
  const char* last = typed.data() + typed.size();
  std::int32_t value = -1;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || value < 0) {
    std::cerr << kProgram << name << " (" << meaning << ") must be a whole number from 0 to "
              << largest << ", not " << Quoted(typed) << std::endl;
    return std::nullopt;
  }
  return value;
}

void ReportNoDistribution(const std::string& reason) {
  std::cerr << kProgram << "the data as written fit no probability distribution"
            << (reason.empty() ? "" : ": " + reason)
            << "; no value shown is a bound for real events" << std::endl;
}

// What the library said of the data before it refused them, then the refusal.
void ReportRefusal(const Error& error) {
  for (const std::string& note : error.notes()) {
    std::cerr << kProgram << note << std::endl;
  }
  std::cerr << kProgram << error.what() << std::endl;
}

void WriteMoments(std::int32_t n, std::int32_t m, const std::vector<double>& S,
                  std::ostream& file) {
  file << "n=" << n << ", m=" << m << std::endl;
  file << "The binomial moments:" << std::endl;
  file << "{";
  file << std::fixed;
  for (double moment : S) {
    file << std::setprecision(20) << moment << ",";
  }
  file << "}" << std::endl;
}

// The report's bytes as they are appended to "result.txt": the moments, then the bound blocks
// in the notation the moments leave set. A report of data not read whole, or of data that fit
// no distribution, says so in a line after the moments, so that the saved log is never taken
// for an answer; a good run's bytes are the faithful ones.
std::string ReportText(const Bounds& bounds, bool fits_no_distribution) {
  std::ostringstream text;
  WriteMoments(bounds.n, bounds.m, bounds.S, text);
  if (!bounds.read_whole) {
    text << "Not read whole: " << bounds.not_read_whole_reason
         << "; the bounds below are of the numbers as read, the last one standing for any not read."
         << std::endl;
  }
  if (fits_no_distribution) {
    text << "The data as written fit no probability distribution"
         << (bounds.no_distribution_reason.empty() ? "" : ": " + bounds.no_distribution_reason)
         << "; no value below is a bound for real events." << std::endl;
  }
  WriteBoundBlocks(bounds, text);
  return text.str();
}

constexpr const char* kUsage =
    "Usage: unionbound [-h | --help | --version]\n"
    "\n"
    "Sharp bounds on the probability that at least one of n events occurs, from the\n"
    "probabilities of their intersections of up to m events. Asks for n and m on\n"
    "standard input, reads the probabilities from \"prob.txt\" in the working\n"
    "directory, appends a report to \"result.txt\" there, shows the bounds and waits\n"
    "for RETURN.\n"
    "\n"
    "Exit status:\n"
    " 0  a report was made\n"
    " 1  \"prob.txt\" cannot be used\n"
    " 2  n or m cannot be used, the input ended before them, or an unknown argument\n"
    " 3  the report was made but standard output could not be written\n"
    " 4  the bounds shown are of data that were not read whole (reading stopped at\n"
    "    a word that is not a number, or the file ended early)\n"
    " 5  the data fit no probability distribution, so no value shown is a bound\n"
    " 6  the report could not be appended to \"result.txt\"\n"
    " 130  stopped by Ctrl-C, with a line that says so\n"
    "\n"
    "UNIONBOUND_THREADS sets the threads that read \"prob.txt\" (1 to 256).\n"
    "\n"
    "Example: printf '3\\n2\\n\\n' | unionbound    (n=3, m=2, then RETURN)\n"
    "\n"
    "For scripts, orders above 20 and exact fractions: unionbound-batch --help.\n"
    "The manual page unionbound(1) says more.\n";

}  // namespace

int RunUnionbound() {
  OutputFailure output;
  std::cout << "Number of events. n=";
  // Reading flushes the prompt, which is where a standard output that cannot be written shows.
  errno = 0;
  const std::optional<std::int32_t> n = ReadCount("n", "the number of events", kLargest);
  output.Notice();
  if (!n) {
    return exit_status::kUnusableArguments;
  }
  std::cout << "Maximum order of the intersections. m=";
  errno = 0;
  const std::optional<std::int32_t> m =
      ReadCount("m", "the maximum order of the intersections", kLargestFaithfulOrder);
  output.Notice();
  if (!m) {
    return exit_status::kUnusableArguments;
  }

  Options options;
  options.method = Method::kFaithfulDouble;
  // Data not read whole are reported as always, the last number read standing for the rest;
  // only the exit status tells.
  options.accept_short = true;
  ProgressLine progress = StandardErrorProgress(kProgram, "prob.txt");
  options.progress = [&progress](std::int64_t read) { progress.Update(read); };
  Bounds bounds;
  try {
    bounds = SharpBoundsFromFile("prob.txt", *n, *m, options);
  } catch (const Error& error) {
    progress.Finish();
    ReportRefusal(error);
    return error.cause() == Error::Cause::kArgument ? exit_status::kUnusableArguments
                                                    : exit_status::kUnusableFile;
  }
  progress.Finish();
  WriteSolveMessages(bounds);
  const bool fits_no_distribution = FitsNoDistribution(bounds);
  if (fits_no_distribution) {
    ReportNoDistribution(bounds.no_distribution_reason);
  }

  AppendFile file("result.txt");
  bool report_saved = file.open_error() == 0;
  if (!report_saved) {
    std::cerr << kProgram << "cannot open \"result.txt\" for appending ("
              << std::strerror(file.open_error()) << "); the report was not saved" << std::endl;
  } else if (const AppendFile::Ending append =
                 file.AppendAndClose(ReportText(bounds, fits_no_distribution));
             append.error != 0) {
    std::cerr << kProgram << "writing \"result.txt\" failed (" << std::strerror(append.error)
              << (append.restored ? "); the file was left as it was and the report was not saved"
                                  : "); the report was not saved whole")
              << std::endl;
    report_saved = false;
  }
  WriteBoundBlocks(bounds, std::cout);

  std::cout << "Press RETURN to continue";
  const int error = output.Flush();
  if (error != 0) {
    std::cerr << kProgram << "cannot write standard output (" << std::strerror(error)
              << "); the bounds were not shown" << std::endl;
  }
  const int status =
      ShownStatus(error != 0, report_saved, bounds.read_whole, !fits_no_distribution);
  std::string line;
  std::getline(std::cin, line);
  std::getline(std::cin, line);
  return status;
}

int UnionboundMain(int argc, const char* const* argv) {
  EndWithLineOnInterrupt(kProgram, "the run was stopped");
  if (argc <= 1) {
    return RunUnionbound();
  }
  // The first argument decides, as in coreutils: "--version --help" prints the version.
  const std::string_view argument = argv[1];
  if (argument == "--help" || argument == "-h") {
    return ShowText(kProgram, kUsage);
  }
  if (argument == "--version") {
    return ShowText(kProgram, std::string("unionbound ") + UNIONBOUND_VERSION + "\n");
  }
  std::cerr << kProgram << "unknown argument " << Quoted(std::string(argument))
            << "; try 'unionbound --help'" << std::endl;
  return exit_status::kUnusableArguments;
}

}  // namespace unionbound
