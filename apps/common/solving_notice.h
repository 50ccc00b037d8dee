#pragma once

// The line on standard error that says a long computation is still going.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace unionbound {

// What the line says after `seconds` of work, e.g.
// "unionbound-batch: still solving, 3 s so far (Ctrl-C stops it)".
std::string SolvingText(const std::string& program, long seconds);

// Once the work has gone on for longer than a second without another line on `out` (a read's
// progress, which calls Busy while it shows), shows SolvingText, rewritten each second, and
// erases it when the work ends (Finish, or the destructor); shows nothing when `out` is not a
// terminal, so that scripts and logs stay clean.
class SolvingNotice {
 public:
  SolvingNotice(std::string program, std::ostream& out, bool terminal,
                std::chrono::milliseconds quiet = std::chrono::seconds(1));
  ~SolvingNotice() { Finish(); }
  SolvingNotice(const SolvingNotice&) = delete;
  SolvingNotice& operator=(const SolvingNotice&) = delete;

  // Another line is showing now: keep quiet for `quiet` more.
  void Busy();
  void Finish();

 private:
  using Clock = std::chrono::steady_clock;
  void Watch();

  std::string program_;
  std::ostream& out_;
  std::chrono::milliseconds quiet_;
  Clock::time_point start_ = Clock::now();
  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  Clock::time_point last_busy_ = start_;
  std::size_t shown_length_ = 0;
  std::thread watcher_;
};

// The notice for standard error, shown only when standard error is a terminal.
bool StandardErrorIsTerminal();

}  // namespace unionbound
