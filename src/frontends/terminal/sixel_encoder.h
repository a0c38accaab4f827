// The frame as a sixel picture: a colour register for each colour the frame shows, from its
// DAC, each pixel a block of whole factors.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/terminal/pixel_encoder.h"

namespace kepl {

// A DAC level 0..63 as a sixel colour percentage, rounded: every level keeps its own.
constexpr int SixelPercent(uint8_t level) { return (level * 100 + 31) / 63; }

// Sixel registers a frame may need: each of the 256 indices may have a colour of its own.
inline constexpr int SixelRegistersNeeded = 256;

class SixelEncoder final : public PixelEncoder {
 public:
  explicit SixelEncoder(PixelPlacement placement);

  void Encode(const Picture& picture, const Dac& dac, std::string& out) override;

 private:
  // One register's columns [Start, End) of the band; Start -1 once drawn.
  struct Segment {
    uint8_t Register;
    int16_t Start;
    int16_t End;
  };

  void DefineRegisters(const Picture& picture, const Dac& dac, std::string& out);
  void EncodeBand(const Picture& picture, int band, std::string& out);
  void MaskBand(const Picture& picture, int band, int rows);
  void SegmentOthers(uint8_t base);
  void AppendPasses(int selected, std::string& out);
  void AppendSegment(const Segment& segment, std::string& out) const;
  void AppendRun(uint8_t sixel, int count, std::string& out) const;

  PixelPlacement placement_;
  std::array<uint8_t, DacEntryCount> registerOf_{};   // per index, this frame
  std::array<uint8_t, DacEntryCount> firstIndex_{};   // per register, an index of its colour
  std::vector<uint8_t> masks_;  // per register and picture column, the band's six bits
  std::vector<uint8_t> used_;   // the registers in the band, in order of first use
  std::array<bool, DacEntryCount> inBand_{};
  std::array<int, DacEntryCount> pixels_{};  // per register in the band
  std::vector<Segment> segments_;
};

// Sixels where the terminal has them and the registers for every index, kept off the last row.
extern const PixelMode SixelGraphics;

}  // namespace kepl
