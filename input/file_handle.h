#pragma once

// A C stream closed when it goes out of scope, for the reader's own reads.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace unionbound {

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, CloseFile>;

// The file at `path` opened for reading, or standard input for "-": a stream of its own over a
// copy of its descriptor, so that closing the stream leaves standard input open.
inline FileHandle OpenForReading(const char* path) {
  if (std::strcmp(path, "-") != 0) {
    return FileHandle(std::fopen(path, "r"));
  }
  const int copy = ::dup(STDIN_FILENO);
  std::FILE* stream = copy >= 0 ? ::fdopen(copy, "r") : nullptr;
  if (stream == nullptr && copy >= 0) {
    ::close(copy);
  }
  return FileHandle(stream);
}

}  // namespace unionbound
