/*
 * Turns a failure cause and the host's errno into the number on the failure line, looked up in a
 * constant table that is also handed out whole, so numbers and descriptions share the same rows.
 */
#include "platform/failure.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace kepl {
namespace {

// A device error is 150 plus DOS's own: 2 the device is not ready, 11 a read fault, 12 a general
// failure.
constexpr uint8_t DeviceErrors = 150;
constexpr uint8_t NotReady = 2, ReadFault = 11, GeneralFailure = 12;

using enum Failure;
// Highest for DeviceError is 150 + 12 = 162, as GeneralFailure is the largest code DeviceErrorOf
// returns; a larger code must raise it.
constexpr auto Rows = std::to_array<FailureRow>({
    {FileMissing, 2, 2, "the font does not exist"},
    {PathMissing, 3, 3, "a part of its path is missing"},
    {NoHandleLeft, 4, 4, "no file handle is left"},
    {AccessDenied, 5, 5, "access is denied"},
    {ShortFile, 100, 100, "the font is shorter than {font size} bytes"},
    {DeviceError, DeviceErrors, DeviceErrors + GeneralFailure, "a device error"},
    {OutOfMemory, 203, 203, "no memory for the picture"},
});

uint8_t DeviceErrorOf(int error) {
  switch (error) {
    case ENXIO: case ENODEV: case ENOMEDIUM: return NotReady;
    case EIO: return ReadFault;
    default: return GeneralFailure;
  }
}

}  // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const FailureRow> FailureRows() { return Rows; }

uint8_t FailureNumber(Failure cause, int error) {
  // Every Failure value must have a row, as the search result is dereferenced untested.
  const FailureRow& row = *std::find_if(Rows.begin(), Rows.end(),
                                        [cause](const FailureRow& r) { return r.Cause == cause; });
  // EIO gives 150 + 11 = 161, and an `error` of 0 gives 162; other causes ignore `error`.
  return cause == DeviceError ? uint8_t(row.Number + DeviceErrorOf(error)) : row.Number;
}

}  // namespace kepl
