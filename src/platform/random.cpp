#include "platform/random.h"

namespace kepl {

uint32_t RandomGenerator::Next32() {
  const uint32_t old = state_;
  state_ = old * 747796405u + 2891336453u;
  const uint32_t word = ((old >> ((old >> 28) + 4)) ^ old) * 277803737u;
  return (word >> 22) ^ word;
}

uint16_t RandomGenerator::Random(uint16_t n) {
  uint64_t m = uint64_t{Next32()} * n;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < n) {
    const uint32_t threshold = (0u - uint32_t{n}) % n;  // 2^32 mod n
    while (low < threshold) {
      m = uint64_t{Next32()} * n;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<uint16_t>(m >> 32);
}

}  // namespace kepl
