#include "cli/program.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>

#include "cli/font_path.h"
#include "cli/module.h"
#include "cli/options.h"
#include "cli/signal_watch.h"
#include "cli/std_streams.h"
#include "platform/headless/headless_platform.h"
#include "platform/terminal/terminal_platform.h"
#include "platform/window/window_frontend.h"
#include "record/frame_stats.h"
#include "record/recordings.h"
#include "record/screenshot.h"
#include "show/show.h"

namespace kepl {
namespace {

int RunShow(Platform& platform, bool watchStops) {
  SignalWatch watch(platform, watchStops);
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

// Frames on standard output keep it clean: the console and the failure line go to stderr.
PlatformConfig ConfigFor(const Options& options, const RecordingRequest& request) {
  return {.Seed = options.Seed,
          .FontPath = FindFontFile(options.Font, ExecutableDir(), KEPL_DATA_DIR),
          .FrameLimit = options.Frames,
          .HoldLastFrame = options.Hold,
          .Console = RecordsToStandardOutput(request) ? stderr : stdout};
}

// The show on `platform`, with the recordings and the frame timing asked for. A frontend
// without handlers of its own for SIGTERM and SIGHUP lets them end the show at the end of a
// frame.
int RunRecorded(Platform& platform, const RecordingRequest& request, bool watchStops,
                std::optional<FrameStats>& stats) {
  Recordings recordings(request, platform);
  if (stats) platform.AddFrameSink(*stats);
  // Only from here on: a recording still waiting for a reader to open it ends at once.
  const int status = RunShow(platform, watchStops);
  recordings.Finish(platform);
  return status;
}

int RunHeadless(const Options& options, std::optional<FrameStats>& stats) {
  const RecordingRequest request = RecordingOf(options, true);
  return RunRecorded(*std::make_unique<HeadlessPlatform>(ConfigFor(options, request)), request,
                     true, stats);
}

int RunTerminal(const Options& options, std::optional<FrameStats>& stats) {
  TerminalOptions terminal;
  terminal.Depth = options.Colors == "256" ? ColorDepth::Palette256 : ColorDepth::TrueColor;
  if (options.Unlimited) terminal.FramesPerSecond.reset();
  const RecordingRequest request = RecordingOf(options, false);
  return RunRecorded(*std::make_unique<TerminalPlatform>(ConfigFor(options, request), terminal),
                     request, false, stats);
}

// F12: a numbered screenshot; one that cannot be written is reported and the show goes on.
void SaveScreenshot(const Picture& picture, const Dac& dac) {
  try {
    std::fprintf(stderr, "kepl: saved %s\n", SaveNumberedScreenshot(picture, dac).c_str());
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "kepl: %s\n", error.what());
  }
}

int RunWindow(const Options& options, WindowFrontend& window,
              std::optional<FrameStats>& stats) {
  WindowSettings settings;
  if (options.Unlimited) settings.FramesPerSecond.reset();
  if (options.Fps) settings.FramesPerSecond = *options.Fps;
  settings.Shape = options.Aspect == "square" ? Aspect::Square : Aspect::FourByThree;
  settings.IntegerScale = options.IntegerScale;
  settings.Fullscreen = options.Fullscreen;
  const RecordingRequest request = RecordingOf(options, false);
  const std::unique_ptr<Platform> platform =
      window.OpenPlatform(ConfigFor(options, request), settings, SaveScreenshot);
  return RunRecorded(*platform, request, true, stats);
}

// SDL is loaded and started only where a window may be wanted; it tells whether a display is
// there. Throws ModuleError.
bool DisplayAvailable(const Options& options, std::unique_ptr<WindowFrontend>& window) {
  if (options.Headless || options.Terminal) return false;
  window.reset(ModuleEntryOf<WindowFrontend>(WindowModuleName)());
  return window->ReachesDisplay();
}

// Why no frontend was chosen, as the one line on standard error.
const char* NoFrontendReason(const Options& options) {
  return options.Terminal ? "kepl: --terminal needs standard output to be a terminal\n"
                          : "kepl: no display, and standard output is not a terminal; run it "
                            "with --headless\n";
}

}  // namespace

std::optional<Frontend> ChooseFrontend(const Options& options, bool displayAvailable,
                                       bool outputIsTerminal) {
  if (options.Headless) return Frontend::Headless;
  if (options.Terminal) return outputIsTerminal ? std::optional(Frontend::Terminal) : std::nullopt;
  if (displayAvailable) return Frontend::Window;
  if (outputIsTerminal) return Frontend::Terminal;
  return std::nullopt;
}

int RunProgram(int argc, const char* const* argv) {
  GuardStandardStreams();
  Options options;
  if (const std::optional<int> status = ParseOptions(argc, argv, options)) return *status;
  std::unique_ptr<WindowFrontend> window;
  bool displayAvailable = false;
  try {
    displayAvailable = DisplayAvailable(options, window);
  } catch (const ModuleError& error) {
    std::fprintf(stderr, "kepl: cannot load the window (%s); --headless and --terminal run "
                 "without it\n", error.what());
    return UnavailableStatus;
  }
  const std::optional<Frontend> frontend =
      ChooseFrontend(options, displayAvailable, OutputIsTerminal());
  if (!frontend) {
    std::fputs(NoFrontendReason(options), stderr);
    return UnavailableStatus;
  }
  if (*frontend != Frontend::Window) window.reset();
  // Reported once the frontend is gone, so that a terminal is itself again.
  std::optional<FrameStats> stats;
  if (options.Stats) stats.emplace();
  try {
    const int status = *frontend == Frontend::Window     ? RunWindow(options, *window, stats)
                       : *frontend == Frontend::Terminal ? RunTerminal(options, stats)
                                                         : RunHeadless(options, stats);
    if (stats) stats->Report(stderr);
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
