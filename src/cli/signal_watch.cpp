#include "cli/signal_watch.h"

#include <atomic>

namespace kepl {
namespace {

// A signal handler reaches the platform only through a global; both requests only store atomics.
std::atomic<Platform*> watched{nullptr};

void OnSignal(int signal) {
  Platform* platform = watched.load();
  if (!platform) return;
  if (signal == SIGINT) {
    platform->RequestBreak();
  } else {
    platform->RequestStop(signal);
  }
}

}  // namespace

SignalWatch::SignalWatch(Platform& platform, bool watchStops)
    : watched_(watchStops ? Signals.size() : 1) {
  watched = &platform;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (size_t n = 0; n < watched_; ++n) {
    // Restarted calls keep a frame that is being written whole.
    action.sa_flags = SA_RESTART | (Signals[n] == SIGINT ? 0 : SA_RESETHAND);
    sigaction(Signals[n], &action, &previous_[n]);
  }
}

SignalWatch::~SignalWatch() {
  for (size_t n = 0; n < watched_; ++n) sigaction(Signals[n], &previous_[n], nullptr);
  watched = nullptr;
}

}  // namespace kepl
