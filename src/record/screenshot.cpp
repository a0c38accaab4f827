#include "record/screenshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "record/frame_file.h"

namespace kepl {
namespace {

constexpr uint32_t MaxCopies = 99999;

std::runtime_error WriteError(const std::string& path, const std::string& reason) {
  return std::runtime_error("cannot write " + path + ": " + reason);
}

void WriteInPlace(ImageFiles& images, const std::string& path, const Picture& picture,
                  const Dac& dac, ImageShape shape) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw WriteError(path, std::strerror(errno));
  if (const std::string reason = images.WritePng(file, picture, dac, shape); !reason.empty()) {
    throw WriteError(path, reason);
  }
}

// A new file beside `path`, so that a screenshot appears only once it is whole. Returns the open
// file and sets `name`; throws naming `path` when it cannot.
std::FILE* OpenBeside(const std::string& path, std::string& name) {
  const int fd = CreateBeside(path, name);
  if (fd < 0) throw WriteError(path, std::strerror(errno));
  if (std::FILE* file = ::fdopen(fd, "wb")) return file;
  const int error = errno;
  ::close(fd);
  ::unlink(name.c_str());
  throw WriteError(path, std::strerror(error));
}

// The screenshot under a temporary name, then `place` puts it at `path`: 0, or the errno of
// that step. Nothing is left behind when a step fails. Throws naming `path` on other errors.
template <class Place>
int WriteBeside(ImageFiles& images, const std::string& path, const Picture& picture,
                const Dac& dac, ImageShape shape, Place place) {
  std::string name;
  std::FILE* file = OpenBeside(path, name);
  const std::string reason = images.WritePng(file, picture, dac, shape);
  const int error = reason.empty() && place(name) != 0 ? errno : 0;
  if (!reason.empty() || error != 0) ::unlink(name.c_str());
  if (!reason.empty()) throw WriteError(path, reason);
  return error;
}

}  // namespace

void WriteScreenshot(ImageFiles& images, const std::string& path, const Picture& picture,
                     const Dac& dac, ImageShape shape) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    WriteInPlace(images, path, picture, dac, shape);  // a device or a pipe is no file to replace
    return;
  }
  const auto replace = [&path](const std::string& name) {
    return std::rename(name.c_str(), path.c_str());
  };
  if (const int error = WriteBeside(images, path, picture, dac, shape, replace)) {
    throw WriteError(path, std::strerror(error));
  }
}

std::string SaveNamedScreenshot(ImageFiles& images, const Picture& picture, const Dac& dac,
                                uint32_t seed, uint64_t frame, ImageShape shape) {
  const std::string stem = "kepl-seed-" + std::to_string(seed) + "-frame-" + std::to_string(frame);
  std::string name;
  // The first name without a file, claimed by the move itself, so no file is overwritten.
  const auto claim = [&stem, &name](const std::string& temporary) {
    for (uint32_t copy = 1; copy <= MaxCopies; ++copy) {
      name = copy == 1 ? stem + ".png" : stem + "-" + std::to_string(copy) + ".png";
      if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) ==
          0) {
        return 0;
      }
      if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
  };
  const int error = WriteBeside(images, stem + ".png", picture, dac, shape, claim);
  if (error == EEXIST) {
    throw std::runtime_error("every name from " + stem + ".png to " + stem + "-" +
                             std::to_string(MaxCopies) + ".png is taken");
  }
  if (error != 0) throw WriteError(name, std::strerror(error));
  return name;
}

}  // namespace kepl
