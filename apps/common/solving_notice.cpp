#include "apps/common/solving_notice.h"

#include <unistd.h>

namespace unionbound {

std::string SolvingText(const std::string& program, long seconds) {
  return program + "still solving, " + std::to_string(seconds) + " s so far (Ctrl-C stops it)";
}

SolvingNotice::SolvingNotice(std::string program, std::ostream& out, bool terminal,
                             std::chrono::milliseconds quiet)
    : program_(std::move(program)), out_(out), quiet_(quiet) {
  if (terminal) {
    watcher_ = std::thread([this] { Watch(); });
  }
}

void SolvingNotice::Busy() {
  const std::lock_guard<std::mutex> lock(mutex_);
  last_busy_ = Clock::now();
}

void SolvingNotice::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto step = std::min<std::chrono::milliseconds>(quiet_, std::chrono::seconds(1));
  while (!finished_.wait_for(lock, step, [this] { return done_; })) {
    const Clock::time_point now = Clock::now();
    if (now - last_busy_ < quiet_) {
      continue;
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - start_).count();
    const std::string text = SolvingText(program_, static_cast<long>(seconds));
    const std::size_t blanks = shown_length_ > text.size() ? shown_length_ - text.size() : 0;
    out_ << '\r' << text << std::string(blanks, ' ') << std::flush;
    shown_length_ = text.size();
  }
  if (shown_length_ > 0) {
    out_ << '\r' << std::string(shown_length_, ' ') << '\r' << std::flush;
  }
}

void SolvingNotice::Finish() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  finished_.notify_all();
  if (watcher_.joinable()) {
    watcher_.join();
  }
}

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

}  // namespace unionbound
