#include "platform/terminal/terminal_session.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace kepl {
namespace {

// A signal handler reaches the session only through this pointer.
std::atomic<TerminalSession*> current{nullptr};

// CAN first: it ends an escape sequence that a signal may have cut off halfway.
constexpr std::string_view LeaveScreenBytes = "\x18\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr std::string_view TakeScreenBytes = "\x1b[?1049h\x1b[?25l";

void OnEndingSignal(int signal) {
  TerminalSession* session = current.load();
  if (!session) return;
  session->GiveBack();
  for (size_t i = 0; i < TerminalSession::EndingSignals.size(); ++i) {
    if (TerminalSession::EndingSignals[i] == signal) {
      sigaction(signal, &session->PreviousAction(i), nullptr);
    }
  }
  raise(signal);  // delivered on return, to the handler that was there before
}

void OnResize(int) {
  if (TerminalSession* session = current.load()) session->NoteResize();
}

struct sigaction Handler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return action;
}

}  // namespace

TerminalSession::TerminalSession(int fd) : fd_(fd) {
  if (pipe2(resizePipe_.data(), O_NONBLOCK | O_CLOEXEC) != 0) resizePipe_ = {-1, -1};
  current = this;
  // A signal ignored from the start (SIGHUP under nohup) stays ignored.
  const struct sigaction ending = Handler(OnEndingSignal);
  for (size_t i = 0; i < EndingSignals.size(); ++i) {
    sigaction(EndingSignals[i], nullptr, &previousEnding_[i]);
    if (previousEnding_[i].sa_handler != SIG_IGN) sigaction(EndingSignals[i], &ending, nullptr);
  }
  const struct sigaction resize = Handler(OnResize);
  sigaction(SIGWINCH, &resize, &previousResize_);
}

TerminalSession::~TerminalSession() {
  GiveBack();
  sigaction(SIGWINCH, &previousResize_, nullptr);
  for (size_t i = 0; i < EndingSignals.size(); ++i) {
    sigaction(EndingSignals[i], &previousEnding_[i], nullptr);
  }
  current = nullptr;
  for (const int end : resizePipe_) {
    if (end >= 0) close(end);
  }
}

void TerminalSession::GiveBackAtOnce() {
  if (TerminalSession* session = current.load()) session->GiveBack();
}

void TerminalSession::Take() {
  if (tcgetattr(fd_, &saved_) == 0) {
    termios show = saved_;
    show.c_lflag &= tcflag_t(~(ICANON | ECHO));
    show.c_lflag |= NOFLSH;  // Ctrl-C must not cut a frame's bytes off in the middle
    show.c_cc[VMIN] = 1;
    show.c_cc[VTIME] = 0;
    show.c_cc[VSUSP] = _POSIX_VDISABLE;
    modesTaken_ = tcsetattr(fd_, TCSANOW, &show) == 0;
  }
  Send(TakeScreenBytes);
  screenTaken_ = true;
}

void TerminalSession::LeaveScreen() {
  if (screenTaken_.exchange(false)) Send(LeaveScreenBytes);
}

void TerminalSession::GiveBack() {
  LeaveScreen();
  if (modesTaken_.exchange(false)) tcsetattr(fd_, TCSAFLUSH, &saved_);
}

bool TerminalSession::TakeResize() {
  char drained[64];
  bool resized = false;
  while (resizePipe_[0] >= 0 && read(resizePipe_[0], drained, sizeof drained) > 0) resized = true;
  return resized;
}

void TerminalSession::NoteResize() const {
  const int saved = errno;  // the interrupted code may be about to read errno
  [[maybe_unused]] const ssize_t ignored = write(resizePipe_[1], "", 1);
  errno = saved;
}

std::pair<int, int> TerminalSession::Size() const {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {80, 24};
  return {size.ws_col, size.ws_row};
}

void TerminalSession::Send(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // a terminal that is gone: nothing more can be shown
    bytes.remove_prefix(size_t(written));
  }
}

}  // namespace kepl
