// The palette as 8-bit colour, the one expansion every recording applies to a frame.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/video.h"

namespace kepl {

using RgbPalette = std::array<uint8_t, DacEntryCount * 3>;
inline constexpr int RgbFrameSize = PictureSize * 3;

// Every intensity of the DAC through ExpandIntensity.
RgbPalette ExpandDac(const Dac& dac);

// The picture as 320x200 rgb24, row-major; `rgb` holds RgbFrameSize bytes.
void ExpandPicture(const Picture& picture, const Dac& dac, std::span<uint8_t, RgbFrameSize> rgb);

}  // namespace kepl
