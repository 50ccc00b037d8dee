// Every value of a file kept exactly, for the bounds from every intersection: each number as
// written, whatever its form, in the file's order; the last number standing for a short file's
// rest when that is accepted; and what cannot be read twice refused without waiting.
#include "input/moment_data.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace unionbound {
namespace {

using testing::ScratchDirectory;

std::vector<std::string> Fractions(const std::vector<Rational>& values) {
  std::vector<std::string> fractions;
  for (const Rational& value : values) {
    fractions.push_back(value.get_str());
  }
  return fractions;
}

FileReading KeepValues(bool accept_short = false) {
  FileReading how;
  how.keep_values = true;
  how.accept_short = accept_short;
  return how;
}

TEST(KeptValues, EachNumberExactlyAsWritten) {
  ScratchDirectory dir;
  // Decimals, an exponent, more digits than 64 bits hold, a chunk's worth of spaces between.
  dir.Write("p.txt", "0.1 2.5e-1 1E-3\n" + std::string(3 << 20, ' ') +
                         "0.0500000000000000000000001 0 0.000\n");
  const MomentData data = MomentsOfFile((dir.path() / "p.txt").string(), 3, 2, KeepValues());
  ASSERT_EQ(data.refusal, "");
  EXPECT_EQ(Fractions(data.values), (std::vector<std::string>{"1/10", "1/4", "1/1000",
                                                              "500000000000000000000001/"
                                                              "10000000000000000000000000",
                                                              "0", "0"}));
  // The sums are the reader's own, and agree with the values.
  EXPECT_EQ(data.S[1], Rational(351, 1000));
}

TEST(KeptValues, TheLastNumberStandsForAShortFilesRest) {
  ScratchDirectory dir;
  dir.Write("p.txt", "0.5 0.25 0.125 0.0625");
  const std::string path = (dir.path() / "p.txt").string();
  const MomentData refused = MomentsOfFile(path, 3, 2, KeepValues());
  EXPECT_TRUE(refused.not_read_whole);
  EXPECT_TRUE(refused.values.empty());
  const MomentData accepted = MomentsOfFile(path, 3, 2, KeepValues(true));
  ASSERT_EQ(accepted.refusal, "");
  EXPECT_EQ(Fractions(accepted.values),
            (std::vector<std::string>{"1/2", "1/4", "1/8", "1/16", "1/16", "1/16"}));
}

TEST(KeptValues, ANamedPipeIsRefusedBeforeItIsOpened) {
  ScratchDirectory dir;
  const std::string path = (dir.path() / "pipe").string();
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Opening it would wait for a writer; the refusal comes first.
  const MomentData data = MomentsOfFile(path, 3, 2, KeepValues());
  EXPECT_EQ(data.refusal, "\"" + path +
                              "\" is not a regular file: the bounds from every intersection read "
                              "it twice");
}

}  // namespace
}  // namespace unionbound
