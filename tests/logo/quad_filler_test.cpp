#include "logo/quad_filler.h"

#include <gtest/gtest.h>

#include <vector>

namespace kepl {
namespace {

struct Point {
  int16_t x, y;
};

// Fills a quad twice, with shades 1 and 2: a pixel is covered exactly where the two differ
// (a single fill cannot tell, since the added value wraps to 0 at some offsets).
struct Fill {
  Fill(Point a, Point b, Point c, Point d) {
    filler.FillQuad(once, a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, 1);
    filler.FillQuad(twice, a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, 2);
  }
  bool Covered(int offset) const { return once[offset] != twice[offset]; }
  std::vector<int> Columns(int row) const {
    std::vector<int> columns;
    for (int x = 0; x < ScreenWidth; ++x) {
      if (Covered(row * ScreenWidth + x)) columns.push_back(x);
    }
    return columns;
  }
  int PixelsFilled() const {
    int n = 0;
    for (int i = 0; i < PictureSize; ++i) n += Covered(i);
    return n;
  }
  QuadFiller filler;
  Picture once{}, twice{};
};

std::vector<int> Range(int first, int last) {
  std::vector<int> columns;
  for (int x = first; x <= last; ++x) columns.push_back(x);
  return columns;
}

TEST(QuadFiller, ASinglePointFillsOnePixel) {
  const Fill fill({10, 10}, {10, 10}, {10, 10}, {10, 10});
  EXPECT_EQ(fill.PixelsFilled(), 1);
  EXPECT_EQ(fill.Columns(10), std::vector<int>{10});
}

// A span fills Right - Left pixels, but at least Right - Left + 1 when that difference is 0 or 1;
// clipping pulls Left to 0 and Right to 319, and a row whose Right stays 0 counts as empty.
// model/test_reference_model.py reads this table and fills every case with the model too.
TEST(QuadFiller, SpansAlongOneRow) {
  struct Case {
    int16_t left, right;
    std::vector<int> columns;
  };
  const Case cases[] = {
      {5, 6, {5, 6}},         {5, 7, {5, 6}},         {5, 8, {5, 6, 7}},
      {-20, 400, Range(0, 318)}, {310, 400, Range(310, 318)}, {318, 400, {318, 319}},
      {330, 400, {}},         {-20, 0, {}},           {-20, 1, {0, 1}},
  };
  for (const Case& c : cases) {
    const Fill fill({c.left, 10}, {c.right, 10}, {c.right, 10}, {c.left, 10});
    EXPECT_EQ(fill.Columns(10), c.columns) << c.left << ".." << c.right;
    EXPECT_EQ(fill.PixelsFilled(), int(c.columns.size()));
  }
}

TEST(QuadFiller, ATallQuadIsClippedToTheScreenRows) {
  const Fill fill({10, -50}, {20, -50}, {20, 300}, {10, 300});
  for (const int row : {0, 100, 199}) EXPECT_EQ(fill.Columns(row), Range(10, 19)) << row;
  EXPECT_EQ(fill.PixelsFilled(), 200 * 10);
  const Fill above({10, -50}, {20, -50}, {20, -1}, {10, -1});
  EXPECT_EQ(above.PixelsFilled(), 0);
}

TEST(QuadFiller, ADiagonalLineSkipsTheRowWhosePointIsOnColumnZero) {
  const Fill fill({0, 0}, {3, 3}, {3, 3}, {0, 0});
  EXPECT_EQ(fill.Columns(0), std::vector<int>{});
  for (const int row : {1, 2, 3}) EXPECT_EQ(fill.Columns(row), std::vector<int>{row});
  EXPECT_EQ(fill.PixelsFilled(), 3);
}

TEST(QuadFiller, TheAddedValueRisesEvery128BytesAndWraps) {
  QuadFiller filler;
  Picture buffer{};
  const int centre = 100 * ScreenWidth + 160;  // offset >> 7 is 251
  buffer[centre] = 250;
  buffer[centre + 1] = 7;
  filler.FillQuad(buffer, 160, 100, 161, 100, 161, 100, 160, 100, 50);
  EXPECT_EQ(buffer[centre], uint8_t(250 + 100));
  EXPECT_EQ(buffer[centre + 1], uint8_t(7 + 100));
  filler.FillQuad(buffer, 0, 0, 0, 0, 0, 0, 0, 0, 0);  // offset 0 adds just 55
  EXPECT_EQ(buffer[0], 0);  // column 0 alone is an empty row
  filler.FillQuad(buffer, 127, 0, 128, 0, 128, 0, 127, 0, 0);
  EXPECT_EQ(buffer[127], 55);
  EXPECT_EQ(buffer[128], 56);
}

struct TracedRow {
  int row, left, right;
  bool operator==(const TracedRow&) const = default;
};

std::vector<TracedRow> Traced(const QuadFiller& filler) {
  std::vector<TracedRow> rows;
  for (int y = 0; y < ScreenHeight; ++y) {
    const EdgeRow& r = filler.EdgeTable[y];
    if (r.Left != EmptyEdgeRow.Left || r.Right != EmptyEdgeRow.Right) rows.push_back({y, r.Left, r.Right});
  }
  return rows;
}

// The minor axis moves once its exact position passes a quarter step, measured from the start,
// so the same edge traced backwards records other points.
TEST(QuadFiller, EdgesAreTracedFromTheirStartPoint) {
  struct Case {
    Point from, to;
    std::vector<TracedRow> rows;
  };
  const Case cases[] = {
      {{0, 0}, {10, 2}, {{0, 0, 1}, {1, 2, 6}, {2, 7, 10}}},
      {{10, 2}, {0, 0}, {{0, 0, 3}, {1, 4, 8}, {2, 9, 10}}},
      {{5, 5}, {7, 7}, {{5, 5, 5}, {6, 6, 6}, {7, 7, 7}}},  // 45 degrees steps along Y
      {{-5, 3}, {330, 3}, {{3, 0, 319}}},
      {{4, -3}, {4, 1}, {{0, 4, 4}, {1, 4, 4}}},
  };
  for (const Case& c : cases) {
    QuadFiller filler;
    filler.TraceEdge(c.from.x, c.from.y, c.to.x, c.to.y);
    EXPECT_EQ(Traced(filler), c.rows) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
  }
}

TEST(QuadFiller, EveryCallLeavesTheEdgeTableEmpty) {
  QuadFiller filler;
  Picture buffer{};
  filler.FillQuad(buffer, -300, -300, 900, 20, 100, 900, -5, 150, 9);
  EXPECT_EQ(Traced(filler), std::vector<TracedRow>{});
  // So a second, small quad fills exactly as it would first.
  Picture again{};
  filler.FillQuad(again, 10, 10, 12, 10, 12, 12, 10, 12, 1);
  const Fill fresh({10, 10}, {12, 10}, {12, 12}, {10, 12});
  EXPECT_EQ(again, fresh.once);
}

// Rows wholly left of the screen keep Right at 0 and rows wholly right keep Left at 320; only the
// rows where the line crosses the screen are traced, in order from left to right.
TEST(QuadFiller, EdgesLongerThanTheClassicLimitStayStraight) {
  QuadFiller filler;
  filler.TraceEdge(-32768, 0, 32767, 199);
  const auto rows = Traced(filler);
  ASSERT_EQ(rows.size(), 200u);
  int previousLeft = 0;
  int crossing = 0;
  for (const TracedRow& r : rows) {
    const bool left = r.left == 0 && r.right == 0;
    const bool right = r.left == 320 && r.right == 319;
    if (!left && !right) {
      EXPECT_TRUE(r.left >= previousLeft && r.left <= r.right) << r.row;
      previousLeft = r.left;
      ++crossing;
    }
    EXPECT_EQ(left, r.row < 100) << r.row;
    EXPECT_EQ(right, r.row > 101) << r.row;
  }
  EXPECT_EQ(crossing, 2);
}

}  // namespace
}  // namespace kepl
