#include "cli/signal_watch.h"

#include <atomic>

namespace kepl {
namespace {

// A signal handler reaches the watch only through globals; it only loads and stores atomics.
struct WatchState {
  std::atomic<Platform*> platform{nullptr};
  std::atomic<SignalWatch::LastWords> lastWords{nullptr};
  std::atomic<bool> atOnce{false};
  std::array<std::atomic<bool>, SignalWatch::Signals.size()> seen{};
  std::array<std::atomic<bool>, SignalWatch::Signals.size()> pending{};
  std::array<bool, SignalWatch::Signals.size()> installed{};
  std::array<struct sigaction, SignalWatch::Signals.size()> previous{};
};
WatchState state;

void Request(Platform& platform, int signal) {
  if (signal == SIGINT) {
    platform.RequestBreak();
  } else {
    platform.RequestStop(signal);
  }
}

void Deliver(size_t n) {
  Platform* platform = state.platform.load();
  if (platform && state.pending[n].exchange(false)) Request(*platform, SignalWatch::Signals[n]);
}

void EndAtOnce(size_t n) {
  if (const SignalWatch::LastWords words = state.lastWords.load()) words();
  sigaction(SignalWatch::Signals[n], &state.previous[n], nullptr);
  raise(SignalWatch::Signals[n]);  // delivered on return, to the action that was there before
}

void OnSignal(int signal) {
  size_t n = 0;
  while (SignalWatch::Signals[n] != signal) ++n;
  if (state.atOnce.load() || state.seen[n].exchange(true)) {
    EndAtOnce(n);
    return;
  }
  // Noted first, so that a platform attached meanwhile still gets it, and only once.
  state.pending[n] = true;
  Deliver(n);
}

}  // namespace

SignalWatch::SignalWatch() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // restarted calls keep a frame that is being written whole
  for (size_t n = 0; n < Signals.size(); ++n) {
    sigaction(Signals[n], nullptr, &state.previous[n]);
    state.installed[n] = state.previous[n].sa_handler != SIG_IGN;
    if (state.installed[n]) sigaction(Signals[n], &action, nullptr);
  }
}

SignalWatch::~SignalWatch() {
  for (size_t n = 0; n < Signals.size(); ++n) {
    if (state.installed[n]) sigaction(Signals[n], &state.previous[n], nullptr);
  }
}

SignalWatch::Attached::Attached(Platform& platform, LastWords lastWords) {
  state.lastWords = lastWords;
  state.platform = &platform;
  for (size_t n = 0; n < Signals.size(); ++n) Deliver(n);
}

SignalWatch::Attached::~Attached() {
  state.platform = nullptr;
  state.lastWords = nullptr;
}

void SignalWatch::SetAtOnce(bool atOnce) { state.atOnce = atOnce; }

}  // namespace kepl
