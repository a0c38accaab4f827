// The headless platform: VideoMemory and the DAC live in memory, frames run unpaced, and the
// text screen and the failure line go to the console stream (standard output by default).
#pragma once

#include <cstdio>
#include <optional>

#include "platform/platform.h"

namespace kepl {

class HeadlessPlatform final : public Platform {
 public:
  // With a frame limit a key is waiting from the end of that frame on; without one, only a
  // break request ends the show.
  HeadlessPlatform(PlatformConfig config, std::optional<uint64_t> frameLimit,
                   std::FILE* console = stdout);

 protected:
  bool PollKey() override;
  void WriteConsole(std::string_view text) override;
  void WriteFailureLine(std::string_view line) override;

 private:
  std::optional<uint64_t> frameLimit_;
  std::FILE* console_;
};

}  // namespace kepl
