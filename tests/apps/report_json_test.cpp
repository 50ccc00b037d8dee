// The JSON report as the walk over the results' field lists writes it: whole runs compared byte
// for byte with the reports kept in tests/apps/expected (the seconds masked), and a result of
// our own making, whose list holds a field no result has, to show that a field added to a list
// is in the JSON with no other edit.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "apps/unionbound-batch/fields_json.h"
#include "tests/support/run_program.h"

namespace unionbound {

// A result as a new field would make it: a bound of a row, a count, a text that is null when
// empty, and a double the JSON has no number for, left out where `shown` is false.
struct GrownRow {
  Bound bound;
  std::int32_t added = 0;
  std::string reason;
  bool shown = true;
  double ratio = 0.0;
  std::optional<double> maybe;
};

template <>
struct FieldList<GrownRow> {
  template <class Visit>
  static void Each(Visit&& visit) {
    using F = Field<GrownRow>;
    visit(F{"bound", Faces::kEvery, "A bound, by value.", nullptr, nullptr,
            Shape::kValueThenFraction},
          &GrownRow::bound);
    visit(F{"added", Faces::kEvery, "The field added."}, &GrownRow::added);
    visit(F{"reason", Faces::kEvery, "Null when empty.",
            +[](const GrownRow& row) { return row.reason.empty(); }},
          &GrownRow::reason);
    visit(F{"shown", Faces::kCppOnly, "Whether the ratio is shown."}, &GrownRow::shown);
    visit(F{"ratio", Faces::kEvery, "Left out unless shown.", nullptr,
            +[](const GrownRow& row) { return !row.shown; }},
          &GrownRow::ratio);
    visit(F{"maybe", Faces::kEvery, "There or not."}, &GrownRow::maybe);
  }
};

namespace {

using testing::ProgramRun;
using testing::RunBatch;
using testing::ScratchDirectory;

TEST(JsonFields, AFieldAddedToAListIsInTheJson) {
  GrownRow row;
  row.bound.found = true;
  row.bound.value = 0.5;
  row.bound.fraction = "1/2";
  row.added = 7;
  row.ratio = std::numeric_limits<double>::infinity();
  EXPECT_EQ(FieldsJson(row).dump(),
            R"({"bound":0.5,"bound_fraction":"1/2","added":7,"reason":null,"ratio":null,)"
            R"("maybe":null})");
  row.bound.found = false;
  row.reason = "why";
  row.shown = false;
  row.maybe = 0.25;
  EXPECT_EQ(FieldsJson(row).dump(),
            R"({"bound":null,"bound_fraction":null,"added":7,"reason":"why","maybe":0.25})");
}

std::string Expected(const std::string& name) {
  std::ifstream file(std::string(UNIONBOUND_SOURCE_DIR) + "/tests/apps/expected/" + name);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string MaskSeconds(const std::string& json) {
  static const std::regex kSeconds(R"("seconds": [-+.0-9e]+)");
  return std::regex_replace(json, kSeconds, R"("seconds": <time>)");
}

struct WholeReport {
  const char* name;
  const char* data;
  const char* arguments;
  int exit_status;
  const char* expected;
};

class JsonReportRuns : public ::testing::TestWithParam<WholeReport> {};

TEST_P(JsonReportRuns, AreTheKeptReportsByteForByte) {
  const WholeReport& report = GetParam();
  ScratchDirectory dir;
  dir.Write("p.txt", report.data);
  const ProgramRun run = RunBatch(dir.path(), std::string(report.arguments) + " --json");
  EXPECT_EQ(run.exit_status, report.exit_status) << run.err;
  EXPECT_EQ(MaskSeconds(run.out), Expected(report.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Reports, JsonReportRuns,
    ::testing::Values(
        // Every part: rows by order with their classical bounds, the classical table, the
        // bounds from every intersection with their methods.
        WholeReport{"EveryPart", "0.5 0.4 0.3 0.2 0.1 0.1\n",
                    "--n 3 --m 2 --prob p.txt --by-order --classical --individual", 0,
                    "every-face.json"},
        // Another question, rows asked for and none given, and every bound missing.
        WholeReport{"NoDistribution", "0.5 0.4 0.3 0.45 0.1 0.1\n",
                    "--n 3 --m 2 --prob p.txt --at-least 2 --by-order --individual", 5,
                    "no-distribution.json"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace unionbound
