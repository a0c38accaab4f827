#include "record/raw_recorder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "record/frame_file.h"

namespace kepl {
namespace {

int OpenTarget(const std::string& path, bool toStandardOutput) {
  // Standard output that is a terminal was refused with the command line.
  if (toStandardOutput) return STDOUT_FILENO;
  const int fd = CreateOutput(path);
  if (fd < 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  return fd;
}

}  // namespace

RawRecorder::RawRecorder(const std::string& path) : RawRecorder(path, false) {}

RawRecorder::RawRecorder(ToStandardOutput) : RawRecorder("", true) {}

RawRecorder::RawRecorder(const std::string& path, bool toStandardOutput)
    : toStandardOutput_(toStandardOutput),
      path_(path),
      fd_(OpenTarget(path, toStandardOutput_)),
      rgb_(std::make_unique<std::array<uint8_t, Rgb24FrameSize>>()) {}

RawRecorder::~RawRecorder() {
  if (fd_ >= 0 && !toStandardOutput_) ::close(fd_);
}

void RawRecorder::Frame(const Picture& videoMemory, const Dac& dac) {
  if (const int error = WriteRgb24(fd_, videoMemory, dac, *rgb_)) {
    if (!toStandardOutput_) CutBack(fd_, whole_);
    throw WriteError(error);
  }
  whole_ += off_t(rgb_->size());
}

void RawRecorder::Finish() {
  const int fd = fd_;
  fd_ = -1;
  if (!toStandardOutput_ && ::close(fd) != 0) throw WriteError(errno);
}

std::runtime_error RawRecorder::WriteError(int error) const {
  if (toStandardOutput_ && error == EPIPE) {
    return std::runtime_error("the reader of standard output went away (broken pipe)");
  }
  const std::string name = toStandardOutput_ ? "standard output" : path_;
  return std::runtime_error("cannot write " + name + ": " + std::strerror(error));
}

}  // namespace kepl
