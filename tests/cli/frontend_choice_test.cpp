/*
 * Checks how a command line and its surroundings decide where the show runs, and what is said when
 * it cannot run there. Each table row holds a command line as text, which Parsed turns into
 * Options through the real option reader. Those go to the choice of a frontend, to the reason
 * given when there is none, to the refusal of options that do not suit the frontend, or to the
 * frame rate settings. The messages are compared whole, so a change of wording must be made here
 * too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/frontends.h"

namespace kepl {
namespace {

// Splits the line at white space and reads the words as options, with no program name in front.
// Quotes have no meaning here, so a value cannot contain a space. A line the reader rejects fails
// the test but still returns the options as they stand.
Options Parsed(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  // The pointers are taken once words is complete: a later push_back could move the strings and
  // leave the pointers dangling.
  std::vector<const char*> args;
  for (const std::string& word : words) args.push_back(word.c_str());
  Options options;
  EXPECT_EQ(ReadCommandLine(args, options), std::nullopt) << line;
  return options;
}

TEST(ChooseFrontend, TakesTheOneAskedForElseAWindowElseThisTerminal) {
  struct Case {
    const char* Line;
    bool Display, OutputIsTerminal;
    std::optional<Frontend> Expected;
  };
  // The two flags are whether a display opened and whether standard output is a terminal. With no
  // option the window is tried first, then the terminal, so (false, true) gives the terminal. An
  // option that asks for a window, --display included, gives nothing under the same flags, and
  // --headless needs neither.
  const Case cases[] = {
      {"", true, true, Frontend::Window},
      {"", false, true, Frontend::Terminal},
      {"", false, false, std::nullopt},
      {"--terminal", true, true, Frontend::Terminal},
      {"--terminal", false, false, std::nullopt},  // with the output redirected
      {"--headless", false, false, Frontend::Headless},
      {"--headless --headless", true, true, Frontend::Headless},
      {"--root", true, true, Frontend::Window},  // the screensaver
      {"--root", false, true, std::nullopt},     // ... never in the terminal
      {"--window-id 0x2a", true, true, Frontend::Window},
      {"--window-id 0x2a", false, true, std::nullopt},
      {"--window", true, true, Frontend::Window},
      {"--window", false, true, std::nullopt},  // asked for, so no fallback
      {"--display :1", true, true, Frontend::Window},
      {"--display :1", false, true, std::nullopt},
  };
  for (const Case& c : cases) {
    const FrontendRow* row = ChooseFrontend(Parsed(c.Line), {c.Display, c.OutputIsTerminal, ""});
    // A null row means that no frontend fits, which the table writes as nullopt.
    EXPECT_EQ(row ? std::optional(row->Kind) : std::nullopt, c.Expected)
        << c.Line << " " << c.Display << c.OutputIsTerminal;
  }
}

TEST(NoFrontendReason, NamesWhatWasAskedForWhatItNeedsAndTheDisplay) {
  // No display, no terminal and no display name.
  const Surroundings none{};
  // A display was named but could not be opened, which adds its name to the reason.
  const Surroundings unopened{false, false, ":399"};
  struct Case {
    const char* Line;
    // A reference, so the two surroundings above must outlive the table.
    const Surroundings& Around;
    std::string Reason;
  };
  // With several options the reason names one that asks for a frontend: in "--seed 1 --window-id 7
  // --root" it is --window-id, neither --seed before it nor --root after it. With none asked for,
  // the reason covers both the display and the terminal and suggests a headless command.
  const Case cases[] = {
      {"--terminal", none, "kepl: --terminal needs standard output to be a terminal"},
      {"--root", none, "kepl: --root needs an X display"},
      {"--root", unopened, "kepl: --root needs an X display; cannot open display :399"},
      {"--seed 1 --window-id 7 --root", none, "kepl: --window-id needs an X display"},
      {"--display :399", unopened, "kepl: --display needs an X display; cannot open display :399"},
      {"--window", none, "kepl: --window needs an X display"},
      {"", none,
       "kepl: no display, and standard output is not a terminal; try: kepl --headless --frames "
       "1016 --record show.gif (one pass of the scroller, as a GIF)"},
      {"", unopened,
       "kepl: cannot open display :399, and standard output is not a terminal; try: kepl "
       "--headless --frames 1016 --record show.gif (one pass of the scroller, as a GIF)"},
  };
  for (const Case& c : cases) EXPECT_EQ(NoFrontendReason(Parsed(c.Line), c.Around), c.Reason);
}

// A display named but not opened, when the show went to the terminal instead.
TEST(FallbackNote, NamesTheDisplayOnlyWhenTheTerminalTookItsPlace) {
  // Returns a copy of the table's row for this kind. The search result is used without a check for
  // the end, so the kind must be in the table.
  const auto row = [](Frontend kind) {
    return *std::find_if(FrontendTable().begin(), FrontendTable().end(),
                         [kind](const FrontendRow& r) { return r.Kind == kind; });
  };
  EXPECT_EQ(FallbackNote(row(Frontend::Terminal), {false, true, ":399"}),
            "kepl: cannot open display :399; showing it in this terminal");
  // With no display name there is nothing to report, though the show still went to the terminal.
  EXPECT_EQ(FallbackNote(row(Frontend::Terminal), {false, true, ""}), "");
  // A headless run did not take the display's place, so even a named display gives no note.
  EXPECT_EQ(FallbackNote(row(Frontend::Headless), {false, true, ":399"}), "");
}

// An option is refused where it cannot apply, never ignored: the frontend is known only once a
// display is looked for, so a run that falls back to the terminal is refused the window's. The
// refusal names the real reason.
TEST(RefusalForFrontend, NamesTheOptionAndWhyItCannotApply) {
  struct Case {
    const char* Line;
    Frontend Where;
    std::string Refusal;
  };
  // An empty refusal means the option is accepted. Some options depend on others: --aspect outside
  // a window needs --scale together with a GIF or a screenshot, and --scale needs something it can
  // size. A video alone does not count, but a video with --screenshot does, and so does a window,
  // for its F12 screenshots. A.GIF shows that the extension's case does not matter. For --colors
  // with --graphics kitty, the headless run is named as the reason before the graphics mode is.
  const Case cases[] = {
      {"--fps 20", Frontend::Terminal, ""},
      {"--fps 20", Frontend::Window, ""},
      {"--fps 20", Frontend::Headless,
       "kepl: --fps paces a window or a terminal, and this run is headless"},
      {"--hold --frames 3", Frontend::Headless,
       "kepl: --hold holds a frame in a window or a terminal, and this run is headless"},
      {"--colors 256", Frontend::Terminal, ""},
      {"--colors 256", Frontend::Window,
       "kepl: --colors colours a terminal's or a door's half blocks, and this run is in a window"},
      {"--aspect square", Frontend::Terminal,
       "kepl: --aspect shapes the window and, with --scale, GIFs and screenshots, and this run is "
       "in the terminal"},
      {"--aspect square --record a.gif", Frontend::Headless,
       "kepl: --aspect shapes the window and, with --scale, GIFs and screenshots, and this run is "
       "headless"},
      {"--aspect square --scale 2 --record a.gif", Frontend::Headless, ""},
      {"--aspect square --scale 2 --screenshot a.png", Frontend::Terminal, ""},
      {"--integer-scale", Frontend::Headless,
       "kepl: --integer-scale is the window's, and this run is headless"},
      {"--vsync off", Frontend::Terminal,
       "kepl: --vsync is the window's, and this run is in the terminal"},
      {"--fullscreen", Frontend::Window, ""},
      {"--scale 2", Frontend::Window, ""},
      {"--scale 2 --record a.gif", Frontend::Headless, ""},
      {"--scale 2 --record A.GIF", Frontend::Terminal, ""},
      {"--scale 2 --screenshot a.png", Frontend::Terminal, ""},
      {"--scale 2 --record a.mp4 --screenshot a.png", Frontend::Headless, ""},
      {"--scale 2 --record a.mp4", Frontend::Window, ""},  // F12's screenshots
      {"--scale 2", Frontend::Headless,
       "kepl: --scale sizes --screenshot, GIFs and the window's F12 screenshots, and this run is "
       "headless"},
      {"--scale 2 --record show.mp4", Frontend::Headless,
       "kepl: --scale does not size videos; it sizes --screenshot, GIFs and the window's F12 "
       "screenshots"},
      {"--record show.idx --scale 2", Frontend::Terminal,
       "kepl: --scale does not size indexed streams; it sizes --screenshot, GIFs and the "
       "window's F12 screenshots"},
      {"--fullscreen", Frontend::Terminal,
       "kepl: --fullscreen is the window's, and this run is in the terminal"},
      {"--colors 256 --graphics blocks", Frontend::Terminal, ""},
      {"--colors 256 --graphics auto", Frontend::Terminal, ""},
      {"--colors 256 --graphics kitty", Frontend::Terminal,
       "kepl: --colors is for the half blocks, and --graphics kitty draws none"},
      {"--graphics sixel --colors truecolor", Frontend::Terminal,
       "kepl: --colors is for the half blocks, and --graphics sixel draws none"},
      {"--colors 256 --graphics kitty", Frontend::Headless,
       "kepl: --colors colours a terminal's or a door's half blocks, and this run is headless"},
      {"--window-id 0x2a", Frontend::Window, ""},
      {"--display :0", Frontend::Terminal,
       "kepl: --display is the window's, and this run is in the terminal"},
  };
  for (const Case& c : cases) {
    // Parsed must accept the line first, so a refusal here comes from the frontend and not from
    // the option's spelling.
    EXPECT_EQ(RefusalForFrontend(Parsed(c.Line), c.Where), c.Refusal) << c.Line;
  }
}

TEST(FramesPerSecond, PaceTheWindowAndTheTerminalAlike) {
  struct Case {
    const char* Line;
    std::optional<uint32_t> Expected;
  };
  // The default is 70 frames a second, and nullopt stands for no limit.
  const Case cases[] = {{"", 70}, {"--fps 20", 20}, {"--unlimited", std::nullopt}};
  for (const Case& c : cases) {
    // One set of options feeds both conversions, so a default changed for one frontend alone would
    // fail here.
    const Options options = Parsed(c.Line);
    EXPECT_EQ(TerminalOptionsFor(options).FramesPerSecond, c.Expected) << c.Line;
    EXPECT_EQ(WindowSettingsFor(options).FramesPerSecond, c.Expected) << c.Line;
  }
}

}  // namespace
}  // namespace kepl
