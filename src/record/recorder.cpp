#include "record/recorder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "record/idx_recorder.h"
#include "record/image_files.h"
#include "record/raw_recorder.h"
#include "record/video_recorder.h"

namespace kepl {
namespace {

using Opened = std::unique_ptr<Recorder>;

template <RecordingKind Kind>
Opened OpenVideo(const std::string& path, const RecorderSettings& settings, ImageFiles&) {
  return std::make_unique<VideoRecorder>(path, Kind, settings.FramesPerSecond, settings.Quality,
                                         settings.Stopping);
}

using enum RecordingKind;
// In the order --help names them.
constexpr auto Formats = std::to_array<RecordingFormat>({
    {.Kind = Idx, .Name = ".idx", .Plural = "indexed streams",
     .About = "the palette and picture of every frame",
     .Open = [](const std::string& path, const RecorderSettings&, ImageFiles&) -> Opened {
       return std::make_unique<IdxRecorder>(path);
     }},
    {.Kind = Gif, .Name = ".gif", .Plural = "GIFs",
     .About = "an animated GIF at 50 frames per second", .NeedsImages = true, .Scaled = true,
     .Open = [](const std::string& path, const RecorderSettings& settings, ImageFiles& images) {
       return images.OpenGif(path, settings.Size);
     }},
    {.Kind = Rgb, .Name = ".rgb", .Plural = "raw videos", .About = "raw rgb24 video, 320x200",
     .Open = [](const std::string& path, const RecorderSettings&, ImageFiles&) -> Opened {
       return std::make_unique<RawRecorder>(path);
     }},
    {.Kind = Mp4, .Name = ".mp4", .Plural = "videos",
     .About = "H.264 by ffmpeg, 1600x1200, every pixel a 5x6 block: the monitor's 4:3",
     .Video = true, .Lossy = true, .Open = OpenVideo<Mp4>},
    {.Kind = WebM, .Name = ".webm", .Plural = "videos", .About = "VP9 by ffmpeg, the same picture",
     .Video = true, .Lossy = true, .Open = OpenVideo<WebM>},
    {.Kind = Mkv, .Name = ".mkv", .Plural = "videos",
     .About = "lossless FFV1 by ffmpeg, 320x200 with the pixels' 5:6 shape marked",
     .Video = true, .Open = OpenVideo<Mkv>},
    {.Kind = StandardOutput, .Name = "-", .Whole = true, .Plural = "raw videos",
     .About = "raw rgb24 video on standard output",
     .Open = [](const std::string&, const RecorderSettings&, ImageFiles&) -> Opened {
       return std::make_unique<RawRecorder>(RawRecorder::ToStandardOutput{});
     }},
});

std::string TargetName(const RecordingFormat& format) {
  return format.Whole ? std::string(format.Name) : "FILE" + std::string(format.Name);
}

}  // namespace

std::span<const RecordingFormat> RecordingFormats() { return Formats; }

const RecordingFormat& FormatOf(RecordingKind kind) {
  return *std::find_if(Formats.begin(), Formats.end(),
                       [kind](const RecordingFormat& format) { return format.Kind == kind; });
}

bool HasSuffix(std::string_view path, std::string_view suffix) {
  if (path.size() <= suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), path.end() - std::ptrdiff_t(suffix.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

std::optional<RecordingTarget> RecordingTargetOf(std::string_view name) {
  for (const RecordingFormat& format : Formats) {
    if (format.Whole ? name == format.Name : HasSuffix(name, format.Name)) {
      return RecordingTarget{format.Kind, std::string(name)};
    }
  }
  return std::nullopt;
}

std::string TargetNames(bool RecordingFormat::*property) {
  std::vector<std::string> names;
  for (const RecordingFormat& format : Formats) {
    if (!property || format.*property) names.push_back(TargetName(format));
  }
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    text += i == 0 ? "" : i + 1 < names.size() ? ", " : " or ";
    text += names[i];
  }
  return text;
}

std::unique_ptr<Recorder> OpenRecorder(const RecordingTarget& target,
                                       const RecorderSettings& settings, ImageFiles& images) {
  return target.Format().Open(target.Path, settings, images);
}

}  // namespace kepl
