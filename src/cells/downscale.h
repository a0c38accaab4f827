// Where the picture sits on a terminal of a given size, and the picture reduced to its cells.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/video.h"

namespace kepl {

// The picture's cells on the screen: Columns x Rows cells, each an upper and a lower half,
// with the top-left cell at zero-based (Left, Top).
struct CellLayout {
  int Columns = 0;
  int Rows = 0;
  int Left = 0;
  int Top = 0;
  bool operator==(const CellLayout&) const = default;
};

// The largest 4:3 picture that fits, centred. A cell is taken to be twice as tall as wide, so
// each half is square; one pixel row per half at most, hence 267x100 cells at full size.
CellLayout FitPicture(int terminalColumns, int terminalRows);

// Reduces the picture to one palette index per half cell. Each half covers a block of pixels
// (the blocks tile the picture) and shows the block's brightest pixel, so single-pixel stars
// and one-pixel font strokes survive any reduction instead of fading into their background.
class CellSampler {
 public:
  explicit CellSampler(const CellLayout& layout);

  // Row-major: half row h (0 = the upper half of the top cell), column c is at h * Columns + c.
  void Sample(const Picture& picture, const Dac& dac, std::vector<uint8_t>& halves) const;

 private:
  std::vector<int> columnStarts_;  // Columns + 1 pixel columns; block c is [c, c + 1)
  std::vector<int> rowStarts_;     // 2 * Rows + 1 pixel rows
};

}  // namespace kepl
