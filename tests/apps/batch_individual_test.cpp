// The batch program's bounds from every intersection given: the text report byte for byte, the
// JSON beside the sharp bounds of the same run (never wider) and the union of the distribution
// that wrote the file (always inside), and its refusals with their statuses.
#include <gtest/gtest.h>

#include <gmpxx.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "numeric/exact_number.h"
#include "tests/support/batch_runs.h"
#include "tests/support/run_program.h"
#include "unionbound/questions.h"

namespace unionbound {
namespace {

using Json = nlohmann::json;
using testing::kHalfAndQuarter;
using testing::ProgramRun;
using testing::RunBatch;
using testing::RunJson;
using testing::ScratchDirectory;

std::string MaskTimes(const std::string& text) {
  return std::regex_replace(text, std::regex("changes, [0-9.e+-]+ s\n"), "changes, <time> s\n");
}

TEST(BatchIndividual, TextReportFollowsTheSharpBounds) {
  ScratchDirectory dir;
  dir.Write("p.txt", kHalfAndQuarter);
  const ProgramRun run = RunBatch(dir.path(), "--n 3 --m 2 --prob p.txt --individual --exact");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(MaskTimes(run.out),
            "n=3, m=2, exact rational arithmetic\n"
            "binomial moments S_0 .. S_2: 1, 3/2 = 1.5, 3/4 = 0.75\n"
            "lower bound: 3/4 = 0.75\n"
            "  status optimal, 0 basis changes, <time> s\n"
            "  basis {0,1,2,}\n"
            "  solution 1/4 = 0.25, 0, 3/4 = 0.75\n"
            "upper bound: 1\n"
            "  status optimal, 0 basis changes, <time> s\n"
            "  basis {0,1,3,}\n"
            "  solution 0, 3/4 = 0.75, 1/4 = 0.25\n"
            "\n"
            "bounds from every intersection given:\n"
            "lower bound: 3/4 = 0.75\n"
            "  status optimal (sharp), method every atom: 4 atoms, 0 basis changes, <time> s\n"
            "upper bound: 1\n"
            "  status optimal (sharp), method every atom: 4 atoms, 3 basis changes, <time> s\n"
            "by method:\n"
            "* lower  every atom              3/4 = 0.75\n"
            "* upper  every atom              1\n"
            "  lower  each event's sums       3/4 = 0.75\n"
            "  upper  each event's sums       1\n"
            "  lower  sharp from the sums     3/4 = 0.75\n"
            "  upper  sharp from the sums     1\n"
            "  lower  largest event           1/2 = 0.5\n"
            "  lower  de Caen                 3/4 = 0.75\n"
            "  lower  Kuai-Alajaji-Takahara   3/4 = 0.75\n"
            "  upper  Hunter-Worsley          1\n");
}

// Eight independent events of 1/2: Hunter-Worsley's formula gives 4 - 7/4 = 9/4, which says no
// more than 1. The text shows the 1 it amounts to with the formula's value; the JSON keeps the
// value and marks it.
TEST(BatchIndividual, ABoundBeyondZeroOneIsMarkedNotInformative) {
  ScratchDirectory dir;
  std::string file;
  for (int i = 0; i < 8; ++i) {
    file += "0.5 ";
  }
  for (int i = 0; i < 28; ++i) {
    file += "0.25 ";
  }
  dir.Write("p.txt", file);
  const ProgramRun run = RunBatch(dir.path(), "--n 8 --m 2 --prob p.txt --individual --exact");
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.out.find("\n  upper  Hunter-Worsley          1 (not informative: the formula "
                         "gives 9/4 = 2.25)\n"),
            std::string::npos)
      << run.out;
  const Json report = RunJson(dir, "--n 8 --m 2 --prob p.txt --individual", 0);
  for (const Json& method : report["individual"]["methods"]) {
    const bool hunter_worsley = method["name"] == "Hunter-Worsley";
    EXPECT_EQ(method["informative"], !hunter_worsley) << method;
    if (hunter_worsley) {
      EXPECT_EQ(method["value"], 2.25);
    }
  }
}

// A file of n disjoint events, each of the probability given, and their pairs (all 0).
std::string DisjointEvents(int n, const std::string& each) {
  std::string file;
  for (int i = 0; i < n; ++i) {
    file += each + " ";
  }
  for (int i = 0; i < n * (n - 1) / 2; ++i) {
    file += "0 ";
  }
  return file;
}

// Above 20 events the atoms are too many, and each side names the method that gave it. Thirty
// disjoint events of 1/40: the count is 0 or 1, so the sums fix the union, 3/4, and no other
// method runs.
TEST(BatchIndividual, AboveTheAtomsEachSideNamesItsMethod) {
  ScratchDirectory dir;
  dir.Write("p.txt", DisjointEvents(30, "0.025"));
  const Json report = RunJson(dir, "--n 30 --m 2 --prob p.txt --individual", 0);
  const Json& individual = report["individual"];
  for (const char* side : {"lower", "upper"}) {
    EXPECT_EQ(individual[side]["fraction"], "3/4") << side;
    EXPECT_EQ(individual[side]["method"], "sharp from the sums") << side;
    EXPECT_EQ(individual[side]["atoms"], 0) << side;
  }
  std::vector<std::string> names;
  for (const Json& method : individual["methods"]) {
    names.push_back(method["side"].get<std::string>() + " " + method["name"].get<std::string>());
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"lower sharp from the sums", "upper sharp from the sums"}));
}

// The same data known to 1e-4 each: past the atoms, the sums' bounds over the ranges that allows
// (S_k within C(30, k) 1e-4), around 3/4, not proved sharp, and a note that says so.
TEST(BatchIndividual, AboveTheAtomsAToleranceTakesTheSumsOverRanges) {
  ScratchDirectory dir;
  dir.Write("p.txt", DisjointEvents(30, "0.025"));
  const ProgramRun run =
      RunBatch(dir.path(), "--n 30 --m 2 --prob p.txt --individual --tolerance 1e-4 --json");
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.err.find("each S_k allowed to be off by C(n, k) times the tolerance"),
            std::string::npos)
      << run.err;
  const Json individual = Json::parse(run.out)["individual"];
  EXPECT_EQ(individual["tolerance_fraction"], "1/10000");
  for (const char* side : {"lower", "upper"}) {
    EXPECT_EQ(individual[side]["method"], "sharp from the sums") << side;
    EXPECT_EQ(individual[side]["sharp"], false) << side;
  }
  EXPECT_LT(individual["lower"]["value"].get<double>(), 0.75);
  EXPECT_GT(individual["upper"]["value"].get<double>(), 0.75);
}

// More numbers than half this machine's memory keeps are refused before the file is read, with
// how many they are.
TEST(BatchIndividual, RefusesMoreNumbersThanMemoryHolds) {
  ScratchDirectory dir;
  dir.Write("p.txt", "0.5");
  const ProgramRun run = RunBatch(dir.path(), "--n 2000000 --m 2 --prob p.txt --individual");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_TRUE(run.out.empty());
  EXPECT_TRUE(std::regex_match(
      run.err, std::regex("unionbound-batch: the bounds from every intersection keep each of the "
                          "2000001000000 probabilities of n=2000000, m=2 exactly, about "
                          "381469918 MiB; this machine's [0-9]+ MiB hold [0-9]+ of them; try "
                          "'unionbound-batch --help'\n")))
      << run.err;
}

// Random systems of events: weights on a few of the 2^n atoms, written as the file of their
// intersections in exact decimals (weights in thousandths).
struct SystemCase {
  std::int32_t n;
  std::int32_t m;
  unsigned seed;
};

class BatchIndividualSystem : public ::testing::TestWithParam<SystemCase> {};

TEST_P(BatchIndividualSystem, InsideTheSharpBoundsAroundTheTruth) {
  const SystemCase c = GetParam();
  std::mt19937 random(c.seed);
  std::vector<std::int64_t> weights(std::size_t{1} << c.n, 0);
  std::uniform_int_distribution<std::size_t> atom(0, weights.size() - 1);
  std::int64_t left = 1000;
  while (left > 0) {
    const std::int64_t w =
        std::min<std::int64_t>(left, 1 + static_cast<std::int64_t>(random() % 90));
    weights[atom(random)] += w;
    left -= w;
  }
  std::string file;
  for (std::int32_t k = 1; k <= std::min(c.m, c.n); ++k) {
    // The subsets of k events in lexicographic order, as prob.txt lists them.
    std::vector<std::int32_t> chosen(static_cast<std::size_t>(k));
    for (std::int32_t i = 0; i < k; ++i) {
      chosen[static_cast<std::size_t>(i)] = i;
    }
    for (;;) {
      std::uint32_t subset = 0;
      for (const std::int32_t e : chosen) {
        subset |= std::uint32_t{1} << e;
      }
      std::int64_t sum = 0;
      for (std::size_t a = 0; a < weights.size(); ++a) {
        if ((a & subset) == subset) {
          sum += weights[a];
        }
      }
      file += std::to_string(sum / 1000) + "." + std::to_string(1000 + sum % 1000).substr(1) + " ";
      std::int32_t i = k - 1;
      while (i >= 0 && chosen[static_cast<std::size_t>(i)] == c.n - k + i) {
        --i;
      }
      if (i < 0) {
        break;
      }
      ++chosen[static_cast<std::size_t>(i)];
      for (std::int32_t j = i + 1; j < k; ++j) {
        chosen[static_cast<std::size_t>(j)] = chosen[static_cast<std::size_t>(j - 1)] + 1;
      }
    }
    file += "\n";
  }
  const mpq_class truth(1000 - weights[0], 1000);
  ScratchDirectory dir;
  dir.Write("p.txt", file);
  const Json report = RunJson(
      dir,
      "--n " + std::to_string(c.n) + " --m " + std::to_string(c.m) + " --prob p.txt --individual",
      0);
  const Json& individual = report["individual"];
  ASSERT_TRUE(individual["no_distribution_reason"].is_null());
  const mpq_class lower(individual["lower"]["fraction"].get<std::string>());
  const mpq_class upper(individual["upper"]["fraction"].get<std::string>());
  EXPECT_LE(lower, truth);
  EXPECT_GE(upper, truth);
  EXPECT_GE(lower, mpq_class(report["lower"]["fraction"].get<std::string>()));
  EXPECT_LE(upper, mpq_class(report["upper"]["fraction"].get<std::string>()));
  EXPECT_EQ(individual["lower"]["value"].get<double>(), NearestDouble(lower));
  // Every order given fixes the count's distribution, and the sums then answer alone.
  EXPECT_EQ(individual["lower"]["atoms"].get<int>() > 0, c.m < c.n);
  EXPECT_EQ(individual["lower"]["status"], "optimal");
}

INSTANTIATE_TEST_SUITE_P(Systems, BatchIndividualSystem,
                         ::testing::Values(SystemCase{4, 2, 1}, SystemCase{6, 2, 2},
                                           SystemCase{6, 3, 3}, SystemCase{8, 2, 4},
                                           SystemCase{5, 5, 5}, SystemCase{4, 9, 6}));

struct Refusal {
  const char* name;
  const char* file;
  const char* arguments;
  std::string err;  // the whole of standard error
  int status;
  bool report;  // the report is printed (the data were read; the intersections fit nothing)
};

// The options that ask a question other than the union, as the table of questions lists them:
// "--at-least, --exactly".
std::string QuestionOptionList() {
  std::string list;
  for (const QuestionKind& row : kQuestionKinds) {
    if (TakesR(row)) {
      list += (list.empty() ? "" : ", ") + OptionOf(row.kind);
    }
  }
  return list;
}

void PrintTo(const Refusal& row, std::ostream* os) {
  *os << row.name;
}

class BatchIndividualRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(BatchIndividualRefusal, SaysWhyWithItsStatus) {
  const Refusal& c = GetParam();
  ScratchDirectory dir;
  dir.Write("p.txt", c.file);
  const ProgramRun run = RunBatch(dir.path(), c.arguments);
  EXPECT_EQ(run.exit_status, c.status);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.out.empty(), !c.report) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchIndividualRefusal,
    ::testing::Values(
        Refusal{"WithMoments", "", "--n 3 --moments 1.5 --individual",
                "unionbound-batch: --individual needs --prob; try 'unionbound-batch --help'\n", 2,
                false},
        // The sums fit a distribution (S_1 = 1.2, S_2 = 0.3), the pairs do not: P(A_1 A_2)
        // above P(A_2).
        Refusal{"PairAboveItsEvent", "0.5 0.2 0.5\n0.25 0.05 0\n",
                "--n 3 --m 2 --prob p.txt --individual",
                "unionbound-batch: the data as written fit no probability distribution: the "
                "probabilities given for events 1 and 2 (0.5 and 0.2, and 0.25 together) fit no "
                "distribution: the probability that event 2 occurs and event 1 does not would be "
                "-0.05; no bound exists\n",
                5, true},
        Refusal{"PartOfAStep", "0.5", "--n 1 --m 1 --prob p.txt --partial --individual",
                "unionbound-batch: --partial prints a step of the work, not bounds: it takes no "
                "--json, --exact, --classical, --individual, " +
                    QuestionOptionList() +
                    ", --by-order, --plot or --accept-short; try 'unionbound-batch --help'\n",
                2, false}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

// Three events of 1/2 that pairwise never meet fit no distribution: the refusal says by how much
// each must move (1/12, exactly) and which tolerance to give; with it, the text's heading and the
// JSON say the bounds allow for it, and each side is proved sharp.
TEST(BatchIndividual, ToleranceOfDataThatFitNothingAsWritten) {
  ScratchDirectory dir;
  dir.Write("p.txt", "0.5 0.5 0.5\n0 0 0\n");
  const ProgramRun refused = RunBatch(dir.path(), "--n 3 --m 2 --prob p.txt --individual");
  EXPECT_EQ(refused.exit_status, 5);
  EXPECT_NE(refused.err.find("they fit one when each may be off by 0.08333333333333333 (the least "
                             "that does): a tolerance of 0.084 gives their bounds"),
            std::string::npos)
      << refused.err;
  const Json plain = RunJson(dir, "--n 3 --m 2 --prob p.txt --individual", 5);
  EXPECT_EQ(plain["individual"]["smallest_tolerance"], "1/12");
  EXPECT_EQ(plain["individual"]["tolerance"], nullptr);

  const ProgramRun text =
      RunBatch(dir.path(), "--n 3 --m 2 --prob p.txt --individual --tolerance 1/12 --exact");
  EXPECT_EQ(text.exit_status, 0) << text.err;
  EXPECT_NE(text.out.find("bounds from every intersection given, each known to within 1/12 = "
                          "0.08333333333333333:\nlower bound: 1\n  status optimal (sharp), "
                          "method every atom"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.err.find("within 0.08333333333333333 of the value given"), std::string::npos);
  const Json report = RunJson(dir, "--n 3 --m 2 --prob p.txt --individual --tolerance 1/12", 0);
  EXPECT_EQ(report["individual"]["tolerance_fraction"], "1/12");
  EXPECT_EQ(report["individual"]["smallest_tolerance"], nullptr);
  for (const char* side : {"lower", "upper"}) {
    EXPECT_EQ(report["individual"][side]["sharp"], true) << side;
    EXPECT_EQ(report["individual"][side]["fraction"], "1") << side;
  }
  const ProgramRun short_of_it =
      RunBatch(dir.path(), "--n 3 --m 2 --prob p.txt --individual --tolerance 0.083");
  EXPECT_EQ(short_of_it.exit_status, 5);
  EXPECT_NE(short_of_it.err.find("even when each is moved by up to 0.083"), std::string::npos)
      << short_of_it.err;
}

// The options' mistakes are refused before anything is read.
TEST(BatchIndividual, ToleranceAndTimeLimitRefusedOrEndedAsTheySay) {
  ScratchDirectory dir;
  dir.Write("p.txt", kHalfAndQuarter);
  struct Refused {
    const char* options;
    const char* says;
  };
  for (const Refused& c : {
           Refused{"--tolerance 1e-9", "--tolerance needs --individual"},
           Refused{"--individual --tolerance -1e-9",
                   "the tolerance must be a number at or above 0"},
           Refused{"--individual --tolerance lots", "the tolerance must be a number at or above 0"},
           Refused{"--individual --time-limit -1", "is not a number of seconds at or above 0"},
           Refused{"--individual --time-limit inf", "is not a number of seconds at or above 0"},
       }) {
    const ProgramRun run =
        RunBatch(dir.path(), std::string("--n 3 --m 2 --prob p.txt ") + c.options);
    EXPECT_EQ(run.exit_status, 2) << c.options;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.options << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.options;
  }
  // Past its time limit a run shows the best interval it has, each side marked, and then ends
  // with its own status; it suggests only more time, with or without a tolerance.
  for (const char* options : {"--time-limit 1e-9", "--tolerance 1e-9 --time-limit 1e-9"}) {
    const ProgramRun late =
        RunBatch(dir.path(), std::string("--n 3 --m 2 --prob p.txt --individual ") + options);
    EXPECT_EQ(late.exit_status, 7) << options;
    EXPECT_TRUE(std::regex_search(late.out, std::regex("lower bound: 0\\.7[0-9]*\n  status "
                                                       "time_limit \\(not proved sharp\\)")))
        << options << ": " << late.out;
    EXPECT_TRUE(std::regex_search(
        late.out, std::regex("upper bound: 1\n  status time_limit \\(not proved sharp\\)")))
        << options << ": " << late.out;
    EXPECT_NE(late.err.find("no optimum was proved within the time allowed (1e-09 s); the "
                            "interval shown holds"),
              std::string::npos)
        << options << ": " << late.err;
    EXPECT_NE(late.err.find("(--time-limit allows more)"), std::string::npos) << late.err;
    EXPECT_EQ(late.err.find("--tolerance"), std::string::npos) << late.err;
  }
  const ProgramRun json =
      RunBatch(dir.path(), "--n 3 --m 2 --prob p.txt --individual --time-limit 1e-9 --json");
  EXPECT_EQ(json.exit_status, 7);
  const auto report = nlohmann::json::parse(json.out);
  EXPECT_EQ(report["individual"]["gave_up"],
            "no optimum was proved within the time allowed (1e-09 s)");
  EXPECT_EQ(report["individual"]["lower"]["status"], "time_limit");
  EXPECT_EQ(report["individual"]["lower"]["fraction"], "3/4");
}

}  // namespace
}  // namespace unionbound
