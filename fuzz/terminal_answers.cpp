// Fuzzes the reading of the terminal's answers, which are input like any other: read whole or
// in two reads split anywhere, any bytes give the same answers, the bytes held for an answer
// cut off never pass the longest answer, the sizes stay within what a screen can be, and once
// its time is over nothing is held.
#include <chrono>
#include <string_view>

#include "frontends/terminal/terminal_query.h"
#include "require.h"

namespace {

bool Within(const std::optional<kepl::Extent>& size, int largest) {
  return !size || (size->Width >= 1 && size->Height >= 1 && size->Width <= largest &&
                   size->Height <= largest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t split = data[0] % (input.size() + 1);
  using namespace std::chrono_literals;
  const kepl::AnswerStream::Clock::time_point start{};

  kepl::TerminalAnswers whole;
  kepl::AnswerStream once(100ms);
  once.Take(input, start, whole);
  kepl::TerminalAnswers parts;
  kepl::AnswerStream twice(100ms);
  twice.Take(input.substr(0, split), start, parts);
  kepl::Require(twice.Waiting() <= kepl::LongestAnswer, "an answer cut off is held only so long");
  twice.Take(input.substr(split), start, parts);
  kepl::Require(whole == parts, "the answers do not depend on how the input was read");
  kepl::Require(once.Waiting() == twice.Waiting(), "the same rest is held");
  kepl::Require(once.Waiting() <= kepl::LongestAnswer, "an answer cut off is held only so long");

  kepl::Require(Within(whole.CellPixels, kepl::LargestCellPixels), "a cell no larger than it can be");
  kepl::Require(Within(whole.WindowPixels, kepl::LargestScreenPixels),
                "a window no larger than a screen");
  kepl::Require(Within(whole.SixelLimit, kepl::LargestScreenPixels),
                "a sixel picture no larger than a screen");

  const bool held = once.Waiting() > 0;
  once.Expire(start + 100ms, whole);
  kepl::Require(once.Waiting() == 0 && !once.GiveUpAt(), "nothing held once its time is over");
  kepl::Require(!held || whole.KeyTyped, "the bytes of an answer given up are keys");
  return 0;
}
