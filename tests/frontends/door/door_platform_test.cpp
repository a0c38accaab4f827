#include "frontends/door/door_platform.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kepl {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Both ends of a connection to a caller; the caller's end reads without waiting.
struct Connection {
  Connection() {
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends.data()), 0);
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
  }
  ~Connection() {
    for (const int end : ends) close(end);
  }
  int Door() const { return ends[0]; }
  // What has reached the caller since the last call.
  std::string Received() const {
    std::string got;
    std::array<char, 4096> part{};
    for (ssize_t n; (n = read(ends[1], part.data(), part.size())) > 0;) {
      got.append(part.data(), size_t(n));
    }
    return got;
  }
  std::array<int, 2> ends{-1, -1};
};

// A line of a set speed carries no more than its time from when it had bytes to send: the time
// it stood idle before is not made up for by a burst.
TEST(DoorLine, AnIdleLineKeepsToItsSpeedWhenItSendsAgain) {
  Connection connection;
  DoorLine line(connection.Door(), connection.Door(), 9600);
  line.Send("a");
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(connection.Received(), "a");
  const Clock::time_point start = Clock::now();
  line.Send(std::string(500, 'b'));
  size_t got = 0;
  while (Clock::now() < start + milliseconds(200)) {
    line.CatchUp();
    got += connection.Received().size();
    const auto since = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    ASSERT_LE(got, size_t(since.count()) * 960 / 1000 + 1) << "a burst after the line stood idle";
    std::this_thread::sleep_for(milliseconds(5));
  }
  EXPECT_GE(got, 100u);
}

// A picture of one colour, palette entry `entry`, under a DAC of a dark red 1 and a dark blue 2.
void Present(Platform& platform, uint8_t entry) {
  constexpr std::array<uint8_t, 9> RedAndBlue{0, 0, 0, 42, 0, 0, 0, 0, 42};
  platform.WriteDacEntries(0, RedAndBlue);
  Picture& buffer = platform.AllocateBackBuffer();
  buffer.fill(entry);
  platform.PresentFrame(buffer);
  platform.KeyWaiting();
}

// The SGR numbers of a stream.
std::vector<int> SgrNumbers(const std::string& stream) {
  std::vector<int> numbers;
  for (size_t at = stream.find("\x1b["); at != std::string::npos;
       at = stream.find("\x1b[", at + 1)) {
    const size_t end = stream.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || stream[end] != 'm') continue;
    int number = 0;
    for (size_t i = at + 2; i <= end; ++i) {
      if (stream[i] == ';' || stream[i] == 'm') {
        numbers.push_back(number);
        number = 0;
      } else {
        number = number * 10 + (stream[i] - '0');
      }
    }
  }
  return numbers;
}

bool Has(const std::vector<int>& numbers, std::initializer_list<int> any) {
  for (const int number : any) {
    if (std::find(numbers.begin(), numbers.end(), number) != numbers.end()) return true;
  }
  return false;
}

// The last frame is never left out, so a frame still on a slow line when it comes would hold
// it back past the show's end: such a frame is left out. Here every frame repaints the whole
// screen, red and blue by turns, blue last; a line that carries one such frame in a third of a
// second has room for the blue one alone in a show of 8 frames, a caller taking all at once for
// every one.
TEST(DoorPlatform, AFrameTheLineCannotCarryBeforeTheLastFrameIsLeftOut) {
  const struct {
    std::optional<uint32_t> Baud;
    bool RedSent;
  } cases[] = {{std::nullopt, true}, {57600, false}};
  for (const auto& c : cases) {
    Connection connection;
    PlatformConfig config;
    config.FrameLimit = 8;
    DoorOptions options;
    options.Caller.Socket = connection.Door();
    options.Baud = c.Baud;
    {
      DoorPlatform door(config, options);
      door.SetGraphicsMode();
      for (int frame = 1; frame <= 8; ++frame) Present(door, frame % 2 == 1 ? 1 : 2);
    }
    const std::vector<int> sgr = SgrNumbers(connection.Received());
    EXPECT_EQ(Has(sgr, {31, 41}), c.RedSent) << c.Baud.value_or(0);
    EXPECT_TRUE(Has(sgr, {34, 44})) << "the last frame is not on the caller's screen";
  }
}

// The bytes of a stream that are not control sequences: the glyphs written, one a cell.
size_t Glyphs(const std::string& stream) {
  size_t glyphs = 0;
  for (size_t at = 0; at < stream.size(); ++at) {
    if (stream[at] != '\x1b') {
      ++glyphs;
      continue;
    }
    at = stream.find_first_not_of("[0123456789;?=", at + 1);
    if (at == std::string::npos) break;
  }
  return glyphs;
}

// A window size from the caller (telnet's NAWS) sizes the screen the picture is drawn on: the
// next frame is drawn whole on it, at most 80 columns and within a page's rows. One of 0 is
// not known, and the screen's own size draws nothing again.
TEST(DoorPlatform, TheCallersWindowSizeSizesTheScreen) {
  const struct {
    Extent Told;
    size_t Cells;  // drawn on the screen of the window size
  } cases[] = {{{80, 25}, 0},          {{0, 0}, 0},         {{80, 40}, 80 * 40},
               {{40, 20}, 40 * 20},    {{132, 70}, 80 * 60}, {{65535, 5}, 80 * 10}};
  for (const auto& c : cases) {
    Connection connection;
    PlatformConfig config;
    config.FrameLimit = 3;
    DoorOptions options;
    options.Caller.Socket = connection.Door();
    {
      DoorPlatform door(config, options);
      door.SetGraphicsMode();
      Present(door, 1);
      std::string naws = "\xff\xfa\x1f";
      const Extent told = c.Told;
      for (const int32_t part : {told.Width >> 8, told.Width, told.Height >> 8, told.Height}) {
        naws.append(uint8_t(part) == 0xFF ? 2 : 1, char(uint8_t(part)));  // a 255 doubled
      }
      naws += "\xff\xf0";
      ASSERT_EQ(write(connection.ends[1], naws.data(), naws.size()), ssize_t(naws.size()));
      Present(door, 1);  // the size is read while this frame is on the screen
      Present(door, 1);
    }
    // Each screen's last cell is put in place by writing the one before it again.
    const size_t drawn = 80 * 25 + 1 + (c.Cells > 0 ? c.Cells + 1 : 0);
    EXPECT_EQ(Glyphs(connection.Received()), drawn) << c.Told.Width << "x" << c.Told.Height;
  }
}

}  // namespace
}  // namespace kepl
