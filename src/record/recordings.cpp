/*
 * Turns a run's request into its outputs: the constructor opens the recorder and the screenshot's
 * file and hooks the recorder and progress bar to the platform's frames. Finish, called after the
 * last frame, completes the recording and then takes the screenshot from the platform's current
 * picture and colours.
 */
#include "record/recordings.h"

#include <cstdio>

#include "record/screenshot.h"

namespace kepl {

bool RecordsToStandardOutput(const RecordingRequest& request) {
  return request.Record && request.Record->Kind == RecordingKind::StandardOutput;
}

Recordings::Recordings(const RecordingRequest& request, Platform& platform, ImageFiles& images)
    : request_(request), images_(images) {
  if (request.Record) {
    recorder_ = OpenRecorder(*request.Record,
                             {.Size = request.Size,
                              .FramesPerSecond = request.VideoFps.value_or(ShowFramesPerSecond),
                              .Quality = request.Quality,
                              .Stopping = [&platform] { return platform.BreakOrStopPending(); },
                              .Baud = request.Baud.value_or(DefaultBaud),
                              .Title = request.Title,
                              .Look = request.Look},
                             images);
    platform.AddFrameSink(*recorder_);
  }
  if (request.Screenshot) screenshot_.emplace(request.Screenshot->Path);
  if (request.Progress && (request.Record || request.Screenshot)) {
    // The recorder is null when only a screenshot is asked for. The bar is declared after the
    // recorder in the class, so it is destroyed first and its pointer stays valid.
    progress_ = std::make_unique<ProgressBar>(request.Frames, recorder_.get(), stderr);
    platform.AddFrameSink(*progress_);
  }
}

void Recordings::Finish(const Platform& platform) {
  // If this throws, the screenshot below is not written.
  if (recorder_) recorder_->Finish();
  if (request_.Screenshot && platform.FramesPresented() > 0) {
    WriteScreenshot(images_, *screenshot_, *request_.Screenshot, platform.VideoMemory(),
                    platform.DacEntries(), request_.Size, request_.Title,
                    request_.Look);
  }
}

}  // namespace kepl
