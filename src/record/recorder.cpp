#include "record/recorder.h"

#include <optional>

#include "record/gif_recorder.h"
#include "record/idx_recorder.h"
#include "record/raw_recorder.h"
#include "record/video_recorder.h"

namespace kepl {
namespace {

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() > suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::optional<VideoFormat> VideoFormatOf(const std::string& target) {
  if (EndsWith(target, ".mp4")) return VideoFormat::Mp4;
  if (EndsWith(target, ".webm")) return VideoFormat::WebM;
  if (EndsWith(target, ".mkv")) return VideoFormat::Mkv;
  return std::nullopt;
}

}  // namespace

bool IsRecordingTarget(const std::string& target) {
  return target == StandardOutputTarget || EndsWith(target, ".idx") || EndsWith(target, ".gif") ||
         EndsWith(target, ".rgb") || IsVideoTarget(target);
}

bool IsVideoTarget(const std::string& target) { return VideoFormatOf(target).has_value(); }

std::unique_ptr<Recorder> OpenRecorder(const std::string& target,
                                       const RecorderSettings& settings) {
  if (EndsWith(target, ".idx")) return std::make_unique<IdxRecorder>(target);
  if (EndsWith(target, ".gif")) return std::make_unique<GifRecorder>(target, settings.Scale);
  if (const std::optional<VideoFormat> format = VideoFormatOf(target)) {
    return std::make_unique<VideoRecorder>(target, *format, settings.FramesPerSecond);
  }
  return std::make_unique<RawRecorder>(target);
}

}  // namespace kepl
