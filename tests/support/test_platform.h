// A platform for tests: the console and failure line are kept as text, and a key can be set
// waiting from the end of a given frame on.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

namespace kepl::testing {

class TestPlatform final : public Platform {
 public:
  explicit TestPlatform(uint32_t seed = 1, std::optional<uint64_t> keyAfterFrames = std::nullopt,
                        std::string fontPath = "vc-van1.dat")
      : Platform({seed, std::move(fontPath)}), keyAfter_(keyAfterFrames) {}

  std::string Console;
  std::string FailureLine;
  int PollCount = 0;

 protected:
  bool PollKey() override {
    ++PollCount;
    return keyAfter_ && FramesPresented() >= *keyAfter_;
  }
  void WriteConsole(std::string_view text) override { Console += text; }
  void WriteFailureLine(std::string_view line) override { FailureLine += line; }

 private:
  std::optional<uint64_t> keyAfter_;
};

}  // namespace kepl::testing
