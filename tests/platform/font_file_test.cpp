#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/failure.h"
#include "platform/font_file.h"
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
  // The failure line's number, 0 when the font was read.
  int Number() const { return file.Failed() ? file.Number() : 0; }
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
  for (const Case c : {Case{0, 100}, Case{2047, 100}, Case{2048, 0}, Case{2049, 0}, Case{70000, 0}}) {
    TempDir dir;
    const std::string bytes = Pattern(c.size);
    const Result result = Read(dir.Write("font.dat", bytes));
    EXPECT_EQ(result.Number(), c.error) << c.size << " bytes";
    if (c.error == 0) {
      EXPECT_EQ(std::string(result.font.begin(), result.font.end()), bytes.substr(0, 2048));
    } else {
      EXPECT_EQ(result.file.Step, FileStep::Read);
      // What was read, and that a plain file held no more.
      EXPECT_EQ(result.file.BytesRead, c.size);
      EXPECT_TRUE(result.file.PlainFile);
    }
  }
}

TEST(FontFile, AReadOnlyFileLoads) {
  TempDir dir;
  const std::string path = dir.Write("font.dat", Pattern(2048));
  chmod(path.c_str(), 0444);
  EXPECT_EQ(Read(path).Number(), 0);
}

TEST(FontFile, PathsThatCannotBeRead) {
  TempDir dir;
  const std::string file = dir.Write("plain", "x");
  std::filesystem::create_directory(dir.Path() / "folder");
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
  for (const Case& c : cases) EXPECT_EQ(Read(c.path).Number(), c.error) << c.path;
}

TEST(FontFile, AFileWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TempDir dir;
  const std::string path = dir.Write("font.dat", Pattern(2048));
  chmod(path.c_str(), 0200);
  const Result result = Read(path);
  EXPECT_EQ(result.Number(), 5);
  EXPECT_EQ(result.file.Step, FileStep::Open);
  EXPECT_EQ(result.file.HostError, EACCES);
}

// The host's errors and the numbers of their failure lines; a device error tells the device's.
TEST(FontFile, EachCauseHasItsNumber) {
  struct Case {
    Failure cause;
    int error;
    int number;
  };
  const Case cases[] = {
      {Failure::FileMissing, ENOENT, 2},  {Failure::PathMissing, ENOTDIR, 3},
      {Failure::NoHandleLeft, EMFILE, 4}, {Failure::AccessDenied, EISDIR, 5},
      {Failure::ShortFile, 0, 100},       {Failure::DeviceError, ENXIO, 152},
      {Failure::DeviceError, EIO, 161},   {Failure::DeviceError, EFBIG, 162},
      {Failure::OutOfMemory, 0, 203},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureNumber(c.cause, c.error), c.number) << c.number;
}

// The run reads its font once: a pipe's bytes are taken once, and every later read, whoever
// asks, gets what that read got.
TEST(FontFile, IsReadOncePerRun) {
  TempDir dir;
  const std::string fifo = (dir.Path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const int writer = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  const std::string bytes = Pattern(2048);
  ASSERT_EQ(write(writer, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  FontFile font(fifo);
  EXPECT_FALSE(font.Result());
  for (int reader = 0; reader < 2; ++reader) {
    std::array<uint8_t, 2048> into{};
    EXPECT_FALSE(font.Read(into, [] { return true; }).Failed()) << reader;
    EXPECT_EQ(std::string(into.begin(), into.end()), bytes) << reader;
  }
  close(writer);
  ASSERT_TRUE(font.Result());
  EXPECT_FALSE(font.Result()->Failed());
}

// A pipe that ended early held what came; it is no plain file, whose size would tell more.
TEST(FontFile, APipeThatEndsEarlyIsShortAndNoPlainFile) {
  TempDir dir;
  const std::string fifo = (dir.Path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const int writer = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "abc", 3), 3);
  FontFile font(fifo);
  std::array<uint8_t, 2048> into{};
  const FileResult result = font.Read(into, [] { return true; });
  close(writer);
  EXPECT_EQ(result.Cause, Failure::ShortFile);
  EXPECT_EQ(result.BytesRead, 3u);
  EXPECT_FALSE(result.PlainFile);
}

}  // namespace
}  // namespace kepl
