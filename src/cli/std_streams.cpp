#include "cli/std_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace kepl {

void GuardStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0) continue;
    const int opposite = fd == STDIN_FILENO ? O_WRONLY : O_RDONLY;
    // open returns the lowest free number, which is `fd` because the lower ones are open now.
    open("/dev/null", opposite);
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace kepl
