/*
 * Gathers each benchmark's least time and its counters while the runs come in, then judges the
 * registered goals against them at the end. ReportRuns fills timings_, one entry for all
 * repetitions of a benchmark, and Finalize prints from it, so the verdict is complete only after
 * Finalize. A miss turns goalsMet_ false for good, while a goal with a side that has no
 * measurement is reported as such and leaves it alone.
 */
#include "ratio_reporter.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <iomanip>
#include <ostream>

#include "goals.h"

namespace kepl::bench {
namespace {

// A figure as it reads best: whole numbers whole, others to two places.
std::string Figure(double value) {
  std::ostringstream text;
  // 1016 gives "1016" and 1.15 gives "1.15"; infinity equals its own floor and NaN does not, but
  // both print as words.
  text << std::fixed << std::setprecision(value == std::floor(value) ? 0 : 2) << value;
  return text.str();
}

}  // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  // Of repeated benchmarks the console shows only the mean, median and spread.
  const bool repeated = !runs.empty() && runs.front().run_type == Run::RT_Iteration &&
                        runs.front().repetitions > 1;
  if (!repeated) ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // Aggregates would distort the minimum, and a failed run has no valid time; a benchmark that
    // only fails gets no entry and so counts as not measured.
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    // CPU time, which other jobs on a shared machine do not add to as they do to wall time;
    // a benchmark that times itself (a child process's CPU time) is taken at its word.
    const bool manual = run.run_name.time_type == "manual_time";
    // The adjusted times are per iteration in the run's own unit: 250 ms divided by the multiplier
    // 1000 gives 0.25 s.
    const double seconds = (manual ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) /
                           benchmark::GetTimeUnitMultiplier(run.time_unit);
    const auto key = std::pair(run.family_index, run.per_family_instance_index);
    const std::string& args = run.run_name.args;
    // Suffixes such as "/iterations:1" and "/manual_time" are left out, so that a goal can name
    // plain BM_Mp4Cycle.
    const std::string name = run.run_name.function_name + (args.empty() ? "" : "/" + args);
    // Repetitions share the key, so only the first inserts; later ones can just lower the time.
    auto [at, first] = timings_.try_emplace(key, Timing{name, seconds, {}});
    Timing& timing = at->second;
    timing.Seconds = std::min(timing.Seconds, seconds);
    if (!first) continue;
    for (const auto& [counter, value] : run.counters) timing.Counters[counter] = value;
  }
}

// Null when the benchmark has no entry, as when a filter left it out.
const RatioReporter::Timing* RatioReporter::Find(const std::string& name) const {
  for (const auto& [key, timing] : timings_) {
    if (timing.Name == name) return &timing;
  }
  return nullptr;
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  // These settings stay on the stream and format the plain numbers in the sections below.
  GetOutputStream() << std::fixed << std::setprecision(2);
  if (const Timing* floor = Find(FloorName)) PrintRatios(floor->Seconds);
  PrintFigures();
  PrintGoals();
  PrintAllowances();
  PrintComparisons();
}

const double* RatioReporter::CounterOf(const std::string& benchmark,
                                       const std::string& counter) const {
  const Timing* timing = Find(benchmark);
  if (!timing) return nullptr;
  const auto found = timing->Counters.find(counter);
  return found == timing->Counters.end() ? nullptr : &found->second;
}

// Continues the list under the heading that PrintGoals wrote, so it has to run after it.
void RatioReporter::PrintComparisons() {
  std::ostream& out = GetOutputStream();
  for (const Comparison& comparison : Comparisons()) {
    out << "  " << comparison.Benchmark << " " << comparison.Counter
        << (comparison.AtMost ? " at most " : " at least ")
        << (comparison.Factor == 1 ? "" : Figure(comparison.Factor) + " x ") << comparison.Baseline
        << "'s: ";
    const double* value = CounterOf(comparison.Benchmark, comparison.Counter);
    const double* baseline = CounterOf(comparison.Baseline, comparison.Counter);
    if (!value || !baseline) {
      out << "not measured in this run\n";
      continue;
    }
    const double limit = *baseline * comparison.Factor;
    // Two infinite figures meet either kind of goal, as when both archives are exact; a NaN on
    // either side fails both kinds.
    const bool met = comparison.AtMost ? *value <= limit : *value >= limit;
    goalsMet_ = goalsMet_ && met;
    out << Figure(*value) << " against " << Figure(*baseline);
    // The quotient is left out where it would mean nothing, such as infinity over infinity or a
    // division by zero.
    if (std::isfinite(*value) && std::isfinite(*baseline) && *baseline != 0) {
      out << " (" << Figure(*value / *baseline) << " x)";
    }
    out << ", " << (met ? "met" : "MISSED") << '\n';
  }
}

void RatioReporter::PrintRatios(double floorSeconds) {
  std::ostream& out = GetOutputStream();
  out << "\nThe least CPU time per iteration, and as a multiple of " << FloorName
      << " (a copy and a clear of 64,000 bytes):\n";
  for (const auto& [key, timing] : timings_) {
    // With a floor of 2 µs, a benchmark of 6 µs shows as 6.00 µs and 3.00.
    out << std::setw(12) << timing.Seconds * 1e6 << " µs" << std::setw(11)
        << timing.Seconds / floorSeconds << "  " << timing.Name << '\n';
  }
}

void RatioReporter::PrintFigures() {
  std::ostream& out = GetOutputStream();
  bool any = false;
  for (const auto& [key, timing] : timings_) {
    for (const auto& [counter, value] : timing.Counters) {
      // The heading waits for the first counter, so a run without counters prints no empty
      // section.
      if (!any) out << "\nFigures:\n";
      any = true;
      out << "  " << timing.Name << " " << counter << ": " << Figure(value) << '\n';
    }
  }
}

void RatioReporter::PrintGoals() {
  // The heading serves all three kinds of goal, so any one list with an entry is enough to print
  // it.
  if (Goals().empty() && Allowances().empty() && Comparisons().empty()) return;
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
    // With 9 µs against a floor of 2 µs the ratio is 4.5, which meets a limit of 5.
    const double ratio = benchmark->Seconds / baseline->Seconds;
    const bool met = ratio <= goal.MaxRatio;
    goalsMet_ = goalsMet_ && met;
    out << ratio << ", " << (met ? "met" : "MISSED") << '\n';
  }
}

void RatioReporter::PrintAllowances() {
  std::ostream& out = GetOutputStream();
  for (const Allowance& allowance : Allowances()) {
    out << "  " << allowance.Benchmark << " at most " << allowance.MaxExtraSeconds * 1e6
        << " µs more than " << allowance.Baseline << ": ";
    const Timing* benchmark = Find(allowance.Benchmark);
    const Timing* baseline = Find(allowance.Baseline);
    if (!benchmark || !baseline) {
      out << "not measured in this run\n";
      continue;
    }
    // Negative when the benchmark is the faster one, which meets any allowance of zero or more; 5
    // ms against 4 ms is 1000 µs more and meets an allowance of 0.002 s.
    const double extra = benchmark->Seconds - baseline->Seconds;
    const bool met = extra <= allowance.MaxExtraSeconds;
    goalsMet_ = goalsMet_ && met;
    out << std::abs(extra) * 1e6 << (extra < 0 ? " µs less, " : " µs more, ")
        << (met ? "met" : "MISSED") << '\n';
  }
}

}  // namespace kepl::bench
