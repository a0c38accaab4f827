// The program as a user runs it: its options, exit statuses, lines and the recorded stream.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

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
  void SetUp() override {
    std::string name = (std::filesystem::temp_directory_path() / "kepl-run-XXXXXX").string();
    dir_ = mkdtemp(name.data());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs kepl with `args` (shell words) in the test's own directory.
  Outcome Kepl(const std::string& args) const {
    const std::string command = "cd '" + dir_.string() + "' && timeout 60 '" KEPL_BINARY "' " +
                                args + " >out.txt 2>err.txt </dev/null";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir_ / "out.txt"), Slurp(dir_ / "err.txt")};
  }

  std::filesystem::path dir_;
};

const std::string ClosingLines =
    "Gorbly Loader by Velvet Cobra of Kepl\n"
    "        Greets go out to:\n"
    "- Dusklamp - Brindlex - Glimmerpod -\n"
    "-   and Fine Coders everywhere    -\n";

TEST_F(Program, AHeadlessRunFromAnyDirectoryEndsWithTheClosingLines) {
  const Outcome run = Kepl("--headless --seed 3 --frames 5");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, ClosingLines);
  EXPECT_EQ(run.err, "");
}

TEST_F(Program, TheRecordingHoldsEveryPresentedFrame) {
  for (const int frames : {1, 37}) {
    ASSERT_EQ(Kepl("--headless --seed 3 --frames " + std::to_string(frames) + " --record show.idx").status, 0);
    EXPECT_EQ(std::filesystem::file_size(dir_ / "show.idx"), uintmax_t(frames) * (768 + 64000));
  }
  ASSERT_EQ(Kepl("--headless --seed 3 --frames 37 --record again.idx").status, 0);
  EXPECT_EQ(Slurp(dir_ / "show.idx"), Slurp(dir_ / "again.idx"));  // a seed fixes the show
}

TEST_F(Program, BadOptionsGetOneLineAndAUsageStatus) {
  for (const char* args : {"--headless --frames abc", "--headless --frames 0", "--headless --seed -1",
                           "--headless --seed 4294967296", "--headless --bogus", "--headless --seed",
                           "--headless --record show.mp3", "--headless extra"}) {
    const Outcome run = Kepl(args);
    EXPECT_EQ(run.status, 64) << args;
    EXPECT_EQ(run.out, "") << args;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << args << ": " << run.err;
  }
  EXPECT_EQ(Kepl("--headless --frame 10").err, "kepl: no option --frame; did you mean --frames?\n");
  // An option the chosen frontend cannot apply is refused, not ignored.
  EXPECT_EQ(Kepl("--headless --fps 20").err,
            "kepl: --fps paces a window or a terminal, and this run is headless\n");
}

TEST_F(Program, HelpAndVersionEndWell) {
  for (const char* args : {"--help", "--version"}) {
    const Outcome run = Kepl(args);
    EXPECT_EQ(run.status, 0) << args;
    EXPECT_NE(run.out.find("kepl"), std::string::npos) << args;
  }
}

TEST_F(Program, FontFailuresReportTheirLineAndStatusBeforeAnyFrame) {
  std::ofstream(dir_ / "short.dat") << std::string(2047, 'x');
  std::filesystem::create_directory(dir_ / "folder");
  struct Case {
    std::string font;
    int status;
    std::string line;
    std::string err;  // a font that is not there: where it was looked for
  };
  const Case cases[] = {
      {"missing.dat", 2, "Runtime error 002 at 0001:0052.\n",
       "kepl: no font file at missing.dat; --font PATH names another\n"},
      {"short.dat", 100, "Runtime error 100 at 0001:0071.\n", ""},
      {"folder", 5, "Runtime error 005 at 0001:0071.\n", ""},
      {"nowhere/font.dat", 3, "Runtime error 003 at 0001:0052.\n",
       "kepl: no font file at nowhere/font.dat; --font PATH names another\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = Kepl("--headless --frames 3 --font " + c.font + " --record show.idx");
    EXPECT_EQ(run.status, c.status) << c.font;
    EXPECT_EQ(run.out, c.line) << c.font;
    EXPECT_EQ(run.err, c.err) << c.font;
    EXPECT_EQ(std::filesystem::file_size(dir_ / "show.idx"), 0u) << c.font;
  }
}

TEST_F(Program, ARecordingThatCannotBeWrittenIsOneClearLine) {
  const Outcome run = Kepl("--headless --frames 3 --record no-such-dir/show.idx");
  EXPECT_EQ(run.status, 74);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kepl: cannot write no-such-dir/show.idx: No such file or directory\n");
}

// With no display and no terminal, the advice is a command that ends and leaves a recording.
TEST_F(Program, WithoutHeadlessItSaysWhatWorks) {
  const Outcome run = Kepl("--seed 1");
  EXPECT_EQ(run.status, 69);
  const size_t from = run.err.find("try: kepl ");
  const size_t to = run.err.find(" (", from);
  ASSERT_NE(to, std::string::npos) << run.err;
  const std::string advised = run.err.substr(from + 10, to - from - 10);
  ASSERT_EQ(Kepl(advised).status, 0) << advised;
  EXPECT_GT(std::filesystem::file_size(dir_ / "show.gif"), 0u) << advised;
}

TEST_F(Program, InterruptIsTheBreakRequest) {
  const std::string command = "cd '" + dir_.string() + "' && { timeout --preserve-status -s INT 1 '" KEPL_BINARY
                              "' --headless >out.txt 2>err.txt; echo $? >status.txt; }";
  std::system(command.c_str());
  EXPECT_EQ(Slurp(dir_ / "status.txt"), "255\n");
  EXPECT_EQ(Slurp(dir_ / "out.txt"), "Gorbly Loader by Velvet Cobra of Kepl\n^C\n");
}

TEST_F(Program, StatsAreOneLineOnStandardErrorAtTheEnd) {
  const Outcome run = Kepl("--headless --unlimited --seed 3 --frames 50 --stats");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, ClosingLines);
  unsigned seed = 0, frames = 0;
  double perSecond = 0, microseconds = 0;
  char end = 0;
  const int read = std::sscanf(
      run.err.c_str(), "kepl: seed %u, %u frames, %lf frames per second, %lf us per frame%c",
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

}  // namespace
