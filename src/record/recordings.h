// The recordings that a run asks for, attached to whichever platform shows the show.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "record/frame_file.h"
#include "record/image_files.h"
#include "record/progress_bar.h"
#include "record/recorder.h"

namespace kepl {

struct RecordingRequest {
  std::optional<RecordingTarget> Record;
  std::optional<RecordingTarget> Screenshot;  // a still of the last presented frame
  ImageSize Size;                          // of the screenshot and of a GIF
  std::optional<uint32_t> VideoFps;        // of a video; without it, every presented frame
  std::optional<uint64_t> Frames;          // the run's length, if it has one
  std::optional<uint32_t> Quality;         // of an MP4 or a WebM
  bool Progress = false;                   // a headless run's: shows the progress line
  std::optional<uint32_t> Baud;            // an ANSImation's line
  std::string Title;                       // an ANSI file's: the turning word
  PictureLook Look = PictureLook::Sharp;   // of the screenshot and of an MP4 or a WebM
};

// True when frames go to standard output, so every message and the console belong on
// standard error.
bool RecordsToStandardOutput(const RecordingRequest& request);

class Recordings {
 public:
  // Opens the outputs and attaches them to the platform's frames, those that need it through
  // `images`, which outlives the recordings; throws std::runtime_error.
  Recordings(const RecordingRequest& request, Platform& platform, ImageFiles& images);

  // Completes the recording and writes the screenshot of the last presented frame, if the run
  // presented one; throws std::runtime_error when an output could not be written.
  void Finish(const Platform& platform);

 private:
  RecordingRequest request_;
  ImageFiles& images_;
  std::unique_ptr<Recorder> recorder_;
  // Made with the recording, so that a screenshot that cannot be put in place is found before
  // the show.
  std::optional<OutputFile> screenshot_;
  std::unique_ptr<ProgressBar> progress_;
};

}  // namespace kepl
