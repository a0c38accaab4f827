#include "frontends/terminal/frame_encoder.h"

#include <algorithm>
#include <cstdlib>

#include "frontends/terminal/control_sequences.h"

namespace kepl {
namespace {

// Never a colour code: true colour codes fit 24 bits, palette codes 8.
constexpr ColorCode Unknown = 0xFFFFFFFF;
constexpr std::string_view UpperHalfBlock = "\u2580";
constexpr std::string_view LowerHalfBlock = "\u2584";
constexpr std::string_view FullBlock = "\u2588";
constexpr size_t Never = std::string::npos;

}  // namespace

FrameEncoder::FrameEncoder(ColorDepth depth, const CellLayout& layout)
    : depth_(depth), layout_(layout), sampler_(layout), codes_(depth) {
  SetLayout(layout);
}

void FrameEncoder::SetLayout(const CellLayout& layout) {
  layout_ = layout;
  sampler_ = CellSampler(layout);
  shown_.assign(size_t(layout.Columns) * size_t(layout.Rows), Halves{Unknown, Unknown});
  clearPending_ = true;
}

void FrameEncoder::Encode(const Picture& picture, const Dac& dac, std::string& out) {
  const size_t start = out.size();
  if (clearPending_) ClearScreen(out);
  const auto& codes = codes_.Update(ColoursOf(dac));
  sampler_.Sample(picture, dac, halves_);
  const size_t columns = size_t(layout_.Columns);
  wanted_.resize(shown_.size());
  for (size_t row = 0; row < size_t(layout_.Rows); ++row) {
    for (size_t column = 0; column < columns; ++column) {
      const size_t upper = row * 2 * columns + column;
      wanted_[row * columns + column] = {codes[halves_[upper]], codes[halves_[upper + columns]]};
    }
  }
  strokes_.clear();
  for (size_t cell = 0; cell < wanted_.size(); ++cell) {
    if (wanted_[cell] != shown_[cell]) strokes_.push_back({StrokeKey(wanted_[cell]), uint32_t(cell)});
  }
  std::sort(strokes_.begin(), strokes_.end());
  for (const Stroke& stroke : strokes_) {
    if (wanted_[stroke.Cell] == shown_[stroke.Cell]) continue;  // written on the way already
    const auto foreground = ColorCode(stroke.Key & 0xFFFFFFFF);
    SetColors(foreground == Unknown ? foreground_ : foreground, ColorCode(stroke.Key >> 32), out);
    WriteCell(int(stroke.Cell % columns), int(stroke.Cell / columns), out);
  }
  if (out.size() == start) return;
  out.insert(start, BeginFrame);
  out += EndFrame;
}

// The colours a cell is drawn in, background first: a uniform cell is a space on its colour,
// a cell half black a half block in black on its other colour, any other an upper half on the
// background above a lower half block in the foreground. Cells under the same key are drawn one
// after the other, so the colour codes are sent once for all of them.
uint64_t FrameEncoder::StrokeKey(Halves cell) const {
  const ColorCode black = ColorCodeOf(0, 0, 0, depth_);
  if (cell.Upper == cell.Lower) return uint64_t(cell.Upper) << 32 | (cell.Upper == black ? Unknown : black);
  if (cell.Lower == black) return uint64_t(cell.Upper) << 32 | black;
  if (cell.Upper == black) return uint64_t(cell.Lower) << 32 | black;
  return uint64_t(cell.Upper) << 32 | cell.Lower;
}

// Writes the cell in the current colours, and with it the changed cells on either side that
// show in them too. The cursor gets there by writing the cells between it and them again where
// they show in these colours and that is shorter than a cursor move.
void FrameEncoder::WriteCell(int column, int row, std::string& out) {
  const size_t rowStart = size_t(row) * size_t(layout_.Columns);
  const auto comesAlong = [&](int at) {
    const size_t cell = rowStart + size_t(at);
    return wanted_[cell] != shown_[cell] && !GlyphFor(wanted_[cell]).empty();
  };
  const int screenRow = layout_.Top + row;
  const int from = cursorColumn_ - layout_.Left;
  const bool onThisRow = cursorRow_ == screenRow && from >= 0 && from <= column;
  int first = column;
  while (first > (onThisRow ? from : 0) && comesAlong(first - 1)) --first;
  if (onThisRow && RewriteCost(rowStart, from, first) <= MoveCost(layout_.Left + first, screenRow)) {
    first = from;
  }
  MoveTo(layout_.Left + first, screenRow, out);
  for (int at = first; at <= column; ++at) Put(rowStart + size_t(at), out);
  for (int at = column + 1; at < layout_.Columns && comesAlong(at); ++at) Put(rowStart + size_t(at), out);
}

std::string_view FrameEncoder::GlyphFor(Halves cell) const {
  if (cell.Upper == cell.Lower && cell.Upper == background_) return " ";
  if (cell.Upper == cell.Lower && cell.Upper == foreground_) return FullBlock;
  if (cell.Upper == foreground_ && cell.Lower == background_) return UpperHalfBlock;
  if (cell.Upper == background_ && cell.Lower == foreground_) return LowerHalfBlock;
  return {};
}

size_t FrameEncoder::RewriteCost(size_t rowStart, int from, int to) const {
  size_t bytes = 0;
  for (int column = from; column < to; ++column) {
    const size_t cell = rowStart + size_t(column);
    const std::string_view glyph = GlyphFor(wanted_[cell]);
    if (glyph.empty()) return Never;
    if (wanted_[cell] == shown_[cell]) bytes += glyph.size();  // a changed one is sent anyway
  }
  return bytes;
}

void FrameEncoder::Put(size_t cell, std::string& out) {
  out += GlyphFor(wanted_[cell]);
  shown_[cell] = wanted_[cell];
  ++cursorColumn_;
}

// The margins around the picture are cleared to black rather than to the terminal's own
// background, as the screen around a picture would be.
void FrameEncoder::ClearScreen(std::string& out) {
  out += "\x1b[0m";
  foreground_ = Unknown;
  background_ = Unknown;
  SetColors(Unknown, ColorCodeOf(0, 0, 0, depth_), out);
  out += "\x1b[2J";
  cursorColumn_ = cursorRow_ = -1;
  clearPending_ = false;
}

void FrameEncoder::MoveTo(int column, int row, std::string& out) {
  AppendMove(column, row, out);
  cursorColumn_ = column;
  cursorRow_ = row;
}

size_t FrameEncoder::MoveCost(int column, int row) {
  move_.clear();
  AppendMove(column, row, move_);
  return move_.size();
}

// The shortest way from the cursor: row and column at once; or up or down by rows (or by line
// feeds, which may or may not return the carriage, so the column is set after them; the cursor
// is above the picture's last row then, so nothing scrolls), then left or right or to the
// column.
void FrameEncoder::AppendMove(int column, int row, std::string& out) const {
  if (row == cursorRow_ && column == cursorColumn_) return;
  const auto control = [](std::string& text, int count, char final) {
    text += "\x1b[";
    if (count != 1) AppendNumber(uint32_t(count), text);
    text += final;
  };
  std::string best = "\x1b[";
  if (row > 0) AppendNumber(uint32_t(row + 1), best);
  if (column > 0) {
    best += ';';
    AppendNumber(uint32_t(column + 1), best);
  }
  best += 'H';
  if (cursorRow_ >= 0 && cursorColumn_ >= 0) {
    const int down = row - cursorRow_;
    std::string vertical;
    if (down > 0) control(vertical, down, 'B');
    if (down < 0) control(vertical, -down, 'A');
    std::string absolute;
    control(absolute, column + 1, 'G');
    // Past the picture's last column the cursor may still stand on it, waiting to wrap, so
    // only an absolute column is sure then.
    std::string horizontal = absolute;
    if (cursorColumn_ < layout_.Left + layout_.Columns && column != cursorColumn_) {
      std::string relative;
      control(relative, std::abs(column - cursorColumn_), column > cursorColumn_ ? 'C' : 'D');
      if (relative.size() < horizontal.size()) horizontal = relative;
    } else if (column == cursorColumn_) {
      horizontal.clear();
    }
    if (vertical.size() + horizontal.size() < best.size()) best = vertical + horizontal;
    if (down > 0 && down <= 4 && size_t(down) + absolute.size() < best.size()) {
      best = std::string(size_t(down), '\n') + absolute;
    }
  }
  out += best;
}

// One SGR sequence for whatever of the two colours changes.
void FrameEncoder::SetColors(ColorCode foreground, ColorCode background, std::string& out) {
  const bool sendForeground = foreground != foreground_ && foreground != Unknown;
  const bool sendBackground = background != background_;
  if (!sendForeground && !sendBackground) return;
  out += "\x1b[";
  if (sendForeground) AppendColor(true, foreground, out);
  if (sendForeground && sendBackground) out += ';';
  if (sendBackground) AppendColor(false, background, out);
  out += 'm';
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
  AppendNumber(code >> 16, out);
  out += ';';
  AppendNumber(code >> 8 & 0xFF, out);
  out += ';';
  AppendNumber(code & 0xFF, out);
}

}  // namespace kepl
