// Standard streams that stay safe to use when they were closed or their reader went away.
#pragma once

namespace kepl {

// Puts /dev/null, opened in the opposite direction, on any of descriptors 0, 1 and 2 that is
// closed: no file opened later (a recording) can take a standard stream's number, and writes to
// a closed standard output still fail. Also ignores SIGPIPE and SIGXFSZ, so that a standard
// output whose reader is gone and a file that reaches the size limit are ordinary write errors
// instead of a sudden end.
void GuardStandardStreams();

}  // namespace kepl
