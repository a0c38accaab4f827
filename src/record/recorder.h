// What every recording of presented frames is, and the table of the formats a target may name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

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

enum class RecordingKind : uint8_t { Idx, Gif, Rgb, StandardOutput, Mp4, WebM, Mkv };

// Frame k (from 0) of a recording at `framesPerSecond` shows presented frame
// floor(k * 70 / framesPerSecond) + 1, so the recording keeps the show's own time.
constexpr uint64_t SourceFrame(uint64_t frame, uint64_t framesPerSecond) {
  return frame * ShowFramesPerSecond / framesPerSecond + 1;
}

// The quality of the lossy videos, MP4 and WebM: 0 (the smallest file) to 100 (the sharpest),
// each codec's constant rate factor over its own range (video_recorder.h).
inline constexpr uint32_t MaxVideoQuality = 100;

// How a recording is made, where its format leaves a choice.
struct RecorderSettings {
  ImageSize Size;                                  // a GIF's
  uint32_t FramesPerSecond = ShowFramesPerSecond;  // a video's rate
  std::optional<uint32_t> Quality;                 // an MP4's or a WebM's; else the codec's own
  std::function<bool()> Stopping;                  // where a video's encoder stalls, gives up
};

class ImageFiles;

// One format a recording may have: a row of RecordingFormats().
struct RecordingFormat {
  RecordingKind Kind = RecordingKind::Idx;
  // The suffix that names it, in any case (".gif"); or, with Whole, the whole target ("-").
  std::string_view Name;
  bool Whole = false;
  std::string_view Plural;   // what its recordings are called: "GIFs", "videos"
  std::string_view About;    // what a recording holds, for the manual page
  bool NeedsImages = false;  // written through the images module (image_files.h)
  bool Video = false;        // encoded at a rate of its own, which the command line may set
  bool Scaled = false;       // shaped by --scale and --aspect
  bool Lossy = false;        // encoded at a quality, which the command line may set
  // Opens a recorder of `path`; throws EncoderMissing when the program that encodes it is not
  // there, std::runtime_error when it cannot open it.
  std::unique_ptr<Recorder> (*Open)(const std::string& path, const RecorderSettings& settings,
                                    ImageFiles& images) = nullptr;
};

std::span<const RecordingFormat> RecordingFormats();
const RecordingFormat& FormatOf(RecordingKind kind);

// Whether `path` ends in `suffix` in any case and is more than the suffix: ".gif" names no file.
bool HasSuffix(std::string_view path, std::string_view suffix);

// Where a run records to, as the command line named it.
struct RecordingTarget {
  RecordingKind Kind;
  std::string Path;
  const RecordingFormat& Format() const { return FormatOf(Kind); }
};

// The target that `name` gives, by the first format whose name it bears; none when it bears no
// format's name.
std::optional<RecordingTarget> RecordingTargetOf(std::string_view name);

// The targets that formats with `property` take, for messages: "FILE.mp4, FILE.webm or
// FILE.mkv" (every format when `property` is null).
std::string TargetNames(bool RecordingFormat::*property = nullptr);

std::unique_ptr<Recorder> OpenRecorder(const RecordingTarget& target,
                                       const RecorderSettings& settings, ImageFiles& images);

}  // namespace kepl
