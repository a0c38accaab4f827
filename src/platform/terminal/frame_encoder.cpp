/*
 * Turns pictures into escape sequences by comparing each cell's two colours with those last sent.
 * For a changed cell Encode moves the cursor, sets the colours and appends one character. The
 * members mirror the terminal's cursor, colours and cells, so the appended bytes must reach it
 * complete and in order; after a loss, SetLayout makes the next frame start over.
 */
#include "platform/terminal/frame_encoder.h"

#include <charconv>

namespace kepl {
namespace {

// Never a colour code: true colour codes fit 24 bits, palette codes 8.
constexpr ColorCode Unknown = 0xFFFFFFFF;
constexpr std::string_view UpperHalfBlock = "\u2580";

void AppendNumber(uint32_t value, std::string& out) {
  // Ten digits hold the largest uint32_t, 4294967295.
  char digits[10];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace

FrameEncoder::FrameEncoder(ColorDepth depth, const CellLayout& layout)
    : depth_(depth), layout_(layout), sampler_(layout) {
  SetLayout(layout);
}

void FrameEncoder::SetLayout(const CellLayout& layout) {
  layout_ = layout;
  sampler_ = CellSampler(layout);
  // Two entries per cell, one for each half. Unknown equals no colour code, so the next frame
  // finds every cell changed.
  shown_.assign(size_t(layout.Columns) * size_t(layout.Rows) * 2, Unknown);
  clearPending_ = true;
}

void FrameEncoder::Encode(const Picture& picture, const Dac& dac, std::string& out) {
  if (clearPending_) ClearScreen(out);
  // Comparison is by colour code rather than palette index, so a palette change alone also redraws
  // the cells it affects.
  const auto codes = ColorCodes(ColoursOf(dac), depth_);
  sampler_.Sample(picture, dac, halves_);
  const size_t columns = size_t(layout_.Columns);
  for (int row = 0; row < layout_.Rows; ++row) {
    for (size_t column = 0; column < columns; ++column) {
      // Half rows lie one after another: with 80 columns, column 5 of row 2 has its upper half at
      // 325 and its lower at 405.
      const size_t upper = size_t(row) * 2 * columns + column;
      const size_t lower = upper + columns;
      const ColorCode top = codes[halves_[upper]];
      const ColorCode bottom = codes[halves_[lower]];
      if (shown_[upper] == top && shown_[lower] == bottom) continue;
      shown_[upper] = top;
      shown_[lower] = bottom;
      MoveTo(layout_.Left + int(column), layout_.Top + row, out);
      SetColors(top, bottom, top != bottom, out);
      if (top == bottom) {
        out += ' ';
      } else {
        out += UpperHalfBlock;
      }
      // Printing a character moves the terminal's cursor one cell right, so a changed neighbour
      // needs no move.
      ++cursorColumn_;
    }
  }
}

// The margins around the picture are cleared to black rather than to the terminal's own
// background, as the screen around a picture would be.
void FrameEncoder::ClearScreen(std::string& out) {
  out += "\x1b[0m";
  foreground_ = Unknown;
  background_ = Unknown;
  // The background must be set before the erase, because terminals with background colour erase
  // fill the cleared cells with it.
  SetColors(Unknown, ColorCodeOf(0, 0, 0, depth_), false, out);
  out += "\x1b[2J";
  // An unknown position makes the next MoveTo send an absolute one.
  cursorColumn_ = cursorRow_ = -1;
  clearPending_ = false;
}

void FrameEncoder::MoveTo(int column, int row, std::string& out) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  out += "\x1b[";
  // Moving right within a row is sent as a relative step: column 10 to 15 gives 5C, and a single
  // step just C. Other moves are absolute and count from one.
  if (row == cursorRow_ && column > cursorColumn_) {
    if (column - cursorColumn_ > 1) AppendNumber(uint32_t(column - cursorColumn_), out);
    out += 'C';
  } else {
    AppendNumber(uint32_t(row + 1), out);
    out += ';';
    AppendNumber(uint32_t(column + 1), out);
    out += 'H';
  }
  cursorColumn_ = column;
  cursorRow_ = row;
}

void FrameEncoder::SetColors(ColorCode foreground, ColorCode background, bool needForeground,
                             std::string& out) {
  const bool sendForeground = needForeground && foreground != foreground_;
  const bool sendBackground = background != background_;
  if (!sendForeground && !sendBackground) return;
  out += "\x1b[";
  if (sendForeground) AppendColor(true, foreground, out);
  if (sendForeground && sendBackground) out += ';';
  if (sendBackground) AppendColor(false, background, out);
  out += 'm';
  // A foreground that was not sent must not be recorded, or a later cell that needs it would go
  // out in the wrong colour.
  if (sendForeground) foreground_ = foreground;
  background_ = background;
}

void FrameEncoder::AppendColor(bool foreground, ColorCode code, std::string& out) const {
  out += foreground ? "38;" : "48;";
  if (depth_ == ColorDepth::Palette256) {
    out += "5;";
    AppendNumber(code, out);
    return;
  }
  out += "2;";
  // Code 0xFF8000 goes out as 255;128;0.
  AppendNumber(code >> 16, out);
  out += ';';
  AppendNumber(code >> 8 & 0xFF, out);
  out += ';';
  AppendNumber(code & 0xFF, out);
}

}  // namespace kepl
