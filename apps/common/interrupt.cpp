#include "apps/common/interrupt.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace unionbound {
namespace {

char line[512];
std::size_t line_length = 0;

// Only what a signal handler may call: write and _exit.
void WriteLineAndEnd(int) {
  ssize_t written = write(STDERR_FILENO, line, line_length);
  static_cast<void>(written);
  _exit(130);
}

void Append(const char* text) {
  const std::size_t length = std::strlen(text);
  const std::size_t room = sizeof line - 1 - line_length;
  const std::size_t taken = length < room ? length : room;
  std::memcpy(line + line_length, text, taken);
  line_length += taken;
}

}  // namespace

void EndWithLineOnInterrupt(const char* program, const char* what) {
  line_length = 0;
  // On a terminal the line starts afresh: the shell has echoed ^C, or a progress line stands.
  Append(isatty(STDERR_FILENO) == 1 ? "\n" : "");
  Append(program);
  Append("interrupted (Ctrl-C); ");
  Append(what);
  Append("\n");
  struct sigaction action {};
  action.sa_handler = WriteLineAndEnd;
  sigemptyset(&action.sa_mask);
  struct sigaction before {};
  if (sigaction(SIGINT, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) {
    return;
  }
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace unionbound
