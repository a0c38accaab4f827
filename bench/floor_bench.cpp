// The memory floor: what presenting any 320x200 frame costs at least, a copy and a clear.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "platform/video.h"

namespace {

void BM_Floor(benchmark::State& state) {
  const auto from = std::make_unique<kepl::Picture>();
  const auto to = std::make_unique<kepl::Picture>();
  for (auto _ : state) {
    std::memcpy(to->data(), from->data(), kepl::PictureSize);
    std::memset(from->data(), 0, kepl::PictureSize);
    benchmark::DoNotOptimize(from->data());
    benchmark::DoNotOptimize(to->data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Floor);

}  // namespace
