#include "cli/frontends.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "cli/font_path.h"
#include "cli/help.h"
#include "cli/images_module.h"
#include "cli/std_streams.h"
#include "frontends/door/door_platform.h"
#include "frontends/headless/headless_platform.h"
#include "logo/word.h"
#include "record/recordings.h"
#include "record/screenshot.h"
#include "scroller/code_page.h"
#include "show/show.h"

namespace kepl {
namespace {

int RunShow(Platform& platform, const ShowInputs& inputs) {
  auto show = std::make_unique<Show>(platform, inputs);
  try {
    show->Main();
  } catch (const ProgramExit& exit) {
    return exit.Status;
  }
}

// The size of GIFs and screenshots, the window's F12 ones too.
ImageSize ImageSizeOf(const Options& options) {
  return ImageSize::Of(options.Scale, options.Shape == Aspect::Square);
}

PictureLook LookOf(const Options& options) {
  return options.Crt ? PictureLook::Crt : PictureLook::Sharp;
}

// A headless run shows its progress.
RecordingRequest RecordingOf(const Options& options, bool headless) {
  return {.Record = options.Record,
          .Screenshot = options.Screenshot,
          .Size = ImageSizeOf(options),
          .VideoFps = options.VideoFps,
          .Frames = options.Frames,
          .Quality = options.Quality,
          .Progress = headless,
          .Baud = options.Baud,
          .Title = options.Logo.value_or(std::string(BuiltInWord)),
          .Look = LookOf(options)};
}

// Frames on standard output keep it clean: the console and the failure line go to stderr.
PlatformConfig ConfigFor(const Options& options, const RecordingRequest& request,
                         const RunContext& run) {
  return {.Seed = options.Seed,
          .Font = run.Font,
          .FrameLimit = options.Frames,
          .HoldLastFrame = options.Hold,
          .Console = RecordsToStandardOutput(request) ? stderr : stdout};
}

// The show on `platform`, with the recordings asked for; the watch sees every request until
// the recordings are finished.
int RunRecorded(Platform& platform, const RecordingRequest& request, RunContext& run,
                SignalWatch::LastWords lastWords = nullptr) {
  if ((request.Record && request.Record->Format().NeedsImages) ||
      (request.Screenshot && request.Screenshot->Format().NeedsImages)) {
    run.Images.Loaded();
  }
  std::optional<Recordings> recordings;
  // A recording still waiting for a reader to open it ends at once.
  run.Watch.AtOnceDuring([&] { recordings.emplace(request, platform, run.Images); });
  if (run.Stats) platform.AddFrameSink(*run.Stats);
  const SignalWatch::Attached attached(platform, lastWords);
  const int status = RunShow(platform, run.Inputs);
  recordings->Finish(platform);
  return status;
}

// The rate a paced frontend keeps: the show's own unless asked for another, none when unlimited.
std::optional<uint32_t> FramesPerSecondOf(const Options& options) {
  if (options.Unlimited) return std::nullopt;
  return options.Fps.value_or(ShowFramesPerSecond);
}

int RunHeadless(const Options& options, RunContext& run) {
  const RecordingRequest request = RecordingOf(options, true);
  return RunRecorded(*std::make_unique<HeadlessPlatform>(ConfigFor(options, request, run)),
                     request, run);
}

// Closing lines that never reached the terminal (it hung up, or took nothing for long) are a
// write error; any other end gives the terminal back as it goes.
int RunTerminal(const Options& options, RunContext& run) {
  const RecordingRequest request = RecordingOf(options, false);
  const auto platform = std::make_unique<TerminalPlatform>(ConfigFor(options, request, run),
                                                         TerminalOptionsFor(options));
  const int status = RunRecorded(*platform, request, run, TerminalSession::GiveBackAtOnce);
  if ((status == SuccessStatus || status == BreakStatus) && !platform->TextWritten()) {
    throw std::runtime_error("cannot write to standard output");
  }
  return status;
}

// The caller from the drop file, or on standard input and output. A drop file that cannot be
// taken, raw video onto the caller's standard output, or a caller whose terminal takes plain
// text only, ends the run with one line.
int RunDoor(const Options& options, RunContext& run) {
  DoorCaller caller;
  if (*options.Door != StandardStreamsDoor) {
    const DropFileResult dropFile = ReadDropFile(*options.Door);
    if (const auto* refusal = std::get_if<DropFileRefusal>(&dropFile)) {
      WriteLine("kepl: " + NameOf(Option::Door) + " " + refusal->Line);
      return refusal->Status;
    }
    caller = std::get<DoorCaller>(dropFile);
  }
  const RecordingRequest request = RecordingOf(options, false);
  if (caller.Socket < 0 && RecordsToStandardOutput(request)) {
    WriteLine("kepl: " + NameOf(Option::Record) + " - writes raw video to standard output, "
              "where the door's caller is; record to FILE.rgb");
    return UsageStatus;
  }
  if (!caller.Ansi) {
    DoorLine line(caller.InFd(), caller.OutFd(), std::nullopt);
    line.Send(PlainTextRefusal);
    line.Drain();
    std::fputs("kepl: the caller's terminal takes plain text, and the door draws ANSI\n", stderr);
    return UnavailableStatus;
  }
  const DoorOptions door{.Caller = caller,
                         .Depth = options.Colors,
                         .Letters = options.Letters,
                         .FramesPerSecond = FramesPerSecondOf(options),
                         .Baud = options.Baud};
  return RunRecorded(*std::make_unique<DoorPlatform>(ConfigFor(options, request, run), door),
                     request, run);
}

// F12: a screenshot named for the seed and the frame; one that cannot be written is reported
// and the show goes on.
ScreenshotHook SaveScreenshots(uint32_t seed, ImageSize size, PictureLook look,
                               ImagesModule& images) {
  return [seed, size, look, &images](const Picture& picture, const Dac& dac, uint64_t frame) {
    try {
      const std::string name =
          SaveNamedScreenshot(images.Loaded(), picture, dac, seed, frame, size, look);
      WriteLine("kepl: saved " + name);
    } catch (const std::runtime_error& error) {
      WriteLine(std::string("kepl: ") + error.what());
    }
  };
}

// The window a screensaver is given: --window-id's, else XSCREENSAVER_WINDOW's, else none (the
// root window); with what named it.
std::pair<std::optional<uint32_t>, std::string> ScreensaverTarget(const Options& options) {
  if (options.WindowId) return {options.WindowId, NameOf(Option::WindowId)};
  const char* named = std::getenv("XSCREENSAVER_WINDOW");
  // Set empty, it names no window, as unset.
  if (named == nullptr || *named == '\0') return {std::nullopt, ""};
  const std::optional<uint32_t> id = ParseWindowId(named);
  if (!id) throw WindowError("XSCREENSAVER_WINDOW is not a window id: " + ShownText(named));
  return {id, "XSCREENSAVER_WINDOW"};
}

int RunWindow(const Options& options, RunContext& run) {
  const RecordingRequest request = RecordingOf(options, false);
  WindowSettings settings = WindowSettingsFor(options);
  if (run.Stats) settings.Presents = &run.Presents.emplace();
  // The screensaver's window is found through the window module, the one that links X.
  if (options.Screensaver()) {
    const auto [id, namedBy] = ScreensaverTarget(options);
    settings.DrawOn = run.Window->ScreensaverWindow(id, namedBy.c_str());
  }
  const std::unique_ptr<Platform> platform = run.Window->OpenPlatform(
      ConfigFor(options, request, run), settings,
      SaveScreenshots(options.Seed, ImageSizeOf(options), LookOf(options), run.Images));
  return RunRecorded(*platform, request, run);
}

// A terminal the show cannot be drawn on, and what runs without one.
std::optional<std::string> TerminalRefusal() {
  const std::optional<std::string> why = WhyTerminalUnfit();
  if (!why) return std::nullopt;
  return "kepl: " + *why + "; run it with " + NameOf(Option::Headless);
}

// In the order an unasked run looks for one.
constexpr auto Rows = std::to_array<FrontendRow>({
    {.Kind = Frontend::Window,
     .Flag = Option::Window,
     .AlsoAskedBy = {Option::Root, Option::WindowId, Option::Display},
     .Owner = "the window's",
     .Where = "this run is in a window",
     .Automatic = true,
     .CanRun = [](const Surroundings& around) { return around.DisplayAvailable; },
     .Requires = "an X display",
     .Unfit = nullptr,
     .Run = RunWindow},
    {.Kind = Frontend::Terminal,
     .Flag = Option::Terminal,
     .AlsoAskedBy = {},
     .Owner = "the terminal's",
     .Where = "this run is in the terminal",
     .Automatic = true,
     .CanRun = [](const Surroundings& around) { return around.OutputIsTerminal; },
     .Requires = "standard output to be a terminal",
     .Unfit = TerminalRefusal,
     .Run = RunTerminal},
    {.Kind = Frontend::Door,
     .Flag = Option::Door,
     .AlsoAskedBy = {},
     .Owner = "a door's",
     .Where = "this run is a door",
     .Automatic = false,
     .CanRun = [](const Surroundings&) { return true; },
     .Requires = "",
     .Unfit = nullptr,
     .Run = RunDoor},
    {.Kind = Frontend::Headless,
     .Flag = Option::Headless,
     .AlsoAskedBy = {},
     .Owner = "a headless run's",
     .Where = "this run is headless",
     .Automatic = false,
     .CanRun = [](const Surroundings&) { return true; },
     .Requires = "",
     .Unfit = nullptr,
     .Run = RunHeadless},
});

constexpr bool AsksFor(const FrontendRow& row, Option option) {
  return row.Flag == option || row.AlsoAskedBy.Has(option);
}

// An option asks for one frontend at most, so that the one it asks for is never in doubt.
constexpr bool EachAsksForOneAtMost() {
  for (uint8_t option = 0; option < uint8_t(Option::Count); ++option) {
    int rows = 0;
    for (const FrontendRow& row : Rows) rows += AsksFor(row, Option(option)) ? 1 : 0;
    if (rows > 1) return false;
  }
  return true;
}
static_assert(EachAsksForOneAtMost(), "an option asks for two frontends");

const FrontendRow& RowOf(Frontend frontend) {
  return *std::find_if(Rows.begin(), Rows.end(),
                       [frontend](const FrontendRow& row) { return row.Kind == frontend; });
}

// What an option does where it applies, for the refusal where it does not.
std::string WhatItDoes(const OptionInfo& option) {
  if (!option.Applies.empty()) return WithFacts(option.Applies);
  for (const FrontendRow& row : Rows) {
    if (option.AppliesTo == Only(row.Kind)) return "is " + std::string(row.Owner);
  }
  return "";
}

}  // namespace

std::span<const FrontendRow> FrontendTable() { return Rows; }

const FrontendRow* RowAskedBy(Option option) {
  const auto found = std::find_if(
      Rows.begin(), Rows.end(), [option](const FrontendRow& row) { return AsksFor(row, option); });
  return found == Rows.end() ? nullptr : &*found;
}

std::optional<FrontendRequest> AskedFrontend(const Options& options) {
  for (const OptionInfo* option : options.Given) {
    if (const FrontendRow* row = RowAskedBy(option->Id)) return FrontendRequest{row, option};
  }
  return std::nullopt;
}

std::string TwoFrontendsAsked(const Options& options) {
  const std::optional<FrontendRequest> first = AskedFrontend(options);
  if (!first) return "";
  for (const OptionInfo* option : options.Given) {
    const FrontendRow* row = RowAskedBy(option->Id);
    if (!row || row == first->Row) continue;
    // Named in the rows' order, whichever came first on the line.
    const bool rowFirst = row < first->Row;
    return std::string((rowFirst ? option : first->By)->Name) + " cannot go with " +
           std::string((rowFirst ? first->By : option)->Name);
  }
  return "";
}

const FrontendRow* ChooseFrontend(const Options& options, const Surroundings& around) {
  if (const std::optional<FrontendRequest> asked = AskedFrontend(options)) {
    return asked->Row->CanRun(around) ? asked->Row : nullptr;
  }
  for (const FrontendRow& row : Rows) {
    if (row.Automatic && row.CanRun(around)) return &row;
  }
  return nullptr;
}

std::string NoFrontendReason(const Options& options, const Surroundings& around) {
  const std::string unopened = around.UnopenedDisplay.empty()
                                   ? std::string()
                                   : "cannot open display " + around.UnopenedDisplay;
  const std::optional<FrontendRequest> asked = AskedFrontend(options);
  if (!asked) {
    return "kepl: " + (unopened.empty() ? std::string("no display") : unopened) +
           ", and standard output is not a terminal; try: " + std::string(GifExample.Command) +
           " (" + std::string(GifExample.Does) + ")";
  }
  return "kepl: " + std::string(asked->By->Name) + " needs " + std::string(asked->Row->Requires) +
         (unopened.empty() ? "" : "; " + unopened);
}

std::string FallbackNote(const FrontendRow& frontend, const Surroundings& around) {
  if (frontend.Kind != Frontend::Terminal || around.UnopenedDisplay.empty()) return "";
  return "kepl: cannot open display " + around.UnopenedDisplay + "; showing it in this terminal";
}

std::string RefusalForFrontend(const Options& options, Frontend frontend) {
  for (const OptionInfo* option : options.Given) {
    if (option->Rule) {
      if (const std::optional<std::string> refusal = option->Rule(options, frontend)) {
        if (refusal->empty()) continue;
        return "kepl: " + *refusal;
      }
    }
    if ((option->AppliesTo & Only(frontend)) != 0) continue;
    return "kepl: " + std::string(option->Name) + " " + WhatItDoes(*option) + ", and " +
           std::string(RowOf(frontend).Where);
  }
  return "";
}

bool IsPaced(const Options& options, Frontend frontend) {
  return frontend != Frontend::Headless && FramesPerSecondOf(options);
}

TerminalOptions TerminalOptionsFor(const Options& options) {
  return {options.Colors.value_or(ColorDepth::TrueColor), FramesPerSecondOf(options),
          options.GraphicsMode.value_or(Graphics::Auto), options.Letters};
}

WindowSettings WindowSettingsFor(const Options& options) {
  WindowSettings settings;
  settings.FramesPerSecond = FramesPerSecondOf(options);
  settings.PictureAspect = options.Shape.value_or(Aspect::FourByThree);
  settings.IntegerScale = options.IntegerScale;
  settings.Crt = options.Crt;
  settings.Fullscreen = options.Fullscreen;
  settings.Vsync = options.Vsync;
  // The seed alone, which one's own inputs or other options may need beside it to play again.
  settings.Title = "kepl: seed " + std::to_string(options.Seed);
  settings.IconPath = WindowIconPath();
  return settings;
}

}  // namespace kepl
