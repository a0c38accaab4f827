/*
 * Follows the palette from its black ramp through fading, resting and restarting to what the
 * display receives. FillRamp sets the values, DriftPalette moves each channel by its Drift and
 * sets that to 0 when the channel comes to rest, TriggerDrift may restart resting channels by
 * random draws, and UploadPalette sends the result to the DAC. Stored values may be negative or
 * exceed 63, so the tests check both the stored numbers and the bytes that arrive.
 */
#include "palette/palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/random.h"
#include "support/test_platform.h"

namespace kepl {
namespace {

using testing::TestPlatform;

// What the display shows of one channel in entries first..last after an upload.
std::vector<int> Shown(const PaletteDrift& palette, Channel channel, int first, int last) {
  TestPlatform platform;
  palette.UploadPalette(platform);
  std::vector<int> shown;
  // Each entry takes three consecutive DAC bytes, so red of entry 244 is byte 732.
  for (int i = first; i <= last; ++i) shown.push_back(platform.DacEntries()[i * 3 + channel]);
  return shown;
}

// Gives a ramp moved by the offset with all channels at rest. Entry i holds i / 4 - 64 + offset in
// whole numbers, so at offset 65 entry 255 holds 63 - 64 + 65 = 64. Entry 0 is left as FillRamp
// set it.
PaletteDrift AtOffset(int offset) {
  PaletteDrift palette;
  palette.FillRamp();
  for (int i = 1; i < 256; ++i) {
    for (auto& value : palette.Palette[i]) value = int16_t(value + offset);
  }
  palette.Drift = {0, 0, 0};
  return palette;
}

TEST(Palette, TheRampStartsBlackEverywhere) {
  PaletteDrift palette;
  palette.FillRamp();
  EXPECT_EQ(palette.Palette[0][R], -64);
  EXPECT_EQ(palette.Palette[7][G], -63);
  EXPECT_EQ(palette.Palette[255][B], -1);
  TestPlatform platform;
  // Fills the DAC with nonzero bytes first, so the zeros found afterwards must come from the
  // upload.
  platform.WriteDacEntries(0, std::vector<uint8_t>(768, 9));
  palette.UploadPalette(platform);
  EXPECT_EQ(platform.DacEntries(), Dac{});
}

TEST(Palette, AfterTheFirstStepRedAndBlueGlowAtTheTop) {
  PaletteDrift palette;
  palette.FillRamp();
  palette.DriftPalette();
  // The first step adds 3 to red, 2 to blue and 1 to green. Entry 252 starts at -1 and so shows 2,
  // 1 and 0; sums below zero show as 0.
  EXPECT_EQ(Shown(palette, R, 244, 255), (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}));
  EXPECT_EQ(Shown(palette, B, 248, 255), (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(Shown(palette, G, 1, 255), std::vector<int>(255, 0));
}

TEST(Palette, EachChannelFadesInAndRestsPastTheTop) {
  struct Case {
    Channel channel;
    int stopsInFrame;
    int entry255AtRest;
  };
  // A channel rests once entry 255 exceeds 63. Red goes from -1 by threes: 62 after 21 frames, 65
  // after 22. Green needs 65 steps of one to reach 64, and blue 33 steps of two to reach 65.
  for (const Case c : {Case{R, 22, 65}, Case{G, 65, 64}, Case{B, 33, 65}}) {
    PaletteDrift palette;
    palette.FillRamp();
    int frame = 0;
    // The cap of 100 frames makes a channel that does not stop fail the test instead of hanging
    // it.
    while (palette.Drift[c.channel] != 0 && frame < 100) {
      palette.DriftPalette();
      ++frame;
    }
    EXPECT_EQ(frame, c.stopsInFrame) << int(c.channel);
    EXPECT_EQ(palette.Palette[255][c.channel], c.entry255AtRest) << int(c.channel);
  }
}

TEST(Palette, WhatAChannelShowsAtItsOffset) {
  struct Case {
    int offset, first, last;
    std::vector<int> shown;
  };
  const Case cases[] = {
      {-2, 250, 255, {0, 0, 0, 0, 0, 0}},
      {2, 248, 255, {0, 0, 0, 0, 1, 1, 1, 1}},
      {64, 1, 8, {0, 0, 0, 1, 1, 1, 1, 2}},
      {64, 248, 255, {62, 62, 62, 62, 63, 63, 63, 63}},
      {65, 1, 3, {1, 1, 1}},
      {65, 248, 255, {63, 63, 63, 63, 0, 0, 0, 0}},  // 64 wraps to 0 in the DAC
      {66, 1, 3, {2, 2, 2}},
      {66, 244, 255, {63, 63, 63, 63, 0, 0, 0, 0, 1, 1, 1, 1}},  // and 65 to 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(AtOffset(c.offset), R, c.first, c.last), c.shown) << "offset " << c.offset;
  }
  PaletteDrift full = AtOffset(64);
  full.Palette[0] = {60, 60, 60};
  EXPECT_EQ(Shown(full, G, 0, 0), std::vector<int>{0});  // entry 0 is always sent black
}

TEST(Palette, ARestingChannelFallsFromTheTopAndRisesFromTheBottom) {
  PaletteDrift top = AtOffset(65);
  // A restart is triggered by hand here; it sets the direction from entry 255 alone.
  top.Drift[G] = -1;
  // All 67 steps of -1 are needed: entry 1 goes from 1 to -66 and entry 255 from 64 to -3, and the
  // channel is at rest after the last.
  for (int frame = 1; frame <= 67; ++frame) top.DriftPalette();
  EXPECT_EQ(top.Drift[G], 0);
  EXPECT_EQ(top.Palette[1][G], -66);  // offset -2
  EXPECT_EQ(top.Palette[255][G], -3);
  // From offset 66 one step down still leaves entry 255 above 63: it rests again at once.
  PaletteDrift high = AtOffset(66);
  high.Drift[R] = -1;
  high.DriftPalette();
  EXPECT_EQ(high.Drift[R], 0);
  EXPECT_EQ(high.Palette[255][R], 64);
}

// Seeds whose first three draws of Random(200) are the ones wanted (-1 meaning "anything else").
uint32_t SeedDrawing(std::array<int, 3> wanted) {
  // Tries seeds upwards from 0 without a limit, so the wanted draws must be possible. One fixed
  // number matches about one seed in 200, two about one in 40000.
  for (uint32_t seed = 0;; ++seed) {
    RandomGenerator random;
    random.Seed(seed);
    bool match = true;
    for (int i = 0; i < 3; ++i) {
      const int draw = random.Random(200);
      // The trigger numbers are 2, 3 and 4 for the first, second and third draw. A wanted -1
      // rejects just that draw's own trigger, so the channel stays at rest.
      const int trigger = 2 + i;
      match = match && (wanted[i] >= 0 ? draw == wanted[i] : draw != trigger);
    }
    if (match) return seed;
  }
}

TEST(Palette, EachRestingChannelRestartsOnItsOwnTriggerNumber) {
  struct Case {
    std::array<int, 3> draws;
    std::array<int8_t, 3> drift;
  };
  const Case cases[] = {
      {{2, -1, -1}, {-1, 0, 0}},
      {{-1, 3, -1}, {0, -1, 0}},
      {{-1, -1, 4}, {0, 0, -1}},
      {{3, 4, -1}, {0, 0, 0}},  // another channel's number restarts nothing
  };
  for (const Case& c : cases) {
    TestPlatform platform(SeedDrawing(c.draws));
    // Starts the platform's generator from the seed found above, so that TriggerDrift receives the
    // chosen draws.
    platform.SeedRandom();
    PaletteDrift palette = AtOffset(65);
    palette.TriggerDrift(platform);
    EXPECT_EQ(palette.Drift, c.drift) << c.draws[0] << "," << c.draws[1] << "," << c.draws[2];
  }
  // At offset -2 entry 255 is -3, so the restarted channel rises instead of falling.
  PaletteDrift bottom = AtOffset(-2);
  TestPlatform platform(SeedDrawing({2, -1, -1}));
  platform.SeedRandom();
  bottom.TriggerDrift(platform);
  EXPECT_EQ(bottom.Drift[R], 1);
}

TEST(Palette, OnlyRestingChannelsDraw) {
  struct Case {
    std::array<int8_t, 3> drift;
    int draws;
  };
  for (const Case c : {Case{{3, 1, 2}, 0}, Case{{0, 1, 0}, 2}, Case{{0, 0, 0}, 3}}) {
    TestPlatform platform(77);
    platform.SeedRandom();
    PaletteDrift palette = AtOffset(65);
    palette.Drift = c.drift;
    palette.TriggerDrift(platform);
    // A second generator with the same seed makes the expected number of draws. If the next
    // numbers agree, TriggerDrift used up just as many; the wide range of 60000 makes a chance
    // match unlikely.
    RandomGenerator reference;
    reference.Seed(77);
    for (int i = 0; i < c.draws; ++i) reference.Random(200);
    EXPECT_EQ(platform.Random(60000), reference.Random(60000)) << c.draws << " draws";
  }
}

}  // namespace
}  // namespace kepl
