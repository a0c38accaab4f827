// Recordings kept to whole frames: writes that go on after a signal, and a file cut back to
// its last whole frame when a write fails (a full disk, a file-size limit).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

namespace kepl {

// 0, or the errno of the write that failed; a write cut short by a signal goes on.
int WriteAll(int fd, std::span<const uint8_t> bytes);

// Creates or empties `path` for writing (mode 0666 less the umask); -1 and errno when it cannot.
int CreateOutput(const std::string& path);

// A new, empty file beside `path` under a hidden name of its own (".NAME.PID.N", mode 0666
// less the umask), where an output is made before it is put in place whole. Sets `name` and
// returns the descriptor; -1 and errno when it cannot.
int CreateBeside(const std::string& path, std::string& name);

// Drops everything from `size` on; does nothing where that cannot be done (a pipe).
bool CutBack(int fd, off_t size);

}  // namespace kepl
