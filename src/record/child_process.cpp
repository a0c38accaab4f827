#include "record/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>

extern char** environ;

namespace kepl {
namespace {

// How often a write that the child does not take looks again whether the run is stopping.
constexpr int FeedPollMilliseconds = 100;

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::runtime_error StartError(const std::string& program, int error) {
  return std::runtime_error("cannot start " + program + ": " + std::strerror(error));
}

int StatusOf(int status) {
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Between fork and exec, in the child: only calls that are safe after a fork. Every handler
// kepl installed is the default again before signals are let through, so none of kepl's own
// runs in the child; SIGPIPE, which kepl ignores, too.
[[noreturn]] void BecomeChild(pid_t parent, const ChildStreams& streams, int pipeRead,
                              int errorReport, char* const* args) {
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0) continue;
    if (current.sa_handler != SIG_IGN || signal == SIGPIPE) ::signal(signal, SIG_DFL);
  }
  // Killed with kepl; a kepl already gone before this line is seen by the parent's change.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);
  ::setpgid(0, 0);
  const int input = pipeRead >= 0 ? pipeRead : ::open("/dev/null", O_RDONLY);
  bool ready = input >= 0 && ::dup2(input, STDIN_FILENO) >= 0 &&
               ::dup2(streams.Output, STDOUT_FILENO) >= 0 &&
               ::dup2(streams.Error, STDERR_FILENO) >= 0;
  if (ready && streams.Passed >= 0) {
    ready = streams.Passed == 3 ? ::fcntl(3, F_SETFD, 0) == 0 : ::dup2(streams.Passed, 3) >= 0;
  }
  if (ready) {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(args[0], args, environ);
  }
  const int error = errno;
  [[maybe_unused]] const ssize_t ignored = ::write(errorReport, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

std::optional<std::string> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    if (dir.empty()) continue;  // the current directory only by name, never by accident
    std::string candidate = std::string(dir) + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildStreams& streams) {
  int input[2] = {-1, -1};
  int report[2] = {-1, -1};
  if (streams.PipeInput && ::pipe2(input, O_CLOEXEC) != 0) throw StartError(argv[0], errno);
  if (::pipe2(report, O_CLOEXEC) != 0) {
    const int error = errno;
    if (streams.PipeInput) ::close(input[0]), ::close(input[1]);
    throw StartError(argv[0], error);
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // No signal reaches the child before its handlers are the defaults again.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) BecomeChild(parent, streams, input[0], report[1], args.data());
  const int forkError = errno;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (streams.PipeInput) ::close(input[0]);
  ::close(report[1]);
  int error = forkError;
  if (pid_ > 0) {
    ::setpgid(pid_, pid_);  // also here, so that a kill of the group cannot come before it
    ssize_t got;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got != sizeof error) error = 0;
  }
  ::close(report[0]);
  if (error != 0) {
    if (pid_ > 0) Kill();
    pid_ = -1;
    if (streams.PipeInput) ::close(input[1]);
    throw StartError(argv[0], error);
  }
  input_ = input[1];
  if (input_ >= 0) ::fcntl(input_, F_SETFL, O_NONBLOCK);  // see Feed
}

ChildProcess::~ChildProcess() {
  if (pid_ >= 0) Kill();
  if (input_ >= 0) ::close(input_);
}

void ChildProcess::Kill() {
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  Wait();
}

// A child that is only slow goes on taking bytes; once the run is stopping, one that has taken
// none for most of a second is not reading, and the run ends within the second.
int ChildProcess::Feed(std::span<const uint8_t> bytes, const StopCheck& stopping) {
  constexpr std::chrono::milliseconds Patience(800);
  auto lastTaken = std::chrono::steady_clock::now();
  bool stopSeen = false;
  while (!bytes.empty()) {
    const ssize_t written = ::write(input_, bytes.data(), bytes.size());
    const auto now = std::chrono::steady_clock::now();
    if (written >= 0) {
      bytes = bytes.subspan(size_t(written));
      lastTaken = now;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return errno;
    if (!stopSeen && stopping && stopping()) {
      stopSeen = true;
      lastTaken = now;
    }
    if (stopSeen && now - lastTaken >= Patience) return ECANCELED;
    pollfd ready{input_, POLLOUT, 0};
    ::poll(&ready, 1, FeedPollMilliseconds);
  }
  return 0;
}

int ChildProcess::Wait() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return StatusOf(status);
}

std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds limit) {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
    if (ended == pid_ || (ended < 0 && errno != EINTR)) {
      pid_ = -1;
      return StatusOf(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Kill();
  return std::nullopt;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
    if (got <= 0) return text;
    text.append(buffer, size_t(got));
    at += got;
  }
}

}  // namespace kepl
