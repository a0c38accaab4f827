/*
 * Loads font files of many sizes and kinds through the platform and checks the error number and
 * the step that failed. Each test creates its files in a temporary directory and passes the path
 * to Read, which hands it to a new TestPlatform and returns the outcome together with the
 * 2048-byte buffer.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace kepl {
namespace {

using testing::TempDir;
using testing::TestPlatform;

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  // Since 31 is odd, the values repeat only after 256 bytes, so data shifted by less than that is
  // noticed.
  for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 31 + 7);
  return bytes;
}

struct Result {
  FileResult file;
  std::array<uint8_t, 2048> font{};
};

Result Read(const std::string& path) {
  TestPlatform platform(1, std::nullopt, path);
  Result result;
  result.file = platform.ReadFontFile(result.font);
  return result;
}

TEST(FontFile, FilesOfEachSize) {
  struct Case {
    size_t size;
    uint8_t error;
  };
  // One byte short of 2048 is an error; anything longer loads, and just its first 2048 bytes
  // count.
  for (const Case c : {Case{0, 100}, Case{2047, 100}, Case{2048, 0}, Case{2049, 0}, Case{70000, 0}}) {
    TempDir dir;
    const std::string bytes = Pattern(c.size);
    const Result result = Read(dir.Write("font.dat", bytes));
    EXPECT_EQ(result.file.Error, c.error) << c.size << " bytes";
    if (c.error == 0) {
      EXPECT_EQ(std::string(result.font.begin(), result.font.end()), bytes.substr(0, 2048));
    } else {
      EXPECT_EQ(result.file.Step, FileStep::Read);
    }
  }
}

TEST(FontFile, AReadOnlyFileLoads) {
  TempDir dir;
  const std::string path = dir.Write("font.dat", Pattern(2048));
  // Without write permission the load works only if the file is opened for reading alone.
  chmod(path.c_str(), 0444);
  EXPECT_EQ(Read(path).file.Error, 0);
}

TEST(FontFile, PathsThatCannotBeRead) {
  TempDir dir;
  const std::string file = dir.Write("plain", "x");
  std::filesystem::create_directory(dir.Path() / "folder");
  // The link points to its own name, so resolving it never reaches a file.
  std::filesystem::create_symlink("loop", dir.Path() / "loop");
  mkfifo((dir.Path() / "fifo").c_str(), 0644);
  struct Case {
    std::string path;
    uint8_t error;
  };
  const Case cases[] = {
      {(dir.Path() / "absent.dat").string(), 2},
      {"absent-font-in-the-current-directory.dat", 2},
      {(dir.Path() / "no-such-dir" / "font.dat").string(), 3},
      {file + "/font.dat", 3},  // a file where a directory should be
      {(dir.Path() / "loop").string(), 3},
      {(dir.Path() / "folder").string(), 5},
      {(dir.Path() / "fifo").string(), 100},  // no writer: ends at once, no hang
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.path).file.Error, c.error) << c.path;
}

TEST(FontFile, AFileWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TempDir dir;
  const std::string path = dir.Write("font.dat", Pattern(2048));
  // Leaves write permission alone, so the refusal must come when opening, before any read.
  chmod(path.c_str(), 0200);
  const Result result = Read(path);
  EXPECT_EQ(result.file.Error, 5);
  EXPECT_EQ(result.file.Step, FileStep::Open);
}

}  // namespace
}  // namespace kepl
