// The signal watch: while it lives, SIGINT (Ctrl-C) is the platform's break request and,
// where the frontend has no handlers of its own, SIGTERM and SIGHUP end the show at the end of
// the frame.
#pragma once

#include <array>
#include <csignal>

#include "platform/platform.h"

namespace kepl {

class SignalWatch {
 public:
  // A second SIGTERM or SIGHUP takes its default action at once, for when the program cannot
  // reach the end of a frame (a recording blocked on a full pipe).
  SignalWatch(Platform& platform, bool watchStops);
  ~SignalWatch();  // puts back the handlers it replaced
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

 private:
  static constexpr std::array<int, 3> Signals{SIGINT, SIGTERM, SIGHUP};
  size_t watched_;  // how many of Signals, from the first
  std::array<struct sigaction, Signals.size()> previous_{};
};

}  // namespace kepl
