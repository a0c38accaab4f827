// An ANSImation of the show (ansi_art.h): the frames a line carries at the show's pace, each as
// its changes from the last, then a SAUCE record; the date SOURCE_DATE_EPOCH's when it is set,
// so that the file is the same for the same run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "cells/ansi_art.h"
#include "record/frame_file.h"
#include "record/recorder.h"

namespace kepl {

class AnsiRecorder final : public Recorder {
 public:
  // Throws std::runtime_error when the file cannot be made.
  AnsiRecorder(const std::string& path, uint32_t baud, std::string title);

  void Frame(const Picture& videoMemory, const Dac& dac) override;
  void Finish() override;
  uint64_t BytesWritten() const override { return art_.Bytes(); }

 private:
  void Write(const std::string& bytes);

  std::string path_;
  OutputFile file_;
  Ansimation art_;
  std::string title_;
  uint64_t frame_ = 0;
  std::string bytes_;
};

// The frame as an ANSI still with its SAUCE record, into `file`, which is closed; empty on
// success, else the reason.
std::string WriteAnsiStill(std::FILE* file, const Picture& picture, const Dac& dac,
                           std::string_view title);

// SAUCE's date for a file made now: SOURCE_DATE_EPOCH's day when that is set, else today's.
std::string ArtDate();

}  // namespace kepl
