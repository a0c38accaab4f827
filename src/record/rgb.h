// A frame as rgb24, the pixel format of raw video and of the frames fed to a video encoder.
#pragma once

#include <cstdint>
#include <span>

#include "platform/video.h"

namespace kepl {

inline constexpr int Rgb24FrameSize = PictureSize * 3;

// The picture as 320x200 rgb24, row-major; `rgb` holds Rgb24FrameSize bytes.
void ExpandToRgb24(const Picture& picture, const ColourTable& colours,
                   std::span<uint8_t, Rgb24FrameSize> rgb);

// Expands the frame into `scratch` and writes all of it to `fd`, going on after a signal;
// 0, or the errno of the write that failed.
int WriteRgb24(int fd, const Picture& picture, const Dac& dac,
               std::span<uint8_t, Rgb24FrameSize> scratch);

}  // namespace kepl
