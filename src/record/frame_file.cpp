#include "record/frame_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace kepl {
namespace {

constexpr unsigned MaxTries = 100000;
// How often a target is looked up again when it changed while it was being looked up.
constexpr unsigned MaxResolves = 100;

std::string DirOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string BaseOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string ProcName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A file without a name is given one through /proc, so it is made only where /proc is there.
bool CanLinkUnnamed() { return ::access("/proc/self/fd", F_OK) == 0; }

// Short, whatever the target's length, so that every name a target can have leaves room.
std::string HiddenName(unsigned n) {
  return ".kepl." + std::to_string(::getpid()) + "." + std::to_string(n);
}

// Where the file open as `fd` is, as the kernel found it; without /proc, `path` resolved anew.
std::string EndOf(int fd, const std::string& path) {
  char end[PATH_MAX];
  const ssize_t size = ::readlink(ProcName(fd).c_str(), end, sizeof end);
  if (size > 0 && size_t(size) < sizeof end) return std::string(end, size_t(size));
  if (::realpath(path.c_str(), end)) return end;
  return path;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The sticky bit lets only a file's owner (or the directory's) move it or move another over it.
bool OnlyItsOwnerReplaces(const struct stat& file, const struct stat& dir) {
  const uid_t me = ::geteuid();
  return (dir.st_mode & S_ISVTX) && me != 0 && file.st_uid != me && dir.st_uid != me;
}

}  // namespace

std::runtime_error WriteError(const std::string& path, int error) {
  return std::runtime_error("cannot write " + path + ": " + std::strerror(error));
}

std::runtime_error WriteError(const std::string& path, const std::string& reason) {
  return std::runtime_error("cannot write " + path + ": " + reason);
}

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

OutputFile::OutputFile(const std::string& path, bool replacing) : path_(path) {
  if (replacing && Resolve()) return;
  if (!replacing) {
    OpenDirOf(path);
    name_ = BaseOf(path);
  }
  MakeBeside();
}

// The target looked up once: the file written through in place (true), or the directory and
// the entry that the new file replaces. A target that changes while it is looked up is looked
// up again.
bool OutputFile::Resolve() {
  for (unsigned attempt = 0; attempt < MaxResolves; ++attempt) {
    bool resolved = false;
    const bool inPlace = ResolveOnce(resolved);
    if (resolved) return inPlace;
  }
  throw WriteError(path_, "it kept changing while it was looked up");
}

bool OutputFile::ResolveOnce(bool& resolved) {
  if (dir_ >= 0) ::close(std::exchange(dir_, -1));
  const int found = ::open(path_.c_str(), O_PATH | O_CLOEXEC);
  if (found < 0) {
    struct stat link {};
    if (errno != ENOENT) throw WriteError(path_, errno);
    // As a new file would go to a place nobody asked for: refused, as cp does by default.
    if (::lstat(path_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      throw WriteError(path_, "it is a symbolic link that leads nowhere");
    }
    OpenDirOf(path_);
    name_ = BaseOf(path_);
    resolved = true;
    return false;
  }
  struct stat file {};
  ::fstat(found, &file);
  if (S_ISDIR(file.st_mode)) {
    ::close(found);
    throw WriteError(path_, EISDIR);
  }
  if (!S_ISREG(file.st_mode)) {
    fd_ = ::open(CanLinkUnnamed() ? ProcName(found).c_str() : path_.c_str(), O_WRONLY | O_CLOEXEC);
    const int error = errno;
    ::close(found);
    if (fd_ < 0) throw WriteError(path_, error);
    inPlace_ = resolved = true;
    return true;
  }
  const std::string end = EndOf(found, path_);
  ::close(found);
  OpenDirOf(end);
  name_ = BaseOf(end);
  struct stat there {}, dir {};
  resolved = ::fstatat(dir_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
             SameFile(there, file) && ::fstat(dir_, &dir) == 0;
  if (resolved && OnlyItsOwnerReplaces(file, dir)) {
    throw WriteError(path_, "it is another user's file in a sticky directory, which only its "
                            "owner may replace");
  }
  replaces_ = resolved;
  return false;
}

void OutputFile::OpenDirOf(const std::string& path) {
  dirName_ = DirOf(path);
  dir_ = ::open(dirName_.empty() ? "." : dirName_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir_ < 0) throw WriteError(path_, errno);
}

void OutputFile::MakeBeside() {
  if (CanLinkUnnamed()) fd_ = ::openat(dir_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  // Where the filesystem has no files without a name.
  for (unsigned n = 0; fd_ < 0 && n < MaxTries; ++n) {
    hidden_ = HiddenName(n);
    fd_ = ::openat(dir_, hidden_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int error = errno;
    hidden_.clear();
    throw WriteError(path_, error);
  }
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!hidden_.empty()) ::unlinkat(dir_, hidden_.c_str(), 0);
  if (dir_ >= 0) ::close(dir_);
}

std::string OutputFile::ChildName() const {
  if (CanLinkUnnamed()) return "file:" + ProcName(3);
  return "file:" + (hidden_.empty() ? path_ : dirName_ + hidden_);
}

// Gives the file the name `name` in its directory, over a file there when `replace`: 0, or the
// errno.
int OutputFile::Link(const std::string& name, bool replace) {
  if (hidden_.empty()) {
    const std::string unnamed = ProcName(fd_);
    if (::linkat(AT_FDCWD, unnamed.c_str(), dir_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST || !replace) return errno;
    // Named beside the file it replaces for a moment, then moved over it in one step.
    for (unsigned n = 0;; ++n) {
      hidden_ = HiddenName(n);
      if (::linkat(AT_FDCWD, unnamed.c_str(), dir_, hidden_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        break;
      }
      const int error = errno;
      hidden_.clear();
      if (error != EEXIST || n + 1 == MaxTries) return error;
    }
  }
  const int moved = ::renameat2(dir_, hidden_.c_str(), dir_, name.c_str(),
                                replace ? 0 : RENAME_NOREPLACE);
  if (moved != 0) return errno;
  hidden_.clear();
  return 0;
}

// The permission bits are those of the file that is there when it is replaced, looked at in
// the directory it was found in, never of another that the target's name came to lead to.
void OutputFile::Commit() {
  int error = 0;
  if (!inPlace_) {
    struct stat replaced {};
    if (replaces_ && ::fstatat(dir_, name_.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(replaced.st_mode) && ::fchmod(fd_, replaced.st_mode & 0777) != 0) {
      error = errno;
    }
    if (error == 0) error = Link(name_, true);
  }
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (error != 0) throw WriteError(path_, error);
}

void OutputFile::CommitUnlessReplacing() {
  if (!replaces_ || inPlace_) Commit();
}

int OutputFile::Claim(const std::string& name) {
  const int error = Link(BaseOf(name), false);
  if (error == 0) {
    ::close(fd_);
    fd_ = -1;
  }
  return error;
}

}  // namespace kepl
