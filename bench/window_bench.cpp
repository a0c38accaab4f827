// The window's own work per presented frame: the DAC expanded to 32-bit colours, the picture
// expanded through them, and both uploaded into a streaming texture; beside them a plain store
// of 64,000 pixels, the least any upload of a 320x200 frame can cost.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "goals.h"
#include "platform/window/frame_pixels.h"

namespace kepl {
namespace {

Picture SamplePicture() {
  Picture picture{};
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 7 + i / ScreenWidth);
  return picture;
}

Dac SampleDac() {
  Dac dac{};
  for (size_t i = 0; i < dac.size(); ++i) dac[i] = uint8_t(i % 64);
  return dac;
}

void BM_PlainStoreOf64000Pixels(benchmark::State& state) {
  std::vector<uint32_t> pixels(PictureSize);
  uint32_t value = 0;
  for (auto _ : state) {
    std::fill(pixels.begin(), pixels.end(), ++value);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainStoreOf64000Pixels);

void BM_Argb8888Of(benchmark::State& state) {
  const Dac dac = SampleDac();
  for (auto _ : state) {
    Argb8888Table pixelOf = Argb8888Of(ColoursOf(dac));
    benchmark::DoNotOptimize(pixelOf.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Argb8888Of);

void BM_ExpandToArgb8888(benchmark::State& state) {
  const auto picture = std::make_unique<Picture>(SamplePicture());
  const Argb8888Table pixelOf = Argb8888Of(ColoursOf(SampleDac()));
  std::vector<uint32_t> pixels(PictureSize);
  for (auto _ : state) {
    ExpandToArgb8888(*picture, pixelOf, pixels.data(), ScreenWidth);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ExpandToArgb8888);
KEPL_BENCH_GOAL(BM_ExpandToArgb8888, BM_PlainStoreOf64000Pixels, 3.0);

// Through SDL's software renderer, which needs no display: lock, expand, unlock.
void BM_UploadFrame(benchmark::State& state) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   ScreenWidth, ScreenHeight)
               : nullptr;
  if (texture == nullptr) {
    state.SkipWithError(SDL_GetError());
  } else {
    const Picture picture = SamplePicture();
    const Dac dac = SampleDac();
    Argb8888Table pixelOf{};
    for (auto _ : state) {
      if (!UploadFrame(*texture, picture, dac, pixelOf)) state.SkipWithError(SDL_GetError());
    }
  }
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (surface) SDL_FreeSurface(surface);
}
BENCHMARK(BM_UploadFrame);

}  // namespace
}  // namespace kepl
