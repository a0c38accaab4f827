// The terminal frame encoder over a stretch of the show: time and bytes per frame, at full size
// and in an 80x24 terminal, in true colour and in 256 colours.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_config.h"
#include "platform/headless/headless_platform.h"
#include "platform/terminal/frame_encoder.h"
#include "show/show.h"

namespace {

using namespace kepl;

struct ShownFrame {
  Picture Pixels;
  Dac Colors;
};

// Frames 71 to 420 of seed 1: the palette has faded in, the logo turns, stars and strip move.
// Empty when the show cannot start.
const std::vector<ShownFrame>& ShowFrames() {
  static const std::vector<ShownFrame> frames = [] {
    std::vector<ShownFrame> kept;
    HeadlessPlatform platform{BenchConfig()};
    Show show(platform);
    try {
      show.StartUp();
    } catch (const ProgramExit&) {
      return kept;
    }
    for (int frame = 1; frame <= 420; ++frame) {
      show.RunFrame();
      if (frame > 70) kept.push_back({platform.VideoMemory(), platform.DacEntries()});
    }
    return kept;
  }();
  return frames;
}

// Arguments: terminal columns, rows, and 1 for 256 colours.
void BM_TerminalFrame(benchmark::State& state) {
  const std::vector<ShownFrame>& frames = ShowFrames();
  if (frames.empty()) {
    state.SkipWithError("the show did not start: is vc-van1.dat beside kepl-bench?");
    return;
  }
  const ColorDepth depth = state.range(2) ? ColorDepth::Palette256 : ColorDepth::TrueColor;
  FrameEncoder encoder(depth, FitPicture(int(state.range(0)), int(state.range(1))));
  std::string bytes;
  encoder.Encode(frames.back().Pixels, frames.back().Colors, bytes);  // the first full redraw
  size_t next = 0;
  uint64_t total = 0;
  for (auto _ : state) {
    bytes.clear();
    encoder.Encode(frames[next].Pixels, frames[next].Colors, bytes);
    benchmark::DoNotOptimize(bytes.data());
    total += bytes.size();
    next = (next + 1) % frames.size();
  }
  state.counters["bytes_per_frame"] = benchmark::Counter(double(total), benchmark::Counter::kAvgIterations);
  state.counters["bytes_per_second_at_70fps"] =
      benchmark::Counter(double(total) * 70, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TerminalFrame)
    ->ArgNames({"columns", "rows", "palette256"})
    ->Args({267, 100, 0})
    ->Args({267, 100, 1})
    ->Args({80, 24, 0})
    ->Args({80, 24, 1});

}  // namespace
