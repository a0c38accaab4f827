// A frame as an 8-bit indexed PNG with its palette, in the size asked for (image_size.h); with
// the CRT look (platform/crt_look.h), as 24-bit colour.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/crt_look.h"
#include "platform/video.h"
#include "record/image_size.h"

namespace kepl {

// Writes to an open file and closes it; an empty string on success, else the reason.
std::string WritePngFile(std::FILE* file, const Picture& picture, const Dac& dac, ImageSize size,
                         PictureLook look);

}  // namespace kepl
