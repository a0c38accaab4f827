#include "ratio_reporter.h"

#include <algorithm>
#include <iomanip>
#include <ostream>

#include "goals.h"

namespace kepl::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  // Of repeated benchmarks the console shows only the mean, median and spread.
  const bool repeated = !runs.empty() && runs.front().run_type == Run::RT_Iteration &&
                        runs.front().repetitions > 1;
  if (!repeated) ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    // CPU time, which other jobs on a shared machine do not add to as they do to wall time.
    const double seconds =
        run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    const auto key = std::pair(run.family_index, run.per_family_instance_index);
    Timing& timing = timings_.try_emplace(key, Timing{run.benchmark_name(), seconds}).first->second;
    timing.Seconds = std::min(timing.Seconds, seconds);
  }
}

const RatioReporter::Timing* RatioReporter::Find(const std::string& name) const {
  for (const auto& [key, timing] : timings_) {
    if (timing.Name == name) return &timing;
  }
  return nullptr;
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  GetOutputStream() << std::fixed << std::setprecision(2);
  if (const Timing* floor = Find(FloorName)) PrintRatios(floor->Seconds);
  PrintGoals();
}

void RatioReporter::PrintRatios(double floorSeconds) {
  std::ostream& out = GetOutputStream();
  out << "\nThe least CPU time per iteration, and as a multiple of " << FloorName
      << " (a copy and a clear of 64,000 bytes):\n";
  for (const auto& [key, timing] : timings_) {
    out << std::setw(12) << timing.Seconds * 1e6 << " us" << std::setw(11)
        << timing.Seconds / floorSeconds << "  " << timing.Name << '\n';
  }
}

void RatioReporter::PrintGoals() {
  if (Goals().empty()) return;
  std::ostream& out = GetOutputStream();
  out << "\nGoals:\n";
  for (const Goal& goal : Goals()) {
    out << "  " << goal.Benchmark << " at most " << goal.MaxRatio << " x " << goal.Baseline
        << ": ";
    const Timing* benchmark = Find(goal.Benchmark);
    const Timing* baseline = Find(goal.Baseline);
    if (!benchmark || !baseline) {
      out << "not measured in this run\n";
      continue;
    }
    const double ratio = benchmark->Seconds / baseline->Seconds;
    const bool met = ratio <= goal.MaxRatio;
    goalsMet_ = goalsMet_ && met;
    out << ratio << ", " << (met ? "met" : "MISSED") << '\n';
  }
}

}  // namespace kepl::bench
