/*
 * Checks how kepl's command line turns into an Options value, and the help and manual lines
 * written from the same option table. Lines go through Read, which splits them into words and
 * calls ReadCommandLine; an empty result means the whole line was accepted and Options holds what
 * it said, while a filled one carries the exit status and the text to end with. Tables pair each
 * line with its expected outcome, and every line in a loop gets a fresh Options, so nothing set by
 * one case reaches the next. The tests that walk OptionTable also cover options added to it later.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/help.h"

namespace kepl {
namespace {
// The arguments of `line`, split at spaces.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  // The extraction skips runs of whitespace, so an empty line gives no words at all, and no word
  // can be empty or hold a space. A case that needs an empty argument has to build its own vector,
  // as the --duration test does.
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Reads a line as if it had been typed after the program's name; the name itself is not among the
// arguments, unlike the argv that ParseOptions is given.
std::optional<CommandLineEnd> Read(const std::string& line, Options& options) {
  const std::vector<std::string> words = Words(line);
  std::vector<const char*> args;
  // The pointers lead into the strings of `words`, so the loop must bind by reference: a copy
  // would die at the end of each turn and leave its pointer dangling. For the same reason `words`
  // has to be complete before this loop and outlive the call.
  for (const std::string& word : words) args.push_back(word.c_str());
  return ReadCommandLine(args, options);
}

TEST(CommandLine, EveryNumberIsDecimal) {
  Options options;
  // Leading zeros tell decimal from the C convention, where 010 is octal 8 and 070 is 56.
  ASSERT_EQ(Read("--seed 010 --frames 0010 --screenshot a.png --scale 010 --fps 070", options),
            std::nullopt);
  EXPECT_EQ(options.Seed, 10u);
  EXPECT_EQ(options.Frames, 10u);
  EXPECT_EQ(options.Scale, 10u);
  EXPECT_EQ(options.Fps, 70u);
  // Each of these must be refused as a whole, not read up to the first odd character: 0x10 is not
  // 0 and 1e3 is not 1. 4294967296 is 2^32, one more than a 32-bit seed holds, and
  // 18446744073709551616 is 2^64, one more than a 64-bit count holds. Zero is refused for
  // --frames, though it is a good seed.
  for (const char* line : {"--seed 0x10", "--seed 1e3", "--seed +1", "--seed -1", "--frames 0",
                           "--seed 4294967296", "--frames 18446744073709551616", "--fps 1001"}) {
    Options refused;
    const std::optional<CommandLineEnd> end = Read(line, refused);
    // An ASSERT, since the next line dereferences `end`. It leaves the whole test, so the lines
    // after a failing one are not tried.
    ASSERT_TRUE(end) << line;
    EXPECT_EQ(end->Status, UsageStatus) << line;
  }
}

TEST(CommandLine, ValuesAfterTheOptionOrAnEqualsSign) {
  Options options;
  // A value after an equals sign may itself begin with dashes, so --odd.dat here is a file name
  // and not an unknown option. A lone dash after --record is a value too, and stands for standard
  // output.
  ASSERT_EQ(Read("--seed=0 --record - --font=--odd.dat --aspect=square", options), std::nullopt);
  EXPECT_EQ(options.Seed, 0u);
  ASSERT_TRUE(options.Record);
  EXPECT_EQ(options.Record->Kind, RecordingKind::StandardOutput);
  EXPECT_EQ(options.Font, "--odd.dat");
  EXPECT_EQ(options.Shape, Aspect::Square);
}

// One line each, naming the option and what it takes; the first fault in the order given.
TEST(CommandLine, RefusalsAreOneLineOfOurs) {
  // Each pair is a line and its refusal, without the "kepl: " and the newline that the loop adds.
  // An option at the end of the line with no value is told what it needs; --font= does have a
  // value, the empty one, so it is told what it takes, and --headless is not swallowed as the
  // path. A clash is worded alike in both orders: --headless --window and --window --headless both
  // name --window first.
  const std::pair<const char*, const char*> cases[] = {
      {"--frmae 10", "no option --frmae; did you mean --frames?"},
      {"--Seed 1", "no option --Seed; did you mean --seed?"},
      {"-seed 1", "no option -seed; did you mean --seed?"},
      {"--fsp 20", "no option --fsp; did you mean --fps?"},
      {"--integerscale", "no option --integerscale; did you mean --integer-scale?"},
      {"--colour=256", "no option --colour; did you mean --colors?"},
      {"--x", "no option --x; kepl --help lists them"},
      {"--loud", "no option --loud; kepl --help lists them"},
      {"--seed", "--seed needs N, a whole number from 0 to 4294967295"},
      {"--font", "--font needs PATH, a path to the font file"},
      {"--font= --headless", "--font takes a path to the font file, not ''"},
      {"--fps 20 --unlimited", "--fps cannot go with --unlimited"},
      // Two frontends asked for: the same refusal in either order.
      {"--headless --terminal", "--terminal cannot go with --headless"},
      {"--terminal --headless", "--terminal cannot go with --headless"},
      {"--window --headless", "--window cannot go with --headless"},
      {"--headless --window", "--window cannot go with --headless"},
      {"--terminal --window", "--window cannot go with --terminal"},
      {"--root --headless", "--root cannot go with --headless"},
      {"--headless --seed 1 --root", "--root cannot go with --headless"},
      {"--window-id 0x2a --headless", "--window-id cannot go with --headless"},
      {"--display :0 --terminal", "--display cannot go with --terminal"},
      {"--terminal --display :0 --window", "--display cannot go with --terminal"},
      {"--root --window", "--root cannot go with --window"},
      {"--window-id 0x2a --fullscreen", "--window-id cannot go with --fullscreen"},
      {"--window-id 0x2a --window", "--window-id cannot go with --window"},
      {"--window-id", "--window-id needs ID, an X window id, decimal or hexadecimal after 0x"},
      {"--window-id 0", "--window-id takes an X window id, decimal or hexadecimal after 0x, "
                        "not '0'"},
      {"--display=", "--display takes an X display's name, such as :0, not ''"},
      {"--video-fps 30", "--video-fps needs --record"},
      {"--video-fps 70 --record a.mp4", "--video-fps takes 60, 50 or 30, not '70'"},
      {"--video-fps 30 --record a.gif",
       "--video-fps needs a video: --record FILE.mp4, FILE.webm or FILE.mkv"},
      {"--quality 50", "--quality needs --record"},
      {"--quality 101 --record a.mp4", "--quality takes a whole number from 0 to 100, not '101'"},
      {"--quality 50 --record a.mkv",
       "--quality needs a lossy video: --record FILE.mp4 or FILE.webm"},
      {"--seed 12a", "--seed takes a whole number from 0 to 4294967295, not '12a'"},
      {"--colors 8", "--colors takes truecolor, 256 or 16, not '8'"},
      {"--screenshot a.jpg", "--screenshot takes FILE.png or FILE.ans, not 'a.jpg'"},
      {"--duration 0", "--duration takes seconds such as 10 or 2.5, at least one frame's "
                       "(1/70 s), not '0'"},
      {"--duration 1 --frames 70", "--duration cannot go with --frames"},
      {"-xh", "no option -xh; kepl --help lists them"},
      // A start of names that more than one option has; -- and what follows it.
      {"--s 2", "option --s is ambiguous: --seed, --stats, --screenshot, --scale"},
      {"--w", "option --w is ambiguous: --window, --window-id"},
      {"--frames 2 --v 30", "option --v is ambiguous: --vsync, --video-fps, --version"},
      {"-- --frames 2", "'--frames' is no option: kepl takes options alone"},
      {"--frames 2 -- extra", "'extra' is no option: kepl takes options alone"},
      {"-- --", "'--' is no option: kepl takes options alone"},
      {"--help=foo", "--help takes no value"},
      {"--hel=", "--help takes no value"},
      {"--stats=yes", "--stats takes no value"},
      {"--headless=yes", "--headless takes no value"},
      {"--headless extra more", "'extra' is no option: kepl takes options alone"},
      {"--bogus --frame 3 extra", "no option --bogus; kepl --help lists them"},
      {"extra --bogus", "'extra' is no option: kepl takes options alone"},
      {"--hold", "--hold needs --frames or --duration"},
      {"--print-logo --record x.gif --frames 5", "--print-logo cannot go with --record"},
      {"--screenshot a.png --print-logo", "--print-logo cannot go with --screenshot"},
      // It ends before the show, so whatever only the show would use is refused, not ignored.
      {"--print-logo --seed 3", "--print-logo cannot go with --seed"},
      {"--headless --logo MOTH --print-logo", "--print-logo cannot go with --headless"},
      {"--print-logo --logo MOTH --stats", "--print-logo cannot go with --stats"},
      {"--record SHOW.MP3", "--record takes FILE.idx, FILE.gif, FILE.rgb, FILE.mp4, FILE.webm, "
                            "FILE.mkv, FILE.ans or - (raw video to standard output), not 'SHOW.MP3'"},
  };
  for (const auto& [line, refusal] : cases) {
    Options options;
    const std::optional<CommandLineEnd> end = Read(line, options);
    ASSERT_TRUE(end) << line;
    EXPECT_EQ(end->Status, UsageStatus) << line;
    // The whole text is compared, so a change of wording, of a range or of the list of suffixes
    // must be made in the table above as well.
    EXPECT_EQ(end->Text, std::string("kepl: ") + refusal + "\n") << line;
  }
}

// As getopt_long takes them: a start that names one option alone is that option, the whole
// name goes before the longer ones it starts, and a bare -- ends the options.
TEST(CommandLine, TakesAStartOfANameThatNoOtherShares) {
  struct Case {
    const char* Line;
    // Compared in order as well as in content: the options as they were typed, with each short
    // start already resolved to its option.
    std::vector<Option> Given;
  };
  // --v alone would be ambiguous, but --vid fits only --video-fps. That line also puts --vid
  // before the --rec it needs, so a missing partner can be judged only once the whole line has
  // been read.
  const Case cases[] = {
      {"--fra 3", {Option::Frames}},
      {"--fra=3 --hea", {Option::Frames, Option::Headless}},
      {"--window", {Option::Window}},
      {"--window-i 0x2a", {Option::WindowId}},
      {"--logo BBS --vid 30 --rec a.mp4", {Option::Logo, Option::VideoFps, Option::Record}},
      {"--frames 2 --", {Option::Frames}},
      {"--", {}},
  };
  for (const Case& c : cases) {
    Options options;
    const std::optional<CommandLineEnd> end = Read(c.Line, options);
    // The streamed message is evaluated only when the assertion fails, so end->Text is read only
    // when there is an end.
    ASSERT_FALSE(end) << c.Line << ": " << end->Text;
    std::vector<Option> given;
    for (const OptionInfo* option : options.Given) given.push_back(option->Id);
    EXPECT_EQ(given, c.Given) << c.Line;
  }
  // The table above compares only which options were recognised; this checks that a shortened name
  // also brings its value along.
  Options options;
  ASSERT_EQ(Read("--fra 3", options), std::nullopt);
  EXPECT_EQ(options.Frames, 3u);
}

// As shells' aliases and wrappers expect of getopt's tools: the last of a repeated option wins,
// a repeated switch does no harm, and --help and --version end the line where they stand.
TEST(CommandLine, TheLastOfARepeatedOptionWins) {
  Options options;
  // The repeats differ in both spelling and value: --seed 1 gives way to --seed=2, and a.gif to
  // b.idx, where the kind of recording must change together with the path.
  ASSERT_EQ(Read("--seed 1 --headless --record a.gif --seed=2 --record b.idx --headless --frames 9 "
                 "--frames 3",
                 options),
            std::nullopt);
  EXPECT_EQ(options.Seed, 2u);
  EXPECT_EQ(options.Frames, 3u);
  EXPECT_EQ(AskedFrontend(options)->Row->Kind, Frontend::Headless);
  ASSERT_TRUE(options.Record);
  EXPECT_EQ(options.Record->Kind, RecordingKind::Idx);
  EXPECT_EQ(options.Record->Path, "b.idx");
  // Eight mentions on the line name four options: --seed, --headless, --record and --frames.
  EXPECT_EQ(options.Given.size(), 4u);  // each option once
}

// floor(seconds x 70), exact on the decimal digits: no binary rounding makes 2.3 s 160 frames.
TEST(CommandLine, DurationIsTheFramesPresentedWithinIt) {
  // An empty optional means the duration is refused. 0.0142858 x 70 is 1.000006, so one frame
  // fits, while 0.02 x 70 is 1.4 and still gives one. 263524915338707880 x 70 is
  // 18446744073709551600, only 15 below the largest 64-bit number, so one second more, another 70
  // frames, overflows and must be refused rather than wrap round.
  const std::pair<const char*, std::optional<uint64_t>> cases[] = {
      {"10", 700},
      {"2.5", 175},
      {"2.3", 161},
      {"0.1", 7},
      {"1.0", 70},
      {"010", 700},
      {"0.0142857", std::nullopt},  // 0.999999 of a frame: none
      {"0.0142858", 1},
      {"0.02", 1},
      {"0.99999999999999999999999999", 69},
      {"263524915338707880", 18446744073709551600u},
      {"263524915338707881", std::nullopt},  // more frames than there are numbers for
      {"0", std::nullopt},
      {"1.", std::nullopt},
      {".5", std::nullopt},
      {"1e1", std::nullopt},
      {"-1", std::nullopt},
      {"1,5", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [seconds, frames] : cases) {
    Options options;
    // Built by hand because Words would drop the empty string of the last case, and --duration
    // would then be tested with no value instead of an empty one.
    const std::vector<const char*> args{"--duration", seconds};
    const std::optional<CommandLineEnd> end = ReadCommandLine(args, options);
    EXPECT_EQ(!end, frames.has_value()) << seconds;
    if (frames) {
      // A duration is kept as a number of frames in the same field that --frames sets, which is
      // why the two are refused together.
      EXPECT_EQ(options.Frames, frames) << seconds;
    }
  }
}

TEST(CommandLine, ShortOptionsGoTogether) {
  // Letters behind one dash are read from left to right, and the first that ends the line decides:
  // -hV prints the help, -Vh the version.
  for (const char* line : {"-hV", "-Vh"}) {
    Options options;
    const std::optional<CommandLineEnd> end = Read(line, options);
    ASSERT_TRUE(end) << line;
    // line[1] is the first letter after the dash. KEPL_VERSION has to be a string literal, as it
    // is joined to its neighbours when compiled.
    EXPECT_EQ(end->Text, line[1] == 'h' ? HelpText() : "kepl " KEPL_VERSION "\n") << line;
  }
}

TEST(CommandLine, SuffixesInAnyCase) {
  Options options;
  // Case is ignored only to find the kind of file; the path must keep the letters as typed, since
  // SHOW.MP4 and show.mp4 can be two different files.
  ASSERT_EQ(Read("--record SHOW.MP4 --screenshot Shot.PNG", options), std::nullopt);
  ASSERT_TRUE(options.Record);
  EXPECT_EQ(options.Record->Kind, RecordingKind::Mp4);
  EXPECT_EQ(options.Record->Path, "SHOW.MP4");
  ASSERT_TRUE(options.Screenshot);
  EXPECT_EQ(options.Screenshot->Kind, RecordingKind::Png);
  EXPECT_EQ(options.Screenshot->Path, "Shot.PNG");
}

TEST(CommandLine, PresentsWaitForTheDisplayUnlessVsyncIsOff) {
  // Three outcomes in one optional: true or false is the setting of an accepted line, and empty
  // means the line is refused. The first case reads no arguments and so shows the default.
  const std::pair<const char*, std::optional<bool>> cases[] = {
      {"", true},
      {"--vsync on", true},
      {"--vsync off", false},
      {"--vsync 0", std::nullopt},
      {"--vsync off --unlimited", std::nullopt},  // unpaced, it never waits anyway
  };
  for (const auto& [line, vsync] : cases) {
    Options options;
    const std::optional<CommandLineEnd> end = Read(line, options);
    EXPECT_EQ(end.has_value(), !vsync.has_value()) << line;
    // Asks whether a setting is expected, not whether it is true: for "--vsync off" the optional
    // holds false, and this branch is still taken.
    if (vsync) {
      EXPECT_EQ(options.Vsync, *vsync) << line;
    }
  }
}

TEST(CommandLine, HelpAndVersionInTheirShortAndLongForms) {
  // In the last line --help ends the reading where it stands, so the unknown --bogus after it is
  // never reached and the status is 0, not a refusal.
  for (const char* line : {"-h", "--help", "--seed 3 --help --bogus"}) {
    Options options;
    const std::optional<CommandLineEnd> end = Read(line, options);
    ASSERT_TRUE(end) << line;
    EXPECT_EQ(end->Status, 0) << line;
    EXPECT_EQ(end->Text, HelpText()) << line;
  }
  for (const char* line : {"-V", "--version"}) {
    Options options;
    const std::optional<CommandLineEnd> end = Read(line, options);
    ASSERT_TRUE(end) << line;
    EXPECT_EQ(end->Text, "kepl " KEPL_VERSION "\n") << line;
  }
}

// Every option of the table is taken, with a value of its kind and what it needs.
TEST(CommandLine, EveryOptionOfTheTableIsTaken) {
  // One line for each option that cannot stand alone, because it takes a value, needs a partner or
  // both: --hold has to have --frames or --duration, and --quality a lossy video. A switch that
  // needs nothing may be left out, and is then tried by its bare name.
  const std::map<std::string_view, std::string> uses = {
      {"--seed", "--seed 1"},           {"--frames", "--frames 1"},
      {"--duration", "--duration 1"},
      {"--hold", "--hold --frames 1"},  {"--fps", "--fps 1"},
      {"--font", "--font f.dat"},       {"--aspect", "--aspect square"},
      {"--colors", "--colors 256"},     {"--graphics", "--graphics sixel"},
      {"--charset", "--charset cp437"}, {"--door", "--door stdio"},
      {"--baud", "--baud 9600"},
      {"--record", "--record a.gif"},
      {"--screenshot", "--screenshot a.png"}, {"--scale", "--scale 2"},
      {"--video-fps", "--video-fps 50 --record a.webm"}, {"--vsync", "--vsync off"},
      {"--quality", "--quality 0 --record a.mp4"},
      {"--message", "--message Hi"},    {"--message-file", "--message-file m.txt"},
      {"--closing", "--closing c.txt"}, {"--logo", "--logo BBS"},
      {"--logo-file", "--logo-file m.txt"}, {"--print-logo", "--print-logo"},
      {"--window-id", "--window-id 0x2a"}, {"--display", "--display :1"},
  };
  for (const OptionInfo& option : OptionTable()) {
    // An option that ends the program, as --help does, returns an end even when it is read well,
    // and would fail the check below.
    if (option.Group == OptionGroup::Program) continue;
    const auto use = uses.find(option.Name);
    const std::string line = use == uses.end() ? std::string(option.Name) : use->second;
    // A new option that takes a value fails here until it is given a line in `uses`. The check
    // does not stop the loop, so one run names all that lack one.
    EXPECT_TRUE(option.Value.Kind == ValueKind::Switch || use != uses.end()) << option.Name << " needs a use here";
    Options options;
    const std::optional<CommandLineEnd> end = Read(line, options);
    EXPECT_FALSE(end) << line << ": " << (end ? end->Text : "");
  }
}

// The screensaver's settings ask for a preview with --window-id after the command of its list,
// kepl --root: the window named is the one drawn on, as XSCREENSAVER_WINDOW's would be.
TEST(CommandLine, TakesTheScreensaverHacksOptions) {
  Options options;
  // --root and --window-id are accepted together, although --window-id is refused beside --window,
  // --fullscreen or --headless.
  ASSERT_EQ(Read("--root --window-id 0x1a00007 --display :3", options), std::nullopt);
  EXPECT_TRUE(options.Root);
  EXPECT_EQ(options.WindowId, 0x1a00007u);
  EXPECT_EQ(options.Display, ":3");
  EXPECT_TRUE(options.Screensaver());
  Options window;
  ASSERT_EQ(Read("--window", window), std::nullopt);
  EXPECT_EQ(AskedFrontend(window)->Row->Kind, Frontend::Window);
  EXPECT_FALSE(window.Screensaver());
}

TEST(ParseWindowId, TakesDecimalOrHexadecimalAfter0x) {
  // Zero is refused in either base, and 4294967295 is the largest id, as ids have 32 bits. The
  // text must be digits from end to end: a leading space or a minus sign, which strtoul would
  // accept, is refused. 27262983 and 0x1a00007 are the same id.
  const std::pair<const char*, std::optional<uint32_t>> cases[] = {
      {"0x1a00007", 0x1a00007},   {"0X2A", 42},          {"27262983", 27262983},
      {"4294967295", 4294967295}, {"", std::nullopt},    {"0x", std::nullopt},
      {"0", std::nullopt},        {"0x0", std::nullopt}, {"12a", std::nullopt},
      {" 12", std::nullopt},      {"-1", std::nullopt},  {"4294967296", std::nullopt},
      {"0x-1", std::nullopt},     {"0xg", std::nullopt},
  };
  // The quotes make an empty text or a leading space visible in the message of a failure.
  for (const auto& [text, id] : cases) EXPECT_EQ(ParseWindowId(text), id) << '"' << text << '"';
}


TEST(Help, NamesEveryOptionWithinEightyColumns) {
  const std::string help = HelpText();
  for (const OptionInfo& option : OptionTable()) {
    EXPECT_NE(help.find(option.Name), std::string::npos) << option.Name;
  }
  std::istringstream lines(help);
  // size() counts bytes, so a character outside ASCII uses up more than one of the eighty in
  // UTF-8. getline has already taken off the newline.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// The README shows the commands the manual page's examples are made from, as they are typed
// there (after build/ when run from the build): the one example, said twice.
TEST(Help, TheReadmeShowsEveryExample) {
  std::ifstream file(KEPL_README);
  std::stringstream text;
  // If the file cannot be opened nothing is copied, and the ASSERT on the empty text then reports
  // the path instead of letting every example fail in turn.
  text << file.rdbuf();
  std::string readme = text.str();
  ASSERT_FALSE(readme.empty()) << KEPL_README;
  for (size_t at = readme.find("build/kepl "); at != std::string::npos;
       at = readme.find("build/kepl ", at)) {
    // Takes out the six characters of "build/", so "build/kepl --root" becomes "kepl --root". The
    // search goes on from the same place, which now starts with "kepl " and cannot match again.
    // The space in the pattern keeps longer names, such as build/kepl-x, as they are.
    readme.erase(at, 6);
  }
  for (const HelpRow& example : ExampleRows(false)) {
    // The command must stand in the README character for character, on one line and with the same
    // spacing.
    EXPECT_NE(readme.find(example.Left), std::string::npos) << example.Left;
  }
}

// A placeholder no fill knows, mistyped or left for a fact not yet there, would be printed.
TEST(Help, EveryPlaceholderIsFilled) {
  for (const OptionInfo& option : OptionTable()) {
    // Both texts are made from the option's row. Any brace left over counts as an unfilled
    // placeholder, so neither text may use a brace for its own sake.
    for (const std::string& text : {HelpLine(option), ManualLine(option)}) {
      EXPECT_EQ(text.find_first_of("{}"), std::string::npos) << text;
    }
  }
}


TEST(ParseOptions, ChoicesBecomeTheirValuesAndOnlyTheirNamesAreTaken) {
  struct Case {
    std::vector<const char*> Args;
    // Empty when the program is to go on; otherwise the status to exit with.
    std::optional<int> Status;
    ColorDepth Colors;
    Aspect Shape;
    // The default lets the rows that are not about --graphics leave it out.
    Graphics Mode = Graphics::Auto;
  };
  const Case cases[] = {
      {{}, std::nullopt, ColorDepth::TrueColor, Aspect::FourByThree},
      {{"--colors", "256"}, std::nullopt, ColorDepth::Palette256, Aspect::FourByThree},
      {{"--colors", "truecolor"}, std::nullopt, ColorDepth::TrueColor, Aspect::FourByThree},
      {{"--aspect", "square"}, std::nullopt, ColorDepth::TrueColor, Aspect::Square},
      {{"--aspect", "4:3"}, std::nullopt, ColorDepth::TrueColor, Aspect::FourByThree},
      {{"--graphics", "sixel"}, std::nullopt, ColorDepth::TrueColor, Aspect::FourByThree,
       Graphics::Sixel},
      {{"--graphics", "blocks"}, std::nullopt, ColorDepth::TrueColor, Aspect::FourByThree,
       Graphics::Blocks},
      // The numbers the names are stored as are no names.
      {{"--colors", "1"}, UsageStatus, ColorDepth::TrueColor, Aspect::FourByThree},
      {{"--aspect", "1"}, UsageStatus, ColorDepth::TrueColor, Aspect::FourByThree},
      {{"--graphics", "2"}, UsageStatus, ColorDepth::TrueColor, Aspect::FourByThree},
  };
  for (const Case& c : cases) {
    // ParseOptions takes what main is given, so the program's name comes first and counts towards
    // argc.
    std::vector<const char*> argv{"kepl"};
    argv.insert(argv.end(), c.Args.begin(), c.Args.end());
    Options options;
    // Args[1] is read whenever there are any arguments, so a row must hold either none or at least
    // two.
    const std::string shown = c.Args.empty() ? "(none)" : std::string(c.Args[0]) + " " + c.Args[1];
    EXPECT_EQ(ParseOptions(int(argv.size()), argv.data(), options), c.Status) << shown;
    // After a refusal the options are not looked at, so the colours and shape in the refused rows
    // only fill their places.
    if (c.Status) continue;
    // The choices are optionals that stay empty when not given, and value_or fills in the default.
    // The row without arguments therefore passes if nothing was set, or if the default was.
    EXPECT_EQ(options.Colors.value_or(ColorDepth::TrueColor), c.Colors) << shown;
    EXPECT_EQ(options.Shape.value_or(Aspect::FourByThree), c.Shape) << shown;
    EXPECT_EQ(options.GraphicsMode.value_or(Graphics::Auto), c.Mode) << shown;
  }
}

}  // namespace
}  // namespace kepl
