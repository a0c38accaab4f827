#include "platform/platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "support/exit_status.h"
#include "support/test_platform.h"

namespace kepl {
namespace {

using testing::ExitStatusOf;
using testing::TestPlatform;

TEST(Platform, PresentFrameCopiesTheBufferThenClearsItToTheLastByte) {
  TestPlatform platform;
  Picture& buffer = platform.AllocateBackBuffer();
  for (int i = 0; i < PictureSize; ++i) buffer[i] = uint8_t(i * 7 + 1);
  // The copy must be taken before PresentFrame, which clears the buffer it is given.
  const Picture drawn = buffer;
  platform.PresentFrame(buffer);
  EXPECT_EQ(platform.VideoMemory(), drawn);
  EXPECT_EQ(buffer, Picture{});
  EXPECT_EQ(platform.FramesPresented(), 1u);
}

// The DAC's index advances by itself after each entry, and from entry 255 on to entry 0.
TEST(Platform, TheDacKeepsTheLowSixBitsFromTheStartIndexOnAndWrapsAfterEntry255) {
  struct Case {
    uint8_t Start;
    std::vector<uint8_t> Bytes;
    std::vector<std::pair<size_t, uint8_t>> Written;  // DAC byte and value; the rest stays 0
  };
  // Byte offsets are three times the entry, so entry 254 starts at 762. Of each value the low six
  // bits stay: 64 becomes 0, 65 becomes 1, 70 becomes 6. The second case ends with a single byte,
  // which is stored although its entry is incomplete.
  const Case cases[] = {
      {254,
       {63, 64, 65, 0, 255, 128},
       {{762, 63}, {763, 0}, {764, 1}, {765, 0}, {766, 63}, {767, 0}}},
      {255, {1, 2, 3, 4, 5, 70, 7}, {{765, 1}, {766, 2}, {767, 3}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}},
  };
  for (const Case& c : cases) {
    TestPlatform platform;
    platform.WriteDacEntries(c.Start, c.Bytes);
    Dac expected{};
    for (const auto& [at, value] : c.Written) expected[at] = value;
    EXPECT_EQ(platform.DacEntries(), expected) << "from entry " << int{c.Start};
  }
  // All 256 entries from entry 1: the k-th entry sent (from 0) is k, k, k; the last is entry 0.
  std::vector<uint8_t> all;
  for (int k = 0; k < 256; ++k) all.insert(all.end(), 3, uint8_t(k));
  TestPlatform platform;
  platform.WriteDacEntries(1, all);
  const Dac& dac = platform.DacEntries();
  // Entry e receives k = e - 1, so entry 65 gets 64, stored as 0, and entry 255 gets 254, stored
  // as 62. Entry 0 comes last with 255, stored as 63.
  const std::pair<int, uint8_t> blues[] = {{1, 0}, {64, 63}, {65, 0}, {255, 62}, {0, 63}};
  for (const auto& [entry, value] : blues) {
    EXPECT_EQ(dac[size_t(entry) * 3 + 2], value) << "entry " << entry;
  }
}

TEST(Platform, AWaitingKeyStaysWaiting) {
  TestPlatform platform(1, 0);
  // Asking twice shows that the check does not use up the key.
  EXPECT_TRUE(platform.KeyWaiting());
  EXPECT_TRUE(platform.KeyWaiting());
}

TEST(Platform, FrameSinksSeeEachFinishedFrameWithItsPalette) {
  struct Recorder : FrameSink {
    std::vector<std::pair<uint8_t, uint8_t>> seen;  // first pixel, first DAC byte
    // Index 3 is the first byte of entry 1, the one the loop below changes with each frame.
    void Frame(const Picture& video, const Dac& dac) override { seen.emplace_back(video[0], dac[3]); }
  } recorder;
  TestPlatform platform;
  platform.AddFrameSink(recorder);
  Picture& buffer = platform.AllocateBackBuffer();
  for (uint8_t frame = 1; frame <= 2; ++frame) {
    // Has to be set anew for each frame, because presenting clears the buffer.
    buffer[0] = frame;
    platform.PresentFrame(buffer);
    const std::array<uint8_t, 6> palette{0, 0, 0, uint8_t(10 * frame), 0, 0};
    platform.WriteDacEntries(0, palette);
    platform.KeyWaiting();
  }
  // The palette is written after PresentFrame, so a sink called during presentation would have
  // recorded 0 with the first frame instead of 10.
  EXPECT_EQ(recorder.seen, (std::vector<std::pair<uint8_t, uint8_t>>{{1, 10}, {2, 20}}));
}

// A frontend that keeps the show's time of its own choosing, and notes until when it is told to
// wait after each frame.
class WaitingPlatform final : public HostPlatform {
 public:
  WaitingPlatform(std::optional<uint32_t> framesPerSecond, PlatformConfig config)
      : HostPlatform(std::move(config)) {
    if (framesPerSecond) PaceFrames(*framesPerSecond, PacePolicy::DropLateFrames);
  }
  std::vector<std::optional<Clock::time_point>> Waits;

 protected:
  bool WaitForEvents(std::optional<Clock::time_point> until) override {
    Waits.push_back(until);
    return !until;
  }
};

// Paced, a frame's wait ends when its time is over on the show's clock; unpaced, at once; the
// held last frame waits for a key.
TEST(Platform, AFrontendWaitsUntilTheFrameEndsOrHeldForAKey) {
  const std::optional<uint32_t> rates[] = {50, std::nullopt};
  for (const std::optional<uint32_t> rate : rates) {
    PlatformConfig config;
    config.FrameLimit = 3;
    config.HoldLastFrame = true;
    WaitingPlatform platform(rate, config);
    Picture& buffer = platform.AllocateBackBuffer();
    const auto before = std::chrono::steady_clock::now();
    for (int frame = 1; frame <= 3; ++frame) {
      platform.PresentFrame(buffer);
      EXPECT_EQ(platform.KeyWaiting(), frame == 3);
    }
    const auto after = std::chrono::steady_clock::now();
    ASSERT_EQ(platform.Waits.size(), 3u);
    ASSERT_TRUE(platform.Waits[0] && platform.Waits[1]);
    EXPECT_FALSE(platform.Waits[2]);
    if (rate) {
      EXPECT_GE(*platform.Waits[0], before + std::chrono::milliseconds(20));
      EXPECT_EQ(*platform.Waits[1] - *platform.Waits[0], std::chrono::milliseconds(20));
    } else {
      EXPECT_LE(*platform.Waits[1], after);
    }
  }
}

TEST(Platform, TheSeedFixesTheSequence) {
  TestPlatform platform(1);
  platform.SeedRandom();
  EXPECT_EQ(platform.Random(400), 25);
  EXPECT_EQ(platform.Random(400), 263);
}

TEST(Platform, AFailureReportWritesItsLineAndEndsWithItsNumber) {
  struct Case {
    uint8_t number;
    FailureSite site;
    const char* line;
  };
  // The number is printed in decimal with three digits, both address parts in four uppercase
  // hexadecimal digits.
  const Case cases[] = {
      {2, {0x0001, 0x0052}, "Runtime error 002 at 0001:0052.\n"},
      {100, {0x0001, 0x0071}, "Runtime error 100 at 0001:0071.\n"},
      {203, {0xBEEF, 0x00A0}, "Runtime error 203 at BEEF:00A0.\n"},
  };
  for (const Case& c : cases) {
    TestPlatform platform;
    EXPECT_EQ(ExitStatusOf([&] { platform.ReportFailure(c.number, c.site); }), c.number);
    // The report goes to its own line and leaves the console text empty.
    EXPECT_EQ(platform.FailureLine, c.line);
    EXPECT_EQ(platform.Console, "");
  }
}

TEST(Platform, ABreakRequestActsAfterTheNextConsoleLine) {
  TestPlatform platform;
  platform.WriteConsoleLine("before");
  // The request alone ends nothing: the next line is still written in full, then ^C follows and
  // the program ends with 255.
  platform.RequestBreak();
  EXPECT_TRUE(platform.KeyWaiting());  // Ctrl-Break leaves a keystroke behind
  EXPECT_EQ(ExitStatusOf([&] { platform.WriteConsoleLine("first"); }), 255);
  EXPECT_EQ(platform.Console, "before\nfirst\n^C\n");
  EXPECT_FALSE(platform.KeyWaiting());  // the waiting keystrokes were read and discarded
}

}  // namespace
}  // namespace kepl
