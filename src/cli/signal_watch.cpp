#include "cli/signal_watch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>

namespace kepl {
namespace {

// A signal handler reaches the watch only through globals, indexed by signal number; it only
// loads and stores atomics.
struct WatchState {
  std::atomic<Platform*> platform{nullptr};
  std::atomic<SignalWatch::LastWords> lastWords{nullptr};
  std::atomic<bool> atOnce{false};
  std::array<std::atomic<bool>, NSIG> seen{};
  std::array<std::atomic<bool>, NSIG> pending{};
  std::array<bool, NSIG> installed{};
  std::array<struct sigaction, NSIG> previous{};
};
WatchState state;

// Sent from outside and ending the program by default. SIGPIPE and SIGXFSZ are ignored (a
// write fails instead), SIGQUIT and the fault signals are the terminal session's.
constexpr std::array FixedSignals{SIGINT,  SIGTERM, SIGHUP,    SIGUSR1, SIGUSR2, SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};

void Request(Platform& platform, int signal) {
  if (signal == SIGINT) {
    platform.RequestBreak();
  } else {
    platform.RequestStop(signal);
  }
}

void Deliver(int signal) {
  Platform* platform = state.platform.load();
  if (platform && state.pending[size_t(signal)].exchange(false)) Request(*platform, signal);
}

void EndAtOnce(int signal) {
  if (const SignalWatch::LastWords words = state.lastWords.load()) words();
  sigaction(signal, &state.previous[size_t(signal)], nullptr);
  raise(signal);  // delivered on return, to the action that was there before
}

void OnSignal(int signal) {
  if (state.atOnce.load() || state.seen[size_t(signal)].exchange(true)) {
    EndAtOnce(signal);
    return;
  }
  // Noted first, so that a platform attached meanwhile still gets it, and only once.
  state.pending[size_t(signal)] = true;
  Deliver(signal);
}

bool Watched(int signal) {
  if (signal >= SIGRTMIN && signal <= SIGRTMAX) return true;
  for (const int fixed : FixedSignals) {
    if (fixed == signal) return true;
  }
  return false;
}

template <class Each>
void ForEachWatched(Each each) {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (Watched(signal)) each(signal);
  }
}

}  // namespace

SignalWatch::SignalWatch() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  ForEachWatched([&](int signal) { sigaddset(&action.sa_mask, signal); });
  action.sa_flags = SA_RESTART;  // restarted calls keep a frame that is being written whole
  ForEachWatched([&](int signal) {
    const size_t n = size_t(signal);
    sigaction(signal, nullptr, &state.previous[n]);
    state.installed[n] = state.previous[n].sa_handler == SIG_DFL;
    if (state.installed[n]) sigaction(signal, &action, nullptr);
  });
}

SignalWatch::~SignalWatch() {
  ForEachWatched([](int signal) {
    if (state.installed[size_t(signal)]) {
      sigaction(signal, &state.previous[size_t(signal)], nullptr);
    }
  });
}

SignalWatch::Attached::Attached(Platform& platform, LastWords lastWords) {
  state.lastWords = lastWords;
  state.platform = &platform;
  ForEachWatched(Deliver);
}

SignalWatch::Attached::~Attached() { state.platform = nullptr; }

void SignalWatch::SetAtOnce(bool atOnce) { state.atOnce = atOnce; }

bool SignalWatch::Requested() {
  return std::any_of(state.seen.begin(), state.seen.end(),
                     [](const std::atomic<bool>& seen) { return seen.load(); });
}

int SignalWatch::EndAsRequested(int status) {
  const int signal = status - 128;
  if (signal <= 0 || signal >= NSIG || signal == SIGINT || !state.seen[size_t(signal)]) {
    return status;
  }
  std::fflush(nullptr);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  return status;
}

}  // namespace kepl
