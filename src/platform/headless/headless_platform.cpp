/*
 * Answers the key question from the count of presented frames and passes console text unchanged to
 * one stdio stream, flushed only after a failure line.
 */
#include "platform/headless/headless_platform.h"

#include <utility>

namespace kepl {

HeadlessPlatform::HeadlessPlatform(PlatformConfig config, std::optional<uint64_t> frameLimit,
                                   std::FILE* console)
    : Platform(std::move(config)), frameLimit_(frameLimit), console_(console) {}

// With a limit of 3 this turns true once the third frame is presented.
bool HeadlessPlatform::PollKey() { return frameLimit_ && FramesPresented() >= *frameLimit_; }

void HeadlessPlatform::WriteConsole(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), console_);
}

void HeadlessPlatform::WriteFailureLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), console_);
  std::fflush(console_);
}

}  // namespace kepl
