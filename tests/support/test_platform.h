// A platform for tests: the console and failure line are kept as text, and a key can be set
// waiting from the end of a given frame on.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

namespace kepl::testing {

class TestPlatform final : public HostPlatform {
 public:
  explicit TestPlatform(uint32_t seed = 1, std::optional<uint64_t> keyAfterFrames = std::nullopt,
                        std::string fontPath = "vc-van1.dat")
      : HostPlatform(Config(seed, keyAfterFrames, std::move(fontPath))) {}

  std::string Console;
  std::string FailureLine;
  int FramesShown = 0;

 protected:
  void ShowFrame(const Picture&, const Dac&, bool) override { ++FramesShown; }
  bool WaitForEvents(std::optional<Clock::time_point>) override { return false; }
  void WriteConsole(std::string_view text) override { Console += text; }
  void WriteFailureLine(std::string_view line) override { FailureLine += line; }

 private:
  static PlatformConfig Config(uint32_t seed, std::optional<uint64_t> keyAfterFrames,
                               std::string fontPath) {
    PlatformConfig config;
    config.Seed = seed;
    config.Font = std::make_shared<FontFile>(std::move(fontPath));
    config.FrameLimit = keyAfterFrames;
    return config;
  }
};

}  // namespace kepl::testing
