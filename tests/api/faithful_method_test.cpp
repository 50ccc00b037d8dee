// Method::kFaithfulDouble against the interactive program on the same "prob.txt": the bounds,
// bases and moments it shows, what it says on standard error, and what makes its exit status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "unionbound/unionbound.h"

namespace unionbound {
namespace {

using testing::LinesWithout;
using testing::ProgramRun;
using testing::RunProgram;
using testing::ScratchDirectory;

// Runs `solve` with the working directory set to `directory`, so that the library reads
// "prob.txt" by the name the program gives it.
template <class Solve>
auto InDirectory(const std::filesystem::path& directory, Solve solve) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  struct Back {
    std::filesystem::path path;
    ~Back() { std::filesystem::current_path(path); }
  } back{before};
  return solve();
}

Options Faithful() {
  Options options;
  options.method = Method::kFaithfulDouble;
  options.accept_short = true;
  return options;
}

// A bound as the program's console shows it: its value with 15 significant digits and its basis.
std::string Shown(const Bound& bound) {
  std::ostringstream text;
  text << std::setprecision(15) << bound.value << "\n{";
  for (std::int32_t entry : bound.basis) {
    text << entry << ",";
  }
  text << "}";
  return text.str();
}

// The same of the program's standard output: the line after the title, and the basis line.
std::string ShownBy(const std::string& out, const std::string& title) {
  std::istringstream lines(out.substr(out.find(title)));
  std::string line;
  std::vector<std::string> block;
  while (std::getline(lines, line) && block.size() < 5) {
    block.push_back(line);
  }
  return block[1] + "\n" + block[4];
}

struct FaithfulCase {
  const char* name;
  std::string prob;
  std::int32_t n;
  std::int32_t m;
  int exit_status;  // the program's
};

class FaithfulAsProgram : public ::testing::TestWithParam<FaithfulCase> {};

TEST_P(FaithfulAsProgram, ShowsWhatTheProgramShows) {
  const FaithfulCase& c = GetParam();
  ScratchDirectory dir;
  dir.Write("prob.txt", c.prob);
  const ProgramRun run =
      RunProgram(dir.path(), std::to_string(c.n) + "\n" + std::to_string(c.m) + "\n\n");
  ASSERT_EQ(run.exit_status, c.exit_status) << run.err;
  const Bounds bounds = InDirectory(
      dir.path(), [&] { return SharpBoundsFromFile("prob.txt", c.n, c.m, Faithful()); });

  EXPECT_EQ(Shown(bounds.lower),
            ShownBy(run.out, "Sharp lower bound on the probability of the union:"));
  EXPECT_EQ(Shown(bounds.upper),
            ShownBy(run.out, "Sharp upper bound on the probability of the union:"));
  ASSERT_EQ(bounds.S.size(), static_cast<std::size_t>(c.m) + 1);
  // What the program says on standard error is the notes, the sides' notes, then the reason.
  std::vector<std::string> said = bounds.notes;
  for (const Bound* bound : {&bounds.lower, &bounds.upper}) {
    said.insert(said.end(), bound->notes.begin(), bound->notes.end());
  }
  const bool no_distribution =
      bounds.lower.status == Status::kInfeasible || bounds.upper.status == Status::kInfeasible;
  if (no_distribution) {
    said.push_back("the data as written fit no probability distribution: " +
                   bounds.no_distribution_reason + "; no value shown is a bound for real events");
  }
  EXPECT_EQ(said, LinesWithout("unionbound: ", run.err));
  EXPECT_EQ(!bounds.read_whole, c.exit_status == 4);
  EXPECT_EQ(no_distribution, c.exit_status == 5);
  EXPECT_EQ(bounds.lower.end_message + bounds.upper.end_message == "",
            run.out.find("no feasible solution") == std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Api, FaithfulAsProgram,
    ::testing::Values(
        FaithfulCase{"HalfAndQuarter", "0.5 0.5 0.5 0.25 0.25 0.25", 3, 2, 0},
        // The double walks find no feasible solution; the exact check finds 0.8 on both sides.
        FaithfulCase{"ExclusiveEvents", "0.2 0.2 0.2 0.2 0 0 0 0 0 0 0 0 0 0", 4, 3, 0},
        FaithfulCase{"CutShort", "0.5 0.5 0.5 0.25 0.25", 3, 2, 4},
        FaithfulCase{"StoppedAtAWord", "0.5 0.5 0.5 0.25 x 0.25", 3, 2, 4},
        FaithfulCase{"NoProbability", "0.5 1.5 0.5 0.25 0.25 0.25", 3, 2, 5},
        FaithfulCase{"OrdersAboveN", "0.5 0.5 0.25", 2, 3, 0}),
    [](const ::testing::TestParamInfo<FaithfulCase>& info) { return info.param.name; });

TEST(FaithfulMethod, RefusesAsTheProgramRefuses) {
  ScratchDirectory dir;
  const auto refusal = [&](std::int32_t n, std::int32_t m) {
    try {
      InDirectory(dir.path(), [&] { return SharpBoundsFromFile("prob.txt", n, m, Faithful()); });
    } catch (const Error& error) {
      return error.cause();
    }
    ADD_FAILURE() << "n=" << n << ", m=" << m << " were not refused";
    return Error::Cause::kNotReadWhole;
  };
  EXPECT_EQ(refusal(3, 2), Error::Cause::kInput);  // no prob.txt
  dir.Write("prob.txt", "0.5");
  EXPECT_EQ(refusal(30, kLargestFaithfulOrder + 1), Error::Cause::kArgument);
}

TEST(FaithfulMethod, TakesTheUnionFromAFileAlone) {
  Options options = Faithful();
  EXPECT_THROW(SharpBounds(3, {"1.5", "0.75"}, options), Error);
  options.probability = AtLeast(2);
  EXPECT_THROW(SharpBoundsFromFile("prob.txt", 3, 2, options), Error);
  options.probability = Union();
  options.by_order = true;
  EXPECT_THROW(SharpBoundsFromFile("prob.txt", 3, 2, options), Error);
}

}  // namespace
}  // namespace unionbound
