/*
 * Builds the text that --help prints, and the rows of keys, exit statuses and examples that go
 * into it. HelpText walks the option groups in a fixed order, picks each group's rows out of
 * OptionTable and hands name and text to AppendRow, which lays out the left column and leaves the
 * wrapping to AppendWrapped. Both only append to the string they are given, so the order of the
 * calls is the order on the page. Key and example texts go through WithFacts before they are laid
 * out, because filling a placeholder changes the length that wrapping counts. Nothing is kept
 * between calls.
 */
#include "cli/help.h"

#include <algorithm>
#include <array>

#include "platform/exit_status.h"
#include "platform/failure.h"

namespace kepl {
namespace {

using enum OptionGroup;

// HelpText prints keys only under the Window and Terminal groups, so a row with another group
// would not show in --help. It prints Does and leaves out More.
constexpr auto Keys = std::to_array<KeyRow>({
    {Window, "Ctrl+C, Pause", "the break request: the first closing line, then ^C, status 255"},
    {Window, "Alt+Enter, F11", "full screen on and off"},
    {Window, "F12",
     "save the frame shown as {named screenshot} in the current directory, never over another "
     "file",
     "--seed S --frames N --screenshot {stills} makes it again; when the name is taken, "
     "{named copy}, and so on."},
    {Window, "any other key",
     "ends the show at the end of the frame, as closing the window does; modifiers and lock "
     "keys alone do nothing"},
    {Terminal, "Ctrl-C", "the break request, as in the window"},
    {Terminal, "Ctrl-Z", "stops the show and gives the terminal back; fg goes on with it",
     "The show goes on from the frame where it stopped."},
    {Terminal, "any other key", "ends the show"},
});

// The last field, where given, is InHelp: the two rows with false are skipped by
// ExampleRows(true), so --help shows three of the five. Commands are filled by WithFacts as well,
// so {fps} in the ffmpeg lines becomes the show's rate.
constexpr auto Examples = std::to_array<Example>({
    {"kepl", "the show in a window, or in this terminal where there is no display"},
    GifExample,
    {"kepl --seed 7 --duration 10 --hold",
     "the show of seed 7 to its {10 s}th frame, held there until a key"},
    {"kepl --headless --seed 1 --duration 10 --video-fps 60 --record show.mp4",
     "a video to share: the first ten seconds at 60 frames per second, in the monitor's 4:3 "
     "shape",
     false},
    // Lines that fit the manual page's example at eighty columns.
    {"kepl --headless --seed 1 --frames 1016 --record - |\n"
     "  ffmpeg -f rawvideo -pixel_format rgb24 -video_size 320x200 \\\n"
     "    -framerate {fps} -i - \\\n"
     "    -vf scale=1600:1200:flags=neighbor:out_color_matrix=bt709 \\\n"
     "    -pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 \\\n"
     "    -color_trc bt709 -c:v libx264 -crf 16 -movflags +faststart \\\n"
     "    show.mp4",
     "any other format or settings, with ffmpeg reading the raw stream: here the same "
     "1600x1200 picture as H.264 in MP4",
     false},
});

// The right column is left with 80 - 26 = 54 characters a line. Lengths are counted in bytes, so
// text outside ASCII would break early.
constexpr size_t HelpWidth = 80;
constexpr size_t RightColumn = 26;

// `text` in lines of at most HelpWidth, the first going on from `line`, the others indented
// to RightColumn.
void AppendWrapped(std::string& out, std::string line, std::string_view text) {
  size_t at = 0;
  // An empty text never enters the loop, and then `line` is not written either.
  while (at < text.size()) {
    size_t end = std::min(text.size(), at + (HelpWidth - RightColumn));
    if (end < text.size()) {
      // The search starts at `end` itself, the character just past the line, so a word that ends
      // exactly at the 54th character still fits. With no space after `at`, `end` stays put and
      // the word is cut at 54 characters.
      const size_t space = text.rfind(' ', end);
      if (space != std::string_view::npos && space > at) end = space;
    }
    line += text.substr(at, end - at);
    out += line + "\n";
    line.assign(RightColumn, ' ');
    // The space the line broke at is dropped, or the next line would be indented one column too
    // far; a cut word has none to drop.
    at = end + (end < text.size() && text[end] == ' ' ? 1 : 0);
  }
}

void AppendRow(std::string& out, std::string left, std::string_view right) {
  left.insert(0, "  ");
  // At least two blanks stay between the columns: 22 characters and the indent make 24, padded to
  // 26, while 23 make 25, so that name gets a line of its own and its text starts on the next.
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
  // The value's name can be empty, and then no blank trails the option: "-h, --help", but "--vsync
  // on|off".
  if (const std::string value = ValueName(option); !value.empty()) text += " " + value;
  return text;
}

// The failure reports' numbers, those that follow on from each other as one range
// ("2-5, 100, 150-162, 203"), and what each cause is.
HelpRow FailureReportRow() {
  HelpRow row{"", "a failure report, the line \"Runtime error NNN at SSSS:OOOO.\" on standard "
                  "output"};
  const std::span<const FailureRow> causes = FailureRows();
  std::vector<std::string> ranges;
  // Each turn takes in rows for as long as the next Number follows the last Highest, then starts
  // again after them. This relies on the rows being in ascending order; a number out of order
  // would only open a range of its own.
  for (size_t first = 0, last = 0; first < causes.size(); first = ++last) {
    while (last + 1 < causes.size() && causes[last + 1].Number == causes[last].Highest + 1) ++last;
    const uint8_t lo = causes[first].Number, hi = causes[last].Highest;
    ranges.push_back(std::to_string(lo) + (lo == hi ? "" : "-" + std::to_string(hi)));
  }
  std::vector<std::string> told;
  for (const FailureRow& cause : causes) {
    told.push_back(WithFacts(cause.Told) + " (" + std::to_string(cause.Number) +
                   (cause.Number == cause.Highest ? "" : " and up") + ")");
  }
  // The separator is passed so that the last item is joined by a comma too, like the others.
  row.Left = Listed(ranges, ", ");
  row.More = Listed(told, ", ");
  return row;
}

}  // namespace

std::string NeedsText(const OptionInfo& option) {
  std::string text;
  if (!option.Needs.Empty()) text = "needs " + NamesListed(option.Needs);
  // An option that asks for a frontend cannot go with the others' flags either.
  OptionSet excludes = option.Excludes;
  // The other frontends' flags are added to a copy of the row's own set, where a flag that is
  // already in it counts once. Rows are told apart by address, so RowAskedBy has to point into
  // FrontendTable.
  if (const FrontendRow* asks = RowAskedBy(option.Id)) {
    for (const FrontendRow& row : FrontendTable()) {
      if (&row != asks) excludes.Add(row.Flag);
    }
  }
  if (!excludes.Empty()) {
    text += (text.empty() ? "" : "; ") + std::string("cannot go with ") + NamesListed(excludes);
  }
  if (!option.OnlyWith.Empty()) {
    text += (text.empty() ? "" : "; ") + std::string("goes only with ") +
            NamesListed(option.OnlyWith);
  }
  return text;
}

std::vector<HelpRow> ExitStatusRows() {
  const auto status = [](int value) { return std::to_string(value); };
  // The rows are printed in this order. The numbers come from the constants, so a changed status
  // shows here by itself, but its description has to be changed by hand.
  return {
      {status(SuccessStatus), "a normal run"},
      {status(BreakStatus), "after a break request"},
      FailureReportRow(),
      {status(UsageStatus),
       "a wrong option or value, or one the run cannot apply; a door's drop file that cannot be "
       "taken"},
      {status(UnavailableStatus),
       "nothing can show the picture: no display and no terminal, or a terminal that cannot "
       "move its cursor; or the display or the window drawn on went away; or a part of kepl is "
       "not installed, or in a place other users may write; or a video's encoder (ffmpeg) is not "
       "installed or does not answer; a door's caller on a serial line, or whose terminal takes "
       "plain text only"},
      {status(OutputErrorStatus),
       "a recording or standard output could not be written, or a door's caller hung up"},
      {"SIGTERM, SIGHUP",
       "ended by that signal (and by any other that ends a run), the recordings finished",
       "SIGTERM, SIGHUP and the other signals that stop a run end it by that same signal once "
       "the recordings are finished, not with a status: a shell shows 128 plus its number"},
  };
}

std::span<const KeyRow> KeyTable() { return Keys; }

std::vector<HelpRow> ExampleRows(bool forHelp) {
  std::vector<HelpRow> rows;
  for (const Example& example : Examples) {
    if (!forHelp || example.InHelp) {
      rows.push_back({WithFacts(example.Command), WithFacts(example.Does)});
    }
  }
  return rows;
}

std::string HelpText() {
  std::string out =
      "Usage: kepl [OPTION]...\n\n"
      "A small loader show, exact to the bit: a logo turning in perspective, 100 stars,\n"
      "a palette fading at random and a one-line scroller, 320x200 in 256 colours. It\n"
      "runs in a window where there is a display, else in this terminal; a key ends it,\n"
      "and four closing lines follow on standard output. A value follows its option or\n"
      "an = sign; an option given again takes the last value; a long option may be\n"
      "cut to a start that no other shares.\n";
  // A group missing from this list would drop its options from --help without any error, since
  // only rows whose Group matches are printed.
  for (const OptionGroup group : {Show, Window, Terminal, Board, Recordings, Program}) {
    out += "\n" + std::string(GroupTitle(group)) + ":\n";
    for (const OptionInfo& option : OptionTable()) {
      if (option.Group == group) AppendRow(out, NameAndValue(option), HelpLine(option));
    }
    if (group == Window || group == Terminal) {
      out += "  Keys:\n";
      for (const KeyRow& key : Keys) {
        if (key.Group == group) AppendRow(out, std::string(key.Keys), WithFacts(key.Does));
      }
    }
  }
  out += "\nExit status:\n";
  for (const HelpRow& row : ExitStatusRows()) AppendRow(out, row.Left, row.Right);
  out += "\nExamples:\n";
  for (const HelpRow& example : ExampleRows(true)) {
    // Commands are too long for the left column, so each has its own line and the description
    // starts below it at the right column.
    out += "  " + example.Left + "\n";
    AppendWrapped(out, std::string(RightColumn, ' '), example.Right);
  }
  return out;
}

}  // namespace kepl
