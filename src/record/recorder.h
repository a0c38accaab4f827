// What every recording of presented frames is, and the choice of one by its target's name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kepl {

// A frame sink that owns an output; Finish completes the output (trailer, flush, close) and
// throws std::runtime_error when the data did not reach it.
class Recorder : public FrameSink {
 public:
  virtual void Finish() = 0;
};

// The program that writes a recording is not installed: the message names the package.
class EncoderMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The target that sends raw video to standard output.
inline constexpr const char* StandardOutputTarget = "-";

enum class RecordingKind : uint8_t { Idx, Gif, Rgb, StandardOutput, Mp4, WebM, Mkv };

// The kind that a target names: FILE.idx, FILE.gif, FILE.rgb, FILE.mp4, FILE.webm, FILE.mkv or
// "-". A suffix alone names no file, so ".gif" is none.
std::optional<RecordingKind> RecordingKindOf(std::string_view target);

// The kinds encoded as video, with a rate of their own.
constexpr bool IsVideo(RecordingKind kind) {
  return kind == RecordingKind::Mp4 || kind == RecordingKind::WebM || kind == RecordingKind::Mkv;
}

// Frame k (from 0) of a recording at `framesPerSecond` shows presented frame
// floor(k * 70 / framesPerSecond) + 1, so the recording keeps the show's own time.
constexpr uint64_t SourceFrame(uint64_t frame, uint64_t framesPerSecond) {
  return frame * ShowFramesPerSecond / framesPerSecond + 1;
}

// How a recording is made, where its kind leaves a choice.
struct RecorderSettings {
  uint32_t Scale = 1;                              // a GIF's pixels as Scale x Scale blocks
  uint32_t FramesPerSecond = ShowFramesPerSecond;  // a video's rate
  std::function<bool()> Stopping;                  // where a video's encoder stalls, gives up
};

class ImageFiles;

// Opens the recorder that the target names, a GIF's through `images`; throws EncoderMissing
// when the program that encodes it is not there, std::runtime_error when it cannot open it or
// the target names no kind.
std::unique_ptr<Recorder> OpenRecorder(const std::string& target,
                                       const RecorderSettings& settings, ImageFiles& images);

}  // namespace kepl
