// What the terminal asks of libraries that no other run needs: terminfo's description of the
// terminal and zlib's packing of kitty pictures. They come from a module of their own
// (kepl-termlibs.so, see cli/module.h), so that a headless run maps neither.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kepl {

class TerminalLibraries {
 public:
  virtual ~TerminalLibraries() = default;

  // False when terminfo describes `term` (a name, not empty) as a terminal that cannot move its
  // cursor; true when it can, or when terminfo has no description of it.
  virtual bool DescribedAddressingCursor(const char* term) = 0;
  // `bytes` packed by zlib at its quickest into `packed`, resized to what it holds.
  virtual void Pack(std::span<const uint8_t> bytes, std::vector<uint8_t>& packed) = 0;
};

// The libraries, loaded at the first call. kepl loads the module, and throws ModuleError when
// it cannot; the tests and benchmarks link them in (linked_terminal_libraries.cpp).
TerminalLibraries& TheTerminalLibraries();

inline constexpr const char* TerminalLibrariesModuleName = "termlibs";

}  // namespace kepl

// The module's entry point: the libraries, owned by the caller.
extern "C" kepl::TerminalLibraries* kepl_module_termlibs();
