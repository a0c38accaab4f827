// The picture and palette shapes shared by the show, the platforms and the recorders.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>

namespace kepl {

inline constexpr int ScreenWidth = 320;
inline constexpr int ScreenHeight = 200;
inline constexpr int PictureSize = ScreenWidth * ScreenHeight;

// A width and a height: of a picture, a window, a cell, or the one to the other.
struct Extent {
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const Extent&) const = default;
};
// A width to a height, in lowest terms.
constexpr Extent Reduced(int32_t width, int32_t height) {
  return {width / std::gcd(width, height), height / std::gcd(width, height)};
}

// The display's aspect ratio: the monitor showed the whole picture 4 wide to 3 tall.
inline constexpr Extent DisplayAspect{4, 3};
// One pixel as the display showed it: 5 wide to 6 tall.
inline constexpr Extent PixelAspect =
    Reduced(DisplayAspect.Width * ScreenHeight, DisplayAspect.Height * ScreenWidth);
// The rows of the picture in the display's shape at one screen pixel per column: 240.
inline constexpr int DisplayRows = ScreenWidth * DisplayAspect.Height / DisplayAspect.Width;
static_assert(DisplayRows * DisplayAspect.Width == ScreenWidth * DisplayAspect.Height);

// One palette index per pixel, row-major: pixel (x, y) is byte y * 320 + x.
using Picture = std::array<uint8_t, PictureSize>;

inline constexpr int DacEntryCount = 256;
// The display's palette: R, G, B per entry, each a 6-bit intensity 0..63.
using Dac = std::array<uint8_t, DacEntryCount * 3>;

// The show's pace: the VGA's refresh in its 320x200 mode, one frame per refresh.
inline constexpr uint32_t ShowFramesPerSecond = 70;

// A 6-bit DAC intensity as an 8-bit colour value, rounded: round(v * 255 / 63).
constexpr uint8_t ExpandIntensity(uint8_t v) { return uint8_t((v * 255 + 31) / 63); }

// One colour as 8-bit red, green and blue.
struct Rgb {
  uint8_t R;
  uint8_t G;
  uint8_t B;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};

// The colour of every palette index under one DAC.
using ColourTable = std::array<Rgb, DacEntryCount>;
static_assert(sizeof(ColourTable) == DacEntryCount * 3, "packed R, G, B bytes, as files store them");

// The one step from the DAC to colours: every output of the show (windows, terminals, the page,
// recordings) takes its colours from this table.
constexpr ColourTable ColoursOf(const Dac& dac) {
  ColourTable colours{};
  for (size_t entry = 0; entry < colours.size(); ++entry) {
    colours[entry] = {ExpandIntensity(dac[entry * 3]), ExpandIntensity(dac[entry * 3 + 1]),
                      ExpandIntensity(dac[entry * 3 + 2])};
  }
  return colours;
}

}  // namespace kepl
