// The quad filler on quads the logo never makes: partly or wholly off the screen, degenerate,
// long and thin. Each picture is reduced to a digest computed by the reference model's own
// filler: model/test_reference_model.py reads this table and fills every case itself.
#include <gtest/gtest.h>

#include <memory>

#include "logo/quad_filler.h"
#include "support/frame_digest.h"

namespace kepl {
namespace {

// Fills quads one at a time over a patterned picture and compares a digest of the whole picture
// with the one in the table. A case holds the corners in the order FillQuad takes them, the shade
// and the expected digest. Each case gets a new picture and a new filler, so none depends on
// another. A wrong digest is reported by name and the next case still runs, whereas a row left in
// the edge table ends the test.
struct QuadCase {
  const char* Name;
  int16_t X1, Y1, X2, Y2, X3, Y3, X4, Y4;
  uint8_t Shade;
  uint64_t Digest;
};

TEST(QuadFillerClipping, PicturesMatchTheDigestsOfTheModel) {
  // The two quads wholly outside the screen share one digest, that of the untouched background.
  const QuadCase cases[] = {
      {"across the left edge", -40, 20, 60, 10, 50, 90, -70, 80, 9,
       10111011360628400347u},
      {"across the right edge", 280, 30, 400, 50, 380, 120, 270, 100, 200,
       2677061552043211337u},
      {"across the top and bottom", 100, -50, 180, -20, 200, 260, 90, 230, 1,
       15538839583312585893u},
      {"around the whole screen", -500, -400, 800, -300, 900, 700, -600, 600, 77,
       10766827420858318953u},
      {"wholly off to the left", -300, 10, -100, 20, -120, 90, -310, 80, 5,
       15947188321782713509u},
      {"wholly below", 10, 210, 300, 220, 310, 400, 5, 390, 5,
       15947188321782713509u},
      {"a point", 160, 100, 160, 100, 160, 100, 160, 100, 33,
       12101027789014540310u},
      {"a horizontal line", 3, 50, 317, 50, 317, 50, 3, 50, 12,
       251192387215145071u},
      {"a vertical line", 200, 2, 200, 198, 200, 198, 200, 2, 12,
       11197919861618617154u},
      {"upright, across the top and bottom", 50, -30, 50, 250, 90, 250, 90, -30, 140,
       7510185116074563397u},
      {"upright sides off both edges", -20, 40, -20, 60, 340, 60, 340, 40, 3,
       17818321905055469501u},
      {"long and shallow", -1000, 95, 1300, 105, 1300, 108, -1000, 99, 128,
       3754026861793844567u},
      {"long and steep", 150, -900, 157, 1100, 161, 1100, 152, -900, 250,
       14350716361942937933u},
      {"in the last row's corner", 300, 195, 330, 199, 330, 230, 300, 199, 64,
       949582033498019088u},
  };
  for (const QuadCase& c : cases) {
    auto picture = std::make_unique<Picture>();
    // The filler adds to what a pixel holds, so the background varies along the rows and between
    // them. It is part of the digest: pixel 321 starts as 2247 + 1, stored as 200, and another
    // formula here would call for new digests throughout.
    for (size_t i = 0; i < picture->size(); ++i) (*picture)[i] = uint8_t(i * 7 + i / 320);
    QuadFiller filler;
    filler.FillQuad(*picture, c.X1, c.Y1, c.X2, c.Y2, c.X3, c.Y3, c.X4, c.Y4, c.Shade);
    testing::FrameDigest digest;
    digest.Add(*picture);
    EXPECT_EQ(digest.Value, c.Digest) << c.Name;
    for (const EdgeRow& row : filler.EdgeTable) {
      ASSERT_EQ(row.Left, EmptyEdgeRow.Left) << c.Name;
      ASSERT_EQ(row.Right, EmptyEdgeRow.Right) << c.Name;
    }
  }
}

}  // namespace
}  // namespace kepl
