// The bytes the programs write for the statuses of the numerical routines: each routine's own
// status turned into its message, the bare messages running into what follows and the others
// ending their lines.
#include "bounds/walk/routine_messages.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace unionbound {
namespace {

// The expected lines each end in a newline, unlike the bare messages of ScalarProduct, vectsum and
// KSubsets; the expectations below add them together to count how often each is written.
const std::string kSizeLine = "Size problem in the input of LinSolve.\n";
const std::string kSingularLine = "(LinSolve) The matrix A is singular.\n";
const std::string kNegativeExponentLine = "negative exponent does not yield integer\n";
const std::string kZeroZeroLine = "zero^zero is not defined\n";

TEST(RoutineMessages, VectorOperationsWriteBareMessagesThatRunTogether) {
  // Each size mismatch is tried in both argument orders, an empty vector among them, so a message
  // is expected whichever vector is the shorter.
  const std::string printed = ScalarProductMessage(ScalarProduct({1}, {1, 2}).status) +
                              VectsumMessage(vectsum({1}, {1, 2}).status) +
                              VectsumMessage(vectsum({}, {3}).status) +
                              ScalarProductMessage(ScalarProduct({1, 2, 3}, {}).status);
  EXPECT_EQ(printed,
            "Scalar product: wrong sizes!wrong sizes of the vectors in vectsum"
            "wrong sizes of the vectors in vectsumScalar product: wrong sizes!");
  // Equal sizes give an empty message, and two empty vectors count as equal sizes.
  EXPECT_EQ(ScalarProductMessage(ScalarProduct({1, 2}, {3, 4}).status), "");
  EXPECT_EQ(VectsumMessage(vectsum({}, {}).status), "");
}

// No line end after the subsets' message: what comes next continues the line.
TEST(RoutineMessages, NegativeSubsetSizeRunsIntoWhatFollows) {
  // INT_MIN shows that any negative k is refused, not only -1; the IntPower call after it supplies
  // a whole line, which shows that the subsets' message has no line end of its own.
  const std::string printed = KSubsetsMessage(KSubsets({1}, -1).status) +
                              KSubsetsMessage(KSubsets({}, INT_MIN).status) +
                              IntPowerMessage(IntPower(0.0, 0).status);
  EXPECT_EQ(printed, "in KSubsets, k<0in KSubsets, k<0" + kZeroZeroLine);
  // Asking for more elements than the set holds is not an error here, so no message is written.
  EXPECT_EQ(KSubsetsMessage(KSubsets({1, 2}, 3).status), "");
}

TEST(RoutineMessages, PowersWithoutValueEachWriteALine) {
  EXPECT_EQ(IntPowerMessage(IntPower(0.0, -1).status), kNegativeExponentLine);
  // Negative zero to the power 0 counts as zero^zero just as 0.0 does.
  EXPECT_EQ(IntPowerMessage(IntPower(-0.0, 0).status), kZeroZeroLine);
  EXPECT_EQ(IntPowerMessage(IntPower(0.0, 1).status), "");
  // One line is written for each entry that has no value: with exponent -1 every entry, with
  // exponent 0 only the zeros (three of five, signed zero included); an empty vector writes
  // nothing.
  EXPECT_EQ(VectorIntPowerMessages(VectorIntPower({1, 2}, -1).status),
            kNegativeExponentLine + kNegativeExponentLine);
  EXPECT_EQ(VectorIntPowerMessages(VectorIntPower({0.0, 2, -0.0, 5, 0.0}, 0).status),
            kZeroZeroLine + kZeroZeroLine + kZeroZeroLine);
  EXPECT_EQ(VectorIntPowerMessages(VectorIntPower({}, -1).status), "");
}

struct SolveLinesCase {
  // Labels the instance both in PrintTo and in the generated test name.
  const char* name;
  Matrix A;
  Vector b;
  std::string printed;
};

void PrintTo(const SolveLinesCase& c, std::ostream* os) {
  *os << c.name;
}

class LinSolveLines : public ::testing::TestWithParam<SolveLinesCase> {};

// The size line, when it comes, comes once and first, followed by one singular line for each
// singular step, as the 2 by 3 case with a 3-entry b shows.
TEST_P(LinSolveLines, SizeLineFirstThenOneLinePerSingularStep) {
  const SolveLinesCase& c = GetParam();
  EXPECT_EQ(LinSolveMessages(LinSolve(c.A, c.b).status), c.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, LinSolveLines,
    ::testing::Values(
        SolveLinesCase{"regular", {{1, 2}, {3, 4}}, {5, 6}, ""},
        SolveLinesCase{"singular_once", {{1, 1}, {1, 1}}, {1, 2}, kSingularLine},
        SolveLinesCase{"singular_twice", {{0, 0}, {0, 0}}, {3, 4}, kSingularLine + kSingularLine},
        SolveLinesCase{"b_longer", {{1, 2}, {3, 4}}, {5, 6, 7}, kSizeLine},
        SolveLinesCase{"no_rows", {}, {}, kSizeLine},
        SolveLinesCase{"singular_with_long_rows",
                       {{0, 0, 1}, {0, 0, 1}},
                       {3, 4, 5},
                       kSizeLine + kSingularLine + kSingularLine}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace unionbound
