// The turning word: a model of faces spelt from block letters in the built-in logo's style, and
// the model's small text file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "logo/model.h"

namespace kepl {

// A model's faces, and for each the letter it is a stroke of (or none: 0), which the model file
// writes as comments.
struct LogoShape {
  std::vector<Quad> Faces;
  std::string Letters;
};

// The faces, or else the one line that says why not.
struct BuiltShape {
  LogoShape Shape;
  std::string Refusal;
};

// The word the built-in model spells.
inline constexpr std::string_view BuiltInWord = "KEPL";

// The built-in model, its strokes under their letters.
LogoShape BuiltInShape();

// A to Z (either case), 0 to 9, space, '-', '.' and '!', 90 units tall; the word is centred on
// X = 0 and must stay whole on the screen at every angle, for which a long word is made smaller,
// to half size at most. "KEPL" gives the built-in model.
BuiltShape BuildWord(std::string_view word);

// The most bytes that a model's text can hold: 80 faces with comments and blank lines between
// them, many times over.
inline constexpr size_t MaxModelFileBytes = 65536;

// One face a line, its four corners as X0,Y0 pairs in boundary order; '#' starts a comment.
// Each face must be convex and within the model's limits, and the tables must hold them.
BuiltShape ReadModelText(std::string_view text);
// The shape in that form, a comment naming each letter.
std::string ModelText(const LogoShape& shape);

}  // namespace kepl
