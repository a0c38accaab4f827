// The show as ANSI art, as boards show it: an 80x25 code page 437 still of one frame, and an
// ANSImation whose frames are paced by the bytes a line carries, each ending with a SAUCE
// record. Their cells are the door's: the terminal's cell encoder in 16 colours with iCE colours.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cells/frame_encoder.h"

namespace kepl {

// The art's screen: 80x25 cells of 4x4 pixels, which on a VGA text screen keep the 4:3 picture.
inline constexpr CellLayout ArtLayout{80, 25, 0, 0};
inline constexpr CellWriting ArtWriting{Charset::Cp437, true};

// SAUCE's file types of character art.
enum class ArtKind : uint8_t { Still = 1, Animation = 2 };

// The SAUCE record after `artBytes` bytes of art: the end-of-file byte, then the 128 bytes.
// `title` is cut to 35 bytes; `date` is CCYYMMDD.
std::string SauceRecord(ArtKind kind, std::string_view title, std::string_view date,
                        uint32_t artBytes);
// SAUCE's date of a time in seconds since 1970 (SOURCE_DATE_EPOCH's), in UTC.
std::string SauceDate(int64_t seconds);

// The frame drawn whole on a cleared screen, the colours reset at the end.
std::string AnsiStill(const Picture& picture, const Dac& dac);

// The frames a line of `baud` bits a second (10 bits a byte) carries at the show's pace: a frame
// is written, as its changes from the last one written, when the line has sent all before it by
// the frame's time; else it is left out. Where the art runs ahead of the show, cursor saves and
// restores (which change nothing) fill the line until the frame's time.
class Ansimation {
 public:
  explicit Ansimation(uint32_t baud);
  // Appends frame `frame`'s bytes (numbered from 1) to `out`, if it is written.
  void Frame(uint64_t frame, const Picture& picture, const Dac& dac, std::string& out);
  // The colours reset at the end.
  void Finish(std::string& out);
  uint64_t Bytes() const { return bytes_; }

 private:
  uint32_t bytesPerSecond_;
  FrameEncoder encoder_;
  uint64_t bytes_ = 0;
  std::string frameBytes_;
};

}  // namespace kepl
