#include "cli/program.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

#include "cli/font_path.h"
#include "cli/options.h"
#include "platform/break_watch.h"
#include "platform/headless/headless_platform.h"
#include "platform/window/window_platform.h"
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

PlatformConfig ConfigFor(const Options& options) {
  return {options.Seed, FindFontFile(options.Font, ExecutableDir(), KEPL_DATA_DIR)};
}

int RunRecorded(Platform& platform, const Options& options) {
  std::optional<IdxRecorder> recorder;
  if (options.Record) {
    recorder.emplace(*options.Record);
    platform.AddFrameSink(*recorder);
  }
  const int status = RunShow(platform);
  if (recorder) recorder->Finish();
  return status;
}

int RunHeadless(const Options& options) {
  auto platform = std::make_unique<HeadlessPlatform>(ConfigFor(options), options.Frames);
  return RunRecorded(*platform, options);
}

int RunWindow(const Options& options, const VideoSystem& video) {
  WindowSettings settings;
  if (options.Unlimited) settings.FramesPerSecond.reset();
  if (options.Fps) settings.FramesPerSecond = *options.Fps;
  settings.Shape = options.Aspect == "square" ? Aspect::Square : Aspect::FourByThree;
  settings.IntegerScale = options.IntegerScale;
  settings.Fullscreen = options.Fullscreen;
  settings.FrameLimit = options.Frames;
  auto platform = std::make_unique<WindowPlatform>(ConfigFor(options), settings, video);
  return RunRecorded(*platform, options);
}

enum class Frontend : uint8_t { Headless, Window, None };

// The one choice of frontend. Without a display there is none yet.
Frontend ChooseFrontend(const Options& options, std::optional<VideoSystem>& video) {
  if (options.Headless) return Frontend::Headless;
  return video.emplace().ReachesDisplay() ? Frontend::Window : Frontend::None;
}

}  // namespace

int RunProgram(int argc, const char* const* argv) {
  Options options;
  if (const std::optional<int> status = ParseOptions(argc, argv, options)) return *status;
  std::optional<VideoSystem> video;
  const Frontend frontend = ChooseFrontend(options, video);
  if (frontend == Frontend::None) {
    std::fputs("kepl: no display to open a window on; run it with --headless\n", stderr);
    return UnavailableStatus;
  }
  try {
    const int status = frontend == Frontend::Window ? RunWindow(options, *video) : RunHeadless(options);
    if (std::fflush(stdout) != 0) throw std::runtime_error("cannot write to standard output");
    return status;
  } catch (const WindowError& error) {
    std::fprintf(stderr, "kepl: %s\n", error.what());
    return UnavailableStatus;
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "kepl: %s\n", error.what());
    return OutputErrorStatus;
  }
}

}  // namespace kepl
