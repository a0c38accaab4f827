// Standard streams that stay safe to use when they were closed or their reader went away.
#pragma once

#include <string_view>

namespace kepl {

// Puts /dev/null, opened in the opposite direction, on any of descriptors 0, 1 and 2 that is
// closed: no file opened later (a recording) can take a standard stream's number, and writes to
// a closed standard output still fail. Also ignores SIGPIPE and SIGXFSZ, so that a standard
// output whose reader is gone and a file that reaches the size limit are ordinary write errors
// instead of a sudden end.
void GuardStandardStreams();

// The one writer of kepl's own lines on standard error (refusals, failures, notes): `line` and a
// line break, with every byte that a terminal would act on shown instead (ShownText), whatever a
// value, a file name or another program put into the line.
void WriteLine(std::string_view line);

}  // namespace kepl
