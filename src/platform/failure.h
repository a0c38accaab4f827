// Why the show ends with a failure report, "Runtime error NNN at SSSS:OOOO.": the one list of
// causes, each with the DOS number its line carries, from which the platforms number their
// failures and --help and the manual page tell of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kepl {

enum class Failure : uint8_t {
  FileMissing,   // no such file
  PathMissing,   // a directory on the way is missing or no directory, or the path loops
  NoHandleLeft,  // no file descriptor is left
  AccessDenied,  // not permitted, or a directory
  ShortFile,     // it ended before it filled what it was read into
  DeviceError,   // the device failed: 150 plus the DOS device error the host's stands for
  OutOfMemory,   // no memory for the picture
};

// In the order of their numbers.
struct FailureRow {
  Failure Cause;
  uint8_t Number;         // the line's, the lowest of them where the host's error tells more
  uint8_t Highest;        // the highest number it may carry
  std::string_view Told;  // what --help says of it, which may hold {font size}
};

std::span<const FailureRow> FailureRows();

// The number of the failure line: the cause's, and for a device error the host's `error` tells
// which (ENXIO not ready, EIO a read fault, any other a general failure).
uint8_t FailureNumber(Failure cause, int error = 0);

// The outcome of reading a file: why it failed, if it did, with what the host said of it.
enum class FileStep : uint8_t { Open, Read, Close };
struct FileResult {
  std::optional<Failure> Cause = {};  // none when the file was read
  int HostError = 0;                  // the errno behind the cause, where the host gave one
  FileStep Step = FileStep::Open;
  size_t BytesRead = 0;    // what came before it ended: all a short file had
  bool PlainFile = false;  // a short file is a regular one, which held just that

  bool Failed() const { return Cause.has_value(); }
  // The failure line's number; failed only.
  uint8_t Number() const { return FailureNumber(*Cause, HostError); }
};

}  // namespace kepl
