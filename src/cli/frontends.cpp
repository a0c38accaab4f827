#include "cli/frontends.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "cli/font_path.h"
#include "cli/images_module.h"
#include "frontends/headless/headless_platform.h"
#include "record/recordings.h"
#include "record/screenshot.h"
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

// The shape of GIFs and screenshots, the window's F12 ones too.
ImageShape ImageShapeOf(const Options& options) {
  return ImageShape::Of(options.Scale, options.Shape == Aspect::Square);
}

// A headless run shows its progress.
RecordingRequest RecordingOf(const Options& options, bool headless) {
  return {.Record = options.Record,
          .Screenshot = options.Screenshot,
          .Shape = ImageShapeOf(options),
          .VideoFps = options.VideoFps,
          .Frames = options.Frames,
          .Quality = options.Quality,
          .Progress = headless};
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

// The show on `platform`, with the recordings asked for; the watch sees every request until
// the recordings are finished.
int RunRecorded(Platform& platform, const RecordingRequest& request, RunContext& run,
                SignalWatch::LastWords lastWords = nullptr) {
  if ((request.Record && request.Record->Format().NeedsImages) || request.Screenshot) {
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
ScreenshotHook SaveScreenshots(uint32_t seed, ImageShape shape, ImagesModule& images) {
  return [seed, shape, &images](const Picture& picture, const Dac& dac, uint64_t frame) {
    try {
      const std::string name =
          SaveNamedScreenshot(images.Loaded(), picture, dac, seed, frame, shape);
      std::fprintf(stderr, "kepl: saved %s\n", name.c_str());
    } catch (const std::runtime_error& error) {
      std::fprintf(stderr, "kepl: %s\n", error.what());
    }
  };
}

int RunWindow(const Options& options, RunContext& run) {
  const RecordingRequest request = RecordingOf(options, false);
  WindowSettings settings = WindowSettingsFor(options);
  if (run.Stats) settings.Presents = &run.Presents.emplace();
  // The screensaver's window is found through the window module, the one that links X.
  if (options.Root) {
    settings.DrawOn = run.Window->ScreensaverWindow(std::getenv("XSCREENSAVER_WINDOW"));
  }
  const std::unique_ptr<Platform> platform = run.Window->OpenPlatform(
      ConfigFor(options, request), settings,
      SaveScreenshots(options.Seed, ImageShapeOf(options), run.Images));
  return RunRecorded(*platform, request, run);
}

// The rate a paced frontend keeps: the show's own unless asked for another, none when unlimited.
std::optional<uint32_t> FramesPerSecondOf(const Options& options) {
  if (options.Unlimited) return std::nullopt;
  return options.Fps.value_or(ShowFramesPerSecond);
}

// In the order an unasked run looks for one.
constexpr auto Rows = std::to_array<FrontendRow>({
    {Frontend::Window, "", "the window's", "this run is in a window", true,
     [](const Surroundings& around) { return around.DisplayAvailable; }, "an X display",
     nullptr, RunWindow},
    {Frontend::Terminal, "--terminal", "the terminal's", "this run is in the terminal", true,
     [](const Surroundings& around) { return around.OutputIsTerminal; },
     "standard output to be a terminal", TerminalRefusal, RunTerminal},
    {Frontend::Headless, "--headless", "a headless run's", "this run is headless", false,
     [](const Surroundings&) { return true; }, "", nullptr, RunHeadless},
});

const FrontendRow& RowOf(Frontend frontend) {
  return *std::find_if(Rows.begin(), Rows.end(),
                       [frontend](const FrontendRow& row) { return row.Kind == frontend; });
}

// What an option does where it applies, for the refusal where it does not.
std::string WhatItDoes(const OptionInfo& option) {
  if (!option.Applies.empty()) return std::string(option.Applies);
  for (const FrontendRow& row : Rows) {
    if (option.AppliesTo == Only(row.Kind)) return "is " + std::string(row.Owner);
  }
  return "";
}

}  // namespace

std::span<const FrontendRow> FrontendTable() { return Rows; }

std::optional<Frontend> AskedFrontend(const Options& options) {
  if (options.Asked) return options.Asked;
  if (options.Root) return Frontend::Window;
  return std::nullopt;
}

const FrontendRow* ChooseFrontend(const Options& options, const Surroundings& around) {
  const std::optional<Frontend> asked = AskedFrontend(options);
  for (const FrontendRow& row : Rows) {
    if (asked ? row.Kind != *asked : !row.Automatic) continue;
    if (row.CanRun(around)) return &row;
    if (asked) return nullptr;
  }
  return nullptr;
}

std::string NoFrontendReason(const Options& options) {
  const std::optional<Frontend> asked = AskedFrontend(options);
  if (!asked) {
    return "kepl: no display, and standard output is not a terminal; try: kepl --headless "
           "--frames 1016 --record show.gif (one pass of the scroller, as a GIF)";
  }
  const FrontendRow& row = RowOf(*asked);
  const std::string_view by = options.Asked ? row.Flag : "--root";
  return "kepl: " + std::string(by) + " needs " + std::string(row.Needs);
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
  settings.Title = "kepl --seed " + std::to_string(options.Seed);  // how to see it again
  return settings;
}

}  // namespace kepl
