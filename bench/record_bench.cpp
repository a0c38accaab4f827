// The recorders' cost: GIF and raw video per presented frame and for a whole scroller cycle of
// the show (1016 frames), and a PNG screenshot; outputs go to /dev/null, so only encoding counts.
// The videos and ffmpeg's exact GIF of the cycle, beside them, in size, time and sharpness.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_config.h"
#include "child_cpu.h"
#include "goals.h"
#include "frontends/headless/headless_platform.h"
#include "record/gif_recorder.h"
#include "record/image_files.h"
#include "record/raw_recorder.h"
#include "record/rgb.h"
#include "record/screenshot.h"
#include "record/video_recorder.h"
#include "show/show.h"

namespace {

using namespace kepl;
using bench::ChildrenCpuSeconds;

constexpr int CycleFrames = 1016;  // the message scrolls past once
constexpr const char* Discard = "/dev/null";

struct PresentedFrame {
  Picture Pixels;
  Dac Palette;
};

class Collector final : public FrameSink {
 public:
  explicit Collector(std::vector<PresentedFrame>& frames) : frames_(frames) {}
  void Frame(const Picture& videoMemory, const Dac& dac) override {
    frames_.push_back({videoMemory, dac});
  }

 private:
  std::vector<PresentedFrame>& frames_;
};

// The first scroller cycle of the show with seed 1, or nothing (the benchmark marked as failed)
// when the show cannot start.
std::vector<PresentedFrame> ShowCycle(benchmark::State& state) {
  std::vector<PresentedFrame> frames;
  frames.reserve(CycleFrames);
  HeadlessPlatform platform(BenchConfig());
  Collector collector(frames);
  platform.AddFrameSink(collector);
  auto show = std::make_unique<Show>(platform);
  try {
    show->StartUp();
    for (int frame = 0; frame < CycleFrames; ++frame) show->RunFrame();
  } catch (const ProgramExit&) {
    state.SkipWithError("the show did not start: is vc-van1.dat beside the benchmark?");
    frames.clear();
  }
  return frames;
}

// One presented frame per iteration, through the cycle again and again.
template <typename RecorderType>
void PerFrame(benchmark::State& state) {
  const std::vector<PresentedFrame> frames = ShowCycle(state);
  if (frames.empty()) return;
  RecorderType recorder(Discard);
  size_t next = 0;
  for (auto _ : state) {
    recorder.Frame(frames[next].Pixels, frames[next].Palette);
    next = (next + 1) % frames.size();
  }
  recorder.Finish();
  state.SetItemsProcessed(int64_t(state.iterations()));
}

// A whole recording of the cycle per iteration: open, every frame, finish.
template <typename RecorderType>
void WholeCycle(benchmark::State& state, const std::string& path = Discard) {
  const std::vector<PresentedFrame> frames = ShowCycle(state);
  if (frames.empty()) return;
  for (auto _ : state) {
    RecorderType recorder(path);
    for (const PresentedFrame& frame : frames) recorder.Frame(frame.Pixels, frame.Palette);
    recorder.Finish();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * CycleFrames);
}

void BM_GifFrame(benchmark::State& state) { PerFrame<GifRecorder>(state); }
BENCHMARK(BM_GifFrame);

void BM_RawFrame(benchmark::State& state) { PerFrame<RawRecorder>(state); }
BENCHMARK(BM_RawFrame);

// A file of this run's own in the temporary directory.
std::filesystem::path ScratchFile(const std::string& suffix) {
  return std::filesystem::temp_directory_path() /
         ("kepl-bench-" + std::to_string(getpid()) + suffix);
}

// The file's size, and the file removed.
double BytesOfAndRemove(const std::filesystem::path& path) {
  std::error_code error;
  const auto bytes = double(std::filesystem::file_size(path, error));
  std::filesystem::remove(path, error);
  return bytes;
}

// Also the GIF's size: no larger than ffmpeg's exact GIF of the same frames (BM_FfmpegGifCycle).
void BM_GifCycle(benchmark::State& state) {
  const std::filesystem::path path = ScratchFile(".gif");
  WholeCycle<GifRecorder>(state, path.string());
  state.counters["bytes"] = BytesOfAndRemove(path);
}
BENCHMARK(BM_GifCycle)->Unit(benchmark::kMillisecond);
KEPL_BENCH_AT_MOST(BM_GifCycle, bytes, BM_FfmpegGifCycle);

void BM_RawCycle(benchmark::State& state) { WholeCycle<RawRecorder>(state); }
BENCHMARK(BM_RawCycle)->Unit(benchmark::kMillisecond);

// The whole raw stream of the cycle as `--record -` writes it: kepl started, the show run, every
// frame written to standard output (/dev/null), in the child's CPU time.
void BM_RawStream(benchmark::State& state) {
  const std::string kepl = (ExecutableDir() / "kepl").string();
  bench::TimeChildRuns(state, {kepl, "--headless", "--seed", "1", "--frames",
                               std::to_string(CycleFrames), "--record", "-"});
}
BENCHMARK(BM_RawStream)->UseManualTime()->Unit(benchmark::kMillisecond);
KEPL_BENCH_GOAL(BM_RawStream, BM_RawLoop, 1.3);

// The least the raw stream of the cycle can cost: a plain loop that looks each pixel up in a
// 768-byte table of the frame's colours and writes the 192,000 bytes to /dev/null.
void BM_RawLoop(benchmark::State& state) {
  const std::vector<PresentedFrame> frames = ShowCycle(state);
  if (frames.empty()) return;
  const int fd = ::open(Discard, O_WRONLY);
  std::vector<uint8_t> rgb(Rgb24FrameSize);
  for (auto _ : state) {
    for (const PresentedFrame& frame : frames) {
      uint8_t table[DacEntryCount * 3];
      for (size_t i = 0; i < sizeof table; ++i) table[i] = ExpandIntensity(frame.Palette[i]);
      uint8_t* out = rgb.data();
      for (const uint8_t index : frame.Pixels) {
        const uint8_t* colour = table + index * 3;
        *out++ = colour[0];
        *out++ = colour[1];
        *out++ = colour[2];
      }
      if (::write(fd, rgb.data(), rgb.size()) != ssize_t(rgb.size())) {
        state.SkipWithError("cannot write /dev/null");
        break;
      }
    }
  }
  ::close(fd);
}
BENCHMARK(BM_RawLoop)->Unit(benchmark::kMillisecond);

// A screenshot as F12 saves it, at the given scale in 4:3 (0: 320x200 as presented).
void BM_Screenshot(benchmark::State& state) {
  const std::vector<PresentedFrame> frames = ShowCycle(state);
  if (frames.empty()) return;
  const std::optional<uint32_t> scale =
      state.range(0) ? std::optional<uint32_t>(uint32_t(state.range(0))) : std::nullopt;
  const ImageSize size = ImageSize::Of(scale, false);
  const std::unique_ptr<ImageFiles> images(kepl_module_images());
  for (auto _ : state) {
    WriteScreenshot(*images, {NamedScreenshotFormat().Kind, Discard}, frames.back().Pixels,
                    frames.back().Palette, size);
  }
}
BENCHMARK(BM_Screenshot)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);

struct PipeCloser {
  void operator()(std::FILE* pipe) const { ::pclose(pipe); }
};
using Pipe = std::unique_ptr<std::FILE, PipeCloser>;

double Seconds(std::chrono::steady_clock::duration span) {
  return std::chrono::duration<double>(span).count();
}


// ffmpeg's exact GIF of the frames kepl's GIF holds, at 50 frames per second: a palette of its
// own for every frame and no dithering.
void BM_FfmpegGifCycle(benchmark::State& state) {
  const std::vector<PresentedFrame> frames = ShowCycle(state);
  if (frames.empty()) return;
  const std::filesystem::path path = ScratchFile("-ffmpeg.gif");
  const std::string command =
      "ffmpeg -v error -y -f rawvideo -pixel_format rgb24 -video_size 320x200 -framerate 50 -i - "
      "-lavfi 'split[frames][again];[again]palettegen=stats_mode=single:reserve_transparent=0"
      "[palette];[frames][palette]paletteuse=new=1:dither=none' '" + path.string() + "'";
  std::array<uint8_t, Rgb24FrameSize> rgb{};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Pipe ffmpeg(::popen(command.c_str(), "w"));
    for (uint64_t k = 0; ffmpeg && SourceFrame(k, GifFramesPerSecond) <= frames.size(); ++k) {
      const PresentedFrame& frame = frames[SourceFrame(k, GifFramesPerSecond) - 1];
      WriteRgb24(::fileno(ffmpeg.get()), frame.Pixels, frame.Palette, rgb);
    }
    if (!ffmpeg || ::pclose(ffmpeg.release()) != 0) {
      state.SkipWithError("ffmpeg did not make the GIF: is it installed?");
      return;
    }
    state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
  }
  state.counters["bytes"] = BytesOfAndRemove(path);
}
BENCHMARK(BM_FfmpegGifCycle)->UseManualTime()->Iterations(1)->Repetitions(1)->Unit(
    benchmark::kMillisecond);

// Every frame of `path` decoded by ffmpeg as rgb24 at width x height, BT.709 as it is tagged,
// against the presented one blown up: the lowest PSNR in dB (infinite when every frame is
// exact), or NaN when the frames decoded are not the frames presented.
double LowestPsnr(const std::string& path, size_t width, size_t height,
                  const std::vector<PresentedFrame>& frames) {
  const std::string command = "ffmpeg -v error -i '" + path +
                              "' -fps_mode passthrough -vf scale=in_color_matrix=bt709 "
                              "-f rawvideo -pix_fmt rgb24 -";
  Pipe ffmpeg(::popen(command.c_str(), "r"));
  std::vector<uint8_t> decoded(width * height * 3);
  const size_t blockWidth = width / ScreenWidth, blockHeight = height / ScreenHeight;
  double lowest = INFINITY;
  size_t count = 0;
  while (ffmpeg && std::fread(decoded.data(), 1, decoded.size(), ffmpeg.get()) == decoded.size()) {
    if (count == frames.size()) return NAN;
    const ColourTable colours = ColoursOf(frames[count].Palette);
    const Picture& pixels = frames[count++].Pixels;
    double squares = 0;
    for (size_t y = 0; y < height; ++y) {
      const uint8_t* row = &pixels[y / blockHeight * ScreenWidth];
      const uint8_t* got = &decoded[y * width * 3];
      for (size_t x = 0; x < width; ++x, got += 3) {
        const Rgb exact = colours[row[x / blockWidth]];
        const double r = got[0] - exact.R, g = got[1] - exact.G, b = got[2] - exact.B;
        squares += r * r + g * g + b * b;
      }
    }
    if (squares > 0) {
      lowest = std::min(lowest,
                        10 * std::log10(255.0 * 255.0 * double(width * height * 3) / squares));
    }
  }
  return count == frames.size() ? lowest : NAN;
}

// One video of the cycle as kepl writes it: its wall time as the benchmark's (ffmpeg runs on
// several threads), the encoder's CPU time, the file's size and its lowest PSNR.
void VideoCycle(benchmark::State& state, RecordingKind kind, const char* suffix, size_t width,
                size_t height) {
  const std::vector<PresentedFrame> frames = ShowCycle(state);
  if (frames.empty()) return;
  const std::filesystem::path path = ScratchFile(suffix);
  double cpu = 0;
  try {
    for (auto _ : state) {
      const double cpuBefore = ChildrenCpuSeconds();
      const auto start = std::chrono::steady_clock::now();
      VideoRecorder recorder(path.string(), kind, ShowFramesPerSecond);
      for (const PresentedFrame& frame : frames) recorder.Frame(frame.Pixels, frame.Palette);
      recorder.Finish();
      state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
      cpu = ChildrenCpuSeconds() - cpuBefore;
    }
  } catch (const std::runtime_error& error) {
    state.SkipWithError(error.what());
    return;
  }
  state.counters["cpu_seconds"] = cpu;
  state.counters["lowest_psnr_db"] = LowestPsnr(path.string(), width, height, frames);
  state.counters["bytes"] = BytesOfAndRemove(path);
}

void BM_Mp4Cycle(benchmark::State& state) {
  VideoCycle(state, RecordingKind::Mp4, ".mp4", 1600, 1200);
}
void BM_WebmCycle(benchmark::State& state) {
  VideoCycle(state, RecordingKind::WebM, ".webm", 1600, 1200);
}
void BM_MkvCycle(benchmark::State& state) {
  VideoCycle(state, RecordingKind::Mkv, ".mkv", ScreenWidth, ScreenHeight);
}
// The peer of the MKV's size: ffmpeg's FFV1 at its smallest for an archive of key frames only,
// with the range coder and the larger context model, from the same frames as rgb24; its CPU
// time and its lowest PSNR beside it.
void BM_Ffv1Cycle(benchmark::State& state) {
  const std::vector<PresentedFrame> frames = ShowCycle(state);
  if (frames.empty()) return;
  const std::filesystem::path path = ScratchFile("-ffv1.mkv");
  const std::string command =
      "ffmpeg -v error -y -f rawvideo -pixel_format rgb24 -video_size 320x200 -framerate 70 -i - "
      "-c:v ffv1 -level 3 -coder range_tab -context 1 -g 1 '" + path.string() + "'";
  std::array<uint8_t, Rgb24FrameSize> rgb{};
  double cpu = 0;
  for (auto _ : state) {
    const double cpuBefore = ChildrenCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    Pipe ffmpeg(::popen(command.c_str(), "w"));
    for (size_t k = 0; ffmpeg && k < frames.size(); ++k) {
      WriteRgb24(::fileno(ffmpeg.get()), frames[k].Pixels, frames[k].Palette, rgb);
    }
    if (!ffmpeg || ::pclose(ffmpeg.release()) != 0) {
      state.SkipWithError("ffmpeg did not make the FFV1 file: is it installed?");
      return;
    }
    state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
    cpu = ChildrenCpuSeconds() - cpuBefore;
  }
  state.counters["cpu_seconds"] = cpu;
  state.counters["lowest_psnr_db"] = LowestPsnr(path.string(), ScreenWidth, ScreenHeight, frames);
  state.counters["bytes"] = BytesOfAndRemove(path);
}
BENCHMARK(BM_Ffv1Cycle)->UseManualTime()->Iterations(1)->Repetitions(1)->Unit(
    benchmark::kMillisecond);

BENCHMARK(BM_Mp4Cycle)->UseManualTime()->Iterations(1)->Repetitions(1)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_WebmCycle)->UseManualTime()->Iterations(1)->Repetitions(1)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_MkvCycle)->UseManualTime()->Iterations(1)->Repetitions(1)->Unit(
    benchmark::kMillisecond);
// The WebM is worth choosing: no larger than the MP4, as sharp, at most twice its time.
KEPL_BENCH_GOAL(BM_WebmCycle, BM_Mp4Cycle, 2.0);
KEPL_BENCH_AT_MOST(BM_WebmCycle, bytes, BM_Mp4Cycle);
KEPL_BENCH_AT_LEAST(BM_WebmCycle, lowest_psnr_db, BM_Mp4Cycle);
// The archive no larger than FFV1's, and as exact (an infinite PSNR).
KEPL_BENCH_AT_MOST(BM_MkvCycle, bytes, BM_Ffv1Cycle);
KEPL_BENCH_AT_LEAST(BM_MkvCycle, lowest_psnr_db, BM_Ffv1Cycle);

}  // namespace
