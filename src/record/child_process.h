// A program run directly, without a shell: found on PATH, fed through a pipe, waited for.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace kepl {

// The program's path in the first directory of PATH that holds it as an executable file.
std::optional<std::string> FindProgram(const std::string& name);

class ChildProcess {
 public:
  // Starts `argv` (argv[0] a path) in a process group of its own, so that a Ctrl-C at the
  // terminal reaches only kepl. Its standard input is a pipe from Input() when `pipeInput`,
  // else /dev/null; standard output and error go to the given descriptors. SIGPIPE, which kepl
  // ignores, is the default again in the child. Throws std::runtime_error when it cannot start.
  ChildProcess(const std::vector<std::string>& argv, bool pipeInput, int outputFd, int errorFd);
  // A child still running is killed and waited for.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int Input() const { return input_; }
  // Closes the pipe and waits for the end: the exit status, or 128 plus the signal that ended
  // it.
  int Wait();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
};

// The whole of a small file written by a child, from its start.
std::string ReadAll(int fd);

}  // namespace kepl
