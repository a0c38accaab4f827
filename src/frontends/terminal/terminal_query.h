// What the terminal can draw, asked once at start in one round trip: the kitty graphics query,
// the cell and window size in pixels, sixel's colour registers and largest picture, and last the
// primary device attributes, which every terminal answers, so their answer closes the round.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kepl {

struct PixelSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const PixelSize&) const = default;
};

struct TerminalAnswers {
  bool Complete = false;  // the device attributes came back, so every other answer is in
  bool Kitty = false;     // the kitty graphics query was answered OK
  bool Sixel = false;     // device attribute 4
  std::optional<int> ColorRegisters;
  std::optional<PixelSize> CellPixels;
  std::optional<PixelSize> WindowPixels;
  std::optional<PixelSize> SixelLimit;  // the largest sixel picture
  bool KeyTyped = false;  // bytes that answer nothing came in meanwhile
  bool operator==(const TerminalAnswers&) const = default;
};

// The questions, in the order their answers arrive.
extern const std::string_view TerminalQuestions;
// The questions for the terminal that TERM names (null when unset): kitty (xterm-kitty, which
// also reaches a shell over SSH) draws no sixels and takes sixel's questions for a parse error
// that it logs, so it is asked all but those.
std::string_view TerminalQuestionsFor(const char* term);

// Reads what came back so far. Returns how many bytes of `input` were taken; an answer cut off
// at the end is left for the next call, unless `final`, when it counts as typed keys.
size_t ReadAnswers(std::string_view input, bool final, TerminalAnswers& answers);

// The `questions` to `outFd` and the answers from `inFd` until they are complete or the deadline
// passes; an answer cut off by the deadline is left in `leftover`, for the rest to follow. The
// terminal must already be out of canonical mode with echo off.
TerminalAnswers AskTerminal(int inFd, int outFd, std::string_view questions,
                            std::chrono::milliseconds deadline, std::string& leftover);

// True when every byte of `input` belongs to some terminal answer: one that came too late for
// the round trip is not a keystroke.
bool OnlyAnswers(std::string_view input);

}  // namespace kepl
