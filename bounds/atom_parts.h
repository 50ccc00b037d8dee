#pragma once

// Passes over all 2^n atoms split among the cores. A dual step over the atoms spreads a row over
// every atom and reads and writes every atom's reduced cost: at n = 20 that is most of its time,
// far more than the basis's own arithmetic. Each part works on atoms of its own, so the results
// are the same on any number of cores. Internal to the bounds.

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace unionbound::atoms {

// For a pass of `work` values: one part below 2^17, where starting the threads costs about as
// much as the pass saves (n = 16 ran slower in parts); else one a core, up to 8.
inline std::size_t PartsFor(std::size_t work) {
  if (work < (std::size_t{1} << 17)) {
    return 1;
  }
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
}

// The part-th of `parts` nearly equal ranges of [0, count).
inline std::pair<std::size_t, std::size_t> PartOf(std::size_t count, std::size_t part,
                                                  std::size_t parts) {
  return {count * part / parts, count * (part + 1) / parts};
}

// work(k) for every k from 0 to parts - 1: the first on this thread, each other on a thread of
// its own; where no thread can be started, the rest run here.
template <class Work>
void InParts(std::size_t parts, const Work& work) {
  std::vector<std::thread> helpers;
  std::size_t part = 1;
  for (; part < parts; ++part) {
    try {
      helpers.emplace_back(work, part);
    } catch (const std::system_error&) {
      break;
    }
  }
  for (std::size_t rest = part; rest < parts; ++rest) {
    work(rest);
  }
  work(std::size_t{0});
  for (std::thread& helper : helpers) {
    helper.join();
  }
}

}  // namespace unionbound::atoms
