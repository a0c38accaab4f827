#include "record/rgb.h"

#include <cstring>

#include "record/frame_file.h"

namespace kepl {

void ExpandToRgb24(const Picture& picture, const ColourTable& colours,
                   std::span<uint8_t, Rgb24FrameSize> rgb) {
  // Each colour as four bytes (R, G, B and a spare), so that a pixel is one 4-byte load and
  // one 4-byte store; the next pixel's store overwrites the spare byte. A 3-byte colour would
  // go through the stack a byte at a time.
  uint8_t quads[DacEntryCount][4];
  for (size_t entry = 0; entry < colours.size(); ++entry) {
    std::memcpy(quads[entry], &colours[entry], sizeof(Rgb));
    quads[entry][3] = 0;
  }
  uint8_t* out = rgb.data();
  const size_t last = picture.size() - 1;
  for (size_t pixel = 0; pixel < last; ++pixel, out += 3) {
    std::memcpy(out, quads[picture[pixel]], 4);
  }
  // The last pixel has no room for the spare byte.
  std::memcpy(out, quads[picture[last]], 3);
}

int WriteRgb24(int fd, const Picture& picture, const Dac& dac,
               std::span<uint8_t, Rgb24FrameSize> scratch) {
  // The palette is converted once per frame, before the loop over pixels.
  ExpandToRgb24(picture, ColoursOf(dac), scratch);
  return WriteAll(fd, scratch);
}

}  // namespace kepl
