/*
 * Answers the cursor question from terminfo and packs bytes with zlib, behind one heap-allocated
 * object.
 */
#include "frontends/terminal/terminal_libraries.h"

#include <curses.h>
#include <term.h>
#include <zlib.h>

namespace kepl {
namespace {

class Libraries final : public TerminalLibraries {
 public:
  bool DescribedAddressingCursor(const char* term) override {
    int error = 0;
    // Given a non-null error pointer, setupterm returns on failure instead of ending the process.
    if (setupterm(term, -1, &error) != OK) return true;
    const char* cup = tigetstr("cup");
    const bool addresses = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
    del_curterm(cur_term);
    return addresses;
  }

  void Pack(std::span<const uint8_t> bytes, std::vector<uint8_t>& packed) override {
    // Room for the worst case, so compress2 cannot run short; it then sets size to the bytes
    // written.
    uLongf size = compressBound(uLong(bytes.size()));
    packed.resize(size);
    compress2(packed.data(), &size, bytes.data(), uLong(bytes.size()), Z_BEST_SPEED);
    packed.resize(size);
  }
};

}  // namespace
}  // namespace kepl

extern "C" kepl::TerminalLibraries* kepl_module_termlibs() { return new kepl::Libraries(); }
