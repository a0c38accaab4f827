// Once the show has started, a frame allocates nothing: every global operator new of this
// executable is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "record/frame_stats.h"
#include "record/idx_recorder.h"
#include "show/show.h"
#include "support/test_platform.h"

namespace {

std::atomic<uint64_t> allocations{0};

void* Allocate(std::size_t size) {
  ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  ++allocations;
  const auto align = static_cast<std::size_t>(alignment);
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}

void* OrThrow(void* block) {
  if (!block) throw std::bad_alloc();
  return block;
}

}  // namespace

void* operator new(std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new[](std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return OrThrow(AllocateAligned(size, a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return OrThrow(AllocateAligned(size, a)); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }

namespace kepl {
namespace {

// Guards the test below against the counter silently not being the one in use.
TEST(FrameAllocation, TheCounterSeesAnAllocation) {
  const uint64_t before = allocations;
  int* volatile block = new int(1);  // volatile, so the pair is not optimised away
  delete block;
  EXPECT_EQ(allocations - before, 1u);
}

// Thousands of frames: the message wraps, channels come to rest and restart, stars respawn.
// The sinks of a recorded run with --stats take part, so their per-frame work is counted too.
TEST(FrameAllocation, NothingAllocatesPerFrameOnceStarted) {
  for (const uint32_t seed : {1u, 7u, 4294967295u}) {
    testing::TestPlatform platform(seed, std::nullopt, KEPL_TEST_FONT);
    IdxRecorder recorder("/dev/null");
    FrameStats stats;
    platform.AddFrameSink(recorder);
    platform.AddFrameSink(stats);
    Show show(platform);
    show.StartUp();
    show.RunFrame();  // the recording's first write sets up its file buffer
    const uint64_t before = allocations;
    for (int frame = 0; frame < 3000; ++frame) show.RunFrame();
    EXPECT_EQ(allocations - before, 0u) << "seed " << seed;
  }
}

}  // namespace
}  // namespace kepl
