// A program run directly, without a shell: found on PATH, fed through a pipe, waited for.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kepl {

// The program's path in the first directory of PATH that holds it as an executable file.
std::optional<std::string> FindProgram(const std::string& name);

// The descriptors a child starts with.
struct ChildStreams {
  bool PipeInput = false;  // standard input a pipe from Feed, else /dev/null
  int Output = -1;
  int Error = -1;
  int Passed = -1;  // when given, the child's descriptor 3
};

// Where writes to a child give up: true once the run is asked to stop.
using StopCheck = std::function<bool()>;

class ChildProcess {
 public:
  // Starts `argv` (argv[0] a path) in a process group of its own, so that a Ctrl-C at the
  // terminal reaches only kepl. The child is killed when kepl ends, however it ends, and starts
  // with every signal at its default. Throws std::runtime_error when it cannot start.
  ChildProcess(const std::vector<std::string>& argv, const ChildStreams& streams);
  // A child still running is killed, with its process group, and waited for.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes all of `bytes` to the child's standard input: 0, the errno of the write that
  // failed, or ECANCELED when, once `stopping` says so, the child takes nothing for a second.
  int Feed(std::span<const uint8_t> bytes, const StopCheck& stopping);
  // Closes the pipe and waits for the end: the exit status, or 128 plus the signal that ended
  // it.
  int Wait();
  // As Wait, for at most `limit`; a child still running then is killed, and nothing returned.
  std::optional<int> WaitFor(std::chrono::milliseconds limit);

 private:
  void Kill();

  pid_t pid_ = -1;
  int input_ = -1;
};

// The whole of a small file written by a child, from its start.
std::string ReadAll(int fd);

}  // namespace kepl
