/*
 * Turns a palette-indexed frame into 32-bit colours inside an SDL texture, rebuilding the colour
 * table from the DAC on each upload before the pixels are looked up in it.
 */
#include "platform/window/frame_pixels.h"

#include <SDL.h>

namespace kepl {

void ExpandDac(const Dac& dac, ColourTable& colours) {
  for (size_t i = 0; i < colours.size(); ++i) {
    // DAC entry 63, 0, 31 becomes 0xFFFF007D.
    colours[i] = 0xFF000000u | uint32_t{ExpandIntensity(dac[i * 3])} << 16 |
                 uint32_t{ExpandIntensity(dac[i * 3 + 1])} << 8 | ExpandIntensity(dac[i * 3 + 2]);
  }
}

void ExpandPicture(const Picture& picture, const ColourTable& colours, uint32_t* pixels,
                   size_t stride) {
  const uint8_t* indices = picture.data();
  for (int32_t y = 0; y < ScreenHeight; ++y, indices += ScreenWidth, pixels += stride) {
    for (int32_t x = 0; x < ScreenWidth; ++x) pixels[x] = colours[indices[x]];
  }
}

bool UploadFrame(SDL_Texture& texture, const Picture& picture, const Dac& dac,
                 ColourTable& colours) {
  ExpandDac(dac, colours);
  void* pixels = nullptr;
  int pitch = 0;
  // Locked memory is write-only and need not hold the last frame, so the whole picture is written.
  if (SDL_LockTexture(&texture, nullptr, &pixels, &pitch) != 0) return false;
  // SDL hands out 32-bit pixels on 4-byte aligned rows for this format.
  ExpandPicture(picture, colours, static_cast<uint32_t*>(pixels), size_t(pitch) / 4);
  SDL_UnlockTexture(&texture);
  return true;
}

}  // namespace kepl
