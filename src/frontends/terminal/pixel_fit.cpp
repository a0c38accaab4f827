/*
 * Picks the largest whole-number block for a picture pixel, then centres the scaled picture on the
 * cell grid.
 */
#include "frontends/terminal/pixel_fit.h"

#include <algorithm>

#include "platform/video.h"

namespace kepl {

std::optional<PixelScale> FitScale(Extent room) {
  const auto [w, h] = PixelAspect;
  const int most = std::min(room.Width / (w * ScreenWidth), room.Height / (h * ScreenHeight));
  if (most > 0) return PixelScale{w * most, h * most};
  const int columnsFit = room.Width / ScreenWidth;
  // Tried from the tallest down; with a 5:6 shape, y = 4 gives x = (40 + 6) / 12 = 3.
  for (int y = std::min(room.Height / ScreenHeight, h); y > 0; --y) {
    const int x = std::max((2 * w * y + h) / (2 * h), 1);  // w * y / h, rounded
    if (x <= columnsFit) return PixelScale{x, y};
  }
  return std::nullopt;
}

PixelPlacement PlacePicture(const CellGrid& grid, int rows, PixelScale scale) {
  // A picture larger than the grid gets margin 0, not a negative one; cell sizes must be nonzero
  // for the divisions below.
  const int left = std::max(grid.Columns * grid.Cell.Width - ScreenWidth * scale.X, 0) / 2;
  const int top = std::max(rows * grid.Cell.Height - ScreenHeight * scale.Y, 0) / 2;
  return {scale, left / grid.Cell.Width, top / grid.Cell.Height,
          {left % grid.Cell.Width, top % grid.Cell.Height}};
}

}  // namespace kepl
