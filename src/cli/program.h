// The program as a whole: the options, the frontend chosen from its rows, the exit status.
#pragma once

namespace kepl {

int RunProgram(int argc, const char* const* argv);

}  // namespace kepl
