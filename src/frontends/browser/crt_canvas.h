// The page's picture with the CRT look (platform/crt_look.h): drawn at the size of its place on
// the page into pixels of its own, which the page is handed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/crt_look.h"
#include "platform/platform.h"

namespace kepl {

class CrtCanvas {
 public:
  // What `platform` shows, at `width` x `height`; false, and nothing drawn, where that is too
  // small for the look.
  bool Paint(const Platform& platform, uint32_t width, uint32_t height);

 private:
  std::optional<CrtLook> look_;  // made anew only for a new size
  std::vector<uint32_t> pixels_;
};

}  // namespace kepl
