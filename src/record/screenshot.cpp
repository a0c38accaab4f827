/*
 * Writes stills by handing an output file's duplicated descriptor to the format's writer, and only
 * then gives the file its final name. A screenshot with a path given by the user is committed to
 * that path. One named after seed and frame tries numbered names until one is free, so existing
 * files stay as they are.
 */
#include "record/screenshot.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "record/frame_file.h"

namespace kepl {
namespace {

constexpr uint32_t MaxCopies = 99999;

// The still into `file` through a descriptor of its own, which the writer closes; throws naming
// `path`.
void WriteStill(const RecordingFormat& format, ImageFiles& images, OutputFile& file,
                const std::string& path, const Picture& picture, const Dac& dac, ImageSize size,
                std::string_view title, PictureLook look) {
  // The writer closes the stream it is given, and the descriptor with it; the duplicate leaves the
  // OutputFile's own open for the commit or claim that follows.
  const int fd = ::dup(file.Fd());
  std::FILE* stream = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!stream) {
    // The error is saved first because close may change errno. The descriptor needs closing here
    // only when fdopen failed, since a stream would own it.
    const int error = errno;
    if (fd >= 0) ::close(fd);
    throw WriteError(path, error);
  }
  if (const std::string reason = format.Write(images, stream, picture, dac, size, title, look);
      !reason.empty()) {
    throw WriteError(path, reason);
  }
}

}  // namespace

void WriteScreenshot(ImageFiles& images, const RecordingTarget& target, const Picture& picture,
                     const Dac& dac, ImageSize size, std::string_view title,
                     PictureLook look) {
  OutputFile file(target.Path);
  WriteScreenshot(images, file, target, picture, dac, size, title, look);
}

void WriteScreenshot(ImageFiles& images, OutputFile& file, const RecordingTarget& target,
                     const Picture& picture, const Dac& dac, ImageSize size,
                     std::string_view title, PictureLook look) {
  WriteStill(target.Format(), images, file, target.Path, picture, dac, size, title, look);
  // Reached only when the still was written and closed without error, as WriteStill throws
  // otherwise.
  file.Commit();
}

std::string NamedScreenshotName(std::string_view seed, std::string_view frame, uint32_t copy) {
  return "kepl-seed-" + std::string(seed) + "-frame-" + std::string(frame) +
         (copy == 1 ? "" : "-" + std::to_string(copy)) + std::string(NamedScreenshotFormat().Name);
}

std::string SaveNamedScreenshot(ImageFiles& images, const Picture& picture, const Dac& dac,
                                uint32_t seed, uint64_t frame, ImageSize size,
                                PictureLook look) {
  const auto named = [seed, frame](uint32_t copy) {
    return NamedScreenshotName(std::to_string(seed), std::to_string(frame), copy);
  };
  // The first name without a file, claimed by the move itself, so no file is overwritten.
  OutputFile file(named(1), false);
  WriteStill(NamedScreenshotFormat(), images, file, named(1), picture, dac, size, {}, look);
  std::string name;
  // Starting from EEXIST lets the loop make its first try. It goes on only while names are taken:
  // 0 ends it with `name` holding the claimed one, and another error ends it at once. With two
  // names taken, the third try claims the one ending in "-3.png".
  int error = EEXIST;
  for (uint32_t copy = 1; copy <= MaxCopies && error == EEXIST; ++copy) {
    name = named(copy);
    error = file.Claim(name);
  }
  if (error == EEXIST) {
    throw std::runtime_error("every name from " + named(1) + " to " + named(MaxCopies) +
                             " is taken");
  }
  if (error != 0) throw WriteError(name, error);
  return name;
}

}  // namespace kepl
