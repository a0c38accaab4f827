/*
 * Checks where the font file is looked for and what is said when it cannot be used. The FontPath
 * tests put files into three temporary directories, standing for the current, the executable's and
 * the installed data directory, and see which path the search returns. The message tests pass in
 * places or a read result directly and compare whole lines.
 */
#include "cli/font_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "support/temp_dir.h"

namespace kepl {
namespace {

using testing::TempDir;

// Runs in a fresh current directory, put back afterwards.
class FontPath : public ::testing::Test {
 protected:
  // The search includes a bare relative file name, so a font lying where the tests were started
  // could otherwise change the results.
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(cwd_.Path());
  }
  // Runs before the members are destroyed, so the process has left cwd_ by then.
  void TearDown() override { std::filesystem::current_path(previous_); }

  TempDir cwd_, exe_, data_;
  std::filesystem::path previous_;
};

TEST_F(FontPath, AnExplicitPathIsUsedAsItIs) {
  // This copy would win a search, and elsewhere.dat does not exist, so the test shows that an
  // explicit path is neither checked nor replaced.
  cwd_.Write(FontFileName, "x");
  EXPECT_EQ(FindFontFile("elsewhere.dat", exe_.Path(), data_.Path()), "elsewhere.dat");
}

TEST_F(FontPath, TheCurrentDirectoryComesFirst) {
  cwd_.Write(FontFileName, "x");
  exe_.Write(FontFileName, "x");
  // The result is the bare name, not a path joined to the current directory.
  EXPECT_EQ(FindFontFile(std::nullopt, exe_.Path(), data_.Path()), FontFileName);
}

TEST_F(FontPath, ThenTheCopyBesideTheExecutableThenTheInstalledOne) {
  // Files are added from the last place to the first, so each new copy must take over from the one
  // found before it.
  data_.Write(FontFileName, "x");
  EXPECT_EQ(FindFontFile(std::nullopt, exe_.Path(), data_.Path()), (data_.Path() / FontFileName).string());
  exe_.Write(FontFileName, "x");
  EXPECT_EQ(FindFontFile(std::nullopt, exe_.Path(), data_.Path()), (exe_.Path() / FontFileName).string());
}

TEST_F(FontPath, WithNoFontAnywhereTheCurrentDirectoryIsNamed) {
  // With nothing to find, the result is still a path and not an empty string.
  EXPECT_EQ(FindFontFile(std::nullopt, exe_.Path(), ""), FontFileName);
}

TEST(FontNotFound, TheLineNamesEveryPlaceTriedAndTheOption) {
  EXPECT_EQ(FontNotFoundLine(FontFilePlaces(std::nullopt, "/opt/kepl/bin", "/usr/share/kepl")),
            "kepl: no font file at vc-van1.dat, /opt/kepl/bin/vc-van1.dat or "
            "/usr/share/kepl/vc-van1.dat; --font PATH names another");
  // An empty executable directory drops its place from the list, leaving two joined by "or"
  // without a comma.
  EXPECT_EQ(FontNotFoundLine(FontFilePlaces(std::nullopt, "", "/usr/share/kepl")),
            "kepl: no font file at vc-van1.dat or /usr/share/kepl/vc-van1.dat; --font PATH "
            "names another");
  EXPECT_EQ(FontNotFoundLine(FontFilePlaces("my.dat", "/opt/kepl/bin", "/usr/share/kepl")),
            "kepl: no font file at my.dat; --font PATH names another");
}

// The line after the failure line tells what the font's one read found, never the file as it is
// afterwards: a file of 2048 bytes now that gave 1000 when read held 1000.
TEST(FontFailureLine, TellsWhatTheReadFound) {
  TempDir dir;
  // The file is whole on disk while one result below claims 1000 bytes; a line built from the
  // file's present size would fail.
  const std::string path = dir.Write("font.dat", std::string(2048, 'x'));
  const std::vector<std::string> places{path};
  const std::string start = "kepl: cannot read the font file at " + path + ": ";
  struct Case {
    FileResult read;
    std::string line;
  };
  // The flag after the byte count picks the wording: true states the file's size, false says just
  // that too few bytes came. A device error and a successful read add no line.
  const Case cases[] = {
      {{Failure::FileMissing, ENOENT}, "kepl: no font file at " + path + "; --font PATH names another"},
      {{Failure::PathMissing, ENOTDIR}, "kepl: no font file at " + path + "; --font PATH names another"},
      {{Failure::AccessDenied, EISDIR, FileStep::Read}, start + "Is a directory"},
      {{Failure::AccessDenied, EACCES}, start + "Permission denied"},
      {{Failure::ShortFile, 0, FileStep::Read, 1000, true},
       start + "it holds 1000 bytes, not the 2048 of a font"},
      {{Failure::ShortFile, 0, FileStep::Read, 1000, false},
       start + "fewer than the 2048 bytes of a font came from it"},
      {{Failure::DeviceError, EIO, FileStep::Read}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FontFailureLine(c.read, path, places), c.line) << c.line;
}

TEST(InstalledDataDir, LiesBesideTheExecutablesDirectoryUnlessThatIsUnknown) {
  // The ".." is resolved in the result: /opt/kepl/bin/../share/kepl becomes /opt/kepl/share/kepl.
  EXPECT_EQ(InstalledDataDir("/opt/kepl/bin", "../share/kepl"), "/opt/kepl/share/kepl");
  EXPECT_EQ(InstalledDataDir("", "../share/kepl"), "");
}

}  // namespace
}  // namespace kepl
