// Screenshots: one frame in a still format of the format table (recorder.h), such as a PNG
// file (png_file.h), written through the images module where the format needs it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/video.h"
#include "record/frame_file.h"
#include "record/image_files.h"
#include "record/recorder.h"

namespace kepl {

inline constexpr uint32_t MaxScreenshotScale = 10;

// Creates or replaces the target's file, a still's, which appears only once it is whole: it is
// written under a temporary name beside it and then moved there. A device or a pipe is written
// in place. Throws std::runtime_error naming the file and the reason.
void WriteScreenshot(ImageFiles& images, const RecordingTarget& target, const Picture& picture,
                     const Dac& dac, ImageSize size, std::string_view title = {},
                     PictureLook look = PictureLook::Sharp);
// The same into `file`, the output made for the target earlier.
void WriteScreenshot(ImageFiles& images, OutputFile& file, const RecordingTarget& target,
                     const Picture& picture, const Dac& dac, ImageSize size,
                     std::string_view title = {}, PictureLook look = PictureLook::Sharp);

// The name the window's F12 gives a screenshot of frame `frame` of the run of `seed`:
// kepl-seed-S-frame-N with the suffix of NamedScreenshotFormat(), and from the second `copy`
// on, -2, -3, ... before the suffix. The help shows it with S and N.
std::string NamedScreenshotName(std::string_view seed, std::string_view frame,
                                uint32_t copy = 1);

// Writes frame `frame` of the run of `seed` to the first of its NamedScreenshotName copies in
// the current directory that no file has, claimed atomically, so no file is ever overwritten.
// Returns the name; throws std::runtime_error when it cannot.
std::string SaveNamedScreenshot(ImageFiles& images, const Picture& picture, const Dac& dac,
                                uint32_t seed, uint64_t frame, ImageSize size = {},
                                PictureLook look = PictureLook::Sharp);

}  // namespace kepl
