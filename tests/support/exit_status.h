// How the show ended in this process: the status of its ExitProgram or ReportFailure.
#pragma once

#include <optional>

#include "platform/platform.h"

namespace kepl::testing {

// The status `action` ends the program with; none if it returns.
template <typename Action>
std::optional<int> ExitStatusOf(Action&& action) {
  try {
    action();
  } catch (const ProgramExit& exit) {
    return exit.Status;
  }
  return std::nullopt;
}

}  // namespace kepl::testing
