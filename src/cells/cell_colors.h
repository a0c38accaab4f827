// Terminal colour codes: a colour as 24 bits, as the nearest xterm 256-colour entry, or as one
// of the 16 ANSI colours; and the looks of cells in 16 colours, shade characters among them.
#pragma once

#include <array>
#include <cstdint>

#include "platform/video.h"

namespace kepl {

enum class ColorDepth : uint8_t { TrueColor, Palette256, Ansi16 };

// One colour as the terminal is told it: 0xRRGGBB in true colour, an xterm index 16..255, or in
// 16 colours the SGR colour (0 black .. 7 white) plus 8 for its bright form.
using ColorCode = uint32_t;

// The 16 colours as a VGA text screen shows them, by code.
extern const std::array<Rgb, 16> Ansi16Colours;
inline constexpr ColorCode FirstBrightColor = 8;

// The nearest entry of the 6x6x6 cube (16..231) or the grey ramp (232..255) as the eye sees it:
// by squared distance in OKLab, with differences of hue and chroma counted twice, since the
// cube has few dark colours and a dark tint is better kept than turned grey. Ties go to the
// lower index. Entries 0..15 are left out: themes change them.
uint8_t NearestXterm256(uint8_t r, uint8_t g, uint8_t b);

ColorCode ColorCodeOf(uint8_t r, uint8_t g, uint8_t b, ColorDepth depth);

// What a cell shows: the colour codes of its upper and lower halves. In 16 colours a cell may
// instead be a shade character, its Upper then a colour with a Density of 1 to 3 quarters
// over its Lower colour (light, medium and dark shade), the same in both halves.
struct CellLook {
  ColorCode Upper;
  ColorCode Lower;
  bool operator==(const CellLook&) const = default;
};
inline constexpr int DensityShift = 8;
inline constexpr ColorCode ColorCodeMask = (1u << DensityShift) - 1;
constexpr int DensityOf(CellLook look) { return int(look.Upper >> DensityShift); }
constexpr ColorCode ShadeCode(ColorCode colour, int quarters) {
  return colour | ColorCode(quarters) << DensityShift;
}

// The 16-colour look of a cell whose halves are `upper` and `lower`: whichever of the two
// halves in their nearest colours, or a shade character mixing two colours over the whole cell,
// is nearer by squared RGB distance over both halves. Without bright backgrounds, every look
// has a background among the 8 plain colours.
CellLook Ansi16Look(Rgb upper, Rgb lower, bool brightBackgrounds);
// How a look shows to the eye: each half's colour, a shade's as the mixture of its colours.
std::array<Rgb, 2> SeenColours(CellLook look);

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
