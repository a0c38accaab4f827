#include "cli/std_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <limits>
#include <string>

#include "scroller/code_page.h"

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

void WriteLine(std::string_view line) {
  const std::string shown = ShownText(line, std::numeric_limits<size_t>::max()) + "\n";
  std::fwrite(shown.data(), 1, shown.size(), stderr);
}

}  // namespace kepl
