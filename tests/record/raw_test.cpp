/*
 * Records the same seeded run as an indexed stream and as raw RGB, then expands each indexed pixel
 * through its own frame's palette and compares it with the raw bytes.
 */
#include <gtest/gtest.h>

#include "recording_support.h"

namespace kepl {
namespace {

TEST(RawRecording, IsEveryPresentedFrameOfTheIndexedStreamAsRgb24) {
  testing::TempDir dir;
  const std::string run = "--seed 11 --frames 90 --record ";
  ASSERT_EQ(testing::RunKepl(run + dir / "show.idx"), 0);
  ASSERT_EQ(testing::RunKepl(run + dir / "show.rgb"), 0);
  const std::vector<testing::IdxFrame> frames = testing::ReadIdx(dir / "show.idx");
  const std::vector<uint8_t> raw = testing::ReadBytes(dir / "show.rgb");
  ASSERT_EQ(frames.size(), 90u);
  // An exact size rules out any header or padding between frames, and keeps the offsets computed
  // below within the data.
  ASSERT_EQ(raw.size(), frames.size() * PictureSize * 3);
  for (size_t f = 0; f < frames.size(); ++f) {
    for (size_t i = 0; i < PictureSize; ++i) {
      const std::array<uint8_t, 3> colour = frames[f].Colour(i);
      const uint8_t* at = &raw[(f * PictureSize + i) * 3];
      ASSERT_TRUE(at[0] == colour[0] && at[1] == colour[1] && at[2] == colour[2])
          << "frame " << f + 1 << ", pixel " << i;
    }
  }
}

}  // namespace
}  // namespace kepl
