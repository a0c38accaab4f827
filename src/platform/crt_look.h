// The picture as the monitor drew it, at an output size: each of the 200 lines a beam brightest
// at its centre and dark between lines, through an aperture grille of red, green and blue
// columns, brightened so that the picture's average stays that of the sharp one. The one
// implementation: the window, the page, screenshots and videos all draw it through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/video.h"

namespace kepl {

// Below three output rows a line the beam's profile cannot be drawn: the picture stays sharp.
inline constexpr uint32_t CrtLeastRowsPerLine = 3;
inline constexpr uint32_t CrtLeastHeight = CrtLeastRowsPerLine * ScreenHeight;

constexpr bool CrtFits(uint32_t height) { return height >= CrtLeastHeight; }

// Whether the look is drawn at `height` rows; where it is not, the picture is drawn sharp and
// standard error says so, once a run, whichever output meets it first.
bool CrtDrawnAt(uint32_t height);

// How an output draws the picture: sharp, each pixel a block, or with the look.
enum class PictureLook : uint8_t { Sharp, Crt };

// Where a 32-bit output pixel keeps its channels, and the bits that make it opaque.
struct PixelChannels {
  uint8_t RedShift;
  uint8_t GreenShift;
  uint8_t BlueShift;
  uint32_t Opaque;
};
// SDL's ARGB8888: 0xAARRGGBB.
inline constexpr PixelChannels Argb8888{16, 8, 0, 0xFF000000u};
// R, G, B, A bytes in memory on a little-endian machine, as a canvas's ImageData holds them.
inline constexpr PixelChannels RgbaInMemory{0, 8, 16, 0xFF000000u};

class CrtLook {
 public:
  // An output of `width` x `height` pixels; `height` fits (CrtFits). The layout of rows and
  // columns is worked out here, once.
  CrtLook(uint32_t width, uint32_t height, PixelChannels channels);

  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }

  // The tables of one DAC's colours, before the frames drawn under it.
  void TakeColours(const ColourTable& colours);

  // Height() rows of Width() pixels, each row `stride` pixels after the one before.
  void Draw(const Picture& picture, uint32_t* pixels, size_t stride) const;
  // The same as rgb24, Width() * Height() * 3 bytes, row-major.
  void DrawRgb24(const Picture& picture, std::span<uint8_t> rgb) const;

 private:
  // One output row: the beam of one line, or near a boundary those of two.
  struct Row {
    uint8_t Lines[2];
    uint16_t Classes[2];
    bool Mixed;
  };
  // A row's share of one line's beam, in 1/WeightUnit; a mixed row's tables are left unclamped.
  struct WeightClass {
    uint32_t Weight;
    bool Mixed;
    bool operator==(const WeightClass&) const = default;
  };

  uint16_t ClassOf(WeightClass weight);
  // A row as its plan says: one beam or two.
  void DrawAnyRow(const Row& row, const Picture& picture, uint32_t* out) const;
  void DrawRow(const Row& row, const Picture& picture, uint32_t* out) const;
  void DrawMixedRow(const Row& row, const Picture& picture, uint32_t* out) const;

  uint32_t width_;
  uint32_t height_;
  PixelChannels channels_;
  std::vector<uint16_t> columns_;  // the picture column of each output column
  std::vector<Row> rows_;
  std::vector<WeightClass> classes_;
  // Per class, per grille column (0 red, 1 green, 2 blue), per palette index: a pixel, or for a
  // mixed row's class three 10-bit channels (red << 20 | green << 10 | blue) to be summed.
  std::vector<uint32_t> tables_;
};

}  // namespace kepl
