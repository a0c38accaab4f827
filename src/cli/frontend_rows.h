// The frontends, what shows the show: the kinds and the row that describes each. The rows
// themselves, and the loops over them, are cli/frontends.h's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/option_handles.h"

namespace kepl {

struct OptionInfo;
struct Options;
struct RunContext;

// What shows the show: a row of FrontendTable() each.
enum class Frontend : uint8_t { Headless, Window, Terminal, Door };

// A set of frontends, one bit each.
using Frontends = uint8_t;
constexpr Frontends Only(Frontend frontend) { return Frontends(1u << uint8_t(frontend)); }
inline constexpr Frontends AnyFrontend = 0xFF;

// What a frontend needs to run where kepl was started.
struct Surroundings {
  bool DisplayAvailable = false;
  bool OutputIsTerminal = false;
  std::string UnopenedDisplay;  // the X display named that could not be opened, if any
};

struct FrontendRow {
  Frontend Kind;
  Option Flag;  // the switch that asks for it
  // Options that draw only there and so ask for it too (a screensaver's window, a display).
  OptionSet AlsoAskedBy;
  std::string_view Owner;  // whose its own options are, in refusals: "the window's"
  std::string_view Where;  // "this run is in a window"
  bool Automatic;          // chosen unasked where it can run, the first such row first
  bool (*CanRun)(const Surroundings& around);
  std::string_view Requires;  // what it must have to run, for when it was asked for and cannot
  // Once chosen: the line that refuses a place it cannot draw on after all, or none.
  std::optional<std::string> (*Unfit)();
  // Runs the show; returns its exit status.
  int (*Run)(const Options& options, RunContext& run);
};

std::span<const FrontendRow> FrontendTable();

// The row `option` asks for; none when it asks for no frontend.
const FrontendRow* RowAskedBy(Option option);

// What the options given ask for: a frontend, and the first option that asks for it.
struct FrontendRequest {
  const FrontendRow* Row;
  const OptionInfo* By;
};
std::optional<FrontendRequest> AskedFrontend(const Options& options);

// The refusal of options that ask for two frontends, the same in either order ("--window
// cannot go with --headless"); else empty.
std::string TwoFrontendsAsked(const Options& options);

}  // namespace kepl
