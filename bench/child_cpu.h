// A child process's CPU time, its dynamic loading included: what a benchmark of a whole run
// of a program gives as its iteration's time.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

namespace kepl::bench {

// The user and system time in seconds of `arguments` run with standard output and error to /dev/null, or
// a negative value when it did not run or did not end with status 0.
double ChildCpuSeconds(std::vector<std::string> arguments);

// The CPU time in seconds of the children that have ended, with their own children.
double ChildrenCpuSeconds();

// The number of bytes `command` (run by the shell) writes to its standard output.
size_t OutputBytesOf(const std::string& command);

// Each iteration one run of `arguments`, timed by its CPU time (a benchmark with UseManualTime).
void TimeChildRuns(benchmark::State& state, const std::vector<std::string>& arguments);

}  // namespace kepl::bench
