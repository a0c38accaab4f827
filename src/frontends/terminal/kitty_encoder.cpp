/*
 * Sends each frame as one whole kitty graphics image. The constructor fixes the image's size in
 * cells and pixels, with a black margin where the picture doesn't start or end on a cell edge.
 * Encode then fills in the picture, packs it, turns it into base64 and writes it in chunks, using
 * the same buffers for every frame.
 */
#include "frontends/terminal/kitty_encoder.h"

#include <numeric>

#include "cells/control_sequences.h"
#include "frontends/terminal/terminal_libraries.h"

namespace kepl {
namespace {

// Chosen to be unlikely to meet an image of the terminal's other users.
constexpr std::string_view ImageId = "7717";
// The largest payload one escape sequence may carry.
constexpr size_t ChunkBytes = 4096;

// Three bytes become four characters, and '=' fills up a short last group: the single byte 0xFF
// gives "/w==".
void AppendBase64(const uint8_t* data, size_t size, std::string& out) {
  static constexpr std::string_view Alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (size_t at = 0; at < size; at += 3) {
    const uint32_t left = uint32_t(size - at);
    const uint32_t bits = uint32_t(data[at]) << 16 | (left > 1 ? uint32_t(data[at + 1]) << 8 : 0) |
                          (left > 2 ? data[at + 2] : 0);
    out += Alphabet[bits >> 18];
    out += Alphabet[bits >> 12 & 63];
    out += left > 1 ? Alphabet[bits >> 6 & 63] : '=';
    out += left > 2 ? Alphabet[bits & 63] : '=';
  }
}

// The fewest cells of `cell` pixels that hold `pixels` picture pixels of `scale` screen pixels
// each, with the cells' pixels a whole number of picture pixels.
int CellsFor(int pixels, int scale, int cell) {
  // Cell counts that are multiples of `step` divide evenly. For 200 pixels at scale 3 in cells of
  // 16, 600 screen pixels need 38 cells; step 3 makes it 39, which is 624 screen or 208 picture
  // pixels.
  const int step = scale / std::gcd(scale, cell);
  const int cells = (pixels * scale + cell - 1) / cell;
  return (cells + step - 1) / step * step;
}

}  // namespace

const PixelMode KittyGraphics{
    Graphics::Kitty,
    "kitty",
    "kitty graphics",
    [](const TerminalAnswers& answers) { return answers.Kitty; },
    [](const TerminalAnswers&) { return true; },
    0,
    [](Extent pixels, const TerminalAnswers&) { return pixels; },
    KittyEncoder::DeleteBytes,
    [](const CellGrid& grid, PixelPlacement placement) -> std::unique_ptr<PixelEncoder> {
      return std::make_unique<KittyEncoder>(grid, placement);
    }};

KittyEncoder::KittyEncoder(const CellGrid& grid, PixelPlacement placement)
    : placement_(placement) {
  pad_ = {placement.Offset.Width / placement.Scale.X, placement.Offset.Height / placement.Scale.Y};
  columns_ = CellsFor(pad_.Width + ScreenWidth, placement.Scale.X, grid.Cell.Width);
  rows_ = CellsFor(pad_.Height + ScreenHeight, placement.Scale.Y, grid.Cell.Height);
  image_ = {columns_ * grid.Cell.Width / placement.Scale.X,
            rows_ * grid.Cell.Height / placement.Scale.Y};
  // Encode writes only the picture's own area, so the margin stays at this black.
  rgb_.assign(size_t(image_.Width) * size_t(image_.Height) * 3, 0);
}

void KittyEncoder::Encode(const Picture& picture, const Dac& dac, std::string& out) {
  const ColourTable colours = ColoursOf(dac);
  for (int y = 0; y < ScreenHeight; ++y) {
    uint8_t* row = rgb_.data() + (size_t(y + pad_.Height) * size_t(image_.Width) + size_t(pad_.Width)) * 3;
    for (int x = 0; x < ScreenWidth; ++x) {
      const Rgb c = colours[picture[size_t(y * ScreenWidth + x)]];
      row[x * 3] = c.R;
      row[x * 3 + 1] = c.G;
      row[x * 3 + 2] = c.B;
    }
  }
  TheTerminalLibraries().Pack(rgb_, packed_);
  base64_.clear();
  AppendBase64(packed_.data(), packed_.size(), base64_);

  out += "\x1b[";
  AppendNumber(placement_.Row + 1, out);
  out += ';';
  AppendNumber(placement_.Column + 1, out);
  // The fixed image and placement ids make a new frame take the place of the last one; q=2 keeps
  // the terminal's replies out of the input.
  out += "H\x1b_Ga=T,f=24,o=z,q=2,C=1,i=";
  out += ImageId;
  out += ",p=1,s=";
  AppendNumber(image_.Width, out);
  out += ",v=";
  AppendNumber(image_.Height, out);
  out += ",c=";
  AppendNumber(columns_, out);
  out += ",r=";
  AppendNumber(rows_, out);
  // The first chunk ends the header begun above, later ones open their own sequence. 10000
  // characters go out as 4096 and 4096 with m=1, then 1808 with m=0.
  for (size_t at = 0; at < base64_.size(); at += ChunkBytes) {
    out += at > 0 ? "\x1b_G" : ",";
    out += at + ChunkBytes < base64_.size() ? "m=1;" : "m=0;";
    out.append(base64_, at, ChunkBytes);
    out += "\x1b\\";
  }
}

}  // namespace kepl
