// The drop file a board writes before it runs a door: DOOR32.SYS, DOOR.SYS or DORINFO1.DEF,
// known by its name in any case, read with bounds and checked for what the door needs.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace kepl {

// Where the caller is and what their screen takes.
struct DoorCaller {
  int Socket = -1;      // the inherited socket of a telnet caller; -1: standard input and output
  int Rows = 25;        // the page length
  bool Ansi = true;     // false: the caller's terminal takes plain text only
  bool operator==(const DoorCaller&) const = default;

  // Where the caller's bytes come from and go to: the socket, or standard input and output.
  int InFd() const;
  int OutFd() const;
};

// The rows a door's screen may have: a drop file's page length, a caller's window size.
inline constexpr int ShortestPage = 10, LongestPage = 60;

// A drop file that cannot be taken: one printable line, the file and why, which the command
// line tells after the option that named the file; and the status it ends with.
struct DropFileRefusal {
  std::string Line;  // "door32.sys: 3 lines, cut short: a DOOR32.SYS has 11"
  int Status;
};

using DropFileResult = std::variant<DoorCaller, DropFileRefusal>;

// What --door takes in place of a drop file: the caller on standard input and output.
inline constexpr std::string_view StandardStreamsDoor = "stdio";

// The longest drop file read; the largest kind has 52 short lines.
inline constexpr size_t LongestDropFile = 16384;

// The facts of a drop file's text, its kind by `name` (the file's name without its folder).
DropFileResult ParseDropFile(std::string_view name, std::string_view text);

// Reads and parses the drop file at `path`; a telnet caller's handle must be an open socket.
DropFileResult ReadDropFile(const std::string& path);

}  // namespace kepl
