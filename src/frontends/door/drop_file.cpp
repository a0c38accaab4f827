/*
 * Turns a drop file into a DoorCaller, or into a refusal that is returned as the other half of the
 * result. ReadDropFile reads the bytes up to a bound and hands them to ParseDropFile, which picks
 * the kind by name, then checks size, bytes and line count in that order. Only then do Door32,
 * DoorSys or DorInfo take the few lines they use. They index lines without a check of their own,
 * so the line count has to be tested before them.
 */
#include "frontends/door/drop_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/exit_status.h"

namespace kepl {
namespace {

// How each kind is laid out: its name, the lines it has at least, and what it tells.
enum class Kind : uint8_t { Door32, DoorSys, DorInfo };
struct KindRow {
  Kind Id;
  std::string_view Name;  // upper case
  size_t Lines;
};
constexpr std::array<KindRow, 3> Kinds{{
    {Kind::Door32, "DOOR32.SYS", 11},
    {Kind::DoorSys, "DOOR.SYS", 31},
    {Kind::DorInfo, "DORINFO1.DEF", 13},
}};

// DOOR32.SYS comm types.
constexpr int LocalComm = 0, SerialComm = 1, TelnetComm = 2;

// A name or text as a refusal may show it: control bytes and bytes past ASCII as '?'.
std::string Printable(std::string_view text) {
  std::string shown(text.substr(0, 80));
  for (char& c : shown) {
    if (uint8_t(c) < 0x20 || uint8_t(c) >= 0x7F) c = '?';
  }
  return shown;
}

// Only the name goes through Printable here; a caller that puts text of the file into `why` has to
// do that itself, as Reader::Number does.
DropFileRefusal Refusal(std::string_view name, const std::string& why, int status = UsageStatus) {
  return {Printable(name) + ": " + why, status};
}

const KindRow* KindOf(std::string_view name) {
  std::string upper(name);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
  for (const KindRow& row : Kinds) {
    if (upper == row.Name) return &row;
  }
  return nullptr;
}

// The lines, CR LF or LF ended; a final line without its end counts too.
std::vector<std::string_view> LinesOf(std::string_view text) {
  // The views point into `text`, which must outlive them. Empty lines are kept, since lines are
  // found by their number: "2\r\n\r\n5" gives "2", "" and "5".
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// Spaces around the number are dropped, then all that is left must be one int: " 25 " gives 25,
// while an empty line, "+5", "12a" or a value too large for int gives nullopt.
std::optional<int> NumberOf(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

struct Reader {
  std::string_view Name;
  const std::vector<std::string_view>& Lines;

  // The number on line `number` (1 first) within [least, most], or the refusal.
  std::variant<int, DropFileRefusal> Number(size_t number, int least, int most,
                                            std::string_view what) const {
    const std::optional<int> value = NumberOf(Lines[number - 1]);
    if (value && *value >= least && *value <= most) return *value;
    return Refusal(Name, "line " + std::to_string(number) + ", the " + std::string(what) +
                             ", is \"" + Printable(Lines[number - 1]) + "\", not " +
                             std::to_string(least) + " to " + std::to_string(most));
  }
};

DropFileResult Door32(const Reader& file) {
  DoorCaller caller;
  const auto comm = file.Number(1, 0, 255, "comm type");
  if (const auto* refused = std::get_if<DropFileRefusal>(&comm)) return *refused;
  const int type = std::get<int>(comm);
  if (type == SerialComm) {
    return Refusal(file.Name, "comm type 1 is a serial line, which kepl does not drive; it takes "
                              "0 (local) and 2 (telnet)", UnavailableStatus);
  }
  // What gets here is within 0 to 255: a 7 ends with UnavailableStatus, while 300 or a word was
  // refused above with UsageStatus.
  if (type != LocalComm && type != TelnetComm) {
    return Refusal(file.Name, "comm type " + std::to_string(type) +
                                  " is not one kepl takes: 0 (local) and 2 (telnet)",
                   UnavailableStatus);
  }
  if (type == TelnetComm) {
    const auto handle = file.Number(2, 0, 65535, "socket handle");
    if (const auto* refused = std::get_if<DropFileRefusal>(&handle)) return *refused;
    caller.Socket = std::get<int>(handle);
  }
  const auto emulation = file.Number(10, 0, 255, "emulation");
  if (const auto* refused = std::get_if<DropFileRefusal>(&emulation)) return *refused;
  caller.Ansi = std::get<int>(emulation) != 0;
  return caller;
}

DropFileResult DoorSys(const Reader& file) {
  DoorCaller caller;
  const auto rows = file.Number(21, ShortestPage, LongestPage, "page length");
  if (const auto* refused = std::get_if<DropFileRefusal>(&rows)) return *refused;
  caller.Rows = std::get<int>(rows);
  caller.Ansi = file.Lines[19] != "NG";
  return caller;
}

DropFileResult DorInfo(const Reader& file) {
  DoorCaller caller;
  const auto graphics = file.Number(10, 0, 255, "graphics mode");
  if (const auto* refused = std::get_if<DropFileRefusal>(&graphics)) return *refused;
  caller.Ansi = std::get<int>(graphics) != 0;
  return caller;
}

}  // namespace

// Handle 0 counts as a socket too; only a negative Socket means the standard streams.
int DoorCaller::InFd() const { return Socket >= 0 ? Socket : STDIN_FILENO; }
int DoorCaller::OutFd() const { return Socket >= 0 ? Socket : STDOUT_FILENO; }

DropFileResult ParseDropFile(std::string_view name, std::string_view text) {
  const KindRow* kind = KindOf(name);
  if (!kind) {
    return Refusal(name, "not a drop file kepl knows by its name: DOOR32.SYS, DOOR.SYS or "
                         "DORINFO1.DEF, in any case");
  }
  if (text.size() > LongestDropFile) {
    return Refusal(name, "more than the " + std::to_string(LongestDropFile) +
                             " bytes a drop file has");
  }
  // Tabs, line ends and bytes from 0x80 up pass. Where char is signed, a byte such as 0xE9 would
  // be negative without the cast and count as a control byte.
  const auto control = std::find_if(text.begin(), text.end(), [](char c) {
    return (uint8_t(c) < 0x20 && c != '\r' && c != '\n' && c != '\t') || c == 0x7F;
  });
  if (control != text.end()) {
    const size_t line = size_t(std::count(text.begin(), control, '\n')) + 1;
    return Refusal(name, "not text: a control byte on line " + std::to_string(line));
  }
  const std::vector<std::string_view> lines = LinesOf(text);
  if (lines.size() < kind->Lines) {
    return Refusal(name, std::to_string(lines.size()) + " lines, cut short: a " +
                             std::string(kind->Name) + " has " + std::to_string(kind->Lines));
  }
  const Reader reader{name, lines};
  switch (kind->Id) {
    case Kind::Door32:
      return Door32(reader);
    case Kind::DoorSys:
      return DoorSys(reader);
    case Kind::DorInfo:
      return DorInfo(reader);
  }
  return Refusal(name, "not a drop file");
}

DropFileResult ReadDropFile(const std::string& path) {
  // Without a '/' rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
  // O_NONBLOCK keeps open from waiting for a writer when the path is a FIFO, which the S_ISREG
  // test then turns away; O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Refusal(path, std::string("cannot read it (") + std::strerror(errno) + ")");
  struct stat about {};
  // One byte more than the limit, so that a longer file fills all 16385 and fails ParseDropFile's
  // size check instead of passing as a cut one.
  std::string text(LongestDropFile + 1, '\0');
  size_t got = 0;
  const bool regular = fstat(fd, &about) == 0 && S_ISREG(about.st_mode);
  while (regular && got < text.size()) {
    const ssize_t part = read(fd, text.data() + got, text.size() - got);
    if (part < 0 && errno == EINTR) continue;
    if (part <= 0) break;
    got += size_t(part);
  }
  close(fd);
  if (!regular) return Refusal(path, "not a file");
  text.resize(got);
  DropFileResult result = ParseDropFile(name, text);
  if (auto* caller = std::get_if<DoorCaller>(&result); caller && caller->Socket >= 0) {
    struct stat socket {};
    if (fstat(caller->Socket, &socket) != 0 || !S_ISSOCK(socket.st_mode)) {
      return Refusal(path, "line 2 names handle " + std::to_string(caller->Socket) +
                               ", which is not an open socket");
    }
  }
  return result;
}

}  // namespace kepl
