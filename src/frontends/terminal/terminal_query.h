// What the terminal can draw, asked once at start in one round trip: the kitty graphics query,
// the cell and window size in pixels, sixel's colour registers and largest picture, and last the
// primary device attributes, which every terminal answers, so their answer closes the round.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/video.h"

namespace kepl {

// What the terminal says of its sizes is taken as at most what a screen can be, and a cell as
// at most what a font makes one, so that a picture sized from them stays small and its sums
// stay within an int.
constexpr int LargestScreenPixels = 16384;
constexpr int LargestCellPixels = 512;
// A size the terminal told clamped to `largest` on each side; none when a side is not positive.
std::optional<Extent> Plausible(Extent size, int largest);

// The longest answer that is waited for; a longer one is no answer.
constexpr size_t LongestAnswer = 512;

struct TerminalAnswers {
  bool Complete = false;  // the device attributes came back, so every other answer is in
  bool Kitty = false;     // the kitty graphics query was answered OK
  bool Sixel = false;     // device attribute 4
  bool CTerm = false;     // the attributes named CTerm: code page 437, 24-bit colour
  std::optional<int> ColorRegisters;
  std::optional<Extent> CellPixels;
  std::optional<Extent> WindowPixels;
  std::optional<Extent> SixelLimit;  // the largest sixel picture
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

// Answers as they come, over any number of reads. One cut off at the end of a read waits for
// its rest only for `patience` from when it began, and never past LongestAnswer bytes; then it
// is no answer, and its bytes are keys.
class AnswerStream {
 public:
  using Clock = std::chrono::steady_clock;
  explicit AnswerStream(std::chrono::milliseconds patience) : patience_(patience) {}

  // Reads `input`, which came at `now`.
  void Take(std::string_view input, Clock::time_point now, TerminalAnswers& answers);
  // When the answer cut off stops being waited for, if one is.
  std::optional<Clock::time_point> GiveUpAt() const;
  // Stops waiting for the answer cut off, if it is time.
  void Expire(Clock::time_point now, TerminalAnswers& answers);
  size_t Waiting() const { return cutOff_.size(); }

 private:
  std::chrono::milliseconds patience_;
  std::string cutOff_;
  Clock::time_point since_;
};

// poll's timeout, in whole milliseconds rounded up, for a wait until `wake`: without one for
// ever (-1), and not at all (0) once it has passed. The keys' waits share it, the terminal's and
// a door's, with the answers' patience among their wakes.
int PollTimeout(std::optional<AnswerStream::Clock::time_point> wake);

// The `questions` to `outFd` and the answers from `inFd` until they are complete or the deadline
// passes; an answer cut off by the deadline is left in `late`, for the rest to follow. The
// terminal must already be out of canonical mode with echo off.
TerminalAnswers AskTerminal(int inFd, int outFd, std::string_view questions,
                            std::chrono::milliseconds deadline, AnswerStream& late);

// True when every byte of `input` belongs to some terminal answer: one that came too late for
// the round trip is not a keystroke.
bool OnlyAnswers(std::string_view input);

}  // namespace kepl
