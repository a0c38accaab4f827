// A child process's CPU time, its dynamic loading included: what a benchmark of a whole run
// of a program gives as its iteration's time.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace kepl::bench {

// The user and system time in seconds of `arguments` run with standard output and error to /dev/null, or
// a negative value when it did not run or did not end with status 0.
double ChildCpuSeconds(std::vector<std::string> arguments);

// Each iteration one run of `arguments`, timed by its CPU time (a benchmark with UseManualTime).
void TimeChildRuns(benchmark::State& state, const std::vector<std::string>& arguments);

}  // namespace kepl::bench
