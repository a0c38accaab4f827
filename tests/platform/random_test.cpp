#include "platform/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace kepl {
namespace {

// model/test_reference_model.py reads the known values and the table below and checks the
// model's generator against them too.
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

// A draw whose low product word lies below 2^32 mod n (96 for 200 and 400) is drawn again, so
// that every value keeps the same share. State 0 puts out 0, so seed 0 is drawn again at once.
TEST(RandomGenerator, ADrawInTheBiasedRangeIsDrawnAgain) {
  struct Case {
    uint32_t Seed;
    uint16_t Bound;
    uint16_t Value;
    int Outputs;  // Next32 outputs the draw used
  };
  const Case cases[] = {
      {0, 400, 12, 2},         // low word 0
      {0, 200, 6, 2},          // low word 0
      {43581087, 400, 73, 2},  // low word 32
      {4762252, 400, 117, 1},  // low word 368: below the bound, but not below 96
      {0, 2, 0, 1},            // low word 0, but a power of two has no biased range
  };
  for (const Case& c : cases) {
    RandomGenerator random, reference;
    random.Seed(c.Seed);
    reference.Seed(c.Seed);
    EXPECT_EQ(random.Random(c.Bound), c.Value) << "seed " << c.Seed << ", bound " << c.Bound;
    for (int i = 0; i < c.Outputs; ++i) reference.Next32();
    EXPECT_EQ(random.Next32(), reference.Next32()) << "seed " << c.Seed << ", bound " << c.Bound;
  }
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
