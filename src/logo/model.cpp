#include "logo/model.h"

namespace kepl {
namespace {

// Each stroke's corners in boundary order. Model units: X right, Y up; the logo is flat (Z0 0).
constexpr std::array<Quad, 13> Strokes{{
    {{{-130, 45}, {-130, -45}, {-110, -45}, {-110, 45}}},  // K stem
    {{{-105, 0}, {-88, 0}, {-75, 45}, {-92, 45}}},         // K upper arm
    {{{-92, -45}, {-75, -45}, {-88, -5}, {-105, -5}}},     // K lower arm
    {{{-60, 45}, {-60, -45}, {-40, -45}, {-40, 45}}},      // E stem
    {{{-35, 25}, {0, 25}, {0, 45}, {-35, 45}}},            // E top bar
    {{{-35, -10}, {-15, -10}, {-15, 10}, {-35, 10}}},      // E middle bar
    {{{-35, -45}, {0, -45}, {0, -25}, {-35, -25}}},        // E bottom bar
    {{{15, 45}, {15, -45}, {35, -45}, {35, 45}}},          // P stem
    {{{40, 30}, {55, 30}, {55, 45}, {40, 45}}},            // P top bar
    {{{60, -10}, {80, -10}, {80, 45}, {60, 45}}},          // P right side
    {{{40, -10}, {55, -10}, {55, 5}, {40, 5}}},            // P middle bar
    {{{95, 45}, {95, -45}, {115, -45}, {115, 45}}},        // L stem
    {{{120, -45}, {135, -45}, {135, -25}, {120, -25}}},    // L bottom bar
}};

constexpr bool AllWithinLimits() {
  for (const Quad& stroke : Strokes) {
    for (const Corner& c : stroke) {
      if (!WithinModelLimits(c)) return false;
    }
  }
  return true;
}
static_assert(AllWithinLimits());

}  // namespace

std::span<const Quad> BuiltInLogo() { return Strokes; }

void LogoModel::BuildLogoModel(std::span<const Quad> faces) {
  VertexCount = uint16_t(4 * faces.size());
  uint16_t n = 0;
  for (const Quad& face : faces) {
    for (const Corner& c : face) {
      Vertex& v = Vertices[n++];
      v.X0 = c.X0;
      v.Y0 = c.Y0;
      v.Z0 = 0;
    }
  }
  FaceCount = uint16_t(faces.size());
  for (uint16_t f = 0; f < FaceCount; ++f) {
    const auto first = uint16_t(4 * f + 1);
    Faces[f] = {first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3)};
  }
}

}  // namespace kepl
