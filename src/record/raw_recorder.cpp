#include "record/raw_recorder.h"

#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace kepl {

RawRecorder::RawRecorder(const std::string& path)
    : toStandardOutput_(false),
      path_(path),
      file_(std::in_place, path),
      fd_(file_->Fd()),
      rgb_(std::make_unique<std::array<uint8_t, Rgb24FrameSize>>()) {}

// Standard output that is a terminal was refused with the command line.
RawRecorder::RawRecorder(ToStandardOutput)
    : toStandardOutput_(true), rgb_(std::make_unique<std::array<uint8_t, Rgb24FrameSize>>()) {}

void RawRecorder::Frame(const Picture& videoMemory, const Dac& dac) {
  if (const int error = WriteRgb24(fd_, videoMemory, dac, *rgb_)) {
    if (file_) {
      // The whole frames go in place, unless that would cost an earlier file.
      CutBack(fd_, whole_);
      if (whole_ > 0) file_->CommitUnlessReplacing();
    }
    throw WriteError(error);
  }
  whole_ += off_t(rgb_->size());
}

void RawRecorder::Finish() {
  if (file_) file_->Commit();
}

std::runtime_error RawRecorder::WriteError(int error) const {
  if (toStandardOutput_ && error == EPIPE) {
    return std::runtime_error("the reader of standard output went away (broken pipe)");
  }
  return kepl::WriteError(toStandardOutput_ ? "standard output" : path_, error);
}

}  // namespace kepl
