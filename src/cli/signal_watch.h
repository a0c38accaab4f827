// The signal watch, from the program's first step to its last: SIGINT (Ctrl-C) is the break
// request, SIGTERM and SIGHUP are stop requests that end the show at the end of a frame.
#pragma once

#include <array>
#include <csignal>

#include "platform/platform.h"

namespace kepl {

// A request that comes before the show's platform is there waits for it, and one that comes
// after the show (while the recordings are finished) is noted and changes nothing. A second
// signal of a kind ends the program at once by the action that was there before, for when it
// cannot reach the end of a frame (a recording blocked on a full pipe). A signal that was
// ignored when the program started stays ignored.
class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();  // puts back the handlers it replaced
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Called from a signal handler just before the program ends at once by a signal: gives back
  // what a frontend took (the terminal), without blocking.
  using LastWords = void (*)();

  // While it lives, requests go to the platform, those that came before it at once.
  class Attached {
   public:
    Attached(Platform& platform, LastWords lastWords);
    ~Attached();
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;
  };

  // Runs `step`, a wait that only a signal can end (a recording whose reader has not come),
  // with every watched signal ending the program at once.
  template <class Step>
  void AtOnceDuring(Step step) {
    SetAtOnce(true);
    try {
      step();
    } catch (...) {
      SetAtOnce(false);
      throw;
    }
    SetAtOnce(false);
  }

  static constexpr std::array<int, 3> Signals{SIGINT, SIGTERM, SIGHUP};

 private:
  static void SetAtOnce(bool atOnce);
};

}  // namespace kepl
