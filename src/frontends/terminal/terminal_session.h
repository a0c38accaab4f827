// The terminal taken over for the show and given back on every way out: the normal end, a
// failure report, SIGQUIT and the crash signals, and (through GiveBackAtOnce) a signal that
// ends the program at once; given back for a job-control stop too, and taken again after it.
#pragma once

#include <termios.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "frontends/terminal/terminal_query.h"

namespace kepl {

// What happened to the terminal since it was last asked.
struct TerminalEvents {
  bool Resized = false;
  bool Resumed = false;  // the program went on after a stop: the whole picture must be drawn
};

class TerminalSession {
 public:
  // Installs the signal handlers; the terminal itself is not changed before Take. `runEnding`
  // tells whether the run is to end, so that one continued in the background (as a shell's
  // kill of a stopped job does) ends there instead of taking the terminal again.
  TerminalSession(int fd, std::function<bool()> runEnding);
  ~TerminalSession();  // gives the terminal back and puts the old handlers back
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // No echo, non-canonical input, Ctrl-S an ordinary key (no output flow control, so the
  // terminal never holds the show up); the alternate screen, cursor hidden. Ctrl-Z stays the
  // terminal's stop key.
  void Take();
  // The normal screen and the cursor back; input modes stay until GiveBack.
  void LeaveScreen();
  // Bytes sent on leaving the screen before anything else is given back (an image to delete);
  // they must live as long as the session.
  void SetLeaveBytes(std::string_view bytes) { leaveExtra_ = bytes; }
  // Everything back: the modes at once (keys typed during the show are discarded rather than
  // left to the shell), then what is still to be sent and the screen, within a bound; on a
  // terminal that takes nothing for that long, the way back to the normal screen in place of
  // what it has not read. True when every byte queued for the terminal reached it.
  bool GiveBack(std::chrono::milliseconds patience = Patience);
  // The session's give-back from a signal handler, for the program's own watch of the signals
  // that end it: the modes, then the screen without waiting. Async-signal-safe.
  static void GiveBackAtOnce();

  // Queues `bytes` for the terminal and sends what it takes now; never waits.
  void Send(std::string_view bytes);
  // Sends what it can of the queue without waiting; true when nothing is left in it.
  bool CatchUp();
  // Waits until the queue is sent; when the terminal takes nothing for `patience`, the rest is
  // dropped and false returned.
  bool Drain(std::chrono::milliseconds patience = Patience);
  // How long a terminal may take no byte at all before what is left for it is given up.
  static constexpr std::chrono::milliseconds Patience{1000};
  // The descriptor the bytes go out on, and whether any wait to go.
  int OutputFd() const { return out_; }
  bool Behind() const { return !queue_.empty(); }
  // Whether bytes were lost because the terminal would not take them (it hung up).
  bool Lost() const { return lost_; }
  // Whether the terminal is given back for a stop and not yet taken again: nothing is drawn.
  bool Away() const { return away_; }

  // Columns and rows, 80x24 when the terminal does not tell.
  std::pair<int, int> Size() const;
  // The window's size in pixels, when the terminal tells.
  std::optional<Extent> PixelsOfWindow() const;
  // Readable from a change of the terminal's size, a stop request or a continue until
  // TakeEvents, so that a wait on it cannot miss one that comes just before the wait.
  int EventFd() const { return eventPipe_[0]; }
  // A stop request (SIGTSTP) is acted on here: the terminal is given back and the program
  // stops; when it goes on, the terminal is taken again. Then what happened since the last call.
  TerminalEvents TakeEvents();
  // The picture is to be laid out anew, as after a resize. Async-signal-safe.
  void NoteResize() { Note(resized_); }

  // The signals of faults and SIGQUIT, which end the program at once; the program's own watch
  // has the others that end it.
  static constexpr std::array<int, 8> EndingSignals{SIGQUIT, SIGABRT, SIGSEGV, SIGBUS,
                                                   SIGFPE,  SIGILL,  SIGTRAP, SIGSYS};

 private:
  static void OnEndingSignal(int signal);
  static void OnResize(int);
  static void OnStopRequest(int);
  static void OnContinue(int);
  void Note(std::atomic<bool>& event) const;
  void GiveBackNow();
  void StopHere();
  void TakeBack();
  bool InBackground() const;
  void RestoreModes();
  void SendLeaveAtOnce();

  int fd_;
  int out_;  // the terminal opened anew without blocking, else `fd_`
  std::string queue_;
  termios saved_{};
  termios show_{};
  std::atomic<bool> modesTaken_{false};
  std::atomic<bool> screenTaken_{false};
  std::atomic<bool> leaveUnsent_{false};  // the way back to the normal screen is still queued
  std::atomic<bool> resized_{false};
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> resumed_{false};
  std::string_view leaveExtra_;
  std::function<bool()> ending_;
  bool away_ = false;
  bool lost_ = false;
  std::array<int, 2> eventPipe_{-1, -1};
  std::array<struct sigaction, EndingSignals.size()> previousEnding_{};
  struct sigaction previousResize_ {};
  struct sigaction previousStop_ {};
  struct sigaction previousContinue_ {};
  bool watchesStops_ = false;
};

}  // namespace kepl
