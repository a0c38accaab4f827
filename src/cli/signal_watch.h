// The signal watch, from the program's first step to its last: SIGINT (Ctrl-C) is the break
// request; SIGTERM, SIGHUP and every other signal whose default action would end the program
// from outside (SIGUSR1, SIGALRM, SIGXCPU, the real-time signals...) are stop requests that end
// the show at the end of a frame, after which the program ends by that signal.
#pragma once

#include <csignal>

#include "platform/platform.h"

namespace kepl {

// A request that comes before the show's platform is there waits for it, and one that comes
// after the show (while the recordings are finished) is noted and changes nothing. A second
// signal of a kind ends the program at once by the action that was there before, for when it
// cannot reach the end of a frame (a recording blocked on a full pipe). A signal that was
// ignored or handled otherwise when the program started is left as it was.
class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();  // puts back the handlers it replaced
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Called from a signal handler just before the program ends at once by a signal: gives back
  // what a frontend took (the terminal), without blocking. It must be safe to call once the
  // frontend is gone.
  using LastWords = void (*)();

  // While it lives, requests go to the platform, those that came before it at once. The last
  // words stay until the program ends, for a frontend that is being taken down.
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

  // Whether a break or stop request has come: before the show's platform is there, what gives
  // up a wait as the platform's BreakOrStopPending does.
  static bool Requested();

  // The program's last step: a run that a stop request ended (status 128 + its signal) ends by
  // that signal, with its default action, so that a parent sees it; any other status is
  // returned.
  static int EndAsRequested(int status);

 private:
  static void SetAtOnce(bool atOnce);
};

}  // namespace kepl
