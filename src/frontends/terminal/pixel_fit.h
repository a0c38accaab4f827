// Where the picture goes when a terminal draws real pixels: whole factors that fit its window.
#pragma once

#include <optional>

#include "frontends/terminal/terminal_query.h"

namespace kepl {

// Each picture pixel as a block of X by Y screen pixels.
struct PixelScale {
  int X = 1;
  int Y = 1;
  bool operator==(const PixelScale&) const = default;
};

// The largest 5k x 6k blocks that fit (the display's pixel shape, as the video files use); in a
// room too small for 5 x 6, the largest height factor whose width factor in that shape,
// rounded, fits as well.
// None when the room is smaller than the picture.
std::optional<PixelScale> FitScale(Extent room);

// The terminal's grid: its size in cells and one cell's size in pixels.
struct CellGrid {
  int Columns = 0;
  int Rows = 0;
  Extent Cell;
  bool operator==(const CellGrid&) const = default;
};

// The picture scaled by `scale`, centred in the first `rows` rows of the grid and anchored at
// the cell where its top-left corner falls: that cell, and the picture's offset in pixels from
// the cell's corner.
struct PixelPlacement {
  PixelScale Scale;
  int Column = 0;
  int Row = 0;
  Extent Offset;
};
PixelPlacement PlacePicture(const CellGrid& grid, int rows, PixelScale scale);

}  // namespace kepl
