// The frame as a sixel picture: the palette indices themselves, with the frame's DAC as the
// colour registers, each pixel a block of whole factors.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/terminal/pixel_fit.h"
#include "platform/video.h"

namespace kepl {

// A DAC level 0..63 as a sixel colour percentage, rounded: every level keeps its own.
constexpr int SixelPercent(uint8_t level) { return (level * 100 + 31) / 63; }

class SixelEncoder {
 public:
  explicit SixelEncoder(PixelPlacement placement);

  // Appends the bytes that draw this frame over the last one.
  void Encode(const Picture& picture, const Dac& dac, std::string& out);

 private:
  void DefineColours(const Picture& picture, const Dac& dac, std::string& out);
  void EncodeBand(const Picture& picture, int band, std::string& out);
  void AppendRun(uint8_t sixel, int count, std::string& out) const;

  PixelPlacement placement_;
  std::vector<uint8_t> masks_;  // per colour and picture column, the band's six bits
  std::vector<uint8_t> used_;   // the colours in the band, in order of first use
  std::array<bool, DacEntryCount> inBand_{};
};

}  // namespace kepl
