/*
 * Checks where the font file is looked for and in what order: a path given outright, the current
 * directory, the executable's directory, then the installed data. The fixture gives a test three
 * temporary directories and makes one of them current, so font files can be put in some places and
 * left out of others. The plain tests at the end check only the wording and the joining of paths.
 */
#include "cli/font_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace kepl {
namespace {

using testing::TempDir;

// Runs in a fresh current directory, put back afterwards.
class FontPath : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(cwd_.Path());
  }
  // Runs before the fixture's members are destroyed, so cwd_ is no longer the current directory
  // when its turn comes.
  void TearDown() override { std::filesystem::current_path(previous_); }

  TempDir cwd_, exe_, data_;
  std::filesystem::path previous_;
};

TEST_F(FontPath, AnExplicitPathIsUsedAsItIs) {
  // A font lies in the current directory, yet the given path wins, though no such file was made.
  cwd_.Write(FontFileName, "x");
  EXPECT_EQ(FindFontFile("elsewhere.dat", exe_.Path(), data_.Path()), "elsewhere.dat");
}

TEST_F(FontPath, TheCurrentDirectoryComesFirst) {
  cwd_.Write(FontFileName, "x");
  exe_.Write(FontFileName, "x");
  // The bare name is expected, not a full path: it is relative to the current directory.
  EXPECT_EQ(FindFontFile(std::nullopt, exe_.Path(), data_.Path()), FontFileName);
}

TEST_F(FontPath, ThenTheCopyBesideTheExecutableThenTheInstalledOne) {
  data_.Write(FontFileName, "x");
  // With only the installed copy there, the search falls through to it; adding one beside the
  // executable then changes the answer.
  EXPECT_EQ(FindFontFile(std::nullopt, exe_.Path(), data_.Path()), (data_.Path() / FontFileName).string());
  exe_.Write(FontFileName, "x");
  EXPECT_EQ(FindFontFile(std::nullopt, exe_.Path(), data_.Path()), (exe_.Path() / FontFileName).string());
}

TEST_F(FontPath, WithNoFontAnywhereTheCurrentDirectoryIsNamed) {
  EXPECT_EQ(FindFontFile(std::nullopt, exe_.Path(), ""), FontFileName);
}

TEST(FontNotFound, TheLineNamesEveryPlaceTriedAndTheOption) {
  EXPECT_EQ(FontNotFoundLine(FontFilePlaces(std::nullopt, "/opt/kepl/bin", "/usr/share/kepl")),
            "kepl: no font file at vc-van1.dat, /opt/kepl/bin/vc-van1.dat or "
            "/usr/share/kepl/vc-van1.dat; --font PATH names another");
  // An unknown executable directory is left out of the list, and two places are joined by "or"
  // without a comma.
  EXPECT_EQ(FontNotFoundLine(FontFilePlaces(std::nullopt, "", "/usr/share/kepl")),
            "kepl: no font file at vc-van1.dat or /usr/share/kepl/vc-van1.dat; --font PATH "
            "names another");
  EXPECT_EQ(FontNotFoundLine(FontFilePlaces("my.dat", "/opt/kepl/bin", "/usr/share/kepl")),
            "kepl: no font file at my.dat; --font PATH names another");
}

TEST(InstalledDataDir, LiesBesideTheExecutablesDirectoryUnlessThatIsUnknown) {
  // The ".." is resolved in the result: bin is dropped from the path.
  EXPECT_EQ(InstalledDataDir("/opt/kepl/bin", "../share/kepl"), "/opt/kepl/share/kepl");
  EXPECT_EQ(InstalledDataDir("", "../share/kepl"), "");
}

}  // namespace
}  // namespace kepl
