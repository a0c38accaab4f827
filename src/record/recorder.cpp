/*
 * Holds one table with a row for each format and answers questions about targets by walking it in
 * order. A command-line name is matched against the recording rows or the still rows, giving a
 * kind and a path; the kind later leads back to its row, whose function pointer opens the
 * recorder. The help texts about quality are built from the same rows, so a format's name, limits
 * and opener are changed in one place.
 */
#include "record/recorder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <vector>

#include "record/ansi_recorder.h"
#include "record/idx_recorder.h"
#include "record/image_files.h"
#include "record/raw_recorder.h"
#include "record/video_recorder.h"

namespace kepl {
namespace {

using Opened = std::unique_ptr<Recorder>;

// The kind is a template argument because a row's Open is a plain function pointer, which could
// not carry it as a captured value. Each instance passes its kind on to the one VideoRecorder
// class.
template <RecordingKind Kind>
Opened OpenVideo(const std::string& path, const RecorderSettings& settings, ImageFiles&) {
  return std::make_unique<VideoRecorder>(path, Kind, settings.FramesPerSecond, settings.Quality,
                                         settings.Stopping, settings.Look);
}

using enum RecordingKind;
// The two lossy codecs' defaults are equally sharp.
constexpr VideoQuality H264{
    .Codec = "H.264", .LargestFactor = 51, .Default = 65, .Called = "an MP4"};
// Quality 52 becomes factor ((100 - 52) * 63 + 50) / 100 = 3074 / 100 = 30, the 50 rounding to the
// nearest whole factor.
constexpr VideoQuality Vp9{.Codec = "VP9", .LargestFactor = 63, .Default = 52, .Called = "a WebM"};

// The recordings in the order --help names them, then the stills, the one F12 saves first.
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
     .Video = true, .Quality = H264, .Crt = true, .Open = OpenVideo<Mp4>},
    {.Kind = WebM, .Name = ".webm", .Plural = "videos", .About = "VP9 by ffmpeg, the same picture",
     .Video = true, .Quality = Vp9, .Crt = true, .Open = OpenVideo<WebM>},
    {.Kind = Mkv, .Name = ".mkv", .Plural = "videos",
     .About = "lossless ZMBV by ffmpeg, 320x200 with the pixels' 5:6 shape marked",
     .Video = true, .Open = OpenVideo<Mkv>},
    {.Kind = Ansimation, .Name = ".ans", .Plural = "ANSImations",
     .About = "an ANSImation: 80x25 cells of code page 437 in 16 colours, the frames a line "
              "carries at the show's pace, with a SAUCE record",
     .Line = true,
     .Open = [](const std::string& path, const RecorderSettings& settings, ImageFiles&) -> Opened {
       return std::make_unique<AnsiRecorder>(path, settings.Baud, settings.Title);
     }},
    {.Kind = StandardOutput, .Name = "-", .Whole = true, .Plural = "raw videos",
     .About = "raw rgb24 video on standard output",
     .Open = [](const std::string&, const RecorderSettings&, ImageFiles&) -> Opened {
       // The path is ignored here: the target "-" stands for the stream the process already has,
       // so no file is opened.
       return std::make_unique<RawRecorder>(RawRecorder::ToStandardOutput{});
     }},
    {.Kind = Png, .Name = ".png", .NeedsImages = true, .Scaled = true, .Crt = true,
     .Write = [](ImageFiles& images, std::FILE* file, const Picture& picture, const Dac& dac,
                 ImageSize size, std::string_view, PictureLook look) {
       return images.WritePng(file, picture, dac, size, look);
     }},
    {.Kind = AnsiPicture, .Name = ".ans",
     .Write = [](ImageFiles&, std::FILE* file, const Picture& picture, const Dac& dac, ImageSize,
                 std::string_view title, PictureLook) {
       // Size and look are dropped, in keeping with this row's unset Scaled and Crt flags; the
       // title is used here, while the PNG row drops it.
       return WriteAnsiStill(file, picture, dac, title);
     }},
});

// "a, b or c", with `last` before the last.
std::string Joined(const std::vector<std::string>& parts, std::string_view last) {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) {
    // The separator goes before each part but the first, so one part stands alone, two give "a or
    // b" with no comma, and an empty list gives an empty string.
    text += i == 0 ? "" : i + 1 < parts.size() ? ", " : last;
    text += parts[i];
  }
  return text;
}

// The test `taken` is applied before the name because two rows share ".ans": with Recording the
// name finds the ANSImation, with Still the ANSI picture. Within the rows that pass, the first
// match wins.
std::optional<RecordingTarget> TargetOf(std::string_view name,
                                        bool (RecordingFormat::*taken)() const) {
  for (const RecordingFormat& format : Formats) {
    if (!(format.*taken)()) continue;
    // A whole name must match exactly, while a suffix matches in either case and needs something
    // before it.
    if (format.Whole ? name == format.Name : HasSuffix(name, format.Name)) {
      return RecordingTarget{format.Kind, std::string(name)};
    }
  }
  return std::nullopt;
}

}  // namespace

std::span<const RecordingFormat> RecordingFormats() { return Formats; }

// The search result is dereferenced without a check for the end, so every RecordingKind must have
// a row in Formats; a new kind needs its row added together with it.
const RecordingFormat& FormatOf(RecordingKind kind) {
  return *std::find_if(Formats.begin(), Formats.end(),
                       [kind](const RecordingFormat& format) { return format.Kind == kind; });
}

// The order of the still rows matters: PNG comes first, so it is what this returns, and its suffix
// ends the names of the numbered screenshots.
const RecordingFormat& NamedScreenshotFormat() {
  return *std::find_if(Formats.begin(), Formats.end(), std::mem_fn(&RecordingFormat::Still));
}

bool HasSuffix(std::string_view path, std::string_view suffix) {
  // Besides refusing a bare suffix, this keeps the step back from the end below within the path.
  if (path.size() <= suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), path.end() - std::ptrdiff_t(suffix.size()),
                    [](char a, char b) {
                      // tolower is undefined for negative values other than EOF, and a char above
                      // 127, as in a UTF-8 name, may be negative; hence the casts.
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

std::optional<RecordingTarget> RecordingTargetOf(std::string_view name) {
  return TargetOf(name, &RecordingFormat::Recording);
}

std::optional<RecordingTarget> ScreenshotTargetOf(std::string_view name) {
  return TargetOf(name, &RecordingFormat::Still);
}

std::string TargetName(const RecordingFormat& format) {
  return format.Whole ? std::string(format.Name) : "FILE" + std::string(format.Name);
}

std::string TargetNamesListed(const std::vector<std::string>& targets) {
  return Joined(targets, " or ");
}

std::string QualityRanges() {
  std::vector<std::string> ranges;
  for (const RecordingFormat& format : Formats) {
    if (!format.Quality) continue;
    // The range ends at 0 for each codec because quality 100 leaves (0 + 50) / 100, which is 0 in
    // whole numbers.
    ranges.push_back(std::string(format.Quality->Codec) + "'s from " +
                     std::to_string(format.Quality->LargestFactor) + " to 0");
  }
  return Joined(ranges, ", ");
}

std::string QualityDefaults() {
  std::vector<std::string> defaults;
  for (const RecordingFormat& format : Formats) {
    if (!format.Quality) continue;
    const VideoQuality& quality = *format.Quality;
    // For H.264 the default 65 gives (35 * 51 + 50) / 100 = 1835 / 100 = 18, printed as "65 for an
    // MP4 (factor 18)".
    defaults.push_back(std::to_string(quality.Default) + " for " + std::string(quality.Called) +
                       " (factor " + std::to_string(quality.RateFactor(quality.Default)) + ")");
  }
  return Joined(defaults, " and ");
}

// Open is null in a still's row, so the target must be one that names a recording, such as
// RecordingTargetOf returns.
std::unique_ptr<Recorder> OpenRecorder(const RecordingTarget& target,
                                       const RecorderSettings& settings, ImageFiles& images) {
  return target.Format().Open(target.Path, settings, images);
}

}  // namespace kepl
