#include "record/screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>


namespace kepl {
namespace {

constexpr uint32_t MonitorHeight = 240;  // the 4:3 height of 320 columns
constexpr uint32_t MaxCopies = 99999;

struct Indexed {
  uint32_t Width = ScreenWidth;
  uint32_t Height = ScreenHeight;
  std::vector<uint8_t> Pixels;
};

// Nearest neighbour, sampling each output pixel's centre: every row of the picture becomes
// 1.2 * scale rows, rounded to one of the two nearest whole numbers.
Indexed Enlarge(const Picture& picture, std::optional<uint32_t> scale) {
  if (!scale) return {ScreenWidth, ScreenHeight, {picture.begin(), picture.end()}};
  const uint32_t n = *scale;
  Indexed out{ScreenWidth * n, MonitorHeight * n, {}};
  out.Pixels.resize(size_t{out.Width} * out.Height);
  uint8_t* to = out.Pixels.data();
  for (uint32_t y = 0; y < out.Height; ++y) {
    const uint32_t sourceRow = (2 * y + 1) * ScreenHeight / (2 * out.Height);
    const uint8_t* from = &picture[size_t{sourceRow} * ScreenWidth];
    for (uint32_t x = 0; x < out.Width; ++x) *to++ = from[x / n];
  }
  return out;
}

// Writes to an open file and closes it; an empty string on success, else the reason.
std::string WritePng(std::FILE* file, const Picture& picture, const Dac& dac,
                     std::optional<uint32_t> scale) {
  const Indexed image = Enlarge(picture, scale);
  const ColourTable palette = ColoursOf(dac);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.Width;
  png.height = image.Height;
  png.format = PNG_FORMAT_RGB_COLORMAP;
  png.colormap_entries = DacEntryCount;
  const bool written = png_image_write_to_stdio(&png, file, 0, image.Pixels.data(),
                                                png_int_32(image.Width), palette.data()) != 0;
  std::string reason = written ? "" : png.message;
  png_image_free(&png);
  if (std::fclose(file) != 0 && reason.empty()) reason = std::strerror(errno);
  return reason;
}

std::runtime_error WriteError(const std::string& path, const std::string& reason) {
  return std::runtime_error("cannot write " + path + ": " + reason);
}

}  // namespace

void WriteScreenshot(const std::string& path, const Picture& picture, const Dac& dac,
                     std::optional<uint32_t> scale) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw WriteError(path, std::strerror(errno));
  if (const std::string reason = WritePng(file, picture, dac, scale); !reason.empty()) {
    throw WriteError(path, reason);
  }
}

std::string SaveNamedScreenshot(const Picture& picture, const Dac& dac, uint32_t seed,
                                uint64_t frame, std::optional<uint32_t> scale) {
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
    if (const std::string reason = WritePng(file, picture, dac, scale); !reason.empty()) {
      throw WriteError(name, reason);
    }
    return name;
  }
  throw std::runtime_error("every name from " + stem + ".png to " + stem + "-" +
                           std::to_string(MaxCopies) + ".png is taken");
}

}  // namespace kepl
