// FNV-1a over 64 bits: pictures and whole runs of frames reduced to one number that any changed
// byte changes. The reference model computes the same digest, so the numbers can be checked there.
#pragma once

#include <cstdint>
#include <span>

namespace kepl::testing {

struct FrameDigest {
  uint64_t Value = 14695981039346656037u;

  void Add(std::span<const uint8_t> bytes) {
    for (const uint8_t byte : bytes) Value = (Value ^ byte) * 1099511628211u;
  }
};

}  // namespace kepl::testing
