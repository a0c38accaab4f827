// The window's arithmetic and key roles, without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "frontends/window/frame_pixels.h"
#include "frontends/window/keys.h"
#include "frontends/window/layout.h"
#include "frontends/window/present_stats.h"
#include "frontends/window/refresh_schedule.h"
#include "platform/frame_pacer.h"

namespace kepl {
namespace {

// `Picture` is where the image lands in the output, `Prescaled` the size it is first enlarged to.
// The latter is a multiple of 320x200, with a factor of its own for each direction.
struct LayoutCase {
  Extent Output;
  Aspect PictureAspect;
  bool IntegerScale;
  Placement Picture;
  Extent Prescaled;
};

TEST(LayOut, CentresThePictureAndPrescalesByWholeFactorsAtLeastItsSize) {
  constexpr Aspect FourByThree = Aspect::FourByThree;
  constexpr Aspect Square = Aspect::Square;
  // In 1920x1080 at 4:3 the picture is 1440x1080, with (1920 - 1440) / 2 = 240 to its left. It
  // spans 4.5 by 5.4 source pixels, rounded up to 5 by 6, hence 1600x1200. Integer scale works in
  // steps of 320x240 and never goes below one, so a 200x100 output gets negative offsets: (200 -
  // 320) / 2 = -60.
  const LayoutCase cases[] = {
      {{960, 720}, FourByThree, false, {0, 0, {960, 720}}, {960, 800}},
      {{1920, 1080}, FourByThree, false, {240, 0, {1440, 1080}}, {1600, 1200}},
      {{1920, 1080}, Square, false, {96, 0, {1728, 1080}}, {1920, 1200}},
      {{1600, 1200}, FourByThree, false, {0, 0, {1600, 1200}}, {1600, 1200}},
      {{1001, 700}, FourByThree, false, {34, 0, {933, 700}}, {960, 800}},
      {{800, 1000}, FourByThree, false, {0, 200, {800, 600}}, {960, 600}},
      {{1920, 1080}, FourByThree, true, {320, 60, {1280, 960}}, {1280, 1000}},
      {{1920, 1080}, Square, true, {160, 40, {1600, 1000}}, {1600, 1000}},
      {{200, 100}, FourByThree, true, {-60, -70, {320, 240}}, {320, 400}},
  };
  for (const LayoutCase& c : cases) {
    const PictureLayout layout = LayOut(c.Output, c.PictureAspect, c.IntegerScale);
    EXPECT_EQ(layout.Picture, c.Picture) << c.Output.Width << "x" << c.Output.Height;
    EXPECT_EQ(layout.Prescaled, c.Prescaled) << c.Output.Width << "x" << c.Output.Height;
  }
}

TEST(Borders, AndThePictureCoverTheOutputOnce) {
  // The last value is the number of borders that have an area; the others must come out empty.
  const std::tuple<Extent, Aspect, bool, int64_t> cases[] = {
      {{1920, 1080}, Aspect::FourByThree, false, 2},  // beside the picture
      {{800, 1000}, Aspect::FourByThree, false, 2},   // above and below it
      {{1001, 701}, Aspect::FourByThree, true, 4},    // all round a whole multiple
      {{1600, 1200}, Aspect::FourByThree, false, 0},  // none
      {{200, 100}, Aspect::FourByThree, true, 0},     // the picture is larger than the window
  };
  for (const auto& [output, shape, integerScale, sides] : cases) {
    const Placement picture = LayOut(output, shape, integerScale).Picture;
    int64_t area = 0;
    int64_t nonEmpty = 0;
    for (const Placement& border : Borders(output, picture)) {
      // Empty borders have to lie inside the output too, which matters when the picture sticks out
      // of it.
      EXPECT_TRUE(border.X >= 0 && border.Y >= 0 && border.X + border.Size.Width <= output.Width &&
                  border.Y + border.Size.Height <= output.Height);
      area += int64_t{border.Size.Width} * border.Size.Height;
      nonEmpty += border.Size.Width > 0 && border.Size.Height > 0;
    }
    // Only the visible part of the picture counts. For 200x100 it is cut from 320x240 at (-60,
    // -70) to the full 200x100, leaving no area for borders.
    const int64_t shown = int64_t{std::min(picture.X + picture.Size.Width, output.Width) -
                                  std::max(picture.X, 0)} *
                          (std::min(picture.Y + picture.Size.Height, output.Height) -
                           std::max(picture.Y, 0));
    // A gap would make the sum too small and an overlap too large.
    EXPECT_EQ(area + shown, int64_t{output.Width} * output.Height) << output.Width;
    EXPECT_EQ(nonEmpty, sides) << output.Width;
  }
}

TEST(DefaultWindowSize, IsTheLargestWholeMultipleThatFitsComfortably) {
  // Fitting exactly is not enough, some room must remain: 960 of 1050 lines is refused in favour
  // of 720, while 1920 of 2160 is accepted. A usable size of zero still gives a window at scale
  // one.
  const std::tuple<Extent, Aspect, Extent> cases[] = {
      {{1920, 1050}, Aspect::FourByThree, {960, 720}},
      {{1920, 1050}, Aspect::Square, {1280, 800}},
      {{3840, 2160}, Aspect::FourByThree, {2560, 1920}},
      {{640, 480}, Aspect::FourByThree, {320, 240}},
      {{0, 0}, Aspect::Square, {320, 200}},
  };
  for (const auto& [usable, shape, size] : cases) {
    EXPECT_EQ(DefaultWindowSize(usable, shape), size) << usable.Width << "x" << usable.Height;
  }
}

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// A display at `hertz` whose presents do not wait for it, under the show at 70 frames a second.
std::vector<bool> FramesShownInASecond(int hertz) {
  // Time is simulated from the clock's epoch: `now` moves only by what the pacer returns, so the
  // result does not depend on the machine's speed.
  const Clock::time_point start{};
  FramePacer pacer(70, PacePolicy::RestartAfterStall);
  // Rounded up, so that exactly `hertz` refreshes fall within the second.
  RefreshSchedule refreshes(nanoseconds((1'000'000'000 + hertz - 1) / hertz));
  std::vector<bool> shown;
  Clock::time_point now = start;
  for (uint64_t frame = 1; frame <= 70; ++frame) {
    // The schedule needs the time the next frame is due to judge whether this one would still be
    // on screen at a refresh.
    shown.push_back(refreshes.Shows(now, pacer.Due(frame, now)));
    // The refresh that will show the frame is recorded, not the moment of presenting; otherwise
    // the schedule would drift away from the display's rhythm. A frame left out records nothing.
    if (shown.back()) refreshes.Presented(refreshes.NextRefresh(now));
    now = pacer.FrameEnds(frame, now);
  }
  return shown;
}

TEST(RefreshSchedule, EachRefreshGetsTheFrameDueThenAndNoFrameTwoRefreshes) {
  for (const int hertz : {60, 50, 35, 30}) {
    const std::vector<bool> shown = FramesShownInASecond(hertz);
    // At 60 Hz, 60 of the 70 frames are shown and 10 left out.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), true), hertz) << hertz << " Hz";
    // Left out evenly: never more in a row than the rates' ratio asks for.
    const int allowed = (70 + hertz - 1) / hertz - 1;
    int run = 0;
    for (const bool frame : shown) {
      run = frame ? 0 : run + 1;
      EXPECT_LE(run, allowed) << hertz << " Hz";
    }
  }
}

TEST(RefreshSchedule, APresentThatWaitedSetsTheRefreshesThatFollow) {
  const Clock::time_point start{};
  RefreshSchedule refreshes(milliseconds(16));
  // Before the first present there is no rhythm to follow, so the next refresh is the time asked
  // about.
  EXPECT_EQ(refreshes.NextRefresh(start + milliseconds(3)), start + milliseconds(3));
  // From here refreshes fall at 5, 21, 37 ms and so on. A time exactly on one returns that one, as
  // 21 does below.
  refreshes.Presented(start + milliseconds(5));
  EXPECT_EQ(refreshes.NextRefresh(start + milliseconds(6)), start + milliseconds(21));
  EXPECT_EQ(refreshes.NextRefresh(start + milliseconds(21)), start + milliseconds(21));
  EXPECT_EQ(refreshes.NextRefresh(start + milliseconds(22)), start + milliseconds(37));
  // The next refresh after 22 ms is at 37. A following frame due at 37 takes it, so this one is
  // left out; if that frame is due at 38, this one gets the refresh.
  EXPECT_FALSE(refreshes.Shows(start + milliseconds(22), start + milliseconds(37)));
  EXPECT_TRUE(refreshes.Shows(start + milliseconds(22), start + milliseconds(38)));
}

TEST(PresentStats, ReportsFramesShownAndLeftOutAndTheSpreadOfTheirIntervals) {
  PresentStats stats;
  const Clock::time_point start{};
  // Three presents make two intervals, 10 and 20 ms: mean 15, and a deviation of 5 because the
  // squares are divided by the number of intervals, not by one less.
  for (const int ms : {0, 10, 30}) stats.Shown(start + milliseconds(ms));
  stats.LeftOut();
  char line[200] = {};
  // The stream gets one byte less than the buffer, so the last zero stays and `line` is terminated
  // whatever is written.
  std::FILE* out = fmemopen(line, sizeof line - 1, "w");
  ASSERT_NE(out, nullptr);
  stats.Report(out);
  // Closing flushes the stream into `line`, so it must come before the comparison.
  std::fclose(out);
  EXPECT_EQ(std::string(line),
            "kepl: 3 frames shown, 1 left out; between presents 15.00 ms on average, "
            "standard deviation 5.00 ms, 10.00 to 20.00 ms\n");
}

TEST(Argb8888Of, RoundsEachIntensityToEightBitsAsOpaqueArgb) {
  Dac dac{};
  // Intensities run from 0 to 63 and are scaled by 255 / 63 to the nearest value: 1 gives 4, 32
  // gives 129.5 and so 130 (0x82), 31 gives 125 (0x7D).
  const uint8_t entries[][3] = {{63, 0, 1}, {32, 31, 62}};
  for (size_t i = 0; i < 2; ++i) {
    for (size_t c = 0; c < 3; ++c) dac[i * 3 + c] = entries[i][c];
  }
  const Argb8888Table colours = Argb8888Of(ColoursOf(dac));
  EXPECT_EQ(colours[0], 0xFFFF0004u);
  EXPECT_EQ(colours[1], 0xFF827DFBu);
  // Entries left at zero become opaque black, not transparent.
  EXPECT_EQ(colours[255], 0xFF000000u);
}

TEST(ExpandToArgb8888, WritesEveryRowAtItsStride) {
  Picture picture{};
  picture[0] = 1;
  picture[PictureSize - 1] = 2;
  Argb8888Table colours{};
  colours[1] = 0xFF123456u;
  colours[2] = 0xFFABCDEFu;
  // The stride counts pixels, not bytes, and is wider than a row so that confusing the two widths
  // shows.
  constexpr size_t Stride = ScreenWidth + 8;
  // The 7 marks untouched pixels: a written pixel of colour 0 becomes 0, so the two can be told
  // apart.
  std::vector<uint32_t> pixels(Stride * ScreenHeight, 7);
  ExpandToArgb8888(picture, colours, pixels.data(), Stride);
  EXPECT_EQ(pixels[0], 0xFF123456u);
  EXPECT_EQ(pixels[1], 0u);
  EXPECT_EQ(pixels[ScreenWidth], 7u);  // the padding past each row is left alone
  EXPECT_EQ(pixels[(ScreenHeight - 1) * Stride + ScreenWidth - 1], 0xFFABCDEFu);
}

// `code` is the key's place on the keyboard and `sym` what the layout puts there; the tests set
// them apart to show which one decides.
SDL_Keysym Key(SDL_Scancode code, SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
  return SDL_Keysym{code, sym, mod, 0};
}

TEST(ClassifyKey, OnlyKeysThatMakeAKeystrokeEndTheShow) {
  const std::tuple<const char*, SDL_Keysym, KeyRole> cases[] = {
      {"A", Key(SDL_SCANCODE_A, SDLK_a), KeyRole::Keystroke},
      {"Ctrl+A", Key(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), KeyRole::Keystroke},
      {"Alt+X", Key(SDL_SCANCODE_X, SDLK_x, KMOD_LALT), KeyRole::Keystroke},
      {"Escape", Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), KeyRole::Keystroke},
      {"Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN), KeyRole::Keystroke},
      {"F1", Key(SDL_SCANCODE_F1, SDLK_F1), KeyRole::Keystroke},
      {"F10", Key(SDL_SCANCODE_F10, SDLK_F10), KeyRole::Keystroke},
      {"Left", Key(SDL_SCANCODE_LEFT, SDLK_LEFT), KeyRole::Keystroke},
      {"keypad 5", Key(SDL_SCANCODE_KP_5, SDLK_KP_5), KeyRole::Keystroke},
      {"102nd key", Key(SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS), KeyRole::Keystroke},
      {"Ctrl+C's place on another layout", Key(SDL_SCANCODE_C, SDLK_j, KMOD_CTRL),
       KeyRole::Keystroke},
      {"Shift", Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), KeyRole::None},
      {"Right Ctrl", Key(SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL), KeyRole::None},
      {"Alt", Key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), KeyRole::None},
      {"Windows key", Key(SDL_SCANCODE_LGUI, SDLK_LGUI), KeyRole::None},
      {"Caps Lock", Key(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK), KeyRole::None},
      {"Num Lock", Key(SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR), KeyRole::None},
      {"Scroll Lock", Key(SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK), KeyRole::None},
      {"Print Screen", Key(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN), KeyRole::None},
      {"Menu", Key(SDL_SCANCODE_APPLICATION, SDLK_APPLICATION), KeyRole::None},
      {"Volume", Key(SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP), KeyRole::None},
      {"F11", Key(SDL_SCANCODE_F11, SDLK_F11), KeyRole::ToggleFullscreen},
      {"Alt+Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT), KeyRole::ToggleFullscreen},
      {"Alt+keypad Enter", Key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_LALT),
       KeyRole::ToggleFullscreen},
      {"F12", Key(SDL_SCANCODE_F12, SDLK_F12), KeyRole::Screenshot},
      {"Ctrl+C", Key(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL), KeyRole::Break},
      {"Ctrl+C on another layout", Key(SDL_SCANCODE_I, SDLK_c, KMOD_RCTRL), KeyRole::Break},
      {"Pause", Key(SDL_SCANCODE_PAUSE, SDLK_PAUSE), KeyRole::Break},
      {"Ctrl+Break", Key(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL), KeyRole::Break},
  };
  for (const auto& [name, key, role] : cases) EXPECT_EQ(ClassifyKey(key), role) << name;
}

}  // namespace
}  // namespace kepl
