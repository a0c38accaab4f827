// The break watch: while it lives, SIGINT (Ctrl-C) is the platform's break request.
#pragma once

#include <csignal>

#include "platform/platform.h"

namespace kepl {

class BreakWatch {
 public:
  explicit BreakWatch(Platform& platform);
  ~BreakWatch();  // puts back the handler it replaced
  BreakWatch(const BreakWatch&) = delete;
  BreakWatch& operator=(const BreakWatch&) = delete;

 private:
  struct sigaction previous_ {};
};

}  // namespace kepl
