/*
 * Runs the built programs through the shell inside a scratch directory and collects their exit
 * status and output. Every public run function builds a command line and hands it to RunIn. RunIn
 * writes the standard input to a file, redirects the three streams through files in the directory,
 * then reads the output files back and deletes them. ScratchDirectory makes the directory and
 * removes it when destroyed, and the text helpers make the output comparable.
 */
#include "tests/support/run_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace unionbound::testing {
namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory() {
  std::random_device seed;
  // create_directory returns false when the name already exists, so a collision draws a new random
  // name; the constructor gives up after 100 attempts.
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = fs::temp_directory_path() / ("unionbound-test-" + std::to_string(seed()));
    if (fs::create_directory(path_)) {
      return;
    }
  }
  throw std::runtime_error("no scratch directory could be made");
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Owner permissions are restored on the directory itself so remove_all can empty it even if a
  // test took them away; errors are ignored so the destructor never throws.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void ScratchDirectory::Write(const std::string& name, const std::string& contents) const {
  std::ofstream file(path_ / name, std::ios::binary);
  file << contents;
}

std::string ScratchDirectory::Read(const std::string& name) const {
  return ReadWholeFile(path_ / name);
}

bool ScratchDirectory::Exists(const std::string& name) const {
  // symlink_status does not follow links, so a dangling link still counts as existing.
  return fs::exists(fs::symlink_status(path_ / name));
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

namespace {

// Runs `command` (already quoted for the shell) in `directory` with `keyboard` as its standard
// input, collecting what it wrote.
ProgramRun RunIn(const fs::path& directory, const std::string& command, const std::string& keyboard,
                 const std::string& out_path = "") {
  const fs::path input = directory / ".keyboard";
  const fs::path out = out_path.empty() ? directory / ".stdout" : fs::path(out_path);
  const fs::path err = directory / ".stderr";
  {
    std::ofstream file(input, std::ios::binary);
    file << keyboard;
  }
  // Paths are wrapped in single quotes so spaces survive; `command` goes in as given, already
  // quoted.
  const std::string line = "cd '" + directory.string() + "' && " + command + " < '" +
                           input.string() + "' > '" + out.string() + "' 2> '" + err.string() + "'";
  const int status = std::system(line.c_str());
  ProgramRun run;
  // std::system returns a wait status; a run ended by a signal is reported as -1.
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // With `out_path`, output went to that path (such as /dev/full), so it is neither read back nor
  // removed.
  run.out = out_path.empty() ? ReadWholeFile(out) : "";
  run.err = ReadWholeFile(err);
  fs::remove(input);
  if (out_path.empty()) {
    fs::remove(out);
  }
  fs::remove(err);
  return run;
}

}  // namespace

ProgramRun RunProgram(const fs::path& directory, const std::string& keyboard, bool unprivileged,
                      const std::string& arguments, const std::string& out_path) {
  // Only a root run is dropped to uid and gid 65534, with supplementary groups cleared.
  const std::string as_nobody =
      unprivileged && geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  return RunIn(directory, as_nobody + "'" UNIONBOUND_PROGRAM "' " + arguments, keyboard, out_path);
}

ProgramRun RunProgramAfter(const fs::path& directory, const std::string& setup,
                           const std::string& keyboard) {
  // The `;` runs the program even if the setup fails, and because both share one shell, limits and
  // traps set by the setup apply to the program.
  return RunIn(directory, setup + "; '" UNIONBOUND_PROGRAM "'", keyboard);
}

ProgramRun RunBatchAfter(const fs::path& directory, const std::string& setup,
                         const std::string& arguments) {
  return RunIn(directory, setup + "; '" UNIONBOUND_BATCH_PROGRAM "' " + arguments, "");
}

ProgramRun RunBatch(const fs::path& directory, const std::string& arguments,
                    const std::string& out_path) {
  return RunIn(directory, "'" UNIONBOUND_BATCH_PROGRAM "' " + arguments, "", out_path);
}

ProgramRun RunBatchWithInput(const fs::path& directory, const std::string& arguments,
                             const std::string& input) {
  return RunIn(directory, "'" UNIONBOUND_BATCH_PROGRAM "' " + arguments, input);
}

bool UnprivilegedRunsPossible() {
  if (geteuid() != 0) {
    return true;
  }
  const std::string probe =
      "setpriv --reuid=65534 --regid=65534 --clear-groups test -x '" UNIONBOUND_PROGRAM "'";
  // The probe asks whether the dropped user can execute the program; a zero status means `test -x`
  // succeeded.
  return std::system(probe.c_str()) == 0;
}

std::vector<std::string> LinesWithout(const std::string& prefix, const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    // rfind with position 0 only matches at the start, so this is a starts-with test.
    lines.push_back(line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : line);
  }
  return lines;
}

std::string MaskRunningTimes(const std::string& text) {
  // The pattern runs to the end of the line, and being static it is compiled only once.
  static const std::regex kTime("Running time: [^\n]*");
  return std::regex_replace(text, kTime, "Running time: <time>");
}

}  // namespace unionbound::testing
