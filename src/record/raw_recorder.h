// Raw video for ffmpeg and the like: every presented frame as 320x200 rgb24, no header, to a
// file, a named pipe or standard output.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "record/frame_file.h"
#include "record/recorder.h"
#include "record/rgb.h"

namespace kepl {

class RawRecorder final : public Recorder {
 public:
  struct ToStandardOutput {};

  // A file or a named pipe, made as every output is made (frame_file.h).
  explicit RawRecorder(const std::string& path);
  // A reader that goes away shows as a write error: the program ignores SIGPIPE from its start.
  explicit RawRecorder(ToStandardOutput);

  // Writes the whole frame or throws std::runtime_error naming what went wrong; a file is cut
  // back to its whole frames first, which are put in place where no earlier file is there.
  void Frame(const Picture& videoMemory, const Dac& dac) override;
  void Finish() override;
  uint64_t BytesWritten() const override { return uint64_t(whole_); }

 private:
  std::runtime_error WriteError(int error) const;

  bool toStandardOutput_;
  std::string path_;
  std::optional<OutputFile> file_;  // none for standard output
  int fd_ = STDOUT_FILENO;
  off_t whole_ = 0;  // the bytes of the frames written whole
  std::unique_ptr<std::array<uint8_t, Rgb24FrameSize>> rgb_;
};

}  // namespace kepl
