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
    // CPU time, which other jobs on a shared machine do not add to as they do to wall time;
    // a benchmark that times itself (a child process's CPU time) is taken at its word.
    const bool manual = run.run_name.time_type == "manual_time";
    const double seconds = (manual ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) /
                           benchmark::GetTimeUnitMultiplier(run.time_unit);
    const auto key = std::pair(run.family_index, run.per_family_instance_index);
    const std::string& args = run.run_name.args;
    const std::string name = run.run_name.function_name + (args.empty() ? "" : "/" + args);
    auto [at, first] = timings_.try_emplace(key, Timing{name, seconds, {}});
    Timing& timing = at->second;
    timing.Seconds = std::min(timing.Seconds, seconds);
    if (!first) continue;
    for (const auto& [counter, value] : run.counters) timing.Counters[counter] = value;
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
  PrintFigures();
  PrintGoals();
  PrintLimits();
}

void RatioReporter::PrintRatios(double floorSeconds) {
  std::ostream& out = GetOutputStream();
  out << "\nThe least CPU time per iteration, and as a multiple of " << FloorName
      << " (a copy and a clear of 64,000 bytes):\n";
  for (const auto& [key, timing] : timings_) {
    out << std::setw(12) << timing.Seconds * 1e6 << " µs" << std::setw(11)
        << timing.Seconds / floorSeconds << "  " << timing.Name << '\n';
  }
}

void RatioReporter::PrintFigures() {
  std::ostream& out = GetOutputStream();
  bool any = false;
  for (const auto& [key, timing] : timings_) {
    for (const auto& [counter, value] : timing.Counters) {
      if (!any) out << "\nFigures:\n";
      any = true;
      out << "  " << timing.Name << " " << counter << ": " << std::setprecision(0) << value
          << std::setprecision(2) << '\n';
    }
  }
}

void RatioReporter::PrintLimits() {
  std::ostream& out = GetOutputStream();
  for (const Limit& limit : Limits()) {
    out << "  " << limit.Benchmark << " " << limit.Counter << " at most " << std::setprecision(0)
        << limit.Max << ": ";
    const Timing* benchmark = Find(limit.Benchmark);
    const auto counter = benchmark ? benchmark->Counters.find(limit.Counter)
                                   : std::map<std::string, double>::const_iterator{};
    if (!benchmark || counter == benchmark->Counters.end()) {
      out << std::setprecision(2) << "not measured in this run\n";
      continue;
    }
    const bool met = counter->second <= limit.Max;
    goalsMet_ = goalsMet_ && met;
    out << counter->second << std::setprecision(2) << " (" << counter->second / limit.Max
        << " of it), " << (met ? "met" : "MISSED") << '\n';
  }
}

void RatioReporter::PrintGoals() {
  if (Goals().empty() && Limits().empty()) return;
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
