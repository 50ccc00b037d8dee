#pragma once

// Passes over all 2^n atoms split among the cores. A dual step over the atoms spreads a row over
// every atom and reads and writes every atom's reduced cost: at n = 20 that is most of its time,
// far more than the basis's own arithmetic. Each part works on atoms of its own, so the results
// are the same on any number of cores. Internal to the bounds.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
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

// Runs the parts of each pass, on helper threads kept from one pass to the next: a dual step at
// n = 20 makes four passes in parts, and starting and joining a thread for each cost about 70 us,
// a tenth of the step. The helpers are started at the first pass that needs them and stop with
// the runner.
class PartRunner {
 public:
  PartRunner() = default;
  PartRunner(const PartRunner&) = delete;
  PartRunner& operator=(const PartRunner&) = delete;

  ~PartRunner() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    start_.notify_all();
    for (std::thread& helper : helpers_) {
      helper.join();
    }
  }

  // work(k) for every k from 0 to parts - 1: the first on this thread, each other on a helper of
  // its own; where no helper can be started, the rest run here.
  template <class Work>
  void Run(std::size_t parts, const Work& work) {
    if (parts <= 1) {
      work(std::size_t{0});
      return;
    }
    while (helpers_.size() + 1 < parts) {
      try {
        helpers_.emplace_back(
            [this, index = helpers_.size() + 1, seen = pass_] { Serve(index, seen); });
      } catch (const std::system_error&) {
        break;
      }
    }
    const std::function<void(std::size_t)> job = [&work](std::size_t part) { work(part); };
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      parts_ = parts;
      busy_ = helpers_.size();
      ++pass_;
    }
    start_.notify_all();
    for (std::size_t rest = helpers_.size() + 1; rest < parts; ++rest) {
      work(rest);
    }
    work(std::size_t{0});
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return busy_ == 0; });
  }

 private:
  // A helper's loop: part `index` of each pass after the `seen`-th that has one, until the runner
  // stops.
  void Serve(std::size_t index, std::size_t seen) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      start_.wait(lock, [&] { return stop_ || pass_ != seen; });
      if (stop_) {
        return;
      }
      seen = pass_;
      const std::function<void(std::size_t)>* job = index < parts_ ? job_ : nullptr;
      lock.unlock();
      if (job != nullptr) {
        (*job)(index);
      }
      lock.lock();
      if (--busy_ == 0) {
        finished_.notify_one();
      }
    }
  }

  std::vector<std::thread> helpers_;  // helper k - 1 runs part k
  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable finished_;
  const std::function<void(std::size_t)>* job_ = nullptr;
  std::size_t parts_ = 0;
  std::size_t busy_ = 0;  // helpers not yet through the pass
  std::size_t pass_ = 0;
  bool stop_ = false;
};

}  // namespace unionbound::atoms
