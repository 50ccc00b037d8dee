#include "bounds/common/clock.h"

#include <chrono>
#include <cmath>

namespace unionbound {
namespace {

// Taken during static initialisation, before main runs.
const auto kProgramStart = std::chrono::steady_clock::now();

}  // namespace

std::int32_t ElapsedMilliseconds() {
  const auto elapsed = std::chrono::steady_clock::now() - kProgramStart;
  return static_cast<std::int32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return std::round(elapsed.count() * 1e6) / 1e6;
}

Deadline DeadlineAfter(double seconds) {
  // A year stands for never, and keeps the sum far from the clock's overflow.
  constexpr double kNever = 365.0 * 24 * 3600;
  if (!(seconds > 0.0) || seconds > kNever) {
    return Deadline::max();
  }
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
             std::chrono::duration<double>(seconds));
}

bool Passed(const Deadline& deadline) {
  return deadline != Deadline::max() && std::chrono::steady_clock::now() >= deadline;
}

}  // namespace unionbound
