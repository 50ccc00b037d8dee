// make_prob_file N M SEED [mixed [LOW HIGH]] > prob.txt: a deterministic "prob.txt" for N
// independent events and orders 1 .. M, for benchmarks and whole-run measurements. With
// "mixed", the events' probabilities are drawn from [LOW, HIGH) ([0.01, 0.99) by default) and
// the numbers are written in the mixed formats and layout of files of real events.
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "bench/prob_text.h"

int main(int argc, char** argv) {
  const bool mixed = argc >= 5 && std::string_view(argv[4]) == "mixed";
  if (!(argc == 4 || (mixed && (argc == 5 || argc == 7)))) {
    std::cerr << "usage: make_prob_file N M SEED [mixed [LOW HIGH]] > prob.txt\n";
    return 2;
  }
  std::ios::sync_with_stdio(false);
  const auto n = static_cast<std::int32_t>(std::atol(argv[1]));
  const auto m = static_cast<std::int32_t>(std::atol(argv[2]));
  const auto seed = static_cast<std::uint64_t>(std::atoll(argv[3]));
  const double low = argc == 7 ? std::atof(argv[5]) : 0.01;
  const double high = argc == 7 ? std::atof(argv[6]) : 0.99;
  const std::int64_t count =
      mixed ? unionbound::bench::WriteMixedFormatText(n, m, low, high, seed, std::cout)
            : unionbound::bench::WriteProbabilityText(n, m, seed, std::cout);
  std::cerr << count << " numbers\n";
  return std::cout ? 0 : 1;
}
