// A frame as an 8-bit indexed PNG with its palette: 320x200 as presented or, with a scale N,
// 320N x 240N in the 4:3 shape of the monitor (nearest neighbour).
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/video.h"

namespace kepl {

// Writes to an open file and closes it; an empty string on success, else the reason.
std::string WritePngFile(std::FILE* file, const Picture& picture, const Dac& dac,
                         std::optional<uint32_t> scale);

}  // namespace kepl
