#include "record/frame_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace kepl {
namespace {

constexpr unsigned MaxTries = 100000;

std::runtime_error WriteError(const std::string& path, int error) {
  return std::runtime_error("cannot write " + path + ": " + std::strerror(error));
}

std::string DirOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string ProcName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A file without a name is given one through /proc, so it is made only where /proc is there.
bool CanLinkUnnamed() { return ::access("/proc/self/fd", F_OK) == 0; }

// Short, whatever the target's length, so that every name a target can have leaves room.
std::string HiddenName(const std::string& dir, unsigned n) {
  return dir + ".kepl." + std::to_string(::getpid()) + "." + std::to_string(n);
}

// The end of the symbolic link `path` as the kernel follows it (with its protections for
// links in shared directories); a link that leads nowhere yet, by its text.
std::string EndOfLink(const std::string& path) {
  if (const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC); fd >= 0) {
    char end[PATH_MAX];
    const ssize_t size = ::readlink(ProcName(fd).c_str(), end, sizeof end);
    ::close(fd);
    if (size > 0 && size_t(size) < sizeof end) return std::string(end, size_t(size));
  }
  std::error_code error;
  const std::filesystem::path end = std::filesystem::weakly_canonical(path, error);
  return error ? path : end.string();
}

}  // namespace

int WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes = bytes.subspan(size_t(written));
  }
  return 0;
}

bool CutBack(int fd, off_t size) { return ::ftruncate(fd, size) == 0; }

OutputFile::OutputFile(const std::string& path, bool replacing) : path_(path), target_(path) {
  struct stat existing {};
  if (replacing && ::stat(path.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) throw WriteError(path, EISDIR);
    if (!S_ISREG(existing.st_mode)) {
      fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd_ < 0) throw WriteError(path, errno);
      inPlace_ = true;
      return;
    }
    replaces_ = S_ISREG(existing.st_mode);
    mode_ = existing.st_mode & 0777;
  }
  struct stat link {};
  if (replacing && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    target_ = EndOfLink(path);
  }
  const std::string dir = DirOf(target_);
  if (CanLinkUnnamed()) {
    fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  }
  // Where the filesystem has no files without a name.
  for (unsigned n = 0; fd_ < 0 && n < MaxTries; ++n) {
    hidden_ = HiddenName(dir, n);
    fd_ = ::open(hidden_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    hidden_.clear();
    throw WriteError(path, errno);
  }
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!hidden_.empty()) ::unlink(hidden_.c_str());
}

std::string OutputFile::ChildName() const {
  if (CanLinkUnnamed()) return "file:" + ProcName(3);
  return "file:" + (hidden_.empty() ? path_ : hidden_);
}

// Gives the file the name `name`, over a file there when `replace`: 0, or the errno.
int OutputFile::Link(const std::string& name, bool replace) {
  if (hidden_.empty()) {
    if (::linkat(AT_FDCWD, ProcName(fd_).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) ==
        0) {
      return 0;
    }
    if (errno != EEXIST || !replace) return errno;
    // Named beside the file it replaces for a moment, then moved over it in one step.
    for (unsigned n = 0;; ++n) {
      hidden_ = HiddenName(DirOf(name), n);
      if (::linkat(AT_FDCWD, ProcName(fd_).c_str(), AT_FDCWD, hidden_.c_str(),
                   AT_SYMLINK_FOLLOW) == 0) {
        break;
      }
      const int error = errno;
      hidden_.clear();
      if (error != EEXIST || n + 1 == MaxTries) return error;
    }
  }
  const int moved = replace ? ::rename(hidden_.c_str(), name.c_str())
                            : ::renameat2(AT_FDCWD, hidden_.c_str(), AT_FDCWD, name.c_str(),
                                          RENAME_NOREPLACE);
  if (moved != 0) return errno;
  hidden_.clear();
  return 0;
}

void OutputFile::Commit() {
  int error = 0;
  if (!inPlace_) {
    if (replaces_ && ::fchmod(fd_, mode_) != 0) error = errno;
    if (error == 0) error = Link(target_, true);
  }
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (error != 0) throw WriteError(path_, error);
}

void OutputFile::CommitUnlessReplacing() {
  if (!replaces_ || inPlace_) Commit();
}

int OutputFile::Claim(const std::string& name) {
  const int error = Link(name, false);
  if (error == 0) {
    ::close(fd_);
    fd_ = -1;
  }
  return error;
}

}  // namespace kepl
