// The size of a GIF or a screenshot: the 320x200 picture as it is, or with a scale N at
// 320N x 240N, the monitor's 4:3, or at 320N x 200N with square pixels. Nearest neighbour,
// sampling each image row's centre, so every picture row becomes 1.2N image rows in 4:3, rounded
// to one of the two nearest whole numbers, and N rows when square.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/video.h"

namespace kepl {

inline constexpr uint32_t MonitorHeight = DisplayRows;  // the 4:3 height of 320 columns

struct ImageSize {
  uint32_t Scale = 1;
  bool FourByThree = false;

  // With a scale, the monitor's shape unless square pixels are asked for; without, as it is.
  static ImageSize Of(std::optional<uint32_t> scale, bool squarePixels) {
    if (!scale) return {};
    return {*scale, !squarePixels};
  }

  uint32_t Width() const { return ScreenWidth * Scale; }
  uint32_t Height() const { return (FourByThree ? MonitorHeight : ScreenHeight) * Scale; }
  // The picture row under the centre of image row y.
  uint32_t SourceRow(uint32_t y) const { return (2 * y + 1) * ScreenHeight / (2 * Height()); }
  // The first image row that shows picture row `row` or one below it (Height() for 200): the
  // least y with SourceRow(y) >= row.
  uint32_t FirstRow(uint32_t row) const {
    return (row * Height() + ScreenHeight / 2 - 1) / ScreenHeight;
  }
};

}  // namespace kepl
