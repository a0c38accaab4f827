// Starting kepl headless against starting /bin/true, the least a program can cost: the CPU
// time each child process takes, its dynamic loading included, as the iteration's time.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "child_cpu.h"
#include "cli/font_path.h"
#include "goals.h"

namespace {

using kepl::bench::TimeChildRuns;

void BM_StartTrue(benchmark::State& state) { TimeChildRuns(state, {"/bin/true"}); }
BENCHMARK(BM_StartTrue)->UseManualTime();

// One frame, so that the start is nearly all there is.
void BM_StartHeadless(benchmark::State& state) {
  const std::string kepl = (kepl::ExecutableDir() / "kepl").string();
  TimeChildRuns(state, {kepl, "--headless", "--seed", "1", "--frames", "1"});
}
BENCHMARK(BM_StartHeadless)->UseManualTime();
KEPL_BENCH_GOAL(BM_StartHeadless, BM_StartTrue, 2.7);

}  // namespace
