// The window's work per presented frame: the frame's colours as 32-bit ARGB8888 pixels in a
// streaming texture, at 320x200 or with the CRT look at the picture's size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/crt_look.h"
#include "platform/video.h"

struct SDL_Texture;

namespace kepl {

// One 0xAARRGGBB pixel per palette index, alpha opaque (SDL_PIXELFORMAT_ARGB8888).
using Argb8888Table = std::array<uint32_t, DacEntryCount>;

Argb8888Table Argb8888Of(const ColourTable& colours);

// Writes 200 rows of 320 pixels, each row `stride` pixels after the one before.
void ExpandToArgb8888(const Picture& picture, const Argb8888Table& pixelOf, uint32_t* pixels,
                      size_t stride);

// The DAC's colours into `pixelOf` and the picture into `texture` (320x200, ARGB8888,
// streaming). False when the texture cannot be locked.
bool UploadFrame(SDL_Texture& texture, const Picture& picture, const Dac& dac,
                 Argb8888Table& pixelOf);

// The same through `look` (made for Argb8888) into `texture` of the look's size.
bool UploadCrtFrame(SDL_Texture& texture, const Picture& picture, const Dac& dac, CrtLook& look);

}  // namespace kepl
