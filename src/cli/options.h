// The command line's options: the one table of them, from which come the parse
// (cli/command_line.h), --help (cli/help.h), the manual page and the shells' completions, and the
// typed values a parse leaves.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cells/cell_colors.h"
#include "cells/frame_encoder.h"
#include "cli/frontend_rows.h"
#include "cli/option_handles.h"
#include "frontends/terminal/graphics_choice.h"
#include "frontends/window/layout.h"
#include "record/recorder.h"

namespace kepl {

struct OptionInfo;

// The values of a command line, each of the kind it is used as: nothing after the parse reads
// an argument again.
struct Options {
  uint32_t Seed = 0;  // given, or made from the time of day by the parse
  std::optional<uint64_t> Frames;  // --frames, or --duration in frames
  bool Hold = false;
  std::optional<uint32_t> Fps;
  bool Unlimited = false;
  std::optional<std::string> Font;
  bool Stats = false;
  // One's own loader: the scroller's text, the closing lines, the turning word or model.
  std::optional<std::string> Message;
  std::optional<std::string> MessageFile;
  std::optional<std::string> Closing;
  std::optional<std::string> Logo;
  std::optional<std::string> LogoFile;
  bool PrintLogo = false;
  // The window's.
  std::optional<Aspect> Shape;
  bool IntegerScale = false;
  bool Crt = false;  // the CRT look, where the outputs' rows take it (RecordingFormat::Crt)
  bool Fullscreen = false;
  bool Vsync = true;
  bool Root = false;  // a screensaver: the root window, or the one its daemon names
  std::optional<uint32_t> WindowId;  // a screensaver on that window (--window-id)
  std::optional<std::string> Display;  // the X display, in place of DISPLAY
  // The terminal's.
  std::optional<Graphics> GraphicsMode;
  std::optional<ColorDepth> Colors;
  std::optional<Charset> Letters;
  // A door's: its drop file, or "stdio" for the caller on standard input and output.
  std::optional<std::string> Door;
  std::optional<uint32_t> Baud;  // the line's speed, a door's and an ANSImation's
  // Recordings.
  std::optional<RecordingTarget> Record;
  std::optional<uint32_t> VideoFps;
  std::optional<uint32_t> Quality;  // of an MP4 or a WebM
  std::optional<RecordingTarget> Screenshot;
  std::optional<uint32_t> Scale;

  // The options given, each once, in the order of their first appearance.
  std::vector<const OptionInfo*> Given;
  bool Has(Option option) const;
  // Drawing on a window that is not its own: the root window, or the one named.
  bool Screensaver() const { return Root || WindowId; }
};

// Where --help and the manual page tell of an option.
enum class OptionGroup : uint8_t { Show, Window, Terminal, Board, Recordings, Program };

// What an option takes, and so what a shell completes after it.
enum class ValueKind : uint8_t {
  Switch,  // nothing
  Text,    // a number or a name, nothing to complete
  Choice,  // one of Words
  File,    // a file's name: one ending in a suffix of Words, or any when there is none
};

struct ValueInfo {
  ValueKind Kind = ValueKind::Switch;
  std::string_view Shown = {};  // "N", "FILE"; a choice shows its words joined by |
  // Stores the value (a switch's is empty) in its typed field; returns empty then, else what a
  // value must be, for the refusal.
  std::string (*Store)(std::string_view value, Options& options) = nullptr;
  std::vector<std::string> (*Words)() = nullptr;
  uint64_t Lo = 0, Hi = 0;  // a number's range
};

// One option: its row of the table is all that describes it.
struct OptionInfo {
  Option Id = {};
  std::string_view Name = {};   // "--seed"
  std::string_view Gist = {};   // a few words of its own for the shells' menus
  std::string_view Short = {};  // "-h", or empty
  ValueInfo Value = {};
  OptionGroup Group = OptionGroup::Show;
  std::string_view Help = {};
  // The frontends it applies to; given where it does not, the run is refused. With more than one
  // and not all, Applies says what it does ("paces a window or a terminal").
  Frontends AppliesTo = AnyFrontend;
  std::string_view Applies = {};
  // A rule of its own in place of AppliesTo: none to leave it to AppliesTo, empty when it
  // applies, else the refusal.
  std::optional<std::string> (*Rule)(const Options& options, Frontend where) = nullptr;
  OptionSet Needs = {};             // it means nothing without one of these
  OptionSet Excludes = {};          // options it contradicts
  OptionSet OnlyWith = {};          // when not empty, the only options it goes with
  std::string (*Ends)() = nullptr;  // prints this on standard output and ends (--help)
  std::string_view Manual = {};     // said only in the manual page, after Help

  constexpr bool Contradicts(Option other) const {
    return Excludes.Has(other) || (!OnlyWith.Empty() && other != Id && !OnlyWith.Has(other));
  }
};

std::span<const OptionInfo> OptionTable();
const OptionInfo& RowOf(Option option);
std::string NameOf(Option option);  // "--seed"
std::string_view GroupTitle(OptionGroup group);
// "N", "FILE", or a choice's words: "auto|kitty|sixel|blocks"; empty for a switch.
std::string ValueName(const OptionInfo& option);
// "a, b or c"; `last` goes before the last word.
std::string Listed(const std::vector<std::string>& words, std::string_view last = " or ");
// The names of the options in the set, in the table's order, as Listed lists them.
std::string NamesListed(OptionSet options);
// `text` with its placeholders filled in from the tables and constants it tells of: {targets},
// {videos} and {lossy} (the recordings' targets), {quality ranges} and {quality defaults} (the
// lossy videos' figures), {stills} (the screenshots' targets), {named screenshot} and
// {named copy} (F12's first and second names), {modes} and {preference} (the terminal's ways
// of drawing), {fps} (the show's rate), {10 s} (its frames in ten seconds), {message} (the
// message's lengths), {closing lines} and {closing width} (the closing lines' limits), {font size}
// (the font's bytes).
std::string WithFacts(std::string_view text);
// An option's help line and what the manual page adds, filled in as WithFacts fills them and
// from the row's own: {range} (a number's), its {lowest} and {highest}, {choices} (a choice's
// words).
std::string HelpLine(const OptionInfo& option);
std::string ManualLine(const OptionInfo& option);

// An X window id as a screensaver's daemon and its settings give it (XSCREENSAVER_WINDOW,
// --window-id): decimal, or hexadecimal after 0x.
std::optional<uint32_t> ParseWindowId(std::string_view text);

}  // namespace kepl
