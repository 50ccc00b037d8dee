#pragma once

// Failures to write standard output, for a program's exit status.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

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

// The status of a run that only writes text on standard output (the help, the version): its
// write checked like any other, with the system's reason on standard error when it failed.
inline int ShownTextStatus(const char* program) {
  const int error = OutputFailure().Flush();
  if (error == 0) {
    return exit_status::kAnswered;
  }
  std::cerr << program << "cannot write standard output (" << std::strerror(error) << ")"
            << std::endl;
  return exit_status::kOutputFailed;
}

}  // namespace unionbound
