// The window's work per presented frame: DAC to 32-bit colours, picture into a texture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/video.h"

struct SDL_Texture;

namespace kepl {

// One 0xAARRGGBB colour per palette index, alpha opaque (SDL_PIXELFORMAT_ARGB8888).
using ColourTable = std::array<uint32_t, DacEntryCount>;

void ExpandDac(const Dac& dac, ColourTable& colours);

// Writes 200 rows of 320 colours, each row `stride` pixels after the one before.
void ExpandPicture(const Picture& picture, const ColourTable& colours, uint32_t* pixels,
                   size_t stride);

// Expands the DAC into `colours` and the picture into `texture` (320x200, ARGB8888, streaming).
// False when the texture cannot be locked.
bool UploadFrame(SDL_Texture& texture, const Picture& picture, const Dac& dac,
                 ColourTable& colours);

}  // namespace kepl
