/*
 * Tests the logo from its tables to its drawn pixels: sine and cosine, the model's vertices and
 * faces, the projection at single angles and over a whole turn, and the shade of a face. A turn
 * has 256 angles, and sines are scaled by 256. TransformVertices writes the rotated and projected
 * positions into the model, where the checks read them, so it has to run first for the angle
 * wanted. The projection tests start from ReadyLogo, while PointFace builds a tiny model of its
 * own.
 */
#include "logo/logo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/ready_logo.h"

namespace kepl {
namespace {

using testing::ReadyLogo;

// model/test_reference_model.py reads these rows and checks the model's tables too.
TEST(TrigTables, TellingRows) {
  TrigTables trig;
  trig.BuildTrigTables();
  struct Row {
    int angle, sin, cos;
  };
  // Values are rounded to the nearest: the cosine at 255 is 255.92 and becomes 256, where cutting
  // off would give 255.
  for (const Row r : {Row{0, 0, 256}, Row{5, 31, 254}, Row{32, 181, 181}, Row{64, 256, 0},
                      Row{128, 0, -256}, Row{192, -256, 0}, Row{255, -6, 256}}) {
    EXPECT_EQ(trig.SinTable[r.angle], r.sin) << r.angle;
    EXPECT_EQ(trig.CosTable[r.angle], r.cos) << r.angle;
  }
}

TEST(LogoModel, EveryVertexBelongsToExactlyOneFaceAndTheRestIsZero) {
  LogoModel model;
  model.BuildLogoModel();
  ASSERT_EQ(model.VertexCount, 52);
  ASSERT_EQ(model.FaceCount, 13);
  std::multiset<int> named;
  for (int f = 0; f < model.FaceCount; ++f) {
    const Face& face = model.Faces[f];
    named.insert({face.V1, face.V2, face.V3, face.V4});
  }
  // Faces name vertices from 1 while the array counts from 0, so number 52 is Vertices[51]. The 13
  // faces have 13 * 4 = 52 corners, so one mention of each number leaves no vertex shared or
  // unused.
  for (int n = 1; n <= 52; ++n) EXPECT_EQ(named.count(n), 1u) << n;
  for (int n = 52; n < MaxVertices; ++n) {
    const Vertex& v = model.Vertices[n];
    EXPECT_TRUE(v.X0 == 0 && v.Y0 == 0 && v.Z0 == 0 && v.X == 0 && v.ScreenX == 0) << n + 1;
  }
  for (int f = 13; f < MaxFaces; ++f) EXPECT_EQ(model.Faces[f].V1, 0) << f + 1;
  EXPECT_EQ(model.VertexNumber(1).X0, -130);
  EXPECT_EQ(model.VertexNumber(52).Y0, -25);
}

TEST(Logo, TheFirstVertexAtTellingAngles) {
  struct Case {
    uint8_t angle;
    int16_t x, z, screenX, screenY;
  };
  // At 5 the rotation rounds down (-129, -16); at 64 the logo is edge-on at column 160.
  for (const Case c : {Case{5, -129, -16, 75, 75}, Case{0, -130, 0, 78, 75}, Case{64, 0, -130, 160, 66}}) {
    // Vertex 1 has X0 = -130. At angle 5 that gives -130 * 254 / 256 = -128.98 and -130 * 31 / 256
    // = -15.74; cutting toward zero would give -128 and -15 instead.
    Logo logo = ReadyLogo();
    logo.TransformVertices(c.angle);
    const Vertex& v = logo.Model.VertexNumber(1);
    EXPECT_EQ(v.X, c.x) << int(c.angle);
    EXPECT_EQ(v.Z, c.z) << int(c.angle);
    EXPECT_EQ(v.ScreenX, c.screenX) << int(c.angle);
    EXPECT_EQ(v.ScreenY, c.screenY) << int(c.angle);
  }
}

TEST(Logo, AtAngleZeroTheModelCoversItsKnownBox) {
  Logo logo = ReadyLogo();
  logo.TransformVertices(0);
  int left = 999, right = -999, top = 999, bottom = -999;
  for (int n = 1; n <= 52; ++n) {
    const Vertex& v = logo.Model.VertexNumber(n);
    EXPECT_EQ(v.X, v.X0);
    EXPECT_EQ(v.Z, 0);
    left = std::min<int>(left, v.ScreenX);
    right = std::max<int>(right, v.ScreenX);
    top = std::min<int>(top, v.ScreenY);
    bottom = std::max<int>(bottom, v.ScreenY);
  }
  EXPECT_EQ(left, 78);
  EXPECT_EQ(right, 246);
  EXPECT_EQ(top, 75);
  EXPECT_EQ(bottom, 125);
}

TEST(Logo, OverAWholeTurnTheProjectionStaysOnScreenAndAtMostOneFaceHides) {
  Logo logo = ReadyLogo();
  int anglesWithAHiddenFace = 0;
  for (int angle = 0; angle < 256; ++angle) {
    logo.TransformVertices(uint8_t(angle));
    for (int n = 1; n <= 52; ++n) {
      const Vertex& v = logo.Model.VertexNumber(n);
      ASSERT_TRUE(v.ScreenX >= 68 && v.ScreenX <= 251 && v.ScreenY >= 66 && v.ScreenY <= 135)
          << "angle " << angle << " vertex " << n;
    }
    int hidden = 0;
    for (int f = 0; f < 13; ++f) {
      const Face& face = logo.Model.Faces[f];
      // The depth of a face is the mean of its corners, cut toward zero. At 109 the shade (110 -
      // depth) / 2 reaches 0 and the face is no longer drawn.
      const int sum = logo.Model.VertexNumber(face.V1).Z + logo.Model.VertexNumber(face.V2).Z +
                      logo.Model.VertexNumber(face.V3).Z + logo.Model.VertexNumber(face.V4).Z;
      ASSERT_LE(std::abs(sum / 4), 127);
      hidden += sum / 4 >= 109;
    }
    ASSERT_LE(hidden, 1) << angle;
    anglesWithAHiddenFace += hidden;
  }
  EXPECT_EQ(anglesWithAHiddenFace, 80);
}

// A one-face model whose four corners share one model point at depth -z0 (at angle 0 the
// rotated Z is -Z0), so the face fills one pixel and that pixel shows the shade it got.
struct PointFace {
  explicit PointFace(std::array<int16_t, 4> z0) {
    logo.Trig.BuildTrigTables();
    logo.ProjectionScale = 255;
    logo.Model.VertexCount = 4;
    logo.Model.FaceCount = 1;
    logo.Model.Faces[0] = {1, 2, 3, 4};
    // X0 and Y0 stay 0, so the corners land on the same pixel whatever their depths.
    for (int i = 0; i < 4; ++i) logo.Model.Vertices[i].Z0 = z0[i];
    logo.PrepareLogo();
    logo.TransformVertices(0);
  }
  // The shade recovered from the pixel, or -1 when nothing was drawn.
  int Shade() {
    Picture buffer{};
    logo.DrawFaces(buffer);
    const auto drawn = std::find_if(buffer.begin(), buffer.end(), [](uint8_t b) { return b != 0; });
    if (drawn == buffer.end()) return -1;
    const int offset = int(drawn - buffer.begin());
    // The filler adds shade + 55 + (offset >> 7) to the byte, wrapping at 256, and the buffer was
    // zero, so subtracting gives the shade back. At offset 32160, shade 1 is stored as 307 - 256 =
    // 51, and 51 - 251 - 55 = -255 wraps to 1.
    return uint8_t(*drawn - (offset >> 7) - 55);
  }
  Logo logo;
};

TEST(Logo, FacesAreShadedByTheirTruncatedAverageDepth) {
  struct Case {
    std::array<int16_t, 4> z0;  // each vertex's depth is -z0
    int shade;
  };
  // Depth 108 gives (110 - 108) / 2 = 1 and depth -127 gives 237 / 2 = 118. The sum of -5 tells
  // cutting from rounding down, since a depth of -2 would give shade 56.
  const Case cases[] = {
      {{-109, -109, -109, -109}, -1},  // depth 109: not drawn
      {{-108, -108, -108, -108}, 1},
      {{0, 0, 0, 0}, 55},
      {{127, 127, 127, 127}, 118},
      {{2, 1, 1, 1}, 55},  // depths sum to -5, and -5 / 4 truncates to -1: (110 + 1) / 2
      {{-111, -112, -111, -111}, -1},  // depth 111 gives a negative shade: not drawn
  };
  for (const Case& c : cases) {
    PointFace face(c.z0);
    EXPECT_EQ(face.Shade(), c.shade) << c.z0[0] << "," << c.z0[1];
  }
}

}  // namespace
}  // namespace kepl
