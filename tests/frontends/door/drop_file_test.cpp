/*
 * Builds drop files of three kinds as lists of lines and checks what the parser makes of them: a
 * caller to serve, or a refusal with a status. The helpers hold the fields that decide a result as
 * parameters and fill in the rest, and FileOf joins the lines into the text. Most cases parse text
 * in memory; the last test writes a real file and reads it back, since the socket check needs a
 * live descriptor. Both entry points return a variant, so a test settles which alternative it
 * holds before looking inside.
 */
#include "frontends/door/drop_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/exit_status.h"
#include "support/temp_dir.h"

namespace kepl {
namespace {

// A drop file of `lines`, CR LF ended as boards write them.
std::string FileOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> Door32(std::string comm, std::string handle, std::string emulation) {
  return {comm, handle, "38400", "Mystic 1.12", "7", "Ada Lovelace", "ada", "20", "60",
          emulation, "1"};
}

std::vector<std::string> DoorSys(std::string graphics, std::string pageLength) {
  std::vector<std::string> lines(31, "0");
  lines[0] = "COM0:";
  lines[19] = graphics;
  lines[20] = pageLength;
  return lines;
}

// The graphics mode is the tenth line, the one a refusal names when it is not a number.
std::vector<std::string> DorInfo(std::string graphics) {
  return {"Nightjar", "Moth", "Sysop", "COM0", "2400 BAUD,N,8,1", "0", "ADA", "LOVELACE",
          "London", graphics, "20", "60", "-1"};
}

TEST(DropFile, WhatEachKindTells) {
  // File names match in any mix of case, and blanks around a number are dropped: " 2" and "12 "
  // read as 2 and 12. Of the three kinds, only DOOR.SYS sets the rows here; the other two expect
  // 25.
  const struct {
    std::string Name;
    std::string Text;
    DoorCaller Caller;
  } cases[] = {
      {"DOOR32.SYS", FileOf(Door32("2", "5", "1")), {5, 25, true}},
      {"door32.sys", FileOf(Door32("0", "0", "1")), {-1, 25, true}},
      {"door32.sys", FileOf(Door32("2", "7", "0")), {7, 25, false}},
      {"Door32.Sys", FileOf(Door32(" 2", "12 ", "4")), {12, 25, true}},
      {"DOOR.SYS", FileOf(DoorSys("GR", "24")), {-1, 24, true}},
      {"door.sys", FileOf(DoorSys("NG", "25")), {-1, 25, false}},
      {"dorinfo1.def", FileOf(DorInfo("1")), {-1, 25, true}},
      {"DORINFO1.DEF", FileOf(DorInfo("0")), {-1, 25, false}},
  };
  for (const auto& c : cases) {
    const DropFileResult result = ParseDropFile(c.Name, c.Text);
    // The streamed message is evaluated only when the check fails, so std::get for the refusal
    // never runs on a caller, where it would throw.
    ASSERT_TRUE(std::holds_alternative<DoorCaller>(result))
        << c.Name << ": " << std::get<DropFileRefusal>(result).Line;
    EXPECT_EQ(std::get<DoorCaller>(result), c.Caller) << c.Name;
  }
  EXPECT_TRUE(std::holds_alternative<DoorCaller>(
      ParseDropFile("door32.sys", "2\n5\n\n\n\n\n\n\n\n1\n1")))
      << "LF ends and no final line end";
}

// Each refusal is one printable line naming the file and what is wrong, with its status.
TEST(DropFile, RefusalsAreOnePrintableLine) {
  std::vector<std::string> binary = Door32("2", "5", "1");
  // The length is passed because the NUL inside would otherwise end the string after "Ada".
  binary[5] = std::string("Ada\0\x1b[2J", 8);
  // The status tells two failures apart: a well-formed comm type that cannot be served is
  // unavailable, and a file that is malformed, cut short, too long or of an unknown name is a
  // usage error.
  const struct {
    std::string Name;
    std::string Text;
    std::string_view Says;
    int Status;
  } cases[] = {
      {"door32.sys", FileOf(Door32("1", "5", "1")), "serial", UnavailableStatus},
      {"door32.sys", FileOf(Door32("3", "5", "1")), "comm type 3", UnavailableStatus},
      {"door32.sys", FileOf(Door32("telnet", "5", "1")), "line 1, the comm type", UsageStatus},
      {"door32.sys", FileOf(Door32("2", "-1", "1")), "line 2, the socket handle", UsageStatus},
      {"door32.sys", "2\r\n5\r\n38400\r\n", "3 lines, cut short", UsageStatus},
      {"door32.sys", FileOf(binary), "control byte on line 6", UsageStatus},
      {"door32.sys", std::string(LongestDropFile + 1, '1'), "more than the 16384", UsageStatus},
      {"door.sys", FileOf(DoorSys("GR", "250")), "line 21, the page length", UsageStatus},
      {"dorinfo1.def", FileOf(DorInfo("ANSI")), "line 10, the graphics mode", UsageStatus},
      {"chain.txt", "2\r\n", "not a drop file", UsageStatus},
      {"door32\x1b[2J.sys", "", "door32?[2J.sys", UsageStatus},
  };
  for (const auto& c : cases) {
    const DropFileResult result = ParseDropFile(c.Name, c.Text);
    ASSERT_TRUE(std::holds_alternative<DropFileRefusal>(result)) << c.Says;
    const DropFileRefusal& refusal = std::get<DropFileRefusal>(result);
    EXPECT_NE(refusal.Line.find(c.Says), std::string::npos) << refusal.Line;
    // The last case has an escape in the file name itself, which must come out as '?' so that
    // printing the refusal cannot steer a terminal.
    EXPECT_EQ(refusal.Line.find_first_of("\r\n\x1b"), std::string::npos) << refusal.Line;
    EXPECT_EQ(refusal.Status, c.Status) << refusal.Line;
  }
}

// The handle must be an open socket; a missing file or a folder is refused.
TEST(DropFile, ReadFromItsFileWithTheSocketChecked) {
  const testing::TempDir dir;
  const std::string path = (dir.Path() / "DOOR32.SYS").string();
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the next read. Each call replaces the former content.
  const auto write = [&](const std::string& handle) {
    std::ofstream(path, std::ios::binary) << FileOf(Door32("2", handle, "1"));
  };
  write(std::to_string(sockets[0]));
  EXPECT_EQ(std::get<DoorCaller>(ReadDropFile(path)).Socket, sockets[0]);
  // A descriptor can be open and still be no socket, such as a pipe or a log file; that must be
  // refused too.
  write(std::to_string(STDERR_FILENO));
  if (!isatty(STDERR_FILENO)) {
    const DropFileResult pipe = ReadDropFile(path);
    ASSERT_TRUE(std::holds_alternative<DropFileRefusal>(pipe));
  }
  write("999");
  const DropFileResult closed = ReadDropFile(path);
  ASSERT_TRUE(std::holds_alternative<DropFileRefusal>(closed));
  EXPECT_NE(std::get<DropFileRefusal>(closed).Line.find("not an open socket"), std::string::npos);
  // Only DOOR32.SYS was written, so the lower-case name is missing where file names are
  // case-sensitive. The second path is the folder itself.
  for (const std::string& missing : {(dir.Path() / "door32.sys").string(), dir.Path().string()}) {
    const DropFileResult result = ReadDropFile(missing);
    ASSERT_TRUE(std::holds_alternative<DropFileRefusal>(result)) << missing;
    EXPECT_EQ(std::get<DropFileRefusal>(result).Status, UsageStatus);
  }
  close(sockets[0]);
  close(sockets[1]);
}

}  // namespace
}  // namespace kepl
