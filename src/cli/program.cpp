#include "cli/program.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

#include "cli/font_path.h"
#include "cli/options.h"
#include "platform/break_watch.h"
#include "platform/headless/headless_platform.h"
#include "record/frame_stats.h"
#include "record/idx_recorder.h"
#include "show/show.h"

namespace kepl {
namespace {

int RunShow(Platform& platform) {
  BreakWatch watch(platform);
  auto show = std::make_unique<Show>(platform);
  try {
    show->Main();
  } catch (const ProgramExit& exit) {
    return exit.Status;
  }
}

int RunHeadless(const Options& options) {
  PlatformConfig config{options.Seed, FindFontFile(options.Font, ExecutableDir(), KEPL_DATA_DIR)};
  auto platform = std::make_unique<HeadlessPlatform>(std::move(config), options.Frames);
  std::optional<IdxRecorder> recorder;
  if (options.Record) {
    recorder.emplace(*options.Record);
    platform->AddFrameSink(*recorder);
  }
  std::optional<FrameStats> stats;
  if (options.Stats) platform->AddFrameSink(stats.emplace());
  const int status = RunShow(*platform);
  if (stats) stats->Report(stderr);
  if (recorder) recorder->Finish();
  return status;
}

}  // namespace

int RunProgram(int argc, const char* const* argv) {
  Options options;
  if (const std::optional<int> status = ParseOptions(argc, argv, options)) return *status;
  if (!options.Headless) {
    std::fputs("kepl: this build has no display yet; run it with --headless\n", stderr);
    return UnavailableStatus;
  }
  try {
    const int status = RunHeadless(options);
    if (std::fflush(stdout) != 0) throw std::runtime_error("cannot write to standard output");
    return status;
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "kepl: %s\n", error.what());
    return OutputErrorStatus;
  }
}

}  // namespace kepl
