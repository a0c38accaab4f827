// The platform configuration every benchmark runs the show with: seed 1, the font beside kepl.
#pragma once

#include "cli/font_path.h"
#include "platform/platform.h"

namespace kepl {

inline PlatformConfig BenchConfig() {
  PlatformConfig config;
  config.Seed = 1;
  config.Font = std::make_shared<FontFile>(FindFontFile(std::nullopt, ExecutableDir(), {}));
  return config;
}

}  // namespace kepl
