// One's own loader at the command line: the message, closing lines and model that the options
// name, read, checked and held for the run.
#pragma once

#include <optional>

#include "cli/options.h"
#include "show/own_inputs.h"

namespace kepl {

// Reads what the options name into `own`. Ends the command line with its status: after a
// refusal (its line on standard error, UsageStatus) or after --print-logo (0). Warns of message
// characters the font draws blank.
std::optional<int> ReadOwnShow(const Options& options, OwnInputs& own);

}  // namespace kepl
