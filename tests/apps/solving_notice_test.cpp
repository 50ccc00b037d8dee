// The notice of a long solve: nothing off a terminal or while another line shows, the line
// after the quiet time, erased at the end; and Ctrl-C, which ends a run with a line and 130.
#include "apps/common/solving_notice.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/run_program.h"

namespace unionbound {
namespace {

using std::chrono::milliseconds;
using testing::ScratchDirectory;

TEST(SolvingNotice, SaysTheSecondsSoFar) {
  EXPECT_EQ(SolvingText("unionbound-batch: ", 3),
            "unionbound-batch: still solving, 3 s so far (Ctrl-C stops it)");
}

TEST(SolvingNotice, OffATerminalShowsNothing) {
  std::ostringstream out;
  {
    SolvingNotice notice("unionbound-batch: ", out, false, milliseconds(1));
    std::this_thread::sleep_for(milliseconds(30));
  }
  EXPECT_EQ(out.str(), "");
}

TEST(SolvingNotice, ShowsAfterTheQuietAndIsErasedAtTheEnd) {
  std::ostringstream out;
  SolvingNotice notice("unionbound-batch: ", out, true, milliseconds(10));
  std::this_thread::sleep_for(milliseconds(100));
  notice.Finish();
  const std::string text = SolvingText("unionbound-batch: ", 0);
  EXPECT_EQ(out.str().rfind('\r' + text, 0), 0u) << out.str();
  EXPECT_TRUE(out.str().ends_with('\r' + std::string(text.size(), ' ') + '\r')) << out.str();
}

TEST(SolvingNotice, StaysQuietWhileAnotherLineShows) {
  std::ostringstream out;
  SolvingNotice notice("unionbound-batch: ", out, true, milliseconds(60));
  for (int i = 0; i < 30; ++i) {
    notice.Busy();
    std::this_thread::sleep_for(milliseconds(5));
  }
  notice.Finish();
  EXPECT_EQ(out.str(), "");
}

// The batch program reading a pipe whose writer stays open (a read that never ends), stopped by
// SIGINT as Ctrl-C stops it: the line on standard error, nothing on standard output, and 130.
TEST(Interrupt, EndsTheRunWithALineAndStatus130) {
  ScratchDirectory dir;
  const std::string fifo = (dir.path() / "never").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int writer = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  int out[2];
  int err[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    execl(UNIONBOUND_BATCH_PROGRAM, UNIONBOUND_BATCH_PROGRAM, "--n", "3", "--m", "1", "--prob",
          fifo.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  std::this_thread::sleep_for(milliseconds(300));
  kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(writer);
  const auto drain = [](int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return text;
  };
  EXPECT_EQ(drain(out[0]), "");
  EXPECT_EQ(drain(err[0]), "unionbound-batch: interrupted (Ctrl-C); no bound was given\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
}

}  // namespace
}  // namespace unionbound
