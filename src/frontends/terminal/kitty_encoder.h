// The frame as a kitty graphics picture: its exact colours as RGB, compressed with zlib and sent
// in chunks over the terminal stream itself, so a viewer on another machine sees it too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/terminal/pixel_encoder.h"

namespace kepl {

class KittyEncoder final : public PixelEncoder {
 public:
  // The picture is sent with black margins up to whole cells, so that the terminal, which
  // stretches an image over whole cells, shows each pixel as exactly the placement's block.
  KittyEncoder(const CellGrid& grid, PixelPlacement placement);

  // Appends the bytes that replace the image shown so far, under the same image id and
  // placement, so the terminal keeps one picture however long the show runs.
  void Encode(const Picture& picture, const Dac& dac, std::string& out) override;

  // Ends a transfer cut off halfway and deletes the image with its data.
  static constexpr std::string_view DeleteBytes =
      "\x1b_Gq=2,m=0;\x1b\\\x1b_Ga=d,d=I,i=7717,q=2\x1b\\";

  // The picture's place in the image: the black margin left of it and above it.
  Extent PictureOffset() const { return pad_; }

 private:
  PixelPlacement placement_;
  Extent image_;
  Extent pad_;
  int columns_ = 0;
  int rows_ = 0;
  std::vector<uint8_t> rgb_;
  std::vector<uint8_t> packed_;
  std::string base64_;
};

// Kitty graphics wherever the terminal answered its query.
extern const PixelMode KittyGraphics;

}  // namespace kepl
