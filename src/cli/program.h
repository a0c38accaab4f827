// The program as a whole: options, the choice of platform, recording, the exit status.
#pragma once

namespace kepl {

int RunProgram(int argc, const char* const* argv);

}  // namespace kepl
