// Screenshots: one frame as a PNG file (png_file.h), written through the images module.
#pragma once

#include <cstdint>
#include <string>

#include "platform/video.h"
#include "record/image_files.h"

namespace kepl {

inline constexpr uint32_t MaxScreenshotScale = 10;

// Creates or replaces `path`, a file that appears only once it is whole: it is written under a
// temporary name beside it and then moved there. A device or a pipe is written in place.
// Throws std::runtime_error naming the file and the reason.
void WriteScreenshot(ImageFiles& images, const std::string& path, const Picture& picture,
                     const Dac& dac, ImageSize size);

// Writes frame `frame` of the run of `seed` to kepl-seed-S-frame-N.png in the current directory,
// or when that name is taken to kepl-seed-S-frame-N-2.png, -3, ...: the first name that no file
// has, claimed atomically, so no file is ever overwritten. Returns the name; throws
// std::runtime_error when it cannot.
std::string SaveNamedScreenshot(ImageFiles& images, const Picture& picture, const Dac& dac,
                                uint32_t seed, uint64_t frame,
                                ImageSize size = {});

}  // namespace kepl
