// Raw video for ffmpeg and the like: every presented frame as 320x200 rgb24, no header, to a
// file, a named pipe or standard output.
#pragma once

#include <sys/types.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>

#include "record/recorder.h"
#include "record/rgb.h"

namespace kepl {

class RawRecorder final : public Recorder {
 public:
  struct ToStandardOutput {};

  // A file or a named pipe.
  explicit RawRecorder(const std::string& path);
  // Refused when it is a terminal. A reader that goes away shows as a write error: the program
  // ignores SIGPIPE from its start.
  explicit RawRecorder(ToStandardOutput);
  ~RawRecorder() override;
  RawRecorder(const RawRecorder&) = delete;
  RawRecorder& operator=(const RawRecorder&) = delete;

  // Writes the whole frame or throws std::runtime_error naming what went wrong; a file is cut
  // back to its whole frames first.
  void Frame(const Picture& videoMemory, const Dac& dac) override;
  void Finish() override;
  uint64_t BytesWritten() const override { return uint64_t(whole_); }

 private:
  RawRecorder(const std::string& path, bool toStandardOutput);
  std::runtime_error WriteError(int error) const;

  bool toStandardOutput_;
  std::string path_;
  int fd_;
  off_t whole_ = 0;  // the bytes of the frames written whole
  std::unique_ptr<std::array<uint8_t, Rgb24FrameSize>> rgb_;
};

}  // namespace kepl
