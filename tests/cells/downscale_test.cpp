#include "cells/downscale.h"

#include <gtest/gtest.h>

#include <memory>

namespace kepl {
namespace {

TEST(FitPicture, KeepsFourToThreeCentredAndNeverExceedsOnePixelRowPerHalf) {
  struct Case {
    int Columns, Rows;
    CellLayout Expected;
  };
  const Case cases[] = {
      {267, 100, {267, 100, 0, 0}},   // full size
      {300, 120, {267, 100, 16, 10}},  // larger: full size, centred
      {80, 24, {64, 24, 8, 0}},        // limited by rows
      {40, 50, {40, 15, 0, 17}},       // limited by columns
      {0, 0, {1, 1, 0, 0}},            // a terminal that tells nothing still gets a cell
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitPicture(c.Columns, c.Rows), c.Expected) << c.Columns << "x" << c.Rows;
  }
}

struct SampledPicture {
  std::unique_ptr<Picture> Pixels = std::make_unique<Picture>();
  Dac Colors{};
  std::vector<uint8_t> Halves;

  void SetColor(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    Colors[index * 3] = r;
    Colors[index * 3 + 1] = g;
    Colors[index * 3 + 2] = b;
  }
  void Set(int x, int y, uint8_t index) { (*Pixels)[size_t(y * ScreenWidth + x)] = index; }
  const std::vector<uint8_t>& Sample(const CellLayout& layout) {
    CellSampler(layout).Sample(*Pixels, Colors, Halves);
    return Halves;
  }
};

// 64x24 cells: each half covers a 5x4 or 5x5 block, so a lone pixel is a small part of it.
TEST(CellSampler, ALonePixelShowsInFullInTheHalfThatHoldsIt) {
  struct Case {
    int X, Y;
    size_t Half;
  };
  const Case cases[] = {{0, 0, 0},   {3, 3, 0},   {5, 3, 1},
                        {4, 4, 64}, {160, 100, 24 * 64 + 32}, {319, 199, 47 * 64 + 63}};
  for (const Case& c : cases) {
    SampledPicture picture;
    picture.SetColor(7, 63, 63, 63);
    picture.Set(c.X, c.Y, 7);
    const std::vector<uint8_t>& halves = picture.Sample(FitPicture(80, 24));
    ASSERT_EQ(halves.size(), 64u * 48u);
    for (size_t half = 0; half < halves.size(); ++half) {
      EXPECT_EQ(halves[half], half == c.Half ? 7 : 0) << c.X << "," << c.Y << " half " << half;
    }
  }
}

TEST(CellSampler, TheBrightestColourWinsWhateverItsIndexAndTheFirstOnATie) {
  SampledPicture picture;
  picture.SetColor(200, 10, 0, 0);  // a high index, but dark
  picture.SetColor(3, 0, 40, 0);
  picture.SetColor(4, 0, 40, 0);    // as bright as 3
  picture.Set(0, 0, 200);
  picture.Set(1, 0, 4);
  picture.Set(2, 0, 3);
  EXPECT_EQ(picture.Sample(FitPicture(80, 24))[0], 4);
}

TEST(CellSampler, AtFullSizeEachHalfIsOnePixelRow) {
  SampledPicture picture;
  picture.SetColor(1, 63, 0, 0);
  for (int x = 0; x < ScreenWidth; ++x) picture.Set(x, 101, 1);  // a one-pixel stroke
  const std::vector<uint8_t>& halves = picture.Sample(FitPicture(267, 100));
  for (size_t half = 0; half < halves.size(); ++half) {
    EXPECT_EQ(halves[half], half / 267 == 101 ? 1 : 0) << half;
  }
}

}  // namespace
}  // namespace kepl
