// A small terminal for tests: applies the escape sequences the frame encoder sends (cursor
// moves, colours, clears, synchronized-output markers, spaces, half and full blocks) to a grid
// of cells, so tests can look at what a terminal would show. Anything else it is sent fails
// the test. As a board's terminal it reads code page 437, the 16 colours (a shade is kept as
// its colour over the background, in CellLook's form), inserts cells, saves and restores the
// cursor, knows no absolute column or synchronized output, and wraps as soon as its last column
// is written.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kepl::testing {

class ScreenModel {
 public:
  // No 24-bit colour and no palette number has this value, so a cell never painted cannot be
  // mistaken for a coloured one.
  static constexpr uint32_t Default = 0xFFFFFFFF;

  struct Cell {
    uint32_t Upper = Default;
    uint32_t Lower = Default;
    int Writes = 0;
  };

  ScreenModel(int columns, int rows, bool board = false)
      : columns_(columns), cells_(size_t(columns * rows)), board_(board) {}

  // The colour shown in the upper or lower half of a cell.
  uint32_t Half(int column, int row, bool upper) const {
    const Cell& cell = At(column, row);
    return upper ? cell.Upper : cell.Lower;
  }
  const Cell& At(int column, int row) const { return cells_[size_t(row * columns_ + column)]; }
  int TotalWrites() const {
    int writes = 0;
    for (const Cell& cell : cells_) writes += cell.Writes;
    return writes;
  }

  void Apply(std::string_view bytes) {
    while (!bytes.empty()) {
      if (!board_ && (bytes.substr(0, 8) == "\x1b[?2026h" || bytes.substr(0, 8) == "\x1b[?2026l")) {
        bytes.remove_prefix(8);
      } else if (bytes.substr(0, 2) == "\x1b[") {
        const size_t end = bytes.find_first_of(board_ ? "mHABCDJ@su" : "mHABCDGJ", 2);
        ASSERT_NE(end, std::string_view::npos) << "unfinished escape sequence";
        Control(bytes[end], Numbers(bytes.substr(2, end - 2)));
        bytes.remove_prefix(end + 1);
      } else if (board_) {
        Board(bytes);
      } else if (bytes[0] == '\n') {
        pendingWrap_ = false;
        ++row_;  // the column stays: the encoder must not rely on a carriage return
        bytes.remove_prefix(1);
      } else if (bytes.substr(0, 3) == "\u2580") {
        Put(foreground_, background_, 3, bytes);
      } else if (bytes.substr(0, 3) == "\u2584") {
        Put(background_, foreground_, 3, bytes);
      } else if (bytes.substr(0, 3) == "\u2588") {
        Put(foreground_, foreground_, 3, bytes);
      } else {
        ASSERT_EQ(bytes[0], ' ') << "unexpected byte " << int(uint8_t(bytes[0]));
        Put(background_, background_, 1, bytes);
      }
    }
  }

 private:
  void Board(std::string_view& bytes) {
    const uint8_t byte = uint8_t(bytes[0]);
    const uint32_t foreground = Sgr16(foreground_, bold_), background = Sgr16(background_, blink_);
    if (byte == 0xDF) {
      Put(foreground, background, 1, bytes);
    } else if (byte == 0xDC) {
      Put(background, foreground, 1, bytes);
    } else if (byte == 0xDB) {
      Put(foreground, foreground, 1, bytes);
    } else if (byte >= 0xB0 && byte <= 0xB2) {
      Put(foreground | uint32_t(byte - 0xB0 + 1) << 8, background, 1, bytes);
    } else {
      ASSERT_EQ(bytes[0], ' ') << "unexpected byte " << int(byte);
      Put(background, background, 1, bytes);
    }
  }
  // A colour 0..7 as the 16-colour code it shows in, with the bright attribute.
  static uint32_t Sgr16(uint32_t colour, bool bright) {
    return colour == Default ? Default : colour + (bright ? 8 : 0);
  }

  static std::vector<int> Numbers(std::string_view text) {
    std::vector<int> numbers;
    // No text means no numbers, so that Control applies its defaults; a gap between semicolons
    // counts as 0.
    if (text.empty()) return numbers;
    numbers.push_back(0);
    for (const char c : text) {
      if (c == ';') {
        numbers.push_back(0);
      } else {
        numbers.back() = numbers.back() * 10 + (c - '0');
      }
    }
    return numbers;
  }

  void Control(char final, const std::vector<int>& n) {
    if (final != 'm') pendingWrap_ = false;
    switch (final) {
      case 'H':
        row_ = n.empty() || n[0] == 0 ? 0 : n[0] - 1;
        column_ = n.size() > 1 ? n[1] - 1 : 0;
        break;
      case 'G':
        column_ = n.empty() ? 0 : n[0] - 1;
        break;
      case 'A':
        row_ -= n.empty() ? 1 : n[0];
        break;
      case 'B':
        row_ += n.empty() ? 1 : n[0];
        break;
      case 'C':
        column_ += n.empty() ? 1 : n[0];
        break;
      case 'D':
        column_ -= n.empty() ? 1 : n[0];
        break;
      case 'J':
        ASSERT_EQ(n, std::vector<int>{2});
        for (Cell& cell : cells_) cell = Cell{Shown(background_, blink_), Shown(background_, blink_), 0};
        break;
      case '@': {
        ASSERT_TRUE(n.empty()) << "one cell inserted at a time";
        const auto row = cells_.begin() + row_ * columns_;
        std::copy_backward(row + column_, row + columns_ - 1, row + columns_);
        row[column_] = Cell{Shown(background_, blink_), Shown(background_, blink_), 0};
        break;
      }
      case 's':
        saved_ = {column_, row_};
        break;
      case 'u':
        column_ = saved_.first, row_ = saved_.second;
        break;
      default:
        Colors(n);
    }
  }

  uint32_t Shown(uint32_t colour, bool bright) const { return board_ ? Sgr16(colour, bright) : colour; }

  void Colors(const std::vector<int>& n) {
    for (size_t i = 0; i < n.size(); ++i) {
      if (n[i] == 0) {
        foreground_ = background_ = Default;
        bold_ = blink_ = false;
        continue;
      }
      if (board_) {
        ASSERT_TRUE(n[i] == 1 || n[i] == 5 || (n[i] >= 30 && n[i] <= 37) || (n[i] >= 40 && n[i] <= 47))
            << "SGR " << n[i] << " is not one of the 16 colours";
        if (n[i] == 1) bold_ = true;
        if (n[i] == 5) blink_ = true;
        if (n[i] >= 30 && n[i] <= 37) foreground_ = uint32_t(n[i] - 30);
        if (n[i] >= 40) background_ = uint32_t(n[i] - 40);
        continue;
      }
      ASSERT_TRUE(n[i] == 38 || n[i] == 48) << "SGR " << n[i];
      uint32_t& target = n[i] == 38 ? foreground_ : background_;
      if (n.at(i + 1) == 5) {
        target = uint32_t(n.at(i + 2));
        i += 2;
      } else {
        ASSERT_EQ(n.at(i + 1), 2);
        target = uint32_t(n.at(i + 2) << 16 | n.at(i + 3) << 8 | n.at(i + 4));
        i += 4;
      }
    }
  }

  void Put(uint32_t upper, uint32_t lower, size_t length, std::string_view& bytes) {
    bytes.remove_prefix(length);
    ASSERT_TRUE(column_ >= 0 && column_ < columns_ && row_ >= 0 &&
                size_t(row_ * columns_) < cells_.size())
        << "a cell written off the screen at " << column_ << "," << row_;
    ASSERT_TRUE(upper != Default && lower != Default) << "a cell in the default colours";
    ASSERT_FALSE(pendingWrap_) << "a cell written past the last column wraps to the next row";
    Cell& cell = cells_[size_t(row_ * columns_ + column_)];
    cell = Cell{upper, lower, cell.Writes + 1};
    if (board_ && column_ + 1 == columns_) {
      ASSERT_LT(size_t((row_ + 1) * columns_), cells_.size()) << "the last cell scrolls the screen";
      column_ = 0;
      ++row_;
      return;
    }
    // As terminals do, the cursor stays on the last column until the next move.
    if (column_ + 1 < columns_) {
      ++column_;
    } else {
      pendingWrap_ = true;
    }
  }

  int columns_;
  std::vector<Cell> cells_;
  int column_ = 0;
  int row_ = 0;
  std::pair<int, int> saved_;  // the column and row a cursor save keeps
  bool pendingWrap_ = false;
  bool board_;
  bool bold_ = false;
  bool blink_ = false;
  uint32_t foreground_ = Default;
  uint32_t background_ = Default;
};

}  // namespace kepl::testing
