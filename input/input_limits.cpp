#include "input/input_limits.h"

#include <limits>
#include <sstream>

#include <unistd.h>

#include "moments/binomial.h"

namespace unionbound {

std::string SizeProblem(std::int32_t n, std::int32_t m, std::int32_t largest_order) {
  std::ostringstream problem;
  if (m > largest_order) {
    problem << "m=" << m << " is too large: orders above " << largest_order
            << " take too long to solve";
    return problem.str();
  }
  // ProbabilityCount saturates there: a count that large cannot be told from a larger one.
  if (ProbabilityCount(n, m) == std::numeric_limits<std::int64_t>::max()) {
    problem << "n=" << n << " and m=" << m
            << " need more intersection probabilities than a 64-bit count holds; no run handles "
               "that many";
  }
  return problem.str();
}

std::int64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  return pages > 0 && page_size > 0 ? static_cast<std::int64_t>(pages) * page_size : 0;
}

std::string KeptValuesProblem(std::int32_t n, std::int32_t m, std::int64_t memory_bytes) {
  const std::int64_t count = ProbabilityCount(n, m);
  const std::int64_t most = memory_bytes / 2 / kBytesPerKeptValue;
  if (memory_bytes <= 0 || count <= most) {
    return "";
  }
  const auto megabytes = [](std::int64_t bytes) {
    return (bytes + (std::int64_t{1} << 20) - 1) >> 20;
  };
  std::ostringstream problem;
  problem << "the bounds from every intersection keep each of the " << count
          << " probabilities of n=" << n << ", m=" << m << " exactly, about ";
  if (count > std::numeric_limits<std::int64_t>::max() / kBytesPerKeptValue) {
    problem << "more than 8 EiB";
  } else {
    problem << megabytes(count * kBytesPerKeptValue) << " MiB";
  }
  problem << "; this machine's " << megabytes(memory_bytes) << " MiB hold " << most << " of them";
  return problem.str();
}

}  // namespace unionbound
