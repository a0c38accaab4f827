// What every recording of presented frames is, and the choice of one by its target's name.
#pragma once

#include <memory>
#include <string>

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

// True for FILE.idx, FILE.gif, FILE.rgb and "-".
bool IsRecordingTarget(const std::string& target);

// Opens the recorder that the target names; throws std::runtime_error when it cannot.
std::unique_ptr<Recorder> OpenRecorder(const std::string& target);

}  // namespace kepl
