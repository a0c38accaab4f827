/*
 * Looks up each pixel's palette index in a colour table, packs the colours as three bytes each and
 * can write the result to a descriptor.
 */
#include "record/rgb.h"

#include "record/frame_file.h"

namespace kepl {

void ExpandToRgb24(const Picture& picture, const ColourTable& colours,
                   std::span<uint8_t, Rgb24FrameSize> rgb) {
  uint8_t* out = rgb.data();
  for (const uint8_t index : picture) {
    const Rgb colour = colours[index];
    out[0] = colour.R;
    out[1] = colour.G;
    out[2] = colour.B;
    out += 3;
  }
}

int WriteRgb24(int fd, const Picture& picture, const Dac& dac,
               std::span<uint8_t, Rgb24FrameSize> scratch) {
  // The palette is converted once per frame, before the loop over pixels.
  ExpandToRgb24(picture, ColoursOf(dac), scratch);
  return WriteAll(fd, scratch);
}

}  // namespace kepl
