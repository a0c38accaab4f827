#include "cli/help.h"

#include <algorithm>

#include "platform/exit_status.h"

namespace kepl {
namespace {

using enum OptionGroup;

struct KeyRow {
  OptionGroup Group;
  std::string_view Left;
  std::string_view Right;
};

constexpr std::array<KeyRow, 7> Keys{{
    {Window, "any other key",
     "ends the show at the end of the frame, as closing the window does; modifiers and lock "
     "keys alone do nothing"},
    {Window, "Ctrl+C, Pause", "the break request: the first closing line, then ^C, status 255"},
    {Window, "Alt+Enter, F11", "full screen on and off"},
    {Window, "F12",
     "save the frame shown as kepl-seed-S-frame-N.png in the current directory, never over "
     "another file"},
    {Terminal, "any other key", "ends the show"},
    {Terminal, "Ctrl-C", "the break request, as in the window"},
    {Terminal, "Ctrl-Z", "stops the show and gives the terminal back; fg goes on with it"},
}};

constexpr std::array<KeyRow, 3> Examples{{
    {Program, "kepl", "the show in a window, or in this terminal where there is no display"},
    {Program, GifExample.Command, GifExample.Does},
    {Program, "kepl --seed 7 --duration 10 --hold",
     "the show of seed 7 to its 700th frame, held there until a key"},
}};

constexpr size_t HelpWidth = 80;
constexpr size_t RightColumn = 26;

// `text` in lines of at most HelpWidth, the first going on from `line`, the others indented
// to RightColumn.
void AppendWrapped(std::string& out, std::string line, std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = std::min(text.size(), at + (HelpWidth - RightColumn));
    if (end < text.size()) {
      const size_t space = text.rfind(' ', end);
      if (space != std::string_view::npos && space > at) end = space;
    }
    line += text.substr(at, end - at);
    out += line + "\n";
    line.assign(RightColumn, ' ');
    at = end + (end < text.size() && text[end] == ' ' ? 1 : 0);
  }
}

void AppendRow(std::string& out, std::string left, std::string_view right) {
  left.insert(0, "  ");
  if (left.size() + 1 >= RightColumn) {
    out += left + "\n";
    left.clear();
  }
  left.resize(RightColumn, ' ');
  AppendWrapped(out, left, right);
}

std::string NameAndValue(const OptionInfo& option) {
  std::string text;
  if (!option.Short.empty()) text = std::string(option.Short) + ", ";
  text += option.Name;
  if (const std::string value = ValueName(option); !value.empty()) text += " " + value;
  return text;
}

}  // namespace

std::string NeedsText(const OptionInfo& option) {
  std::string text;
  if (!option.Needs.Empty()) text = "needs " + NamesListed(option.Needs);
  // An option that asks for a frontend cannot go with the others' flags either.
  OptionSet excludes = option.Excludes;
  if (const FrontendRow* asks = RowAskedBy(option.Id)) {
    for (const FrontendRow& row : FrontendTable()) {
      if (&row != asks) excludes.Add(row.Flag);
    }
  }
  if (!excludes.Empty()) {
    text += (text.empty() ? "" : "; ") + std::string("cannot go with ") + NamesListed(excludes);
  }
  return text;
}

std::vector<HelpRow> ExitStatusRows() {
  const auto status = [](int value) { return std::to_string(value); };
  return {
      {status(SuccessStatus), "a normal run"},
      {status(BreakStatus), "after a break request"},
      {"2-5, 100, 150-162, 203",
       "a failure report, the line \"Runtime error NNN at SSSS:OOOO.\" on standard output",
       "the font does not exist (2), a part of its path is missing (3), no file handle is left "
       "(4), access is denied (5), the font is shorter than 2048 bytes (100), a device error "
       "(150 and up), no memory for the picture (203)"},
      {status(UsageStatus), "a wrong option or value, or one the run cannot apply"},
      {status(UnavailableStatus),
       "nothing can show the picture: no display and no terminal, or a terminal that cannot "
       "move its cursor; or the display or the window drawn on went away; or a part of kepl is "
       "not installed, or in a place other users may write; or a video's encoder (ffmpeg) is not "
       "installed or does not answer"},
      {status(OutputErrorStatus), "a recording or standard output could not be written"},
      {"SIGTERM, SIGHUP",
       "ended by that signal (and by any other that ends a run), the recordings finished",
       "SIGTERM, SIGHUP and the other signals that stop a run end it by that same signal once "
       "the recordings are finished, not with a status: a shell shows 128 plus its number"},
  };
}

std::string HelpText() {
  std::string out =
      "Usage: kepl [OPTION]...\n\n"
      "A small loader show, exact to the bit: a logo turning in perspective, 100 stars,\n"
      "a palette fading at random and a one-line scroller, 320x200 in 256 colours. It\n"
      "runs in a window where there is a display, else in this terminal; a key ends it,\n"
      "and four closing lines follow on standard output. A value follows its option or\n"
      "an = sign; an option given again takes the last value.\n";
  for (const OptionGroup group : {Show, Window, Terminal, Recordings, Program}) {
    out += "\n" + std::string(GroupTitle(group)) + ":\n";
    for (const OptionInfo& option : OptionTable()) {
      if (option.Group == group) AppendRow(out, NameAndValue(option), HelpLine(option));
    }
    if (group == Window || group == Terminal) {
      out += "  Keys:\n";
      for (const KeyRow& key : Keys) {
        if (key.Group == group) AppendRow(out, std::string(key.Left), key.Right);
      }
    }
  }
  out += "\nExit status:\n";
  for (const HelpRow& row : ExitStatusRows()) AppendRow(out, row.Left, row.Right);
  out += "\nExamples:\n";
  for (const KeyRow& example : Examples) {
    out += "  " + std::string(example.Left) + "\n";
    AppendWrapped(out, std::string(RightColumn, ' '), example.Right);
  }
  return out;
}

}  // namespace kepl
