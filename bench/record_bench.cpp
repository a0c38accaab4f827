// The recorders' cost: GIF and raw video per presented frame and for a whole scroller cycle of
// the show (1016 frames), and a PNG screenshot; outputs go to /dev/null, so only encoding counts.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_config.h"
#include "goals.h"
#include "frontends/headless/headless_platform.h"
#include "record/gif_recorder.h"
#include "record/image_files.h"
#include "record/raw_recorder.h"
#include "record/screenshot.h"
#include "show/show.h"

namespace {

using namespace kepl;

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

// Also the GIF's size: at most 0.85 times the 2,019,867 bytes of ffmpeg 5.1's exact GIF of the
// same frames, one palette per frame and no dithering (bench/gif_against_ffmpeg.py).
void BM_GifCycle(benchmark::State& state) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kepl-bench-" + std::to_string(getpid()) + ".gif");
  WholeCycle<GifRecorder>(state, path.string());
  std::error_code error;
  state.counters["bytes"] = double(std::filesystem::file_size(path, error));
  std::filesystem::remove(path, error);
}
BENCHMARK(BM_GifCycle)->Unit(benchmark::kMillisecond);
KEPL_BENCH_LIMIT(BM_GifCycle, bytes, 1716887);

void BM_RawCycle(benchmark::State& state) { WholeCycle<RawRecorder>(state); }
BENCHMARK(BM_RawCycle)->Unit(benchmark::kMillisecond);

// A screenshot as F12 saves it, at the given scale in 4:3 (0: 320x200 as presented).
void BM_Screenshot(benchmark::State& state) {
  const std::vector<PresentedFrame> frames = ShowCycle(state);
  if (frames.empty()) return;
  const std::optional<uint32_t> scale =
      state.range(0) ? std::optional<uint32_t>(uint32_t(state.range(0))) : std::nullopt;
  const ImageShape shape = ImageShape::Of(scale, false);
  const std::unique_ptr<ImageFiles> images(kepl_module_images());
  for (auto _ : state) {
    WriteScreenshot(*images, Discard, frames.back().Pixels, frames.back().Palette, shape);
  }
}
BENCHMARK(BM_Screenshot)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
