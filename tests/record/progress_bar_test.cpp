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
  const Case cases[] = {
      {0, 1016, 0.0, "[------------------------] 0/1016 frames  0 fps  -:-- left"},
      {254, 1016, 0.5, "[######------------------] 254/1016 frames  508 fps  0:02 left"},
      {1016, 1016, 2.0, "[########################] 1016/1016 frames  508 fps  0:00 left"},
      {70, 700000, 1.0, "[------------------------] 70/700000 frames  70 fps  166:39 left"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressLine(c.Done, c.Total, c.Seconds), c.Line);
}

}  // namespace
}  // namespace kepl
