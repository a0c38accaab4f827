// The terminal taken over for the show and given back on every way out: the normal end, a
// failure report, SIGQUIT and the crash signals, and (through GiveBackAtOnce) a signal that
// ends the program at once.
#pragma once

#include <termios.h>

#include <array>
#include <atomic>
#include <csignal>
#include <string_view>
#include <utility>

namespace kepl {

class TerminalSession {
 public:
  // Installs the signal handlers; the terminal itself is not changed before Take.
  explicit TerminalSession(int fd);
  ~TerminalSession();  // gives the terminal back and puts the old handlers back
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // No echo, non-canonical input, Ctrl-Z an ordinary key; the alternate screen, cursor hidden.
  void Take();
  // The normal screen and the cursor back; input modes stay until GiveBack.
  void LeaveScreen();
  // Everything back; keys typed during the show are discarded rather than left to the shell.
  // Async-signal-safe, and a second call does nothing.
  void GiveBack();

  // All of `bytes` to the terminal, in as few writes as it takes; async-signal-safe.
  void Send(std::string_view bytes) const;

  // Columns and rows, 80x24 when the terminal does not tell.
  std::pair<int, int> Size() const;
  // Readable from a change of the terminal's size until TakeResize, so that a wait on it
  // cannot miss a resize that comes just before the wait.
  int ResizeFd() const { return resizePipe_[0]; }
  // True once after each change of the terminal's size.
  bool TakeResize();

  // For the handlers.
  void NoteResize() const;

  // The session's GiveBack, from a signal handler, for the program's own watch of the
  // signals that end it.
  static void GiveBackAtOnce();

  static constexpr std::array<int, 6> EndingSignals{SIGQUIT, SIGABRT, SIGSEGV,
                                                   SIGBUS,  SIGFPE,  SIGILL};
  const struct sigaction& PreviousAction(size_t i) const { return previousEnding_[i]; }

 private:
  int fd_;
  termios saved_{};
  std::atomic<bool> modesTaken_{false};
  std::atomic<bool> screenTaken_{false};
  std::array<int, 2> resizePipe_{-1, -1};
  std::array<struct sigaction, EndingSignals.size()> previousEnding_{};
  struct sigaction previousResize_ {};
};

}  // namespace kepl
