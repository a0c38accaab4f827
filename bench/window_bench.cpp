// The window's own work per presented frame: the DAC expanded to 32-bit colours, the picture
// expanded through them, and both uploaded into a streaming texture; beside them the least that
// an expansion through a colour table does, one lookup per pixel. Then a whole frame drawn in a
// window of 1280x960 by SDL's software renderer, as the window draws it, without and with the
// CRT look.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "goals.h"
#include "frontends/window/frame_pixels.h"
#include "frontends/window/layout.h"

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

// A window's surface of 1280x960 and SDL's software renderer drawing into it.
class SoftwareWindow {
 public:
  static constexpr Extent Size{1280, 960};

  SoftwareWindow()
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, Size.Width, Size.Height, 32,
                                                SDL_PIXELFORMAT_ARGB8888)),
        renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr) {}
  ~SoftwareWindow() {
    for (SDL_Texture* texture : textures_) SDL_DestroyTexture(texture);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  SoftwareWindow(const SoftwareWindow&) = delete;
  SoftwareWindow& operator=(const SoftwareWindow&) = delete;

  SDL_Renderer* Renderer() const { return renderer_; }
  // Null when SDL cannot make it; the window destroys it.
  SDL_Texture* Texture(Extent size, SDL_TextureAccess access) {
    SDL_Texture* texture = renderer_ ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                         access, size.Width, size.Height)
                                     : nullptr;
    if (texture) textures_.push_back(texture);
    return texture;
  }

 private:
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
  std::vector<SDL_Texture*> textures_;
};

// The sharp picture: 320x200 through whole factors (1280x1000), then filtered to 1280x960.
void BM_WindowFrame1280x960(benchmark::State& state) {
  SoftwareWindow window;
  const PictureLayout layout = LayOut(SoftwareWindow::Size, Aspect::FourByThree, false);
  SDL_Texture* picture = window.Texture({ScreenWidth, ScreenHeight}, SDL_TEXTUREACCESS_STREAMING);
  SDL_Texture* prescaled = window.Texture(layout.Prescaled, SDL_TEXTUREACCESS_TARGET);
  if (!picture || !prescaled) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_SetTextureScaleMode(prescaled, SDL_ScaleModeLinear);
  const auto picture320 = std::make_unique<Picture>(SamplePicture());
  const Dac dac = SampleDac();
  Argb8888Table pixelOf{};
  SDL_Renderer* renderer = window.Renderer();
  const SDL_Rect target{0, 0, SoftwareWindow::Size.Width, SoftwareWindow::Size.Height};
  for (auto _ : state) {
    if (!UploadFrame(*picture, *picture320, dac, pixelOf)) state.SkipWithError(SDL_GetError());
    SDL_SetRenderTarget(renderer, prescaled);
    SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderCopy(renderer, prescaled, nullptr, &target);
    SDL_RenderPresent(renderer);
  }
}
BENCHMARK(BM_WindowFrame1280x960);

// The look drawn at 1280x960 and put in place as it is.
void BM_WindowCrtFrame1280x960(benchmark::State& state) {
  SoftwareWindow window;
  SDL_Texture* picture = window.Texture(SoftwareWindow::Size, SDL_TEXTUREACCESS_STREAMING);
  if (!picture) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  CrtLook look(uint32_t(SoftwareWindow::Size.Width), uint32_t(SoftwareWindow::Size.Height),
               Argb8888);
  const auto picture320 = std::make_unique<Picture>(SamplePicture());
  const Dac dac = SampleDac();
  SDL_Renderer* renderer = window.Renderer();
  for (auto _ : state) {
    if (!UploadCrtFrame(*picture, *picture320, dac, look)) state.SkipWithError(SDL_GetError());
    SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }
}
BENCHMARK(BM_WindowCrtFrame1280x960);
// At 70 frames a second, at most 0.15 CPU seconds a second more.
KEPL_BENCH_AT_MOST_MORE(BM_WindowCrtFrame1280x960, BM_WindowFrame1280x960,
                        0.15 / ShowFramesPerSecond);

}  // namespace
}  // namespace kepl
