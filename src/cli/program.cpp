#include "cli/program.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>

#include "cli/font_path.h"
#include "cli/options.h"
#include "cli/signal_watch.h"
#include "cli/std_streams.h"
#include "platform/headless/headless_platform.h"
#include "platform/terminal/terminal_platform.h"
#include "platform/window/screensaver_window.h"
#include "platform/window/window_platform.h"
#include "record/frame_stats.h"
#include "record/recordings.h"
#include "record/screenshot.h"
#include "show/show.h"

namespace kepl {
namespace {

int RunShow(Platform& platform) {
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
  const std::filesystem::path executableDir = ExecutableDir();
  return {.Seed = options.Seed,
          .FontPath = FindFontFile(options.Font, executableDir,
                                   InstalledDataDir(executableDir, KEPL_DATA_FROM_BIN)),
          .FrameLimit = options.Frames,
          .HoldLastFrame = options.Hold,
          .Console = RecordsToStandardOutput(request) ? stderr : stdout};
}

// What a run of the show has besides its options: the watch of its signals and the frame
// timing, if asked for.
struct RunContext {
  SignalWatch& Watch;
  std::optional<FrameStats>& Stats;
};

// The show on `platform`, with the recordings asked for; the watch sees every request until
// the recordings are finished.
int RunRecorded(Platform& platform, const RecordingRequest& request, RunContext& run,
                SignalWatch::LastWords lastWords = nullptr) {
  std::optional<Recordings> recordings;
  // A recording still waiting for a reader to open it ends at once.
  run.Watch.AtOnceDuring([&] { recordings.emplace(request, platform); });
  if (run.Stats) platform.AddFrameSink(*run.Stats);
  const SignalWatch::Attached attached(platform, lastWords);
  const int status = RunShow(platform);
  recordings->Finish(platform);
  return status;
}

int RunHeadless(const Options& options, RunContext& run) {
  const RecordingRequest request = RecordingOf(options, true);
  return RunRecorded(*std::make_unique<HeadlessPlatform>(ConfigFor(options, request)), request,
                     run);
}

int RunTerminal(const Options& options, RunContext& run) {
  TerminalOptions terminal;
  terminal.Depth = options.Colors;
  if (options.Unlimited) terminal.FramesPerSecond.reset();
  const RecordingRequest request = RecordingOf(options, false);
  return RunRecorded(*std::make_unique<TerminalPlatform>(ConfigFor(options, request), terminal),
                     request, run, TerminalSession::GiveBackAtOnce);
}

// F12: a numbered screenshot; one that cannot be written is reported and the show goes on.
void SaveScreenshot(const Picture& picture, const Dac& dac) {
  try {
    std::fprintf(stderr, "kepl: saved %s\n", SaveNumberedScreenshot(picture, dac).c_str());
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "kepl: %s\n", error.what());
  }
}

int RunWindow(const Options& options, VideoSystem& video, RunContext& run) {
  WindowSettings settings;
  if (options.Unlimited) settings.FramesPerSecond.reset();
  if (options.Fps) settings.FramesPerSecond = *options.Fps;
  settings.Shape = options.Shape;
  settings.IntegerScale = options.IntegerScale;
  settings.Fullscreen = options.Fullscreen;
  if (options.Root) settings.DrawOn = ScreensaverWindow(std::getenv("XSCREENSAVER_WINDOW"));
  const RecordingRequest request = RecordingOf(options, false);
  auto platform =
      std::make_unique<WindowPlatform>(ConfigFor(options, request), settings, video);
  platform->SetScreenshotHook(SaveScreenshot);
  return RunRecorded(*platform, request, run);
}

// SDL is started only where a window may be wanted; it tells whether a display is there.
bool DisplayAvailable(const Options& options, std::optional<VideoSystem>& video) {
  if (options.Headless || options.Terminal) return false;
  using enum VideoSystem::Displays;
  return video.emplace(options.Root ? X11Only : Any).ReachesDisplay();
}

// Why no frontend was chosen, as the one line on standard error.
const char* NoFrontendReason(const Options& options) {
  if (options.Root) return "kepl: --root needs an X display\n";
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
  if (options.Root) return std::nullopt;
  if (outputIsTerminal) return Frontend::Terminal;
  return std::nullopt;
}

int RunProgram(int argc, const char* const* argv) {
  // First, so that no signal finds the program without its handlers.
  SignalWatch watch;
  GuardStandardStreams();
  Options options;
  if (const std::optional<int> status = ParseOptions(argc, argv, options)) return *status;
  std::optional<VideoSystem> video;
  const std::optional<Frontend> frontend =
      ChooseFrontend(options, DisplayAvailable(options, video), OutputIsTerminal());
  if (!frontend) {
    std::fputs(NoFrontendReason(options), stderr);
    return UnavailableStatus;
  }
  if (*frontend != Frontend::Window) video.reset();
  // Reported once the frontend is gone, so that a terminal is itself again.
  std::optional<FrameStats> stats;
  if (options.Stats) stats.emplace();
  RunContext run{watch, stats};
  try {
    const int status = *frontend == Frontend::Window     ? RunWindow(options, *video, run)
                       : *frontend == Frontend::Terminal ? RunTerminal(options, run)
                                                         : RunHeadless(options, run);
    if (stats) stats->Report(stderr);
    // A run that ended well has written all it wrote; other ends keep their own status.
    if (std::fflush(stdout) != 0 || (status == 0 && std::ferror(stdout))) {
      throw std::runtime_error("cannot write to standard output");
    }
    // The closing lines or the timing did not reach standard error: nowhere is left to say so.
    if (status == 0 && (std::fflush(stderr) != 0 || std::ferror(stderr))) return OutputErrorStatus;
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
