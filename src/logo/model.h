// The logo model: the word KEPL as 13 flat quads, one per stroke, 52 unshared vertices.
#pragma once

#include <array>
#include <cstdint>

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

inline constexpr int MaxVertices = 80;
inline constexpr int MaxFaces = 40;

struct LogoModel {
  // Numbered from 1: vertex n is Vertices[n - 1], face f is Faces[f - 1].
  std::array<Vertex, MaxVertices> Vertices{};
  std::array<Face, MaxFaces> Faces{};
  uint16_t VertexCount = 0;
  uint16_t FaceCount = 0;

  void BuildLogoModel();
  Vertex& VertexNumber(uint16_t n) { return Vertices[n - 1]; }
};

}  // namespace kepl
