/*
 * Compares the two status lines, for a run of known length and for one without, with exact
 * expected text for chosen counts and times.
 */
#include "record/progress_bar.h"

#include <gtest/gtest.h>

namespace kepl {
namespace {

TEST(ProgressLine, ShowsFramesRateAndTimeLeft) {
  struct Case {
    uint64_t Done, Total;
    double Seconds;
    const char* Line;
  };
  // In the second case a quarter of the frames fills 6 of 24 cells, and the 762 left at 508 a
  // second take 1.5 s, shown as 0:02. Before any progress there is no rate to estimate from.
  // Minutes run past 59: 9999 s is 166:39.
  const Case cases[] = {
      {0, 1016, 0.0, "[------------------------] 0/1016 frames  0 fps  -:-- left"},
      {254, 1016, 0.5, "[######------------------] 254/1016 frames  508 fps  0:02 left"},
      {1016, 1016, 2.0, "[########################] 1016/1016 frames  508 fps  0:00 left"},
      {70, 700000, 1.0, "[------------------------] 70/700000 frames  70 fps  166:39 left"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressLine(c.Done, c.Total, c.Seconds), c.Line);
}

// A run without a length: the show's own time (70 frames a second, in tenths), what the
// recording holds, the rate.
TEST(UnendingLine, ShowsFramesTimeOfShowBytesAndRate) {
  struct Case {
    uint64_t Done;
    std::optional<uint64_t> Bytes;
    double Seconds;
    const char* Line;
  };
  // 1234 frames / 70 is 17.6 s of show, whatever the elapsed time; a megabyte is 1,000,000 bytes.
  // Without a byte count the MB field is dropped.
  const Case cases[] = {
      {0, 0, 0.0, "0 frames  0:00.0 of show  0.0 MB  0 fps"},
      {1234, 11'532'000, 0.5, "1234 frames  0:17.6 of show  11.5 MB  2468 fps"},
      {4200, std::nullopt, 2.0, "4200 frames  1:00.0 of show  2100 fps"},
      {252'003, 4'000'000'000, 100.0, "252003 frames  60:00.0 of show  4000.0 MB  2520 fps"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnendingLine(c.Done, c.Bytes, c.Seconds), c.Line);
}

}  // namespace
}  // namespace kepl
