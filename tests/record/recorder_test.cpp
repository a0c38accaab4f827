#include "record/recorder.h"

#include <gtest/gtest.h>

namespace kepl {
namespace {

TEST(RecordingKindOf, TellsTheKindByTheWholeNameAndItsSuffix) {
  struct Case {
    const char* Target;
    std::optional<RecordingKind> Kind;
  };
  const Case cases[] = {
      {"show.idx", RecordingKind::Idx},
      {"show.gif", RecordingKind::Gif},
      {"show.rgb", RecordingKind::Rgb},
      {"show.mp4", RecordingKind::Mp4},
      {"show.webm", RecordingKind::WebM},
      {"show.mkv", RecordingKind::Mkv},
      {"-", RecordingKind::StandardOutput},
      {"d/.gif", RecordingKind::Gif},
      {"a.rgb.idx", RecordingKind::Idx},
      {".gif", std::nullopt},  // a suffix alone names no file
      {"show.GIF", std::nullopt},
      {"show.gif.bak", std::nullopt},
      {"show.mp3", std::nullopt},
      {".webm", std::nullopt},
      {"--", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(RecordingKindOf(c.Target), c.Kind) << c.Target;
}

}  // namespace
}  // namespace kepl
