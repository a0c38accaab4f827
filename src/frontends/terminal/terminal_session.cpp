#include "frontends/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace kepl {
namespace {

// A signal handler reaches the session only through this pointer.
std::atomic<TerminalSession*> current{nullptr};

// CAN and ST first: they end an escape sequence or a picture's string that was cut off
// halfway; so does the end of a frame's synchronized output.
constexpr std::string_view CancelBytes = "\x18\x1b\\";
constexpr std::string_view LeaveScreenBytes = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr std::string_view TakeScreenBytes = "\x1b[?1049h\x1b[?25l";

// Writes `bytes` to a non-blocking `fd`, waiting while it takes bytes and giving up when it
// takes none for `patience` (at once with none). What was not sent is left in `bytes`; false
// when the terminal is gone. Async-signal-safe.
bool WriteWithin(int fd, std::string_view& bytes, std::chrono::milliseconds patience) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(size_t(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written == 0 || errno != EAGAIN) return false;
    if (patience.count() == 0) return true;
    pollfd out{fd, POLLOUT, 0};
    const int ready = poll(&out, 1, int(patience.count()));
    if (ready == 0 || (ready < 0 && errno != EINTR)) return true;
  }
  return true;
}

// A descriptor of its own on the terminal, so that it can be non-blocking without changing
// the one the shell and the other standard streams share.
int OpenWithoutBlocking(int fd) {
  char name[256];
  if (ttyname_r(fd, name, sizeof name) == 0) {
    const int out = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (out >= 0) return out;
  }
  return fd;
}

struct sigaction Handler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return action;
}

}  // namespace

void TerminalSession::OnEndingSignal(int signal) {
  TerminalSession* session = current.load();
  if (!session) return;
  session->GiveBackNow();
  for (size_t i = 0; i < EndingSignals.size(); ++i) {
    if (EndingSignals[i] == signal) sigaction(signal, &session->previousEnding_[i], nullptr);
  }
  raise(signal);  // delivered on return, to the handler that was there before
}

void TerminalSession::OnResize(int) {
  if (TerminalSession* session = current.load()) session->NoteResize();
}

void TerminalSession::OnStopRequest(int) {
  if (TerminalSession* session = current.load()) session->Note(session->stopRequested_);
}

void TerminalSession::OnContinue(int) {
  if (TerminalSession* session = current.load()) session->Note(session->resumed_);
}

TerminalSession::TerminalSession(int fd, std::function<bool()> runEnding)
    : fd_(fd), out_(OpenWithoutBlocking(fd)), ending_(std::move(runEnding)) {
  if (pipe2(eventPipe_.data(), O_NONBLOCK | O_CLOEXEC) != 0) eventPipe_ = {-1, -1};
  current = this;
  // A signal ignored from the start (SIGQUIT in a background job) stays ignored.
  const struct sigaction ending = Handler(OnEndingSignal);
  for (size_t i = 0; i < EndingSignals.size(); ++i) {
    sigaction(EndingSignals[i], nullptr, &previousEnding_[i]);
    if (previousEnding_[i].sa_handler != SIG_IGN) sigaction(EndingSignals[i], &ending, nullptr);
  }
  const struct sigaction resize = Handler(OnResize);
  sigaction(SIGWINCH, &resize, &previousResize_);
  sigaction(SIGTSTP, nullptr, &previousStop_);
  watchesStops_ = previousStop_.sa_handler != SIG_IGN;
  if (watchesStops_) {
    const struct sigaction stop = Handler(OnStopRequest);
    sigaction(SIGTSTP, &stop, nullptr);
  }
  const struct sigaction resume = Handler(OnContinue);
  sigaction(SIGCONT, &resume, &previousContinue_);
}

TerminalSession::~TerminalSession() {
  GiveBack();
  sigaction(SIGCONT, &previousContinue_, nullptr);
  if (watchesStops_) sigaction(SIGTSTP, &previousStop_, nullptr);
  sigaction(SIGWINCH, &previousResize_, nullptr);
  for (size_t i = 0; i < EndingSignals.size(); ++i) {
    sigaction(EndingSignals[i], &previousEnding_[i], nullptr);
  }
  current = nullptr;
  for (const int end : eventPipe_) {
    if (end >= 0) close(end);
  }
  if (out_ != fd_) close(out_);
}

void TerminalSession::GiveBackAtOnce() {
  if (TerminalSession* session = current.load()) session->GiveBackNow();
}

// Taken again after a stop, the modes are set anew but the ones to give back stay.
void TerminalSession::Take() {
  if (!modesTaken_ && tcgetattr(fd_, &saved_) == 0) {
    show_ = saved_;
    show_.c_lflag &= tcflag_t(~(ICANON | ECHO));
    show_.c_lflag |= NOFLSH;  // Ctrl-C must not cut a frame's bytes off in the middle
    show_.c_iflag &= tcflag_t(~IXON);
    show_.c_cc[VMIN] = 1;
    show_.c_cc[VTIME] = 0;
  }
  modesTaken_ = tcsetattr(fd_, TCSANOW, &show_) == 0;
  Send(TakeScreenBytes);
  screenTaken_ = true;
}

// Noted as unsent before the screen counts as left, so that a signal in between still sends it.
// Queued after whole frames, the way back ends no sequence cut off: it needs no CancelBytes,
// which a terminal that ends its strings only with ST (kitty) would take for a stray ESC.
void TerminalSession::LeaveScreen() {
  if (!screenTaken_.load()) return;
  leaveUnsent_ = true;
  screenTaken_ = false;
  Send(leaveExtra_);
  Send(LeaveScreenBytes);
}

// The modes first, so that nothing a terminal that stopped reading does can keep them.
bool TerminalSession::GiveBack(std::chrono::milliseconds patience) {
  RestoreModes();
  LeaveScreen();
  const bool sent = Drain(patience);
  if (!sent && leaveUnsent_.exchange(false)) SendLeaveAtOnce();
  return sent && !lost_;
}

void TerminalSession::GiveBackNow() {
  RestoreModes();
  // LeaveScreen marks the way back unsent before it counts the screen as left: at any moment
  // one of the two tells that it is still to be sent.
  const bool unsent = leaveUnsent_.exchange(false);
  if (screenTaken_.exchange(false) || unsent) SendLeaveAtOnce();
}

// The way back to the normal screen, without waiting. When the terminal has no room for it,
// what it has not read yet of the show is dropped to make room. Async-signal-safe.
void TerminalSession::SendLeaveAtOnce() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool sent = true;
    for (std::string_view bytes : {CancelBytes, leaveExtra_, LeaveScreenBytes}) {
      sent = WriteWithin(out_, bytes, std::chrono::milliseconds{0}) && bytes.empty() && sent;
    }
    if (sent) return;
    tcflush(out_, TCOFLUSH);
  }
}

// At once, not after the output drains (which a terminal that stopped reading never lets
// happen); the keys typed meanwhile are dropped. A run in the background leaves them alone:
// they are the shell's then, and touching them would stop it.
void TerminalSession::RestoreModes() {
  if (!modesTaken_.exchange(false) || InBackground()) return;
  tcsetattr(fd_, TCSANOW, &saved_);
  tcflush(fd_, TCIFLUSH);
}

void TerminalSession::Send(std::string_view bytes) {
  queue_.append(bytes);
  CatchUp();
}

bool TerminalSession::CatchUp() {
  std::string_view left = queue_;
  if (!WriteWithin(out_, left, std::chrono::milliseconds{0})) {
    lost_ = true;  // nothing more can be shown
    left = {};
  }
  queue_.erase(0, queue_.size() - left.size());
  if (queue_.empty()) leaveUnsent_ = false;
  return queue_.empty();
}

bool TerminalSession::Drain(std::chrono::milliseconds patience) {
  std::string_view left = queue_;
  if (!WriteWithin(out_, left, patience)) lost_ = true;
  const bool sent = left.empty();
  queue_.clear();
  if (sent) leaveUnsent_ = false;
  return sent;
}

TerminalEvents TerminalSession::TakeEvents() {
  char drained[64];
  while (eventPipe_[0] >= 0 && read(eventPipe_[0], drained, sizeof drained) > 0) {
  }
  const bool showing = screenTaken_.load();
  if (stopRequested_.exchange(false)) StopHere();
  const bool resumed = resumed_.exchange(false);
  if (resumed && (showing || away_)) TakeBack();
  return {resized_.exchange(false), resumed};
}

// Whatever the shell did with the terminal meanwhile, the show's modes and screen again, in
// the foreground. A run continued in the background (a shell's kill of a stopped job sends
// SIGTERM, then SIGCONT) that is to end ends without them; any other stops as a background job
// that wants its terminal does, until the shell gives it back.
void TerminalSession::TakeBack() {
  if (!InBackground()) {
    away_ = false;
    Take();
  } else if (!ending_ || !ending_()) {
    raise(SIGTTOU);
    resumed_ = true;  // looked at again once it goes on
  }
}

// Only the terminal's foreground may change its modes; a terminal of another session has none
// of ours.
bool TerminalSession::InBackground() const {
  const pid_t foreground = tcgetpgrp(fd_);
  return foreground > 0 && foreground != getpgrp();
}

// Stopped as the request's own default action would, with the terminal given back meanwhile.
void TerminalSession::StopHere() {
  away_ = away_ || screenTaken_.load();
  GiveBack();
  struct sigaction stop {};
  sigaction(SIGTSTP, &previousStop_, &stop);
  raise(SIGTSTP);  // the program stops here, and goes on from here
  sigaction(SIGTSTP, &stop, nullptr);
  resumed_ = true;
}

void TerminalSession::Note(std::atomic<bool>& event) const {
  const int saved = errno;  // the interrupted code may be about to read errno
  event = true;
  [[maybe_unused]] const ssize_t ignored = write(eventPipe_[1], "", 1);
  errno = saved;
}

std::optional<Extent> TerminalSession::PixelsOfWindow() const {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_xpixel == 0 || size.ws_ypixel == 0) {
    return std::nullopt;
  }
  return Extent{size.ws_xpixel, size.ws_ypixel};
}

std::pair<int, int> TerminalSession::Size() const {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {80, 24};
  return {size.ws_col, size.ws_row};
}

}  // namespace kepl
