#include "record/recorder.h"

#include <stdexcept>
#include <utility>

#include "record/idx_recorder.h"
#include "record/image_files.h"
#include "record/raw_recorder.h"
#include "record/video_recorder.h"

namespace kepl {

std::optional<RecordingKind> RecordingKindOf(std::string_view target) {
  if (target == StandardOutputTarget) return RecordingKind::StandardOutput;
  constexpr std::pair<std::string_view, RecordingKind> suffixes[] = {
      {".idx", RecordingKind::Idx},  {".gif", RecordingKind::Gif},   {".rgb", RecordingKind::Rgb},
      {".mp4", RecordingKind::Mp4}, {".webm", RecordingKind::WebM}, {".mkv", RecordingKind::Mkv}};
  for (const auto& [suffix, kind] : suffixes) {
    if (target.size() > suffix.size() && target.ends_with(suffix)) return kind;
  }
  return std::nullopt;
}

std::unique_ptr<Recorder> OpenRecorder(const std::string& target,
                                       const RecorderSettings& settings, ImageFiles& images) {
  const std::optional<RecordingKind> kind = RecordingKindOf(target);
  if (!kind) throw std::runtime_error("cannot record to " + target + ": not a recording's name");
  if (IsVideo(*kind)) {
    return std::make_unique<VideoRecorder>(target, *kind, settings.FramesPerSecond,
                                           settings.Stopping);
  }
  if (*kind == RecordingKind::Idx) return std::make_unique<IdxRecorder>(target);
  if (*kind == RecordingKind::Gif) return images.OpenGif(target, settings.Scale);
  return std::make_unique<RawRecorder>(target);  // FILE.rgb or standard output
}

}  // namespace kepl
