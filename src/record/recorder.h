// What every recording of presented frames is, and the table of the formats a target may name:
// the recordings' and the screenshots'.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crt_look.h"
#include "platform/platform.h"
#include "record/image_size.h"

namespace kepl {

// A frame sink that owns an output; Finish completes the output (trailer, flush, close) and
// throws std::runtime_error when the data did not reach it.
class Recorder : public FrameSink {
 public:
  virtual void Finish() = 0;
  // What has reached the output so far, for the progress line.
  virtual uint64_t BytesWritten() const = 0;
};

// The program that writes a recording is not installed: the message names the package.
class EncoderMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class RecordingKind : uint8_t {
  Idx, Gif, Rgb, StandardOutput, Mp4, WebM, Mkv, Png, Ansimation, AnsiPicture
};

// Frame k (from 0) of a recording at `framesPerSecond` shows presented frame
// floor(k * 70 / framesPerSecond) + 1, so the recording keeps the show's own time.
constexpr uint64_t SourceFrame(uint64_t frame, uint64_t framesPerSecond) {
  return frame * ShowFramesPerSecond / framesPerSecond + 1;
}

// The quality of the lossy videos: 0 (the smallest file) to 100 (the sharpest), each codec's
// constant rate factor over its own range (VideoQuality).
inline constexpr uint32_t MaxVideoQuality = 100;

// How a lossy video's codec takes a quality: as a constant rate factor from the codec's largest
// (quality 0) down to 0 (MaxVideoQuality), rounded.
struct VideoQuality {
  std::string_view Codec;      // as the help names it: "H.264"
  uint32_t LargestFactor = 0;  // the rate factor of quality 0
  uint32_t Default = 0;        // the quality without --quality
  std::string_view Called;     // the video, as the help names it: "an MP4"

  constexpr uint32_t RateFactor(uint32_t quality) const {
    return ((MaxVideoQuality - quality) * LargestFactor + MaxVideoQuality / 2) / MaxVideoQuality;
  }
};

// The line an ANSImation is made for unless told: the fastest serial line of a PC.
inline constexpr uint32_t DefaultBaud = 115200;

// How a recording is made, where its format leaves a choice.
struct RecorderSettings {
  ImageSize Size;                                  // a GIF's
  uint32_t FramesPerSecond = ShowFramesPerSecond;  // a video's rate
  std::optional<uint32_t> Quality;                 // an MP4's or a WebM's; else the codec's own
  std::function<bool()> Stopping;                  // where a video's encoder stalls, gives up
  uint32_t Baud = DefaultBaud;                     // an ANSImation's line
  std::string Title;                               // an ANSI file's: the turning word
  PictureLook Look = PictureLook::Sharp;           // of a format that takes the CRT look
};

class ImageFiles;

// One format that --record or a screenshot may have: a row of RecordingFormats(). A recording's
// row opens a recorder of every presented frame; a still's writes one picture.
struct RecordingFormat {
  RecordingKind Kind = RecordingKind::Idx;
  // The suffix that names it, in any case (".gif"); or, with Whole, the whole target ("-").
  std::string_view Name = {};
  bool Whole = false;
  std::string_view Plural = {};  // what its recordings are called: "GIFs", "videos"
  std::string_view About = {};   // what a recording holds, for the manual page
  bool NeedsImages = false;  // written through the images module (image_files.h)
  bool Video = false;        // encoded at a rate of its own, which the command line may set
  bool Scaled = false;       // shaped by --scale and --aspect
  // A lossy video's: encoded at a quality, which the command line may set.
  std::optional<VideoQuality> Quality = {};
  bool Line = false;  // holds what a line of a speed carries, which the command line may set
  bool Crt = false;  // may be drawn with the CRT look (platform/crt_look.h)
  // A recording's: opens a recorder of `path`; throws EncoderMissing when the program that
  // encodes it is not there, std::runtime_error when it cannot open it.
  std::unique_ptr<Recorder> (*Open)(const std::string& path, const RecorderSettings& settings,
                                    ImageFiles& images) = nullptr;
  // A still's: writes the picture to an open file and closes the file; empty on success, else
  // the reason. `title` names the picture where the format has a title (the turning word).
  std::string (*Write)(ImageFiles& images, std::FILE* file, const Picture& picture,
                       const Dac& dac, ImageSize size, std::string_view title,
                       PictureLook look) = nullptr;

  bool Recording() const { return Open != nullptr; }
  bool Still() const { return Write != nullptr; }
  bool Lossy() const { return Quality.has_value(); }
};

// Every row: the recordings', in the order --help names them, then the stills'.
std::span<const RecordingFormat> RecordingFormats();
const RecordingFormat& FormatOf(RecordingKind kind);
// The still that the window's F12 saves: the first still row.
const RecordingFormat& NamedScreenshotFormat();

// Whether `path` ends in `suffix` in any case and is more than the suffix: ".gif" names no file.
bool HasSuffix(std::string_view path, std::string_view suffix);

// Where a run records to or saves its screenshot, as the command line named it.
struct RecordingTarget {
  RecordingKind Kind;
  std::string Path;
  const RecordingFormat& Format() const { return FormatOf(Kind); }
};

// The recording or the screenshot that `name` gives, by the first recording's or still's row
// whose name it bears; none when it bears no such name.
std::optional<RecordingTarget> RecordingTargetOf(std::string_view name);
std::optional<RecordingTarget> ScreenshotTargetOf(std::string_view name);

// What a target of the format looks like: "FILE.gif", or the whole target, "-".
std::string TargetName(const RecordingFormat& format);
// "FILE.mp4, FILE.webm or FILE.mkv": the names in a message, the last after " or ".
std::string TargetNamesListed(const std::vector<std::string>& targets);

// The targets of the rows that `which` (a field or a test of the row: &RecordingFormat::Video,
// &RecordingFormat::Still) picks, for messages; the recordings' without it.
template <class Which = bool (RecordingFormat::*)() const>
std::string TargetNames(Which which = &RecordingFormat::Recording) {
  std::vector<std::string> targets;
  for (const RecordingFormat& format : RecordingFormats()) {
    if (std::invoke(which, format)) targets.push_back(TargetName(format));
  }
  return TargetNamesListed(targets);
}

// For --quality's help, each lossy video's: "H.264's from 51 to 0, VP9's from 63 to 0", and
// "65 for an MP4 (factor 18) and 52 for a WebM (factor 30)".
std::string QualityRanges();
std::string QualityDefaults();

std::unique_ptr<Recorder> OpenRecorder(const RecordingTarget& target,
                                       const RecorderSettings& settings, ImageFiles& images);

}  // namespace kepl
