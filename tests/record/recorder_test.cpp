/*
 * Checks that a file name alone decides what gets written. RecordingTargetOf turns a name into a
 * kind of recording and ScreenshotTargetOf accepts only names of stills; both return an empty
 * optional for a name they don't take. The two tables overlap on purpose, so a .png is refused as
 * a recording and a .gif as a screenshot.
 */
#include "record/recorder.h"

#include <gtest/gtest.h>

namespace kepl {
namespace {

TEST(RecordingTargetOf, TellsTheKindByTheWholeNameOrItsSuffixInAnyCase) {
  struct Case {
    const char* Target;
    std::optional<RecordingKind> Kind;
  };
  // The last suffix decides: a.rgb.idx is Idx, and show.gif.bak is nothing. Standard output needs
  // the whole name to be a single dash.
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
      {"show.GIF", RecordingKind::Gif},
      {"SHOW.MP4", RecordingKind::Mp4},
      {"a.WebM", RecordingKind::WebM},
      {"show.gif.bak", std::nullopt},
      {"show.mp3", std::nullopt},
      {".webm", std::nullopt},
      {"--", std::nullopt},
      {"", std::nullopt},
      {"show.png", std::nullopt},  // a still, no recording
  };
  for (const Case& c : cases) {
    const std::optional<RecordingTarget> target = RecordingTargetOf(c.Target);
    // Wrapping the kind gives both arms one type, so a refused name compares as nullopt.
    EXPECT_EQ(target ? std::optional(target->Kind) : std::nullopt, c.Kind) << c.Target;
    if (target) {
      // Case is ignored only for matching: SHOW.MP4 stays as spelled in Path.
      EXPECT_EQ(target->Path, c.Target);
    }
  }
}

// A screenshot is named by a still's suffix only: no recording's, and no file of a suffix alone.
TEST(ScreenshotTargetOf, TakesTheStillsSuffixesAlone) {
  const std::pair<const char*, bool> cases[] = {
      {"last.png", true}, {"LAST.Png", true}, {"d/.png", true}, {".png", false},
      {"last.gif", false}, {"-", false}, {"last.png.bak", false},
  };
  for (const auto& [name, taken] : cases) {
    const std::optional<RecordingTarget> target = ScreenshotTargetOf(name);
    EXPECT_EQ(target.has_value(), taken) << name;
    if (target) {
      EXPECT_TRUE(target->Format().Still()) << name;
      EXPECT_EQ(target->Path, name);
    }
  }
  EXPECT_TRUE(NamedScreenshotFormat().Still());
}

}  // namespace
}  // namespace kepl
