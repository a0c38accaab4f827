#include "cli/program.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

#include "cli/font_path.h"
#include "cli/options.h"
#include "platform/break_watch.h"
#include "platform/headless/headless_platform.h"
#include "record/recordings.h"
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

RecordingRequest RecordingOf(const Options& options, bool headless) {
  return {options.Record, options.Screenshot, options.Scale,
          headless ? options.Frames : std::nullopt};
}

int RunHeadless(const Options& options) {
  PlatformConfig config{options.Seed, FindFontFile(options.Font, ExecutableDir(), KEPL_DATA_DIR)};
  const RecordingRequest request = RecordingOf(options, true);
  // Frames on standard output keep it clean: the console and the failure line go to stderr.
  auto platform = std::make_unique<HeadlessPlatform>(
      std::move(config), options.Frames, RecordsToStandardOutput(request) ? stderr : stdout);
  Recordings recordings(request, *platform);
  const int status = RunShow(*platform);
  recordings.Finish(*platform);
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
