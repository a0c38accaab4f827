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

bool CutBack(int fd, off_t size) { return ::ftruncate(fd, size) == 0; }

}  // namespace kepl
