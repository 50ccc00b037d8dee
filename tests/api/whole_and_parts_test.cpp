// One file, one answer: the read of a whole file and its read in parts (the cluster's map step)
// take a number only when it stands whole between white space, wherever it stands, the last one
// included, so that they refuse the same files (data not read whole) and give the same bounds
// from the rest.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/run_program.h"
#include "unionbound/partial_sums.h"
#include "unionbound/unionbound.h"

namespace unionbound {
namespace {

using testing::ScratchDirectory;

struct FileText {
  const char* name;
  std::string text;  // for n = 3, m = 2: six numbers
  bool read_whole;
};

void PrintTo(const FileText& row, std::ostream* os) {
  *os << row.name;
}

const FileText kTexts[] = {
    {"WellTyped", "0.5 0.5 0.5\n0.25 0.25 0.25\n", true},
    {"NoLineEndAtTheEnd", "0.5 0.5 0.5\n0.25 0.25 0.25", true},
    {"NumbersAfterTheCount", "0.5 0.5 0.5\n0.25 0.25 0.25\n0.125\n", true},
    {"CutNumberAfterTheCount", "0.5 0.5 0.5\n0.25 0.25 0.25\n0,125\n", true},
    // The last number run into what cannot end it.
    {"LastDecimalComma", "0.5 0.5 0.5\n0.25 0.25 0,25\n", false},
    {"LastDecimalCommaAtTheEnd", "0.5 0.5 0.5\n0.25 0.25 0,25", false},
    {"LastPercentage", "0.5 0.5 0.5\n0.25 0.25 0.25%\n", false},
    {"LastFraction", "0.5 0.5 0.5\n0.25 0.25 1/4\n", false},
    {"LastSemicolon", "0.5 0.5 0.5\n0.25 0.25 0.25;\n", false},
    {"LastLetter", "0.5 0.5 0.5\n0.25 0.25 0.25x\n", false},
    {"LastCommaBeforeMore", "0.5 0.5 0.5\n0.25 0.25 0.25,0.125\n", false},
    // The same anywhere else.
    {"DecimalCommaBetween", "0.5 0,5 0.5\n0.25 0.25 0.25\n", false},
    {"FirstPercentage", "50% 0.5 0.5\n0.25 0.25 0.25\n", false},
};

class WholeAndParts : public ::testing::TestWithParam<FileText> {
 protected:
  ScratchDirectory dir_;
};

// The bounds of one read, or the cause of its refusal.
struct Outcome {
  std::optional<Error::Cause> refused;
  std::string lower;
  std::string upper;
};

template <class Read>
Outcome OutcomeOf(const Read& read) {
  try {
    const Bounds bounds = read();
    return {std::nullopt, bounds.lower.fraction, bounds.upper.fraction};
  } catch (const Error& error) {
    return {error.cause(), error.what(), ""};
  }
}

TEST_P(WholeAndParts, RefuseTheSameFilesAndBoundTheRestAlike) {
  const FileText& row = GetParam();
  dir_.Write("prob.txt", row.text);
  const std::string path = (dir_.path() / "prob.txt").string();
  const Outcome whole = OutcomeOf([&] { return SharpBoundsFromFile(path, 3, 2); });
  const Outcome parts = OutcomeOf([&] {
    // Cut where the text's first line ends, a count for the second part's first index.
    const auto cut = static_cast<std::int64_t>(row.text.find('\n'));
    const PartialSums first = SumPart({path, 0, cut, 0, 0}, 3, 2);
    const PartialSums second = SumPart({path, cut, -1, CountNumbers(path, 0, cut), 0}, 3, 2);
    return SharpBoundsFromSums(MergeSums(first, second));
  });
  // The interactive program's read takes the same numbers whole (it goes on, with status 4).
  Options faithful;
  faithful.method = Method::kFaithfulDouble;
  faithful.accept_short = true;
  EXPECT_EQ(SharpBoundsFromFile(path, 3, 2, faithful).read_whole, row.read_whole);
  if (row.read_whole) {
    ASSERT_FALSE(whole.refused) << whole.lower;
    ASSERT_FALSE(parts.refused) << parts.lower;
    EXPECT_EQ(whole.lower, "3/4");
    EXPECT_EQ(whole.upper, "1");
    EXPECT_EQ(parts.lower, whole.lower);
    EXPECT_EQ(parts.upper, whole.upper);
    return;
  }
  EXPECT_EQ(whole.refused, Error::Cause::kNotReadWhole) << whole.lower;
  EXPECT_EQ(parts.refused, Error::Cause::kNotReadWhole) << parts.lower;
}

INSTANTIATE_TEST_SUITE_P(Table, WholeAndParts, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace unionbound
