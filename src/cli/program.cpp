#include "cli/program.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/font_path.h"
#include "cli/module.h"
#include "cli/options.h"
#include "cli/own_show.h"
#include "cli/signal_watch.h"
#include "cli/std_streams.h"
#include "frontends/headless/headless_platform.h"
#include "platform/random.h"
#include "frontends/terminal/terminal_platform.h"
#include "frontends/window/present_stats.h"
#include "frontends/window/window_frontend.h"
#include "record/frame_stats.h"
#include "record/image_files.h"
#include "record/recordings.h"
#include "record/screenshot.h"
#include "show/show.h"

namespace kepl {
namespace {

// The failure numbers of a font file that is not there: no such file, no such directory.
constexpr int FontFileMissing = 2;
constexpr int FontPathMissing = 3;

int RunShow(Platform& platform, const ShowInputs& inputs) {
  auto show = std::make_unique<Show>(platform, inputs);
  try {
    show->Main();
  } catch (const ProgramExit& exit) {
    return exit.Status;
  }
}

RecordingRequest RecordingOf(const Options& options, bool headless) {
  return {options.Record, options.Screenshot, options.Scale, options.VideoFps,
          headless ? options.Frames : std::nullopt};
}

std::filesystem::path InstalledFontDir(const std::filesystem::path& executableDir) {
  return InstalledDataDir(executableDir, KEPL_DATA_FROM_BIN);
}

// Frames on standard output keep it clean: the console and the failure line go to stderr.
PlatformConfig ConfigFor(const Options& options, const RecordingRequest& request) {
  const std::filesystem::path executableDir = ExecutableDir();
  return {.Seed = options.Seed,
          .FontPath = FindFontFile(options.Font, executableDir, InstalledFontDir(executableDir)),
          .FrameLimit = options.Frames,
          .HoldLastFrame = options.Hold,
          .Console = RecordsToStandardOutput(request) ? stderr : stdout};
}

// After the failure line, which stays as it is: where the font was looked for.
void TellWhereTheFontWasLookedFor(const Options& options) {
  const std::filesystem::path executableDir = ExecutableDir();
  const std::string line = FontNotFoundLine(
      FontFilePlaces(options.Font, executableDir, InstalledFontDir(executableDir)));
  std::fprintf(stderr, "%s\n", line.c_str());
}

// GIF and PNG from their module, loaded by the first run or key that asks for either.
class ImagesModule final : public ImageFiles {
 public:
  // Before a file is made, so that a module that cannot be loaded leaves none behind; throws
  // ModuleError.
  ImageFiles& Loaded() {
    if (!images_) images_.reset(ModuleEntryOf<ImageFiles*()>(ImageFilesModuleName)());
    return *images_;
  }

  std::unique_ptr<Recorder> OpenGif(const std::string& path, uint32_t scale) override {
    return Loaded().OpenGif(path, scale);
  }
  std::string WritePng(std::FILE* file, const Picture& picture, const Dac& dac,
                       std::optional<uint32_t> scale) override {
    return Loaded().WritePng(file, picture, dac, scale);
  }

 private:
  std::unique_ptr<ImageFiles> images_;
};

// What a run of the show has besides its options: the watch of its signals, the frame timing,
// if asked for, GIF and PNG, and the show's message, closing lines and model.
struct RunContext {
  SignalWatch& Watch;
  std::optional<FrameStats>& Stats;
  ImagesModule& Images;
  const ShowInputs Inputs;
};

// The show on `platform`, with the recordings asked for; the watch sees every request until
// the recordings are finished.
int RunRecorded(Platform& platform, const RecordingRequest& request, RunContext& run,
                SignalWatch::LastWords lastWords = nullptr) {
  const bool gif = request.Record && RecordingKindOf(*request.Record) == RecordingKind::Gif;
  if (gif || request.Screenshot) run.Images.Loaded();
  std::optional<Recordings> recordings;
  // A recording still waiting for a reader to open it ends at once.
  run.Watch.AtOnceDuring([&] { recordings.emplace(request, platform, run.Images); });
  if (run.Stats) platform.AddFrameSink(*run.Stats);
  const SignalWatch::Attached attached(platform, lastWords);
  const int status = RunShow(platform, run.Inputs);
  recordings->Finish(platform);
  return status;
}

int RunHeadless(const Options& options, RunContext& run) {
  const RecordingRequest request = RecordingOf(options, true);
  return RunRecorded(*std::make_unique<HeadlessPlatform>(ConfigFor(options, request)), request,
                     run);
}

int RunTerminal(const Options& options, RunContext& run) {
  const RecordingRequest request = RecordingOf(options, false);
  return RunRecorded(
      *std::make_unique<TerminalPlatform>(ConfigFor(options, request), TerminalOptionsFor(options)),
      request, run, TerminalSession::GiveBackAtOnce);
}

// F12: a screenshot named for the seed and the frame; one that cannot be written is reported
// and the show goes on.
ScreenshotHook SaveScreenshots(uint32_t seed, std::optional<uint32_t> scale,
                               ImagesModule& images) {
  return [seed, scale, &images](const Picture& picture, const Dac& dac, uint64_t frame) {
    try {
      const std::string name =
          SaveNamedScreenshot(images.Loaded(), picture, dac, seed, frame, scale);
      std::fprintf(stderr, "kepl: saved %s\n", name.c_str());
    } catch (const std::runtime_error& error) {
      std::fprintf(stderr, "kepl: %s\n", error.what());
    }
  };
}

int RunWindow(const Options& options, WindowFrontend& window, RunContext& run,
              std::optional<PresentStats>& presents) {
  const RecordingRequest request = RecordingOf(options, false);
  WindowSettings settings = WindowSettingsFor(options);
  if (run.Stats) settings.Presents = &presents.emplace();
  // The screensaver's window is found through the window module, the one that links X.
  if (options.Root) {
    settings.DrawOn = window.ScreensaverWindow(std::getenv("XSCREENSAVER_WINDOW"));
  }
  const std::unique_ptr<Platform> platform = window.OpenPlatform(
      ConfigFor(options, request), settings,
      SaveScreenshots(*options.Seed, options.Scale, run.Images));
  return RunRecorded(*platform, request, run);
}

// SDL is loaded and started only where a window may be wanted; it tells whether a display is
// there. Throws ModuleError.
bool DisplayAvailable(const Options& options, std::unique_ptr<WindowFrontend>& window) {
  if (options.Headless || options.Terminal) return false;
  using enum WindowDisplays;
  const auto start = ModuleEntryOf<WindowFrontend*(WindowDisplays)>(WindowModuleName);
  window.reset(start(options.Root ? X11Only : Any));
  return window->ReachesDisplay();
}

// Why no frontend was chosen, as the one line on standard error; without a display, a command
// that ends soon and leaves something to look at.
const char* NoFrontendReason(const Options& options) {
  if (options.Root) return "kepl: --root needs an X display\n";
  return options.Terminal ? "kepl: --terminal needs standard output to be a terminal\n"
                          : "kepl: no display, and standard output is not a terminal; try: kepl "
                            "--headless --frames 1016 --record show.gif (one pass of the "
                            "scroller, as a GIF)\n";
}

// The rate a paced frontend keeps: the show's own unless asked for another, none when unlimited.
std::optional<uint32_t> FramesPerSecondOf(const Options& options) {
  if (options.Unlimited) return std::nullopt;
  return options.Fps.value_or(ShowFramesPerSecond);
}

const char* WhereItRuns(Frontend frontend) {
  switch (frontend) {
    case Frontend::Headless: return "this run is headless";
    case Frontend::Window: return "this run is in a window";
    case Frontend::Terminal: return "this run is in the terminal";
  }
  return "";
}

}  // namespace

std::string RefusalForFrontend(const Options& options, Frontend frontend) {
  struct Rule {
    bool Given;
    const char* Option;
    bool Applies;
    const char* What;
  };
  const bool window = frontend == Frontend::Window;
  const bool terminal = frontend == Frontend::Terminal;
  const bool gif = options.Record && RecordingKindOf(*options.Record) == RecordingKind::Gif;
  const Rule rules[] = {
      {options.Scale.has_value(), "--scale", window || gif || options.Screenshot.has_value(),
       "sizes --screenshot, GIFs and the window's F12 screenshots"},
      {options.Fps.has_value(), "--fps", window || terminal, "paces a window or a terminal"},
      {options.Hold, "--hold", window || terminal, "holds a frame in a window or a terminal"},
      {options.Colors.has_value(), "--colors", terminal, "is the terminal's"},
      {options.GraphicsMode.has_value(), "--graphics", terminal, "is the terminal's"},
      {options.Shape.has_value(), "--aspect", window, "is the window's"},
      {options.IntegerScale, "--integer-scale", window, "is the window's"},
      {options.Fullscreen, "--fullscreen", window, "is the window's"},
      {options.Root, "--root", window, "is the window's"},
  };
  for (const Rule& rule : rules) {
    if (rule.Given && !rule.Applies) {
      return std::string("kepl: ") + rule.Option + " " + rule.What + ", and " +
             WhereItRuns(frontend);
    }
  }
  return "";
}

TerminalOptions TerminalOptionsFor(const Options& options) {
  return {options.Colors.value_or(ColorDepth::TrueColor), FramesPerSecondOf(options),
          options.GraphicsMode.value_or(Graphics::Auto)};
}

WindowSettings WindowSettingsFor(const Options& options) {
  WindowSettings settings;
  settings.FramesPerSecond = FramesPerSecondOf(options);
  settings.Shape = options.Shape.value_or(Aspect::FourByThree);
  settings.IntegerScale = options.IntegerScale;
  settings.Fullscreen = options.Fullscreen;
  settings.Vsync = options.Vsync;
  settings.Title = "kepl --seed " + std::to_string(*options.Seed);  // how to see it again
  return settings;
}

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
  OwnInputs own;
  if (const std::optional<int> status = ReadOwnShow(options, own)) return *status;
  // Known from here on, so that a run can be told and played again.
  options.Seed = options.Seed.value_or(TimeOfDaySeed());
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
  if (const std::string refusal = RefusalForFrontend(options, *frontend); !refusal.empty()) {
    std::fprintf(stderr, "%s\n", refusal.c_str());
    return UsageStatus;
  }
  if (*frontend != Frontend::Window) window.reset();
  if (*frontend == Frontend::Terminal) {
    if (const std::optional<std::string> refusal = TerminalRefusal()) {
      std::fprintf(stderr, "%s\n", refusal->c_str());
      return UnavailableStatus;
    }
  }
  // Reported once the frontend is gone, so that a terminal is itself again.
  std::optional<FrameStats> stats;
  if (options.Stats) stats.emplace();
  std::optional<PresentStats> presents;  // the window's
  ImagesModule images;
  RunContext run{watch, stats, images, own.Inputs()};
  try {
    const int status = *frontend == Frontend::Window     ? RunWindow(options, *window, run, presents)
                       : *frontend == Frontend::Terminal ? RunTerminal(options, run)
                                                         : RunHeadless(options, run);
    if (status == FontFileMissing || status == FontPathMissing) {
      TellWhereTheFontWasLookedFor(options);
    }
    if (stats) stats->Report(stderr, *options.Seed);
    if (presents) presents->Report(stderr);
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
  } catch (const ModuleError& error) {
    std::fprintf(stderr, "kepl: cannot load GIF and PNG (%s)\n", error.what());
    return UnavailableStatus;
  } catch (const EncoderMissing& error) {
    std::fprintf(stderr, "kepl: %s\n", error.what());
    return UnavailableStatus;
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "kepl: %s\n", error.what());
    return OutputErrorStatus;
  }
}

}  // namespace kepl
