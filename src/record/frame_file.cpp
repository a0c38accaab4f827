#include "record/frame_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kepl {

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

int CreateOutput(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

int CreateBeside(const std::string& path, std::string& name) {
  constexpr unsigned MaxTries = 100000;
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  for (unsigned n = 0;; ++n) {
    name = dir + "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(n);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST || n + 1 == MaxTries) return fd;
  }
}

bool CutBack(int fd, off_t size) { return ::ftruncate(fd, size) == 0; }

}  // namespace kepl
