// The general moment program on the exact moments of a fuzzed distribution. Byte 0 gives n: 1 .. 60
// below 240, otherwise 61 .. 2060 from bytes 1 and 2. Then one byte each for m (1 .. min(n, 8), 1
// .. 3 beyond 60), the question (the union, P(X >= r) or P(X = r)) and r (1 .. n, two bytes when n
// > 255); the rest, in threes, places a weight (third byte) on a subscript (first two bytes, modulo
// n + 1). Both goals are solved with both pricings and with the first phase from the run about
// the mean: each must be optimal, all must agree exactly, and the minimum and maximum must hold the
// true probability of the distribution.
//
// A byte 0 of 250 or more draws instead a distribution on few points at large n: n from the next
// four bytes (2 .. 2^31 - 1), m (2 .. 20), the question and r (four bytes), then for each point
// four bytes of place and one of weight, at most m / 2 points (fewer than the moments can tell
// apart). Such moments fix the distribution: both bounds, by the solver the library takes, must
// be its probability exactly.
#include <gmpxx.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "bounds/exact_bound.h"
#include "bounds/program/moment_program.h"
#include "tests/fuzz/fuzz_bytes.h"

namespace {

using unionbound::Goal;
using unionbound::MomentProgramResult;
using unionbound::Pricing;
using unionbound::Question;
using unionbound::Rational;
using unionbound::SolveEnd;
using unionbound::fuzzing::Bytes;

bool Counted(const Question& question, std::int32_t j) {
  return j >= question.first && j <= question.last;
}

// The exact S_0 .. S_m of the weights (over their total), and the probability the question has.
struct Moments {
  unionbound::SequenceOf<Rational> S;
  Rational truth;
};

Moments MomentsOf(const std::map<std::int32_t, unsigned long>& weights, std::int32_t m,
                  const Question& question) {
  unsigned long total = 0;
  for (const auto& [j, w] : weights) {
    total += w;
  }
  Moments moments;
  for (std::int32_t i = 0; i <= m; ++i) {
    mpz_class sum = 0;
    for (const auto& [j, w] : weights) {
      mpz_class binomial;
      mpz_bin_uiui(binomial.get_mpz_t(), static_cast<unsigned long>(j),
                   static_cast<unsigned long>(i));
      sum += binomial * w;
    }
    moments.S.emplace_back(sum, total);
    moments.S.back().canonicalize();
  }
  for (const auto& [j, w] : weights) {
    if (Counted(question, j)) {
      moments.truth += Rational(w, total);
    }
  }
  moments.truth.canonicalize();
  return moments;
}

unsigned NextFour(Bytes& bytes) {
  const unsigned low = bytes.NextTwo();
  return low | bytes.NextTwo() << 16;
}

void FewPointsAtLargeN(Bytes& bytes) {
  const std::int32_t n = 2 + static_cast<std::int32_t>(NextFour(bytes) % 2147483646u);
  const std::int32_t m = 2 + static_cast<std::int32_t>(bytes.Next() % (std::min(n, 20) - 1));
  Question question;
  const unsigned kind = bytes.Next() % 3;
  const unsigned r_bytes = NextFour(bytes);
  if (kind != 0) {
    const std::int32_t r = 1 + static_cast<std::int32_t>(r_bytes % static_cast<unsigned>(n));
    question = {r, kind == 1 ? unionbound::kToN : r, false};
  }
  std::map<std::int32_t, unsigned long> weights;
  const auto most = static_cast<std::size_t>(m / 2);
  while (bytes.left() > 0 && weights.size() < most) {
    const unsigned place = NextFour(bytes);
    const unsigned weight = 1 + bytes.Next();
    weights[static_cast<std::int32_t>(place % (static_cast<unsigned>(n) + 1))] += weight;
  }
  if (weights.empty()) {
    weights[n] = 1;
  }
  const auto [S, truth] = MomentsOf(weights, m, question);
  for (const unionbound::Side side : {unionbound::Side::kLower, unionbound::Side::kUpper}) {
    const unionbound::ExactBound bound = unionbound::ExactBoundOf(side, question, n, S);
    if (!bound.found || bound.value != truth) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, size);
  const unsigned first = bytes.Next();
  if (first >= 250) {
    FewPointsAtLargeN(bytes);
    return 0;
  }
  std::int32_t n = 1 + static_cast<std::int32_t>(first % 60);
  if (first >= 240) {
    n = 61 + static_cast<std::int32_t>(bytes.NextTwo() % 2000);
  }
  // Beyond 60 the scan's pivots cost n m each and the first phase may walk n / 2 of them: fewer
  // orders keep a run to milliseconds.
  const std::int32_t m = 1 + static_cast<std::int32_t>(bytes.Next() % std::min(n, n > 60 ? 3 : 8));
  Question question;
  const unsigned kind = bytes.Next() % 3;
  const unsigned r_bytes = n > 255 ? bytes.NextTwo() : bytes.Next();
  if (kind != 0) {
    const std::int32_t r = 1 + static_cast<std::int32_t>(r_bytes % static_cast<unsigned>(n));
    question = {r, kind == 1 ? unionbound::kToN : r, false};
  }

  std::map<std::int32_t, unsigned long> weights;
  while (bytes.left() > 0) {
    const unsigned place = bytes.NextTwo();
    const unsigned weight = bytes.Next();
    weights[static_cast<std::int32_t>(place % static_cast<unsigned>(n + 1))] += weight;
  }
  unsigned long total = 0;
  for (const auto& [j, w] : weights) {
    total += w;
  }
  if (total == 0) {
    weights[0] = 1;
  }
  const auto [S, truth] = MomentsOf(weights, m, question);

  for (const Goal goal : {Goal::kMinimum, Goal::kMaximum}) {
    const MomentProgramResult scan =
        unionbound::SolveMomentProgram(goal, question, n, S, Pricing::kScan);
    const MomentProgramResult roots =
        unionbound::SolveMomentProgram(goal, question, n, S, Pricing::kRoots);
    // The first phase from a run about the mean, which moves one node one place a pivot.
    const MomentProgramResult from_mean = unionbound::SolveMomentProgram(
        goal, question, n, S, Pricing::kRoots, unionbound::FirstPhaseStart::kNearMean);
    if (scan.status != SolveEnd::kOptimal || roots.status != SolveEnd::kOptimal ||
        roots.value != scan.value || from_mean.status != SolveEnd::kOptimal ||
        from_mean.value != roots.value) {
      std::abort();
    }
    if (goal == Goal::kMinimum ? roots.value > truth : roots.value < truth) {
      std::abort();
    }
  }
  return 0;
}
