#pragma once

// The clocks that time the bounds: whole milliseconds for the interactive program, seconds for the
// rest.

#include <chrono>
#include <cstdint>

namespace unionbound {

// Whole milliseconds of real time since the program started.
std::int32_t ElapsedMilliseconds();

// Seconds of real time since `start`, on the steady clock, to the microsecond: finer figures
// would only show the clock's noise.
double SecondsSince(std::chrono::steady_clock::time_point start);

// When a solve that may run long must stop; never, for a limit of 0 or less (or infinite).
using Deadline = std::chrono::steady_clock::time_point;
Deadline DeadlineAfter(double seconds);
bool Passed(const Deadline& deadline);

}  // namespace unionbound
