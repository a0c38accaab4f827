// Parts of kepl built as modules of their own, loaded only by the runs that use them, so that
// the libraries they need (SDL and its display and sound stacks, for the window) are mapped
// only then and a headless, terminal or recording run starts as quickly as a tiny program.
//
// A module is a shared object beside the executable (or in the installed module directory)
// with one C entry point, `extern "C" Interface* kepl_module_<name>(...)`, which hands out an
// object of an abstract interface shared with the executable. Everything the executable asks
// of the module goes through that object's virtual functions, so the executable itself never
// refers to a symbol of the module; the module uses the executable's own (the platform base).
#pragma once

#include <stdexcept>
#include <string>

namespace kepl {

// A module, or a library it needs, could not be loaded; the message says which and why.
struct ModuleError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Loads the module `name` (the file kepl-<name>.so) and returns its entry point
// kepl_module_<name>; throws ModuleError, also when the file or a directory above it belongs to
// another user than root and the one running kepl, or others may write it (a sticky directory
// such as /tmp aside). A loaded module stays loaded for the rest of the run.
void* ModuleEntry(const std::string& name);

// The entry point as the function it is, such as `WindowFrontend*(WindowDisplays)`.
template <typename Function>
Function* ModuleEntryOf(const std::string& name) {
  return reinterpret_cast<Function*>(ModuleEntry(name));
}

}  // namespace kepl
