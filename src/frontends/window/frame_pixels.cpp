/*
 * Turns a picture of colour indices into 32-bit pixels inside a locked SDL texture, through either
 * a plain colour table or a CrtLook. Both uploads take the colours from the Dac anew on each call,
 * before locking.
 */
#include "frontends/window/frame_pixels.h"

#include <SDL.h>

namespace kepl {

Argb8888Table Argb8888Of(const ColourTable& colours) {
  Argb8888Table pixelOf{};
  for (size_t i = 0; i < colours.size(); ++i) {
    const Rgb c = colours[i];
    // Alpha is opaque: R 0x12, G 0x34, B 0x56 give 0xFF123456.
    pixelOf[i] = 0xFF000000u | uint32_t{c.R} << 16 | uint32_t{c.G} << 8 | c.B;
  }
  return pixelOf;
}

void ExpandToArgb8888(const Picture& picture, const Argb8888Table& pixelOf, uint32_t* pixels,
                      size_t stride) {
  const uint8_t* indices = picture.data();
  // `stride` counts pixels and may exceed ScreenWidth; the rest of each row stays unwritten.
  for (int32_t y = 0; y < ScreenHeight; ++y, indices += ScreenWidth, pixels += stride) {
    for (int32_t x = 0; x < ScreenWidth; ++x) pixels[x] = pixelOf[indices[x]];
  }
}

bool UploadFrame(SDL_Texture& texture, const Picture& picture, const Dac& dac,
                 Argb8888Table& pixelOf) {
  // The caller's table is refilled even when the lock then fails.
  pixelOf = Argb8888Of(ColoursOf(dac));
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(&texture, nullptr, &pixels, &pitch) != 0) return false;
  // SDL hands out 32-bit pixels on 4-byte aligned rows for this format.
  ExpandToArgb8888(picture, pixelOf, static_cast<uint32_t*>(pixels), size_t(pitch) / 4);
  SDL_UnlockTexture(&texture);
  return true;
}

bool UploadCrtFrame(SDL_Texture& texture, const Picture& picture, const Dac& dac, CrtLook& look) {
  look.TakeColours(ColoursOf(dac));
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(&texture, nullptr, &pixels, &pitch) != 0) return false;
  // SDL's pitch is in bytes: 1280 becomes a stride of 320 pixels.
  look.Draw(picture, static_cast<uint32_t*>(pixels), size_t(pitch) / 4);
  SDL_UnlockTexture(&texture);
  return true;
}

}  // namespace kepl
