// Reading the font file with the host's file calls, and naming host errors by the DOS numbers
// that the failure line shows.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/platform.h"

namespace kepl {
namespace {

constexpr uint8_t ShortRead = 100;

// Missing file 2, missing path 3, no handle left 4, access denied (a directory too) 5; device
// errors are 150 plus a DOS device error: 2 not ready, 11 read fault, 12 general failure.
uint8_t ErrorNumber(int error) {
  switch (error) {
    case ENOENT: return 2;
    case ENOTDIR: case ELOOP: case ENAMETOOLONG: return 3;
    case EMFILE: case ENFILE: return 4;
    case EACCES: case EPERM: case EISDIR: case EROFS: return 5;
    case ENXIO: case ENODEV: case ENOMEDIUM: return 150 + 2;
    case EIO: return 150 + 11;
    default: return 150 + 12;
  }
}

// A missing file in a missing directory is a missing path, as DOS tells the two apart.
uint8_t OpenErrorNumber(int error, const std::string& path) {
  if (error != ENOENT) return ErrorNumber(error);
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return 2;
  const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  return access(dir.c_str(), F_OK) == 0 ? 2 : 3;
}

// How long one wait for a pipe's next bytes lasts before the requests are looked at again.
constexpr int WaitMilliseconds = 50;

// Reads until `font` is full or the file ends; 0, ShortRead, or the error number. A pipe with
// nothing in it yet is waited on, as long as `giveUp` says no.
template <class GiveUp>
uint8_t ReadAll(int fd, std::span<uint8_t> font, GiveUp giveUp) {
  size_t done = 0;
  while (done < font.size()) {
    const ssize_t got = read(fd, font.data() + done, font.size() - done);
    if (got > 0) {
      done += size_t(got);
    } else if (got == 0) {
      return ShortRead;
    } else if (errno == EAGAIN) {
      if (giveUp()) return ShortRead;
      pollfd wait{fd, POLLIN, 0};
      poll(&wait, 1, WaitMilliseconds);
    } else if (errno != EINTR) {
      return ErrorNumber(errno);
    }
  }
  return 0;
}

}  // namespace

// Opened for reading only, so that a read-only font file, as an installed one is, loads.
// O_NONBLOCK keeps a FIFO without a writer from hanging the start-up. A break request ends the
// wait for a slow pipe as its end would; a stop request ends the program.
FileResult HostPlatform::ReadFont(std::span<uint8_t> font) const {
  const int fd = open(FontPath().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {OpenErrorNumber(errno, FontPath()), FileStep::Open};
  if (const uint8_t error = ReadAll(fd, font, [this] { return BreakOrStopPending(); })) {
    close(fd);
    if (const int signal = StopSignal()) throw ProgramExit{StoppedStatus(signal)};
    return {error, FileStep::Read};
  }
  if (close(fd) != 0 && errno != EINTR) return {ErrorNumber(errno), FileStep::Close};
  return {};
}

}  // namespace kepl
