// Fuzzes the quad filler with any corners and shade, against a model of its lines in closed
// form: a lone edge records exactly the points of its stepped line at any length, a quad adds
// each pixel's one value to the spans those lines give and nowhere else, and the edge table is
// empty after every fill. Writes out of bounds abort (ASan, library assertions).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "logo/quad_filler.h"
#include "require.h"

namespace kepl {
namespace {

using EdgeTable = std::array<EdgeRow, ScreenHeight>;

// Sixteen-bit little-endian values from the front of the input; missing bytes are 0.
int16_t Word(const uint8_t* data, size_t size, size_t n) {
  const uint8_t low = 2 * n < size ? data[2 * n] : 0;
  const uint8_t high = 2 * n + 1 < size ? data[2 * n + 1] : 0;
  return int16_t(uint16_t(low | high << 8));
}

int64_t CeilDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -(-a / b); }

// After k steps along the major axis the minor one has moved ceil((4 k minor - major) / 4 major)
// steps: the exact position rounded up once its fraction passes a quarter.
void ModelEdge(EdgeTable& table, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  const int64_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int64_t stepX = x2 < x1 ? -1 : 1, stepY = y2 < y1 ? -1 : 1;
  const bool steep = dy >= dx;
  const int64_t major = steep ? dy : dx, minor = steep ? dx : dy;
  for (int64_t k = 0; k <= major; ++k) {
    const int64_t moved = major == 0 ? 0 : CeilDiv(4 * k * minor - major, 4 * major);
    const int64_t x = x1 + (steep ? moved : k) * stepX;
    const int64_t y = y1 + (steep ? k : moved) * stepY;
    if (y < 0 || y >= ScreenHeight) continue;
    EdgeRow& row = table[size_t(y)];
    row.Left = int16_t(std::max<int64_t>(std::min<int64_t>(x, row.Left), 0));
    row.Right = int16_t(std::min<int64_t>(std::max<int64_t>(x, row.Right), ScreenWidth - 1));
  }
}

EdgeTable EmptyTable() {
  EdgeTable table;
  table.fill(EmptyEdgeRow);
  return table;
}

bool SameTable(const EdgeTable& a, const EdgeTable& b) {
  return std::equal(a.begin(), a.end(), b.begin(), [](EdgeRow p, EdgeRow q) {
    return p.Left == q.Left && p.Right == q.Right;
  });
}

void CheckEdge(const std::array<int16_t, 8>& c) {
  QuadFiller filler;
  filler.TraceEdge(c[0], c[1], c[2], c[3]);
  EdgeTable expected = EmptyTable();
  ModelEdge(expected, c[0], c[1], c[2], c[3]);
  Require(SameTable(filler.EdgeTable, expected), "an edge records the points of its line");
}

// A traced row covers Right - Left pixels from Left, or one more when that is 0 or 1.
Picture ModelFill(const Picture& before, const std::array<int16_t, 8>& c, uint8_t shade) {
  EdgeTable table = EmptyTable();
  for (int edge = 0; edge < 4; ++edge) {
    const int next = (edge + 1) % 4;
    ModelEdge(table, c[2 * edge], c[2 * edge + 1], c[2 * next], c[2 * next + 1]);
  }
  Picture after = before;
  for (int y = 0; y < ScreenHeight; ++y) {
    const EdgeRow row = table[size_t(y)];
    if (row.Left == ScreenWidth || row.Right == 0 || row.Left > row.Right) continue;
    const int count = row.Right - row.Left <= 1 ? row.Right - row.Left + 1 : row.Right - row.Left;
    for (int x = row.Left; x < row.Left + count; ++x) {
      const int o = y * ScreenWidth + x;
      after[size_t(o)] = uint8_t(before[size_t(o)] + shade + (o >> 7) + 55);
    }
  }
  return after;
}

void CheckFill(const std::array<int16_t, 8>& c, uint8_t shade) {
  auto buffer = std::make_unique<Picture>();
  for (size_t i = 0; i < buffer->size(); ++i) (*buffer)[i] = uint8_t(i * 7);
  const Picture expected = ModelFill(*buffer, c, shade);
  QuadFiller filler;
  filler.FillQuad(*buffer, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], shade);
  Require(*buffer == expected, "a quad adds its value to the spans of its edges, nowhere else");
  Require(SameTable(filler.EdgeTable, EmptyTable()), "the edge table is empty after a fill");
}

}  // namespace
}  // namespace kepl

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::array<int16_t, 8> corners{};
  for (size_t n = 0; n < corners.size(); ++n) corners[n] = kepl::Word(data, size, n);
  const uint8_t shade = size > 16 ? data[16] : 1;
  kepl::CheckEdge(corners);
  kepl::CheckFill(corners, shade);
  return 0;
}
