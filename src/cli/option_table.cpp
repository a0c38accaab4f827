/*
 * Describes the command line as constant data, one row an option: its name, how its value is read
 * and stored, its group and texts, the frontends it applies to and the options it needs or
 * excludes. Checks at compile time hold the rows to the order of the Option handles, which lets
 * RowOf find a row by index. The texts carry marks in braces instead of numbers and lists;
 * HelpLine and ManualLine fill in the row's own limits first and then, through WithFacts, the
 * facts common to all texts. The functions only read the table and keep no state.
 */
#include "cli/options.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "cli/help.h"
#include "cli/option_values.h"
#include "record/screenshot.h"
#include "scroller/own_text.h"
#include "scroller/scroller.h"

namespace kepl {
namespace {

using namespace values;

// The words are what the user types, and ValueName joins them in this order for the help:
// "truecolor|256|16". Reordering them changes the text, not the meaning, as each word carries its
// value.
constexpr Choices<ColorDepth, 3> ColorChoices{{{"truecolor", ColorDepth::TrueColor},
                                               {"256", ColorDepth::Palette256},
                                               {"16", ColorDepth::Ansi16}}};
constexpr Choices<Charset, 2> CharsetChoices{{{"cp437", Charset::Cp437},
                                              {"utf-8", Charset::Utf8}}};
constexpr Choices<Aspect, 2> AspectChoices{{{"4:3", Aspect::FourByThree},
                                            {"square", Aspect::Square}}};
// A choice of two words rather than a switch: presenting in step is the default, so the option has
// to be able to say off.
constexpr Choices<bool, 2> VsyncChoices{{{"on", true}, {"off", false}}};
// The help of --video-fps lists these through {choices}, as "60, 50 or 30", so a rate added here
// appears there too.
constexpr Choices<uint32_t, 3> VideoRates{{{"60", 60}, {"50", 50}, {"30", 30}}};

// The literals are joined by the compiler, so KEPL_VERSION has to be defined as a string literal,
// quotes included.
std::string VersionText() { return "kepl " KEPL_VERSION "\n"; }

// The seed's limit is that of 32 bits, so {range} in its help reads "0 to 4294967295". Frames may
// use all 64 bits, and start at 1 in their row, so --frames 0 is out of range.
constexpr uint64_t MaxSeed = std::numeric_limits<uint32_t>::max();
constexpr uint64_t MaxFrames = std::numeric_limits<uint64_t>::max();
// Sets of frontends for the rows' AppliesTo, joined with |. Paced leaves out the door and
// headless: --hold and --fps use it, and a door has --baud for its own pace.
constexpr Frontends Paced = Only(Frontend::Window) | Only(Frontend::Terminal);
constexpr Frontends InWindow = Only(Frontend::Window);
constexpr Frontends InTerminal = Only(Frontend::Terminal);
// The frontends that draw in character cells; --colors and --charset apply to both, while
// --graphics is for the terminal alone.
constexpr Frontends InCells = Only(Frontend::Terminal) | Only(Frontend::Door);
constexpr Frontends InDoor = Only(Frontend::Door);
// The slowest and the fastest lines a door keeps to.
constexpr uint64_t SlowestLine = 300, FastestLine = 100000000;

using enum OptionGroup;
using O = Options;
// A new row goes at the place of its handle in Option, or the build fails. Rows written without
// field names give handle, name, gist, short form, value, group and help in that order, the ""
// being the short form they do not have; an AppliesTo may follow, as in --integer-scale. Named
// fields have to keep the order in which the struct declares them. Numbers that the code also uses
// belong in the texts as marks such as {range} or {fps}, so that the help follows when a limit
// changes. Needs, Excludes and OnlyWith are also put into words by NeedsText.
constexpr auto Table = std::to_array<OptionInfo>({
    {.Id = Option::Seed,
     .Name = "--seed",
     .Gist = "the random generator's seed",
     .Value = Number<&O::Seed, 0, MaxSeed>,
     .Group = Show,
     .Help = "seed the random generator with N, {range}; without it, the time of day "
             "(--stats and the window's title tell which)",
     .Manual = "The names F12 gives its screenshots tell it too, so that --seed plays a run "
               "again."},
    {Option::Frames, "--frames", "end after frame N", "", Number<&O::Frames, 1, MaxFrames>,
     Show, "end the show after frame N, as a key pressed during it would: exactly N frames are "
     "shown"},
    {.Id = Option::Duration,
     .Name = "--duration",
     .Gist = "end after SECONDS of the show",
     .Value = {ValueKind::Text, "SECONDS", StoreDuration},
     .Group = Show,
     .Help = "end the show after the last frame presented within SECONDS (such as 10 or 2.5) at "
             "{fps} frames per second: floor(SECONDS x {fps}) frames, at least one; 10 is "
             "{10 s}",
     .Excludes = {Option::Frames}},
    {.Id = Option::Hold,
     .Name = "--hold",
     .Gist = "keep the last frame until a key",
     .Value = Switch<&O::Hold>,
     .Group = Show,
     .Help = "with --frames or --duration: the last frame stays on screen until a key is pressed",
     .AppliesTo = Paced,
     .Applies = "holds a frame in a window or a terminal",
     .Needs = {Option::Frames, Option::Duration}},
    {.Id = Option::Fps,
     .Name = "--fps",
     .Gist = "frames shown per second",
     .Value = Number<&O::Fps, 1, 1000>,
     .Group = Show,
     .Help = "show N frames per second, {range}, in a window or this terminal (default {fps})",
     .AppliesTo = Paced,
     .Applies = "paces a window or a terminal",
     .Excludes = {Option::Unlimited}},
    {Option::Unlimited, "--unlimited", "frames as fast as they are made", "",
     Switch<&O::Unlimited>, Show, "no pacing: frames as fast as the machine can make them"},
    {Option::Font, "--font", "the font file", "", {ValueKind::File, "PATH", StoreFont}, Show,
     "read the font from PATH and nowhere else"},
    {.Id = Option::Stats,
     .Name = "--stats",
     .Gist = "the run's timing at the end",
     .Value = Switch<&O::Stats>,
     .Group = Show,
     .Help = "at the end, the seed, frames per second and time per frame on standard error",
     .Manual = "In a window also the frames shown and left out and the spread of the intervals "
               "between presents."},
    {Option::Message, "--message", "the scroller's text", "",
     {ValueKind::Text, "TEXT", StoreText<&O::Message, AText>}, Show,
     "the scroller's text: {message} characters that code page 437 has, given in UTF-8"},
    {.Id = Option::MessageFile,
     .Name = "--message-file",
     .Gist = "the scroller's text from a file",
     .Value = {ValueKind::File, "FILE", StoreText<&O::MessageFile, AFile>},
     .Group = Show,
     .Help = "the scroller's text from FILE, in UTF-8; a final line break is left out",
     .Excludes = {Option::Message}},
    {Option::Closing, "--closing", "the closing lines from a file", "",
     {ValueKind::File, "FILE", StoreText<&O::Closing, AFile>}, Show,
     "the closing lines from FILE, in UTF-8: at most {closing lines} lines of at most "
     "{closing width} characters"},
    {Option::Logo, "--logo", "the turning word", "",
     {ValueKind::Text, "WORD", StoreText<&O::Logo, AWord>}, Show,
     "the turning word in block letters: A to Z, 0 to 9, space, -, . and !"},
    {.Id = Option::LogoFile,
     .Name = "--logo-file",
     .Gist = "the turning model from a file",
     .Value = {ValueKind::File, "FILE", StoreText<&O::LogoFile, AFile>},
     .Group = Show,
     .Help = "the turning model from FILE: one face a line, four X,Y corners (as --print-logo "
             "writes)",
     .Excludes = {Option::Logo}},
    {.Id = Option::PrintLogo,
     .Name = "--print-logo",
     .Gist = "write the turning model and end",
     .Value = Switch<&O::PrintLogo>,
     .Group = Show,
     .Help = "write the model the show would turn (the built-in one, --logo's or --logo-file's) "
             "to standard output and end",
     .OnlyWith = {Option::Logo, Option::LogoFile}},  // it ends before the show
    {.Id = Option::Aspect,
     .Name = "--aspect",
     .Gist = "the picture's shape",
     .Value = Choice<&O::Shape, AspectChoices>,
     .Group = Window,
     .Help = "the picture in the monitor's 4:3 shape (the default) or with square pixels "
             "(16:10); with --scale, GIFs and screenshots too",
     .AppliesTo = InWindow,
     .Applies = "shapes the window and, with --scale, GIFs and screenshots",
     .Rule = AspectRule},
    {Option::IntegerScale, "--integer-scale", "the picture at whole multiples only", "",
     Switch<&O::IntegerScale>, Window,
     "the picture only at whole multiples of 320x240 (320x200 when square)", InWindow},
    {.Id = Option::Crt,
     .Name = "--crt",
     .Gist = "the picture as the monitor drew it",
     .Value = Switch<&O::Crt>,
     .Group = Window,
     .Help = "the picture as the monitor drew it: each line a beam, dark between the lines, "
             "through an aperture grille of red, green and blue columns, as bright as the sharp "
             "picture; in the window, F12's screenshots, --screenshot and {crt}",
     .AppliesTo = InWindow,
     .Applies = "draws the window, screenshots and {crt}",
     .Rule = CrtRule,
     .Manual = "The beam is drawn across each line's rows at the size the picture is shown, so "
               "every line is as bright and as thick as the next at any size; below {crt rows} "
               "rows (3 a line) the picture stays sharp, and standard error says so once. It is "
               "refused beside a GIF (256 colours cannot hold the grille), the other recordings "
               "(the exact frames), and in the terminal or a door (cells cannot)."},
    {Option::Fullscreen, "--fullscreen", "start in full screen", "", Switch<&O::Fullscreen>,
     Window, "start in desktop full screen", InWindow},
    {.Id = Option::Vsync,
     .Name = "--vsync",
     .Gist = "present in step with the display",
     .Value = Choice<&O::Vsync, VsyncChoices>,
     .Group = Window,
     .Help = "present in step with the display (on, the default) or each frame as soon as it is "
             "drawn",
     .AppliesTo = InWindow,
     .Excludes = {Option::Unlimited}},
    {Option::Window, "--window", "draw in a window of its own", "", Flag, Window,
     "draw the show in a window of its own, as it does by default where there is a display"},
    {.Id = Option::Root,
     .Name = "--root",
     .Gist = "screensaver on the root window",
     .Value = Switch<&O::Root>,
     .Group = Window,
     .Help = "be a screensaver: draw on the root window, or on the one XSCREENSAVER_WINDOW names",
     .AppliesTo = InWindow,
     .Excludes = {Option::Fullscreen, Option::Window}},
    {.Id = Option::WindowId,
     .Name = "--window-id",
     .Gist = "screensaver on the X window ID",
     .Value = {ValueKind::Text, "ID", StoreWindowId},
     .Group = Window,
     .Help = "be a screensaver on the X window ID (decimal, or hexadecimal after 0x), as the "
             "screensaver's settings ask for a preview; it goes before XSCREENSAVER_WINDOW",
     .AppliesTo = InWindow,
     .Excludes = {Option::Fullscreen, Option::Window}},
    {.Id = Option::Display,
     .Name = "--display",
     .Gist = "the X display to draw on",
     .Value = {ValueKind::Text, "NAME", StoreDisplay},
     .Group = Window,
     .Help = "the X display to draw on (such as :0), in place of DISPLAY",
     .AppliesTo = InWindow},
    {Option::Terminal, "--terminal", "draw in this terminal", "", Flag, Terminal,
     "draw the show in this terminal, even where there is a display"},
    {.Id = Option::Graphics,
     .Name = "--graphics",
     .Gist = "how the terminal draws",
     .Value = {ValueKind::Choice, {}, StoreGraphics, GraphicsWords},
     .Group = Terminal,
     .Help = "how the terminal draws: as it answers when asked at start (the default; half "
             "blocks in tmux or screen), {modes}",
     .AppliesTo = InTerminal,
     .Manual = "The terminal is asked once, within 100 ms; {preference}, two picture rows per "
               "cell."},
    {.Id = Option::Colors,
     .Name = "--colors",
     .Gist = "the half blocks' colours",
     .Value = Choice<&O::Colors, ColorChoices>,
     .Group = Terminal,
     .Help = "the half blocks in 24-bit colours (the terminal's default), the xterm 256-colour "
             "cube and greys, or the 16 ANSI colours with shades (a door's default unless its "
             "caller answers as CTerm)",
     .AppliesTo = InCells,
     .Applies = "colours a terminal's or a door's half blocks",
     .Rule = ColorsRule},
    {.Id = Option::Charset,
     .Name = "--charset",
     .Gist = "the letters' code page",
     .Value = Choice<&O::Letters, CharsetChoices>,
     .Group = Terminal,
     .Help = "the half blocks and closing lines in code page 437, as boards' terminals take them, "
             "or UTF-8; without it, code page 437 in a door or for a terminal that answers as "
             "CTerm, else UTF-8",
     .AppliesTo = InCells,
     .Applies = "writes a terminal's or a door's letters"},
    {.Id = Option::Door,
     .Name = "--door",
     .Gist = "be a board's door",
     .Value = {ValueKind::File, "FILE|stdio", StoreDoor},
     .Group = Board,
     .Help = "be a board's door: the caller as the drop file FILE names them (DOOR32.SYS, "
             "DOOR.SYS or DORINFO1.DEF, by name in any case), or on standard input and output "
             "with stdio; an 80x25 screen (or the drop file's page length)",
     .Manual = "The caller's terminal is asked its device attributes once, within 100 ms; a "
               "CTerm's answer gets 24-bit colours, any other or none the 16. Telnet's commands "
               "from the caller are never keys, a window size among them resizes the screen, and "
               "a byte 255 sent is doubled. A key from the caller ends the show and the closing "
               "lines follow, in code page 437 with CR LF; a caller who hangs up ends kepl within "
               "a second with status 74."},
    {.Id = Option::Baud,
     .Name = "--baud",
     .Gist = "the line's speed",
     .Value = Number<&O::Baud, SlowestLine, FastestLine>,
     .Group = Board,
     .Help = "keep to a line of N bits a second, {range}: at most N/10 bytes a second go to the "
             "caller, whole frames left out to keep the show's time; an ANSImation (--record "
             "FILE.ans) holds the frames such a line carries (default 115200)",
     .AppliesTo = InDoor,
     .Applies = "paces a door's line",
     .Rule = BaudRule},
    {Option::Headless, "--headless", "run without showing the show", "", Flag, Recordings,
     "run without a display or a terminal: frames stay in memory, unpaced"},
    {.Id = Option::Record,
     .Name = "--record",
     .Gist = "record every frame to FILE",
     .Value = {ValueKind::File, "FILE", StoreRecording, RecordingSuffixes},
     .Group = Recordings,
     .Help = "record every frame to {targets}, the suffix in any case; - is raw video (rgb24) "
             "to standard output",
     .Manual = "The videos are written by ffmpeg, which kepl runs itself; without it, one line "
               "names the package to install. Every output is written beside its target and put "
               "in place only when whole, with the replaced file's permission bits; a symbolic "
               "link is followed, and a FIFO or a device is written through in place."},
    {.Id = Option::VideoFps,
     .Name = "--video-fps",
     .Gist = "a video's frames per second",
     .Value = Choice<&O::VideoFps, VideoRates>,
     .Group = Recordings,
     .Help = "a video ({videos}) at {choices} frames per second instead of every frame at {fps}",
     .Needs = {Option::Record},
     .Manual = "Video frame k is presented frame floor(k x {fps} / F) + 1, F the rate."},
    {.Id = Option::Quality,
     .Name = "--quality",
     .Gist = "a lossy video's quality",
     .Value = Number<&O::Quality, 0, MaxVideoQuality>,
     .Group = Recordings,
     .Help = "a lossy video's ({lossy}) quality, {lowest} (the smallest file) to {highest} (the "
             "sharpest): the constant rate factor over the codec's range, {quality ranges}; "
             "without it {quality defaults}, equally sharp",
     .Needs = {Option::Record}},
    {Option::Screenshot, "--screenshot", "save the last frame as a picture", "",
     {ValueKind::File, "FILE", StoreScreenshot, ScreenshotSuffixes}, Recordings,
     "save the last frame as {stills}"},
    {.Id = Option::Scale,
     .Name = "--scale",
     .Gist = "the size of GIFs and screenshots",
     .Value = Number<&O::Scale, 1, MaxScreenshotScale>,
     .Group = Recordings,
     .Help = "GIFs and screenshots (--screenshot, F12) at 320N x 240N, the monitor's 4:3 shape, "
             "or 320N x 200N with --aspect square, N from {range} (without it, 320x200)",
     .AppliesTo = InWindow,
     .Applies = "sizes --screenshot, GIFs and the window's F12 screenshots",
     .Rule = ScaleRule},
    {.Id = Option::Help,
     .Name = "--help",
     .Gist = "show the help and end",
     .Short = "-h",
     .Group = Program,
     .Help = "show this help and end",
     .Ends = HelpText},
    {.Id = Option::Version,
     .Name = "--version",
     .Gist = "show the version and end",
     .Short = "-V",
     .Group = Program,
     .Help = "show the version and end",
     .Ends = VersionText},
});

// One row a handle, in the handles' order, so that a handle finds its row at once.
constexpr bool RowsInHandleOrder() {
  // A row left out in the middle, doubled or swapped shifts some Id away from its index and is
  // caught here.
  for (size_t i = 0; i < Table.size(); ++i) {
    if (size_t(Table[i].Id) != i) return false;
  }
  // Rows missing at the end pass the loop, as those before them still match. Without the row of
  // --version there would be 36 matching rows against a Count of 37.
  return Table.size() == size_t(Option::Count);
}
// RowOf indexes the table with no check of its own and rests on this. A new option needs its
// handle before Count and its row at the same place.
static_assert(RowsInHandleOrder(), "one row a handle of Option, in the same order");

// The shells' menus show a gist beside each option, in a column of its own.
constexpr bool EveryRowHasAGist() {
  // An empty gist or one of more than 40 bytes stops the build, so the column in the menus has a
  // known greatest width.
  return std::all_of(Table.begin(), Table.end(), [](const OptionInfo& row) {
    return !row.Gist.empty() && row.Gist.size() <= 40;
  });
}
static_assert(EveryRowHasAGist(), "a row without its few words, or with too many");

// Both ends are included and are written without digit grouping: --fps gives "1 to 1000", --baud
// "300 to 100000000".
std::string Range(uint64_t lo, uint64_t hi) {
  return std::to_string(lo) + " to " + std::to_string(hi);
}

// `text` with each placeholder replaced by the fact it stands for.
std::string Replaced(std::string_view text,
                     std::span<const std::pair<std::string_view, std::string>> fills) {
  std::string filled(text);
  // The marks are taken one after the other over the whole text, so a later mark is also replaced
  // inside what an earlier one put in, but not the other way round. A mark that no entry names
  // stays in the text with its braces, which is how a misspelt one shows. Marks must not be empty,
  // since an empty one would be found again without end.
  for (const auto& [mark, fill] : fills) {
    for (size_t at = filled.find(mark); at != std::string::npos; at = filled.find(mark, at)) {
      filled.replace(at, mark.size(), fill);
      // Goes on behind the text just put in. Searching from the same place again would never end
      // if a fill contained its own mark.
      at += fill.size();
    }
  }
  return filled;
}

// A row's own placeholders, then those of every text.
std::string Filled(std::string_view text, const OptionInfo& option) {
  // All fills are made for whatever row comes, whether its text uses them or not. That is why
  // Words is called only when the kind is a choice; other rows get an empty {choices}, and their
  // texts should not use it.
  const std::pair<std::string_view, std::string> fills[] = {
      {"{range}", Range(option.Value.Lo, option.Value.Hi)},
      {"{lowest}", std::to_string(option.Value.Lo)},
      {"{highest}", std::to_string(option.Value.Hi)},
      {"{choices}", option.Value.Kind == ValueKind::Choice ? Listed(option.Value.Words()) : ""},
  };
  // The row's marks have to be filled here, because WithFacts does not know the option and would
  // leave {range} standing. What they put in passes through WithFacts as well.
  return WithFacts(Replaced(text, fills));
}

}  // namespace

// `last` stands before the final word in place of the comma and brings its own blanks: a, b and c
// with " or " give "a, b or c", and two words give "a or b". One word stands alone, and no words
// give an empty text.
std::string Listed(const std::vector<std::string>& words, std::string_view last) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    // Nothing goes before the first word, a comma before each one in the middle, and `last` before
    // the final one. With two words the second is already the final one, so no comma appears.
    text += i == 0 ? "" : i + 1 < words.size() ? ", " : std::string(last);
    text += words[i];
  }
  return text;
}

// The names come in the table's order, whatever order the set was written in, since a set of bits
// keeps none: {Duration, Frames} also reads "--frames or --duration". An empty set gives an empty
// text, so NeedsText asks Empty first and does not write "needs" with nothing after it.
std::string NamesListed(OptionSet options) {
  std::vector<std::string> names;
  for (const OptionInfo& option : Table) {
    if (options.Has(option.Id)) names.emplace_back(option.Name);
  }
  return Listed(names);
}

// Given holds pointers to rows, which are compared by handle. An option that is in it twice makes
// no difference, and the search is as long as what was given, not as the table.
bool Options::Has(Option option) const {
  return std::any_of(Given.begin(), Given.end(),
                     [option](const OptionInfo* given) { return given->Id == option; });
}

// The table is a constant that lives as long as the program, so the span and pointers to its rows
// may be kept.
std::span<const OptionInfo> OptionTable() { return Table; }

// Takes the handle as the index, with no search. Option::Count is not an option and must not be
// passed: it would index one past the last row.
const OptionInfo& RowOf(Option option) { return Table[size_t(option)]; }

// A string of its own rather than the row's view, so that callers can add to it directly.
std::string NameOf(Option option) { return std::string(RowOf(option).Name); }

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// a group is added. HelpText needs the new group in its list as well.
std::string_view GroupTitle(OptionGroup group) {
  switch (group) {
    case Show: return "The show";
    case Window: return "The window";
    case Terminal: return "The terminal";
    case Board: return "On a board";
    case Recordings: return "Recordings";
    case Program: return "Help and version";
  }
  // Reached only by a value that is none of the enumerators; HelpText would then print a heading
  // with just its colon.
  return "";
}

std::string ValueName(const OptionInfo& option) {
  // Only a choice is shown by its words; other kinds show the name in their row, such as SECONDS
  // for --duration. The row of --graphics leaves that name empty, as its words come from a
  // function.
  if (option.Value.Kind != ValueKind::Choice) return std::string(option.Value.Shown);
  std::string text;
  // The bar goes before each word but the first, so --aspect reads "4:3|square" with none left at
  // the end.
  for (const std::string& word : option.Value.Words()) text += (text.empty() ? "" : "|") + word;
  return text;
}

std::string WithFacts(std::string_view text) {
  // The list must hold at least one way, because front() on an empty one is undefined. Its order
  // counts: {modes} lists the ways as they come, and {preference} tells the same order as the one
  // they are tried in.
  const std::vector<std::string> ways = WaysOfDrawing();
  std::string preference = ways.front() + " come first";
  // Starts at 1 because the first way is already in the sentence: three ways A, B and C give "A
  // come first, then B, then C".
  for (size_t i = 1; i < ways.size(); ++i) preference += ", then " + ways[i];
  // A mark includes its closing brace, so {crt} is not found inside {crt rows}, and the order of
  // those two does not matter. {videos}, {lossy} and {stills} pass TargetNames the member of
  // RecordingFormat to choose by, while {targets} passes none. {10 s} is the number of frames in
  // ten seconds, worked out from the same rate as {fps}, so the two cannot drift apart. The whole
  // list is made again at each call, which is cheap enough for help texts but not meant for a loop
  // over frames.
  const std::pair<std::string_view, std::string> fills[] = {
      {"{targets}", TargetNames()},
      {"{videos}", TargetNames(&RecordingFormat::Video)},
      {"{lossy}", TargetNames(&RecordingFormat::Lossy)},
      {"{quality ranges}", QualityRanges()},
      {"{quality defaults}", QualityDefaults()},
      {"{stills}", TargetNames(&RecordingFormat::Still)},
      {"{crt}", CrtRecordings()},
      {"{crt rows}", std::to_string(CrtLeastHeight)},
      {"{named screenshot}", NamedScreenshotName("S", "N")},
      {"{named copy}", NamedScreenshotName("S", "N", 2)},
      {"{modes}", Listed(ways)},
      {"{preference}", preference},
      {"{fps}", std::to_string(ShowFramesPerSecond)},
      {"{10 s}", std::to_string(10 * ShowFramesPerSecond)},
      {"{message}", Range(MinMessageLength, MaxMessageLength)},
      {"{closing lines}", std::to_string(MaxClosingLines)},
      {"{closing width}", std::to_string(MaxClosingLineLength)},
      {"{font size}", std::to_string(FontSize)},
  };
  // Marks that belong to a row, such as {range}, are not in this list, so a key or an example that
  // used one would show it unfilled.
  return Replaced(text, fills);
}

// The text comes back as one long line; AppendRow does the wrapping for --help, after the marks
// are filled.
std::string HelpLine(const OptionInfo& option) { return Filled(option.Help, option); }

// A row without a Manual text gives an empty string, so the caller has to check before it writes a
// paragraph for it.
std::string ManualLine(const OptionInfo& option) { return Filled(option.Manual, option); }

}  // namespace kepl

