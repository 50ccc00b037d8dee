// Runs on many events: the walks take the nodes 0 .. n in closed form and find a repeated basis
// with two bases held, so that neither the memory nor, on a short walk, the time grows with n;
// a long walk jumps across runs of equal basis changes, or sets out again from a basis near the
// optimum, and its report is the one the walk of single steps gave, the basis changes aside
// where it set out again (they are then counted from there).
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "bounds/solve_question.h"
#include "input/exact_decimal.h"
#include "tests/support/run_program.h"

namespace unionbound {
namespace {

using testing::ProgramRun;
using testing::RunBatch;
using testing::ScratchDirectory;

struct LargeRun {
  const char* name;
  const char* arguments;  // --n N --moments S_1,...,S_m
  const char* out;
  // The walk of single steps is compared in the library too, where it takes under a second.
  bool single_steps_compared = true;
};

void PrintTo(const LargeRun& row, std::ostream* os) {
  *os << row.name;
}

class LargeBatchRun : public ::testing::TestWithParam<LargeRun> {};

constexpr const char* kIndependentEventsOut =
    "n=100000, m=3, exact rational arithmetic\n"
    "binomial moments S_0 .. S_3: 1, 30000, 449995500, 4499865000900\n"
    "lower bound: 0.9999836670710976\n"
    "  status optimal, 29999 basis changes, <seconds> s\n"
    "  basis {0,30000,30001,100000,}\n"
    "  solution 1.6332928902369922e-05, 0.599994, 0.399988381364159, 1.2857069386705524e-06\n"
    "upper bound: 1\n"
    "  status optimal, 0 basis changes, <seconds> s\n"
    "  basis {29855,29856,30145,30146,}\n"
    "  solution 0.35691432634198367, 0.14377759217277175, 0.4424293043789524, "
    "0.056878777106292217\n";

// The seconds are the only figures that vary from run to run.
std::string WithoutSeconds(const std::string& text) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(" changes, "); at != std::string::npos;
       at = text.find(" changes, ", from)) {
    const std::size_t end = text.find(" s\n", at);
    out += text.substr(from, at + 10 - from) + "<seconds>";
    from = end;
  }
  return out + text.substr(from);
}

TEST_P(LargeBatchRun, GivesTheBounds) {
  ScratchDirectory dir;
  dir.Write("p.txt", "0.5 0.5 0.5 0.25 0.25 0.25");
  const ProgramRun run = RunBatch(dir.path(), GetParam().arguments);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(WithoutSeconds(run.out), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, LargeBatchRun,
    ::testing::Values(LargeRun{"BillionEvents", "--n 1000000000 --moments 1.5,0.75",
                               "n=1000000000, m=2, exact rational arithmetic\n"
                               "binomial moments S_0 .. S_2: 1, 1.5, 0.75\n"
                               "lower bound: 0.75\n"
                               "  status optimal, 0 basis changes, <seconds> s\n"
                               "  basis {0,1,2,}\n"
                               "  solution 0.25, 0, 0.75\n"
                               "upper bound: 1\n"
                               "  status optimal, 1 basis changes, <seconds> s\n"
                               "  basis {1,2,1000000000,}\n"
                               "  solution 0.5000000005, 0.4999999995, 5.000000015e-19\n"},
                      LargeRun{"LargestNOddOrder", "--n 2147483647 --moments 3/2",
                               "n=2147483647, m=1, exact rational arithmetic\n"
                               "binomial moments S_0 .. S_1: 1, 1.5\n"
                               "lower bound: 6.984919312868695e-10\n"
                               "  status optimal, 0 basis changes, <seconds> s\n"
                               "  basis {0,2147483647,}\n"
                               "  solution 0.9999999993015081, 6.984919312868695e-10\n"
                               "upper bound: 1\n"
                               "  status optimal, 1 basis changes, <seconds> s\n"
                               "  basis {1,2,}\n"
                               "  solution 0.5, 0.5\n"},
                      // S_1 = n/2 with n up to 10^8: the upper bound's walk of n/2 basis
                      // changes, which took single steps 5 s and 44 s.
                      LargeRun{"TenMillionEventsHalfEach", "--n 10000000 --moments 5000000",
                               "n=10000000, m=1, exact rational arithmetic\n"
                               "binomial moments S_0 .. S_1: 1, 5e+06\n"
                               "lower bound: 0.5\n"
                               "  status optimal, 0 basis changes, <seconds> s\n"
                               "  basis {0,10000000,}\n"
                               "  solution 0.5, 0.5\n"
                               "upper bound: 1\n"
                               "  status optimal, 4999999 basis changes, <seconds> s\n"
                               "  basis {4999999,5000000,}\n"
                               "  solution 0, 1\n",
                               false},
                      LargeRun{"HundredMillionEventsHalfEach", "--n 100000000 --moments 50000000",
                               "n=100000000, m=1, exact rational arithmetic\n"
                               "binomial moments S_0 .. S_1: 1, 5e+07\n"
                               "lower bound: 0.5\n"
                               "  status optimal, 0 basis changes, <seconds> s\n"
                               "  basis {0,100000000,}\n"
                               "  solution 0.5, 0.5\n"
                               "upper bound: 1\n"
                               "  status optimal, 49999999 basis changes, <seconds> s\n"
                               "  basis {49999999,50000000,}\n"
                               "  solution 0, 1\n",
                               false},
                      // 10^5 independent events of probability 3/10, S_i = C(n, i) (3/10)^i:
                      // both walks go out to the mean.
                      LargeRun{"HundredThousandIndependentEvents",
                               "--n 100000 --moments 30000,449995500,4499865000900",
                               kIndependentEventsOut}),
    [](const ::testing::TestParamInfo<LargeRun>& info) { return std::string(info.param.name); });

// n = 2^31 - 1 independent events of probability 3/10 and all twenty orders: the walks from the
// start bases go some 644 million basis changes out to the mean (21 s with jumps, where ten
// blocks of the basis move by turns); from near the optimum none. The bases, values and
// solutions are those the walks from the start bases reached.
TEST(LargestBatchRun, TwentyOrdersSetOutNearTheOptimum) {
  constexpr std::int32_t n = 2147483647;
  std::string moments;
  for (unsigned long i = 1; i <= 20; ++i) {
    mpz_class choose;
    mpz_bin_uiui(choose.get_mpz_t(), n, i);
    mpz_class three;
    mpz_class ten;
    mpz_ui_pow_ui(three.get_mpz_t(), 3, i);
    mpz_ui_pow_ui(ten.get_mpz_t(), 10, i);
    Rational S(choose * three, ten);
    S.canonicalize();
    moments += (i > 1 ? "," : "") + S.get_str();
  }
  ScratchDirectory dir;
  const ProgramRun run = RunBatch(dir.path(), "--n 2147483647 --moments " + moments);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(
      WithoutSeconds(run.out),
      "n=2147483647, m=20, exact rational arithmetic\n"
      "binomial moments S_0 .. S_20: 1, 644245094.1, 207525870539322176, 4.456584128975817e+25, "
      "7.177831143814164e+33, 9.24856498413414e+41, 9.930571007701027e+49, 9.13960233635436e+57, "
      "7.360179935035038e+65, 5.268621996861275e+73, 3.394283859919943e+81, 1.98795519504853e+89, "
      "1.0672753126169768e+97, 5.289129848964153e+104, 2.4339256690181597e+112, "
      "1.0453631076310145e+120, 4.209187805876734e+127, 1.5951462199279573e+135, "
      "5.709250657919447e+142, 1.9358719455378145e+150, 6.235879963420446e+157\n"
      "lower bound: 1\n"
      "  status optimal, 0 basis changes, <seconds> s\n"
      "  basis {0,644141901,644141902,644169032,644169033,644192339,644192340,644213964,644213965,"
      "644234797,644234798,644255394,644255395,644276228,644276229,644297853,644297854,644321160,"
      "644321161,644348293,644348294,}\n"
      "  solution 8.32208668210154e-84, 1.8151274887501156e-06, 2.497465641729248e-06, "
      "5.646701888263372e-05, 0.00070185542638944, 0.018321425665358562, 0.0007945524092066047, "
      "0.09955069059997776, 0.0359514072434674, 0.042456109181391796, 0.30220170200613117, "
      "0.2913677157677655, 0.053259139968860995, 0.13258877205782046, 0.0028765377863291196, "
      "0.004178275782413213, 0.01492890825480158, 0.00016289895275666347, 0.0005949205720632195, "
      "1.8549985504591728e-06, 2.453714702939154e-06\n"
      "upper bound: 1\n"
      "  status optimal, 0 basis changes, <seconds> s\n"
      "  basis {644141900,644141901,644169031,644169032,644192338,644192339,644213963,644213964,"
      "644234796,644234797,644255393,644255394,644276227,644276228,644297852,644297853,644321159,"
      "644321160,644348292,644348293,2147483647,}\n"
      "  solution 1.81471217139159e-06, 2.4968942048527618e-06, 5.645749544482204e-05, "
      "0.0007017370566088761, 0.018319282469883055, 0.000794459466174665, 0.09954381879502344, "
      "0.035948925662264104, 0.04245513975321319, 0.3021948023066247, 0.2913743702704274, "
      "0.053260356464306866, 0.13259792574200008, 0.002876736383569106, 0.004178764610832221, "
      "0.014930654863528866, 0.00016292643039504196, 0.0005950209240113694, "
      "1.8554230703419469e-06, 2.454276245573319e-06, 3.6366083620267644e-91\n");
}

// The bounds the batch program reports, by the exact walks that jump and by single steps.
TEST_P(LargeBatchRun, BoundsAreTheSameWithSingleSteps) {
  if (!GetParam().single_steps_compared) {
    GTEST_SKIP() << "the single steps take too long here";
  }
  std::istringstream arguments(GetParam().arguments);
  std::string option;
  std::int32_t n = 0;
  std::string moments;
  arguments >> option >> n >> option >> moments;
  SequenceOf<Rational> S{Rational(1)};
  std::istringstream items(moments);
  for (std::string item; std::getline(items, item, ',');) {
    S.push_back(*ExactDecimalOrFraction(item));
  }
  const QuestionBounds jumps = SolveQuestion(kUnion, n, S);
  const QuestionBounds steps = SolveQuestion(kUnion, n, S, WalkStride::kOneStep);
  for (const auto& [got, want] :
       {std::pair{&jumps.lower, &steps.lower}, std::pair{&jumps.upper, &steps.upper}}) {
    EXPECT_EQ(got->found, want->found);
    EXPECT_EQ(got->value, want->value);
    EXPECT_EQ(got->basis, want->basis);
    EXPECT_EQ(got->solution, want->solution);
    EXPECT_FALSE(want->started_near_optimum);
    if (!got->started_near_optimum) {
      EXPECT_EQ(got->basis_changes, want->basis_changes);
    }
  }
}

}  // namespace
}  // namespace unionbound
