// The frame encoder: a picture and its DAC as the escape bytes that bring a terminal showing the
// previous frame up to date. Plain data in, bytes out, so it is tested without a terminal.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal/cell_colors.h"
#include "platform/terminal/downscale.h"

namespace kepl {

// Every cell is an upper half block (foreground = upper half, background = lower half), or a
// space in the background colour when both halves match. Only cells whose colours differ from
// what the terminal shows are sent, and a colour code only when it differs from the current one.
class FrameEncoder {
 public:
  FrameEncoder(ColorDepth depth, const CellLayout& layout);

  // The next frame starts with a cleared screen and sends every cell.
  void SetLayout(const CellLayout& layout);
  const CellLayout& Layout() const { return layout_; }

  // Appends the bytes for this frame to `out` (nothing when no cell changed).
  void Encode(const Picture& picture, const Dac& dac, std::string& out);

 private:
  void ClearScreen(std::string& out);
  void MoveTo(int column, int row, std::string& out);
  void SetColors(ColorCode foreground, ColorCode background, bool needForeground,
                 std::string& out);
  void AppendColor(bool foreground, ColorCode code, std::string& out) const;

  ColorDepth depth_;
  CellLayout layout_;
  CellSampler sampler_;
  std::vector<uint8_t> halves_;      // palette index per half cell, this frame
  std::vector<ColorCode> shown_;     // colour code per half cell on the screen
  bool clearPending_ = true;
  ColorCode foreground_ = 0;         // the current SGR colours, Unknown when not known
  ColorCode background_ = 0;
  int cursorColumn_ = -1;            // zero-based screen position, -1 when not known
  int cursorRow_ = -1;
};

}  // namespace kepl
