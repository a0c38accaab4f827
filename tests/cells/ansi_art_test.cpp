/*
 * Checks the ANSI art output: the SAUCE record field by field, then a still and an animation by
 * replaying their bytes on a model of a terminal. Bands supplies the pictures and palette, the art
 * code turns them into bytes, ScreenModel applies those, and ExpectShows compares the cells with
 * looks worked out afresh from the picture. The drawing tests therefore pin what is seen, not the
 * exact escape codes.
 */
#include "cells/ansi_art.h"

#include <gtest/gtest.h>

#include <memory>

#include "frontends/terminal/screen_model.h"

namespace kepl {
namespace {

// Reads a little-endian number of up to four bytes, last byte first: E1 10 00 00 gives 0x10E1, or
// 4321. The cast to uint8_t keeps a byte such as E1 from being sign-extended where char is signed.
uint32_t Little(std::string_view bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = size; i-- > 0;) value = value << 8 | uint8_t(bytes[at + i]);
  return value;
}

TEST(Sauce, TheRecordsFieldsWhereBoardsReadThem) {
  const std::string record = SauceRecord(ArtKind::Animation, "KEPL", "20240229", 4321);
  ASSERT_EQ(record.size(), 129u);
  EXPECT_EQ(record[0], '\x1a');
  // Dropping the leading 0x1A makes the offsets below count from the start of the 128-byte record.
  const std::string_view sauce = std::string_view(record).substr(1);
  EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
  EXPECT_EQ(sauce.substr(7, 35), "KEPL" + std::string(31, ' '));
  EXPECT_EQ(sauce.substr(82, 8), "20240229");
  EXPECT_EQ(Little(sauce, 90, 4), 4321u);
  EXPECT_EQ(sauce[94], 1) << "character art";
  EXPECT_EQ(sauce[95], 2) << "an ANSImation";
  EXPECT_EQ(Little(sauce, 96, 2), 80u);
  EXPECT_EQ(Little(sauce, 98, 2), 25u);
  EXPECT_EQ(sauce[104], 0) << "no comment lines";
  EXPECT_EQ(sauce[105], 3) << "iCE colours, 8-pixel letters";
  EXPECT_EQ(sauce.substr(106, 22), std::string("IBM VGA") + std::string(15, '\0'));
  // Offset 8 here is the title's offset 7 plus the 0x1A byte; 50 letters are cut to the field's
  // 35.
  EXPECT_EQ(SauceRecord(ArtKind::Still, std::string(50, 'W'), "19700101", 0).substr(8, 35),
            std::string(35, 'W'));
  EXPECT_EQ(SauceDate(0), "19700101");
  EXPECT_EQ(SauceDate(1700000000), "20231114");
}

// A picture of colour bands moving down a pixel row each frame.
struct Bands {
  Bands() {
    // Entry 0 stays black. Entry 1 is (9, 54, 40) and entry 7 is (63, 0, 40), so the components
    // keep within the DAC's 0..63.
    for (uint8_t i = 1; i < 8; ++i) {
      colors[i * 3] = uint8_t(i * 9), colors[i * 3 + 1] = uint8_t(63 - i * 9), colors[i * 3 + 2] = 40;
    }
  }
  // Refills one buffer and returns a reference to it, so the next call overwrites the earlier
  // picture. Bands are nine rows high: at frame 3, rows 0 to 5 hold entry 0 and row 6 begins entry
  // 1.
  const Picture& At(uint64_t frame) {
    for (int y = 0; y < ScreenHeight; ++y) {
      std::fill_n(pixels->begin() + y * ScreenWidth, ScreenWidth, uint8_t((y + frame) / 9 % 8));
    }
    return *pixels;
  }
  std::unique_ptr<Picture> pixels = std::make_unique<Picture>();
  Dac colors{};
};

void ExpectShows(const testing::ScreenModel& screen, const Picture& picture, const Dac& dac) {
  std::vector<uint8_t> halves;
  CellSampler(ArtLayout).Sample(picture, dac, halves);
  const ColourTable rgb = ColoursOf(dac);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      // Each text row takes two rows of 80 halves: for row 2, column 5 the upper half is 325 and
      // the lower 405.
      const size_t upper = size_t(row * 160 + column);
      const CellLook want = Ansi16Look(rgb[halves[upper]], rgb[halves[upper + 80]], true);
      const testing::ScreenModel::Cell& cell = screen.At(column, row);
      ASSERT_EQ(SeenColours({cell.Upper, cell.Lower}), SeenColours(want)) << column << "," << row;
    }
  }
}

TEST(AnsiStill, EveryCellOfTheFrameInCodePage437) {
  Bands bands;
  const std::string still = AnsiStill(bands.At(3), bands.colors);
  // E2 is the first byte of a half block in UTF-8.
  EXPECT_EQ(still.find('\xe2'), std::string::npos);
  EXPECT_TRUE(still.ends_with("\x1b[0m"));
  testing::ScreenModel screen(80, 25, true);
  screen.Apply(still);
  ExpectShows(screen, bands.At(3), bands.colors);
  EXPECT_GT(screen.At(0, 24).Writes, 0) << "the last row is written, so the art is 25 rows";
}

// At 115200 baud a line carries 11520 bytes a second: frames that do not fit are left out, a
// quiet stretch is filled, and the bytes keep to the line's time; the last frame is shown.
TEST(Ansimation, TheFramesALineCarriesAtTheShowsPace) {
  Bands bands;
  Ansimation art(115200);
  std::string bytes;
  uint64_t written = 0;
  for (uint64_t frame = 1; frame <= 140; ++frame) {
    const size_t before = bytes.size();
    // The picture changes up to frame 70 and then stands still for 70 more.
    art.Frame(frame, bands.At(std::min<uint64_t>(frame, 70)), bands.colors, bytes);
    if (frame <= 70 && bytes.size() > before) ++written;
  }
  EXPECT_EQ(art.Bytes(), bytes.size());
  EXPECT_LT(written, 30u) << "frames are left out";
  EXPECT_GT(written, 3u);
  // Frames 1 to 140 span 139 intervals, which makes 22875 bytes.
  const size_t due = 139 * 11520 / 70;
  EXPECT_LE(bytes.size(), due) << "the quiet second is filled to its time, and no further";
  // The filler is six bytes long, so less than one filler may be missing.
  EXPECT_GT(bytes.size(), due - 6);
  std::string shown;
  // Cuts out the fillers, which save and restore the cursor and draw nothing.
  for (size_t at = 0; at < bytes.size();) {
    const size_t filler = bytes.find("\x1b[s\x1b[u", at);
    shown.append(bytes, at, std::min(filler, bytes.size()) - at);
    at = filler == std::string::npos ? bytes.size() : filler + 6;
  }
  testing::ScreenModel screen(80, 25, true);
  screen.Apply(shown);
  ExpectShows(screen, bands.At(70), bands.colors);  // caught up in the quiet second
}

}  // namespace
}  // namespace kepl
