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

struct Starfield {
  std::array<Star, StarCount> Stars{};  // all 0 at start: the first wave flies at the centre

  // One step of every star: one unit closer, projected, plotted or renewed.
  void MoveStars(Platform& platform, Picture& backBuffer);

 private:
  static void Respawn(Star& star, Platform& platform);
};

}  // namespace kepl
