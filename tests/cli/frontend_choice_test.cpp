#include <gtest/gtest.h>

#include "cli/program.h"

namespace kepl {
namespace {

TEST(ChooseFrontend, TakesTheOneAskedForElseAWindowElseThisTerminal) {
  struct Case {
    bool Headless, Terminal, Root, Display, OutputIsTerminal;
    std::optional<Frontend> Expected;
  };
  const Case cases[] = {
      {false, false, false, true, true, Frontend::Window},
      {false, false, false, false, true, Frontend::Terminal},
      {false, false, false, false, false, std::nullopt},
      {false, true, false, true, true, Frontend::Terminal},
      {false, true, false, false, false, std::nullopt},  // --terminal with the output redirected
      {true, false, false, false, false, Frontend::Headless},
      {false, false, true, true, true, Frontend::Window},  // the screensaver
      {false, false, true, false, true, std::nullopt},     // ... never in the terminal
  };
  for (const Case& c : cases) {
    Options options;
    options.Headless = c.Headless;
    options.Terminal = c.Terminal;
    options.Root = c.Root;
    EXPECT_EQ(ChooseFrontend(options, c.Display, c.OutputIsTerminal), c.Expected)
        << c.Headless << c.Terminal << c.Root << c.Display << c.OutputIsTerminal;
  }
}

// An option is refused where it cannot apply, never ignored: the frontend is known only once a
// display is looked for, so a run that falls back to the terminal is refused the window's.
TEST(RefusalForFrontend, NamesTheOptionAndWhereTheRunIs) {
  struct Case {
    void (*Set)(Options&);
    Frontend Where;
    std::string Refusal;
  };
  const Case cases[] = {
      {[](Options& o) { o.Fps = 20; }, Frontend::Terminal, ""},
      {[](Options& o) { o.Fps = 20; }, Frontend::Window, ""},
      {[](Options& o) { o.Fps = 20; }, Frontend::Headless,
       "kepl: --fps paces a window or a terminal, and this run is headless"},
      {[](Options& o) { o.Hold = true; }, Frontend::Headless,
       "kepl: --hold holds a frame in a window or a terminal, and this run is headless"},
      {[](Options& o) { o.Colors = ColorDepth::Palette256; }, Frontend::Terminal, ""},
      {[](Options& o) { o.Colors = ColorDepth::Palette256; }, Frontend::Window,
       "kepl: --colors is the terminal's, and this run is in a window"},
      {[](Options& o) { o.Shape = Aspect::Square; }, Frontend::Terminal,
       "kepl: --aspect shapes the window and, with --scale, GIFs and screenshots, and this run is "
       "in the terminal"},
      {[](Options& o) { o.Shape = Aspect::Square; o.Record = "a.gif"; }, Frontend::Headless,
       "kepl: --aspect shapes the window and, with --scale, GIFs and screenshots, and this run is "
       "headless"},
      {[](Options& o) { o.Shape = Aspect::Square; o.Scale = 2; o.Record = "a.gif"; },
       Frontend::Headless, ""},
      {[](Options& o) { o.Shape = Aspect::Square; o.Scale = 2; o.Screenshot = "a.png"; },
       Frontend::Terminal, ""},
      {[](Options& o) { o.IntegerScale = true; }, Frontend::Headless,
       "kepl: --integer-scale is the window's, and this run is headless"},
      {[](Options& o) { o.Fullscreen = true; }, Frontend::Window, ""},
      {[](Options& o) { o.Scale = 2; }, Frontend::Window, ""},
      {[](Options& o) { o.Scale = 2; o.Record = "a.gif"; }, Frontend::Headless, ""},
      {[](Options& o) { o.Scale = 2; o.Screenshot = "a.png"; }, Frontend::Terminal, ""},
      {[](Options& o) { o.Scale = 2; o.Record = "a.mp4"; }, Frontend::Headless,
       "kepl: --scale sizes --screenshot, GIFs and the window's F12 screenshots, and this run is "
       "headless"},
      {[](Options& o) { o.Fullscreen = true; }, Frontend::Terminal,
       "kepl: --fullscreen is the window's, and this run is in the terminal"},
  };
  for (const Case& c : cases) {
    Options options;
    c.Set(options);
    EXPECT_EQ(RefusalForFrontend(options, c.Where), c.Refusal) << c.Refusal;
  }
}

TEST(FramesPerSecond, PaceTheWindowAndTheTerminalAlike) {
  struct Case {
    std::optional<uint32_t> Fps;
    bool Unlimited;
    std::optional<uint32_t> Expected;
  };
  const Case cases[] = {
      {std::nullopt, false, 70}, {20, false, 20}, {std::nullopt, true, std::nullopt}};
  for (const Case& c : cases) {
    Options options;
    options.Seed = 1;
    options.Fps = c.Fps;
    options.Unlimited = c.Unlimited;
    EXPECT_EQ(TerminalOptionsFor(options).FramesPerSecond, c.Expected);
    EXPECT_EQ(WindowSettingsFor(options).FramesPerSecond, c.Expected);
  }
}

}  // namespace
}  // namespace kepl
