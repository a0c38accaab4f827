/*
 * Rotates, projects and shades the model: TransformVertices leaves each vertex's depth and screen
 * position in the model for DrawFaces to read, so it runs first for each new angle.
 */
#include "logo/logo.h"

namespace kepl {

void Logo::PrepareLogo() {
  for (uint16_t n = 1; n <= Model.VertexCount; ++n) {
    Vertex& v = Model.VertexNumber(n);
    // ProjectVertex reads Y but never writes it, so one copy serves every angle.
    v.Y = v.Y0;
  }
}

void Logo::TransformVertices(uint8_t angle) {
  const int32_t s = Trig.SinTable[angle];
  const int32_t c = Trig.CosTable[angle];
  for (uint16_t n = 1; n <= Model.VertexCount; ++n) {
    ProjectVertex(Model.VertexNumber(n), s, c, ProjectionScale);
  }
}

void Logo::DrawFaces(Picture& backBuffer) {
  for (uint16_t f = 0; f < Model.FaceCount; ++f) {
    const Face& face = Model.Faces[f];
    const Vertex& a = Model.VertexNumber(face.V1);
    const Vertex& b = Model.VertexNumber(face.V2);
    const Vertex& c = Model.VertexNumber(face.V3);
    const Vertex& d = Model.VertexNumber(face.V4);
    const auto depth = int16_t(int16_t(a.Z + b.Z + c.Z + d.Z) / 4);
    // Smaller Z is nearer and brighter: depth -120 gives 230 / 2 = 115, while 109 or more gives 0
    // and the face is skipped.
    auto shade = int16_t(110 - depth);
    shade = shade > 0 ? int16_t(shade / 2) : int16_t{0};
    if (shade > 255) shade = 255;
    if (shade > 0) {
      Filler.FillQuad(backBuffer, a.ScreenX, a.ScreenY, b.ScreenX, b.ScreenY, c.ScreenX,
                      c.ScreenY, d.ScreenX, d.ScreenY, uint8_t(shade));
    }
  }
}

}  // namespace kepl
