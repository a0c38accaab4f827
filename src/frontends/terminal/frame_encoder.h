// The frame encoder: a picture and its DAC as the escape bytes that bring a terminal showing the
// previous frame up to date. Plain data in, bytes out, so it is tested without a terminal.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/terminal/cell_colors.h"
#include "frontends/terminal/downscale.h"

namespace kepl {

// Each cell shows an upper and a lower half. Only cells whose halves differ from what the
// terminal shows are sent, grouped by the colours they are drawn in rather than in screen
// order, so that a colour code is sent once for all the cells of a face or a star's shade; a
// short stretch of cells between two of a group is written again when that is shorter than
// moving the cursor over it. A frame comes between synchronized-output markers, so no terminal
// paints half of one.
class FrameEncoder {
 public:
  FrameEncoder(ColorDepth depth, const CellLayout& layout);

  // The next frame starts with a cleared screen and sends every cell.
  void SetLayout(const CellLayout& layout);
  const CellLayout& Layout() const { return layout_; }

  // Appends the bytes for this frame to `out` (nothing when no cell changed).
  void Encode(const Picture& picture, const Dac& dac, std::string& out);

 private:
  struct Halves {
    ColorCode Upper;
    ColorCode Lower;
    bool operator==(const Halves&) const = default;
  };
  // A changed cell under the colours it is drawn in; sorted, cells of one key come together.
  struct Stroke {
    uint64_t Key;
    uint32_t Cell;
    auto operator<=>(const Stroke&) const = default;
  };

  uint64_t StrokeKey(Halves cell) const;
  void WriteCell(int column, int row, std::string& out);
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

  ColorDepth depth_;
  CellLayout layout_;
  CellSampler sampler_;
  ColorCodeTable codes_;
  std::vector<uint8_t> halves_;  // palette index per half cell, this frame
  std::vector<Halves> wanted_;   // colour codes per cell, this frame
  std::vector<Halves> shown_;    // colour codes per cell on the screen
  std::vector<Stroke> strokes_;
  std::string move_;
  bool clearPending_ = true;
  ColorCode foreground_ = 0;  // the current SGR colours, Unknown when not known
  ColorCode background_ = 0;
  int cursorColumn_ = -1;  // zero-based screen position, -1 when not known
  int cursorRow_ = -1;
};

}  // namespace kepl
