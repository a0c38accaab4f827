#include "frontends/terminal/pixel_fit.h"

#include <algorithm>

#include "platform/video.h"

namespace kepl {

std::optional<PixelScale> FitScale(PixelSize room) {
  const int most = std::min(room.Width / (5 * ScreenWidth), room.Height / (6 * ScreenHeight));
  if (most > 0) return PixelScale{5 * most, 6 * most};
  const int columnsFit = room.Width / ScreenWidth;
  for (int y = std::min(room.Height / ScreenHeight, 6); y > 0; --y) {
    const int x = std::max((5 * y + 3) / 6, 1);
    if (x <= columnsFit) return PixelScale{x, y};
  }
  return std::nullopt;
}

PixelPlacement PlacePicture(const CellGrid& grid, int rows, PixelScale scale) {
  const int left = std::max(grid.Columns * grid.Cell.Width - ScreenWidth * scale.X, 0) / 2;
  const int top = std::max(rows * grid.Cell.Height - ScreenHeight * scale.Y, 0) / 2;
  return {scale, left / grid.Cell.Width, top / grid.Cell.Height,
          {left % grid.Cell.Width, top % grid.Cell.Height}};
}

}  // namespace kepl
