/*
 * Maps 8-bit RGB colours to terminal colour codes, either packed into 24 bits or as the index of a
 * near xterm palette entry, one at a time or for a whole colour table.
 */
#include "platform/terminal/cell_colors.h"

namespace kepl {
namespace {

constexpr std::array<int, 6> CubeLevels{0, 95, 135, 175, 215, 255};

// The cube level nearest to v, the lower one on a tie (115 is as near 95 as 135).
int NearestCubeStep(int v) {
  // The first gap is wider than the others: 47 is nearer to 0, 48 nearer to 95.
  if (v < 48) return 0;
  // From 95 on the levels are 40 apart: 155 gives step 2, 156 gives step 3. Values 48 to 75 divide
  // to 0 and are raised to 1.
  const int step = (v - 36) / 40;
  return step < 1 ? 1 : step;
}

int Square(int v) { return v * v; }

int Distance(int r, int g, int b, int r2, int g2, int b2) {
  return Square(r - r2) + Square(g - g2) + Square(b - b2);
}

}  // namespace

uint8_t NearestXterm256(uint8_t r, uint8_t g, uint8_t b) {
  const int sr = NearestCubeStep(r), sg = NearestCubeStep(g), sb = NearestCubeStep(b);
  int best = 16 + 36 * sr + 6 * sg + sb;
  int bestDistance = Distance(r, g, b, CubeLevels[sr], CubeLevels[sg], CubeLevels[sb]);
  for (int grey = 0; grey < 24; ++grey) {
    const int level = 8 + 10 * grey;
    const int distance = Distance(r, g, b, level, level, level);
    // A grey must be strictly nearer to replace the cube colour. For 8,8,8 the cube offers black
    // at distance 192, and grey 232 wins with 0.
    if (distance < bestDistance) {
      best = 232 + grey;
      bestDistance = distance;
    }
  }
  return uint8_t(best);
}

ColorCode ColorCodeOf(uint8_t r, uint8_t g, uint8_t b, ColorDepth depth) {
  return depth == ColorDepth::TrueColor ? ColorCode(r) << 16 | ColorCode(g) << 8 | b
                                        : NearestXterm256(r, g, b);
}

std::array<ColorCode, DacEntryCount> ColorCodes(const ColourTable& colours, ColorDepth depth) {
  std::array<ColorCode, DacEntryCount> codes{};
  for (size_t entry = 0; entry < codes.size(); ++entry) {
    const Rgb c = colours[entry];
    codes[entry] = ColorCodeOf(c.R, c.G, c.B, depth);
  }
  return codes;
}

}  // namespace kepl
