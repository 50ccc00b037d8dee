#pragma once

// The interactive program's report: the two bound blocks, and the file it is appended to.

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

#include "unionbound/unionbound.h"

namespace unionbound {

// A line end, then "{", every entry followed by ",", "}", and a line end.
void PrintIndexVector(const std::vector<std::int32_t>& v, std::ostream& s);

// The thirteen lines of the two bound blocks: each bound's value, running time and basis.
// Reals take the stream's notation (fixed-point in the result file, general on the console)
// with 15 digits.
void WriteBoundBlocks(const Bounds& bounds, std::ostream& s);

// A file that reports are appended to whole: opened for appending (created when missing) on
// construction, each report then written by one append under an exclusive advisory lock, so
// that runs started at once in one folder leave whole reports, in some order.
class AppendFile {
 public:
  explicit AppendFile(const char* path);
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // 0 when the file is open, else the errno of the failed open.
  int open_error() const { return open_error_; }
  // How an append ended: `error` is 0, or the errno of the first failure; after a failure
  // `restored` says whether the file was cut back to what it held before, so that no part of
  // a report stays in it.
  struct Ending {
    int error = 0;
    bool restored = false;
  };
  // Appends all of `bytes` and closes the file. A lock that cannot be taken (a file system
  // without locks) does not stop the append.
  Ending AppendAndClose(std::string_view bytes);

 private:
  int fd_ = -1;
  int open_error_ = 0;
};

}  // namespace unionbound
