/*
 * Drives the whole show on a test platform and checks what reaches video memory, the console and
 * the exit status. StartUp comes first, then RunFrame once per frame until it returns true, then
 * Close; Main covers all of this in one call. The show ends by an exception that carries the
 * status, so calls that end it run inside ExitStatusOf. The angle and the message index carry over
 * between frames, which makes the frame of each wrap predictable.
 */
#include "show/show.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/closing_lines.h"
#include "support/exit_status.h"
#include "support/ready_logo.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace kepl {
namespace {

using testing::ExitStatusOf;
using testing::TempDir;
using testing::TestPlatform;

// A show over a font with every bit set, run on a test platform.
struct ShowFixture {
  explicit ShowFixture(std::optional<uint64_t> keyAfter = std::nullopt)
      : platform(9, keyAfter, dir.Write("font.dat", std::string(2048, '\xFF'))), show(platform) {}

  // Declaration order matters: the platform's font path comes from dir.Write and the show is built
  // on the platform, so each must exist before the next.
  TempDir dir;
  TestPlatform platform;
  Show show;
};

// The logo alone at an angle, drawn into a clear buffer.
Picture LogoOnly(uint8_t angle) {
  // A new logo on each call makes the picture depend on the angle alone, not on earlier frames.
  Logo logo = testing::ReadyLogo();
  logo.TransformVertices(angle);
  Picture picture{};
  logo.DrawFaces(picture);
  return picture;
}

TEST(Show, AKeyWaitingAtTheStartShowsOneFrameThenTheClosingLines) {
  ShowFixture fixture(0);
  // The waiting key takes effect only after a frame is shown, so even a limit of 0 lets one
  // through.
  EXPECT_EQ(ExitStatusOf([&] { fixture.show.Main(); }), 0);
  EXPECT_EQ(fixture.platform.FramesPresented(), 1u);
  EXPECT_EQ(fixture.platform.FramesShown, 1);
  EXPECT_EQ(fixture.platform.Console, testing::ClosingLines);
}

TEST(Show, TheFirstPictureIsTheLogoAloneAndStarsAndStripFollowInTheSecond) {
  ShowFixture fixture;
  fixture.show.StartUp();
  EXPECT_EQ(fixture.platform.DacEntries(), Dac{});  // uploaded black before the first frame
  EXPECT_FALSE(fixture.show.RunFrame());
  EXPECT_EQ(fixture.show.Angle(), 5);
  EXPECT_EQ(fixture.platform.VideoMemory(), LogoOnly(5));
  fixture.show.RunFrame();
  const Picture logo = LogoOnly(10);
  const Picture& second = fixture.platform.VideoMemory();
  std::vector<int> rowsChanged;
  for (int i = 0; i < PictureSize; ++i) {
    if (second[i] == logo[i]) continue;
    const bool centre = i == 100 * ScreenWidth + 160;  // the first wave of stars
    ASSERT_TRUE(centre || i / ScreenWidth >= 192) << "pixel " << i;
    rowsChanged.push_back(i / ScreenWidth);
  }
  EXPECT_FALSE(rowsChanged.empty());
}

TEST(Show, TheAngleAdvancesByFiveAndWraps) {
  ShowFixture fixture;
  fixture.show.StartUp();
  // The angle is kept modulo 256: 51 * 5 = 255, 52 * 5 = 260 leaves 4, and 256 * 5 = 1280 is a
  // multiple of 256.
  for (int frame = 1; frame <= 256; ++frame) {
    fixture.show.RunFrame();
    if (frame == 51) {
      EXPECT_EQ(fixture.show.Angle(), 255);
    }
    if (frame == 52) {
      EXPECT_EQ(fixture.show.Angle(), 4);
    }
  }
  EXPECT_EQ(fixture.show.Angle(), 0);
}

TEST(Show, TheMessageWrapsInFrame1012AndThenEvery1016Frames) {
  ShowFixture fixture;
  fixture.show.StartUp();
  std::vector<int> wraps;
  uint16_t before = fixture.show.ScrollerState().MessageIndex;
  // The index starts at 2 and moves every 4 frames. Its 253rd move, in frame 1012, would give 255
  // and gives 1 instead; from 1 the next wrap takes 254 moves, or 1016 frames, hence 2028. A third
  // would fall in frame 3044, past the loop.
  for (int frame = 1; frame <= 2100; ++frame) {
    fixture.show.RunFrame();
    const uint16_t index = fixture.show.ScrollerState().MessageIndex;
    if (index < before) {
      EXPECT_EQ(before, 254) << frame;
      EXPECT_EQ(index, 1) << frame;
      wraps.push_back(frame);
    }
    before = index;
  }
  EXPECT_EQ(wraps, (std::vector<int>{1012, 2028}));
}

TEST(Show, ABreakRequestEndsTheFrameThenWritesTheFirstLineAndCaretC) {
  ShowFixture fixture;
  fixture.show.StartUp();
  fixture.show.RunFrame();
  fixture.platform.RequestBreak();
  // The request does not cut the frame short: it is still presented, and the true result tells the
  // caller to stop.
  EXPECT_TRUE(fixture.show.RunFrame());
  EXPECT_EQ(ExitStatusOf([&] { fixture.show.Close(); }), 255);
  EXPECT_EQ(fixture.platform.Console, testing::BreakLines);
  EXPECT_EQ(fixture.platform.FramesPresented(), 2u);
}

// One's own message wraps at its own length, one's own model fills the tables, and one's own
// closing lines keep the break's rule: the first of them, then ^C.
TEST(Show, OnesOwnInputsKeepTheShowsRules) {
  const std::array<std::string_view, 2> closing{"Thanks for calling", "Bye"};
  const std::vector<Quad> faces(20, Quad{{{-10, 5}, {10, 5}, {10, 25}, {-10, 25}}});
  for (const bool broken : {false, true}) {
    TempDir dir;
    TestPlatform platform(9, std::nullopt, dir.Write("font.dat", std::string(2048, '\xFF')));
    Show show(platform, {.Message = "abc", .ClosingLines = closing, .Logo = faces});
    show.StartUp();
    EXPECT_EQ(show.LogoState().Model.FaceCount, 20);
    // Four vertices per face make 80, so index 79 is the last corner of the last face, (-10, 25).
    EXPECT_EQ(show.LogoState().Model.Vertices[79].Y0, 25);
    EXPECT_EQ(show.ScrollerState().MessageLength, 3);
    std::vector<int> wraps;
    for (int frame = 1; frame <= 20; ++frame) {
      const uint16_t before = show.ScrollerState().MessageIndex;
      show.RunFrame();
      if (show.ScrollerState().MessageIndex < before) wraps.push_back(frame);
    }
    // Index 2 reaches 3 at the end of frame 4 and wraps; then a pass of 2 cells, 8 frames.
    EXPECT_EQ(wraps, (std::vector<int>{4, 12, 20}));
    // No frame runs after this request, so Close has to notice it by itself.
    if (broken) platform.RequestBreak();
    EXPECT_EQ(ExitStatusOf([&] { show.Close(); }), broken ? 255 : 0);
    EXPECT_EQ(platform.Console, broken ? "Thanks for calling\n^C\n" : "Thanks for calling\nBye\n");
  }
}

TEST(Show, AMissingFontEndsTheStartUpBeforeAnyFrame) {
  TestPlatform platform(1, std::nullopt, "no-such-font.dat");
  Show show(platform);
  EXPECT_EQ(ExitStatusOf([&] { show.Main(); }), 2);
  EXPECT_EQ(platform.FailureLine, "Runtime error 002 at 0001:0052.\n");
  EXPECT_EQ(platform.FramesPresented(), 0u);
  EXPECT_EQ(platform.Console, "");
}

}  // namespace
}  // namespace kepl
