// A frame as rgb24, the pixel format of raw video.
#pragma once

#include <cstdint>
#include <span>

#include "platform/video.h"

namespace kepl {

inline constexpr int Rgb24FrameSize = PictureSize * 3;

// The picture as 320x200 rgb24, row-major; `rgb` holds Rgb24FrameSize bytes.
void ExpandToRgb24(const Picture& picture, const ColourTable& colours,
                   std::span<uint8_t, Rgb24FrameSize> rgb);

}  // namespace kepl
