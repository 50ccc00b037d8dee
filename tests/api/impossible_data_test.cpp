// Intersections that no distribution has, whatever their sums allow: every face of the library
// (a file exactly, a file as the interactive program reads it, intersections one by one, with
// and without the bounds from every intersection, a file summed in parts) gives no bound and the
// same reason; a shortfall that rounding explains is a note, and the bounds stand.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "unionbound/partial_sums.h"
#include "unionbound/unionbound.h"

namespace unionbound {
namespace {

using testing::ScratchDirectory;

struct Data {
  const char* name;
  std::int32_t n;
  std::int32_t m;
  const char* text;
  const char* reason;  // empty for data that fit (up to rounding)
  const char* note;    // a note the data draw, or empty
};

void PrintTo(const Data& row, std::ostream* os) {
  *os << row.name;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

bool HasNoteWith(const Bounds& bounds, const std::string& words) {
  for (const std::string& note : bounds.notes) {
    if (note.find(words) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The file summed in two parts cut where its first line ends (the singles apart from the rest),
// merged.
PartialSums InParts(const std::string& path, const std::string& text, std::int32_t n,
                    std::int32_t m) {
  const auto cut = static_cast<std::int64_t>(text.find('\n'));
  const PartialSums first = SumPart({path, 0, cut, 0, 0}, n, m);
  const PartialSums second = SumPart({path, cut, -1, CountNumbers(path, 0, cut), 0}, n, m);
  return MergeSums(second, first);
}

class EveryFace : public ::testing::TestWithParam<Data> {};

TEST_P(EveryFace, GivesNoBoundOfImpossibleDataAndSaysWhy) {
  const Data& row = GetParam();
  ScratchDirectory dir;
  dir.Write("prob.txt", row.text);
  const std::string path = (dir.path() / "prob.txt").string();
  Options individual;
  individual.individual = true;
  Options faithful;
  faithful.method = Method::kFaithfulDouble;
  const std::vector<std::pair<const char*, Bounds>> faces = {
      {"file", SharpBoundsFromFile(path, row.n, row.m)},
      {"file, every intersection", SharpBoundsFromFile(path, row.n, row.m, individual)},
      {"intersections", SharpBoundsFromIntersections(row.n, row.m, Words(row.text))},
      {"intersections, every intersection",
       SharpBoundsFromIntersections(row.n, row.m, Words(row.text), individual)},
      {"file, faithful", SharpBoundsFromFile(path, row.n, row.m, faithful)},
      {"parts", SharpBoundsFromSums(InParts(path, row.text, row.n, row.m))},
  };
  const bool impossible = std::string(row.reason).size() > 0;
  for (const auto& [face, bounds] : faces) {
    SCOPED_TRACE(face);
    EXPECT_EQ(bounds.no_distribution_reason, row.reason);
    const Status expected = impossible ? Status::kInfeasible : Status::kOptimal;
    EXPECT_EQ(bounds.lower.status, expected);
    EXPECT_EQ(bounds.upper.status, expected);
    if (std::string(face) != "file, faithful") {
      // The faithful face shows what the walk gave; the others give no value.
      EXPECT_EQ(bounds.lower.found, !impossible);
      EXPECT_EQ(std::isnan(bounds.lower.value), impossible);
    }
    // The bounds from every intersection take the data exactly: a shortfall that rounding
    // explains leaves them none (the sums' bounds stand), so only impossible data are compared.
    if (bounds.individual.given && impossible) {
      EXPECT_EQ(bounds.individual.no_distribution_reason, row.reason);
      EXPECT_FALSE(bounds.individual.lower.found);
    }
    if (std::string(row.note).size() > 0) {
      EXPECT_TRUE(HasNoteWith(bounds, row.note));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Data, EveryFace,
    ::testing::Values(
        // The sums (S_1 = 0.7, S_2 = 0.3) fit a distribution; the pair does not fit its events.
        Data{"PairAboveItsEvent", 2, 2, "0.2 0.5\n0.3\n",
             "the probabilities given for events 1 and 2 (0.2 and 0.5, and 0.3 together) fit no "
             "distribution: the probability that event 1 occurs and event 2 does not would be "
             "-0.1",
             ""},
        Data{"TripleAboveItsPairs", 3, 3, "0.2 0.5 0.4\n0.1 0.1 0.1\n0.15\n",
             "the probabilities given for events 1, 2 and 3 (0.2, 0.5 and 0.4; 0.1, 0.1 and 0.1 "
             "in pairs; 0.15 together) fit no distribution: the probability that events 2 and 3 "
             "occur and event 1 does not would be -0.05",
             ""},
        Data{"ShortByRounding", 2, 2, "0.2 0.5\n0.2000000000001\n", "",
             "no more than rounding explains"},
        Data{"Independent", 3, 3, "0.5 0.5 0.5\n0.25 0.25 0.25\n0.125\n", "", ""}),
    [](const ::testing::TestParamInfo<Data>& info) { return info.param.name; });

// A single value far from [0, 1], whose own atom 1 - P is negative, though the sums fit
// (S_1 = 2.5 of three events): a file names the number's place, intersections their events.
TEST(ImpossibleData, AProbabilityAboveOneIsNamed) {
  ScratchDirectory dir;
  dir.Write("prob.txt", "0.5 1.5 0.5\n");
  const std::string path = (dir.path() / "prob.txt").string();
  const Bounds file = SharpBoundsFromFile(path, 3, 1);
  EXPECT_EQ(file.lower.status, Status::kInfeasible);
  EXPECT_EQ(file.no_distribution_reason, "number 2 of \"" + path + "\", 1.5, lies outside [0, 1]");
  const Bounds given = SharpBoundsFromIntersections(3, 1, {"0.5", "1.5", "0.5"});
  EXPECT_EQ(given.upper.status, Status::kInfeasible);
  EXPECT_EQ(given.no_distribution_reason,
            "the probability given for event 2, 1.5, lies outside [0, 1]");
  // Above 1 by no more than rounding: a note, and the bounds.
  const Bounds rounded = SharpBoundsFromIntersections(3, 1, {"0.5", "1.0000000000000002", "0.5"});
  EXPECT_EQ(rounded.upper.status, Status::kOptimal);
}

}  // namespace
}  // namespace unionbound
