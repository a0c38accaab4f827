// The indexed stream: for every presented frame, its 768 palette bytes (6-bit R, G, B of
// entries 0..255) and then its 64,000 pixel indices. No header; the exchange format that every
// other output is checked against.
#pragma once

#include <sys/types.h>

#include <string>

#include "record/frame_file.h"
#include "record/recorder.h"

namespace kepl {

class IdxRecorder final : public Recorder {
 public:
  // Throws std::runtime_error with a readable message when the file cannot be created.
  explicit IdxRecorder(const std::string& path);

  // Throws std::runtime_error when a write fails, after cutting the file back to whole frames;
  // they are put in place where no earlier file is there.
  void Frame(const Picture& videoMemory, const Dac& dac) override;
  // Closes the file and puts it in place; throws when the data did not reach it.
  void Finish() override;
  uint64_t BytesWritten() const override { return uint64_t(whole_); }

 private:
  std::string path_;
  OutputFile file_;
  off_t whole_ = 0;  // the bytes of the frames written whole
};

}  // namespace kepl
