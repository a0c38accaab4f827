// The starfield: 100 stars flying towards the viewer, plotted as single pixels whose index
// rises as they approach.
#pragma once

#include <array>
#include <cstdint>

#include "platform/video.h"

namespace kepl {

class Platform;

struct Star {
  int16_t X, Y;  // -200..199 after a respawn; larger Y lies further down
  int16_t Z;     // 120 on the far plane; the eye sits at -128
  int16_t ScreenX, ScreenY;
};

inline constexpr int StarCount = 100;

// A star's distance from the eye, Z + 128, is 7..248 whenever it is projected. Dividing by it
// is a multiply and a shift through this table: entry d is floor(2^24 / d) + 1.
inline constexpr int ReciprocalShift = 24;
inline constexpr auto DistanceReciprocals = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t d = 1; d < table.size(); ++d) table[d] = (uint32_t{1} << ReciprocalShift) / d + 1;
  return table;
}();

// n / d truncated toward zero, for every 16-bit n and 1 <= d <= 255: the product rounds down
// (the table's entries lie just above 2^24 / d), so a negative n needs one added.
constexpr int16_t DivideByDistance(int16_t n, uint8_t d) {
  const int64_t product = int64_t{n} * DistanceReciprocals[d];
  return int16_t((product >> ReciprocalShift) + (n < 0 ? 1 : 0));
}

struct Starfield {
  std::array<Star, StarCount> Stars{};  // all 0 at start: the first wave flies at the centre

  // One step of every star: one unit closer, projected, plotted or renewed.
  void MoveStars(Platform& platform, Picture& backBuffer);

 private:
  static void Respawn(Star& star, Platform& platform);
};

}  // namespace kepl
