#pragma once

// The sizes a run takes: the orders, the count of probabilities, the memory for every value.

#include <cstdint>
#include <string>

namespace unionbound {

// Orders above this are refused: the bound walk's cost grows like 2^m per basis test (see the
// README for the measurement behind the figure).
inline constexpr int kLargestOrder = 20;

// Empty when a run on n events with orders up to m can be computed; otherwise what stands in
// the way: an order above `largest_order`, or more probabilities than a 64-bit count holds.
// No size is refused for memory: the walks cover the nodes 0 .. n without listing them.
// `largest_order` is kLargestOrder for the double walk; exact arithmetic has no such limit.
std::string SizeProblem(std::int32_t n, std::int32_t m, std::int32_t largest_order = kLargestOrder);

// The memory each probability takes while a file is read with every value kept exactly (its
// one-number block, its exact value, and the bounds' working copies), measured on decimals of
// up to 17 digits at n = 1000, m = 2.
inline constexpr std::int64_t kBytesPerKeptValue = 200;

// The memory of this machine, in bytes; 0 when it cannot be told.
std::int64_t PhysicalMemoryBytes();

// Empty when the ProbabilityCount(n, m) values of a file can be kept exactly in half of
// `memory_bytes` (none is refused when it is 0); otherwise how many numbers that would be and
// how much memory they would need.
std::string KeptValuesProblem(std::int32_t n, std::int32_t m, std::int64_t memory_bytes);

}  // namespace unionbound
