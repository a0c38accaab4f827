/*
 * Brings the stars one unit nearer per call, projects them around the middle of the screen and
 * writes a single pixel for those that land on it.
 */
#include "stars/starfield.h"

#include "platform/platform.h"

namespace kepl {
namespace {

// The last Z that is projected: -121 + 128 leaves a distance of 7.
constexpr int16_t NearLimit = -121;
constexpr int16_t FarPlane = 120;

}  // namespace

void Starfield::Respawn(Star& star, Platform& platform) {
  star.X = int16_t(platform.Random(400) - 200);  // X is drawn before Y
  star.Y = int16_t(platform.Random(400) - 200);
  star.Z = FarPlane;
}

void Starfield::MoveStars(Platform& platform, Picture& backBuffer) {
  for (Star& star : Stars) {
    star.Z = int16_t(star.Z - 1);
    if (star.Z < NearLimit) Respawn(star, platform);
    // Truncating divisions: a star just left of centre still lands on column 160.
    const auto distance = uint8_t(star.Z + 128);
    // X * 128 stays within 16 bits, as -200 gives -25600. X 100 at Z 0 gives 12800 / 128 + 160,
    // column 260.
    star.ScreenX = int16_t(DivideByDistance(int16_t(star.X * 128), distance) + ScreenWidth / 2);
    star.ScreenY = int16_t(DivideByDistance(int16_t(star.Y * 128), distance) + ScreenHeight / 2);
    const bool offScreen = star.ScreenX < 0 || star.ScreenX >= ScreenWidth || star.ScreenY < 0 ||
                           star.ScreenY >= ScreenHeight;
    if (offScreen) {
      Respawn(star, platform);
      continue;
    }
    // From index 12 at Z 120 up to 253 at Z -121.
    backBuffer[star.ScreenY * ScreenWidth + star.ScreenX] = uint8_t(132 - star.Z);
  }
}

}  // namespace kepl
