#include "logo/quad_filler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kepl {
namespace {

// Bytes from..to-1 of a 16-byte block: 16 + k - from indexes the ones for k >= from, and
// 32 + k - to those for k < to.
constexpr auto SpanMasks = [] {
  std::array<uint8_t, 48> masks{};
  for (size_t k = 16; k < 32; ++k) masks[k] = 0xFF;
  return masks;
}();

// Adds `add` to the block's bytes from..to-1 (0 <= from < to <= 16). Worked on in a local
// copy, which nothing else can alias, the 16 additions become one vector step.
void AddToPartOfBlock(uint8_t* block, uint8_t add, int from, int to) {
  uint8_t bytes[16];
  std::memcpy(bytes, block, sizeof bytes);
  for (size_t k = 0; k < 16; ++k) {
    const uint8_t mask = SpanMasks[16 + k - size_t(from)] & SpanMasks[32 + k - size_t(to)];
    bytes[k] = uint8_t(bytes[k] + (add & mask));
  }
  std::memcpy(block, bytes, sizeof bytes);
}

// A span covers Right - Left pixels from Left, so its Right column stays unfilled, except that
// spans of 0 or 1 columns' difference fill one more.
void FillRow(Picture& backBuffer, int row, EdgeRow edges, uint8_t shade) {
  // An untraced row has Left 320 or Right 0. Right never passes 319, so Left 320 already fails
  // the test of Left against Right, which also skips the rows no tracing makes.
  if (edges.Right == EmptyEdgeRow.Right || edges.Left > edges.Right) return;
  int count = edges.Right - edges.Left;
  if (count <= 1) ++count;
  const int start = row * ScreenWidth + edges.Left;
  const int end = start + count;
  const auto addAt = [shade](int offset) { return uint8_t(shade + (offset >> 7) + 55); };
  uint8_t* const pixels = backBuffer.data();
  // Most rows of the logo's strokes: at most 16 pixels within one 128-byte run of the same
  // added value, one 16-byte window from the span's start. The picture ends on a run boundary,
  // so the window stays inside it.
  if (count <= 16 && (start & 127) <= 128 - 16) {
    AddToPartOfBlock(pixels + start, addAt(start), 0, count);
    return;
  }
  // Otherwise in aligned blocks of 16 bytes, each inside one 128-byte run: whole ones between
  // the first and the last, which get only their span's part.
  const int first = start & ~15;
  const int last = (end - 1) & ~15;
  AddToPartOfBlock(pixels + first, addAt(first), start - first, std::min(end - first, 16));
  for (int block = first + 16; block < last; block += 16) {
    AddToPartOfBlock(pixels + block, addAt(block), 0, 16);
  }
  if (last != first) AddToPartOfBlock(pixels + last, addAt(last), 0, end - last);
}

}  // namespace

// The error term is kept in 32 bits. For edges up to 8191 pixels along their longer axis that
// equals the classic 16-bit stepping exactly; longer edges, which the logo never makes, are
// then still stepped as straight lines instead of wrapping.
void QuadFiller::TraceEdge(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const int32_t dx = std::abs(int32_t{x2} - x1);
  const int32_t dy = std::abs(int32_t{y2} - y1);
  const int32_t stepX = x2 < x1 ? -1 : 1;
  const int32_t stepY = y2 < y1 ? -1 : 1;
  if (dx == 0) {
    TraceVertical(x1, std::min(y1, y2), std::max(y1, y2));
  } else if (dy == 0) {  // a horizontal edge: one run along its row
    RecordRun(x1, x2, y1);
  } else if (dy >= dx) {  // a 45-degree edge steps along Y
    TraceSteep(x1, y1, dx, dy, stepX, stepY);
  } else {
    TraceShallow(x1, y1, dx, dy, stepX, stepY);
  }
}

// The logo's upright strokes stay upright as it turns: a vertical edge gives every row it
// passes the same column, so the column and the rows are clipped once, and the rows, being
// widened alike, can be taken in any order.
void QuadFiller::TraceVertical(int32_t x, int32_t top, int32_t bottom) {
  const auto left = int16_t(std::max(x, 0));
  const auto right = int16_t(std::min(x, int32_t{ScreenWidth - 1}));
  const int32_t last = std::min(bottom, int32_t{ScreenHeight - 1});
  for (int32_t y = std::max(top, 0); y <= last; ++y) {
    EdgeRow& row = EdgeTable[size_t(y)];
    row.Left = std::min(row.Left, left);
    row.Right = std::max(row.Right, right);
  }
}

// One point on every row; the error starts at the full extent, not half, so the minor axis
// moves past a quarter step.
void QuadFiller::TraceSteep(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t stepX,
                            int32_t stepY) {
  int32_t error = dy;
  for (int32_t counter = dy; counter >= 0; --counter) {
    RecordRun(x, x, y);
    error -= 4 * dx;
    if (error < 0) {
      x += stepX;
      error += 4 * dy;
    }
    y += stepY;
  }
}

// The same steps with the axes swapped, taken a row at a time: a row starting with error e
// holds e / 4dy + 1 points (the error falls below 0 at the last), and its run is recorded
// whole. Rows above or below the screen are stepped over in one go, and once the edge has left
// the screen it is not followed further.
void QuadFiller::TraceShallow(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t stepX,
                              int32_t stepY) {
  const int64_t fall = 4 * int64_t{dy};
  const int64_t rise = 4 * int64_t{dx};
  int64_t points = int64_t{dx} + 1;
  int64_t error = dx;
  // The rows before the screen: after r whole rows, (dx + (r - 1) 4dx) / 4dy + 1 points are
  // taken, and the error is dx + r 4dx less 4dy for each point.
  const int32_t before = stepY > 0 ? -y : y - (ScreenHeight - 1);
  if (before > 0) {
    const int64_t taken = (int64_t{dx} + (before - 1) * rise) / fall + 1;
    if (taken >= points) return;
    points -= taken;
    error = int64_t{dx} + before * rise - taken * fall;
    x += int32_t(taken) * stepX;
    y += before * stepY;
  }
  for (; points > 0 && y >= 0 && y < ScreenHeight; y += stepY) {
    const int64_t onRow = std::min(error / fall + 1, points);
    const int32_t last = x + int32_t(onRow - 1) * stepX;
    RecordRun(x, last, y);
    x = last + stepX;
    points -= onRow;
    error += rise - onRow * fall;
  }
}

void QuadFiller::RecordRun(int32_t xFirst, int32_t xLast, int32_t y) {
  if (y < 0 || y >= ScreenHeight) return;
  // Clamping the points first ends the same as clamping the row after each point: Left is
  // never below 0 and Right never past the last column once a point is in.
  EdgeRow& row = EdgeTable[y];
  row.Left = std::min(row.Left, int16_t(std::max(std::min(xFirst, xLast), 0)));
  row.Right = std::max(row.Right, int16_t(std::min(std::max(xFirst, xLast), ScreenWidth - 1)));
}

void QuadFiller::FillQuad(Picture& backBuffer, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                          int16_t x3, int16_t y3, int16_t x4, int16_t y4, uint8_t shade) {
  TraceEdge(x1, y1, x2, y2);
  TraceEdge(x2, y2, x3, y3);
  TraceEdge(x3, y3, x4, y4);
  TraceEdge(x4, y4, x1, y1);
  // Each edge stays within its end points' rows, so the rows outside are still empty.
  const int top = std::max(0, int{std::min({y1, y2, y3, y4})});
  const int bottom = std::min(ScreenHeight - 1, int{std::max({y1, y2, y3, y4})});
  for (int row = top; row <= bottom; ++row) {
    FillRow(backBuffer, row, EdgeTable[row], shade);
    EdgeTable[row] = EmptyEdgeRow;
  }
}

}  // namespace kepl
