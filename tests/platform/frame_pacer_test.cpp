#include "platform/frame_pacer.h"

#include <gtest/gtest.h>

namespace kepl {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

constexpr PacePolicy Policies[] = {PacePolicy::DropLateFrames, PacePolicy::RestartAfterStall};

TEST(FramePacer, FramesFallDueAtExactFractionsOfASecondWithoutDrift) {
  for (const PacePolicy policy : Policies) {
    const Clock::time_point start{};
    FramePacer pacer(70, policy);
    Clock::time_point due = start;
    for (uint64_t frame = 1; frame <= 70 * 3600; ++frame) {
      due = pacer.FrameEnds(frame, due);
      if (frame == 1) {
        EXPECT_EQ(due, start + nanoseconds(14'285'714));
      }
    }
    EXPECT_EQ(due, start + seconds(3600)) << int(policy);
  }
}

TEST(FramePacer, RestartingCatchesUpALittleLatenessButStartsAnewAfterAStall) {
  const Clock::time_point start{};
  FramePacer pacer(50, PacePolicy::RestartAfterStall);
  EXPECT_EQ(pacer.Due(1, start), start + milliseconds(20));
  EXPECT_EQ(pacer.FrameEnds(1, start + milliseconds(35)), start + milliseconds(20));
  EXPECT_EQ(pacer.FrameEnds(2, start + milliseconds(41)), start + milliseconds(40));
  const Clock::time_point stalled = start + seconds(5);
  EXPECT_FALSE(pacer.LeftOut(3, stalled));
  EXPECT_EQ(pacer.FrameEnds(3, stalled), stalled);
  EXPECT_EQ(pacer.FrameEnds(4, stalled), stalled + milliseconds(20));
}

// Frames whose time is over when they would be seen are left out, however long the stall; the
// frames after them are due on the show's own time.
TEST(FramePacer, DroppingLeavesOutTheFramesWhoseTimeIsOverAndKeepsTheShowsTime) {
  const Clock::time_point start{};
  FramePacer pacer(50, PacePolicy::DropLateFrames);
  EXPECT_FALSE(pacer.LeftOut(1, start));
  EXPECT_FALSE(pacer.LeftOut(1, start + milliseconds(20)));
  EXPECT_TRUE(pacer.LeftOut(1, start + milliseconds(21)));
  const Clock::time_point stalled = start + seconds(5);
  EXPECT_EQ(pacer.FrameEnds(2, stalled), start + milliseconds(40));
  EXPECT_TRUE(pacer.LeftOut(249, stalled));
  EXPECT_FALSE(pacer.LeftOut(250, stalled));
  // Seen only once a slow line has sent it: the frame after is left out too.
  const Clock::time_point sent = stalled + milliseconds(30);
  EXPECT_TRUE(pacer.LeftOut(251, sent));
  EXPECT_FALSE(pacer.LeftOut(252, sent));
}

// The clock starts with the first frame asked of, whatever its number, and again after a
// restart: that frame begins then.
TEST(FramePacer, TheClockStartsWithTheFirstFrameAskedOfAndAgainAfterARestart) {
  for (const PacePolicy policy : Policies) {
    const Clock::time_point start = Clock::time_point{} + seconds(1);
    FramePacer pacer(50, policy);
    EXPECT_EQ(pacer.Due(7, start), start + milliseconds(20));
    EXPECT_EQ(pacer.Due(8, start + seconds(9)), start + milliseconds(40));
    pacer.Restart();
    const Clock::time_point resumed = start + seconds(60);
    EXPECT_FALSE(pacer.LeftOut(9, resumed)) << int(policy);
    EXPECT_EQ(pacer.FrameEnds(9, resumed), resumed + milliseconds(20));
    EXPECT_EQ(pacer.Due(10, resumed), resumed + milliseconds(40));
  }
}

}  // namespace
}  // namespace kepl
