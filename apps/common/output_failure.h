#pragma once

// Failures to write standard output, for a program's exit status.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "apps/common/exit_status.h"

namespace unionbound {

// The first failure to write standard output, noticed after each flush: the stream drops what
// it could not write, so a later flush no longer tells why.
class OutputFailure {
 public:
  void Notice() {
    if (error_ == 0 && (!std::cout.good() || std::ferror(stdout) != 0)) {
      error_ = errno != 0 ? errno : EIO;
    }
  }
  // Flushes what is left and notices a failure; 0 or its errno.
  int Flush() {
    errno = 0;
    std::cout.flush();
    std::fflush(stdout);
    Notice();
    return error_;
  }

 private:
  int error_ = 0;
};

// Shows a text that is the whole of a run's output (the help, the version) and gives the run's
// status: the write checked like any other, with the system's reason on standard error when it
// failed. A text longer than the stream's buffer is written while it is put, so the failure is
// noticed there, before a later flush could only say that the stream had failed.
inline int ShowText(const char* program, const std::string& text) {
  OutputFailure output;
  errno = 0;
  std::cout << text;
  output.Notice();
  const int error = output.Flush();
  if (error == 0) {
    return exit_status::kAnswered;
  }
  std::cerr << program << "cannot write standard output (" << std::strerror(error) << ")"
            << std::endl;
  return exit_status::kOutputFailed;
}

}  // namespace unionbound
