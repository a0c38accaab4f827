// The frame encoder: a picture and its DAC as the escape bytes that bring a terminal showing the
// previous frame up to date. Plain data in, bytes out, so it is tested without a terminal.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cells/cell_colors.h"
#include "cells/downscale.h"

namespace kepl {

// The letters a terminal reads: UTF-8, or code page 437 as the terminals of bulletin boards do.
enum class Charset : uint8_t { Utf8, Cp437 };

// How the cells are written for the terminal that reads them. A code page 437 terminal is taken
// to know ANSI.SYS's cursor moves only, no synchronized output, and to wrap as soon as its last
// column is written (so the picture's last cell is put in place by inserting it, never written
// there, which would scroll the screen).
struct CellWriting {
  Charset Letters = Charset::Utf8;
  bool BrightBackgrounds = false;  // in 16 colours: iCE colours, SGR 5 a bright background
  // A clear leaves every cell black, as ANSI.SYS's does: the black cells are not sent after it.
  // Else every cell is, so that a terminal that clears to its own colour, or a file whose
  // reader sizes it by what was written, has them all.
  bool ClearsToBlack = false;
  bool operator==(const CellWriting&) const = default;
};

// A text for the terminal: UTF-8 as it is, or in code page 437 with CR LF line ends.
std::string TextFor(Charset letters, std::string_view utf8);

// Each cell shows an upper and a lower half. Only cells whose halves differ from what the
// terminal shows are sent, grouped by the colours they are drawn in rather than in screen
// order, so that a colour code is sent once for all the cells of a face or a star's shade; a
// short stretch of cells between two of a group is written again when that is shorter than
// moving the cursor over it. A frame comes between synchronized-output markers, so no terminal
// paints half of one.
class FrameEncoder {
 public:
  FrameEncoder(ColorDepth depth, const CellLayout& layout, CellWriting writing = {});

  // The next frame starts with a cleared screen and sends every cell.
  void SetLayout(const CellLayout& layout);
  const CellLayout& Layout() const { return layout_; }
  // Writing of another kind: the next frame starts anew, as after SetLayout.
  void SetWriting(CellWriting writing);
  const CellWriting& Writing() const { return writing_; }

  // Appends the bytes for this frame to `out` (nothing when no cell changed).
  void Encode(const Picture& picture, const Dac& dac, std::string& out);

 private:
  using Halves = CellLook;
  // A changed cell under the colours it is drawn in; sorted, cells of one key come together.
  struct Stroke {
    uint64_t Key;
    uint32_t Cell;
    auto operator<=>(const Stroke&) const = default;
  };

  void Look(const Dac& dac);
  void UseColors(uint64_t key, std::string& out);
  uint64_t StrokeKey(Halves cell) const;
  bool CanBeBackground(ColorCode code) const;
  bool IsShade(Halves cell) const;
  void WriteCell(int column, int row, std::string& out);
  void PutLastCell(size_t cell, std::string& out);
  // The glyph that shows the cell in the current colours; empty when there is none.
  std::string_view GlyphFor(Halves cell) const;
  // Bytes to write cells [from, to) of the row in the current colours; npos when one of them
  // needs others.
  size_t RewriteCost(size_t rowStart, int from, int to) const;
  void Put(size_t cell, std::string& out);
  void ClearScreen(std::string& out);
  void MoveTo(int column, int row, std::string& out);
  size_t MoveCost(int column, int row);
  void AppendMove(int column, int row, std::string& out) const;
  void SetColors(ColorCode foreground, ColorCode background, std::string& out);
  void AppendColor(bool foreground, ColorCode code, std::string& out) const;
  void AppendAnsi16(ColorCode foreground, ColorCode background, std::string& out);

  ColorDepth depth_;
  CellLayout layout_;
  CellWriting writing_;
  bool board_ = false;  // code page 437: a board's terminal
  CellSampler sampler_;
  ColorCodeTable codes_;
  std::vector<uint8_t> halves_;  // palette index per half cell, this frame
  std::vector<Halves> wanted_;   // colour codes per cell, this frame
  std::vector<Halves> shown_;    // colour codes per cell on the screen
  std::vector<Stroke> strokes_;
  std::unordered_map<uint16_t, Halves> looks_;  // 16 colours: by the palette entries of the halves
  std::string move_;
  bool clearPending_ = true;
  ColorCode foreground_ = 0;  // the current SGR colours, Unknown when not known
  ColorCode background_ = 0;
  bool bold_ = false;  // 16 colours: the bright foreground and background attributes are set
  bool blink_ = false;
  int cursorColumn_ = -1;  // zero-based screen position, -1 when not known
  int cursorRow_ = -1;
};

}  // namespace kepl
