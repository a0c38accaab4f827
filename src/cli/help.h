// --help: the manual page in small, laid out from the option table, the keys and the examples.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"

namespace kepl {

// "--hold needs --frames or --duration" and "--fps cannot go with --unlimited", for the manual.
std::string NeedsText(const OptionInfo& option);

// Rows of two columns in --help and the manual page.
struct HelpRow {
  std::string Left;
  std::string Right;
  std::string More = {};  // said only in the manual page, after Right
};
std::vector<HelpRow> ExitStatusRows();

// A command line for the examples, and what it does.
struct Example {
  std::string_view Command;
  std::string_view Does;
};
// The one a run that finds nowhere to show suggests.
inline constexpr Example GifExample{"kepl --headless --frames 1016 --record show.gif",
                                    "one pass of the scroller, as a GIF"};

// The manual page in small: usage, the options by group, the keys, exit statuses, examples.
std::string HelpText();

}  // namespace kepl
