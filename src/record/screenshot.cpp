#include "record/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace kepl {
namespace {

constexpr uint32_t MaxCopies = 99999;

std::runtime_error WriteError(const std::string& path, const std::string& reason) {
  return std::runtime_error("cannot write " + path + ": " + reason);
}

}  // namespace

void WriteScreenshot(ImageFiles& images, const std::string& path, const Picture& picture,
                     const Dac& dac, std::optional<uint32_t> scale) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw WriteError(path, std::strerror(errno));
  if (const std::string reason = images.WritePng(file, picture, dac, scale); !reason.empty()) {
    throw WriteError(path, reason);
  }
}

std::string SaveNamedScreenshot(ImageFiles& images, const Picture& picture, const Dac& dac,
                                uint32_t seed, uint64_t frame, std::optional<uint32_t> scale) {
  const std::string stem = "kepl-seed-" + std::to_string(seed) + "-frame-" + std::to_string(frame);
  for (uint32_t copy = 1; copy <= MaxCopies; ++copy) {
    const std::string name = copy == 1 ? stem + ".png" : stem + "-" + std::to_string(copy) + ".png";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) throw WriteError(name, std::strerror(errno));
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
      const int error = errno;
      ::close(fd);
      throw WriteError(name, std::strerror(error));
    }
    if (const std::string reason = images.WritePng(file, picture, dac, scale); !reason.empty()) {
      throw WriteError(name, reason);
    }
    return name;
  }
  throw std::runtime_error("every name from " + stem + ".png to " + stem + "-" +
                           std::to_string(MaxCopies) + ".png is taken");
}

}  // namespace kepl
