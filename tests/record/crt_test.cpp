// Screenshots and videos with --crt, decoded, against the same frame without it: the look the
// program draws, the brightness it keeps, and what stays sharp.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

#include "platform/crt_look.h"
#include "recording_support.h"

namespace kepl {
namespace {

using testing::TempDir;

struct Image {
  uint32_t Width = 0;
  uint32_t Height = 0;
  std::vector<uint8_t> Rgb;  // rgb24, row-major

  // The sum of a pixel's three channels.
  int Brightness(uint32_t x, uint32_t y) const {
    const uint8_t* p = &Rgb[(size_t{y} * Width + x) * 3];
    return p[0] + p[1] + p[2];
  }
  const uint8_t* Pixel(uint32_t x, uint32_t y) const { return &Rgb[(size_t{y} * Width + x) * 3]; }
  double RowBrightness(uint32_t y) const {
    const auto row = Rgb.begin() + std::ptrdiff_t(size_t{y} * Width * 3);
    return std::accumulate(row, row + std::ptrdiff_t(Width) * 3, 0.0);
  }
  double Total() const { return std::accumulate(Rgb.begin(), Rgb.end(), 0.0); }
};

// Any PNG as rgb24, by libpng's own reader.
Image ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  Image image;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
  png.format = PNG_FORMAT_RGB;
  image.Rgb.resize(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, image.Rgb.data(), 0, nullptr)) {
    image.Width = png.width;
    image.Height = png.height;
  }
  png_image_free(&png);
  return image;
}

// Frame 506 of seed 1, with and without --crt, at --scale N.
class CrtScreenshot : public ::testing::Test {
 protected:
  static Image Shot(uint32_t scale, bool crt) {
    const std::string name = "shot-" + std::to_string(scale) + (crt ? "-crt.png" : ".png");
    const int status = testing::RunKepl("--seed 1 --frames 506 --scale " + std::to_string(scale) +
                                        " --screenshot " + Dir() / name + (crt ? " --crt" : ""));
    EXPECT_EQ(status, 0) << name;
    return ReadPng(Dir() / name);
  }
  static TempDir& Dir() {
    static TempDir dir;
    return dir;
  }
};

// At 1600x1200 each line is six rows: wherever a line is lit, its two middle rows are brighter
// than its two edge rows; the grille repeats every three columns where the picture does not
// change, and is seen; the average stays within 10% of the sharp picture's.
TEST_F(CrtScreenshot, AtScaleFiveTheLinesAreBeamsThroughAGrilleAsBrightAsThePicture) {
  const Image crt = Shot(5, true);
  const Image sharp = Shot(5, false);
  ASSERT_EQ(crt.Width, 1600u);
  ASSERT_EQ(crt.Height, 1200u);
  ASSERT_EQ(sharp.Width, 1600u);
  uint32_t lit = 0;
  for (uint32_t line = 0; line < ScreenHeight; ++line) {
    const uint32_t top = line * 6;
    for (uint32_t x = 0; x < crt.Width; ++x) {
      if (sharp.Brightness(x, top) == 0) continue;
      ++lit;
      const int middle = std::min(crt.Brightness(x, top + 2), crt.Brightness(x, top + 3));
      const int edge = std::max(crt.Brightness(x, top), crt.Brightness(x, top + 5));
      ASSERT_GT(middle, edge) << "line " << line << ", column " << x;
    }
  }
  EXPECT_GT(lit, 10000u);
  uint32_t even = 0;
  uint32_t seen = 0;
  for (uint32_t y = 0; y < crt.Height; ++y) {
    for (uint32_t x = 0; x + 3 < crt.Width; ++x) {
      if (!std::equal(sharp.Pixel(x, y), sharp.Pixel(x, y) + 9, sharp.Pixel(x + 1, y)) ||
          sharp.Brightness(x, y) == 0) {
        continue;  // the picture changes within these four columns, or is black
      }
      ++even;
      ASSERT_TRUE(std::equal(crt.Pixel(x, y), crt.Pixel(x, y) + 3, crt.Pixel(x + 3, y)))
          << x << "," << y;
      seen += !std::equal(crt.Pixel(x, y), crt.Pixel(x, y) + 3, crt.Pixel(x + 1, y));
    }
  }
  EXPECT_GT(even, 10000u);
  EXPECT_GT(seen, even * 9 / 10);  // dim colours can round alike in neighbouring columns
  EXPECT_NEAR(crt.Total() / sharp.Total(), 1, 0.1);
}

// At 1280x960 a line is 4.8 rows: the rows' brightness against the sharp picture's has no
// slower pattern, its component at the rows' own period (24 rows, 5 lines) at most 2% of the
// one at the line's period. (Scanlines that darken one whole row a line, 4 or 5 rows apart,
// give about 4%.)
TEST_F(CrtScreenshot, AtScaleFourNoBeatRunsAcrossTheLines) {
  const Image crt = Shot(4, true);
  const Image sharp = Shot(4, false);
  ASSERT_EQ(crt.Height, 960u);
  ASSERT_EQ(sharp.Height, 960u);
  std::vector<std::pair<uint32_t, double>> rows;  // the rows the sharp picture lights
  for (uint32_t y = 0; y < crt.Height; ++y) {
    if (const double plain = sharp.RowBrightness(y); plain > 0) {
      rows.emplace_back(y, crt.RowBrightness(y) / plain);
    }
  }
  ASSERT_GT(rows.size(), 500u);
  double mean = 0;
  for (const auto& [y, ratio] : rows) mean += ratio / double(rows.size());
  auto component = [&](double period) {
    std::complex<double> sum;
    for (const auto& [y, ratio] : rows) {
      sum += (ratio - mean) * std::polar(1.0, -2 * std::numbers::pi * y / period);
    }
    return std::abs(sum);
  };
  const double line = component(4.8);
  EXPECT_GT(line, 0.1 * mean * double(rows.size()));  // the scanlines are there
  EXPECT_LE(component(24), 0.02 * line);
}

// Below three rows a line the screenshot is the sharp one, byte for byte, and standard error
// says so once.
TEST_F(CrtScreenshot, TooSmallForTheLookItIsTheSharpPicture) {
  for (const char* scale : {"", " --scale 1", " --scale 2", " --scale 2 --aspect square"}) {
    const std::string run = std::string("--seed 1 --frames 40") + scale;
    ASSERT_EQ(testing::RunKepl(run + " --screenshot " + Dir() / "sharp.png"), 0) << scale;
    const std::string err = Dir() / "err.txt";
    ASSERT_EQ(testing::ExitStatusOfCommand(std::string(KEPL_BINARY) + " --headless " + run +
                                           " --crt --screenshot " + Dir() / "crt.png" +
                                           " >/dev/null 2>" + err),
              0)
        << scale;
    EXPECT_EQ(testing::ReadBytes(Dir() / "crt.png"), testing::ReadBytes(Dir() / "sharp.png"))
        << scale;
    const std::vector<uint8_t> said = testing::ReadBytes(err);
    EXPECT_EQ(std::string(said.begin(), said.end()),
              "kepl: the CRT look needs at least 600 rows (3 a line): a smaller picture is drawn "
              "sharp\n")
        << scale;
  }
}

}  // namespace
}  // namespace kepl
