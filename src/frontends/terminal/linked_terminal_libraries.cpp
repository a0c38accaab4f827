// The terminal's libraries linked in, for the tests and benchmarks; kepl itself loads them
// from their module (cli/terminal_module.cpp).
#include "frontends/terminal/terminal_libraries.h"

namespace kepl {

TerminalLibraries& TheTerminalLibraries() {
  static TerminalLibraries* const libraries = kepl_module_termlibs();
  return *libraries;
}

}  // namespace kepl
