// The terminal's encoders over one whole scroller cycle of the show: time and bytes per frame,
// for half blocks at full size and in an 80x24 terminal, in true colour and in 256 colours
// (full size in true colour has a goal of at most 12,000 bytes a frame), a board's 80x25 screen
// in code page 437 in 16 colours (a goal of at most 1,500 bytes a frame) and in 24-bit, and for
// the pixel pictures: kitty graphics and sixels.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_config.h"
#include "child_cpu.h"
#include "goals.h"
#include "cells/frame_encoder.h"
#include "frontends/headless/headless_platform.h"
#include "frontends/terminal/kitty_encoder.h"
#include "frontends/terminal/sixel_encoder.h"
#include "show/show.h"

namespace {

using namespace kepl;
using bench::ChildrenCpuSeconds;
using bench::OutputBytesOf;

struct ShownFrame {
  Picture Pixels;
  Dac Colors;
};

// The strip's text comes round every 1016 frames; the cycle starts once the palette has faded in.
constexpr int FirstFrame = 71;
constexpr int ScrollerCycle = 1016;

// One scroller cycle of seed 1. Empty when the show cannot start.
const std::vector<ShownFrame>& CycleFrames() {
  static const std::vector<ShownFrame> frames = [] {
    std::vector<ShownFrame> kept;
    HeadlessPlatform platform{BenchConfig()};
    Show show(platform);
    try {
      show.StartUp();
    } catch (const ProgramExit&) {
      return kept;
    }
    kept.reserve(ScrollerCycle);
    for (int frame = 1; frame < FirstFrame + ScrollerCycle; ++frame) {
      show.RunFrame();
      if (frame >= FirstFrame) kept.push_back({platform.VideoMemory(), platform.DacEntries()});
    }
    return kept;
  }();
  return frames;
}

// Runs `encode(frame, bytes)` over the whole cycle per iteration, after one frame to set the
// screen up; reports bytes per frame and frames per second.
template <typename Encode>
void EncodeCycle(benchmark::State& state, Encode encode) {
  const std::vector<ShownFrame>& frames = CycleFrames();
  if (frames.empty()) {
    state.SkipWithError("the show did not start: is vc-van1.dat beside kepl-bench?");
    return;
  }
  std::string bytes;
  encode(frames.back(), bytes);
  uint64_t total = 0;
  for (auto _ : state) {
    for (const ShownFrame& frame : frames) {
      bytes.clear();
      encode(frame, bytes);
      benchmark::DoNotOptimize(bytes.data());
      total += bytes.size();
    }
  }
  const double encoded = double(state.iterations()) * double(frames.size());
  state.SetItemsProcessed(int64_t(encoded));
  state.counters["bytes_per_frame"] = double(total) / encoded;
  state.counters["bytes_per_second_at_70fps"] = double(total) / encoded * 70;
}

// Arguments: terminal columns, rows, and 1 for 256 colours.
void BM_TerminalFrame(benchmark::State& state) {
  const ColorDepth depth = state.range(2) ? ColorDepth::Palette256 : ColorDepth::TrueColor;
  FrameEncoder encoder(depth, FitPicture(int(state.range(0)), int(state.range(1))));
  EncodeCycle(state, [&](const ShownFrame& frame, std::string& bytes) {
    encoder.Encode(frame.Pixels, frame.Colors, bytes);
  });
}
BENCHMARK(BM_TerminalFrame)
    ->ArgNames({"columns", "rows", "palette256"})
    ->Args({267, 100, 0})
    ->Args({267, 100, 1})
    ->Args({80, 24, 0})
    ->Args({80, 24, 1})
    ->Unit(benchmark::kMillisecond);

// A board's terminal: the picture over its whole 80x25 screen, cells of 4x4 pixels. Argument:
// 0 for 16 colours with the 8 plain backgrounds, 1 with iCE colours, 2 for 24-bit.
void BM_DoorFrame(benchmark::State& state) {
  const ColorDepth depth = state.range(0) == 2 ? ColorDepth::TrueColor : ColorDepth::Ansi16;
  FrameEncoder encoder(depth, {80, 25, 0, 0}, {Charset::Cp437, state.range(0) == 1});
  EncodeCycle(state, [&](const ShownFrame& frame, std::string& bytes) {
    encoder.Encode(frame.Pixels, frame.Colors, bytes);
  });
}
BENCHMARK(BM_DoorFrame)->ArgName("colors")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A 1100x900 window of 10x20 cells: the picture at 3x4.
void BM_KittyFrame(benchmark::State& state) {
  const CellGrid grid{110, 45, {10, 20}};
  KittyEncoder encoder(grid, PlacePicture(grid, grid.Rows, *FitScale({1100, 900})));
  EncodeCycle(state, [&](const ShownFrame& frame, std::string& bytes) {
    encoder.Encode(frame.Pixels, frame.Colors, bytes);
  });
}
BENCHMARK(BM_KittyFrame)->Unit(benchmark::kMillisecond);

// Arguments: the scale across and down.
void BM_SixelFrame(benchmark::State& state) {
  SixelEncoder encoder({{int(state.range(0)), int(state.range(1))}, 0, 0, {}});
  EncodeCycle(state, [&](const ShownFrame& frame, std::string& bytes) {
    encoder.Encode(frame.Pixels, frame.Colors, bytes);
  });
}
BENCHMARK(BM_SixelFrame)
    ->ArgNames({"x", "y"})
    ->Args({1, 1})
    ->Args({2, 2})
    ->Args({3, 4})
    ->Args({5, 6})
    ->Unit(benchmark::kMillisecond);

// img2sixel (Debian's libsixel-bin) without dithering, as the peer of the sixel frames' size:
// every frame of the cycle blown up by the scale as a PPM file, one img2sixel run each. It
// merges near colours, which kepl does not. Its children's CPU time per frame as the time.
void BM_Img2SixelFrame(benchmark::State& state) {
  const std::vector<ShownFrame>& frames = CycleFrames();
  const int scaleX = int(state.range(0)), scaleY = int(state.range(1));
  const std::filesystem::path ppm = std::filesystem::temp_directory_path() /
                                    ("kepl-bench-" + std::to_string(::getpid()) + ".ppm");
  const std::string command = "img2sixel -d none '" + ppm.string() + "' 2>/dev/null";
  const int width = ScreenWidth * scaleX, height = ScreenHeight * scaleY;
  std::vector<uint8_t> rgb(size_t(width * height * 3));
  uint64_t total = 0;
  for (auto _ : state) {
    const double cpuBefore = ChildrenCpuSeconds();
    for (const ShownFrame& frame : frames) {
      const ColourTable colours = ColoursOf(frame.Colors);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const Rgb colour = colours[frame.Pixels[size_t(y / scaleY * ScreenWidth + x / scaleX)]];
          std::memcpy(&rgb[size_t((y * width + x) * 3)], &colour, 3);
        }
      }
      std::ofstream(ppm, std::ios::binary)
          << "P6\n" << width << ' ' << height << "\n255\n"
          << std::string_view(reinterpret_cast<const char*>(rgb.data()), rgb.size());
      const size_t bytes = OutputBytesOf(command);
      if (bytes == 0) {
        std::filesystem::remove(ppm);
        state.SkipWithError("img2sixel did not run: is libsixel-bin installed?");
        return;
      }
      total += bytes;
    }
    state.SetIterationTime((ChildrenCpuSeconds() - cpuBefore) / double(frames.size()));
  }
  std::filesystem::remove(ppm);
  state.counters["bytes_per_frame"] = double(total) / double(frames.size());
}
BENCHMARK(BM_Img2SixelFrame)
    ->ArgNames({"x", "y"})
    ->Args({1, 1})
    ->Args({3, 4})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
KEPL_BENCH_AT_MOST_TIMES(Sixel1x1, "BM_SixelFrame/x:1/y:1", bytes_per_frame, 1.15,
                         "BM_Img2SixelFrame/x:1/y:1");
KEPL_BENCH_AT_MOST_TIMES(Sixel3x4, "BM_SixelFrame/x:3/y:4", bytes_per_frame, 1.15,
                         "BM_Img2SixelFrame/x:3/y:4");

}  // namespace
