// The soak run: the show for millions of frames, its state checked after every frame and its
// memory use at intervals. Prints the first broken invariant and ends with status 1.
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "show/show.h"
#include "support/exit_status.h"
#include "support/test_platform.h"

namespace kepl {
namespace {

// Runs the show on a test platform and stops at the first frame whose state breaks a rule. Soak
// starts the show and passes it to CheckShow after each RunFrame, which looks at the palette, the
// stars, the message index and the logo's edge table. A check returns a description of the fault,
// and an empty string means that the state holds. Peak memory is noted once after a warm-up and
// compared with later readings. The way start-up and closing end counts too.
constexpr int16_t LowestOffset = -2;   // a falling channel stops one step below -1
constexpr int16_t HighestOffset = 66;  // a channel rising by 3 stops at most two above 64
constexpr int16_t NearestStar = -122;
constexpr int16_t FarthestStar = 120;
constexpr uint64_t WarmUpFrames = 1000;
constexpr uint64_t MemoryCheckEvery = 100'000;
constexpr long MemorySlackKiB = 256;

// Every entry of a channel sits at its ramp value plus one offset shared by entries 1..255.
std::string CheckPalette(const PaletteDrift& palette) {
  for (int channel = 0; channel < ChannelCount; ++channel) {
    // Entry 1 has the ramp value (1 >> 2) - 64 = -64, so adding 64 leaves the channel's offset,
    // against which the other entries are then checked.
    const int16_t offset = int16_t(palette.Palette[1][channel] + 64);
    if (offset < LowestOffset || offset > HighestOffset) {
      return "channel " + std::to_string(channel) + " offset " + std::to_string(offset);
    }
    for (int i = 0; i < 256; ++i) {
      // Four neighbouring entries share a ramp step, and entry 0 takes no offset: with offset 10,
      // entry 7 must be 1 - 64 + 10 = -53 while entry 0 stays at -64.
      const int expected = (i >> 2) - 64 + (i == 0 ? 0 : offset);
      if (palette.Palette[i][channel] != expected) {
        return "entry " + std::to_string(i) + " off the ramp of channel " +
               std::to_string(channel);
      }
    }
  }
  return {};
}

std::string CheckStars(const Starfield& stars) {
  for (int n = 0; n < StarCount; ++n) {
    const int16_t z = stars.Stars[n].Z;
    if (z < NearestStar || z > FarthestStar) {
      return "star " + std::to_string(n + 1) + " at depth " + std::to_string(z);
    }
  }
  return {};
}

std::string CheckShow(const Show& show) {
  if (std::string fault = CheckPalette(show.PaletteState()); !fault.empty()) return fault;
  if (std::string fault = CheckStars(show.Stars()); !fault.empty()) return fault;
  const uint16_t index = show.ScrollerState().MessageIndex;
  if (index < 1 || index > 255) return "MessageIndex " + std::to_string(index);
  // A row left over from this frame would leak into the next quad filled.
  for (const EdgeRow& row : show.LogoState().Filler.EdgeTable) {
    if (row.Left != EmptyEdgeRow.Left || row.Right != EmptyEdgeRow.Right) {
      return "the edge table is not empty";
    }
  }
  return {};
}

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives this in KiB. It is a peak and never falls, so a spike between two checks is still
  // seen.
  return usage.ru_maxrss;
}

struct SoakOptions {
  uint64_t Frames = 10'000'000;
  uint32_t Seed = 1;
  std::string Font = "vc-van1.dat";
};

int Soak(const SoakOptions& options) {
  testing::TestPlatform platform(options.Seed, std::nullopt, options.Font);
  Show show(platform);
  if (const auto status = testing::ExitStatusOf([&] { show.StartUp(); })) {
    std::fprintf(stderr, "soak: start-up ended with %d: %s", *status, platform.FailureLine.c_str());
    return 1;
  }
  long settled = 0;
  for (uint64_t frame = 1; frame <= options.Frames; ++frame) {
    show.RunFrame();
    if (const std::string fault = CheckShow(show); !fault.empty()) {
      std::fprintf(stderr, "soak: frame %" PRIu64 ": %s\n", frame, fault.c_str());
      return 1;
    }
    if (frame == WarmUpFrames) settled = PeakResidentKiB();
    // A run that ends before the warm-up leaves settled at 0 and makes no comparison; otherwise
    // the first comes at frame 100,000.
    const bool memoryCheck = settled != 0 && frame % MemoryCheckEvery == 0;
    if (memoryCheck && PeakResidentKiB() > settled + MemorySlackKiB) {
      std::fprintf(stderr, "soak: frame %" PRIu64 ": resident memory grew from %ld to %ld KiB\n",
                   frame, settled, PeakResidentKiB());
      return 1;
    }
  }
  // Close has to end the show with status 0. An empty optional also differs from 0, so a plain
  // return counts as a failure and is printed as -1.
  if (const auto status = testing::ExitStatusOf([&] { show.Close(); }); status != 0) {
    std::fprintf(stderr, "soak: the show ended with %d\n", status.value_or(-1));
    return 1;
  }
  std::printf("soak: %" PRIu64 " frames, every invariant held, peak resident %ld KiB\n",
              options.Frames, PeakResidentKiB());
  return 0;
}

}  // namespace
}  // namespace kepl

int main(int argc, char** argv) {
  kepl::SoakOptions options;
  CLI::App app("kepl-soak: the show for many frames with its invariants checked", "kepl-soak");
  app.add_option("--frames", options.Frames, "Frames to run")->check(CLI::PositiveNumber);
  app.add_option("--seed", options.Seed, "Seed of the random generator");
  app.add_option("--font", options.Font, "The font file")->check(CLI::ExistingFile);
  // The macro returns from main by itself when parsing fails or help is asked for.
  CLI11_PARSE(app, argc, argv);
  return kepl::Soak(options);
}
