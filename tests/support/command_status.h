// How a child process ended: the exit status of a shell command.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace kepl::testing {

// The exit status of `command` run by the shell; -1 when a signal ended it.
inline int ExitStatusOfCommand(const std::string& command) {
  const int result = std::system(command.c_str());
  return WIFEXITED(result) ? WEXITSTATUS(result) : -1;
}

}  // namespace kepl::testing
