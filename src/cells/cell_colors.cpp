/*
 * Turns RGB colours into terminal codes by two measures: OKLab distance for the 256-colour
 * palette, plain squared RGB distance for the 16 colours. Ansi16Look starts from each half's
 * nearest colour and lets a shade replace that pair only when its error over both halves is
 * smaller, with SeenColours giving the colours that both are judged by. The palette and shade
 * tables are built on first use and kept, and ColorCodeTable remembers the last colours to avoid
 * repeating searches.
 */
#include "cells/cell_colors.h"

#include <cmath>
#include <vector>

namespace kepl {
namespace {

struct Lab {
  double L, A, B;
};

// Undoes the sRGB curve, giving linear light from 0 to 1, which the OKLab matrices need. Near
// black the curve is a straight line: 10 (0.039) takes that branch, 11 (0.043) the power.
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
    // Index i stands for code 16 + i, with blue changing fastest: i = 100 gives levels 2, 4, 4, so
    // code 116 is 135, 215, 215.
    for (size_t i = 0; i < 216; ++i) table[i] = LabOf(levels[i / 36], levels[i / 6 % 6], levels[i % 6]);
    for (size_t i = 0; i < 24; ++i) {
      const auto level = uint8_t(8 + 10 * i);
      table[216 + i] = LabOf(level, level, level);
    }
    return table;
  }();
  return labs;
}

// The channels widen to int before subtracting, so differences may be negative. The largest result
// is 3 * 255 * 255 = 195075, and the sum of two still fits an int.
int Distance(Rgb a, Rgb b) {
  const int dr = a.R - b.R, dg = a.G - b.G, db = a.B - b.B;
  return dr * dr + dg * dg + db * db;
}

// A tie keeps the lower code. A count of FirstBrightColor limits the search to the plain colours.
ColorCode Nearest16(Rgb colour, ColorCode count = 16) {
  ColorCode best = 0;
  for (ColorCode code = 1; code < count; ++code) {
    if (Distance(colour, Ansi16Colours[code]) < Distance(colour, Ansi16Colours[best])) best = code;
  }
  return best;
}

// A shade character's colour to the eye, in quarters of the two colours (codes of the 16, which
// the masks tell the optimiser, lest it warn of the shades' codes above them).
Rgb Mixed(ColorCode over, int quarters, ColorCode under) {
  const Rgb a = Ansi16Colours[over & 15], b = Ansi16Colours[under & 15];
  const auto mix = [quarters](uint8_t x, uint8_t y) {
    // Adding 2 rounds to the nearest: one quarter of 170 over 0 is 172 / 4 = 43.
    return uint8_t((x * quarters + y * (4 - quarters) + 2) / 4);
  };
  return {mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B)};
}

struct Shade {
  Rgb Seen;
  CellLook Look;
};

// Every shade the 16 colours make with a background a terminal can show, the solid colours
// among them (as a space or a full block), each colour seen once.
std::vector<Shade> Shades(bool brightBackgrounds) {
  std::vector<Shade> shades;
  const auto add = [&shades](Rgb seen, CellLook look) {
    // The first look for a colour stays. Solids go in first, so two quarters of colour 7 over
    // black, which is 85, 85, 85, gives way to solid colour 8.
    for (const Shade& shade : shades) {
      if (shade.Seen == seen) return;
    }
    shades.push_back({seen, look});
  };
  // Equal codes have no density bits. Bright solids are allowed even without bright backgrounds,
  // since a full block shows them in the foreground.
  for (ColorCode code = 0; code < 16; ++code) add(Ansi16Colours[code], {code, code});
  for (int quarters = 1; quarters <= 3; ++quarters) {
    for (ColorCode over = 0; over < 16; ++over) {
      for (ColorCode under = 0; under < 16; ++under) {
        if (over == under) continue;
        // One of a shade's two colours must be the background, so two bright ones cannot be shown.
        // If only `under` is bright, the encoder can swap the colours and use the opposite
        // density.
        if (!brightBackgrounds && over >= FirstBrightColor && under >= FirstBrightColor) continue;
        add(Mixed(over, quarters, under), {ShadeCode(over, quarters), under});
      }
    }
  }
  return shades;
}

}  // namespace

const std::array<Rgb, 16> Ansi16Colours{{
    {0, 0, 0},     {170, 0, 0},    {0, 170, 0},    {170, 85, 0},
    {0, 0, 170},   {170, 0, 170},  {0, 170, 170},  {170, 170, 170},
    {85, 85, 85},  {255, 85, 85},  {85, 255, 85},  {255, 255, 85},
    {85, 85, 255}, {255, 85, 255}, {85, 255, 255}, {255, 255, 255},
}};

CellLook Ansi16Look(Rgb upper, Rgb lower, bool brightBackgrounds) {
  const auto error = [upper, lower](CellLook look) {
    const std::array<Rgb, 2> seen = SeenColours(look);
    return Distance(upper, seen[0]) + Distance(lower, seen[1]);
  };
  CellLook best{Nearest16(upper), Nearest16(lower)};
  // Two different bright halves leave no colour for the background, so one half must become plain,
  // whichever costs less. For 255, 85, 85 above 85, 85, 255, a plain lower half costs 21675 and a
  // plain upper half 14450, so codes 3 and 12 are taken.
  if (!brightBackgrounds && best.Upper >= FirstBrightColor && best.Lower >= FirstBrightColor &&
      best.Upper != best.Lower) {
    const CellLook plainLower{best.Upper, Nearest16(lower, FirstBrightColor)};
    const CellLook plainUpper{Nearest16(upper, FirstBrightColor), best.Lower};
    best = error(plainLower) <= error(plainUpper) ? plainLower : plainUpper;
  }
  int bestError = error(best);
  // A shade shows one colour over the cell: the one nearest to the halves' mean is best.
  static const std::array<std::vector<Shade>, 2> shades{Shades(false), Shades(true)};
  // For one colour over the cell, the summed squared distance to both halves is twice that to
  // their mean plus a fixed amount. Comparing with the mean therefore ranks the shades alike,
  // apart from its rounding.
  const Rgb mean{uint8_t((upper.R + lower.R + 1) / 2), uint8_t((upper.G + lower.G + 1) / 2),
                 uint8_t((upper.B + lower.B + 1) / 2)};
  const Shade* nearest = nullptr;
  for (const Shade& shade : shades[brightBackgrounds]) {
    if (!nearest || Distance(mean, shade.Seen) < Distance(mean, nearest->Seen)) nearest = &shade;
  }
  // On a tie the half blocks stay. `nearest` is set by now, because each list holds at least the
  // solid colours.
  if (error(nearest->Look) < bestError) best = nearest->Look;
  return best;
}

std::array<Rgb, 2> SeenColours(CellLook look) {
  const int quarters = DensityOf(look);
  if (quarters == 0) return {Ansi16Colours[look.Upper], Ansi16Colours[look.Lower]};
  // The mask strips the density bits, which would otherwise be part of the colour code.
  const Rgb seen = Mixed(look.Upper & 0xFF, quarters, look.Lower);
  return {seen, seen};
}

uint8_t NearestXterm256(uint8_t r, uint8_t g, uint8_t b) {
  const Lab want = LabOf(r, g, b);
  const std::array<Lab, 240>& labs = PaletteLabs();
  size_t best = 0;
  double bestDistance = 0;
  for (size_t i = 0; i < labs.size(); ++i) {
    const double dl = want.L - labs[i].L, da = want.A - labs[i].A, db = want.B - labs[i].B;
    // These are squares, so the factor of 4 is what doubles the A and B differences.
    const double distance = dl * dl + 4 * (da * da + db * db);
    if (i == 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return uint8_t(16 + best);
}

ColorCode ColorCodeOf(uint8_t r, uint8_t g, uint8_t b, ColorDepth depth) {
  switch (depth) {
    case ColorDepth::TrueColor:
      return ColorCode(r) << 16 | ColorCode(g) << 8 | b;
    case ColorDepth::Palette256:
      return NearestXterm256(r, g, b);
    case ColorDepth::Ansi16:
      return Nearest16({r, g, b});
  }
  return 0;
}

const std::array<ColorCode, DacEntryCount>& ColorCodeTable::Update(const ColourTable& colours) {
  for (size_t entry = 0; entry < codes_.size(); ++entry) {
    const Rgb c = colours[entry];
    // Before the first update colours_ is all black without having been coded. Without known_, a
    // black entry would be skipped and keep code 0 where the 256-colour palette needs 16.
    if (known_ && c == colours_[entry]) continue;
    codes_[entry] = ColorCodeOf(c.R, c.G, c.B, depth_);
  }
  colours_ = colours;
  known_ = true;
  // The reference is to the table's own array, so the next Update changes what the caller sees
  // through it.
  return codes_;
}

}  // namespace kepl
