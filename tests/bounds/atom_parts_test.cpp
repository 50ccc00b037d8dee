// The split of a pass over the atoms among the cores: every index in exactly one part, every
// part run exactly once.
#include "bounds/atoms/atom_parts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <vector>

namespace unionbound::atoms {
namespace {

TEST(AtomParts, PartsCoverTheRangeInOrder) {
  for (const std::size_t count : {0U, 1U, 7U, 64U, 1000U, 1U << 20}) {
    for (const std::size_t parts : {1U, 2U, 3U, 8U}) {
      std::size_t next = 0;
      for (std::size_t part = 0; part < parts; ++part) {
        const auto [first, last] = PartOf(count, part, parts);
        EXPECT_EQ(first, next) << count << " in " << parts;
        EXPECT_LE(first, last);
        EXPECT_LE(last - first, count / parts + 1);
        next = last;
      }
      EXPECT_EQ(next, count) << count << " in " << parts;
    }
  }
}

// One runner through many passes of changing sizes, as a solve uses it: helpers started for a
// larger pass sit out the smaller ones, and no pass runs a part of the one before.
TEST(AtomParts, EachPartRunsOncePerPass) {
  PartRunner runner;
  for (int round = 0; round < 200; ++round) {
    for (const std::size_t parts : {1U, 2U, 5U, 2U, 3U, 8U}) {
      std::vector<std::atomic<int>> runs(parts);
      runner.Run(parts, [&](std::size_t part) { runs[part].fetch_add(1); });
      for (std::size_t part = 0; part < parts; ++part) {
        ASSERT_EQ(runs[part].load(), 1) << part << " of " << parts << " in round " << round;
      }
    }
  }
}

TEST(AtomParts, SmallPassesStayOnOneCore) {
  EXPECT_EQ(PartsFor(1U << 16), 1U);
  EXPECT_GE(PartsFor(1U << 20), 1U);
  EXPECT_LE(PartsFor(1U << 20), 8U);
}

}  // namespace
}  // namespace unionbound::atoms
