// --help: the manual page in small, laid out from the option table, the keys and the examples.
#pragma once

#include <string>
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

// The manual page in small: usage, the options by group, the keys, exit statuses, examples.
std::string HelpText();

}  // namespace kepl
