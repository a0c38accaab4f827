// The terminal's libraries from their module, for kepl itself: its own object defines them, so
// the linker leaves out the linked-in ones (linked_terminal_libraries.cpp) and, linking only
// what is needed, zlib and terminfo with them.
#include "cli/module.h"
#include "frontends/terminal/terminal_libraries.h"

namespace kepl {

TerminalLibraries& TheTerminalLibraries() {
  static TerminalLibraries* const libraries =
      ModuleEntryOf<TerminalLibraries*()>(TerminalLibrariesModuleName)();
  return *libraries;
}

}  // namespace kepl
