// The command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/terminal/cell_colors.h"
#include "platform/window/layout.h"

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
  std::optional<std::string> Font;
  bool Terminal = false;
  ColorDepth Colors = ColorDepth::TrueColor;
  bool Hold = false;
  // The window's.
  std::optional<uint32_t> Fps;
  Aspect Shape = Aspect::FourByThree;
  bool IntegerScale = false;
  bool Fullscreen = false;
  bool Root = false;  // a screensaver: the root window, or the one its daemon names
};

// Exit statuses of the program's own, below those of the show's failure reports.
inline constexpr int UsageStatus = 64;
inline constexpr int UnavailableStatus = 69;
inline constexpr int OutputErrorStatus = 74;

// Fills `options`, or returns the status to end with at once: 0 after --help or --version,
// UsageStatus after one line on standard error naming what is wrong.
std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options);

}  // namespace kepl
