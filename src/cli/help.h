// --help: the manual page in small, laid out from the option table, the keys and the
// examples, which the manual page lists too.
#pragma once

#include <span>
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

// A key of a frontend's, by the group its options are in, and what it does.
struct KeyRow {
  OptionGroup Group;
  std::string_view Keys;  // "Alt+Enter, F11"
  std::string_view Does;       // both may hold the placeholders of WithFacts
  std::string_view More = {};  // said only in the manual page, after Does
};
std::span<const KeyRow> KeyTable();

// A command line for the examples, and what it does.
struct Example {
  std::string_view Command;  // a shell's lines
  std::string_view Does;     // both may hold the placeholders of WithFacts
  bool InHelp = true;        // --help shows it: it fits in eighty columns
};
// The one a run that finds nowhere to show suggests.
inline constexpr Example GifExample{"kepl --headless --frames 1016 --record show.gif",
                                    "one pass of the scroller, as a GIF"};
// The examples, command and what it does, their placeholders filled in: all of them for the
// manual page, those that fit for --help. The README shows the same commands (a test holds it
// to them).
std::vector<HelpRow> ExampleRows(bool forHelp);

// The manual page in small: usage, the options by group, the keys, exit statuses, examples.
std::string HelpText();

}  // namespace kepl
