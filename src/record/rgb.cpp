#include "record/rgb.h"

namespace kepl {

RgbPalette ExpandDac(const Dac& dac) {
  RgbPalette rgb{};
  for (size_t i = 0; i < dac.size(); ++i) rgb[i] = ExpandIntensity(dac[i]);
  return rgb;
}

void ExpandPicture(const Picture& picture, const Dac& dac, std::span<uint8_t, RgbFrameSize> rgb) {
  const RgbPalette palette = ExpandDac(dac);
  uint8_t* out = rgb.data();
  for (const uint8_t index : picture) {
    const uint8_t* colour = &palette[size_t{index} * 3];
    out[0] = colour[0];
    out[1] = colour[1];
    out[2] = colour[2];
    out += 3;
  }
}

}  // namespace kepl
