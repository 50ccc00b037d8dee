/*
 * Tests three ways of writing a double as text against a table of cases: the shortest text, text
 * with a given count of significant digits, and text with a given count of decimals. Separate
 * tests check that very long results are written in full and that a Rational is written as the
 * double nearest to it.
 */
#include "numeric/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace unionbound {
namespace {

// Each case gives one value and the text each of the three writers must produce for it; `name`
// becomes the instantiated test's name.
struct TextCase {
  const char* name;
  double x;
  const char* shortest;
  const char* six_digits;
  const char* two_decimals;
};

class NumberText : public ::testing::TestWithParam<TextCase> {};

TEST_P(NumberText, EachWayWritesWhatItSays) {
  const TextCase& c = GetParam();
  EXPECT_EQ(ShortestText(c.x), c.shortest);
  EXPECT_EQ(SignificantText(c.x, 6), c.six_digits);
  EXPECT_EQ(FixedText(c.x, 2), c.two_decimals);
}

// The name generator returns each case's `name` unchanged, so names must be unique and valid in a
// test identifier.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberText,
    ::testing::Values(
        TextCase{"Tenth", 0.1, "0.1", "0.1", "0.10"},
        TextCase{"SumOfTenths", 0.1 + 0.2, "0.30000000000000004", "0.3", "0.30"},
        TextCase{"Small", 1e-5, "1e-05", "1e-05", "0.00"},
        TextCase{"NegativeZeroKeepsItsSign", -0.0, "-0", "-0", "-0.00"},
        TextCase{"LeastNormal", -std::numeric_limits<double>::min(), "-2.2250738585072014e-308",
                 "-2.22507e-308", "-0.00"},
        TextCase{"Infinity", std::numeric_limits<double>::infinity(), "inf", "inf", "inf"},
        TextCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), "nan", "nan", "nan"}),
    [](const auto& info) { return std::string(info.param.name); });

// The fixed text of the largest double runs to 309 digits, past any small buffer.
TEST(NumberText, LongTextsAreWrittenWhole) {
  const std::string largest = FixedText(std::numeric_limits<double>::max(), 3);
  // The 309 integer digits, then the decimal point and three zeros, give 313 characters.
  EXPECT_EQ(largest.size(), 309u + 4u);
  EXPECT_EQ(largest.substr(0, 6), "179769");
  EXPECT_EQ(largest.substr(largest.size() - 4), ".000");
  // Every digit of the double nearest to 1/3, past a 64-character buffer with 80 asked for.
  EXPECT_EQ(SignificantText(1.0 / 3.0, 80),
            "0.333333333333333314829616256247390992939472198486328125");
  EXPECT_EQ(SignificantText(std::numeric_limits<double>::max(), 80).size(), 86u);  // 1.(79)e+308
}

TEST(NumberText, ARationalIsWrittenAsItsNearestDouble) {
  // One third rounds to the nearest double first, and the shortest text that reads back as that
  // double has sixteen threes.
  EXPECT_EQ(ShortestText(Rational(1, 10)), "0.1");
  EXPECT_EQ(ShortestText(Rational(1, 3)), "0.3333333333333333");
}

}  // namespace
}  // namespace unionbound
