#include "cells/frame_encoder.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "cells/control_sequences.h"
#include "scroller/code_page.h"

namespace kepl {
namespace {

// Never a colour code: true colour codes fit 24 bits, palette codes 8.
constexpr ColorCode Unknown = 0xFFFFFFFF;

// The cells' characters as each charset writes them.
struct Glyphs {
  std::string_view UpperHalf;
  std::string_view LowerHalf;
  std::string_view Full;
  std::array<std::string_view, 3> Shades;  // light, medium, dark: 1 to 3 quarters
};
constexpr Glyphs Utf8Glyphs{"\u2580", "\u2584", "\u2588", {"\u2591", "\u2592", "\u2593"}};
constexpr Glyphs Cp437Glyphs{"\xDF", "\xDC", "\xDB", {"\xB0", "\xB1", "\xB2"}};
const Glyphs& GlyphsOf(Charset letters) {
  return letters == Charset::Cp437 ? Cp437Glyphs : Utf8Glyphs;
}
constexpr size_t Never = std::string::npos;

}  // namespace

std::string TextFor(Charset letters, std::string_view utf8) {
  if (letters == Charset::Utf8) return std::string(utf8);
  std::string text;
  for (Utf8Reader reader(utf8); !reader.AtEnd();) {
    const std::optional<char32_t> c = reader.Next();
    if (!c) return text + '?';  // the texts are checked before: not reached but by a fault
    if (*c == '\n') {
      text += "\r\n";
    } else if (*c < 0x20) {
      text += char(*c);
    } else {
      text += char(CodeOfCharacter(*c).value_or('?'));
    }
  }
  return text;
}

FrameEncoder::FrameEncoder(ColorDepth depth, const CellLayout& layout, CellWriting writing)
    : depth_(depth), layout_(layout), sampler_(layout), codes_(depth) {
  SetWriting(writing);
}

void FrameEncoder::SetWriting(CellWriting writing) {
  writing_ = writing;
  board_ = writing.Letters == Charset::Cp437;
  SetLayout(layout_);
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
  sampler_.Sample(picture, dac, halves_);
  Look(dac);
  const size_t columns = size_t(layout_.Columns);
  strokes_.clear();
  for (size_t cell = 0; cell < wanted_.size(); ++cell) {
    if (wanted_[cell] != shown_[cell]) strokes_.push_back({StrokeKey(wanted_[cell]), uint32_t(cell)});
  }
  std::sort(strokes_.begin(), strokes_.end());
  for (const Stroke& stroke : strokes_) {
    if (wanted_[stroke.Cell] == shown_[stroke.Cell]) continue;  // written on the way already
    UseColors(stroke.Key, out);
    WriteCell(int(stroke.Cell % columns), int(stroke.Cell / columns), out);
  }
  if (out.size() == start || board_) return;
  out.insert(start, BeginFrame);
  out += EndFrame;
}

// What each cell is to show: its halves' colour codes, or in 16 colours its look, worked out
// once for each pair of palette entries that the frame's cells show.
void FrameEncoder::Look(const Dac& dac) {
  const ColourTable colours = ColoursOf(dac);
  const auto& codes = codes_.Update(colours);
  const size_t columns = size_t(layout_.Columns);
  wanted_.resize(shown_.size());
  looks_.clear();
  for (size_t row = 0; row < size_t(layout_.Rows); ++row) {
    for (size_t column = 0; column < columns; ++column) {
      const size_t upper = row * 2 * columns + column;
      const uint8_t top = halves_[upper], bottom = halves_[upper + columns];
      Halves& cell = wanted_[row * columns + column];
      if (depth_ != ColorDepth::Ansi16) {
        cell = {codes[top], codes[bottom]};
        continue;
      }
      const auto [known, fresh] = looks_.try_emplace(uint16_t(top << 8 | bottom));
      if (fresh) known->second = Ansi16Look(colours[top], colours[bottom], writing_.BrightBackgrounds);
      cell = known->second;
    }
  }
}

void FrameEncoder::UseColors(uint64_t key, std::string& out) {
  const auto foreground = ColorCode(key & 0xFFFFFFFF);
  SetColors(foreground == Unknown ? foreground_ : foreground, ColorCode(key >> 32), out);
}

// The colours a cell is drawn in, background first: a uniform cell is a space on its colour,
// a cell half black a half block in black on its other colour, any other an upper half on the
// background above a lower half block in the foreground. Cells under the same key are drawn one
// after the other, so the colour codes are sent once for all of them.
// In 16 colours a shade is its lower colour under its upper one, and a bright background is
// taken by the foreground instead, the glyph turned about, where that is a plain colour or
// the terminal cannot show it: fewer terminals know iCE colours, and their codes are longer.
uint64_t FrameEncoder::StrokeKey(Halves cell) const {
  const ColorCode black = ColorCodeOf(0, 0, 0, depth_);
  uint64_t key = 0;
  if (IsShade(cell)) {
    key = uint64_t(cell.Lower) << 32 | (cell.Upper & ColorCodeMask);
  } else if (cell.Upper == cell.Lower) {
    key = uint64_t(cell.Upper) << 32 | (cell.Upper == black ? Unknown : black);
  } else if (cell.Lower == black) {
    key = uint64_t(cell.Upper) << 32 | black;
  } else if (cell.Upper == black) {
    key = uint64_t(cell.Lower) << 32 | black;
  } else {
    key = uint64_t(cell.Upper) << 32 | cell.Lower;
  }
  const auto background = ColorCode(key >> 32), foreground = ColorCode(key & 0xFFFFFFFF);
  const bool turn = !CanBeBackground(background) ||
                    (depth_ == ColorDepth::Ansi16 && background >= FirstBrightColor &&
                     foreground < FirstBrightColor);
  return turn ? key << 32 | key >> 32 : key;
}

bool FrameEncoder::CanBeBackground(ColorCode code) const {
  return depth_ != ColorDepth::Ansi16 || writing_.BrightBackgrounds || code < FirstBrightColor;
}

bool FrameEncoder::IsShade(Halves cell) const {
  return depth_ == ColorDepth::Ansi16 && DensityOf(cell) != 0;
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
  const Glyphs& glyphs = GlyphsOf(writing_.Letters);
  if (IsShade(cell)) {
    const ColorCode over = cell.Upper & ColorCodeMask;
    const int quarters = DensityOf(cell);
    if (over == foreground_ && cell.Lower == background_) return glyphs.Shades[size_t(quarters - 1)];
    if (over == background_ && cell.Lower == foreground_) return glyphs.Shades[size_t(3 - quarters)];
    return {};
  }
  if (cell.Upper == cell.Lower && cell.Upper == background_) return " ";
  if (cell.Upper == cell.Lower && cell.Upper == foreground_) return glyphs.Full;
  if (cell.Upper == foreground_ && cell.Lower == background_) return glyphs.UpperHalf;
  if (cell.Upper == background_ && cell.Lower == foreground_) return glyphs.LowerHalf;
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
  if (board_ && cell + 1 == wanted_.size() && layout_.Columns > 1) {
    PutLastCell(cell, out);
    return;
  }
  out += GlyphFor(wanted_[cell]);
  shown_[cell] = wanted_[cell];
  ++cursorColumn_;
  // A board's terminal has wrapped to the next row, or has not, if it is not its last column.
  if (board_ && cursorColumn_ == layout_.Left + layout_.Columns) cursorColumn_ = cursorRow_ = -1;
}

// The picture's last cell, written on the cell before it, then moved into place by inserting
// a cell there (ICH): the cursor never stands past the last column, so a board's terminal does
// not scroll. The cell before is written again after, in its own colours. A cursor save, which
// changes nothing, follows the insert: an ANSI viewer that does not know ICH (ansilove) reads
// on to the next final byte it knows, and would take the bytes after as part of the insert.
void FrameEncoder::PutLastCell(size_t cell, std::string& out) {
  out += "\x1b[D";
  out += GlyphFor(wanted_[cell]);
  out += "\x1b[D\x1b[@\x1b[s";
  shown_[cell] = wanted_[cell];
  const size_t before = cell - 1;
  UseColors(StrokeKey(wanted_[before]), out);
  out += GlyphFor(wanted_[before]);
  shown_[before] = wanted_[before];
}

// The margins around the picture are cleared to black rather than to the terminal's own
// background, as the screen around a picture would be.
void FrameEncoder::ClearScreen(std::string& out) {
  out += "\x1b[0m";
  foreground_ = Unknown;
  background_ = Unknown;
  bold_ = blink_ = false;
  SetColors(Unknown, ColorCodeOf(0, 0, 0, depth_), out);
  out += "\x1b[2J";
  if (writing_.ClearsToBlack) {
    const ColorCode black = ColorCodeOf(0, 0, 0, depth_);
    shown_.assign(shown_.size(), Halves{black, black});
  }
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
    // only an absolute column is sure then. A board's terminal knows no absolute column (its
    // cursor is never known to be past the last column).
    std::string horizontal = board_ ? std::string() : absolute;
    if (cursorColumn_ < layout_.Left + layout_.Columns && column != cursorColumn_) {
      std::string relative;
      control(relative, std::abs(column - cursorColumn_), column > cursorColumn_ ? 'C' : 'D');
      if (board_ || relative.size() < horizontal.size()) horizontal = relative;
    } else if (column == cursorColumn_) {
      horizontal.clear();
    }
    if (vertical.size() + horizontal.size() < best.size()) best = vertical + horizontal;
    if (!board_ && down > 0 && down <= 4 && size_t(down) + absolute.size() < best.size()) {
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
  if (depth_ == ColorDepth::Ansi16) {
    AppendAnsi16(sendForeground ? foreground : Unknown, sendBackground ? background : Unknown, out);
    return;
  }
  out += "\x1b[";
  if (sendForeground) AppendColor(true, foreground, out);
  if (sendForeground && sendBackground) out += ';';
  if (sendBackground) AppendColor(false, background, out);
  out += 'm';
  if (sendForeground) foreground_ = foreground;
  background_ = background;
}

// SGR 30-37 and 40-47, bold for a bright foreground and blink (a bright background with iCE
// colours) for a bright background. Only a reset turns those two off on every terminal: then
// both colours are sent again.
void FrameEncoder::AppendAnsi16(ColorCode foreground, ColorCode background, std::string& out) {
  const bool reset = (foreground != Unknown && bold_ && foreground < FirstBrightColor) ||
                     (background != Unknown && blink_ && background < FirstBrightColor);
  out += "\x1b[";
  if (reset) {
    out += "0;";
    if (foreground == Unknown) foreground = foreground_;
    if (background == Unknown) background = background_;
    bold_ = blink_ = false;
    foreground_ = background_ = Unknown;
  }
  const auto add = [&out](uint32_t number) {
    if (out.back() != '[' && out.back() != ';') out += ';';
    AppendNumber(number, out);
  };
  if (foreground != Unknown) {
    if (foreground >= FirstBrightColor && !bold_) add(1);
    bold_ = bold_ || foreground >= FirstBrightColor;
    add(30 + (foreground & 7));
    foreground_ = foreground;
  }
  if (background != Unknown) {
    if (background >= FirstBrightColor && !blink_) add(5);
    blink_ = blink_ || background >= FirstBrightColor;
    add(40 + (background & 7));
    background_ = background;
  }
  if (out.back() == ';') out.pop_back();
  out += 'm';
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
