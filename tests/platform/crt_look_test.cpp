#include "platform/crt_look.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <numeric>
#include <vector>

namespace kepl {
namespace {

constexpr uint8_t Grey = 1;   // a mid grey, far from full: no channel reaches 255
constexpr uint8_t White = 2;  // every channel full
constexpr uint8_t Blue = 3;   // blue alone, full

ColourTable TestColours() {
  ColourTable colours{};
  colours[Grey] = {100, 100, 100};
  colours[White] = {255, 255, 255};
  colours[Blue] = {0, 0, 255};
  for (size_t i = 4; i < colours.size(); ++i) colours[i] = {uint8_t(i / 2), uint8_t(i / 2), 0};
  return colours;
}

struct Drawn {
  uint32_t Width;
  uint32_t Height;
  std::vector<uint32_t> Pixels;  // ARGB8888
  uint32_t At(uint32_t x, uint32_t y) const { return Pixels[size_t{y} * Width + x]; }
  // The sum of the three channels across row y.
  double RowBrightness(uint32_t y) const {
    double sum = 0;
    for (uint32_t x = 0; x < Width; ++x) {
      const uint32_t p = At(x, y);
      sum += (p >> 16 & 255) + (p >> 8 & 255) + (p & 255);
    }
    return sum;
  }
};

Drawn DrawOf(const Picture& picture, uint32_t width, uint32_t height) {
  CrtLook look(width, height, Argb8888);
  look.TakeColours(TestColours());
  Drawn drawn{width, height, std::vector<uint32_t>(size_t{width} * height)};
  look.Draw(picture, drawn.Pixels.data(), width);
  return drawn;
}

std::unique_ptr<Picture> Filled(uint8_t index) {
  auto picture = std::make_unique<Picture>();
  picture->fill(index);
  return picture;
}

// The lines an output row shows something of: row y covers y * 200 / height to
// (y + 1) * 200 / height of the picture's lines.
std::pair<uint32_t, uint32_t> LinesOfRow(uint32_t y, uint32_t height) {
  return {y * ScreenHeight / height, ((y + 1) * ScreenHeight - 1) / height};
}

// The sizes a window, a screenshot or a video takes: whole rows a line and not.
constexpr uint32_t Heights[] = {600, 720, 768, 960, 1000, 1017, 1080, 1200, 1440, 2160};

// Each line lit alone gives the same brightness in all: no line looks thinner. Lines two apart
// share no row, so the even lines lit and then the odd ones tell every line's total.
TEST(CrtLook, EveryLineCarriesTheSameBrightnessAtEverySize) {
  for (const uint32_t height : Heights) {
    std::vector<double> total(ScreenHeight);
    for (const uint32_t parity : {0u, 1u}) {
      auto picture = Filled(0);
      for (uint32_t line = parity; line < ScreenHeight; line += 2) {
        std::fill_n(&(*picture)[line * ScreenWidth], ScreenWidth, Grey);
      }
      const Drawn drawn = DrawOf(*picture, 12, height);
      for (uint32_t y = 0; y < height; ++y) {
        const auto [first, last] = LinesOfRow(y, height);
        total[(first % 2 == parity) ? first : last] += drawn.RowBrightness(y);
      }
    }
    const auto [least, most] = std::minmax_element(total.begin(), total.end());
    EXPECT_LE(*most / *least, 1.02) << height << " rows";
  }
}

// At 1200 rows a line is 6 rows, at 1000 five, at 600 three: each line the same profile,
// brightest at its centre, falling off evenly to either side.
TEST(CrtLook, AtWholeRowsALineEveryLineHasTheSameProfilePeakingAtItsCentre) {
  const auto picture = Filled(White);
  for (const uint32_t height : {600u, 1000u, 1200u, 2400u}) {
    const uint32_t rows = height / ScreenHeight;
    const Drawn drawn = DrawOf(*picture, height * 4 / 3, height);
    for (uint32_t y = rows; y < height; ++y) {
      ASSERT_TRUE(std::equal(&drawn.Pixels[size_t{y} * drawn.Width],
                             &drawn.Pixels[size_t{y + 1} * drawn.Width],
                             &drawn.Pixels[size_t{y - rows} * drawn.Width]))
          << height << " rows: row " << y;
    }
    // Full white fills the middle rows; the edges stay below them.
    for (uint32_t y = 0; y < rows / 2; ++y) {
      EXPECT_EQ(drawn.RowBrightness(y), drawn.RowBrightness(rows - 1 - y)) << height;
      EXPECT_LE(drawn.RowBrightness(y), drawn.RowBrightness(y + 1)) << height;
    }
    EXPECT_LT(drawn.RowBrightness(0), drawn.RowBrightness(rows / 2)) << height;
  }
}

// A number of rows a line that is not whole must not leave a slower pattern, the rows' own
// period (4.8 rows a line repeats after 24 rows, 5 lines): its component at most 2% of the
// line's.
TEST(CrtLook, AtPartRowsALineNoSlowerPatternBeatsAgainstTheLines) {
  struct Case {
    uint32_t Height;
    uint32_t Period;  // rows, after which the rows' positions in their lines repeat
  };
  const auto picture = Filled(Grey);
  for (const Case c : {Case{720, 18}, Case{960, 24}, Case{1080, 27}, Case{1440, 36}}) {
    const Drawn drawn = DrawOf(*picture, 12, c.Height);
    std::vector<double> rows(c.Height);
    for (uint32_t y = 0; y < c.Height; ++y) rows[y] = drawn.RowBrightness(y);
    const double mean = std::accumulate(rows.begin(), rows.end(), 0.0) / c.Height;
    auto component = [&](double period) {
      std::complex<double> sum;
      for (uint32_t y = 0; y < c.Height; ++y) {
        sum += (rows[y] - mean) * std::polar(1.0, -2 * std::numbers::pi * y / period);
      }
      return std::abs(sum);
    };
    const double line = component(double(c.Height) / ScreenHeight);
    EXPECT_GT(line, 0.2 * mean * c.Height) << c.Height << ": scanlines to be seen";
    EXPECT_LE(component(c.Period), 0.02 * line) << c.Height;
  }
}

// Colours the look does not fill to the top keep the sharp picture's average; full white,
// which cannot be brightened, loses less than a fifth.
TEST(CrtLook, KeepsThePicturesAverageBrightness) {
  struct Case {
    uint8_t Index;
    double Level;  // of the sharp picture, in each channel
    double Least;
    double Most;
  };
  for (const uint32_t height : Heights) {
    for (const Case c : {Case{Grey, 100, 0.99, 1.01}, Case{White, 255, 0.8, 1}}) {
      const Drawn drawn = DrawOf(*Filled(c.Index), height * 4 / 3, height);
      double sum = 0;
      for (uint32_t y = 0; y < height; ++y) sum += drawn.RowBrightness(y);
      const double ratio = sum / (3 * c.Level * drawn.Width * height);
      EXPECT_GE(ratio, c.Least) << height << " rows, level " << c.Level;
      EXPECT_LE(ratio, c.Most) << height << " rows, level " << c.Level;
    }
  }
}

// The grille: red, green and blue columns in turn from the left edge, each its own colour the
// brighter; a channel the picture does not have stays dark, also where two lines' beams meet
// at full strength (at 601 rows a row takes almost all of one line and a little of the next).
TEST(CrtLook, TheGrilleRepeatsEveryThreeColumnsAndKeepsTheChannelsApart) {
  for (const uint32_t height : {601u, 960u, 1200u}) {
    const Drawn white = DrawOf(*Filled(White), 1280, height);
    const Drawn blue = DrawOf(*Filled(Blue), 1280, height);
    const Drawn grey = DrawOf(*Filled(Grey), 1280, height);
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x + 3 < white.Width; ++x) {
        ASSERT_EQ(white.At(x, y), white.At(x + 3, y)) << height << ": " << x << "," << y;
        ASSERT_EQ(blue.At(x, y) & 0xFFFF00u, 0u) << height << ": " << x << "," << y;
      }
      for (uint32_t column = 0; column < 3; ++column) {
        const uint32_t own = grey.At(column, y) >> (16 - 8 * column) & 255;
        const uint32_t other = grey.At((column + 1) % 3, y) >> (16 - 8 * column) & 255;
        EXPECT_GT(own, other) << height << ": row " << y << ", column " << column;
      }
    }
  }
}

// Each output column shows the picture column under it; the same pixels as rgb24, and in
// another channel order.
TEST(CrtLook, OutputColumnsFollowThePictureAndEveryPixelFormatAgrees) {
  constexpr uint32_t Width = 1600;
  constexpr uint32_t Height = 960;
  auto picture = Filled(0);
  for (size_t i = 0; i < picture->size(); ++i) (*picture)[i] = uint8_t(i % 7 == 0 ? Grey : i);
  const Drawn argb = DrawOf(*picture, Width, Height);
  CrtLook look(Width, Height, RgbaInMemory);
  look.TakeColours(TestColours());
  std::vector<uint32_t> rgba(size_t{Width} * Height);
  look.Draw(*picture, rgba.data(), Width);
  std::vector<uint8_t> rgb(rgba.size() * 3);
  look.DrawRgb24(*picture, rgb);
  auto plain = [](uint32_t p) { return (p & 0xFF00FF00u) | (p >> 16 & 255) | (p & 255) << 16; };
  for (size_t i = 0; i < rgba.size(); ++i) {
    ASSERT_EQ(plain(rgba[i]), argb.Pixels[i]) << i;
    ASSERT_EQ(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2], argb.Pixels[i] & 0xFFFFFFu)
        << i;
  }
  // A picture column lit alone lights exactly the output columns it covers (five here).
  auto column = Filled(0);
  for (uint32_t y = 0; y < ScreenHeight; ++y) (*column)[y * ScreenWidth + 100] = White;
  const Drawn lit = DrawOf(*column, Width, Height);
  for (uint32_t x = 0; x < Width; ++x) {
    EXPECT_EQ((lit.At(x, Height / 2) & 0xFFFFFFu) != 0, x / 5 == 100) << x;
  }
}

}  // namespace
}  // namespace kepl
