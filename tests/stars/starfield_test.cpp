#include "stars/starfield.h"

#include <gtest/gtest.h>

#include "platform/random.h"
#include "support/test_platform.h"

namespace kepl {
namespace {

using testing::TestPlatform;

constexpr int Centre = 100 * ScreenWidth + 160;

TEST(Starfield, TheFirstWaveFliesAtTheCentreAndRespawnsTogetherInStep122) {
  TestPlatform platform(5);
  platform.SeedRandom();
  Starfield field;
  for (int step = 1; step <= 121; ++step) {
    Picture buffer{};
    field.MoveStars(platform, buffer);
    ASSERT_EQ(buffer[Centre], 132 + step) << step;
    buffer[Centre] = 0;
    ASSERT_EQ(buffer, Picture{}) << step;
  }
  Picture buffer{};
  field.MoveStars(platform, buffer);
  RandomGenerator random;
  random.Seed(5);
  for (const Star& star : field.Stars) {
    // Every star drew X then Y; one whose first projection left the screen drew again.
    int16_t x = int16_t(random.Random(400) - 200);
    int16_t y = int16_t(random.Random(400) - 200);
    const int screenY = y * 128 / 248 + 100;
    if (screenY < 0 || screenY >= ScreenHeight) {
      x = int16_t(random.Random(400) - 200);
      y = int16_t(random.Random(400) - 200);
    }
    ASSERT_EQ(star.X, x);
    ASSERT_EQ(star.Y, y);
    ASSERT_EQ(star.Z, 120);
  }
}

// At depth 0 the projection is the identity about the centre.
TEST(Starfield, TheScreenEdgesArePlottedAndOneBeyondRespawns) {
  struct Case {
    int16_t x, y;
    bool plotted;
  };
  const Case cases[] = {
      {159, 0, true},  {160, 0, false}, {-160, 0, true}, {-161, 0, false},
      {0, 99, true},   {0, 100, false}, {0, -100, true}, {0, -101, false},
  };
  for (const Case& c : cases) {
    TestPlatform platform(3);
    platform.SeedRandom();
    Starfield field;
    for (Star& star : field.Stars) star = {0, -150, 1, 0, 0};  // off the top: every step respawns
    field.Stars[0] = {c.x, c.y, 1, 0, 0};
    Picture buffer{};
    field.MoveStars(platform, buffer);
    const int offset = (100 + c.y) * ScreenWidth + 160 + c.x;
    if (c.plotted) {
      EXPECT_EQ(buffer[offset], 132) << c.x << "," << c.y;
      EXPECT_EQ(field.Stars[0].Z, 0);
    } else {
      EXPECT_EQ(field.Stars[0].Z, 120) << c.x << "," << c.y;
    }
  }
}

TEST(Starfield, ProjectionTruncatesTowardZero) {
  TestPlatform platform;
  Starfield field;
  field.Stars.fill({0, -150, 1, 0, 0});
  field.Stars[0] = {-1, -1, 101, 0, 0};  // -128 / 228 is -0.56: column 160, row 100
  Picture buffer{};
  field.MoveStars(platform, buffer);
  EXPECT_EQ(field.Stars[0].ScreenX, 160);
  EXPECT_EQ(field.Stars[0].ScreenY, 100);
  EXPECT_EQ(buffer[Centre], 132 - 100);
}

// The projection's table of reciprocals against the division it replaces: every 16-bit
// numerator over every distance the table holds, a superset of the 7..248 that stars reach.
TEST(Starfield, DividingByTheDistanceEqualsTruncatingDivision) {
  for (int d = 1; d < int(DistanceReciprocals.size()); ++d) {
    for (int n = INT16_MIN; n <= INT16_MAX; ++n) {
      ASSERT_EQ(DivideByDistance(int16_t(n), uint8_t(d)), n / d) << n << " / " << d;
    }
  }
}

TEST(Starfield, TheLaterStarOnAPixelWins) {
  struct Case {
    int16_t firstZ, secondZ;
  };
  for (const Case c : {Case{50, 30}, Case{30, 50}}) {
    TestPlatform platform;
    Starfield field;
    field.Stars.fill({0, -150, 1, 0, 0});  // off the top: respawned, never plotted
    field.Stars[3] = {0, 0, c.firstZ, 0, 0};
    field.Stars[7] = {0, 0, c.secondZ, 0, 0};
    Picture buffer{};
    buffer[Centre] = 99;  // stars replace what is there
    field.MoveStars(platform, buffer);
    EXPECT_EQ(buffer[Centre], 132 - (c.secondZ - 1)) << c.firstZ << " then " << c.secondZ;
  }
}

}  // namespace
}  // namespace kepl
