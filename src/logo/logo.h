// The turning logo: rotation about the vertical axis, perspective projection, depth shading.
#pragma once

#include <cstdint>

#include "logo/model.h"
#include "logo/quad_filler.h"
#include "logo/trig.h"
#include "platform/video.h"

namespace kepl {

// The horizontal scale that start-up sets before the first frame.
inline constexpr uint16_t ShowProjectionScale = 255;

// A vertex at an angle of sine s and cosine c: X and Z rotated, which rounds down (a shift of
// the 32-bit product), then projected, which truncates toward zero (a division). Horizontally
// the scale is `scale` over Z + 400, vertically 256 over Z + 460.
inline void ProjectVertex(Vertex& v, int32_t s, int32_t c, uint16_t scale) {
  v.X = int16_t((c * v.X0 + s * v.Z0) >> 8);
  v.Z = int16_t((s * v.X0 - c * v.Z0) >> 8);
  const auto nearX = int16_t(v.Z + 400);
  v.ScreenX = int16_t(160 + int32_t{scale} * v.X / nearX);
  const auto scaledY = int16_t(v.Y * 256);
  const auto nearY = int16_t(v.Z + 460);
  v.ScreenY = int16_t(100 + -int32_t{scaledY} / nearY);
}

struct Logo {
  LogoModel Model;
  TrigTables Trig;
  uint16_t ProjectionScale = 256;  // start-up lowers it to ShowProjectionScale
  QuadFiller Filler;

  // Copies every vertex's model Y into its working Y, once before the first frame.
  void PrepareLogo();
  void TransformVertices(uint8_t angle);
  // Shades every face by its depth and adds each face that gets a shade above 0.
  void DrawFaces(Picture& backBuffer);
};

}  // namespace kepl
