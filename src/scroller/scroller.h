// The scroller: the font and message, and the eight-row strip that runs the message right to
// left along the bottom of the screen, two columns per frame.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/video.h"

namespace kepl {

class Platform;

inline constexpr int FontSize = 2048;  // 8 rows of 8 bits for each of 256 codes
inline constexpr int StripRows = 8;
inline constexpr int StripSize = StripRows * ScreenWidth;

struct Scroller {
  std::array<uint8_t, FontSize> Font{};
  std::string_view Message;
  uint16_t MessageLength = 0;
  uint16_t MessageIndex = 0;  // 1-based position of the character being emitted
  std::array<uint8_t, StripSize> Strip{};
  uint8_t BitPosition = 0;  // 0 is the cell's blank column, 1..7 glyph bits 7..1

  // Reads the font file, or ends the program through the failure report; the message is held
  // as given.
  void LoadFontAndMessage(Platform& platform, std::string_view message);
  // Two steps: each shifts the strip one column left and feeds in one glyph column; the second
  // adds the strip into the bottom eight rows.
  void ScrollStrip(Picture& backBuffer);
  // After each ScrollStrip: the last position goes back to the first. Character 255 is thus
  // never shown, and a pass is 254 cells.
  void WrapMessage() {
    if (MessageIndex == MessageLength) MessageIndex = 1;
  }

 private:
  void Step(uint8_t colourBase, Picture* backBuffer);
  uint8_t GlyphRow(uint8_t code, int row) const;
};

}  // namespace kepl
