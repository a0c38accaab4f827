// kepl-bench: the frame's steps, the whole frame and the memory floor, timed in one run; the
// status is 1 when a speed goal was missed.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 64;
  kepl::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.GoalsMet() ? 0 : 1;
}
