// kepl-bench: the frame's steps, the whole frame and the memory floor, timed in one run; the
// status is 1 when a speed goal was missed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ratio_reporter.h"

namespace {

// Repeated and interleaved, so that one run gives steady ratios on a busy machine. Options on
// the command line come after these and so override them.
const char* const Defaults[] = {
    "--benchmark_repetitions=9",
    "--benchmark_enable_random_interleaving=true",
    "--benchmark_min_time=0.1",
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> texts{argv[0]};
  texts.insert(texts.end(), std::begin(Defaults), std::end(Defaults));
  texts.insert(texts.end(), argv + 1, argv + argc);
  std::vector<char*> args;
  for (std::string& text : texts) args.push_back(text.data());
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 64;
  kepl::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.GoalsMet() ? 0 : 1;
}
