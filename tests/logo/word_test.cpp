/*
 * Checks that words become logo faces and that such faces survive being written as text and read
 * back. BuildWord and ReadModelText both return a shape with a Refusal, and an empty Refusal means
 * success, so the tests look at that before they rely on the faces. TwiceArea and Apart judge the
 * geometry without the code under test, and ExpectApart applies Apart to a whole list of faces.
 * The expected sizes, limits and messages are written out here, so a change of drawing style or
 * wording must be made here too.
 */
#include "logo/word.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

namespace kepl {
namespace {

// The space comes first and is the one entry expected to draw nothing, so the loops over this
// string treat it apart.
const std::string Letters = " !-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Twice the quad's area, signed by its winding.
int TwiceArea(const Quad& q) {
  int sum = 0;
  // The shoelace sum: the K's upright -130,45 -130,-45 -110,-45 -110,45 gives 11700 + 900 - 9900 +
  // 900 = 3600, twice its 20 by 90. The same corners in reverse order give -3600, and a quad that
  // crosses itself can cancel to 0.
  for (size_t i = 0; i < 4; ++i) sum += q[i].X0 * q[(i + 1) % 4].Y0 - q[(i + 1) % 4].X0 * q[i].Y0;
  return sum;
}

// Whether an edge of either quad separates them: both on its two sides, or touching along it.
bool Apart(const Quad& a, const Quad& b) {
  // Edges of both quads are tried, since the separating line may lie along an edge of just one of
  // them. For convex quads these directions are enough; a dent in a quad could make the answer
  // wrong.
  for (const Quad* q : {&a, &b}) {
    for (size_t i = 0; i < 4; ++i) {
      const Corner& from = (*q)[i];
      const Corner& to = (*q)[(i + 1) % 4];
      // The edge turned by a right angle. Projecting the corners onto it tells on which side of
      // the edge's direction each quad lies.
      const int nx = to.Y0 - from.Y0, ny = from.X0 - to.X0;
      const auto extent = [&](const Quad& p) {
        int low = INT32_MAX, high = INT32_MIN;
        for (const Corner& c : p) {
          low = std::min(low, nx * c.X0 + ny * c.Y0);
          high = std::max(high, nx * c.X0 + ny * c.Y0);
        }
        return std::pair(low, high);
      };
      const auto [lowA, highA] = extent(a);
      const auto [lowB, highB] = extent(b);
      // Two equal corners make an edge of no length, whose normal 0,0 projects everything to 0.
      // Without the first test, 0 <= 0 would then call any two quads apart. The <= lets quads
      // share an edge.
      if ((nx != 0 || ny != 0) && (highA <= lowB || highB <= lowA)) return true;
    }
  }
  return false;
}

TEST(Word, KeplBuildsTheBuiltInModelInEitherCase) {
  const std::span<const Quad> builtIn = BuiltInLogo();
  for (const char* word : {"KEPL", "kepl", "KePl"}) {
    const BuiltShape built = BuildWord(word);
    ASSERT_EQ(built.Refusal, "") << word;
    // Given both ends of both ranges, std::equal also fails on a differing number of faces.
    EXPECT_TRUE(std::equal(builtIn.begin(), builtIn.end(), built.Shape.Faces.begin(),
                           built.Shape.Faces.end()))
        << word;
    EXPECT_EQ(built.Shape.Letters, BuiltInShape().Letters);
  }
}

// No two of the faces cover the same point, so that none adds onto another.
void ExpectApart(const std::vector<Quad>& faces, const std::string& word) {
  for (size_t i = 0; i < faces.size(); ++i) {
    // Starting past i compares each pair once and no face with itself.
    for (size_t j = i + 1; j < faces.size(); ++j) {
      EXPECT_TRUE(Apart(faces[i], faces[j])) << word << ": faces " << i + 1 << " and " << j + 1;
    }
  }
}

// In the built-in logo's style: every stroke a convex quad wound as the built-in ones are,
// 90 units tall at most, and no two strokes of a letter on top of each other.
TEST(Word, EveryLetterIsDrawnInTheBuiltInStyle) {
  for (const char letter : Letters) {
    const BuiltShape built = BuildWord(std::string(1, letter));
    ASSERT_EQ(built.Refusal, "") << letter;
    const std::vector<Quad>& faces = built.Shape.Faces;
    EXPECT_EQ(faces.empty(), letter == ' ') << letter;
    // Starting from 0 is enough here: the exact test needs -45 and 45, both beyond it, and the
    // other only sets outer bounds.
    int low = 0, high = 0;
    for (const Quad& face : faces) {
      EXPECT_GT(TwiceArea(face), 0) << letter;
      for (const Corner& c : face) {
        low = std::min<int>(low, c.Y0);
        high = std::max<int>(high, c.Y0);
      }
    }
    if (std::isalnum(letter)) {
      EXPECT_TRUE(low == -45 && high == 45) << letter << " is 90 tall";
    }
    EXPECT_TRUE(low >= -45 && high <= 45) << letter;
    ExpectApart(faces, std::string(1, letter));
  }
}

// The longest word of each letter is laid out smaller, in the same style; one letter more is
// refused. (That it stays whole on the screen is checked against the reference model.)
TEST(Word, TheLongestWordOfEachLetterStaysWholeAndOneMoreIsRefused) {
  for (const char letter : Letters) {
    if (letter == ' ') continue;
    // Grows the word until one more letter is refused, so word is the longest accepted and word +
    // letter the shortest refused.
    std::string word(1, letter);
    while (BuildWord(word + letter).Refusal.empty()) word += letter;
    const BuiltShape longest = BuildWord(word);
    ASSERT_LE(longest.Shape.Faces.size(), size_t(MaxFaces)) << word;
    // The X starts lie beyond the model's limit of 399, so the first corner replaces both.
    int left = 999, right = -999, low = 0, high = 0;
    for (const Quad& face : longest.Shape.Faces) {
      EXPECT_GT(TwiceArea(face), 0) << word;
      for (const Corner& c : face) {
        EXPECT_TRUE(WithinModelLimits(c)) << word;
        left = std::min<int>(left, c.X0);
        right = std::max<int>(right, c.X0);
        low = std::min<int>(low, c.Y0);
        high = std::max<int>(high, c.Y0);
      }
    }
    // The sum is twice the middle's distance from 0: edges at -130 and 135 give 5, a middle 2.5
    // off. Up to 5 units off is let through.
    EXPECT_LE(std::abs(left + right), 10) << word << " is centred";
    if (std::isalnum(letter)) {
      EXPECT_EQ(low, -high) << word;
      // The division is whole, so the lower bound is 22.
      EXPECT_TRUE(high >= 45 / 2 && high < 45) << word << " is smaller, at least half as tall";
    }
    ExpectApart(longest.Shape.Faces, word);
    EXPECT_EQ(BuildWord(word + letter).Refusal,
              "'" + word + letter + "' is too wide to stay whole on the screen as it turns, "
              "even at half size: its first " + std::to_string(word.size()) + " letters fit");
  }
}

// However long, a word is measured without overflowing, and refused by the letters that fit.
TEST(Word, AWordFarTooLongIsRefusedByTheLettersThatFit) {
  const BuiltShape built = BuildWord(std::string(600000, 'W'));
  EXPECT_TRUE(built.Shape.Faces.empty());
  // Only the ending is compared, and a failure prints just the first 80 characters.
  EXPECT_TRUE(built.Refusal.ends_with("its first 6 letters fit")) << built.Refusal.substr(0, 80);
}

// Full size while the word stays whole at full size, smaller only past that.
TEST(Word, AWordIsMadeSmallerOnlyWhenItMustBe) {
  struct Case {
    const char* word;
    int height;  // of its letters, the built-in 90 at full size
  };
  for (const Case c : {Case{"KEPL", 90}, Case{"MOTH", 90}, Case{"BBS 2", 90},
                       Case{"NIGHTJAR", 64}, Case{"WWWWW", 56}, Case{"WWWWWW", 46}}) {
    const BuiltShape built = BuildWord(c.word);
    ASSERT_EQ(built.Refusal, "") << c.word;
    int high = 0;
    for (const Quad& face : built.Shape.Faces) {
      for (const Corner& corner : face) high = std::max<int>(high, corner.Y0);
    }
    // Doubling the top edge gives the height because letters reach equally far above and below 0:
    // 32 gives 64, and 23 gives 46.
    EXPECT_EQ(2 * high, c.height) << c.word;
  }
}

TEST(Word, RefusesWhatItCannotSpell) {
  struct Case {
    const char* word;
    const char* refusal;
  };
  // Positions count from 1. A printable character is quoted, a control character is shown by its
  // code point, and 0xff can occur nowhere in UTF-8.
  for (const Case c : {
           Case{"", "the word needs a letter at least"},
           Case{"KÉPL", "no letter for 'É' at position 2; the word takes A to Z, 0 to 9, space, "
                        "'-', '.' and '!'"},
           Case{"AB\tC", "no letter for U+0009 at position 3; the word takes A to Z, 0 to 9, "
                         "space, '-', '.' and '!'"},
           Case{"A\xff", "no letter for a byte that is not UTF-8 at position 2; the word takes A "
                         "to Z, 0 to 9, space, '-', '.' and '!'"},
       }) {
    EXPECT_EQ(BuildWord(c.word).Refusal, c.refusal) << c.word;
  }
}

TEST(ModelText, WhatIsPrintedReadsBackAsTheSameFaces) {
  for (const LogoShape& shape : {BuiltInShape(), BuildWord("Hi-5!").Shape}) {
    const std::string text = ModelText(shape);
    const BuiltShape read = ReadModelText(text);
    ASSERT_EQ(read.Refusal, "") << text;
    // Only the faces are compared, as the letters are printed as comment lines, which reading
    // skips.
    EXPECT_EQ(read.Shape.Faces, shape.Faces);
  }
  // Cutting from the first letter's heading leaves out whatever text precedes it.
  EXPECT_EQ(ModelText(BuiltInShape()).substr(ModelText(BuiltInShape()).find("\n# K")),
            "\n# K\n-130,45 -130,-45 -110,-45 -110,45\n-105,0 -88,0 -75,45 -92,45\n"
            "-92,-45 -75,-45 -88,-5 -105,-5\n"
            "\n# E\n-60,45 -60,-45 -40,-45 -40,45\n-35,25 0,25 0,45 -35,45\n"
            "-35,-10 -15,-10 -15,10 -35,10\n-35,-45 0,-45 0,-25 -35,-25\n"
            "\n# P\n15,45 15,-45 35,-45 35,45\n40,30 55,30 55,45 40,45\n"
            "60,-10 80,-10 80,45 60,45\n40,-10 55,-10 55,5 40,5\n"
            "\n# L\n95,45 95,-45 115,-45 115,45\n120,-45 135,-45 135,-25 120,-25\n");
}

TEST(ModelText, CommentsAndBlankLinesAreIgnoredAndEitherWindingIsTaken) {
  const BuiltShape read = ReadModelText(
      "# a triangle of a quad and a square\n\n"
      "  -10,0 10,0 0,20 0,20   # two corners alike\r\n"
      "\t0,-5 0,-25 20,-25 20,-5\n");
  ASSERT_EQ(read.Refusal, "");
  ASSERT_EQ(read.Shape.Faces.size(), 2u);
  EXPECT_EQ(read.Shape.Faces[1][1], (Corner{0, -25}));
}

TEST(ModelText, RefusesALineNamingIt) {
  std::string many;
  // The <= writes one line more than the tables hold, so the last line is the one refused.
  for (int f = 0; f <= MaxFaces; ++f) many += "0,0 10,0 10,10 0,10\n";
  struct Case {
    std::string text;
    std::string refusal;
  };
  // Blank and comment lines count towards the line number. The coordinates 400 and -128 are each
  // one past the limit. Of the two faces that are not convex, the first crosses itself and the
  // second has a dent at 2,2.
  for (const Case& c : {
           Case{"0,0 10,0 10,10\n", "line 1: a face is four corners X0,Y0 separated by spaces; "
                                    "this line has 3"},
           Case{"# fine\n0,0 10,0 10,10 0,10 5,5\n",
                "line 2: a face is four corners X0,Y0 separated by spaces; this line has more"},
           Case{"0,0 10;0 10,10 0,10",
                "line 1: a face is four corners X0,Y0 separated by spaces, not '10;0'"},
           Case{"0,0 10,0 10,10 0,1.5",
                "line 1: a face is four corners X0,Y0 separated by spaces, not '0,1.5'"},
           Case{"\n\n0,0 400,0 10,10 0,10",
                "line 3: corner 400,0 lies outside X -399..399, Y -127..127"},
           Case{"0,0 10,0 10,-128 0,10",
                "line 1: corner 10,-128 lies outside X -399..399, Y -127..127"},
           Case{"0,0 10,10 10,0 0,10", "line 1: the face is not convex"},
           Case{"0,0 10,0 2,2 0,10", "line 1: the face is not convex"},
           Case{many, "line 81: more faces than the tables hold (80)"},
       }) {
    EXPECT_EQ(ReadModelText(c.text).Refusal, c.refusal) << c.text;
  }
}

}  // namespace
}  // namespace kepl
