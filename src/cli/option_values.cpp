#include "cli/option_values.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "frontends/terminal/graphics_choice.h"
#include "record/screenshot.h"

namespace kepl {
namespace {

// --graphics' words: auto, each pixel mode's in the order auto prefers them, then blocks.
std::vector<std::pair<std::string, Graphics>> GraphicsChoices() {
  std::vector<std::pair<std::string, Graphics>> choices{{"auto", Graphics::Auto}};
  for (const PixelMode* mode : PixelModes()) choices.emplace_back(mode->Name, mode->Id);
  choices.emplace_back("blocks", Graphics::Blocks);
  return choices;
}

// Whole seconds and a decimal fraction, as frames at the show's rate: floor(seconds x rate),
// worked out on the digits themselves, so that 2.3 is 161 frames and never 160.99... .
std::optional<uint64_t> DurationFrames(std::string_view text) {
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() || !digits(whole) || !digits(fraction)) return std::nullopt;
  if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
  uint64_t seconds = 0;
  const auto [stop, error] = std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
  if (error != std::errc()) return std::nullopt;
  // rate x 0.d1d2...dn, multiplied from the last digit on: what carries out of d1 is its floor.
  uint64_t carry = 0;
  for (auto digit = fraction.rbegin(); digit != fraction.rend(); ++digit) {
    carry = (uint64_t(*digit - '0') * ShowFramesPerSecond + carry) / 10;
  }
  constexpr uint64_t Most = std::numeric_limits<uint64_t>::max();
  if (seconds > (Most - carry) / ShowFramesPerSecond) return std::nullopt;
  return seconds * ShowFramesPerSecond + carry;
}

// A screenshot or a recording that --scale and --aspect shape.
bool ShapedImages(const Options& options) {
  return (options.Screenshot && options.Screenshot->Format().Scaled) ||
         (options.Record && options.Record->Format().Scaled);
}

// The suffixes of the rows that `kind` picks (recordings or stills), for the completions.
std::vector<std::string> SuffixesOf(bool (RecordingFormat::*kind)() const) {
  std::vector<std::string> suffixes;
  for (const RecordingFormat& format : RecordingFormats()) {
    if ((format.*kind)() && !format.Whole) suffixes.emplace_back(format.Name.substr(1));
  }
  return suffixes;
}

}  // namespace

std::optional<uint32_t> ParseWindowId(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  uint32_t id = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, id, base);
  if (text.empty() || error != std::errc() || stop != end || id == 0) return std::nullopt;
  return id;
}

namespace values {

std::string StoreNothing(std::string_view, Options&) { return ""; }

std::vector<std::string> GraphicsWords() {
  std::vector<std::string> words;
  for (const auto& choice : GraphicsChoices()) words.push_back(choice.first);
  return words;
}

std::string StoreGraphics(std::string_view text, Options& options) {
  for (const auto& [name, value] : GraphicsChoices()) {
    if (text == name) {
      options.GraphicsMode = value;
      return "";
    }
  }
  return Listed(GraphicsWords());
}

std::vector<std::string> WaysOfDrawing() {
  std::vector<std::string> ways;
  for (const PixelMode* mode : PixelModes()) ways.emplace_back(mode->Called);
  ways.emplace_back("half blocks");
  return ways;
}

std::string StoreDuration(std::string_view text, Options& options) {
  const std::optional<uint64_t> frames = DurationFrames(text);
  if (!frames || *frames == 0) {
    return "seconds such as 10 or 2.5, at least one frame's (1/" +
           std::to_string(ShowFramesPerSecond) + " s)";
  }
  options.Frames = frames;
  return "";
}

std::string StoreRecording(std::string_view text, Options& options) {
  options.Record = RecordingTargetOf(text);
  if (options.Record) return "";
  return TargetNames() + " (raw video to standard output)";
}

std::vector<std::string> RecordingSuffixes() { return SuffixesOf(&RecordingFormat::Recording); }

std::string StoreScreenshot(std::string_view text, Options& options) {
  options.Screenshot = ScreenshotTargetOf(text);
  if (options.Screenshot) return "";
  return TargetNames(&RecordingFormat::Still);
}

std::vector<std::string> ScreenshotSuffixes() { return SuffixesOf(&RecordingFormat::Still); }

std::string StoreDoor(std::string_view text, Options& options) {
  if (text.empty()) return "a drop file, or stdio for standard input and output";
  options.Door = text;
  return "";
}

// --baud paces a door's line, and anywhere the line an ANSImation is made for.
std::optional<std::string> BaudRule(const Options& options, Frontend) {
  if (options.Record && options.Record->Format().Line) return "";
  return std::nullopt;
}

std::string StoreFont(std::string_view text, Options& options) {
  if (text.empty()) return "a path to the font file";
  options.Font = text;
  return "";
}

std::string StoreWindowId(std::string_view text, Options& options) {
  options.WindowId = ParseWindowId(text);
  if (options.WindowId) return "";
  return "an X window id, decimal or hexadecimal after 0x";
}

std::string StoreDisplay(std::string_view text, Options& options) {
  if (text.empty()) return "an X display's name, such as :0";
  options.Display = text;
  return "";
}

// --colors is for cells: a pixel mode asked for draws none.
std::optional<std::string> ColorsRule(const Options& options, Frontend where) {
  const Graphics mode = options.GraphicsMode.value_or(Graphics::Auto);
  if (where != Frontend::Terminal || DrawsCells(mode)) return std::nullopt;
  return "--colors is for the half blocks, and --graphics " +
         std::string(PixelModeOf(mode)->Name) + " draws none";
}

// --scale sizes --screenshot and GIFs wherever the run is; else the window's F12 screenshots
// alone, and a recording it does not size is the reason to name.
std::optional<std::string> ScaleRule(const Options& options, Frontend where) {
  if (ShapedImages(options)) return "";
  if (where == Frontend::Window || !options.Record) return std::nullopt;
  return "--scale does not size " + std::string(options.Record->Format().Plural) +
         "; it sizes --screenshot, GIFs and the window's F12 screenshots";
}

// --aspect shapes the window, and with --scale also GIFs and screenshots wherever the run is.
std::optional<std::string> AspectRule(const Options& options, Frontend where) {
  if (where == Frontend::Window || (options.Scale && ShapedImages(options))) return "";
  return std::nullopt;
}

std::string CrtRecordings() {
  return TargetNames([](const RecordingFormat& format) { return format.Crt && format.Recording(); });
}

// --crt draws the window, and a screenshot or a recording whose row takes the look wherever the
// run is; one whose row does not is refused, in a window too.
std::optional<std::string> CrtRule(const Options& options, Frontend where) {
  for (const std::optional<RecordingTarget>& target : {options.Record, options.Screenshot}) {
    if (!target || target->Format().Crt) continue;
    return "--crt does not draw " + TargetName(target->Format()) +
           "; it draws the window, screenshots and " + CrtRecordings();
  }
  if (where == Frontend::Window || options.Record || options.Screenshot) return "";
  return std::nullopt;
}

}  // namespace values
}  // namespace kepl
