// One's own loader at the command line: the message, closing lines and model that the options
// name, read, checked and held for the run.
#pragma once

#include <optional>

#include "cli/options.h"
#include "cli/signal_watch.h"
#include "platform/font_file.h"
#include "show/own_inputs.h"

namespace kepl {

// Reads what the options name into `own`. Ends the command line with its status: after a
// refusal (its line on standard error, UsageStatus) or after --print-logo (0). Warns of message
// characters the font draws blank, reading `font` for it: the run's one read of it. A file is
// read only up to the most it can hold; `watch` ends the program at the first signal while one
// is waited for.
std::optional<int> ReadOwnShow(const Options& options, SignalWatch& watch, FontFile& font,
                               OwnInputs& own);

}  // namespace kepl
