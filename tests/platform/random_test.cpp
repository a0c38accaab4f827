#include "platform/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace kepl {
namespace {

TEST(RandomGenerator, Next32FromStateOneGivesTheKnownValueAndState) {
  RandomGenerator random;
  random.Seed(1);
  EXPECT_EQ(random.Next32(), 277803675u);
  RandomGenerator again;
  again.Seed(3639132858u);
  random.Seed(1);
  random.Next32();
  EXPECT_EQ(random.Next32(), again.Next32());
}

TEST(RandomGenerator, SeedOneGivesTheKnownSequenceOfRandom400) {
  RandomGenerator random;
  random.Seed(1);
  std::vector<uint16_t> draws;
  for (int i = 0; i < 6; ++i) draws.push_back(random.Random(400));
  EXPECT_EQ(draws, (std::vector<uint16_t>{25, 263, 60, 236, 66, 326}));
}

TEST(RandomGenerator, RandomOfOneIsZeroAndStillDraws) {
  RandomGenerator random, reference;
  random.Seed(42);
  reference.Seed(42);
  EXPECT_EQ(random.Random(1), 0);
  reference.Next32();
  EXPECT_EQ(random.Next32(), reference.Next32());
}

TEST(RandomGenerator, StaysBelowTheBoundAndReachesItsTop) {
  for (const uint16_t bound : {uint16_t{2}, uint16_t{200}, uint16_t{400}, uint16_t{65535}}) {
    RandomGenerator random;
    random.Seed(bound);
    uint16_t highest = 0;
    for (int i = 0; i < 200000; ++i) {
      const uint16_t value = random.Random(bound);
      ASSERT_LT(value, bound);
      highest = std::max(highest, value);
    }
    if (bound <= 400) {
      EXPECT_EQ(highest, bound - 1);
    }
  }
}

}  // namespace
}  // namespace kepl
