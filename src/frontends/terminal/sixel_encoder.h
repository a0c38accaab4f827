// The frame as a sixel picture: the palette indices themselves, with the frame's DAC as the
// colour registers, each pixel a block of whole factors.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/terminal/pixel_encoder.h"

namespace kepl {

// A DAC level 0..63 as a sixel colour percentage, rounded: every level keeps its own.
constexpr int SixelPercent(uint8_t level) { return (level * 100 + 31) / 63; }

// Sixel registers the frame's indices need: any of the 256 may be in a picture.
inline constexpr int SixelRegistersNeeded = 256;

class SixelEncoder final : public PixelEncoder {
 public:
  explicit SixelEncoder(PixelPlacement placement);

  void Encode(const Picture& picture, const Dac& dac, std::string& out) override;

 private:
  void DefineColours(const Picture& picture, const Dac& dac, std::string& out);
  void EncodeBand(const Picture& picture, int band, std::string& out);
  void AppendRun(uint8_t sixel, int count, std::string& out) const;

  PixelPlacement placement_;
  std::vector<uint8_t> masks_;  // per colour and picture column, the band's six bits
  std::vector<uint8_t> used_;   // the colours in the band, in order of first use
  std::array<bool, DacEntryCount> inBand_{};
};

// Sixels where the terminal has them and the registers for every index, kept off the last row.
extern const PixelMode SixelGraphics;

}  // namespace kepl
