/*
 * Turns colours into the codes a terminal is sent. ColorCodeTable::Update passes each palette
 * colour that changed to ColorCodeOf, which packs it into 24 bits or has NearestXterm256 search
 * the 240 fixed xterm entries. The search measures in OKLab against a table built on first use.
 */
#include "frontends/terminal/cell_colors.h"

#include <cmath>

namespace kepl {
namespace {

struct Lab {
  double L, A, B;
};

// Undoes the sRGB transfer curve: a byte becomes linear light in 0..1, which the matrices in LabOf
// work on.
double Linear(uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The colour in the OKLab space, where distances follow what the eye sees.
Lab LabOf(uint8_t red, uint8_t green, uint8_t blue) {
  const double r = Linear(red), g = Linear(green), b = Linear(blue);
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// The cube's and the grey ramp's colours, entry 16 first.
const std::array<Lab, 240>& PaletteLabs() {
  static const std::array<Lab, 240> labs = [] {
    constexpr std::array<uint8_t, 6> levels{0, 95, 135, 175, 215, 255};
    std::array<Lab, 240> table{};
    // The index is read as three base-6 digits, red first: i = 67 gives 1, 5, 1, so levels 95,
    // 255, 95, which is xterm entry 83.
    for (size_t i = 0; i < 216; ++i) table[i] = LabOf(levels[i / 36], levels[i / 6 % 6], levels[i % 6]);
    for (size_t i = 0; i < 24; ++i) {
      const auto level = uint8_t(8 + 10 * i);
      table[216 + i] = LabOf(level, level, level);
    }
    return table;
  }();
  return labs;
}

}  // namespace

uint8_t NearestXterm256(uint8_t r, uint8_t g, uint8_t b) {
  const Lab want = LabOf(r, g, b);
  const std::array<Lab, 240>& labs = PaletteLabs();
  size_t best = 0;
  double bestDistance = 0;
  for (size_t i = 0; i < labs.size(); ++i) {
    const double dl = want.L - labs[i].L, da = want.A - labs[i].A, db = want.B - labs[i].B;
    // The 4 is the doubled weight squared; no root is taken, as only the order counts.
    const double distance = dl * dl + 4 * (da * da + db * db);
    if (i == 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return uint8_t(16 + best);
}

ColorCode ColorCodeOf(uint8_t r, uint8_t g, uint8_t b, ColorDepth depth) {
  return depth == ColorDepth::TrueColor ? ColorCode(r) << 16 | ColorCode(g) << 8 | b
                                        : NearestXterm256(r, g, b);
}

const std::array<ColorCode, DacEntryCount>& ColorCodeTable::Update(const ColourTable& colours) {
  for (size_t entry = 0; entry < codes_.size(); ++entry) {
    const Rgb c = colours[entry];
    // Before the first pass colours_ is all zero, so without known_ a black entry would be skipped
    // and keep code 0, where the 256-colour depth needs 16.
    if (known_ && c == colours_[entry]) continue;
    codes_[entry] = ColorCodeOf(c.R, c.G, c.B, depth_);
  }
  colours_ = colours;
  known_ = true;
  return codes_;
}

}  // namespace kepl
