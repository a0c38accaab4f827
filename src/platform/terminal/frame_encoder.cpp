#include "platform/terminal/frame_encoder.h"

#include <algorithm>
#include <charconv>

namespace kepl {
namespace {

// Never a colour code: true colour codes fit 24 bits, palette codes 8.
constexpr ColorCode Unknown = 0xFFFFFFFF;
constexpr std::string_view UpperHalfBlock = "\u2580";
constexpr std::string_view LowerHalfBlock = "\u2584";
constexpr std::string_view FullBlock = "\u2588";
constexpr std::string_view BeginFrame = "\x1b[?2026h";
constexpr std::string_view EndFrame = "\x1b[?2026l";
constexpr size_t Never = std::string::npos;

void AppendNumber(uint32_t value, std::string& out) {
  char digits[10];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

size_t Digits(uint32_t value) {
  size_t digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

FrameEncoder::FrameEncoder(ColorDepth depth, const CellLayout& layout)
    : depth_(depth), layout_(layout), sampler_(layout) {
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
  const auto codes = ColorCodes(ColoursOf(dac), depth_);
  sampler_.Sample(picture, dac, halves_);
  const size_t columns = size_t(layout_.Columns);
  wanted_.resize(shown_.size());
  for (size_t row = 0; row < size_t(layout_.Rows); ++row) {
    for (size_t column = 0; column < columns; ++column) {
      const size_t upper = row * 2 * columns + column;
      wanted_[row * columns + column] = {codes[halves_[upper]], codes[halves_[upper + columns]]};
    }
  }
  for (int row = 0; row < layout_.Rows; ++row) EncodeRow(row, out);
  if (out.size() == start) return;
  out.insert(start, BeginFrame);
  out += EndFrame;
}

void FrameEncoder::EncodeRow(int row, std::string& out) {
  const size_t rowStart = size_t(row) * size_t(layout_.Columns);
  const auto changed = [&](int column) {
    const Halves& want = wanted_[rowStart + size_t(column)];
    const Halves& shown = shown_[rowStart + size_t(column)];
    return want.Upper != shown.Upper || want.Lower != shown.Lower;
  };
  const int screenRow = layout_.Top + row;
  for (int column = 0; column < layout_.Columns; ++column) {
    if (!changed(column)) continue;
    const int from = cursorColumn_ - layout_.Left;
    const bool onThisRow = cursorRow_ == screenRow && from >= 0 && from < column;
    if (onThisRow && RewriteCost(rowStart, from, column) <= MoveCost(layout_.Left + column, screenRow)) {
      for (int gap = from; gap < column; ++gap) Put(wanted_[rowStart + size_t(gap)], out);
    }
    MoveTo(layout_.Left + column, screenRow, out);
    Put(wanted_[rowStart + size_t(column)], out);
    shown_[rowStart + size_t(column)] = wanted_[rowStart + size_t(column)];
  }
}

size_t FrameEncoder::RewriteCost(size_t rowStart, int from, int to) const {
  size_t bytes = 0;
  for (int column = from; column < to; ++column) {
    const Halves& cell = wanted_[rowStart + size_t(column)];
    if (cell.Upper == cell.Lower && cell.Upper == background_) {
      bytes += 1;
    } else if ((cell.Upper == foreground_ && (cell.Lower == foreground_ || cell.Lower == background_)) ||
               (cell.Lower == foreground_ && cell.Upper == background_)) {
      bytes += 3;
    } else {
      return Never;
    }
  }
  return bytes;
}

// The cell in the glyph that keeps the most of the current colours: a uniform cell is a space
// on the background or a full block in the foreground, a two-coloured one an upper half block
// (foreground above) or a lower one (foreground below).
void FrameEncoder::Put(Halves cell, std::string& out) {
  const auto codeLength = [this](ColorCode code, ColorCode current) {
    if (code == current) return size_t(0);
    return depth_ == ColorDepth::Palette256 ? 5 + Digits(code)
                                            : 9 + Digits(code >> 16) + Digits(code >> 8 & 0xFF) +
                                                  Digits(code & 0xFF);
  };
  if (cell.Upper == cell.Lower) {
    const size_t asSpace = codeLength(cell.Upper, background_);
    const size_t asBlock = codeLength(cell.Upper, foreground_) + 2;
    if (asSpace <= asBlock) {
      SetColors(foreground_, cell.Upper, out);
      out += ' ';
    } else {
      SetColors(cell.Upper, background_, out);
      out += FullBlock;
    }
  } else {
    const size_t asUpper = codeLength(cell.Upper, foreground_) + codeLength(cell.Lower, background_);
    const size_t asLower = codeLength(cell.Lower, foreground_) + codeLength(cell.Upper, background_);
    if (asUpper <= asLower) {
      SetColors(cell.Upper, cell.Lower, out);
      out += UpperHalfBlock;
    } else {
      SetColors(cell.Lower, cell.Upper, out);
      out += LowerHalfBlock;
    }
  }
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

// The shortest of: forward on the same row, to a column of the same row, to row and column.
void FrameEncoder::MoveTo(int column, int row, std::string& out) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  out += "\x1b[";
  const bool sameRow = row == cursorRow_ && cursorColumn_ >= 0;
  if (sameRow && column > cursorColumn_ && Digits(uint32_t(column - cursorColumn_)) <= Digits(uint32_t(column + 1))) {
    if (column - cursorColumn_ > 1) AppendNumber(uint32_t(column - cursorColumn_), out);
    out += 'C';
  } else if (sameRow) {
    AppendNumber(uint32_t(column + 1), out);
    out += 'G';
  } else {
    AppendNumber(uint32_t(row + 1), out);
    if (column > 0) {
      out += ';';
      AppendNumber(uint32_t(column + 1), out);
    }
    out += 'H';
  }
  cursorColumn_ = column;
  cursorRow_ = row;
}

size_t FrameEncoder::MoveCost(int column, int row) const {
  if (row == cursorRow_ && column == cursorColumn_) return 0;
  if (row == cursorRow_ && column > cursorColumn_) {
    const int ahead = column - cursorColumn_;
    return 3 + (ahead > 1 ? Digits(uint32_t(ahead)) : 0);
  }
  return 4 + Digits(uint32_t(row + 1)) + Digits(uint32_t(column + 1));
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
