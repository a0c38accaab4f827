// The logo model: the word KEPL as 13 flat quads, one per stroke, 52 unshared vertices.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kepl {

struct Vertex {
  int16_t X, Y, Z;         // working position: X and Z rotated each frame, Y copied once
  int16_t X0, Y0, Z0;      // model position
  int16_t ScreenX, ScreenY;
};

// Corners in boundary order, as vertex numbers counted from 1.
struct Face {
  uint16_t V1, V2, V3, V4;
};

// Room for the longest word the block letters can spell within the limits below.
inline constexpr int MaxFaces = 80;
inline constexpr int MaxVertices = 4 * MaxFaces;

// The projection divides by Z + 400 and Z + 460 and forms Y * 256 in 16 bits: within these
// limits every divisor stays positive and that product in range at every angle (Z0 is 0).
inline constexpr int16_t MaxModelX = 399;
inline constexpr int16_t MaxModelY = 127;

// One corner of a flat face; Z0 is 0.
struct Corner {
  int16_t X0, Y0;
  friend bool operator==(const Corner&, const Corner&) = default;
};
// A face's corners in boundary order.
using Quad = std::array<Corner, 4>;

constexpr bool WithinModelLimits(Corner c) {
  return c.X0 >= -MaxModelX && c.X0 <= MaxModelX && c.Y0 >= -MaxModelY && c.Y0 <= MaxModelY;
}

// The word KEPL, one quad per stroke: 13 faces.
std::span<const Quad> BuiltInLogo();

struct LogoModel {
  // Numbered from 1: vertex n is Vertices[n - 1], face f is Faces[f - 1].
  std::array<Vertex, MaxVertices> Vertices{};
  std::array<Face, MaxFaces> Faces{};
  uint16_t VertexCount = 0;
  uint16_t FaceCount = 0;

  void BuildLogoModel() { BuildLogoModel(BuiltInLogo()); }
  // Face f gets vertices 4f - 3 to 4f, the corners of faces[f - 1] in order. The faces must
  // fit the tables and the limits.
  void BuildLogoModel(std::span<const Quad> faces);
  Vertex& VertexNumber(uint16_t n) { return Vertices[n - 1]; }
};

}  // namespace kepl
