#include "record/screenshot.h"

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

// The PNG into `file` through a descriptor of its own, which the writer closes; throws naming
// `path`.
void WritePng(ImageFiles& images, OutputFile& file, const std::string& path,
              const Picture& picture, const Dac& dac, ImageSize size) {
  const int fd = ::dup(file.Fd());
  std::FILE* stream = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!stream) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    throw WriteError(path, std::strerror(error));
  }
  if (const std::string reason = images.WritePng(stream, picture, dac, size); !reason.empty()) {
    throw WriteError(path, reason);
  }
}

}  // namespace

void WriteScreenshot(ImageFiles& images, const std::string& path, const Picture& picture,
                     const Dac& dac, ImageSize size) {
  OutputFile file(path);
  WritePng(images, file, path, picture, dac, size);
  file.Commit();
}

std::string SaveNamedScreenshot(ImageFiles& images, const Picture& picture, const Dac& dac,
                                uint32_t seed, uint64_t frame, ImageSize size) {
  const std::string stem = "kepl-seed-" + std::to_string(seed) + "-frame-" + std::to_string(frame);
  // The first name without a file, claimed by the move itself, so no file is overwritten.
  OutputFile file(stem + ".png", false);
  WritePng(images, file, stem + ".png", picture, dac, size);
  std::string name;
  int error = EEXIST;
  for (uint32_t copy = 1; copy <= MaxCopies && error == EEXIST; ++copy) {
    name = copy == 1 ? stem + ".png" : stem + "-" + std::to_string(copy) + ".png";
    error = file.Claim(name);
  }
  if (error == EEXIST) {
    throw std::runtime_error("every name from " + stem + ".png to " + stem + "-" +
                             std::to_string(MaxCopies) + ".png is taken");
  }
  if (error != 0) throw WriteError(name, std::strerror(error));
  return name;
}

}  // namespace kepl
