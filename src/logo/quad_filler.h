// The quad filler: traces a quad's four edges into the edge table, then adds a shaded span
// into every row it covers, clipped to the screen.
#pragma once

#include <array>
#include <cstdint>

#include "platform/video.h"

namespace kepl {

struct EdgeRow {
  int16_t Left;
  int16_t Right;
};

// An empty row has Left past the right edge and Right at column 0.
inline constexpr EdgeRow EmptyEdgeRow{ScreenWidth, 0};

struct QuadFiller {
  QuadFiller() { EdgeTable.fill(EmptyEdgeRow); }

  // Adds Shade + (offset >> 7) + 55, mod 256, to every pixel of the quad; leaves the table empty.
  void FillQuad(Picture& backBuffer, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                int16_t y3, int16_t x4, int16_t y4, uint8_t shade);
  // Widens the rows the edge passes through, stepping from (x1, y1) to (x2, y2).
  void TraceEdge(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

  std::array<EdgeRow, ScreenHeight> EdgeTable;

 private:
  void TraceVertical(int32_t x, int32_t top, int32_t bottom);
  void TraceSteep(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t stepX, int32_t stepY);
  void TraceShallow(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t stepX, int32_t stepY);
  // Widens row y to every point from xFirst to xLast.
  void RecordRun(int32_t xFirst, int32_t xLast, int32_t y);
};

}  // namespace kepl
