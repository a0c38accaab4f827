// Shared by the recording tests: running kepl, files in a scratch directory, and the indexed stream
// that every recording is compared with, expanded to 8-bit colour.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/video.h"
#include "support/command_status.h"
#include "support/temp_dir.h"

namespace kepl::testing {

// A file in a scratch directory, by name.
inline std::string operator/(const TempDir& dir, const std::string& name) {
  return (dir.Path() / name).string();
}

// kepl --headless with the given arguments, its output discarded; the exit status.
inline int RunKepl(const std::string& arguments) {
  return ExitStatusOfCommand(std::string(KEPL_BINARY) + " --headless " + arguments +
                             " >/dev/null 2>&1");
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct IdxFrame {
  Dac Palette;
  Picture Pixels;

  // The colour of pixel i in 8-bit R, G, B.
  std::array<uint8_t, 3> Colour(size_t i) const {
    const size_t entry = size_t{Pixels[i]} * 3;
    return {ExpandIntensity(Palette[entry]), ExpandIntensity(Palette[entry + 1]),
            ExpandIntensity(Palette[entry + 2])};
  }
};

inline std::vector<IdxFrame> ReadIdx(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  constexpr size_t FrameSize = sizeof(Dac) + sizeof(Picture);
  std::vector<IdxFrame> frames(bytes.size() / FrameSize);
  for (size_t f = 0; f < frames.size(); ++f) {
    const uint8_t* at = bytes.data() + f * FrameSize;
    std::copy(at, at + sizeof(Dac), frames[f].Palette.begin());
    std::copy(at + sizeof(Dac), at + FrameSize, frames[f].Pixels.begin());
  }
  return frames;
}

}  // namespace kepl::testing
