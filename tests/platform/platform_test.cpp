#include "platform/platform.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/test_platform.h"

namespace kepl {
namespace {

using testing::TestPlatform;

int ExitStatusOf(auto&& action) {
  try {
    action();
  } catch (const ProgramExit& exit) {
    return exit.Status;
  }
  ADD_FAILURE() << "the program did not end";
  return -1;
}

TEST(Platform, PresentFrameCopiesTheBufferThenClearsItToTheLastByte) {
  TestPlatform platform;
  Picture& buffer = platform.AllocateBackBuffer();
  for (int i = 0; i < PictureSize; ++i) buffer[i] = uint8_t(i * 7 + 1);
  const Picture drawn = buffer;
  platform.PresentFrame(buffer);
  EXPECT_EQ(platform.VideoMemory(), drawn);
  EXPECT_EQ(buffer, Picture{});
  EXPECT_EQ(platform.FramesPresented(), 1u);
}

TEST(Platform, TheDacKeepsTheLowSixBitsFromTheStartIndexOn) {
  TestPlatform platform;
  const std::vector<uint8_t> bytes{63, 64, 65, 0, 255, 128};
  platform.WriteDacEntries(254, bytes);
  const Dac& dac = platform.DacEntries();
  const std::vector<uint8_t> written(dac.begin() + 254 * 3, dac.end());
  EXPECT_EQ(written, (std::vector<uint8_t>{63, 0, 1, 0, 63, 0}));
  EXPECT_EQ(dac[0], 0);
}

TEST(Platform, AWaitingKeyStaysWaiting) {
  TestPlatform platform(1, 0);
  EXPECT_TRUE(platform.KeyWaiting());
  EXPECT_TRUE(platform.KeyWaiting());
}

TEST(Platform, FrameSinksSeeEachFinishedFrameWithItsPalette) {
  struct Recorder : FrameSink {
    std::vector<std::pair<uint8_t, uint8_t>> seen;  // first pixel, first DAC byte
    void Frame(const Picture& video, const Dac& dac) override { seen.emplace_back(video[0], dac[3]); }
  } recorder;
  TestPlatform platform;
  platform.AddFrameSink(recorder);
  Picture& buffer = platform.AllocateBackBuffer();
  for (uint8_t frame = 1; frame <= 2; ++frame) {
    buffer[0] = frame;
    platform.PresentFrame(buffer);
    const std::array<uint8_t, 6> palette{0, 0, 0, uint8_t(10 * frame), 0, 0};
    platform.WriteDacEntries(0, palette);
    platform.KeyWaiting();
  }
  EXPECT_EQ(recorder.seen, (std::vector<std::pair<uint8_t, uint8_t>>{{1, 10}, {2, 20}}));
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
  const Case cases[] = {
      {2, {0x0001, 0x0052}, "Runtime error 002 at 0001:0052.\n"},
      {100, {0x0001, 0x0071}, "Runtime error 100 at 0001:0071.\n"},
      {203, {0xBEEF, 0x00A0}, "Runtime error 203 at BEEF:00A0.\n"},
  };
  for (const Case& c : cases) {
    TestPlatform platform;
    EXPECT_EQ(ExitStatusOf([&] { platform.ReportFailure(c.number, c.site); }), c.number);
    EXPECT_EQ(platform.FailureLine, c.line);
    EXPECT_EQ(platform.Console, "");
  }
}

TEST(Platform, ABreakRequestActsAfterTheNextConsoleLine) {
  TestPlatform platform;
  platform.WriteConsoleLine("before");
  platform.RequestBreak();
  EXPECT_TRUE(platform.KeyWaiting());  // Ctrl-Break leaves a keystroke behind
  EXPECT_EQ(ExitStatusOf([&] { platform.WriteConsoleLine("first"); }), 255);
  EXPECT_EQ(platform.Console, "before\nfirst\n^C\n");
  EXPECT_FALSE(platform.KeyWaiting());  // the waiting keystrokes were read and discarded
}

}  // namespace
}  // namespace kepl
