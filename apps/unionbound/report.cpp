#include "apps/unionbound/report.h"

#include "apps/common/whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iomanip>

namespace unionbound {
namespace {

void WriteBlock(const char* title, const Bound& bound, std::ostream& s) {
  s << title << std::endl;
  s << std::setprecision(15) << bound.value << std::endl;
  s << "Running time: " << bound.seconds << std::endl;
  s << "Basis subscripts:";
  PrintIndexVector(bound.basis, s);
  s << std::endl;
}

}  // namespace

void PrintIndexVector(const std::vector<std::int32_t>& v, std::ostream& s) {
  s << std::endl << "{";
  for (std::int32_t entry : v) {
    s << entry << ",";
  }
  s << "}" << std::endl;
}

void WriteBoundBlocks(const Bounds& bounds, std::ostream& s) {
  s << std::endl;
  WriteBlock("Sharp lower bound on the probability of the union:", bounds.lower, s);
  WriteBlock("Sharp upper bound on the probability of the union:", bounds.upper, s);
}

AppendFile::AppendFile(const char* path) {
  errno = 0;
  fd_ = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  open_error_ = fd_ < 0 ? (errno != 0 ? errno : EACCES) : 0;
}

AppendFile::~AppendFile() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

AppendFile::Ending AppendFile::AppendAndClose(std::string_view bytes) {
  if (fd_ < 0) {
    return {open_error_ != 0 ? open_error_ : EBADF, false};
  }
  // Other runs append only while they hold the lock, so the bytes land together, and the end
  // found here is where this report starts.
  while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
  }
  const off_t start = ::lseek(fd_, 0, SEEK_END);
  int error = WriteAll(fd_, bytes);
  // A report cut short (a full disk, a file size limit) is taken back while the lock is held.
  // A device (/dev/full) cannot be cut, and has kept nothing.
  bool restored = false;
  if (error != 0) {
    struct stat status {};
    restored = start >= 0 && (::ftruncate(fd_, start) == 0 ||
                              (::fstat(fd_, &status) == 0 && !S_ISREG(status.st_mode)));
  }
  // Closing releases the lock; a close that fails may have lost what was written.
  const int closed = ::close(fd_);
  fd_ = -1;
  if (error == 0 && closed != 0) {
    error = errno;
  }
  return {error, restored};
}

}  // namespace unionbound
