#include "platform/break_watch.h"

#include <atomic>

namespace kepl {
namespace {

// A signal handler reaches the platform only through a global; RequestBreak only stores atomics.
std::atomic<Platform*> watched{nullptr};

void OnInterrupt(int) {
  if (Platform* platform = watched.load()) platform->RequestBreak();
}

}  // namespace

BreakWatch::BreakWatch(Platform& platform) {
  watched = &platform;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previous_);
}

BreakWatch::~BreakWatch() {
  sigaction(SIGINT, &previous_, nullptr);
  watched = nullptr;
}

}  // namespace kepl
