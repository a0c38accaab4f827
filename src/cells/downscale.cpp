/*
 * FitPicture chooses the cell grid for a terminal, and a CellSampler built from that layout cuts
 * the picture into two blocks per cell. The block edges are worked out once, in the constructor,
 * so a new layout needs a new sampler. Sample reads the current Dac on each call, so a palette
 * change alone can alter which pixel stands for a block.
 */
#include "cells/downscale.h"

#include <algorithm>
#include <array>

namespace kepl {
namespace {

constexpr int FullRows = ScreenHeight / 2;

// Block starts that split `pixels` into `parts` blocks of near-equal size, none empty.
std::vector<int> BlockStarts(int pixels, int parts) {
  // The extra entry is the end of the last block. Ten pixels in four parts start at 0, 2, 5, 7 and
  // end at 10; no block is empty while parts do not exceed pixels.
  std::vector<int> starts(size_t(parts) + 1);
  for (int part = 0; part <= parts; ++part) starts[size_t(part)] = part * pixels / parts;
  return starts;
}

// Brightness of every palette entry by the usual luma weights, for choosing within a block.
std::array<uint32_t, DacEntryCount> Brightness(const Dac& dac) {
  std::array<uint32_t, DacEntryCount> brightness{};
  for (int entry = 0; entry < DacEntryCount; ++entry) {
    // The weights add up to 1000; the scale does not matter, as the sums are only compared.
    brightness[entry] = 299u * dac[entry * 3] + 587u * dac[entry * 3 + 1] + 114u * dac[entry * 3 + 2];
  }
  return brightness;
}

}  // namespace

CellLayout FitPicture(int terminalColumns, int terminalRows) {
  const int columnsFree = std::max(terminalColumns, 1);
  const int rowsFree = std::max(terminalRows, 1);
  int rows = std::min(rowsFree, FullRows);
  // The display's shape over 2 * rows square halves, rounded, and back.
  const auto [w, h] = DisplayAspect;
  int columns = (4 * rows * w + h) / (2 * h);
  if (columns > columnsFree) {
    columns = columnsFree;
    // At 4:3, an 80x50 terminal first asks for 133 columns, so the width decides: 80 columns and
    // 488 / 16 = 30 rows.
    rows = std::max((2 * columns * h + 2 * w) / (4 * w), 1);
  }
  return {columns, rows, (columnsFree - columns) / 2, (rowsFree - rows) / 2};
}

CellSampler::CellSampler(const CellLayout& layout)
    : columnStarts_(BlockStarts(ScreenWidth, layout.Columns)),
      rowStarts_(BlockStarts(ScreenHeight, 2 * layout.Rows)) {}

void CellSampler::Sample(const Picture& picture, const Dac& dac,
                         std::vector<uint8_t>& halves) const {
  const auto brightness = Brightness(dac);
  const size_t columns = columnStarts_.size() - 1;
  const size_t halfRows = rowStarts_.size() - 1;
  halves.resize(columns * halfRows);
  for (size_t h = 0; h < halfRows; ++h) {
    for (size_t c = 0; c < columns; ++c) {
      uint8_t best = picture[size_t(rowStarts_[h] * ScreenWidth + columnStarts_[c])];
      for (int y = rowStarts_[h]; y < rowStarts_[h + 1]; ++y) {
        const uint8_t* row = picture.data() + y * ScreenWidth;
        for (int x = columnStarts_[c]; x < columnStarts_[c + 1]; ++x) {
          // Among equally bright pixels the first in row order stays.
          if (brightness[row[x]] > brightness[best]) best = row[x];
        }
      }
      halves[h * columns + c] = best;
    }
  }
}

}  // namespace kepl
