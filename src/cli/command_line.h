// The parse of a command line by the option table: names, values, and the relations between
// the options given.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "cli/options.h"

namespace kepl {

// The end of a command line that does not run the show: the text for standard output (status
// 0, after --help or --version) or the one line for standard error (UsageStatus).
struct CommandLineEnd {
  int Status;
  std::string Text;
};

// The arguments after the program's name, in order; fills `options` unless the line ends here.
std::optional<CommandLineEnd> ReadCommandLine(std::span<const char* const> args,
                                              Options& options);

// ReadCommandLine on main's arguments, printing what it ends with; returns the status then.
std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options);

}  // namespace kepl
