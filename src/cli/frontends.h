// The frontends' rows (cli/frontend_rows.h): what asks for each, how to tell it can run, how to
// run the show in it. Choosing one, refusing the options it cannot apply and running it are
// loops over the rows.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/frontend_rows.h"
#include "cli/options.h"
#include "cli/signal_watch.h"
#include "frontends/terminal/terminal_platform.h"
#include "frontends/window/present_stats.h"
#include "frontends/window/window_frontend.h"
#include "record/frame_stats.h"
#include "show/show.h"

namespace kepl {

class ImagesModule;

// What a run of the show has besides its options: the watch of its signals, the frame timing
// (if asked for), GIF and PNG, the font file, and the window module once it is loaded.
struct RunContext {
  SignalWatch& Watch;
  std::optional<FrameStats>& Stats;
  ImagesModule& Images;
  std::shared_ptr<FontFile> Font;  // read once for the run
  const ShowInputs Inputs;  // the show's message, closing lines and model
  std::unique_ptr<WindowFrontend> Window;
  std::optional<PresentStats> Presents;  // the window's
};

// The frontend asked for if it can run; else, unasked, the first automatic row that can: a
// window where there is a display, else this terminal when standard output is one.
const FrontendRow* ChooseFrontend(const Options& options, const Surroundings& around);

// The one line on standard error when no frontend can run.
std::string NoFrontendReason(const Options& options, const Surroundings& around);

// The line after a run that went to the terminal because the display named could not be
// opened; empty for any other run.
std::string FallbackNote(const FrontendRow& frontend, const Surroundings& around);

// The line that refuses an option given that the frontend cannot apply, rather than ignore it;
// else empty.
std::string RefusalForFrontend(const Options& options, Frontend frontend);

// How the chosen frontend is to run. A screensaver's window is the window module's to find.
// Whether the show keeps a rate in that frontend: not headless, not --unlimited.
bool IsPaced(const Options& options, Frontend frontend);

TerminalOptions TerminalOptionsFor(const Options& options);
WindowSettings WindowSettingsFor(const Options& options);

}  // namespace kepl
