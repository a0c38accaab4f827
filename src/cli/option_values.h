// The option table's kinds of value: how each row stores what it is given, and the rules that
// ask more than the row's frontends (cli/option_table.cpp). Only the table's files include it.
#pragma once

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "cli/options.h"

namespace kepl::values {

std::string StoreNothing(std::string_view, Options&);
std::string StoreDoor(std::string_view text, Options& options);
std::optional<std::string> BaudRule(const Options& options, Frontend where);

// The type a field holds a value as: T of std::optional<T>, else the field's own.
template <typename T>
struct Held {
  using Type = T;
};
template <typename T>
struct Held<std::optional<T>> {
  using Type = T;
};
template <auto Member>
using HeldBy = typename Held<std::remove_cvref_t<decltype(std::declval<Options&>().*Member)>>::Type;

template <auto Member>
std::string SetSwitch(std::string_view, Options& options) {
  options.*Member = true;
  return "";
}

template <auto Member>
inline constexpr ValueInfo Switch{ValueKind::Switch, {}, SetSwitch<Member>};
// A switch with no field of its own: it is known by being given (a frontend's).
inline constexpr ValueInfo Flag{ValueKind::Switch, {}, StoreNothing};

// Plain decimal digits only, so that a leading zero is no octal and a sign no wrap-around.
template <auto Member, uint64_t Lo, uint64_t Hi>
std::string StoreNumber(std::string_view text, Options& options) {
  uint64_t number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  if (text.empty() || error != std::errc() || stop != end || number < Lo || number > Hi) {
    return "a whole number from " + std::to_string(Lo) + " to " + std::to_string(Hi);
  }
  options.*Member = HeldBy<Member>(number);
  return "";
}

template <auto Member, uint64_t Lo, uint64_t Hi>
inline constexpr ValueInfo Number{ValueKind::Text, "N", StoreNumber<Member, Lo, Hi>, nullptr, Lo,
                                  Hi};

template <typename Value, size_t N>
using Choices = std::array<std::pair<std::string_view, Value>, N>;

template <const auto& List>
std::vector<std::string> WordsOf() {
  std::vector<std::string> words;
  for (const auto& choice : List) words.emplace_back(choice.first);
  return words;
}

template <auto Member, const auto& List>
std::string StoreChoice(std::string_view text, Options& options) {
  for (const auto& [name, value] : List) {
    if (text == name) {
      options.*Member = value;
      return "";
    }
  }
  return Listed(WordsOf<List>());
}

template <auto Member, const auto& List>
inline constexpr ValueInfo Choice{ValueKind::Choice, {}, StoreChoice<Member, List>, WordsOf<List>};

// A text or a file's name; `what` names it for the refusal of an empty one.
template <auto Member, const std::string_view& What>
std::string StoreText(std::string_view text, Options& options) {
  if (text.empty()) return std::string(What);
  options.*Member = text;
  return "";
}

inline constexpr std::string_view AText = "a text", AWord = "a word", AFile = "a path to a file";

std::vector<std::string> GraphicsWords();
std::string StoreGraphics(std::string_view text, Options& options);
// How the terminal draws, in the order auto prefers: each pixel mode, then half blocks.
std::vector<std::string> WaysOfDrawing();
std::string StoreDuration(std::string_view text, Options& options);
std::string StoreRecording(std::string_view text, Options& options);
std::vector<std::string> RecordingSuffixes();
std::string StoreScreenshot(std::string_view text, Options& options);
std::vector<std::string> ScreenshotSuffixes();
std::string StoreFont(std::string_view text, Options& options);
std::string StoreWindowId(std::string_view text, Options& options);
std::string StoreDisplay(std::string_view text, Options& options);

// The recordings that --crt draws: "FILE.mp4 or FILE.webm".
std::string CrtRecordings();

// Rules of rows whose frontends depend on the other options given (OptionInfo::Rule).
std::optional<std::string> ColorsRule(const Options& options, Frontend where);
std::optional<std::string> ScaleRule(const Options& options, Frontend where);
std::optional<std::string> AspectRule(const Options& options, Frontend where);
std::optional<std::string> CrtRule(const Options& options, Frontend where);

}  // namespace kepl::values
