#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "record/recorder.h"
#include "record/screenshot.h"

namespace kepl {
namespace {

// Accepts only plain decimal digits within lo..hi, with a message that names the range.
CLI::Validator WholeNumber(uint64_t lo, uint64_t hi) {
  const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
  return CLI::Validator(
      [lo, hi, range](std::string& text) {
        uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (text.empty() || error != std::errc() || stop != end || value < lo || value > hi) {
          return "'" + text + "' is not a whole number from " + range;
        }
        return std::string();
      },
      range);
}

std::string CheckRecording(const std::string& target) {
  if (RecordingKindOf(target)) return std::string();
  return "recordings are FILE.idx, FILE.gif, FILE.rgb or - (raw video to standard output)";
}

std::string CheckScreenshot(const std::string& path) {
  constexpr std::string_view suffix = ".png";
  if (path.size() > suffix.size() && path.ends_with(suffix)) return std::string();
  return "screenshots are written as FILE.png";
}

// An option that takes one of the names in `choices` and stores the value it stands for. A
// name outside them is refused with a line that lists them; a value's number is refused too.
template <typename Enum>
CLI::Option* AddChoice(CLI::App& app, const std::string& name, Enum& value,
                       const std::vector<std::pair<std::string, Enum>>& choices,
                       const std::string& help) {
  std::vector<std::string> names;
  for (const auto& choice : choices) names.push_back(choice.first);
  // Each transform goes before the others: the name is checked first, then mapped.
  return app.add_option(name, value, help)
      ->type_name("TEXT")
      ->transform(CLI::Transformer(choices).description(""))
      ->transform(CLI::IsMember(names));
}

// The window's own options; added after those they exclude.
void DescribeWindow(CLI::App& app, Options& options) {
  const std::initializer_list<CLI::Option*> windowOptions{
      app.add_option("--fps", options.Fps, "Show N frames per second (1 to 1000; default 70)")
          ->check(WholeNumber(1, 1000))
          ->excludes("--unlimited"),
      AddChoice(app, "--aspect", options.Shape,
                {{"4:3", Aspect::FourByThree}, {"square", Aspect::Square}},
                "4:3 (the monitor's shape) or square pixels"),
      app.add_flag("--integer-scale", options.IntegerScale,
                   "Scale the picture by whole multiples only"),
      app.add_flag("--fullscreen", options.Fullscreen, "Start in desktop fullscreen"),
      app.add_flag("--root", options.Root,
                   "Be a screensaver: draw on the root window, or on XSCREENSAVER_WINDOW")
          ->excludes("--fullscreen"),
  };
  for (CLI::Option* option : windowOptions) option->excludes("--headless")->excludes("--terminal");
}

void Describe(CLI::App& app, Options& options) {
  app.add_flag("--headless", options.Headless, "Run without a display: frames stay in memory");
  app.add_flag("--unlimited", options.Unlimited, "No frame pacing: run as fast as the machine allows");
  app.add_option("--seed", options.Seed, "Seed of the random generator (0 to 4294967295)")
      ->check(WholeNumber(0, std::numeric_limits<uint32_t>::max()));
  app.add_option("--frames", options.Frames, "End the show after N frames, as if a key were pressed")
      ->check(WholeNumber(1, std::numeric_limits<uint64_t>::max()));
  app.add_option("--record", options.Record,
                 "Record to FILE.idx, FILE.gif, FILE.rgb or - (raw video to standard output)")
      ->check(CheckRecording, "FILE");
  auto* screenshot = app.add_option("--screenshot", options.Screenshot,
                                    "Save the last presented frame to FILE.png")
                         ->check(CheckScreenshot, "FILE.png");
  app.add_option("--scale", options.Scale, "Screenshots at N times 320x240, the 4:3 shape")
      ->check(WholeNumber(1, MaxScreenshotScale))
      ->needs(screenshot);
  app.add_flag("--stats", options.Stats,
               "At the end, print frames per second and time per frame on standard error");
  app.add_option("--font", options.Font, "Read the font from PATH and nowhere else");
  app.add_flag("--terminal", options.Terminal, "Draw the show in this terminal, in half blocks")
      ->excludes("--headless");
  AddChoice(app, "--colors", options.Colors,
            {{"truecolor", ColorDepth::TrueColor}, {"256", ColorDepth::Palette256}},
            "Terminal colours: truecolor (the default) or 256");
  app.add_flag("--hold", options.Hold, "With --frames: keep the last frame on screen until a key")
      ->needs("--frames");
  DescribeWindow(app, options);
  app.set_version_flag("--version", KEPL_VERSION);
}

}  // namespace

std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options) {
  CLI::App app("kepl: a 320x200 loader show, exact to the bit", "kepl");
  Describe(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::printf("kepl %s\n", KEPL_VERSION);
    return 0;
  } catch (const CLI::ParseError& error) {
    std::fprintf(stderr, "kepl: %s (see kepl --help)\n", error.what());
    return UsageStatus;
  }
  return std::nullopt;
}

}  // namespace kepl
