#include "record/screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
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
  // A write the file refused is named by its own error, not libpng's word for it.
  std::string reason = written ? "" : std::ferror(file) ? std::strerror(errno) : png.message;
  png_image_free(&png);
  if (std::fclose(file) != 0 && reason.empty()) reason = std::strerror(errno);
  return reason;
}

std::runtime_error WriteError(const std::string& path, const std::string& reason) {
  return std::runtime_error("cannot write " + path + ": " + reason);
}

void WriteInPlace(const std::string& path, const Picture& picture, const Dac& dac,
                  std::optional<uint32_t> scale) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw WriteError(path, std::strerror(errno));
  if (const std::string reason = WritePng(file, picture, dac, scale); !reason.empty()) {
    throw WriteError(path, reason);
  }
}

// A new file beside `path` (".NAME.PID.N"), so that a screenshot appears only once it is whole.
// Returns the open file and sets `name`; throws naming `path` when it cannot.
std::FILE* CreateBeside(const std::string& path, std::string& name) {
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  for (unsigned n = 0;; ++n) {
    name = dir + "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(n);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST && n < MaxCopies) continue;
    if (fd < 0) throw WriteError(path, std::strerror(errno));
    if (std::FILE* file = ::fdopen(fd, "wb")) return file;
    const int error = errno;
    ::close(fd);
    ::unlink(name.c_str());
    throw WriteError(path, std::strerror(error));
  }
}

// The screenshot under a temporary name, then `place` puts it at `path`: 0, or the errno of
// that step. Nothing is left behind when a step fails. Throws naming `path` on other errors.
template <class Place>
int WriteBeside(const std::string& path, const Picture& picture, const Dac& dac,
                std::optional<uint32_t> scale, Place place) {
  std::string name;
  std::FILE* file = CreateBeside(path, name);
  const std::string reason = WritePng(file, picture, dac, scale);
  const int error = reason.empty() && place(name) != 0 ? errno : 0;
  if (!reason.empty() || error != 0) ::unlink(name.c_str());
  if (!reason.empty()) throw WriteError(path, reason);
  return error;
}

}  // namespace

void WriteScreenshot(const std::string& path, const Picture& picture, const Dac& dac,
                     std::optional<uint32_t> scale) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    WriteInPlace(path, picture, dac, scale);  // a device or a pipe is no file to replace
    return;
  }
  const auto replace = [&path](const std::string& name) {
    return std::rename(name.c_str(), path.c_str());
  };
  if (const int error = WriteBeside(path, picture, dac, scale, replace)) {
    throw WriteError(path, std::strerror(error));
  }
}

std::string SaveNamedScreenshot(const Picture& picture, const Dac& dac, uint32_t seed,
                                uint64_t frame, std::optional<uint32_t> scale) {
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
  const int error = WriteBeside(stem + ".png", picture, dac, scale, claim);
  if (error == EEXIST) {
    throw std::runtime_error("every name from " + stem + ".png to " + stem + "-" +
                             std::to_string(MaxCopies) + ".png is taken");
  }
  if (error != 0) throw WriteError(name, std::strerror(error));
  return name;
}

}  // namespace kepl
