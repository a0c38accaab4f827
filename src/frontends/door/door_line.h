// The caller's connection as a door has it: a socket, or standard input and output (pipes, a
// socket or a pty, never changed as a terminal). Output is queued and never waited for, at most
// `baud` / 10 bytes a second when a line's speed is set; input is read with a bound, telnet's
// commands taken out. A hangup (the end of input, a reset, a write to a closed connection) is
// noted, never a signal.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/door/telnet.h"

namespace kepl {

class DoorLine {
 public:
  using Clock = std::chrono::steady_clock;

  DoorLine(int in, int out, std::optional<uint32_t> baud);
  ~DoorLine();  // the output's flags as they were
  DoorLine(const DoorLine&) = delete;
  DoorLine& operator=(const DoorLine&) = delete;

  // Queues `bytes`, a data byte 255 doubled, and sends what may go now.
  void Send(std::string_view bytes);
  // Sends what may go now; true when nothing is left.
  bool CatchUp();
  // Sends the rest, waiting as long as the caller takes bytes and the line's speed allows;
  // gives up after a second in which the caller takes none.
  void Drain();
  bool Behind() const { return !queue_.empty(); }
  // While behind: when the line's speed lets more go, if it is what holds the bytes back.
  std::optional<Clock::time_point> NextSendAt() const;
  // Whether the line keeps to a speed.
  bool Slowed() const { return bytesPerSecond_.has_value(); }
  // When the line will have sent what waits and `more` bytes besides, at its speed; none when
  // it keeps to none and bytes wait, which go as the caller takes them.
  std::optional<Clock::time_point> FreeAt(Clock::time_point now, size_t more = 0) const;

  // Reads what came, at most a bound's worth, and appends its data bytes to `data`.
  void Read(std::string& data);
  // The window size the caller's terminal told last since the last call, if any.
  std::optional<Extent> Resized() { return telnet_.Resized(); }
  bool HungUp() const { return hungUp_; }

  int InFd() const { return in_; }
  int OutFd() const { return out_; }

 private:
  // The bytes the line's speed lets go now.
  size_t Allowed(Clock::time_point now) const;
  // When the line's speed has let `bytes` go since start_.
  Clock::time_point CarriedBy(uint64_t bytes) const;
  // Nothing waits and the line's time has carried all that went (a line of a set speed).
  bool Idle(Clock::time_point now) const;

  int in_;
  int out_;
  int savedFlags_;
  std::optional<uint32_t> bytesPerSecond_;
  // Of the line's time: from the first byte sent after it was idle, so that time in which it
  // had nothing to send is not made up for by a burst.
  std::optional<Clock::time_point> start_;
  uint64_t sent_ = 0;  // since start_
  std::string queue_;
  TelnetFilter telnet_;
  bool hungUp_ = false;
};

}  // namespace kepl
