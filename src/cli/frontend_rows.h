// The frontends, what shows the show: the kinds and the row that describes each. The rows
// themselves, and the loops over them, are cli/frontends.h's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kepl {

struct Options;
struct RunContext;

// What shows the show: a row of FrontendTable() each.
enum class Frontend : uint8_t { Headless, Window, Terminal };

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
  std::string_view Flag;   // the option that asks for it; empty when none does
  std::string_view Owner;  // whose its own options are, in refusals: "the window's"
  std::string_view Where;  // "this run is in a window"
  bool Automatic;          // chosen unasked where it can run, the first such row first
  bool (*CanRun)(const Surroundings& around);
  std::string_view Needs;  // what it lacks when it was asked for and cannot run
  // Once chosen: the line that refuses a place it cannot draw on after all, or none.
  std::optional<std::string> (*Unfit)();
  // Runs the show; returns its exit status.
  int (*Run)(const Options& options, RunContext& run);
};

std::span<const FrontendRow> FrontendTable();

}  // namespace kepl
