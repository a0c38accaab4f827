#include "record/video_recorder.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kepl {
namespace {

constexpr const char* EncoderProgram = "ffmpeg";
constexpr const char* EncoderPackage = "ffmpeg";

// Each pixel a block in the display's pixel shape (5 wide and 6 tall, 1600x1200 in all).
constexpr uint32_t VideoWidth = PixelAspect.Width * ScreenWidth;
constexpr uint32_t VideoHeight = PixelAspect.Height * ScreenHeight;

std::string SizeName(uint32_t width, uint32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// The picture at the video's size, colours in BT.709 as the tags below say.
std::string BlownUp() {
  return "scale=" + std::to_string(VideoWidth) + ":" + std::to_string(VideoHeight) +
         ":flags=neighbor:out_color_matrix=bt709,setsar=1";
}

// The pixels' own shape, for a file that keeps them at 320x200.
std::string SampleAspect() {
  return "setsar=" + std::to_string(PixelAspect.Width) + "/" + std::to_string(PixelAspect.Height);
}

struct Codec {
  const char* Encoder;
  std::vector<std::string> Output;  // the options after the input, up to the file name
  bool Indexed = false;             // fed the indices and the palette, else rgb24
};

// A lossy video's rate factor: of the quality asked for, else of its default.
std::string RateFactor(RecordingKind kind, std::optional<uint32_t> quality) {
  const VideoQuality& codec = *FormatOf(kind).Quality;
  return std::to_string(codec.RateFactor(quality.value_or(codec.Default)));
}

// Tuned for flat colours and sharp edges. VP9 at constant quality with its tools for screen
// content, its rows and four tiles on threads of their own: at the realtime deadline's speed 5 it
// writes about as fast as the H.264 and smaller at the same sharpness, where the good-quality
// deadline takes three to six times as long (kepl-bench's BM_WebmCycle measures it).
Codec CodecOf(RecordingKind kind, std::optional<uint32_t> quality) {
  const std::vector<std::string> bt709{"-vf", BlownUp(), "-pix_fmt", "yuv420p",
                                       "-colorspace", "bt709", "-color_primaries", "bt709",
                                       "-color_trc", "bt709"};
  auto with = [&bt709](std::vector<std::string> rest) {
    rest.insert(rest.begin(), bt709.begin(), bt709.end());
    return rest;
  };
  if (kind == RecordingKind::Mp4) {
    return {"libx264", with({"-c:v", "libx264", "-preset", "fast", "-tune", "animation", "-crf",
                             RateFactor(kind, quality), "-movflags", "+faststart", "-f", "mp4"})};
  }
  if (kind == RecordingKind::WebM) {
    return {"libvpx-vp9", with({"-c:v", "libvpx-vp9", "-crf", RateFactor(kind, quality), "-b:v",
                                "0", "-deadline", "realtime", "-cpu-used", "5", "-tune-content",
                                "screen", "-row-mt", "1", "-tile-columns", "2", "-threads", "8",
                                "-f", "webm"})};
  }
  // The indices and the palette kept, each frame's blocks moved or changed from the frame before
  // and packed by zlib: a third of FFV1's size in about its time (kepl-bench's BM_MkvCycle). A
  // motion search of 2 pixels and zlib level 6 are where more of either costs far more time.
  return {"zmbv",
          {"-vf", SampleAspect(), "-c:v", "zmbv", "-me_range", "2", "-compression_level", "6",
           "-f", "matroska"},
          true};
}

// A frame as ffmpeg's pal8 takes it: the indices, then 256 colours as native 32-bit ARGB.
void WritePal8(const Picture& picture, const Dac& dac, std::vector<uint8_t>& frame) {
  std::copy(picture.begin(), picture.end(), frame.begin());
  const ColourTable colours = ColoursOf(dac);
  uint8_t* palette = frame.data() + picture.size();
  for (const Rgb colour : colours) {
    const uint32_t argb = 0xFF000000u | uint32_t(colour.R) << 16 | uint32_t(colour.G) << 8 | colour.B;
    std::memcpy(palette, &argb, sizeof argb);
    palette += sizeof argb;
  }
}

TemporaryFile TemporaryLog() {
  TemporaryFile log(std::tmpfile());
  if (!log) throw std::runtime_error(std::string("cannot make a temporary file: ") +
                                     std::strerror(errno));
  return log;
}

// Whether `program` has `encoder`: `ffmpeg -h encoder=NAME` describes it, or names none. One
// that does not say within the limit is ended, and EncoderMissing thrown.
bool HasEncoder(const std::string& program, const char* encoder, const std::string& target) {
  constexpr std::chrono::seconds Limit(5);
  const TemporaryFile out = TemporaryLog();
  const int fd = ::fileno(out.get());
  ChildProcess probe({program, "-hide_banner", "-loglevel", "error", "-h",
                      std::string("encoder=") + encoder},
                     {.Output = fd, .Error = fd});
  const std::optional<int> status = probe.WaitFor(Limit);
  if (!status) {
    throw EncoderMissing(target + " needs " + EncoderProgram + " with its " + encoder +
                         " encoder, and " + program + " did not say within " +
                         std::to_string(Limit.count()) + " seconds whether it has it");
  }
  return *status == 0 && ReadAll(fd).starts_with(std::string("Encoder ") + encoder);
}

// `frameSize` is the input's: "320x200", or the video's own with the CRT look.
std::vector<std::string> EncoderCommand(const std::string& program, const Codec& codec,
                                        uint32_t framesPerSecond, const std::string& frameSize,
                                        const std::string& output) {
  std::vector<std::string> command{program, "-hide_banner", "-nostdin", "-nostats", "-loglevel",
                                   "error", "-xerror", "-f", "rawvideo", "-pixel_format",
                                   codec.Indexed ? "pal8" : "rgb24",
                                   "-video_size", frameSize, "-framerate",
                                   std::to_string(framesPerSecond), "-i", "pipe:0"};
  command.insert(command.end(), codec.Output.begin(), codec.Output.end());
  command.insert(command.end(), {"-y", output});  // a name no option or protocol can be
  return command;
}

// The encoder's own last line, else how it ended.
std::string Reason(const std::string& log, int status) {
  std::string text = log;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (const size_t end = text.rfind('\n'); end != std::string::npos) text.erase(0, end + 1);
  if (!text.empty()) return std::string(EncoderProgram) + ": " + text;
  if (status > 128) {
    return std::string(EncoderProgram) + " ended by signal " + std::to_string(status - 128) +
           " (" + ::strsignal(status - 128) + ")";
  }
  return std::string(EncoderProgram) + " ended with status " + std::to_string(status);
}

}  // namespace

std::string EncoderMissingLine(const std::string& target, const char* encoder) {
  return target + " needs " + EncoderProgram + " with its " + encoder +
         " encoder: install the package " + EncoderPackage;
}

VideoRecorder::VideoRecorder(const std::string& path, RecordingKind kind, uint32_t framesPerSecond,
                             std::optional<uint32_t> quality, StopCheck stopping,
                             PictureLook look)
    : path_(path),
      framesPerSecond_(framesPerSecond),
      stopping_(std::move(stopping)) {
  const Codec codec = CodecOf(kind, quality);
  indexed_ = codec.Indexed;
  if (look == PictureLook::Crt) crt_.emplace(VideoWidth, VideoHeight, Argb8888);
  frame_.resize(crt_        ? size_t{VideoWidth} * VideoHeight * 3
                : indexed_ ? PictureSize + Pal8PaletteSize
                           : Rgb24FrameSize);
  const std::string frameSize = crt_ ? SizeName(VideoWidth, VideoHeight)
                                     : SizeName(ScreenWidth, ScreenHeight);
  const std::optional<std::string> program = FindProgram(EncoderProgram);
  if (!program || !HasEncoder(*program, codec.Encoder, path)) {
    throw EncoderMissing(EncoderMissingLine(path, codec.Encoder));
  }
  output_.emplace(path);
  encoderLog_ = TemporaryLog();
  const int log = ::fileno(encoderLog_.get());
  encoder_ = std::make_unique<ChildProcess>(
      EncoderCommand(*program, codec, framesPerSecond, frameSize, output_->ChildName()),
      ChildStreams{.PipeInput = true, .Output = log, .Error = log, .Passed = output_->Fd()});
}

void VideoRecorder::Frame(const Picture& videoMemory, const Dac& dac) {
  ++framesSeen_;
  if (framesSeen_ != SourceFrame(framesWritten_, framesPerSecond_)) return;
  if (crt_) {
    crt_->TakeColours(ColoursOf(dac));
    crt_->DrawRgb24(videoMemory, frame_);
  } else if (indexed_) {
    WritePal8(videoMemory, dac, frame_);
  } else {
    ExpandToRgb24(videoMemory, ColoursOf(dac), std::span<uint8_t, Rgb24FrameSize>(frame_));
  }
  const int error = encoder_->Feed(frame_, stopping_);
  if (error == ECANCELED) {
    encoder_.reset();
    throw WriteError(path_, std::string(EncoderProgram) +
                                " was not taking frames when the run was asked to stop");
  }
  if (error != 0) Fail(encoder_->Wait());
  ++framesWritten_;
}

void VideoRecorder::Finish() {
  // Whatever the status, an error it logged means that the file is not whole: ffmpeg reports a
  // trailer that could not be written and still ends with 0.
  const int status = encoder_->Wait();
  if (status != 0 || !ReadAll(::fileno(encoderLog_.get())).empty()) Fail(status);
  encoder_.reset();
  output_->Commit();
}

uint64_t VideoRecorder::BytesWritten() const {
  struct stat file {};
  return output_ && ::fstat(output_->Fd(), &file) == 0 ? uint64_t(file.st_size) : 0;
}

void VideoRecorder::Fail(int status) {
  encoder_.reset();
  throw WriteError(path_, Reason(ReadAll(::fileno(encoderLog_.get())), status));
}

}  // namespace kepl
