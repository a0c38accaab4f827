// The statuses kepl ends with, besides the number of a failure report: the one set, which the
// command line, the frontends and --help share.
#pragma once

namespace kepl {

inline constexpr int SuccessStatus = 0;
inline constexpr int UsageStatus = 64;        // a wrong option or value, or one that cannot apply
inline constexpr int UnavailableStatus = 69;  // nothing can show the picture, or a part is missing
inline constexpr int OutputErrorStatus = 74;  // a recording or standard output was not written
inline constexpr int BreakStatus = 255;       // after a break request

// The status of a run that the signal ended, as a shell tells it.
constexpr int StoppedStatus(int signal) { return 128 + signal; }

}  // namespace kepl
