// The bounds from every intersection beside the sums' sharp bounds, on the same random system of
// n events over a sample space of 40 equally weighted points (each event holds each point with
// probability 1/4): each iteration solves both sides of the union. Then the same from a file of
// many events, as the library reads it, with and without the bounds from every intersection.
// UNIONBOUND_BENCH_SMALL=1 runs n = 6 and a file of 60 events only, so that the benchmark keeps
// building and running with the tests.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "bounds/atoms/atom_program.h"
#include "bounds/program/moment_program.h"
#include "unionbound/unionbound.h"

namespace unionbound {
namespace {

// The intersections of orders 1 .. m in the order of prob.txt, exactly, each event holding each
// outcome with probability `share`.
std::vector<Rational> RandomSystem(std::int32_t n, std::int32_t m, double share = 0.25) {
  std::mt19937 random(20261211);
  std::bernoulli_distribution holds(share);
  std::vector<std::uint32_t> points(40);
  for (std::uint32_t& point : points) {
    for (std::int32_t event = 0; event < n; ++event) {
      point |= holds(random) ? std::uint32_t{1} << event : 0;
    }
  }
  std::vector<Rational> values;
  for (const std::uint32_t subset : SubsetsInFileOrder(n, m)) {
    std::int64_t count = 0;
    for (const std::uint32_t point : points) {
      count += (point & subset) == subset ? 1 : 0;
    }
    values.emplace_back(count, 40);
    values.back().canonicalize();
  }
  return values;
}

bool Small() {
  return std::getenv("UNIONBOUND_BENCH_SMALL") != nullptr;
}

// Both sides of the union on n events, each holding each outcome with probability `share`.
void SolveEveryIntersection(benchmark::State& state, double share) {
  const auto n = static_cast<std::int32_t>(Small() ? 6 : state.range(0));
  const auto m = static_cast<std::int32_t>(state.range(1));
  const std::vector<Rational> values = RandomSystem(n, m, share);
  AtomInterval interval;
  for (auto _ : state) {
    interval = SolveAtomInterval(kUnion, n, m, values);
    benchmark::DoNotOptimize(interval.lower.value.get_mpq_t());
  }
  state.counters["lower"] = interval.lower.value.get_d();
  state.counters["upper"] = interval.upper.value.get_d();
  state.counters["pivots"] = static_cast<double>(interval.lower.pivots + interval.upper.pivots);
}

void EveryIntersection(benchmark::State& state) {
  SolveEveryIntersection(state, 0.25);
}

// Sparser events: with 1/10 the union is about 0.9 at n = 20, where with 1/4 it is 1 and the
// interval a point.
void EveryIntersectionSparser(benchmark::State& state) {
  SolveEveryIntersection(state, 0.1);
}

void SumsOnly(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(Small() ? 6 : state.range(0));
  const auto m = static_cast<std::int32_t>(state.range(1));
  const std::vector<std::uint32_t> subsets = SubsetsInFileOrder(n, m);
  const std::vector<Rational> values = RandomSystem(n, m);
  MomentProgramResult low;
  MomentProgramResult high;
  for (auto _ : state) {
    // The sums as a run forms them, then both sharp bounds.
    SequenceOf<Rational> S(static_cast<std::size_t>(m) + 1);
    S[0] = 1;
    for (std::size_t i = 0; i < subsets.size(); ++i) {
      S[static_cast<std::size_t>(std::popcount(subsets[i]))] += values[i];
    }
    low = SolveMomentProgram(Goal::kMinimum, kUnion, n, S);
    high = SolveMomentProgram(Goal::kMaximum, kUnion, n, S);
    benchmark::DoNotOptimize(low.value.get_mpq_t());
  }
  state.counters["lower"] = low.value.get_d();
  state.counters["upper"] = high.value.get_d();
}

// A file of n events over 2n equally weighted points, each event holding each point with
// probability 1/n (about two points, so that most pairs never meet and the union is about
// 0.63): the pairs written exactly, in multiples of 1 / (2n).
std::filesystem::path SparseFile(std::int32_t n) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("unionbound-atom-bench-" + std::to_string(n) + ".txt");
  std::mt19937 random(20261211);
  const auto points = static_cast<std::size_t>(2 * n);
  std::bernoulli_distribution holds(1.0 / n);
  std::vector<std::vector<bool>> events(static_cast<std::size_t>(n),
                                        std::vector<bool>(points, false));
  for (auto& event : events) {
    for (std::size_t p = 0; p < points; ++p) {
      event[p] = holds(random);
    }
  }
  std::ofstream out(path);
  const auto write = [&](std::size_t count) {
    const mpq_class value(static_cast<long>(count), static_cast<long>(points));
    out << value.get_d() << (count == 0 ? " " : "\n");
  };
  for (const auto& event : events) {
    write(static_cast<std::size_t>(std::count(event.begin(), event.end(), true)));
  }
  for (std::size_t a = 0; a < events.size(); ++a) {
    for (std::size_t b = a + 1; b < events.size(); ++b) {
      std::size_t both = 0;
      for (std::size_t p = 0; p < points; ++p) {
        both += events[a][p] && events[b][p] ? 1 : 0;
      }
      write(both);
    }
  }
  return path;
}

// Both sharp bounds from a file of n events and orders 1, 2, as the library reads it; with
// range(1) = 1, the bounds from every intersection too.
void FromFile(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(Small() ? 60 : state.range(0));
  const std::filesystem::path path = SparseFile(n);
  Options options;
  options.individual = state.range(1) == 1;
  Bounds bounds;
  for (auto _ : state) {
    bounds = SharpBoundsFromFile(path.string(), n, 2, options);
    // Not the double itself: this library's DoNotOptimize may hand a double back through an
    // integer register and spoil it.
    benchmark::DoNotOptimize(bounds.lower.fraction.data());
  }
  std::filesystem::remove(path);
  state.counters["lower"] = bounds.lower.value;
  state.counters["upper"] = bounds.upper.value;
  if (options.individual) {
    state.counters["individual_lower"] = bounds.individual.lower.value;
    state.counters["individual_upper"] = bounds.individual.upper.value;
  }
}

void Sizes(benchmark::internal::Benchmark* bench) {
  bench->Unit(benchmark::kMillisecond);
  for (const auto& [n, m] : std::vector<std::pair<int, int>>{
           {10, 2}, {16, 2}, {20, 2}, {10, 3}, {12, 3}, {14, 3}, {16, 3}, {20, 3}}) {
    bench->Args({n, m});
    if (Small()) {
      return;
    }
  }
}

BENCHMARK(SumsOnly)->Apply(Sizes);
BENCHMARK(EveryIntersection)->Apply(Sizes)->Iterations(1);
BENCHMARK(EveryIntersectionSparser)
    ->Args({16, 3})
    ->Args({20, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(FromFile)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace unionbound

BENCHMARK_MAIN();
