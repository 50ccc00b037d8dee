// The union's walks by single steps and by jumps across runs of equal basis changes, side by
// side in one run: both bounds' walks in double (the interactive program's) and in exact
// arithmetic (the batch program's), then the programs' whole bound stages, the interactive one
// with its exact check. The moments are those of n independent events of probability p,
// S_i = C(n, i) p^i, whose optimal bases lie about n p subscripts up, so that the walks go that
// far out; p = 1/2 with m = 1 is a prob.txt of `0.5 0.5`. The sizes the users ran, up to two
// billion events, are timed with jumps only: single steps took 5 s to 200 s there. Last, the
// exact bounds as the batch program finds them, from the start bases (jumps) beside a walk that
// sets out near the optimum once the first has made its first moves.
// UNIONBOUND_BENCH_SMALL=1 divides n by 100.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <type_traits>

#include "api/faithful_bounds.h"
#include "bench/silenced.h"
#include "bounds/exact_check.h"
#include "bounds/solve_question.h"
#include "bounds/walk/sharp_bounds.h"
#include "numeric/exact_number.h"

namespace unionbound {
namespace {

std::int32_t Events(std::int64_t n) {
  return static_cast<std::int32_t>(std::getenv("UNIONBOUND_BENCH_SMALL") != nullptr ? n / 100 : n);
}

// The exact S_0 .. S_m; the double walks take their nearest doubles.
SequenceOf<Rational> IndependentEvents(std::int32_t n, std::int32_t m, const Rational& p) {
  SequenceOf<Rational> S;
  Rational power = 1;
  for (std::int32_t i = 0; i <= m; ++i) {
    mpz_class choose;
    mpz_bin_uiui(choose.get_mpz_t(), static_cast<unsigned long>(n), static_cast<unsigned long>(i));
    S.push_back(Rational(choose) * power);
    power *= p;
  }
  return S;
}

Vector NearestDoubles(const SequenceOf<Rational>& S) {
  Vector doubles;
  for (const Rational& s : S) {
    doubles.push_back(NearestDouble(s));
  }
  return doubles;
}

struct Case {
  std::int64_t n;
  std::int32_t m;
  long p_thousandths;
};

Rational Probability(const Case& c) {
  Rational p(c.p_thousandths, 1000);
  p.canonicalize();
  return p;
}

std::string CaseName(const Case& c) {
  std::ostringstream name;
  name << "n=" << Events(c.n) << ",m=" << c.m
       << ",p=" << static_cast<double>(c.p_thousandths) / 1000.0;
  return name.str();
}

std::string Name(const char* group, const char* number, const Case& c, WalkStride stride) {
  return std::string(group) + "/" + number + "/" + CaseName(c) + "/" +
         (stride == WalkStride::kOneStep ? "one-step" : "jumps");
}

// Both bounds' walks alone.
template <class Number>
void BothWalks(benchmark::State& state, Case c, WalkStride stride) {
  const SequenceOf<Rational> S = IndependentEvents(Events(c.n), c.m, Probability(c));
  UnionProgramOf<Number> program;
  if constexpr (std::is_same_v<Number, double>) {
    program = UnionProgram<double>(Events(c.n), NearestDoubles(S));
  } else {
    program = UnionProgram<Rational>(Events(c.n), S);
  }
  std::int64_t changes = 0;
  std::int64_t moves = 0;
  int found = 0;
  for (auto _ : state) {
    const BoundWalkOf<Number> lower =
        WalkToSharpBound<Number>(Side::kLower, program, nullptr, stride);
    const BoundWalkOf<Number> upper =
        WalkToSharpBound<Number>(Side::kUpper, program, nullptr, stride);
    changes = lower.basis_changes + upper.basis_changes;
    moves = lower.moves + upper.moves;
    found = (lower.end == SolveEnd::kOptimal) + (upper.end == SolveEnd::kOptimal);
    benchmark::DoNotOptimize(lower.result.basis);
    benchmark::DoNotOptimize(upper.result.basis);
  }
  state.counters["basis_changes"] = static_cast<double>(changes);
  state.counters["moves"] = static_cast<double>(moves);
  state.counters["bounds_found"] = found;
}

// The interactive program's bound stage: both double walks, each checked in exact arithmetic.
void InteractiveStage(benchmark::State& state, Case c, WalkStride stride) {
  const SequenceOf<Rational> S = IndependentEvents(Events(c.n), c.m, Probability(c));
  const Vector doubles = NearestDoubles(S);
  const bench::Silenced silenced;
  for (auto _ : state) {
    const Bounds report = FaithfulBoundsOf(Events(c.n), doubles, &S, stride);
    benchmark::DoNotOptimize(report.upper.value);
  }
}

// The batch program's: both exact bounds.
void BatchStage(benchmark::State& state, Case c, WalkStride stride) {
  const SequenceOf<Rational> S = IndependentEvents(Events(c.n), c.m, Probability(c));
  std::int64_t changes = 0;
  for (auto _ : state) {
    const QuestionBounds bounds = SolveQuestion(kUnion, Events(c.n), S, stride);
    changes = bounds.lower.basis_changes + bounds.upper.basis_changes;
    benchmark::DoNotOptimize(bounds.upper.value);
  }
  state.counters["basis_changes"] = static_cast<double>(changes);
}

// Both exact bounds as the batch program finds them; `moves_before_near_start` -1 keeps the
// walks from the start bases to their ends.
void ExactBounds(benchmark::State& state, Case c, std::int64_t moves_before_near_start) {
  const UnionProgramOf<Rational> program =
      UnionProgram<Rational>(Events(c.n), IndependentEvents(Events(c.n), c.m, Probability(c)));
  std::int64_t changes = 0;
  int near = 0;
  for (auto _ : state) {
    const BoundWalkOf<Rational> lower = ExactSharpBound(
        Side::kLower, program, nullptr, WalkStride::kJumps, moves_before_near_start);
    const BoundWalkOf<Rational> upper = ExactSharpBound(
        Side::kUpper, program, nullptr, WalkStride::kJumps, moves_before_near_start);
    changes = lower.basis_changes + upper.basis_changes;
    near = lower.started_near_optimum + upper.started_near_optimum;
    benchmark::DoNotOptimize(lower.result.basis);
    benchmark::DoNotOptimize(upper.result.basis);
  }
  state.counters["basis_changes"] = static_cast<double>(changes);
  state.counters["set_out_near"] = near;
}

std::string NearName(const Case& c, bool near) {
  return "Exact/" + CaseName(c) + "/" + (near ? "near-start" : "from-start");
}

bool Register() {
  constexpr WalkStride kBoth[] = {WalkStride::kOneStep, WalkStride::kJumps};
  // Sizes the single steps take in seconds at most.
  const Case walks[] = {{10'000'000, 1, 500}, {1'000'000, 2, 300}, {1'000'000, 6, 300},
                        {100'000, 3, 300},    {10'000, 10, 20},    {1'000, 6, 300}};
  for (const Case& c : walks) {
    for (const WalkStride stride : kBoth) {
      benchmark::RegisterBenchmark(Name("Walks", "double", c, stride).c_str(), BothWalks<double>, c,
                                   stride)
          ->Unit(benchmark::kMillisecond);
    }
    for (const WalkStride stride : kBoth) {
      benchmark::RegisterBenchmark(Name("Walks", "exact", c, stride).c_str(), BothWalks<Rational>,
                                   c, stride)
          ->Unit(benchmark::kMillisecond);
    }
  }
  const Case half{10'000'000, 1, 500};
  for (const WalkStride stride : kBoth) {
    benchmark::RegisterBenchmark(Name("Stage", "interactive", half, stride).c_str(),
                                 InteractiveStage, half, stride)
        ->Unit(benchmark::kMillisecond);
  }
  for (const WalkStride stride : kBoth) {
    benchmark::RegisterBenchmark(Name("Stage", "batch", half, stride).c_str(), BatchStage, half,
                                 stride)
        ->Unit(benchmark::kMillisecond);
  }
  // The users' runs: unionbound with n = 2,000,000,000, m = 1 and prob.txt `0.5 0.5`;
  // unionbound-batch --n 10000000 --moments 5000000 and --n 100000000 --moments 50000000.
  const Case users_interactive{2'000'000'000, 1, 500};
  benchmark::RegisterBenchmark(
      Name("Stage", "interactive", users_interactive, WalkStride::kJumps).c_str(), InteractiveStage,
      users_interactive, WalkStride::kJumps)
      ->Unit(benchmark::kMillisecond);
  for (const Case& c : {Case{10'000'000, 1, 500}, Case{100'000'000, 1, 500}}) {
    benchmark::RegisterBenchmark(Name("Stage", "batch", c, WalkStride::kJumps).c_str(), BatchStage,
                                 c, WalkStride::kJumps)
        ->Unit(benchmark::kMillisecond);
  }
  // Beyond: the largest n at m = 2 in double, and 10^8 events at m = 6 in exact arithmetic.
  benchmark::RegisterBenchmark(
      Name("Walks", "double", Case{2'147'483'647, 2, 300}, WalkStride::kJumps).c_str(),
      BothWalks<double>, Case{2'147'483'647, 2, 300}, WalkStride::kJumps)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(
      Name("Walks", "exact", Case{100'000'000, 6, 300}, WalkStride::kJumps).c_str(),
      BothWalks<Rational>, Case{100'000'000, 6, 300}, WalkStride::kJumps)
      ->Unit(benchmark::kMillisecond);
  // Where the blocks of the basis move by turns, the jumps cross few changes at a time; at the
  // largest n with twenty orders the walks from the start took 21 s, and only the near start is
  // timed.
  for (const Case& c : {Case{1'000'000, 6, 300}, Case{10'000'000, 20, 300}}) {
    for (const bool near : {false, true}) {
      benchmark::RegisterBenchmark(NearName(c, near).c_str(), ExactBounds, c,
                                   near ? kMovesBeforeNearStart : -1)
          ->Unit(benchmark::kMillisecond);
    }
  }
  const Case largest{2'147'483'647, 20, 300};
  benchmark::RegisterBenchmark(NearName(largest, true).c_str(), ExactBounds, largest,
                               kMovesBeforeNearStart)
      ->Unit(benchmark::kMillisecond);
  return true;
}

const bool kRegistered = Register();

}  // namespace
}  // namespace unionbound

BENCHMARK_MAIN();
