// The frames of whole runs, reduced to one digest each: the speed work on the frame's steps
// must leave every palette byte and pixel as it was.
#include <gtest/gtest.h>

#include "show/show.h"
#include "support/test_platform.h"

namespace kepl {
namespace {

// FNV-1a over each frame's DAC and then its picture, in the order of the indexed stream.
class DigestSink final : public FrameSink {
 public:
  void Frame(const Picture& videoMemory, const Dac& dac) override {
    Add(dac.data(), dac.size());
    Add(videoMemory.data(), videoMemory.size());
  }
  uint64_t Digest = 14695981039346656037u;

 private:
  void Add(const uint8_t* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) Digest = (Digest ^ bytes[i]) * 1099511628211u;
  }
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
    EXPECT_EQ(sink.Digest, c.Digest) << "seed " << c.Seed;
  }
}

}  // namespace
}  // namespace kepl
