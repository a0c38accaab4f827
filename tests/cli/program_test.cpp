// The program as a user runs it: the font found from any directory, the recorded stream, help,
// version and the statistics line. Bad input, signals and broken streams are the hardening
// tests' (hardening/program_paths.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/closing_lines.h"
#include "support/command_status.h"
#include "support/temp_dir.h"

namespace kepl {
namespace {

using testing::ClosingLines;

struct Outcome {
  int status;
  std::string out, err;
};

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class Program : public ::testing::Test {
 protected:
  // Runs kepl with `args` (shell words) in the test's own directory.
  Outcome Kepl(const std::string& args, const std::string& binary = KEPL_BINARY) const {
    const std::string command = "cd '" + dir_.string() + "' && timeout 60 '" + binary + "' " +
                                args + " >out.txt 2>err.txt </dev/null";
    return {testing::ExitStatusOfCommand(command), Slurp(dir_ / "out.txt"),
            Slurp(dir_ / "err.txt")};
  }

  testing::TempDir temp_;
  const std::filesystem::path& dir_ = temp_.Path();
};

TEST_F(Program, AHeadlessRunFromAnyDirectoryEndsWithTheClosingLines) {
  const Outcome run = Kepl("--headless --seed 3 --frames 5");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, ClosingLines);
  EXPECT_EQ(run.err, "");
}

// kepl copied away from its modules: what needs neither a window nor GIF and PNG runs as before,
// and a run that may want one ends with one line and 69.
TEST_F(Program, ModulesAreLoadedOnlyByTheRunsThatUseThem) {
  const std::filesystem::path installed = dir_ / KEPL_MODULES_FROM_BIN;
  if (std::filesystem::exists(installed)) GTEST_SKIP() << "modules are installed at " << installed;
  const std::filesystem::path built(KEPL_BINARY);
  std::filesystem::copy_file(built, dir_ / "kepl");
  std::filesystem::copy_file(built.parent_path() / "vc-van1.dat", dir_ / "vc-van1.dat");
  const std::string copy = (dir_ / "kepl").string();

  const Outcome headless = Kepl("--headless --seed 3 --frames 5 --record show.idx", copy);
  EXPECT_EQ(headless.status, 0);
  EXPECT_EQ(headless.out, ClosingLines);
  struct Case {
    const char* Args;
    const char* Line;  // how the line on standard error starts
    const char* Module;
  };
  const Case cases[] = {
      {"--seed 3 --frames 5", "kepl: cannot load the window (", "kepl-window.so"},
      {"--headless --seed 3 --frames 5 --record show.gif", "kepl: cannot load GIF and PNG (",
       "kepl-images.so"},
      {"--headless --seed 3 --frames 5 --screenshot last.png", "kepl: cannot load GIF and PNG (",
       "kepl-images.so"},
  };
  for (const Case& c : cases) {
    const Outcome run = Kepl(c.Args, copy);
    EXPECT_EQ(run.status, 69) << c.Args;
    EXPECT_EQ(run.err.rfind(c.Line, 0), 0u) << c.Args << ": " << run.err;
    EXPECT_NE(run.err.find(c.Module), std::string::npos) << c.Args << ": " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "last.png"));
}

TEST_F(Program, TheRecordingHoldsEveryPresentedFrame) {
  for (const int frames : {1, 37}) {
    ASSERT_EQ(Kepl("--headless --seed 3 --frames " + std::to_string(frames) + " --record show.idx").status, 0);
    EXPECT_EQ(std::filesystem::file_size(dir_ / "show.idx"), uintmax_t(frames) * (768 + 64000));
  }
  ASSERT_EQ(Kepl("--headless --seed 3 --frames 37 --record again.idx").status, 0);
  EXPECT_EQ(Slurp(dir_ / "show.idx"), Slurp(dir_ / "again.idx"));  // a seed fixes the show
}

// One line each, ours: a misspelt option gets the nearest, and an option the chosen frontend
// cannot apply is refused, not ignored.
TEST_F(Program, RefusalsNameTheOption) {
  const std::pair<const char*, const char*> cases[] = {
      {"--headless --frmae 10", "kepl: no option --frmae; did you mean --frames?\n"},
      {"--headless --s 2",
       "kepl: option --s is ambiguous: --seed, --stats, --screenshot, --scale\n"},
      {"--help=foo", "kepl: --help takes no value\n"},
      {"--headless --fps 20", "kepl: --fps paces a window or a terminal, and this run is headless\n"},
      {"--headless --record show.mp4 --scale 2",
       "kepl: --scale does not size videos; it sizes --screenshot, GIFs and the window's F12 "
       "screenshots\n"},
      // Two frontends, or one and an option of another's.
      {"--window --headless", "kepl: --window cannot go with --headless\n"},
      {"--headless --terminal", "kepl: --terminal cannot go with --headless\n"},
      {"--root --headless", "kepl: --root cannot go with --headless\n"},
      {"--headless --graphics kitty",
       "kepl: --graphics is the terminal's, and this run is headless\n"},
      // The look only where an output's row takes it; GIFs' colours cannot hold the grille.
      {"--headless --crt",
       "kepl: --crt draws the window, screenshots and FILE.mp4 or FILE.webm, and this run is "
       "headless\n"},
      {"--headless --record show.gif --crt",
       "kepl: --crt does not draw FILE.gif; it draws the window, screenshots and FILE.mp4 or "
       "FILE.webm\n"},
      {"--headless --record show.rgb --screenshot last.png --crt",
       "kepl: --crt does not draw FILE.rgb; it draws the window, screenshots and FILE.mp4 or "
       "FILE.webm\n"},
      // It ends before the show, so a recording would be left unwritten.
      {"--print-logo --record x.gif --frames 5", "kepl: --print-logo cannot go with --record\n"},
  };
  for (const auto& [args, line] : cases) {
    const Outcome run = Kepl(args);
    EXPECT_EQ(run.status, 64) << args;
    EXPECT_EQ(run.err, line) << args;
  }
}

// With no display and no terminal, the advice is a command that ends and leaves a recording.
TEST_F(Program, WithoutADisplayOrTerminalItAdvisesACommandThatWorks) {
  const Outcome run = Kepl("--seed 1");
  EXPECT_EQ(run.status, 69);
  const size_t from = run.err.find("try: kepl ");
  const size_t to = run.err.find(" (", from);
  ASSERT_NE(to, std::string::npos) << run.err;
  const std::string advised = run.err.substr(from + 10, to - from - 10);
  ASSERT_EQ(Kepl(advised).status, 0) << advised;
  EXPECT_GT(std::filesystem::file_size(dir_ / "show.gif"), 0u) << advised;
}

TEST_F(Program, HelpAndVersionEndWell) {
  for (const char* args : {"--help", "--version"}) {
    const Outcome run = Kepl(args);
    EXPECT_EQ(run.status, 0) << args;
    EXPECT_NE(run.out.find("kepl"), std::string::npos) << args;
  }
}

TEST_F(Program, StatsAreOneLineOnStandardErrorAtTheEnd) {
  const Outcome run = Kepl("--headless --unlimited --seed 3 --frames 50 --stats");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, ClosingLines);
  unsigned seed = 0, frames = 0;
  double perSecond = 0, microseconds = 0;
  char end = 0;
  const int read = std::sscanf(
      run.err.c_str(), "kepl: seed %u, %u frames, %lf frames per second, %lf µs to compute a frame%c",
      &seed, &frames, &perSecond, &microseconds, &end);
  EXPECT_EQ(read, 5) << run.err;
  EXPECT_EQ(seed, 3u);
  EXPECT_EQ(frames, 50u);
  EXPECT_GT(perSecond, 0);
  EXPECT_NEAR(perSecond * microseconds, 1e6, 1e4) << run.err;  // the two agree
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

// The seed of a run not given one is told, and plays the same frames again.
TEST_F(Program, TheToldSeedOfAnUnseededRunReplaysIt) {
  const Outcome unseeded = Kepl("--headless --frames 100 --stats --record first.idx");
  ASSERT_EQ(unseeded.status, 0) << unseeded.err;
  unsigned long seed = 0;
  ASSERT_EQ(std::sscanf(unseeded.err.c_str(), "kepl: seed %lu,", &seed), 1) << unseeded.err;
  const std::string again = "--headless --frames 100 --record again.idx --seed " + std::to_string(seed);
  ASSERT_EQ(Kepl(again).status, 0);
  EXPECT_EQ(Slurp(dir_ / "first.idx"), Slurp(dir_ / "again.idx")) << "seed " << seed;
}

// One's own loader: what the options read goes into the show, and what it cannot take is one
// line naming where it is, with status 64.
TEST_F(Program, OnesOwnMessageClosingLinesAndModelGoIntoTheShow) {
  temp_.Write("closing.txt", "Danke für den Anruf!\n\n  ☺\n");
  const Outcome own = Kepl("--headless --seed 3 --frames 5 --closing closing.txt "
                           "--message 'Grüße ░' --logo 'BBS 1'");
  EXPECT_EQ(own.status, 0);
  EXPECT_EQ(own.out, "Danke für den Anruf!\n\n  ☺\n");
  // The built-in font draws no box characters.
  EXPECT_EQ(own.err, "kepl: --message: the font draws nothing for '░' (code 176) at position 7\n");

  const Outcome builtIn = Kepl("--print-logo");
  EXPECT_EQ(builtIn.status, 0);
  EXPECT_EQ(builtIn.out, Kepl("--logo KEPL --print-logo").out);
  EXPECT_NE(builtIn.out.find("\n-130,45 -130,-45 -110,-45 -110,45\n"), std::string::npos);

  // A printed word read back turns as the word does.
  temp_.Write("word.txt", Kepl("--logo 'BBS 1' --print-logo").out);
  ASSERT_EQ(Kepl("--headless --seed 3 --frames 40 --logo 'BBS 1' --record word.idx").status, 0);
  ASSERT_EQ(Kepl("--headless --seed 3 --frames 40 --logo-file word.txt --record file.idx").status, 0);
  ASSERT_EQ(Kepl("--headless --seed 3 --frames 40 --record kepl.idx").status, 0);
  EXPECT_EQ(Slurp(dir_ / "word.idx"), Slurp(dir_ / "file.idx"));
  EXPECT_NE(Slurp(dir_ / "word.idx"), Slurp(dir_ / "kepl.idx"));
}

TEST_F(Program, WhatOnesOwnLoaderCannotTakeIsRefusedInOneLine) {
  std::string lines;
  for (int line = 0; line < 26; ++line) lines += "line\n";
  temp_.Write("long.txt", lines);
  temp_.Write("concave.txt", "# a dart\n0,0 10,0 10,10 0,10\n0,0 20,10 0,20 5,10\n");
  temp_.Write("message.txt", "x\n");
  const std::pair<const char*, const char*> cases[] = {
      {"--message 'Grüße ž'",
       "kepl: --message: 'ž' at position 7 has no code in code page 437\n"},
      {"--message-file message.txt",
       "kepl: --message-file message.txt: 1 character; the scroller takes 2 to 255\n"},
      {"--message-file none.txt",
       "kepl: --message-file none.txt: cannot read it (No such file or directory)\n"},
      {"--message ab --message-file message.txt", "kepl: --message-file cannot go with --message\n"},
      {"--closing long.txt", "kepl: --closing long.txt: line 26: at most 25 lines are written\n"},
      {"--logo 'ÄRGER'",
       "kepl: --logo: no letter for 'Ä' at position 1; the word takes A to Z, 0 to 9, space, "
       "'-', '.' and '!'\n"},
      {"--logo WWWWWWWWW",
       "kepl: --logo: 'WWWWWWWWW' is too wide to stay whole on the screen as it turns, even at "
       "half size: its first 6 letters fit\n"},
      {"--logo-file concave.txt", "kepl: --logo-file concave.txt: line 3: the face is not convex\n"},
  };
  for (const auto& [args, line] : cases) {
    const Outcome run = Kepl(std::string("--headless --frames 1 ") + args);
    EXPECT_EQ(run.status, 64) << args;
    EXPECT_EQ(run.err, line) << args;
    EXPECT_EQ(run.out, "") << args;
  }
}

}  // namespace
}  // namespace kepl
