/*
 * Measures the CPU cost of other programs from the system's accounting for child processes: either
 * one child is started, waited for and its own usage read, or a running total is read, whose
 * difference around some work gives that work's cost.
 */
#include "child_cpu.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

namespace kepl::bench {

double ChildCpuSeconds(std::vector<std::string> arguments) {
  // The pointers reach into `arguments`, this call's own copy, which therefore has to stay
  // unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  // posix_spawn does not search PATH, so the first argument has to be a path to the program.
  const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  rusage usage{};
  // An end by a signal counts as a failure, as a nonzero status does.
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return -1;
  }
  const auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A child counts once it has been waited for, so a caller must reap it before the second reading.
double ChildrenCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Gives 0 also when the pipe cannot be opened.
size_t OutputBytesOf(const std::string& command) {
  std::FILE* const pipe = ::popen(command.c_str(), "r");
  if (!pipe) return 0;
  size_t total = 0;
  char buffer[65536];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) total += got;
  ::pclose(pipe);
  return total;
}

void TimeChildRuns(benchmark::State& state, const std::vector<std::string>& arguments) {
  for (auto _ : state) {
    const double seconds = ChildCpuSeconds(arguments);
    if (seconds < 0) {
      state.SkipWithError(("could not run " + arguments.front()).c_str());
      return;
    }
    state.SetIterationTime(seconds);
  }
}

}  // namespace kepl::bench
