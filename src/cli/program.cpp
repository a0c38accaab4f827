#include "cli/program.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/command_line.h"
#include "cli/font_path.h"
#include "cli/frontends.h"
#include "cli/images_module.h"
#include "cli/module.h"
#include "cli/own_show.h"
#include "cli/signal_watch.h"
#include "cli/std_streams.h"

namespace kepl {
namespace {

// After the failure line that the font's read ended the show with, which stays as it is: where
// the font was looked for, or why the file found could not be read, as that read found.
void TellWhyTheFontFailed(const Options& options, const FontFile& font, int status) {
  const std::optional<FileResult>& read = font.Result();
  if (!read || !read->Failed() || read->Number() != status) return;
  const std::filesystem::path executableDir = ExecutableDir();
  const std::string line = FontFailureLine(
      *read, font.Path(),
      FontFilePlaces(options.Font, executableDir, InstalledFontDir(executableDir)));
  if (!line.empty()) WriteLine(line);
}

// SDL is loaded and started only where a window may be wanted; it tells whether a display is
// there. Throws ModuleError.
bool DisplayAvailable(const Options& options, std::unique_ptr<WindowFrontend>& window) {
  const std::optional<FrontendRequest> asked = AskedFrontend(options);
  if (asked && asked->Row->Kind != Frontend::Window) return false;
  // --display names an X display, as a screensaver's window is an X window.
  if (options.Display) setenv("DISPLAY", options.Display->c_str(), 1);
  using enum WindowDisplays;
  const auto start = ModuleEntryOf<WindowFrontend*(WindowDisplays)>(WindowModuleName);
  window.reset(start(options.Screensaver() || options.Display ? X11Only : Any));
  return window->ReachesDisplay();
}

// What the run finds around it: a display, through the window module, and a terminal. None,
// or the status it ends with when the window module cannot be loaded.
std::optional<int> LookAround(const Options& options, RunContext& run, Surroundings& around) {
  try {
    around.DisplayAvailable = DisplayAvailable(options, run.Window);
    if (run.Window && !around.DisplayAvailable) {
      around.UnopenedDisplay = run.Window->UnopenedDisplay();
    }
  } catch (const ModuleError& error) {
    WriteLine(std::string("kepl: cannot load the window (") + error.what() + "); " +
              NameOf(Option::Headless) + " and " + NameOf(Option::Terminal) + " run without it");
    return UnavailableStatus;
  }
  around.OutputIsTerminal = OutputIsTerminal();
  return std::nullopt;
}

// The status, after its line, when the chosen frontend cannot run here (an unfit terminal, or
// the terminal's libraries that cannot be loaded); none when it can.
std::optional<int> UnfitStatus(const FrontendRow& frontend) {
  if (!frontend.Unfit) return std::nullopt;
  try {
    if (const std::optional<std::string> refusal = frontend.Unfit()) {
      WriteLine(*refusal);
      return UnavailableStatus;
    }
  } catch (const ModuleError& error) {
    WriteLine(std::string("kepl: cannot load the terminal's libraries (") + error.what() +
              "); " + NameOf(Option::Headless) + " runs without them");
    return UnavailableStatus;
  }
  return std::nullopt;
}

// The show in the frontend, the statistics after it, and the status that tells how it went.
int RunChosen(const Options& options, const FrontendRow& frontend, const Surroundings& around,
              RunContext& run) {
  try {
    const int status = frontend.Run(options, run);
    TellWhyTheFontFailed(options, *run.Font, status);
    // Said once the terminal is itself again, so that the show's screen does not hide it.
    if (const std::string note = FallbackNote(frontend, around); !note.empty()) {
      WriteLine(note);
    }
    // Reported once the frontend is gone, so that a terminal is itself again.
    if (run.Stats) run.Stats->Report(stderr, options.Seed, IsPaced(options, frontend.Kind));
    if (run.Presents) run.Presents->Report(stderr);
    // A run that ended well has written all it wrote; other ends keep their own status.
    if (std::fflush(stdout) != 0 || (status == 0 && std::ferror(stdout))) {
      throw std::runtime_error("cannot write to standard output");
    }
    // The closing lines or the timing did not reach standard error: nowhere is left to say so.
    if (status == 0 && (std::fflush(stderr) != 0 || std::ferror(stderr))) return OutputErrorStatus;
    return status;
  } catch (const WindowError& error) {
    WriteLine(std::string("kepl: ") + error.what());
    return UnavailableStatus;
  } catch (const ModuleError& error) {
    WriteLine(std::string("kepl: cannot load GIF and PNG (") + error.what() + ")");
    return UnavailableStatus;
  } catch (const EncoderMissing& error) {
    WriteLine(std::string("kepl: ") + error.what());
    return UnavailableStatus;
  } catch (const std::runtime_error& error) {
    WriteLine(std::string("kepl: ") + error.what());
    return OutputErrorStatus;
  }
}

}  // namespace

int RunProgram(int argc, const char* const* argv) {
  // First, so that no signal finds the program without its handlers.
  SignalWatch watch;
  GuardStandardStreams();
  Options options;
  if (const std::optional<int> status = ParseOptions(argc, argv, options)) return *status;
  const bool rawVideo = options.Record && options.Record->Kind == RecordingKind::StandardOutput;
  if (rawVideo && OutputIsTerminal()) {
    WriteLine("kepl: " + NameOf(Option::Record) + " - writes raw video, and standard output "
              "is a terminal; pipe it into a program or record to FILE.rgb");
    return UsageStatus;
  }
  const auto font = std::make_shared<FontFile>(FontPathOf(options.Font));
  OwnInputs own;
  if (const std::optional<int> status = ReadOwnShow(options, watch, *font, own)) return *status;
  std::optional<FrameStats> stats;
  if (options.Stats) stats.emplace();
  ImagesModule images;
  RunContext run{watch, stats, images, font, own.Inputs(), nullptr, std::nullopt};
  Surroundings around;
  if (const std::optional<int> status = LookAround(options, run, around)) return *status;
  const FrontendRow* frontend = ChooseFrontend(options, around);
  if (!frontend) {
    WriteLine(NoFrontendReason(options, around));
    return UnavailableStatus;
  }
  if (const std::string refusal = RefusalForFrontend(options, frontend->Kind); !refusal.empty()) {
    WriteLine(refusal);
    return UsageStatus;
  }
  if (frontend->Kind != Frontend::Window) run.Window.reset();
  if (const std::optional<int> status = UnfitStatus(*frontend)) return *status;
  return RunChosen(options, *frontend, around, run);
}

}  // namespace kepl
