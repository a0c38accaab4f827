#include "cells/frame_encoder.h"

#include <gtest/gtest.h>

#include <memory>

#include "frontends/terminal/screen_model.h"

namespace kepl {
namespace {

using testing::ScreenModel;

constexpr uint32_t Red = 0xFF0000, Blue = 0x0000FF, Black = 0;

// A 12x12 terminal: 12 columns x 5 rows of cells for the picture, from row 3 on.
struct EncodedShow {
  explicit EncodedShow(ColorDepth depth = ColorDepth::TrueColor, int columns = 12, int rows = 12)
      : Layout(FitPicture(columns, rows)), Encoder(depth, Layout), Screen(columns, rows) {
    SetColor(1, 63, 0, 0);
    SetColor(2, 0, 0, 63);
  }

  void SetColor(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    Colors[index * 3] = r;
    Colors[index * 3 + 1] = g;
    Colors[index * 3 + 2] = b;
  }
  // Every upper half in one index and every lower half in the other.
  void FillHalves(uint8_t upper, uint8_t lower) {
    for (int y = 0; y < ScreenHeight; ++y) {
      const int half = y * 2 * Layout.Rows / ScreenHeight;
      std::fill_n(Pixels->begin() + y * ScreenWidth, ScreenWidth, half % 2 ? lower : upper);
    }
  }
  std::string Encode() {
    std::string bytes;
    Encoder.Encode(*Pixels, Colors, bytes);
    Screen.Apply(bytes);
    return bytes;
  }

  CellLayout Layout;
  FrameEncoder Encoder;
  ScreenModel Screen;
  std::unique_ptr<Picture> Pixels = std::make_unique<Picture>();
  Dac Colors{};
};

size_t Count(const std::string& text, std::string_view what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(FrameEncoder, TheFirstFrameClearsToBlackAndDrawsEveryCell) {
  EncodedShow show;
  ASSERT_EQ(show.Layout, (CellLayout{12, 5, 0, 3}));
  show.FillHalves(1, 2);
  show.Encode();
  for (int row = 0; row < 12; ++row) {
    for (int column = 0; column < 12; ++column) {
      const bool inside = row >= 3 && row < 8;
      EXPECT_EQ(show.Screen.Half(column, row, true), inside ? Red : Black) << column << "," << row;
      EXPECT_EQ(show.Screen.Half(column, row, false), inside ? Blue : Black) << column << "," << row;
    }
  }
  EXPECT_EQ(show.Screen.TotalWrites(), 60);
}

TEST(FrameEncoder, SendsColourCodesOnlyWhenTheyChange) {
  EncodedShow show;
  show.FillHalves(1, 2);
  const std::string bytes = show.Encode();
  EXPECT_EQ(Count(bytes, "38;2;"), 1u) << bytes;
  EXPECT_EQ(Count(bytes, "48;2;"), 2u) << bytes;  // black for the clear, then blue
  EXPECT_EQ(Count(bytes, "H"), 5u) << "one move per row";
}

TEST(FrameEncoder, SendsOnlyTheCellsThatChanged) {
  EncodedShow show;
  show.FillHalves(1, 2);
  show.Encode();
  EXPECT_EQ(show.Encode(), "") << "an unchanged frame sends nothing";

  show.SetColor(3, 63, 63, 63);
  (*show.Pixels)[100 * ScreenWidth + 200] = 3;  // one bright pixel: its lower half turns white
  show.Encode();
  EXPECT_EQ(show.Screen.TotalWrites(), 61);
  EXPECT_EQ(show.Screen.Half(7, 5, false), 0xFFFFFFu);
  EXPECT_EQ(show.Screen.Half(7, 5, true), Red);

  show.SetColor(2, 0, 63, 0);  // a palette change recolours every cell that shows entry 2
  show.Encode();
  EXPECT_EQ(show.Screen.TotalWrites(), 61 + 59);
  EXPECT_EQ(show.Screen.Half(0, 4, false), 0x00FF00u);
}

TEST(FrameEncoder, SameColouredHalvesAreASpaceOnTheBackground) {
  EncodedShow show;
  show.FillHalves(2, 2);
  const std::string bytes = show.Encode();
  EXPECT_EQ(Count(bytes, "\u2580"), 0u);
  EXPECT_EQ(show.Screen.Half(3, 5, true), Blue);
}

TEST(FrameEncoder, ANewLayoutClearsAndRedrawsEverything) {
  EncodedShow show;
  show.FillHalves(1, 2);
  show.Encode();
  show.Layout = FitPicture(6, 12);
  show.Encoder.SetLayout(show.Layout);
  show.Screen = ScreenModel(6, 12);
  show.FillHalves(1, 2);
  show.Encode();
  EXPECT_EQ(show.Screen.TotalWrites(), 6 * 2);
  EXPECT_EQ(show.Screen.Half(0, 0, true), Black);
  EXPECT_EQ(show.Screen.Half(5, 5, true), Red);
}

TEST(FrameEncoder, In256ColoursSendsTheNearestCubeOrGreyEntry) {
  EncodedShow show(ColorDepth::Palette256);
  show.FillHalves(1, 2);
  const std::string bytes = show.Encode();
  EXPECT_NE(bytes.find(";5;196"), std::string::npos) << bytes;
  EXPECT_EQ(show.Screen.Half(0, 4, false), 21u);
  EXPECT_EQ(show.Screen.Half(0, 0, true), 16u);  // black margins
}

TEST(FrameEncoder, AColourIsSentOnceForAllItsCellsAndEachFrameIsMarked) {
  EncodedShow show;
  show.SetColor(3, 0, 63, 0);
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      // Columns in red, green and blue by turns, a third of the picture each: three colours,
      // each in every row.
      (*show.Pixels)[size_t(y * ScreenWidth + x)] = uint8_t(1 + (x * 3 / ScreenWidth + y / 40) % 3);
    }
  }
  const std::string bytes = show.Encode();
  EXPECT_EQ(Count(bytes, "255;0;0"), 1u) << bytes;
  EXPECT_EQ(Count(bytes, "0;255;0"), 1u) << bytes;
  EXPECT_EQ(bytes.substr(0, 8), "\x1b[?2026h");
  EXPECT_EQ(bytes.substr(bytes.size() - 8), "\x1b[?2026l");
}

// Frames of noise under changing palettes: after each, every cell shows exactly its halves. The
// picture spans the terminal's width, so cursor moves start from the last column too.
TEST(FrameEncoder, TheScreenShowsEveryFrameWhateverChanged) {
  for (const ColorDepth depth : {ColorDepth::TrueColor, ColorDepth::Palette256}) {
    EncodedShow show(depth, 160, 60);
    uint32_t seed = 12345;
    const auto next = [&seed] {
      seed = seed * 1103515245 + 12345;
      return seed >> 16;
    };
    for (int frame = 0; frame < 12; ++frame) {
      for (uint8_t& pixel : *show.Pixels) pixel = next() % 23 < 15 ? 0 : uint8_t(next() % 6);
      for (uint8_t index = 1; index < 6; ++index) {
        if (next() % 3 == 0) show.SetColor(index, uint8_t(next() % 64), uint8_t(next() % 64), uint8_t(next() % 64));
      }
      show.Encode();
      std::vector<uint8_t> halves;
      CellSampler(show.Layout).Sample(*show.Pixels, show.Colors, halves);
      const auto codes = ColorCodeTable(depth).Update(ColoursOf(show.Colors));
      for (int row = 0; row < show.Layout.Rows; ++row) {
        for (int column = 0; column < show.Layout.Columns; ++column) {
          const size_t upper = size_t(row * 2 * show.Layout.Columns + column);
          const int screenRow = show.Layout.Top + row, screenColumn = show.Layout.Left + column;
          ASSERT_EQ(show.Screen.Half(screenColumn, screenRow, true), codes[halves[upper]])
              << "frame " << frame << " cell " << column << "," << row;
          ASSERT_EQ(show.Screen.Half(screenColumn, screenRow, false),
                    codes[halves[upper + size_t(show.Layout.Columns)]])
              << "frame " << frame << " cell " << column << "," << row;
        }
      }
    }
  }
}

// A board's terminal: 16 colours, code page 437, the picture over the whole screen, so that its
// last cell is the screen's. After each frame of noise every cell shows the look chosen for its
// halves; nothing is written past the last column or scrolls, no colour is outside the 16, and
// without iCE colours no background is bright. Where the clear leaves black cells, they are not
// sent again.
TEST(FrameEncoder, OnABoardsTerminalEveryFrameShowsIn16ColoursWithoutScrolling) {
  for (const bool ice : {false, true}) {
    const CellLayout layout{16, 6, 0, 0};
    const CellWriting writing{Charset::Cp437, ice, !ice};
    FrameEncoder encoder(ColorDepth::Ansi16, layout, writing);
    ScreenModel screen(16, 6, true);
    auto pixels = std::make_unique<Picture>();
    Dac colors{};
    uint32_t seed = 777;
    const auto next = [&seed] {
      seed = seed * 1103515245 + 12345;
      return seed >> 16;
    };
    for (int frame = 0; frame < 20; ++frame) {
      for (uint8_t& pixel : *pixels) pixel = next() % 5 < 3 ? 0 : uint8_t(next() % 8);
      for (size_t i = 3; i < 8 * 3; ++i) {
        if (next() % 4 == 0) colors[i] = uint8_t(next() % 64);
      }
      std::string bytes;
      encoder.Encode(*pixels, colors, bytes);
      screen.Apply(bytes);
      ASSERT_EQ(bytes.find("\x1b[?2026"), std::string::npos);
      ASSERT_EQ(bytes.find(char(0xE2)), std::string::npos) << "UTF-8 on a code page 437 screen";
      if (!ice) {
        ASSERT_EQ(bytes.find("[5;"), std::string::npos) << "a bright background";
        ASSERT_EQ(bytes.find(";5;"), std::string::npos) << "a bright background";
      }
      std::vector<uint8_t> halves;
      CellSampler(layout).Sample(*pixels, colors, halves);
      const ColourTable rgb = ColoursOf(colors);
      for (int row = 0; row < layout.Rows; ++row) {
        for (int column = 0; column < layout.Columns; ++column) {
          const size_t upper = size_t(row * 2 * layout.Columns + column);
          const CellLook want = Ansi16Look(rgb[halves[upper]], rgb[halves[upper + 16]], ice);
          const ScreenModel::Cell& cell = screen.At(column, row);
          ASSERT_EQ(SeenColours({cell.Upper, cell.Lower}), SeenColours(want))
              << "ice " << ice << " frame " << frame << " cell " << column << "," << row;
        }
      }
    }
  }
}

// The 16-colour look of two halves is never further from them than each half in its nearest
// colour, and without iCE colours it always has a plain colour to be the background.
TEST(Ansi16Look, NoFurtherThanTheNearestColoursAndShadesMixThem) {
  const auto distance = [](Rgb a, Rgb b) {
    return (a.R - b.R) * (a.R - b.R) + (a.G - b.G) * (a.G - b.G) + (a.B - b.B) * (a.B - b.B);
  };
  const auto nearest = [&](Rgb c) {
    Rgb best = Ansi16Colours[0];
    for (const Rgb option : Ansi16Colours) {
      if (distance(c, option) < distance(c, best)) best = option;
    }
    return best;
  };
  uint32_t seed = 99;
  const auto next = [&seed] {
    seed = seed * 1103515245 + 12345;
    return uint8_t(seed >> 16);
  };
  for (int n = 0; n < 3000; ++n) {
    const Rgb upper{next(), next(), next()};
    const Rgb lower = n % 3 ? upper : Rgb{next(), next(), next()};
    const CellLook ice = Ansi16Look(upper, lower, true);
    const std::array<Rgb, 2> seen = SeenColours(ice);
    ASSERT_LE(distance(upper, seen[0]) + distance(lower, seen[1]),
              distance(upper, nearest(upper)) + distance(lower, nearest(lower)));
    const CellLook plain = Ansi16Look(upper, lower, false);
    const ColorCode over = plain.Upper & ColorCodeMask;
    ASSERT_TRUE(over < FirstBrightColor || plain.Lower < FirstBrightColor || plain.Upper == plain.Lower);
  }
  // A grey between two of the 16 is a shade of them; the 16 themselves are solid.
  const CellLook grey = Ansi16Look({128, 128, 128}, {128, 128, 128}, true);
  EXPECT_NE(DensityOf(grey), 0);
  EXPECT_EQ(SeenColours(grey)[0], (Rgb{128, 128, 128}));
  EXPECT_EQ(Ansi16Look({170, 0, 0}, {170, 0, 0}, false), (CellLook{1, 1}));
  EXPECT_EQ(Ansi16Look({255, 255, 85}, {0, 0, 170}, true), (CellLook{11, 4}));
}

TEST(FrameEncoder, SixteenColoursAreSgrCodesWithBoldAndBlinkForTheBrightOnes) {
  const CellLayout layout{2, 1, 0, 0};
  FrameEncoder encoder(ColorDepth::Ansi16, layout, {Charset::Cp437, true});
  Dac colors{};
  const auto set = [&colors](uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    colors[index * 3] = r, colors[index * 3 + 1] = g, colors[index * 3 + 2] = b;
  };
  set(1, 63, 63, 21);  // yellow
  set(2, 0, 0, 42);    // blue
  auto pixels = std::make_unique<Picture>();
  for (int y = 0; y < ScreenHeight; ++y) {
    std::fill_n(pixels->begin() + y * ScreenWidth, ScreenWidth, y < 100 ? 1 : 2);
  }
  std::string bytes;
  encoder.Encode(*pixels, colors, bytes);
  EXPECT_EQ(bytes, "\x1b[0m\x1b[40m\x1b[2J\x1b[1;33;44m\x1b[H\xDF\x1b[D\xDF\x1b[D\x1b[@\x1b[s\xDF");
  set(1, 63, 63, 63);  // white over yellow: the bold yellow stays, blink is set
  set(2, 63, 63, 21);
  bytes.clear();
  encoder.Encode(*pixels, colors, bytes);
  EXPECT_NE(bytes.find("\x1b[5;47m"), std::string::npos) << bytes;
  set(1, 42, 0, 0);  // red over blue: bold and blink are reset
  set(2, 0, 0, 42);
  bytes.clear();
  encoder.Encode(*pixels, colors, bytes);
  EXPECT_NE(bytes.find("\x1b[0;34;41m"), std::string::npos) << bytes;
}

TEST(TextFor, CodePage437WithCarriageReturns) {
  EXPECT_EQ(TextFor(Charset::Utf8, "Grüße\n"), "Grüße\n");
  EXPECT_EQ(TextFor(Charset::Cp437, "Grüße, ça va\n^C\n"), "Gr\x81\xE1" "e, \x87" "a va\r\n^C\r\n");
  EXPECT_EQ(TextFor(Charset::Cp437, "\u2591\u00A0\u20AC"), "\xB0\xFF?") << "the euro has no code";
}

// The palette's own colours map to themselves; dark tints keep their hue where plain RGB
// distance turned them grey (48,0,0 went to grey 233).
TEST(NearestXterm256, PicksTheEntryNearestToTheEyeAndKeepsDarkTints) {
  struct Case {
    uint8_t R, G, B, Index;
  };
  const Case cases[] = {
      {0, 0, 0, 16},        {255, 255, 255, 231}, {255, 0, 0, 196},  {95, 135, 175, 67},
      {128, 128, 128, 244}, {8, 8, 8, 232},       {238, 238, 238, 255}, {48, 0, 0, 52},
      {0, 0, 65, 17},       {115, 155, 235, 111}, {60, 20, 20, 235},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestXterm256(c.R, c.G, c.B), c.Index) << int(c.R) << "," << int(c.G) << "," << int(c.B);
  }
}

}  // namespace
}  // namespace kepl
