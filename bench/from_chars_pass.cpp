// from_chars_pass FILE [THREADS]: the parsing limit of a file as a program of its own, to be
// timed beside whole runs of the programs (bench/parsing_limit.py): every number converted by
// from_chars and summed, the file cut into one part per thread (per hardware thread unless
// THREADS is given). Prints the sum.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "bench/from_chars_sum.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: from_chars_pass FILE [THREADS]\n");
    return 2;
  }
  const char* path = argv[1];
  std::error_code error;
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path, error));
  if (error) {
    std::fprintf(stderr, "from_chars_pass: %s: %s\n", path, error.message().c_str());
    return 1;
  }
  const int threads = std::max(
      1, argc == 3 ? std::atoi(argv[2]) : static_cast<int>(std::thread::hardware_concurrency()));
  std::vector<double> sums(static_cast<std::size_t>(threads));
  std::vector<std::thread> parts;
  for (int k = 0; k < threads; ++k) {
    parts.emplace_back([&, k] {
      sums[static_cast<std::size_t>(k)] =
          unionbound::bench::FromCharsSum(path, bytes * k / threads, bytes * (k + 1) / threads);
    });
  }
  double sum = 0.0;
  for (int k = 0; k < threads; ++k) {
    parts[static_cast<std::size_t>(k)].join();
    sum += sums[static_cast<std::size_t>(k)];
  }
  std::printf("%.17g\n", sum);
  return 0;
}
