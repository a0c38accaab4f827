// The frames of whole runs, reduced to one digest each: the speed work on the frame's steps
// must leave every palette byte and pixel as it was.
#include <gtest/gtest.h>

#include "show/show.h"
#include "support/frame_digest.h"
#include "support/test_platform.h"

namespace kepl {
namespace {

// One digest over each frame's DAC and then its picture, in the order of the indexed stream.
struct DigestSink final : FrameSink {
  void Frame(const Picture& videoMemory, const Dac& dac) override {
    Digest.Add(dac);
    Digest.Add(videoMemory);
  }
  testing::FrameDigest Digest;
};

struct DigestCase {
  uint32_t Seed;
  uint64_t Frames;
  uint64_t Digest;
};

// 1100 frames: every angle several times over, the message past its wrap, palette restarts.
TEST(FrameDigest, WholeRunsMatchTheirRecordedDigests) {
  for (const DigestCase& c : {DigestCase{1, 1100, 6390591287504212846u},
                             DigestCase{4294967295u, 1100, 2341707100313576012u}}) {
    testing::TestPlatform platform(c.Seed, c.Frames, KEPL_TEST_FONT);
    DigestSink sink;
    platform.AddFrameSink(sink);
    Show show(platform);
    EXPECT_THROW(show.Main(), ProgramExit);
    EXPECT_EQ(platform.FramesPresented(), c.Frames);
    EXPECT_EQ(sink.Digest.Value, c.Digest) << "seed " << c.Seed;
  }
}

}  // namespace
}  // namespace kepl
