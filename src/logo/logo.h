// The turning logo: rotation about the vertical axis, perspective projection, depth shading.
#pragma once

#include <cstdint>

#include "logo/model.h"
#include "logo/quad_filler.h"
#include "logo/trig.h"
#include "platform/video.h"

namespace kepl {

struct Logo {
  LogoModel Model;
  TrigTables Trig;
  uint16_t ProjectionScale = 256;  // start-up lowers it to 255 before the first frame
  QuadFiller Filler;

  // Copies every vertex's model Y into its working Y, once before the first frame.
  void PrepareLogo();
  void TransformVertices(uint8_t angle);
  // Shades every face by its depth and adds each face that gets a shade above 0.
  void DrawFaces(Picture& backBuffer);
};

}  // namespace kepl
