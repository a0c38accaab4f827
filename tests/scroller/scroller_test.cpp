/*
 * Runs the scroller frame by frame over synthetic fonts and compares its strip and the picture
 * with computed colours. Each frame shifts two glyph columns in at the right of the strip and adds
 * the strip onto the picture from row 192 down, one column further left. The strip, bit position
 * and message index carry over between frames, while the picture is the caller's to clear. Font
 * and message have to be loaded before the first frame.
 */
#include "scroller/scroller.h"

#include <gtest/gtest.h>

#include "scroller/message.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace kepl {
namespace {

using testing::TempDir;
using testing::TestPlatform;

constexpr int Row192 = 192 * ScreenWidth;

// A scroller as start-up leaves it, over the given font.
Scroller Loaded(const std::array<uint8_t, FontSize>& font) {
  Scroller scroller;
  TempDir dir;
  // The size is passed along because font bytes may be zero. The directory and the platform are
  // gone once this returns, so the scroller has to keep whatever it needs from the file.
  TestPlatform platform(1, std::nullopt, dir.Write("font.dat", {reinterpret_cast<const char*>(font.data()), font.size()}));
  scroller.LoadFontAndMessage(platform, ScrollerMessage());
  return scroller;
}

std::array<uint8_t, FontSize> FilledFont(uint8_t value) {
  std::array<uint8_t, FontSize> font;
  font.fill(value);
  return font;
}

TEST(Scroller, TheMessageAndWhereItStarts) {
  const Scroller scroller = Loaded(FilledFont(0));
  EXPECT_EQ(scroller.MessageLength, 255);
  EXPECT_EQ(scroller.MessageIndex, 2);
  const std::string_view m = scroller.Message;
  ASSERT_EQ(m.size(), 255u);
  struct Piece {
    size_t position;  // counted from 1
    std::string_view text;
  };
  for (const Piece p : {Piece{1, "    * The Vanmoor *  Sysop:Brindlex   < "}, Piece{41, "(555)555-0199 >    "},
                        Piece{60, "Art Packs, KePL stuff..        *"}, Piece{198, "Loader by Velvet Cobra of KePL "}}) {
    EXPECT_EQ(m.substr(p.position - 1, p.text.size()), p.text) << p.position;
  }
  // substr counts from 0: the advert fills 4 to 81 and returns at 90 to 167, 29 spaces follow up
  // to 196, and the credit starts at 197, position 198 above.
  EXPECT_EQ(m.substr(90, 78), m.substr(4, 78));  // the advert again, character for character
  EXPECT_EQ(m.substr(168, 29), std::string(29, ' '));
  EXPECT_EQ(m.substr(227, 28), std::string(28, ' '));
}

TEST(Scroller, TheFirstFrameEmitsTwoColumnsOfTheSecondCharacter) {
  Scroller scroller = Loaded(FilledFont(0xFE));
  Picture buffer{};
  scroller.ScrollStrip(buffer);
  for (int r = 0; r < StripRows; ++r) {
    const int row = r * ScreenWidth;
    EXPECT_EQ(scroller.Strip[row + 318], 130 - 16 * r) << r;  // bit 7, first step's colours
    EXPECT_EQ(scroller.Strip[row + 319], 140 - 16 * r) << r;  // bit 6, second step's
    EXPECT_EQ(buffer[Row192 + r * ScreenWidth + 317], 130 - 16 * r) << r;
    for (int column = 0; column < 318; ++column) ASSERT_EQ(scroller.Strip[row + column], 0);
  }
  // Counting over the whole picture shows that the second step's column, at 319 in the strip, is
  // not drawn yet.
  int added = 0;
  for (const uint8_t b : buffer) added += b != 0;
  EXPECT_EQ(added, StripRows);
  EXPECT_EQ(scroller.BitPosition, 2);
}

// A cell's top row shows the last glyph row of the code before, and bit 0 never shows.
TEST(Scroller, WhichGlyphBitsReachTheScreen) {
  struct Case {
    const char* what;
    int byte;  // the font byte that is set, to 0xFF
    std::array<bool, StripRows> rowsLit;
  };
  // Cell row r reads font byte 8 * code + r - 1: for a space, row 0 reads byte 255, which belongs
  // to code 31, and row 1 reads byte 256. Rows left out of the braces are false.
  const Case cases[] = {
      {"row 7 of code 31 lights the top row of a space", 8 * 31 + 7, {true}},
      {"row 7 of a space itself shows nowhere in it", 8 * 32 + 7, {}},
      {"row 0 of a space is its second row", 8 * 32 + 0, {false, true}},
  };
  for (const Case& c : cases) {
    auto font = FilledFont(0);
    font[c.byte] = 0xFF;
    Scroller scroller = Loaded(font);
    Picture buffer{};
    scroller.ScrollStrip(buffer);  // character 2 is a space
    for (int r = 0; r < StripRows; ++r) {
      EXPECT_EQ(scroller.Strip[r * ScreenWidth + 319] != 0, c.rowsLit[r]) << c.what << ", row " << r;
    }
  }
  Scroller onlyBitZero = Loaded(FilledFont(0x01));
  for (int frame = 0; frame < 40; ++frame) {
    Picture buffer{};
    onlyBitZero.ScrollStrip(buffer);
    ASSERT_EQ(buffer, Picture{}) << frame;
  }
}

TEST(Scroller, TheStripIsAddedOntoWhatTheFrameHolds) {
  Picture withStar{};
  withStar[Row192 + 317] = 200;
  Scroller scroller = Loaded(FilledFont(0xFE));
  scroller.ScrollStrip(withStar);
  // Bytes add modulo 256: 330 becomes 74.
  EXPECT_EQ(withStar[Row192 + 317], uint8_t(200 + 130));
}

TEST(Scroller, ItCoversColumns0To317WithOddColumnsInFirstStepColours) {
  Scroller scroller = Loaded(FilledFont(0xFE));
  Picture buffer{};
  for (int frame = 1; frame <= 200; ++frame) {
    buffer.fill(0);
    scroller.ScrollStrip(buffer);
  }
  EXPECT_EQ(buffer[Row192 - 1], 0);  // the last pixel of row 191
  for (int r = 0; r < StripRows; ++r) {
    const int row = Row192 + r * ScreenWidth;
    for (int column = 0; column < ScreenWidth; ++column) {
      const uint8_t pixel = buffer[row + column];
      // Columns move left by two per frame, so first-step columns stay odd. The column for bit 0
      // is blank, hence only non-zero pixels are compared.
      const int expected = column >= 318 ? 0 : (column % 2 ? 130 : 140) - 16 * r;
      if (pixel != 0) {
        ASSERT_EQ(pixel, expected) << "row " << r << " column " << column;
      }
    }
    EXPECT_NE(buffer[row + 0], 0);  // the whole width is in use by frame 160
    EXPECT_NE(buffer[row + 317], 0);
  }
}

TEST(Scroller, ANewCharacterEveryFourFrames) {
  Scroller scroller = Loaded(FilledFont(0));
  Picture buffer{};
  for (int frame = 1; frame <= 12; ++frame) {
    scroller.ScrollStrip(buffer);
    // Two bits per frame use up a glyph's eight in four frames: the index is 2 through frame 3, 3
    // from frame 4 and 5 at frame 12.
    EXPECT_EQ(scroller.MessageIndex, 2 + frame / 4) << frame;
  }
}

}  // namespace
}  // namespace kepl
