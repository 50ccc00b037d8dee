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
#include <tuple>
#include <vector>

#include "bounds/atoms/atom_program.h"
#include "bounds/atoms/column_generation.h"
#include "bounds/intersections/intersection_bounds.h"
#include "bounds/program/moment_program.h"
#include "moments/file_subsets.h"
#include "unionbound/unionbound.h"

namespace unionbound {
namespace {

// The intersections of orders 1 .. m in the order of prob.txt, exactly, each event holding each
// of 40 outcomes with probability `share`, for n up to 64.
std::vector<Rational> WideSystem(std::int32_t n, std::int32_t m, double share = 0.25) {
  std::mt19937 random(20261211);
  std::bernoulli_distribution holds(share);
  std::vector<std::uint64_t> points(40);
  for (std::uint64_t& point : points) {
    for (std::int32_t event = 0; event < n; ++event) {
      point |= holds(random) ? std::uint64_t{1} << event : 0;
    }
  }
  std::vector<Rational> values;
  for (std::int32_t k = 1; k <= m; ++k) {
    EventList chosen(static_cast<std::size_t>(k));
    for (std::int32_t i = 0; i < k; ++i) {
      chosen[static_cast<std::size_t>(i)] = i;
    }
    do {
      std::uint64_t subset = 0;
      for (const std::int32_t e : chosen) {
        subset |= std::uint64_t{1} << e;
      }
      std::int64_t count = 0;
      for (const std::uint64_t point : points) {
        count += (point & subset) == subset ? 1 : 0;
      }
      values.emplace_back(count, 40);
      values.back().canonicalize();
    } while (NextCombination(chosen, n));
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
  const std::vector<Rational> values = WideSystem(n, m, share);
  AtomInterval interval;
  for (auto _ : state) {
    interval = SolveAtomInterval(kUnion, n, m, values);
    benchmark::DoNotOptimize(interval.lower.value.get_mpq_t());
  }
  state.counters["lower"] = interval.lower.value.get_d();
  state.counters["upper"] = interval.upper.value.get_d();
  state.counters["basis_changes"] =
      static_cast<double>(interval.lower.basis_changes + interval.upper.basis_changes);
}

void EveryIntersection(benchmark::State& state) {
  SolveEveryIntersection(state, 0.25);
}

// Sparser events: with 1/10 the union is about 0.9 at n = 20, where with 1/4 it is 1 and the
// interval a point.
void EveryIntersectionSparser(benchmark::State& state) {
  SolveEveryIntersection(state, 0.1);
}

// The system of a run of the columns' table: n, m and the share in hundredths from its
// arguments.
struct Sized {
  std::int32_t n;
  std::int32_t m;
  std::vector<Rational> values;
};

Sized SizedSystem(const benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(Small() ? 6 : state.range(0));
  const auto m = static_cast<std::int32_t>(state.range(1));
  return {n, m, WideSystem(n, m, static_cast<double>(state.range(2)) / 100.0)};
}

// The same program by column generation, as past 20 events (ten seconds a run at most): the
// interval, its width, and the share of its sides proved sharp.
void Columns(benchmark::State& state) {
  const auto [n, m, values] = SizedSystem(state);
  ColumnInterval interval;
  for (auto _ : state) {
    interval = SolveAtomIntervalByColumns(kUnion, n, m, values, kMostColumnSeconds);
    benchmark::DoNotOptimize(interval.lower.value.get_mpq_t());
  }
  const bool both = interval.lower.found && interval.upper.found;
  state.counters["lower"] = interval.lower.found ? interval.lower.value.get_d() : -1.0;
  state.counters["upper"] = interval.upper.found ? interval.upper.value.get_d() : -1.0;
  state.counters["width"] =
      both ? Rational(interval.upper.value - interval.lower.value).get_d() : -1.0;
  state.counters["sharp"] =
      ((interval.lower.sharp ? 1.0 : 0.0) + (interval.upper.sharp ? 1.0 : 0.0)) / 2;
  state.counters["basis_changes"] = static_cast<double>(interval.basis_changes);
}

// The program over every atom listed on the same system, for the sizes it takes.
void AtomsListed(benchmark::State& state) {
  const auto [n, m, values] = SizedSystem(state);
  AtomInterval interval;
  for (auto _ : state) {
    // A minute at most: on some of these systems the exact pivots run far longer.
    interval = SolveAtomInterval(kUnion, n, m, values, AtomMethod::kFloatThenExact, 0, 60.0);
    benchmark::DoNotOptimize(interval.lower.value.get_mpq_t());
  }
  state.counters["gave_up"] = interval.gave_up.empty() ? 0.0 : 1.0;
  state.counters["lower"] = interval.lower.value.get_d();
  state.counters["upper"] = interval.upper.value.get_d();
  state.counters["width"] = Rational(interval.upper.value - interval.lower.value).get_d();
  state.counters["basis_changes"] =
      static_cast<double>(interval.lower.basis_changes + interval.upper.basis_changes);
}

// The interval of the methods of polynomial time (each event's sums, the sums' sharp bounds and
// the classical bounds) on the same system: what past 20 events had before the columns. The
// columns are given a microsecond, in which they find nothing.
void PolynomialTier(benchmark::State& state) {
  const auto [n, m, values] = SizedSystem(state);
  IntersectionSettings settings;
  settings.time_limit = 1e-6;
  IntersectionBounds bounds;
  for (auto _ : state) {
    SequenceOf<Rational> S(static_cast<std::size_t>(m) + 1);
    S[0] = 1;
    std::size_t place = 0;
    for (std::int32_t k = 1; k <= m; ++k) {
      std::int64_t count = 1;
      for (std::int32_t i = 0; i < k; ++i) {
        count = count * (n - i) / (i + 1);
      }
      for (std::int64_t c = 0; c < count; ++c) {
        S[static_cast<std::size_t>(k)] += values[place++];
      }
    }
    const MomentProgramResult low = SolveMomentProgram(Goal::kMinimum, kUnion, n, S);
    const MomentProgramResult high = SolveMomentProgram(Goal::kMaximum, kUnion, n, S);
    SumsInterval sums;
    sums.found = low.status == SolveEnd::kOptimal && high.status == SolveEnd::kOptimal;
    sums.lower = low.value;
    sums.upper = high.value;
    bounds = SolveIntersectionBounds(kUnion, n, m, values, sums, settings);
    benchmark::DoNotOptimize(bounds.methods.data());
  }
  if (bounds.feasible) {
    const Rational& lower = bounds.methods[bounds.lower].value;
    const Rational& upper = bounds.methods[bounds.upper].value;
    state.counters["lower"] = lower.get_d();
    state.counters["upper"] = upper.get_d();
    state.counters["width"] = Rational(upper - lower).get_d();
  }
}

void SumsOnly(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(Small() ? 6 : state.range(0));
  const auto m = static_cast<std::int32_t>(state.range(1));
  const std::vector<std::uint32_t> subsets = SubsetsInFileOrder(n, m);
  const std::vector<Rational> values = WideSystem(n, m);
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
// n, m and the share of the outcomes each event holds, in hundredths: beside the program over
// every atom to 20 events, beside the methods of polynomial time past them.
const std::vector<std::tuple<int, int, int>> kColumnSizes = {
    {16, 2, 10}, {20, 2, 5},  {20, 2, 10}, {24, 2, 5},  {24, 2, 10}, {30, 2, 5},  {30, 2, 10},
    {40, 2, 5},  {40, 2, 10}, {16, 3, 5},  {16, 3, 10}, {20, 3, 5},  {20, 3, 10}, {24, 3, 5},
    {24, 3, 10}, {30, 3, 5},  {30, 3, 10}, {40, 2, 20}, {30, 3, 20}};

// The sizes of one side of 20 events or both.
enum class Range { kEvery, kListed, kPast };

void ColumnSizes(benchmark::internal::Benchmark* bench, Range range) {
  bench->Unit(benchmark::kMillisecond)->Iterations(1);
  for (const auto& [n, m, share] : kColumnSizes) {
    if ((range == Range::kPast && n <= kMostAtomEvents) ||
        (range == Range::kListed && n > kMostAtomEvents)) {
      continue;
    }
    bench->Args({n, m, share});
    if (Small()) {
      return;
    }
  }
}

BENCHMARK(Columns)->Apply([](benchmark::internal::Benchmark* b) { ColumnSizes(b, Range::kEvery); });
BENCHMARK(AtomsListed)->Apply([](benchmark::internal::Benchmark* b) {
  ColumnSizes(b, Range::kListed);
});
BENCHMARK(PolynomialTier)->Apply([](benchmark::internal::Benchmark* b) {
  ColumnSizes(b, Range::kPast);
});
BENCHMARK(FromFile)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace unionbound

BENCHMARK_MAIN();
