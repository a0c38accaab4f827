// The window's own work per presented frame: the DAC expanded to 32-bit colours, the picture
// expanded through them, and both uploaded into a streaming texture; beside them the least that
// an expansion through a colour table does, one lookup per pixel.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "goals.h"
#include "frontends/window/frame_pixels.h"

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

// A table lookup and a 32-bit store per pixel, one pixel at a time: the least an expansion
// through a colour table does. The empty asm keeps each index opaque, so that no optimisation
// level turns the loop into vector code, as it does a plain store of one value at -O3; the
// expansion's ratio to it then means the same in every build.
void BM_LookUp64000Pixels(benchmark::State& state) {
  const auto picture = std::make_unique<Picture>(SamplePicture());
  std::array<uint32_t, DacEntryCount> colours{};
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000u | uint32_t(i) * 0x010101u;
  std::vector<uint32_t> pixels(PictureSize);
  for (auto _ : state) {
    benchmark::DoNotOptimize(colours.data());
    for (size_t i = 0; i < PictureSize; ++i) {
      size_t index = (*picture)[i];
      asm volatile("" : "+r"(index));
      pixels[i] = colours[index];
    }
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LookUp64000Pixels);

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
KEPL_BENCH_GOAL(BM_ExpandToArgb8888, BM_LookUp64000Pixels, 2.5);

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
