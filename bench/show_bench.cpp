// The frame's steps one by one, and the whole frame, each from the state of a running show.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "bench_config.h"
#include "goals.h"
#include "frontends/headless/headless_platform.h"
#include "logo/model.h"
#include "logo/quad_filler.h"
#include "show/show.h"

namespace {

using namespace kepl;

// A show started with the font beside the executable and run for a while, so that stars,
// palette and strip are in motion; no key ever waits.
struct RunningShow {
  HeadlessPlatform Platform{BenchConfig()};
  Show TheShow{Platform};
  std::unique_ptr<Picture> BackBuffer = std::make_unique<Picture>();

  // Null, with the benchmark marked as failed, when the show cannot start.
  static std::unique_ptr<RunningShow> Start(benchmark::State& state) {
    auto running = std::make_unique<RunningShow>();
    try {
      running->TheShow.StartUp();
    } catch (const ProgramExit&) {
      state.SkipWithError("the show did not start: is vc-van1.dat beside kepl-bench?");
      return nullptr;
    }
    for (int frame = 0; frame < 300; ++frame) running->TheShow.RunFrame();
    return running;
  }
};

void KeepPicture(Picture& picture) {
  benchmark::DoNotOptimize(picture.data());
  benchmark::ClobberMemory();
}

// TransformVertices, then DrawFaces with its FillQuad calls, at every angle in turn.
void BM_Logo(benchmark::State& state) {
  const auto running = RunningShow::Start(state);
  if (!running) return;
  Logo logo = running->TheShow.LogoState();
  uint8_t angle = running->TheShow.Angle();
  for (auto _ : state) {
    angle = uint8_t(angle + 5);
    logo.TransformVertices(angle);
    logo.DrawFaces(*running->BackBuffer);
    KeepPicture(*running->BackBuffer);
  }
}
BENCHMARK(BM_Logo);

// One's own logo at its worst: 80 faces stacked, each reaching far past the screen on both
// sides with long shallow edges, as a large model turned edge-on makes them.
void BM_StackedFaces(benchmark::State& state) {
  const auto picture = std::make_unique<Picture>();
  QuadFiller filler;
  for (auto _ : state) {
    for (int16_t face = 0; face < MaxFaces; ++face) {
      filler.FillQuad(*picture, int16_t(-2000 - face), int16_t(-90 + face), int16_t(2300 + face),
                      int16_t(-40 - face), int16_t(2200 - face), int16_t(250 - face),
                      int16_t(-1900 + face), int16_t(290 + face), uint8_t(face));
    }
    KeepPicture(*picture);
  }
}
BENCHMARK(BM_StackedFaces);

void BM_PresentFrame(benchmark::State& state) {
  const auto running = RunningShow::Start(state);
  if (!running) return;
  for (auto _ : state) {
    running->Platform.PresentFrame(*running->BackBuffer);
    KeepPicture(*running->BackBuffer);
  }
}
BENCHMARK(BM_PresentFrame);

// TriggerDrift, DriftPalette and UploadPalette.
void BM_Palette(benchmark::State& state) {
  const auto running = RunningShow::Start(state);
  if (!running) return;
  PaletteDrift palette = running->TheShow.PaletteState();
  for (auto _ : state) {
    palette.TriggerDrift(running->Platform);
    palette.DriftPalette();
    palette.UploadPalette(running->Platform);
    benchmark::DoNotOptimize(running->Platform.DacEntries().data());
  }
}
BENCHMARK(BM_Palette);

// The frame's five MoveStars.
void BM_Stars(benchmark::State& state) {
  const auto running = RunningShow::Start(state);
  if (!running) return;
  Starfield stars = running->TheShow.Stars();
  for (auto _ : state) {
    for (int step = 0; step < 5; ++step) stars.MoveStars(running->Platform, *running->BackBuffer);
    KeepPicture(*running->BackBuffer);
  }
}
BENCHMARK(BM_Stars);

void BM_ScrollStrip(benchmark::State& state) {
  const auto running = RunningShow::Start(state);
  if (!running) return;
  Scroller scroller = running->TheShow.ScrollerState();
  for (auto _ : state) {
    scroller.ScrollStrip(*running->BackBuffer);
    scroller.WrapMessage();
    KeepPicture(*running->BackBuffer);
  }
}
BENCHMARK(BM_ScrollStrip);

void BM_Frame(benchmark::State& state) {
  const auto running = RunningShow::Start(state);
  if (!running) return;
  for (auto _ : state) benchmark::DoNotOptimize(running->TheShow.RunFrame());
}
BENCHMARK(BM_Frame);
// A guard against regressions on any machine: the ratio is about 3 where the floor's 64 KB
// stay in the L1 cache and above 4 where they sit in L2.
KEPL_BENCH_GOAL(BM_Frame, BM_Floor, 5.0);

}  // namespace
