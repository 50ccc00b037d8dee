#pragma once

// A file written whole or not at all, for the outputs a program writes to a named file.

#include <string>
#include <string_view>

namespace unionbound {

// Writes every byte of `bytes` to the descriptor, again after an interrupted write; 0, or the
// errno of the first failure.
int WriteAll(int fd, std::string_view bytes);

// Writes `bytes` to `path`: to a new file beside it, renamed over it once every byte is on the
// disk, so that a failure leaves what was there (or nothing) and never a cut file. A path that
// names no regular file (a device, a pipe) is written in place. 0, or the errno of the failure.
int WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace unionbound
