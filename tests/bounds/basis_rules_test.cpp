// The shape the walk keeps, on a table of bases and on every start basis.
#include "bounds/walk/basis_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace unionbound {
namespace {

// One row of the shape table: the goal, the node count n, a basis of subscripts and whether
// HasWalkShape must accept it. The rows show, for instance, that a minimum basis may hold n as
// part of a pair ({3,4,19,20}) but not next to a lone 0 ({0,5,6,20}), and a maximum basis without
// n is refused.
struct ShapeCase {
  const char* name;
  Goal goal;
  std::int32_t n;
  IndexVector basis;
  bool shaped;
};

// Lets gtest name a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) {
  *os << c.name;
}

class WalkShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(WalkShape, IsThePairsAndTheEndsTheVariantKeeps) {
  EXPECT_EQ(basis_rules::HasWalkShape(GetParam().goal, GetParam().basis, GetParam().n),
            GetParam().shaped);
}

// The last argument turns each row's name into the test's suffix, so every name must be distinct
// and a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Bases, WalkShape,
    ::testing::Values(ShapeCase{"MinimumPairs", Goal::kMinimum, 20, {3, 4, 10, 11}, true},
                      ShapeCase{"MinimumBlockOfFour", Goal::kMinimum, 20, {3, 4, 5, 6}, true},
                      ShapeCase{"MinimumPairAtN", Goal::kMinimum, 20, {3, 4, 19, 20}, true},
                      ShapeCase{"MinimumZeroAndPairs", Goal::kMinimum, 20, {0, 5, 6}, true},
                      ShapeCase{"MinimumLoneSubscript", Goal::kMinimum, 20, {3, 5, 6, 7}, false},
                      ShapeCase{"MinimumWithN", Goal::kMinimum, 20, {0, 5, 6, 20}, false},
                      ShapeCase{"MaximumPairsAndN", Goal::kMaximum, 20, {3, 4, 20}, true},
                      ShapeCase{"MaximumZeroPairsAndN", Goal::kMaximum, 20, {0, 7, 8, 20}, true},
                      ShapeCase{"MaximumWithoutN", Goal::kMaximum, 20, {0, 7, 8, 9}, false},
                      ShapeCase{"MaximumPairsOnly", Goal::kMaximum, 20, {7, 8, 12, 13}, false},
                      ShapeCase{"EveryNode", Goal::kMinimum, 3, {0, 1, 2, 3}, true},
                      ShapeCase{"NotIncreasing", Goal::kMinimum, 20, {4, 3}, false},
                      ShapeCase{"AboveN", Goal::kMinimum, 20, {20, 21}, false}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// Every variant's start basis has its shape, so a walk from a near basis walks the same bases.
TEST(WalkShape, HoldsEveryStartBasis) {
  for (const Goal goal : {Goal::kMinimum, Goal::kMaximum}) {
    for (std::int32_t n = 1; n <= 12; ++n) {
      // m runs from 0 to n inclusive, so every start basis from size 1 up to n + 1 on the nodes 0
      // .. n is checked.
      for (std::int32_t m = 0; m <= n; ++m) {
        // The streamed n, m and goal name the failing start basis, since the loop reports through
        // one assertion.
        EXPECT_TRUE(basis_rules::HasWalkShape(goal, basis_rules::VariantFor(goal, n, m).start, n))
            << "n " << n << " m " << m << (goal == Goal::kMinimum ? " minimum" : " maximum");
      }
    }
  }
}

}  // namespace
}  // namespace unionbound
