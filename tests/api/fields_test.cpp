// The one description of the results (include/unionbound/fields.h) against the structs and the
// JSON: every field of each struct is in its list, and every field the list shows in every face
// is a key of the batch program's JSON where that struct stands. (python/tests holds the Python
// classes to the same lists.)
#include "unionbound/fields.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "tests/support/run_program.h"

namespace unionbound {

// Converts to any field's type, so that an aggregate's fields can be counted by how many of
// these it can be initialised from. Declared only, never called; outside the unnamed namespace,
// where clang would want a definition of a conversion it sees used in a requires-expression.
struct AnyField {
  template <class T>
  operator T() const;
};

namespace {

using Json = nlohmann::json;
using testing::ProgramRun;
using testing::RunBatch;
using testing::ScratchDirectory;

template <class T, class... Fields>
constexpr std::size_t FieldCount() {
  if constexpr (requires { T{Fields{}..., AnyField{}}; }) {
    return FieldCount<T, Fields..., AnyField>();
  } else {
    return sizeof...(Fields);
  }
}

template <class T>
std::size_t ListedCount() {
  std::size_t count = 0;
  FieldList<T>::Each([&count](const Field<T>&, auto) { ++count; });
  return count;
}

TEST(Fields, EveryFieldOfEachStructIsListed) {
  EXPECT_EQ(ListedCount<Bound>(), FieldCount<Bound>());
  EXPECT_EQ(ListedCount<OrderRow>(), FieldCount<OrderRow>());
  EXPECT_EQ(ListedCount<ClassicalBound>(), FieldCount<ClassicalBound>());
  EXPECT_EQ(ListedCount<IndividualBound>(), FieldCount<IndividualBound>());
  EXPECT_EQ(ListedCount<IndividualMethod>(), FieldCount<IndividualMethod>());
  EXPECT_EQ(ListedCount<IndividualBounds>(), FieldCount<IndividualBounds>());
  EXPECT_EQ(ListedCount<Bounds>(), FieldCount<Bounds>());
}

// Every field shown in every face is a key of `json`, the JSON of a T.
template <class T>
void ExpectKeys(const Json& json, const std::string& where) {
  FieldList<T>::Each([&](const Field<T>& field, auto) {
    if (field.faces == Faces::kEvery) {
      EXPECT_TRUE(json.contains(field.name)) << where << " has no key " << field.name;
    }
  });
}

TEST(Fields, EveryFieldShownIsAKeyOfTheJson) {
  ScratchDirectory dir;
  dir.Write("p.txt", "0.5 0.4 0.3 0.2 0.1 0.1");
  const ProgramRun run =
      RunBatch(dir.path(), "--n 3 --m 2 --prob p.txt --by-order --classical --individual --json");
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const Json report = Json::parse(run.out);
  ExpectKeys<Bounds>(report, "the report");
  ExpectKeys<Bound>(report["lower"], "lower");
  ExpectKeys<OrderRow>(report["by_order"][1], "by_order[1]");
  ExpectKeys<ClassicalBound>(report["classical"][0], "classical[0]");
  ExpectKeys<IndividualBounds>(report["individual"], "individual");
  ExpectKeys<IndividualBound>(report["individual"]["lower"], "individual.lower");
  ExpectKeys<IndividualMethod>(report["individual"]["methods"][0], "individual.methods[0]");
}

}  // namespace
}  // namespace unionbound
