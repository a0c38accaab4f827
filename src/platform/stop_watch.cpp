#include "platform/stop_watch.h"

#include <atomic>

namespace kepl {
namespace {

// A signal handler reaches the platform only through a global; RequestStop only stores an atomic.
std::atomic<Platform*> watched{nullptr};

void OnStop(int signal) {
  if (Platform* platform = watched.load()) platform->RequestStop(signal);
}

}  // namespace

StopWatch::StopWatch(Platform& platform) {
  watched = &platform;
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  // Restarted calls keep a frame that is being written whole.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (size_t n = 0; n < Signals.size(); ++n) sigaction(Signals[n], &action, &previous_[n]);
}

StopWatch::~StopWatch() {
  for (size_t n = 0; n < Signals.size(); ++n) sigaction(Signals[n], &previous_[n], nullptr);
  watched = nullptr;
}

}  // namespace kepl
