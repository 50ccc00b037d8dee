// Moment vectors with structure, each bound as the batch program and the library find it now
// ("placed": the moments placed by their Hankel forms first, then the walk or the general simplex
// whose first phase starts near its optimum) beside the solvers as they were ("walked": the
// union's exact walk with its near start, the general simplex from a run about the mean), in one
// run. The rows: distributions on a few points (the moments on the boundary, which fix the
// distribution), the same moments moved off by 10^-12 or 1% (no distribution), and interior data
// with the mass far from the mean for the general simplex. The walked rows run only up to
// UNIONBOUND_BENCH_WALKED_N (default 10^6), to 10^5 for the general simplex at m = 12 and to 10^4
// for moments moved off: beyond, one bound took from seconds to minutes.
// UNIONBOUND_BENCH_SMALL=1 divides n by 1000.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bounds/exact_bound.h"
#include "bounds/exact_check.h"
#include "bounds/program/moment_program.h"
#include "bounds/walk/sharp_bounds.h"
#include "numeric/exact_number.h"

namespace unionbound {
namespace {

constexpr std::int64_t kLargest = 2147483647;

std::int32_t Events(std::int64_t n) {
  return static_cast<std::int32_t>(std::getenv("UNIONBOUND_BENCH_SMALL") != nullptr ? n / 1000 : n);
}

std::int64_t WalkedUpTo() {
  const char* text = std::getenv("UNIONBOUND_BENCH_WALKED_N");
  return text != nullptr ? std::atoll(text) : 1'000'000;
}

// A point of the distribution: where, as a share of n plus an offset, and its weight.
struct Point {
  std::int64_t offset;
  std::int64_t n_numerator;  // the point is offset + n * n_numerator / n_denominator
  std::int64_t n_denominator;
  std::int64_t weight;
};

struct Shape {
  const char* name;
  std::vector<Point> points;
  std::int32_t m;
  Question question;
  std::int32_t moved_order;  // 0 for none
  Rational factor;
};

SequenceOf<Rational> MomentsOf(const Shape& shape, std::int32_t n) {
  std::int64_t total = 0;
  for (const Point& p : shape.points) {
    total += p.weight;
  }
  SequenceOf<Rational> S;
  for (std::int32_t k = 0; k <= shape.m; ++k) {
    Rational sum = 0;
    for (const Point& p : shape.points) {
      const std::int64_t at = p.offset + n * p.n_numerator / p.n_denominator;
      mpz_class binomial;
      mpz_bin_uiui(binomial.get_mpz_t(), static_cast<unsigned long>(at),
                   static_cast<unsigned long>(k));
      sum += Rational(binomial) * Rational(p.weight, total);
    }
    if (k == shape.moved_order) {
      sum *= shape.factor;
    }
    S.push_back(sum);
  }
  return S;
}

const Question kAtLeast2{2, kToN, false};
const Question kAtLeast3{3, kToN, false};

std::vector<Shape> Shapes() {
  const Rational none(1);
  const Rational up(101, 100);
  const Rational down(999'999'999'999, 1'000'000'000'000);
  const std::vector<Point> halves{{0, 0, 1, 1}, {0, 1, 2, 1}};
  const std::vector<Point> three{{0, 0, 1, 1}, {3, 0, 1, 1}, {0, 1, 2, 1}};
  const std::vector<Point> five{
      {0, 0, 1, 1}, {3, 0, 1, 1}, {1000, 0, 1, 1}, {0, 1, 2, 1}, {0, 1, 1, 1}};
  const std::vector<Point> ends{{0, 0, 1, 1}, {0, 1, 1, 1}};
  const std::vector<Point> far{
      {0, 0, 1, 1}, {1, 0, 1, 1}, {7, 0, 1, 1}, {-5, 1, 1, 1}, {0, 1, 1, 1}};
  // Ten points, eight of them within 11 of an end: inside the moments of [0, n] at m = 12.
  const std::vector<Point> far_ten{{0, 0, 1, 1},  {1, 0, 1, 1},  {2, 0, 1, 1},  {3, 0, 1, 1},
                                   {7, 0, 1, 1},  {11, 0, 1, 1}, {-9, 1, 1, 1}, {-5, 1, 1, 1},
                                   {-1, 1, 1, 1}, {0, 1, 1, 1}};
  return {
      {"halves_m6", halves, 6, kUnion, 0, none},
      {"halves_m20", halves, 20, kUnion, 0, none},
      {"three_m20", three, 20, kUnion, 0, none},
      {"three_m20_S20_up", three, 20, kUnion, 20, up},
      {"three_m20_S10_down", three, 20, kUnion, 10, down},
      {"five_m8", five, 8, kUnion, 0, none},
      {"ends_m4_at_least_2", ends, 4, kAtLeast2, 0, none},
      {"far_m4_at_least_3", far, 4, kAtLeast3, 0, none},
      {"far_ten_m12_at_least_3", far_ten, 12, kAtLeast3, 0, none},
      {"far_ten_m9_at_least_3", far_ten, 9, kAtLeast3, 0, none},
  };
}

// Both sides as the batch program finds them now.
void Placed(benchmark::State& state, const Shape& shape, std::int32_t n) {
  const SequenceOf<Rational> S = MomentsOf(shape, n);
  for (auto _ : state) {
    const ExactBound lower = ExactBoundOf(Side::kLower, shape.question, n, S);
    const ExactBound upper = ExactBoundOf(Side::kUpper, shape.question, n, S);
    benchmark::DoNotOptimize(lower.value);
    benchmark::DoNotOptimize(upper.value);
    state.counters["found"] = lower.found && upper.found;
    state.counters["changes"] = static_cast<double>(lower.basis_changes + upper.basis_changes);
  }
}

// Both sides by the solvers alone, as before the moments were placed.
void Walked(benchmark::State& state, const Shape& shape, std::int32_t n) {
  const SequenceOf<Rational> S = MomentsOf(shape, n);
  for (auto _ : state) {
    bool found = true;
    std::int64_t changes = 0;
    for (const Side side : {Side::kLower, Side::kUpper}) {
      if (shape.question.the_union) {
        const BoundWalkOf<Rational> walk = ExactSharpBound(side, UnionProgram<Rational>(n, S));
        found = found && walk.end == SolveEnd::kOptimal;
        changes += walk.basis_changes;
      } else {
        const MomentProgramResult result =
            SolveMomentProgram(side == Side::kLower ? Goal::kMinimum : Goal::kMaximum,
                               shape.question, n, S, Pricing::kRoots, FirstPhaseStart::kNearMean);
        found = found && result.status == SolveEnd::kOptimal;
        changes += result.basis_changes;
      }
    }
    state.counters["found"] = found;
    state.counters["changes"] = static_cast<double>(changes);
  }
}

void RegisterAll() {
  for (const Shape& shape : Shapes()) {
    // Moments moved off any distribution kept the walks from their ends for 100 s at n = 10^5,
    // and the general simplex took 226 s on ten points with m = 12 at n = 10^6.
    const std::int64_t walked_up_to = shape.moved_order != 0 ? 10'000
                                      : shape.m >= 9 && !shape.question.the_union
                                          ? std::min<std::int64_t>(100'000, WalkedUpTo())
                                          : WalkedUpTo();
    for (const std::int64_t size : {std::int64_t{10'000}, std::int64_t{100'000},
                                    std::int64_t{1'000'000}, std::int64_t{10'000'000}, kLargest}) {
      const std::int32_t n = Events(size);
      const std::string name = std::string(shape.name) + "/n=" + std::to_string(n);
      benchmark::RegisterBenchmark(("placed/" + name).c_str(), Placed, shape, n)
          ->Unit(benchmark::kMillisecond);
      if (size <= walked_up_to) {
        benchmark::RegisterBenchmark(("walked/" + name).c_str(), Walked, shape, n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
      }
    }
  }
}

}  // namespace
}  // namespace unionbound

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  unionbound::RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
