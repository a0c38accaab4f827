/*
 * Turns the command line into an Options value, or into a text and exit status that end the run.
 * Table is the shared source: the help text is laid out from it, and the reader looks up each
 * argument there, has its value checked and then tests how the given options relate. Only
 * arguments that pass all this are handed to CLI11, which does the conversion and storing through
 * the bindings in Bind. Refusals are therefore worded here, and options stays untouched until the
 * parse. A new option needs both a row in Table and a binding of the same name.
 */
#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "record/recorder.h"
#include "record/screenshot.h"

namespace kepl {
namespace {

// Words a value may be, each with what it stands for. The order is the order in which a refusal
// lists them. The same array serves CheckChoice and, through ChoiceMap, the conversion, so the two
// accept the same words.
template <typename Enum, size_t N = 2>
using Choices = std::array<std::pair<std::string_view, Enum>, N>;
constexpr Choices<ColorDepth> ColorChoices{{{"truecolor", ColorDepth::TrueColor},
                                            {"256", ColorDepth::Palette256}}};
constexpr Choices<Aspect> AspectChoices{{{"4:3", Aspect::FourByThree}, {"square", Aspect::Square}}};
// These words also stand by hand in the --graphics row's value column, which has to be changed
// along with them.
constexpr Choices<Graphics, 4> GraphicsChoices{{{"auto", Graphics::Auto},
                                                {"kitty", Graphics::Kitty},
                                                {"sixel", Graphics::Sixel},
                                                {"blocks", Graphics::Blocks}}};
constexpr Choices<bool> VsyncChoices{{{"on", true}, {"off", false}}};

// Plain decimal digits only, so that a leading zero is no octal and a sign no wrap-around.
template <uint64_t Lo, uint64_t Hi>
std::string CheckWholeNumber(std::string& value) {
  uint64_t number = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, number);
  // Each test refuses something different: 12x stops before the end, 18446744073709551616 sets the
  // error because it overflows 64 bits, and the bounds do the rest. For --frames the upper bound
  // is the type's own maximum, so there only the overflow error limits the number.
  if (value.empty() || error != std::errc() || stop != end || number < Lo || number > Hi) {
    return "a whole number from " + std::to_string(Lo) + " to " + std::to_string(Hi);
  }
  // The value is rewritten in place without leading zeros: 010 goes on to CLI11 as 10, which
  // cannot be read as octal 8.
  value = std::to_string(number);
  return "";
}

// Gives an empty string for a listed word, else the list of words for the refusal. The match is
// exact, so case counts. An empty value matches none of the lists above and so yields the list
// too.
template <const auto& List>
std::string CheckChoice(std::string& value) {
  for (const auto& choice : List) {
    if (value == choice.first) return "";
  }
  std::string names;
  for (size_t i = 0; i < List.size(); ++i) {
    // Nothing before the first word, " or " before the last and a comma between the others: four
    // words give "auto, kitty, sixel or blocks", two give "on or off".
    names += i == 0 ? "" : i + 1 < List.size() ? ", " : " or ";
    names += List[i].first;
  }
  return names;
}

// Only emptiness is tested, as --font= would give it; whether the file exists or can be read is
// not looked at here.
std::string CheckPath(std::string& path) { return path.empty() ? "a path to the font file" : ""; }

std::string CheckText(std::string& text) { return text.empty() ? "a text" : ""; }
std::string CheckWord(std::string& word) { return word.empty() ? "a word" : ""; }
std::string CheckFile(std::string& path) { return path.empty() ? "a path to a file" : ""; }

// RecordingKindOf decides, and ReadCommandLine relies on that: it dereferences the kind of a
// stored target without testing it again. The list of forms in the refusal is written by hand.
std::string CheckRecording(std::string& target) {
  if (RecordingKindOf(target)) return "";
  return "FILE.idx, FILE.gif, FILE.rgb, FILE.mp4, FILE.webm, FILE.mkv or - (raw video to "
         "standard output)";
}

// Compared as text, not as a number, so 060 is refused here although --fps would take it.
std::string CheckVideoRate(std::string& rate) {
  return rate == "60" || rate == "50" || rate == "30" ? "" : "60, 50 or 30";
}

std::string CheckScreenshot(std::string& path) {
  constexpr std::string_view suffix = ".png";
  // The size test asks for at least one character before the suffix, so .png alone is refused. The
  // suffix is matched in lower case only.
  if (path.size() > suffix.size() && path.ends_with(suffix)) return "";
  return "FILE.png";
}

// The same bound as the 4294967295 in the --seed row's help, which is written out by hand.
constexpr uint64_t MaxSeed = std::numeric_limits<uint32_t>::max();
constexpr uint64_t MaxFrames = std::numeric_limits<uint64_t>::max();

using enum OptionGroup;
// Columns are name, short name, value, group, help, check, then the option this one needs and the
// one it excludes. A row with a value must have a check, because ReadCommandLine calls it without
// testing for null; a row without one has nullptr. The last two columns hold full long names,
// since Relations compares them with Name. Row order is the order within each group in --help, and
// the earlier row wins when two names are equally near a mistyped one.
constexpr auto Table = std::to_array<OptionInfo>({
    {"--seed", "", "N", Show,
     "seed the random generator with N, 0 to 4294967295; without it, the time of day (--stats "
     "and the window's title tell which)",
     CheckWholeNumber<0, MaxSeed>},
    {"--frames", "", "N", Show,
     "end the show after frame N, as a key pressed during it would: exactly N frames are shown",
     CheckWholeNumber<1, MaxFrames>},
    {"--hold", "", "", Show, "with --frames: frame N stays on screen until a key is pressed",
     nullptr, "--frames"},
    {"--fps", "", "N", Show,
     "show N frames per second, 1 to 1000, in a window or this terminal (default 70)",
     CheckWholeNumber<1, 1000>, "", "--unlimited"},
    {"--unlimited", "", "", Show, "no pacing: frames as fast as the machine can make them",
     nullptr},
    {"--font", "", "PATH", Show, "read the font from PATH and nowhere else", CheckPath},
    {"--stats", "", "", Show,
     "at the end, the seed, frames per second and time per frame on standard error", nullptr},
    {"--message", "", "TEXT", Show,
     "the scroller's text: 2 to 255 characters that code page 437 has, given in UTF-8",
     CheckText},
    {"--message-file", "", "FILE", Show,
     "the scroller's text from FILE, in UTF-8; a final line break is left out", CheckFile, "",
     "--message"},
    {"--closing", "", "FILE", Show,
     "the closing lines from FILE, in UTF-8: at most 25 lines of at most 80 characters",
     CheckFile},
    {"--logo", "", "WORD", Show,
     "the turning word in block letters: A to Z, 0 to 9, space, -, . and !", CheckWord},
    {"--logo-file", "", "FILE", Show,
     "the turning model from FILE: one face a line, four X,Y corners (as --print-logo writes)",
     CheckFile, "", "--logo"},
    {"--print-logo", "", "", Show,
     "write the model the show would turn (the built-in one, --logo's or --logo-file's) to "
     "standard output and end",
     nullptr},
    {"--aspect", "", "4:3|square", Window,
     "the picture in the monitor's 4:3 shape (the default) or with square pixels (16:10)",
     CheckChoice<AspectChoices>},
    {"--integer-scale", "", "", Window,
     "the picture only at whole multiples of 320x240 (320x200 when square)", nullptr},
    {"--fullscreen", "", "", Window, "start in desktop full screen", nullptr},
    {"--vsync", "", "on|off", Window,
     "present in step with the display (on, the default) or each frame as soon as it is drawn",
     CheckChoice<VsyncChoices>, "", "--unlimited"},
    {"--root", "", "", Window,
     "be a screensaver: draw on the root window, or on the one XSCREENSAVER_WINDOW names",
     nullptr, "", "--fullscreen"},
    {"--terminal", "", "", Terminal,
     "draw the show in this terminal, even where there is a display", nullptr, "", "--headless"},
    {"--graphics", "", "auto|kitty|sixel|blocks", Terminal,
     "how the terminal draws: as it answers when asked at start (the default; half blocks in "
     "tmux or screen), kitty graphics, sixels or half blocks",
     CheckChoice<GraphicsChoices>},
    {"--colors", "", "truecolor|256", Terminal,
     "the half blocks in 24-bit colours (the default) or the xterm 256-colour cube and greys",
     CheckChoice<ColorChoices>},
    {"--headless", "", "", Recordings,
     "run without a display or a terminal: frames stay in memory, unpaced", nullptr},
    {"--record", "", "FILE", Recordings,
     "record every frame to FILE.idx, FILE.gif, FILE.rgb, FILE.mp4, FILE.webm or FILE.mkv, or "
     "with - as raw video (rgb24) to standard output",
     CheckRecording},
    {"--video-fps", "", "60|50|30", Recordings,
     "an MP4, WebM or MKV at 60, 50 or 30 frames per second instead of every frame at 70",
     CheckVideoRate, "--record"},
    {"--screenshot", "", "FILE", Recordings, "save the last frame as FILE.png", CheckScreenshot},
    {"--scale", "", "N", Recordings,
     "screenshots (--screenshot, F12) at 320N x 240N, the monitor's 4:3 shape, and GIFs in N x "
     "N blocks, N from 1 to 10 (without it, 320x200)",
     CheckWholeNumber<1, MaxScreenshotScale>},
    {"--help", "-h", "", Program, "show this help and end", nullptr},
    {"--version", "-V", "", Program, "show the version and end", nullptr},
});

// Lines of two columns in --help; a key, status or example with no group of its own is
// Program's.
struct HelpRow {
  // Group picks the section the line is printed in. Left is never wrapped, while Right is broken
  // to fit its column.
  OptionGroup Group;
  std::string_view Left;
  std::string_view Right;
};

// HelpText prints these under "Keys:" for the Window and Terminal groups only, so a row of another
// group would not appear.
constexpr std::array<HelpRow, 6> Keys{{
    {Window, "any other key",
     "ends the show at the end of the frame, as closing the window does; modifiers and lock "
     "keys alone do nothing"},
    {Window, "Ctrl+C, Pause", "the break request: the first closing line, then ^C, status 255"},
    {Window, "Alt+Enter, F11", "full screen on and off"},
    {Window, "F12",
     "save the frame shown as kepl-seed-S-frame-N.png in the current directory, never over "
     "another file"},
    {Terminal, "any other key", "ends the show, Ctrl-Z too"},
    {Terminal, "Ctrl-C", "the break request, as in the window"},
}};

// Rows have to be Program's, the one group HelpText asks for when it prints them.
constexpr std::array<HelpRow, 7> ExitStatuses{{
    {Program, "0", "a normal run"},
    {Program, "255", "after a break request"},
    {Program, "2-5, 100, 150-162, 203",
     "a failure report, the line \"Runtime error NNN at SSSS:OOOO.\" on standard output"},
    {Program, "64", "a wrong option or value"},
    {Program, "69",
     "nothing can show the picture: no display and no terminal, or a terminal that cannot move "
     "its cursor; or a video's encoder (ffmpeg) is not installed"},
    {Program, "74", "a recording or standard output could not be written"},
    {Program, "129, 143", "SIGHUP or SIGTERM ended the run"},
}};

constexpr std::array<HelpRow, 3> Examples{{
    {Program, "kepl", "the show in a window, or in this terminal where there is no display"},
    {Program, "kepl --headless --frames 1016 --record show.gif",
     "one pass of the scroller as a GIF"},
    {Program, "kepl --seed 7 --frames 700 --hold",
     "the show of seed 7 to frame 700, held there until a key"},
}};

constexpr size_t HelpWidth = 80;
// Counted from 0, this is where the right column starts, which leaves 80 - 26 = 54 characters for
// its text.
constexpr size_t RightColumn = 26;

// `text` in lines of at most HelpWidth, the first going on from `line`, the others indented
// to RightColumn.
void AppendWrapped(std::string& out, std::string line, std::string_view text) {
  // The text must not be empty: the loop would then not run, and what `line` already holds would
  // be lost.
  size_t at = 0;
  while (at < text.size()) {
    size_t end = std::min(text.size(), at + (HelpWidth - RightColumn));
    if (end < text.size()) {
      // The search starts at `end` itself, so 54 characters followed by a space stay whole on one
      // line.
      const size_t space = text.rfind(' ', end);
      // A space must lie beyond `at` for the line to make progress. A word longer than 54
      // characters has none and is cut at the width.
      if (space != std::string_view::npos && space > at) end = space;
    }
    line += text.substr(at, end - at);
    out += line + "\n";
    line.assign(RightColumn, ' ');
    // Skips the one space the line was broken at; after a cut inside a word there is nothing to
    // skip.
    at = end + (end < text.size() && text[end] == ' ' ? 1 : 0);
  }
}

void AppendRow(std::string& out, std::string left, std::string_view right) {
  left.insert(0, "  ");
  // Keeps at least two spaces between the columns. "--colors truecolor|256" is 24 characters with
  // its indent and just fits; "--graphics auto|kitty|sixel|blocks" is 36, so it gets a line of its
  // own and the help starts on the next.
  if (left.size() + 1 >= RightColumn) {
    out += left + "\n";
    left.clear();
  }
  left.resize(RightColumn, ' ');
  AppendWrapped(out, left, right);
}

template <size_t N>
void AppendRows(std::string& out, const std::array<HelpRow, N>& rows, OptionGroup group) {
  for (const HelpRow& row : rows) {
    if (row.Group == group) AppendRow(out, std::string(row.Left), row.Right);
  }
}

// The left column of an option's row, such as "-h, --help" or "--seed N".
std::string NameAndValue(const OptionInfo& option) {
  std::string text;
  if (!option.Short.empty()) text = std::string(option.Short) + ", ";
  text += option.Name;
  if (!option.Value.empty()) text += " " + std::string(option.Value);
  return text;
}

// The edit distance with transpositions (optimal string alignment).
size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i characters of a and the first j of b, hence the
  // extra row and column for the empty prefixes.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  // Against an empty prefix the distance is the length: every character is deleted, or in the next
  // line inserted.
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two neighbours swapped count as one slip, not two: "sede" is 1 away from "seed".
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

std::string_view WithoutDashes(std::string_view word) {
  // A word of dashes alone has no other character, so the search gives npos; the minimum turns
  // that into the size and the result is empty, where substr would otherwise throw.
  return word.substr(std::min(word.find_first_not_of('-'), word.size()));
}

// The refusal of a word that names no option, with the nearest option's name when it is near:
// a slip of one letter in a short word, of two in a longer one.
std::string UnknownOption(std::string_view word) {
  const std::string_view bare = WithoutDashes(word);
  const OptionInfo* nearest = nullptr;
  // One more than the slips allowed, because the comparison below is strict. For --sed the limit
  // is 2, and "seed" at distance 1 is suggested.
  size_t best = bare.size() < 5 ? 2 : 3;
  for (const OptionInfo& option : Table) {
    const size_t distance = EditDistance(bare, WithoutDashes(option.Name));
    if (distance < best) {
      best = distance;
      nearest = &option;
    }
  }
  const std::string refusal = "no option " + std::string(word);
  if (!nearest) return refusal + "; kepl --help lists them";
  return refusal + "; did you mean " + std::string(nearest->Name) + "?";
}

// Looks for an exact long or short name and returns a pointer into Table, or null. As each option
// has one address, callers can compare pointers to tell whether two spellings mean the same
// option.
const OptionInfo* Find(std::string_view name) {
  const auto found = std::find_if(Table.begin(), Table.end(), [name](const OptionInfo& option) {
    return option.Name == name || (!option.Short.empty() && option.Short == name);
  });
  return found == Table.end() ? nullptr : &*found;
}

CommandLineEnd Refusal(const std::string& line) { return {UsageStatus, "kepl: " + line + "\n"}; }

// CLI11's Transformer takes the words as a map from strings. Words outside it never get that far,
// as CheckChoice has refused them.
template <typename Enum, size_t N>
std::map<std::string, Enum> ChoiceMap(const Choices<Enum, N>& list) {
  std::map<std::string, Enum> map;
  for (const auto& [name, value] : list) map.emplace(name, value);
  return map;
}

// The refusal of the first option given (in the order given) that lacks the option it needs or
// meets the one it contradicts; empty when there is none.
std::string Relations(const std::vector<const OptionInfo*>& given) {
  // Compares long names, which is enough for options given in short form too, because `given`
  // holds rows and not the words typed.
  const auto isGiven = [&given](std::string_view name) {
    return std::any_of(given.begin(), given.end(),
                       [name](const OptionInfo* option) { return option->Name == name; });
  };
  for (const OptionInfo* option : given) {
    const std::string name(option->Name);
    if (!option->Needs.empty() && !isGiven(option->Needs)) {
      return name + " needs " + std::string(option->Needs);
    }
    // An exclusion stands in one row of the pair but works in either order: with --unlimited --fps
    // 30, the --fps row refuses with "--fps cannot go with --unlimited".
    if (!option->Excludes.empty() && isGiven(option->Excludes)) {
      return name + " cannot go with " + std::string(option->Excludes);
    }
  }
  return "";
}

// The options as CLI11 sees them once every argument is checked: it stores the values.
void Bind(CLI::App& app, Options& options) {
  // Without arguments this removes CLI11's own help option. --help and --version are not bound at
  // all, as ReadCommandLine ends on them before the parse.
  app.set_help_flag();
  app.add_flag("--headless", options.Headless);
  app.add_flag("--unlimited", options.Unlimited);
  app.add_flag("--stats", options.Stats);
  app.add_option("--seed", options.Seed);
  app.add_option("--frames", options.Frames);
  app.add_option("--record", options.Record);
  app.add_option("--screenshot", options.Screenshot);
  app.add_option("--scale", options.Scale);
  app.add_option("--video-fps", options.VideoFps);
  app.add_option("--font", options.Font);
  app.add_flag("--hold", options.Hold);
  app.add_option("--fps", options.Fps);
  app.add_flag("--terminal", options.Terminal);
  // The transformer replaces the word with its value before CLI11 converts it to the field's type.
  app.add_option("--colors", options.Colors)->transform(CLI::Transformer(ChoiceMap(ColorChoices)));
  app.add_option("--graphics", options.GraphicsMode)
      ->transform(CLI::Transformer(ChoiceMap(GraphicsChoices)));
  app.add_option("--aspect", options.Shape)->transform(CLI::Transformer(ChoiceMap(AspectChoices)));
  app.add_flag("--integer-scale", options.IntegerScale);
  app.add_flag("--fullscreen", options.Fullscreen);
  app.add_option("--vsync", options.Vsync)->transform(CLI::Transformer(ChoiceMap(VsyncChoices)));
  app.add_flag("--root", options.Root);
  app.add_option("--message", options.Message);
  app.add_option("--message-file", options.MessageFile);
  app.add_option("--closing", options.Closing);
  app.add_option("--logo", options.Logo);
  app.add_option("--logo-file", options.LogoFile);
  app.add_flag("--print-logo", options.PrintLogo);
}

}  // namespace

// A view of the constant table, valid for the whole run.
std::span<const OptionInfo> OptionTable() { return Table; }

// The switch covers the groups without a default, so a compiler can warn about a new one that
// lacks a title.
std::string_view GroupTitle(OptionGroup group) {
  switch (group) {
    case Show: return "The show";
    case Window: return "The window";
    case Terminal: return "The terminal";
    case Recordings: return "Recordings";
    case Program: return "Help and version";
  }
  return "";
}

std::string HelpText() {
  std::string out =
      "Usage: kepl [OPTION]...\n\n"
      "A small loader show, exact to the bit: a logo turning in perspective, 100 stars,\n"
      "a palette fading at random and a one-line scroller, 320x200 in 256 colours. It\n"
      "runs in a window where there is a display, else in this terminal; a key ends it,\n"
      "and four closing lines follow on standard output.\n";
  // This list sets the order of the sections. A group left out of it would have its options
  // accepted but not shown in the help.
  for (const OptionGroup group : {Show, Window, Terminal, Recordings, Program}) {
    out += "\n" + std::string(GroupTitle(group)) + ":\n";
    for (const OptionInfo& option : Table) {
      if (option.Group == group) AppendRow(out, NameAndValue(option), option.Help);
    }
    if (group == Window || group == Terminal) {
      out += "  Keys:\n";
      AppendRows(out, Keys, group);
    }
  }
  out += "\nExit status:\n";
  AppendRows(out, ExitStatuses, Program);
  out += "\nExamples:\n";
  // The commands are too long for the left column, so each stands on a line of its own, with its
  // description always starting on the next.
  for (const HelpRow& example : Examples) {
    out += "  " + std::string(example.Left) + "\n";
    AppendWrapped(out, std::string(RightColumn, ' '), example.Right);
  }
  return out;
}

std::optional<CommandLineEnd> ReadCommandLine(std::span<const char* const> args,
                                              Options& options) {
  // Each option once, in the form --name or --name=value, for CLI11 (which takes them last
  // first).
  std::vector<std::string> checked;
  // In the order typed, which decides the refusal Relations reports first.
  std::vector<const OptionInfo*> given;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // The size test catches an empty argument and a lone dash, which is valid only as the value of
    // --record.
    if (arg.size() < 2 || arg[0] != '-' || arg == "--") {
      return Refusal("'" + std::string(arg) + "' is no option: kepl takes options alone");
    }
    // Only the first = separates, so a value may contain more of them. Without one, find gives
    // npos and the substr below takes the whole argument.
    const size_t equals = arg.find('=');
    const OptionInfo* option = Find(arg.substr(0, equals));
    if (!option) return Refusal(UnknownOption(arg.substr(0, equals)));
    const std::string name(option->Name);
    if (std::find(given.begin(), given.end(), option) != given.end()) {
      return Refusal(name + " is given twice");
    }
    given.push_back(option);
    if (option->Value.empty()) {
      if (equals != std::string_view::npos) return Refusal(name + " takes no value");
      // Ends at once: arguments before --help have been checked, those after it are never read,
      // and Relations is not asked. The row's long name is compared, so -h arrives here too.
      if (name == "--help") return CommandLineEnd{0, HelpText()};
      if (name == "--version") return CommandLineEnd{0, "kepl " KEPL_VERSION "\n"};
      checked.push_back(name);
      continue;
    }
    std::string value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is the value whatever it looks like. That lets "--record -" work, and it
      // also means that --message --stats takes "--stats" as the text.
      value = args[++i];
    } else {
      // With no value to check, the check is given an empty one to get its description: a final
      // --seed is refused with "--seed needs N, a whole number from 0 to 4294967295".
      std::string empty;
      return Refusal(name + " needs " + std::string(option->Value) + ", " + option->Check(empty));
    }
    // The check may rewrite the value, so what is passed on below is its version and not the text
    // typed.
    if (const std::string takes = option->Check(value); !takes.empty()) {
      return Refusal(name + " takes " + takes + ", not '" + value + "'");
    }
    // Joined by = so that a value starting with a dash cannot be taken for an option of its own.
    checked.push_back(name + "=" + value);
  }
  // Has to come before the parse: it also guarantees that --video-fps has its --record, which the
  // test after the parse dereferences.
  if (const std::string refusal = Relations(given); !refusal.empty()) return Refusal(refusal);
  CLI::App app;
  Bind(app, options);
  std::reverse(checked.begin(), checked.end());
  app.parse(checked);  // cannot fail: every argument is a known option with a good value
  // Relations sees only which options were given, not their values, so the kind of file is tested
  // here. By now options has been filled in, even when this refuses.
  if (options.VideoFps && !IsVideo(*RecordingKindOf(*options.Record))) {
    return Refusal("--video-fps needs a video: --record FILE.mp4, FILE.webm or FILE.mkv");
  }
  return std::nullopt;
}

// Without a value the caller goes on to the show; with one, the text is already written and the
// value is the exit status. Help and version go to standard output, refusals to standard error.
std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options) {
  const std::optional<CommandLineEnd> end =
      ReadCommandLine(std::span(argv, size_t(argc)).subspan(argc > 0 ? 1 : 0), options);
  if (!end) return std::nullopt;
  std::fputs(end->Text.c_str(), end->Status == 0 ? stdout : stderr);
  return end->Status;
}

}  // namespace kepl
