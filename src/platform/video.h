// The picture and palette shapes shared by the show, the platforms and the recorders.
#pragma once

#include <array>
#include <cstdint>

namespace kepl {

inline constexpr int ScreenWidth = 320;
inline constexpr int ScreenHeight = 200;
inline constexpr int PictureSize = ScreenWidth * ScreenHeight;

// One palette index per pixel, row-major: pixel (x, y) is byte y * 320 + x.
using Picture = std::array<uint8_t, PictureSize>;

inline constexpr int DacEntryCount = 256;
// The display's palette: R, G, B per entry, each a 6-bit intensity 0..63.
using Dac = std::array<uint8_t, DacEntryCount * 3>;

// A 6-bit DAC intensity as an 8-bit colour value, rounded: round(v * 255 / 63). Every output
// of the show (windows, terminals, recordings) expands through this one step.
constexpr uint8_t ExpandIntensity(uint8_t v) { return uint8_t((v * 255 + 31) / 63); }

}  // namespace kepl
