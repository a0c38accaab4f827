// Reading the font file with the host's file calls, and naming host errors by the causes whose
// DOS numbers the failure line shows (failure.h).
#include "platform/font_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/platform.h"

namespace kepl {
namespace {

// Missing file, missing path, no handle left, access denied (a directory too); else the device.
Failure CauseOf(int error) {
  switch (error) {
    case ENOENT: return Failure::FileMissing;
    case ENOTDIR: case ELOOP: case ENAMETOOLONG: return Failure::PathMissing;
    case EMFILE: case ENFILE: return Failure::NoHandleLeft;
    case EACCES: case EPERM: case EISDIR: case EROFS: return Failure::AccessDenied;
    default: return Failure::DeviceError;
  }
}

// A missing file in a missing directory is a missing path, as DOS tells the two apart.
Failure OpenCause(int error, const std::string& path) {
  if (error != ENOENT) return CauseOf(error);
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return Failure::FileMissing;
  const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  return access(dir.c_str(), F_OK) == 0 ? Failure::FileMissing : Failure::PathMissing;
}

// The file ended after `got` bytes; a regular file held no more.
FileResult ShortRead(int fd, size_t got) {
  struct stat file {};
  const bool plain = fstat(fd, &file) == 0 && S_ISREG(file.st_mode);
  return {Failure::ShortFile, 0, FileStep::Read, got, plain};
}

// How long one wait for a pipe's next bytes lasts before `giveUp` is asked again.
constexpr int WaitMilliseconds = 50;

// Reads until `font` is full or the file ends. A pipe with nothing in it yet is waited on, as
// long as `giveUp` says no.
FileResult ReadAll(int fd, std::span<uint8_t> font, const std::function<bool()>& giveUp) {
  size_t done = 0;
  while (done < font.size()) {
    const ssize_t got = read(fd, font.data() + done, font.size() - done);
    if (got > 0) {
      done += size_t(got);
    } else if (got == 0) {
      return ShortRead(fd, done);
    } else if (errno == EAGAIN) {
      if (giveUp()) return ShortRead(fd, done);
      pollfd wait{fd, POLLIN, 0};
      poll(&wait, 1, WaitMilliseconds);
    } else if (errno != EINTR) {
      return {CauseOf(errno), errno, FileStep::Read, done};
    }
  }
  return {.BytesRead = done};
}

// Opened for reading only, so that a read-only font file, as an installed one is, loads.
// O_NONBLOCK keeps a FIFO without a writer from hanging the start-up.
FileResult ReadFile(const std::string& path, std::span<uint8_t> font,
                    const std::function<bool()>& giveUp) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {OpenCause(errno, path), errno, FileStep::Open};
  const FileResult result = ReadAll(fd, font, giveUp);
  if (close(fd) != 0 && errno != EINTR && !result.Failed()) {
    return {CauseOf(errno), errno, FileStep::Close, result.BytesRead};
  }
  return result;
}

}  // namespace

FileResult FontFile::Read(std::span<uint8_t> font, const std::function<bool()>& giveUp) {
  if (!result_) {
    bytes_.assign(font.size(), 0);
    result_ = ReadFile(path_, bytes_, giveUp);
  }
  std::copy_n(bytes_.begin(), std::min(bytes_.size(), font.size()), font.begin());
  return *result_;
}

// A break request ends the wait for a slow pipe as its end would; a stop request ends the
// program.
FileResult HostPlatform::ReadFont(std::span<uint8_t> font) const {
  const FileResult result = Font().Read(font, [this] { return BreakOrStopPending(); });
  if (result.Failed() && result.Step == FileStep::Read) {
    if (const int signal = StopSignal()) throw ProgramExit{StoppedStatus(signal)};
  }
  return result;
}

}  // namespace kepl
