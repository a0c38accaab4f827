// The command line: the options' one table, the manual page in small that --help prints from
// it, and the parse.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "frontends/terminal/cell_colors.h"
#include "frontends/terminal/graphics_choice.h"
#include "frontends/window/layout.h"

namespace kepl {

struct Options {
  bool Headless = false;
  bool Unlimited = false;
  bool Stats = false;
  std::optional<uint32_t> Seed;
  std::optional<uint64_t> Frames;
  std::optional<std::string> Record;
  std::optional<std::string> Screenshot;
  std::optional<uint32_t> Scale;
  std::optional<uint32_t> VideoFps;
  std::optional<std::string> Font;
  bool Hold = false;
  std::optional<uint32_t> Fps;
  // The terminal's.
  bool Terminal = false;
  std::optional<ColorDepth> Colors;
  std::optional<Graphics> GraphicsMode;
  // The window's.
  std::optional<Aspect> Shape;
  bool IntegerScale = false;
  bool Fullscreen = false;
  bool Vsync = true;
  bool Root = false;  // a screensaver: the root window, or the one its daemon names
  // One's own loader: the scroller's text, the closing lines, the turning word or model.
  std::optional<std::string> Message;
  std::optional<std::string> MessageFile;
  std::optional<std::string> Closing;
  std::optional<std::string> Logo;
  std::optional<std::string> LogoFile;
  bool PrintLogo = false;
};

// Where --help tells of an option.
enum class OptionGroup : uint8_t { Show, Window, Terminal, Recordings, Program };

// One option as its user sees it. --help is made from these, and so can other listings of the
// options be.
struct OptionInfo {
  std::string_view Name;   // "--seed"
  std::string_view Short;  // "-h", or empty
  std::string_view Value;  // what it takes as --help names it ("N", "FILE"); empty for a flag
  OptionGroup Group;
  std::string_view Help;
  // For an option with a value: checks one and writes it in its plain form (a number in decimal
  // without leading zeros); returns empty then, else what a value must be. No value is empty.
  std::string (*Check)(std::string& value);
  std::string_view Needs = {};     // an option it means nothing without
  std::string_view Excludes = {};  // an option it contradicts
};

std::span<const OptionInfo> OptionTable();
std::string_view GroupTitle(OptionGroup group);

// The manual page in small: usage, the options by group, the keys, exit statuses, examples.
std::string HelpText();

// Exit statuses of the program's own, below those of the show's failure reports.
inline constexpr int UsageStatus = 64;
inline constexpr int UnavailableStatus = 69;
inline constexpr int OutputErrorStatus = 74;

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
