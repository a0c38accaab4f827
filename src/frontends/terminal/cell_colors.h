// Terminal colour codes: a colour as 24 bits or as the nearest xterm 256-colour entry.
#pragma once

#include <array>
#include <cstdint>

#include "platform/video.h"

namespace kepl {

enum class ColorDepth : uint8_t { TrueColor, Palette256 };

// One colour as the terminal is told it: 0xRRGGBB in true colour, else an xterm index 16..255.
using ColorCode = uint32_t;

// The nearest entry of the 6x6x6 cube (16..231) or the grey ramp (232..255) as the eye sees it:
// by squared distance in OKLab, with differences of hue and chroma counted twice, since the
// cube has few dark colours and a dark tint is better kept than turned grey. Ties go to the
// lower index. Entries 0..15 are left out: themes change them.
uint8_t NearestXterm256(uint8_t r, uint8_t g, uint8_t b);

ColorCode ColorCodeOf(uint8_t r, uint8_t g, uint8_t b, ColorDepth depth);

// The code of every palette index, worked out again only for the entries whose colour changed
// since the last frame.
class ColorCodeTable {
 public:
  explicit ColorCodeTable(ColorDepth depth) : depth_(depth) {}
  const std::array<ColorCode, DacEntryCount>& Update(const ColourTable& colours);

 private:
  ColorDepth depth_;
  bool known_ = false;
  ColourTable colours_{};
  std::array<ColorCode, DacEntryCount> codes_{};
};

}  // namespace kepl
