// What the ways of drawing the picture in real pixels share. A new way is its encoder, its
// PixelMode beside it, a value here and a row in graphics_choice.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "frontends/terminal/pixel_fit.h"
#include "platform/video.h"

namespace kepl {

enum class Graphics : uint8_t { Auto, Kitty, Sixel, Blocks };

class PixelEncoder {
 public:
  virtual ~PixelEncoder() = default;

  // Appends the bytes that draw this frame over the last one at the encoder's placement.
  virtual void Encode(const Picture& picture, const Dac& dac, std::string& out) = 0;
};

// How the terminal platform chooses, lays out and leaves one way of drawing pixels.
struct PixelMode {
  Graphics Id;
  std::string_view Name;    // --graphics asks for it by this word: "kitty"
  std::string_view Called;  // what --help calls the way it draws: "kitty graphics"
  // The terminal said at start that it draws this way.
  bool (*Answered)(const TerminalAnswers& answers);
  // It can draw the show's pictures this way, whether it said so or the mode was asked for.
  bool (*Usable)(const TerminalAnswers& answers);
  // Rows at the bottom the picture keeps clear of.
  int RowsKeptClear;
  // The room the picture may take within the window's `pixels`.
  Extent (*Room)(Extent pixels, const TerminalAnswers& answers);
  // Sent when the picture is dropped or the terminal is left: ends a transfer cut off halfway
  // and removes the picture; empty when nothing stays behind.
  std::string_view RemoveBytes;
  std::unique_ptr<PixelEncoder> (*Make)(const CellGrid& grid, PixelPlacement placement);
};

}  // namespace kepl
