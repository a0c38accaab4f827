// The random generator: one fixed algorithm, so a seed gives the same show everywhere.
#pragma once

#include <cstdint>

namespace kepl {

// The seed of a run not given one: the local time of day in hundredths of a second.
uint32_t TimeOfDaySeed();

class RandomGenerator {
 public:
  void Seed(uint32_t state) { state_ = state; }

  // A permuted congruential step: a 32-bit LCG whose old state is scrambled into the output.
  uint32_t Next32();

  // Uniform over 0..n-1 for 1 <= n <= 65535, by multiply-and-reject (no modulo bias).
  uint16_t Random(uint16_t n);

 private:
  uint32_t state_ = 0;
};

}  // namespace kepl
