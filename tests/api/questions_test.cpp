// Every row of the table of questions (include/unionbound/questions.h), so that a new row is
// tested without a new test: its names in every face and document, and bounds that are attained
// by a distribution with the moments and hold the true probability. The complement of P(at most
// R) is P(at least R + 1), which checks that row against another.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "unionbound/unionbound.h"

namespace unionbound {
namespace {

using testing::ProgramRun;
using testing::ReadWholeFile;
using testing::RunBatch;
using testing::ScratchDirectory;

std::string Replaced(std::string text, char from, char to) {
  for (char& c : text) {
    c = c == from ? to : c;
  }
  return text;
}

// The man page writes a dash as "\-".
std::string ManPageOption(const std::string& option) {
  std::string written;
  for (char c : option) {
    written += c == '-' ? std::string("\\-") : std::string(1, c);
  }
  return written;
}

TEST(QuestionTable, EveryKindIsNamedInEveryFaceAndDocument) {
  ScratchDirectory dir;
  const ProgramRun help = RunBatch(dir.path(), "--help");
  const std::string source = UNIONBOUND_SOURCE_DIR;
  const std::string man = ReadWholeFile(source + "/man/unionbound-batch.1");
  const std::string manual = ReadWholeFile(source + "/docs/batch.md");
  for (const QuestionKind& row : kQuestionKinds) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(&RowOf(row.kind), &row);
    EXPECT_EQ(to_string(row.kind), std::string(row.name));
    if (!TakesR(row)) {
      EXPECT_EQ(OptionOf(row.kind), "");
      EXPECT_EQ(KeywordOf(row.kind), "");
      continue;
    }
    const std::string option = "--" + Replaced(row.name, ' ', '-');
    EXPECT_EQ(OptionOf(row.kind), option);
    EXPECT_EQ(KeywordOf(row.kind), Replaced(row.name, ' ', '_'));
    // The bindings ask by the keyword, and get the row's question back.
    EXPECT_EQ(ProbabilityOfKeyword(KeywordOf(row.kind), 3).kind, row.kind);
    EXPECT_EQ(ProbabilityOfKeyword(KeywordOf(row.kind), 3).r, 3);
    EXPECT_NE(help.out.find(option + " R"), std::string::npos);
    // The help's group title says "instead" and R's range once for all the questions.
    const std::string help_text = row.help;
    EXPECT_NE(help.out.find(help_text.substr(0, help_text.find(" instead"))), std::string::npos);
    EXPECT_NE(man.find(".BI " + ManPageOption(option) + " \" R\""), std::string::npos);
    EXPECT_NE(manual.find("| `" + option + " R` |"), std::string::npos);
  }
}

// n = 6 independent events of probability 3/10, orders 1 .. 3: S_i = C(6, i) (3/10)^i.
constexpr std::int32_t kN = 6;
const std::vector<std::string> kMoments = {"9/5", "27/20", "27/50"};

mpq_class Binomial(std::int32_t j, std::int32_t i) {
  mpz_class c;
  mpz_bin_uiui(c.get_mpz_t(), static_cast<unsigned long>(j), static_cast<unsigned long>(i));
  return mpq_class(c);
}

// The values of X a row counts with this r.
std::pair<std::int32_t, std::int32_t> Counted(const QuestionKind& row, std::int32_t r) {
  const auto value = [r](CountEnd end) {
    switch (end) {
      case CountEnd::kZero:
        return 0;
      case CountEnd::kOne:
        return 1;
      case CountEnd::kR:
        return r;
      case CountEnd::kN:
        break;
    }
    return kN;
  };
  return {value(row.first), value(row.last)};
}

// The true probability: X is binomial with 6 trials of probability 3/10.
mpq_class Truth(std::pair<std::int32_t, std::int32_t> counted) {
  mpq_class sum;
  for (std::int32_t j = counted.first; j <= counted.second; ++j) {
    mpq_class term = Binomial(kN, j);
    for (std::int32_t k = 0; k < kN; ++k) {
      term *= k < j ? mpq_class(3, 10) : mpq_class(7, 10);
    }
    sum += term;
  }
  return sum;
}

// The bound's distribution has the moments, and its mass on the values counted is the bound.
void ExpectAttained(const Bound& bound, std::pair<std::int32_t, std::int32_t> counted) {
  ASSERT_TRUE(bound.found);
  ASSERT_EQ(bound.basis.size(), bound.solution_fractions.size());
  std::vector<mpq_class> moments(kMoments.size() + 1);
  mpq_class mass;
  for (std::size_t k = 0; k < bound.basis.size(); ++k) {
    const mpq_class x(bound.solution_fractions[k]);
    EXPECT_GE(x, 0);
    for (std::size_t i = 0; i < moments.size(); ++i) {
      moments[i] += x * Binomial(bound.basis[k], static_cast<std::int32_t>(i));
    }
    if (bound.basis[k] >= counted.first && bound.basis[k] <= counted.second) {
      mass += x;
    }
  }
  EXPECT_EQ(moments[0], 1);
  for (std::size_t i = 1; i < moments.size(); ++i) {
    EXPECT_EQ(moments[i], mpq_class(kMoments[i - 1])) << "S_" << i;
  }
  EXPECT_EQ(mass, mpq_class(bound.fraction));
}

TEST(QuestionTable, EveryKindIsAttainedAndHoldsTheTruth) {
  for (const QuestionKind& row : kQuestionKinds) {
    for (std::int32_t r = 1; r <= (TakesR(row) ? kN : 1); ++r) {
      SCOPED_TRACE(std::string(row.name) + " " + std::to_string(r));
      const Bounds bounds = SharpBounds(kN, kMoments, Probability{row.kind, r});
      const auto counted = Counted(row, r);
      ExpectAttained(bounds.lower, counted);
      ExpectAttained(bounds.upper, counted);
      EXPECT_LE(mpq_class(bounds.lower.fraction), Truth(counted));
      EXPECT_GE(mpq_class(bounds.upper.fraction), Truth(counted));
    }
  }
}

TEST(QuestionTable, AtMostIsOneLessAtLeastTheNext) {
  for (std::int32_t r = 1; r < kN; ++r) {
    const Bounds at_most = SharpBounds(kN, kMoments, AtMost(r));
    const Bounds at_least = SharpBounds(kN, kMoments, AtLeast(r + 1));
    EXPECT_EQ(mpq_class(at_most.lower.fraction), 1 - mpq_class(at_least.upper.fraction)) << r;
    EXPECT_EQ(mpq_class(at_most.upper.fraction), 1 - mpq_class(at_least.lower.fraction)) << r;
  }
  const Bounds all = SharpBounds(kN, kMoments, AtMost(kN));
  EXPECT_EQ(all.lower.fraction, "1");
  EXPECT_EQ(all.upper.fraction, "1");
}

}  // namespace
}  // namespace unionbound
