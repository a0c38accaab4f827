// Video files to share, encoded by Debian's ffmpeg program, which kepl runs directly and feeds
// frames through a pipe: H.264 in MP4 and VP9 in WebM at 1600x1200 (every pixel a 5x6 block:
// the monitor's 4:3; or the CRT look at that size) from rgb24, and a lossless archive in
// Matroska at 320x200 with the pixels' 5:6 shape marked, ZMBV from the indices and the palette.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/crt_look.h"
#include "record/child_process.h"
#include "record/frame_file.h"
#include "record/recorder.h"
#include "record/rgb.h"

namespace kepl {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using TemporaryFile = std::unique_ptr<std::FILE, FileCloser>;

// The one line for a missing encoder, naming the package that brings it.
std::string EncoderMissingLine(const std::string& target, const char* encoder);

// The palette after a pal8 frame's indices: 256 colours of 4 bytes.
inline constexpr int Pal8PaletteSize = DacEntryCount * 4;

class VideoRecorder final : public Recorder {
 public:
  // `kind` is a video's (RecordingFormat::Video). Checks that ffmpeg and its encoder are there
  // (EncoderMissing when not, or when ffmpeg does not say within seconds), then starts it
  // writing to the output (frame_file.h), which it reaches only as its descriptor 3; throws
  // std::runtime_error when it cannot. Frame k of the video is presented frame
  // SourceFrame(k, framesPerSecond). `quality` (0 to MaxVideoQuality) sets a lossy video's
  // constant rate factor (its row's VideoQuality); without it, the row's default.
  // A frame that the encoder does not take gives up once `stopping` says so. With the CRT look
  // (an MP4's or a WebM's), the frames go to the encoder drawn at its size.
  VideoRecorder(const std::string& path, RecordingKind kind, uint32_t framesPerSecond,
                std::optional<uint32_t> quality = std::nullopt, StopCheck stopping = nullptr,
                PictureLook look = PictureLook::Sharp);
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  // Throws std::runtime_error with the encoder's reason when it took no more frames.
  void Frame(const Picture& videoMemory, const Dac& dac) override;
  // Waits for the encoder and puts the finished file in place.
  void Finish() override;
  // The encoder's file as it grows, then the finished one.
  uint64_t BytesWritten() const override;

 private:
  [[noreturn]] void Fail(int status);

  std::string path_;
  uint32_t framesPerSecond_;
  StopCheck stopping_;
  // Unfinished, the encoder is ended first and nothing is put in place.
  std::optional<OutputFile> output_;
  TemporaryFile encoderLog_;  // what the encoder says, for the message when it fails
  std::unique_ptr<ChildProcess> encoder_;
  uint64_t framesSeen_ = 0;
  uint64_t framesWritten_ = 0;
  bool indexed_ = false;
  std::vector<uint8_t> frame_;  // as the encoder is fed it
  std::optional<CrtLook> crt_;  // with the look
};

}  // namespace kepl
