/*
 * Derives a seed from the local clock and steps a 32-bit state whose scrambled output is scaled to
 * a range.
 */
#include "platform/random.h"

#include <ctime>

namespace kepl {

// Hundredths of a second since local midnight, as the DOS clock gives them.
uint32_t TimeOfDaySeed() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const auto seconds = uint32_t((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec);
  return seconds * 100 + uint32_t(now.tv_nsec / 10'000'000);
}

uint32_t RandomGenerator::Next32() {
  const uint32_t old = state_;
  state_ = old * 747796405u + 2891336453u;
  const uint32_t word = ((old >> ((old >> 28) + 4)) ^ old) * 277803737u;
  return (word >> 22) ^ word;
}

uint16_t RandomGenerator::Random(uint16_t n) {
  // The high half of the product is the result: a draw of 0x90000000 with n = 10 gives 5.
  uint64_t m = uint64_t{Next32()} * n;
  uint32_t low = static_cast<uint32_t>(m);
  // The threshold is below n, so the division is needed only here. For n = 10 it is 6, and low
  // halves 0 to 5 are drawn again.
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
