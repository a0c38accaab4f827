#include "ratio_reporter.h"

#include <algorithm>
#include <iomanip>
#include <ostream>

#include "goals.h"

namespace kepl::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    const double seconds =
        run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    const auto [at, added] = seconds_.try_emplace(run.benchmark_name(), seconds);
    if (added) order_.push_back(run.benchmark_name());
    at->second = std::min(at->second, seconds);
  }
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  GetOutputStream() << std::fixed << std::setprecision(2);
  if (const auto floor = seconds_.find(FloorName); floor != seconds_.end()) {
    PrintRatios(floor->second);
  }
  PrintGoals();
}

void RatioReporter::PrintRatios(double floorSeconds) {
  std::ostream& out = GetOutputStream();
  out << "\nTime per iteration as a multiple of " << FloorName << " (" << floorSeconds * 1e6
      << " us, a copy and a clear of 64,000 bytes):\n";
  for (const std::string& name : order_) {
    out << std::setw(10) << seconds_[name] / floorSeconds << "  " << name << '\n';
  }
}

void RatioReporter::PrintGoals() {
  if (Goals().empty()) return;
  std::ostream& out = GetOutputStream();
  out << "\nGoals:\n";
  for (const Goal& goal : Goals()) {
    out << "  " << goal.Benchmark << " at most " << goal.MaxRatio << " x " << goal.Baseline
        << ": ";
    const auto benchmark = seconds_.find(goal.Benchmark);
    const auto baseline = seconds_.find(goal.Baseline);
    if (benchmark == seconds_.end() || baseline == seconds_.end()) {
      out << "not measured in this run\n";
      continue;
    }
    const double ratio = benchmark->second / baseline->second;
    const bool met = ratio <= goal.MaxRatio;
    goalsMet_ = goalsMet_ && met;
    out << ratio << ", " << (met ? "met" : "MISSED") << '\n';
  }
}

}  // namespace kepl::bench
