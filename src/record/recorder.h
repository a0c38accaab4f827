// What every recording of presented frames is, and the choice of one by its target's name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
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

// The target that sends raw video to standard output.
inline constexpr const char* StandardOutputTarget = "-";

enum class RecordingKind : uint8_t { Idx, Gif, Rgb, StandardOutput };

// The kind that a target names: FILE.idx, FILE.gif, FILE.rgb or "-". A suffix alone names no
// file, so ".gif" is none.
std::optional<RecordingKind> RecordingKindOf(std::string_view target);

class ImageFiles;

// Opens the recorder that the target names, a GIF's through `images`; throws
// std::runtime_error when it cannot or when the target names no kind.
std::unique_ptr<Recorder> OpenRecorder(const std::string& target, ImageFiles& images);

}  // namespace kepl
