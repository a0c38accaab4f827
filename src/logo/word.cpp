#include "logo/word.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <span>

#include "logo/logo.h"
#include "scroller/code_page.h"

namespace kepl {
namespace {

constexpr int8_t Top = 45;
constexpr int8_t Bottom = -45;

// A stroke's corners within its letter, in bytes: the alphabet is small, also in the page.
struct Mark {
  // A byte is enough because the widest letters, M and W, reach X 120, below the limit of 127; a
  // letter wider than that would need a larger type.
  int8_t X, Y;
  friend bool operator==(const Mark&, const Mark&) = default;
};
using Stroke = std::array<Mark, 4>;

// A main stem, from its top-left corner, and a bar, from its bottom-left corner, as the built-in
// logo lists them.
constexpr Stroke Stem(int8_t x0, int8_t x1, int8_t y0 = Bottom, int8_t y1 = Top) {
  // The corners run the same way round as those of Bar: Stem(0, 20) gives (0,45), (0,-45),
  // (20,-45), (20,45).
  return {{{x0, y1}, {x0, y0}, {x1, y0}, {x1, y1}}};
}
constexpr Stroke Bar(int8_t x0, int8_t x1, int8_t y0, int8_t y1) {
  return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}

// A letter drawn from X 0 to its width: stems 20 units wide, bars and arms 15 to 20 thick,
// each 5 units clear of the stroke beside it, so that no two strokes add onto each other.
struct Letter {
  char Name;
  int16_t Width;
  std::array<Stroke, 6> Strokes;  // the unused ones all zero

  // Layout reads the strokes from index 0 up to this count, so the used ones must stand first,
  // with no all-zero stroke among them. A space counts 0.
  constexpr size_t Count() const {
    return size_t(std::count_if(Strokes.begin(), Strokes.end(),
                                [](const Stroke& s) { return s != Stroke{}; }));
  }
};

// Slanted strokes are written out from bottom-left to bottom-right, top-right and top-left, as Bar
// does it. B fills all six places, so a letter with more strokes needs a longer array in Letter.
constexpr std::array<Letter, 40> Alphabet{{
    {' ', 25, {}},
    {'!', 20, {Stem(0, 20, -15), Bar(0, 20, -45, -25)}},
    {'-', 35, {Bar(0, 35, -10, 10)}},
    {'.', 20, {Bar(0, 20, -45, -25)}},
    {'0', 65, {Stem(0, 20), Bar(25, 40, 30, 45), Stem(45, 65), Bar(25, 40, -45, -30)}},
    {'1', 40, {Bar(0, 15, 25, 45), Stem(20, 40)}},
    {'2', 65,
     {Bar(0, 40, 25, 45), Bar(45, 65, -10, 45), Bar(25, 40, -10, 5), Bar(0, 20, -45, 5),
      Bar(25, 65, -45, -25)}},
    {'3', 65, {Bar(0, 40, 25, 45), Bar(15, 40, -10, 10), Bar(0, 40, -45, -25), Stem(45, 65)}},
    {'4', 65, {Bar(0, 20, -10, 45), Bar(25, 40, -10, 10), Stem(45, 65)}},
    {'5', 65,
     {Bar(0, 20, -10, 45), Bar(25, 65, 30, 45), Bar(25, 40, -10, 10), Bar(45, 65, -45, 10),
      Bar(0, 40, -45, -25)}},
    {'6', 65,
     {Stem(0, 20), Bar(25, 65, 25, 45), Bar(25, 40, -10, 10), Bar(45, 65, -45, 10),
      Bar(25, 40, -45, -25)}},
    {'7', 65, {Bar(0, 40, 25, 45), Stem(45, 65)}},
    {'8', 65,
     {Stem(0, 20), Stem(45, 65), Bar(25, 40, 25, 45), Bar(25, 40, -10, 10),
      Bar(25, 40, -45, -25)}},
    {'9', 65,
     {Bar(0, 20, -10, 45), Bar(25, 40, 25, 45), Bar(25, 40, -10, 10), Stem(45, 65),
      Bar(0, 40, -45, -25)}},
    {'A', 65, {Stem(0, 20), Bar(25, 40, 30, 45), Stem(45, 65), Bar(25, 40, -10, 5)}},
    {'B', 65,
     {Stem(0, 20), Bar(25, 40, 30, 45), Bar(45, 60, 10, 45), Bar(25, 40, -10, 5),
      Bar(45, 65, -45, 5), Bar(25, 40, -45, -30)}},
    {'C', 60, {Stem(0, 20), Bar(25, 60, 25, 45), Bar(25, 60, -45, -25)}},
    {'D', 65, {Stem(0, 20), Bar(25, 40, 30, 45), Bar(45, 65, -30, 30), Bar(25, 40, -45, -30)}},
    {'E', 60, {Stem(0, 20), Bar(25, 60, 25, 45), Bar(25, 45, -10, 10), Bar(25, 60, -45, -25)}},
    {'F', 60, {Stem(0, 20), Bar(25, 60, 25, 45), Bar(25, 45, -10, 10)}},
    {'G', 65, {Stem(0, 20), Bar(25, 65, 25, 45), Bar(45, 65, -45, 5), Bar(25, 40, -45, -30)}},
    {'H', 65, {Stem(0, 20), Stem(45, 65), Bar(25, 40, -10, 10)}},
    {'I', 20, {Stem(0, 20)}},
    {'J', 45, {Bar(0, 20, -45, -25), Stem(25, 45)}},
    {'K', 55,
     {Stem(0, 20), Stroke{{{25, 0}, {42, 0}, {55, 45}, {38, 45}}},
      Stroke{{{38, -45}, {55, -45}, {42, -5}, {25, -5}}}}},
    {'L', 40, {Stem(0, 20), Bar(25, 40, -45, -25)}},
    {'M', 120,
     {Stem(0, 20), Stroke{{{38, 0}, {55, 0}, {42, 45}, {25, 45}}},
      Stroke{{{65, 0}, {82, 0}, {95, 45}, {78, 45}}}, Stem(100, 120)}},
    {'N', 90, {Stem(0, 20), Stroke{{{48, -45}, {65, -45}, {42, 45}, {25, 45}}}, Stem(70, 90)}},
    {'O', 65, {Stem(0, 20), Bar(25, 40, 30, 45), Stem(45, 65), Bar(25, 40, -45, -30)}},
    {'P', 65, {Stem(0, 20), Bar(25, 40, 30, 45), Bar(45, 65, -10, 45), Bar(25, 40, -10, 5)}},
    {'Q', 65,
     {Stem(0, 20), Bar(25, 40, 30, 45), Bar(45, 65, -25, 45), Bar(25, 40, -45, -30),
      Bar(45, 65, -45, -30)}},
    {'R', 65,
     {Stem(0, 20), Bar(25, 40, 30, 45), Bar(45, 65, 0, 45), Bar(25, 40, 0, 15),
      Stroke{{{48, -45}, {65, -45}, {42, -5}, {25, -5}}}}},
    {'S', 65,
     {Bar(0, 20, -10, 45), Bar(25, 60, 25, 45), Bar(25, 40, -10, 10), Bar(45, 65, -45, 10),
      Bar(0, 40, -45, -25)}},
    {'T', 60, {Bar(0, 60, 25, 45), Stem(20, 40, -45, 20)}},
    {'U', 65, {Stem(0, 20), Stem(45, 65), Bar(25, 40, -45, -25)}},
    {'V', 69,
     {Stroke{{{15, -45}, {32, -45}, {17, 45}, {0, 45}}},
      Stroke{{{37, -45}, {54, -45}, {69, 45}, {52, 45}}}}},
    {'W', 120,
     {Stem(0, 20), Stroke{{{25, -45}, {42, -45}, {55, 0}, {38, 0}}},
      Stroke{{{78, -45}, {95, -45}, {82, 0}, {65, 0}}}, Stem(100, 120)}},
    {'X', 65,
     {Stroke{{{13, 5}, {30, 5}, {17, 45}, {0, 45}}}, Stroke{{{35, 5}, {52, 5}, {65, 45}, {48, 45}}},
      Stroke{{{0, -45}, {17, -45}, {30, -5}, {13, -5}}},
      Stroke{{{48, -45}, {65, -45}, {52, -5}, {35, -5}}}}},
    {'Y', 65,
     {Stroke{{{13, 0}, {30, 0}, {17, 45}, {0, 45}}}, Stroke{{{35, 0}, {52, 0}, {65, 45}, {48, 45}}},
      Stem(22, 42, -45, -5)}},
    {'Z', 65,
     {Bar(0, 65, 25, 45), Stroke{{{0, -20}, {20, -20}, {65, 20}, {45, 20}}},
      Bar(0, 65, -45, -25)}},
}};

// The built-in logo keeps 5 units before its first letter and 15 between letters.
constexpr int16_t Lead = 5;
// Layout adds this after a letter and Lead before the next one: 10 + 5 makes the 15 between them.
constexpr int16_t Spacing = 10;

// A word too long for full size is laid out smaller about its middle, letters, strokes and
// spacing alike, at the largest of these steps that keeps it whole on the screen: a scale of
// n / FullScale, down to half size.
constexpr int FullScale = 64;
constexpr int SmallestScale = 32;

// The pointer leads into the constant table and so stays valid while BuildWord collects letters;
// null means that the table has no such character.
const Letter* LetterOf(char32_t c) {
  if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
  const auto found = std::find_if(Alphabet.begin(), Alphabet.end(),
                                  [c](const Letter& letter) { return char32_t(letter.Name) == c; });
  return found == Alphabet.end() ? nullptr : &*found;
}

// v × scale / FullScale, rounded half away from zero, so that the word stays symmetric about
// its middle and strokes 5 units apart stay apart.
int Scaled(int v, int scale) {
  const int product = v * scale;
  return (product + (product < 0 ? -FullScale / 2 : FullScale / 2)) / FullScale;
}

// The show's own projection of every corner at every angle of a turn lands on the screen.
bool StaysOnScreen(const std::vector<Quad>& faces) {
  static const TrigTables trig = [] {
    TrigTables tables;
    tables.BuildTrigTables();
    return tables;
  }();
  for (const Quad& face : faces) {
    for (const Corner& corner : face) {
      Vertex v{};
      v.X0 = corner.X0;
      v.Y0 = v.Y = corner.Y0;
      for (size_t angle = 0; angle < trig.SinTable.size(); ++angle) {
        ProjectVertex(v, trig.SinTable[angle], trig.CosTable[angle], ShowProjectionScale);
        if (v.ScreenX < 0 || v.ScreenX >= ScreenWidth || v.ScreenY < 0 ||
            v.ScreenY >= ScreenHeight) {
          return false;
        }
      }
    }
  }
  return true;
}

// The word's letters side by side at a scale, centred on X = 0 with the lead counted in; none
// when the word does not fit the limits, the tables or the screen.
std::optional<LogoShape> Layout(std::span<const Letter* const> letters, int scale) {
  int width = 0;
  for (const Letter* letter : letters) width += Lead + letter->Width + Spacing;
  width -= Spacing;
  // Too wide for the limits at any scale; the products of the scaling stay in range below.
  if (int64_t{width} * SmallestScale > int64_t{2 * MaxModelX} * FullScale) return std::nullopt;
  LogoShape shape;
  int x = -(width / 2) + Lead;
  for (const Letter* letter : letters) {
    for (size_t s = 0; s < letter->Count(); ++s) {
      Quad face;
      for (size_t i = 0; i < 4; ++i) {
        const Mark& m = letter->Strokes[s][i];
        const int placed = Scaled(m.X + x, scale);
        if (placed < -MaxModelX || placed > MaxModelX) return std::nullopt;
        face[i] = {int16_t(placed), int16_t(Scaled(m.Y, scale))};
      }
      shape.Faces.push_back(face);
      shape.Letters += letter->Name;
    }
    x += letter->Width + Spacing + Lead;
  }
  if (shape.Faces.size() > size_t(MaxFaces) || !StaysOnScreen(shape.Faces)) return std::nullopt;
  return shape;
}

// At the largest scale that keeps the word whole.
std::optional<LogoShape> Fitted(std::span<const Letter* const> letters) {
  for (int scale = FullScale; scale >= SmallestScale; --scale) {
    if (std::optional<LogoShape> shape = Layout(letters, scale)) return shape;
  }
  return std::nullopt;
}

std::string Quoted(std::string_view word) { return "'" + ShownText(word) + "'"; }

// A whole number in decimal, the whole of `text`.
bool ReadNumber(std::string_view text, int& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Without the test of the end, "12x" would pass as 12. An empty text, a leading plus sign or a
  // number too large for an int is refused by from_chars itself.
  return error == std::errc() && end == text.data() + text.size();
}

std::string_view Trimmed(std::string_view text) {
  // The carriage return is there for files with CRLF line ends, since ReadModelText splits at the
  // line feed alone.
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == text.npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// "X0,Y0" within the limits; the refusal otherwise.
std::string ReadCorner(std::string_view token, Corner& corner) {
  const size_t comma = token.find(',');
  int x = 0, y = 0;
  if (comma == token.npos || !ReadNumber(token.substr(0, comma), x) ||
      !ReadNumber(token.substr(comma + 1), y)) {
    return "a face is four corners X0,Y0 separated by spaces, not " + Quoted(token);
  }
  if (x < -MaxModelX || x > MaxModelX || y < -MaxModelY || y > MaxModelY) {
    return "corner " + std::string(token) + " lies outside X -399..399, Y -127..127";
  }
  corner = {int16_t(x), int16_t(y)};
  return "";
}

// Every turn along the boundary the same way (or straight on).
bool IsConvex(const Quad& q) {
  bool left = false, right = false;
  for (size_t i = 0; i < 4; ++i) {
    const Corner& a = q[i];
    const Corner& b = q[(i + 1) % 4];
    const Corner& c = q[(i + 2) % 4];
    // The cross product of two successive edges, positive for a left turn with Y upwards: (0,45),
    // (0,-45), (20,-45) gives 0 * 0 - (-90) * 20 = 1800. A zero sets neither flag, so corners in a
    // straight line or on the same spot pass, while a boundary that crosses itself turns both ways
    // and fails.
    const int turn = (b.X0 - a.X0) * (c.Y0 - b.Y0) - (b.Y0 - a.Y0) * (c.X0 - b.X0);
    left = left || turn > 0;
    right = right || turn < 0;
  }
  return !(left && right);
}

// One line of the model text: a face, nothing, or the refusal.
std::string ReadFaceLine(std::string_view line, std::vector<Quad>& faces) {
  line = Trimmed(line.substr(0, line.find('#')));
  if (line.empty()) return "";
  Quad face{};
  size_t count = 0;
  while (!line.empty()) {
    const size_t end = std::min(line.find_first_of(" \t"), line.size());
    // Tested before the corner is read, as a fifth one would be written past the end of the face.
    if (count == 4) return "a face is four corners X0,Y0 separated by spaces; this line has more";
    if (const std::string fault = ReadCorner(line.substr(0, end), face[count]); !fault.empty()) {
      return fault;
    }
    ++count;
    // Trimming here swallows a whole run of separators, so the next token is never empty.
    line = Trimmed(line.substr(end));
  }
  if (count < 4) return "a face is four corners X0,Y0 separated by spaces; this line has " +
                        std::to_string(count);
  if (!IsConvex(face)) return "the face is not convex";
  if (faces.size() == size_t(MaxFaces)) return "more faces than the tables hold (80)";
  faces.push_back(face);
  return "";
}

}  // namespace

LogoShape BuiltInShape() {
  const std::span<const Quad> faces = BuiltInLogo();
  // One character for each face, in the order in which BuiltInLogo lists them: three strokes for
  // K, four for E, four for P and two for L. A change to that list needs the same change here.
  return {{faces.begin(), faces.end()}, "KKKEEEEPPPPLL"};
}

BuiltShape BuildWord(std::string_view word) {
  std::vector<const Letter*> letters;
  Utf8Reader reader(word);
  for (size_t position = 1; !reader.AtEnd(); ++position) {
    const std::optional<char32_t> c = reader.Next();
    const Letter* letter = c ? LetterOf(*c) : nullptr;
    if (!letter) {
      const std::string shown = c ? ShownCharacter(*c) : "a byte that is not UTF-8";
      return {{}, "no letter for " + shown + " at position " + std::to_string(position) +
                      "; the word takes A to Z, 0 to 9, space, '-', '.' and '!'"};
    }
    letters.push_back(letter);
  }
  if (letters.empty()) return {{}, "the word needs a letter at least"};
  if (std::optional<LogoShape> shape = Fitted(letters)) return {std::move(*shape), ""};
  // Counted up from one letter: a word far too long costs no more than one that nearly fits.
  size_t fit = 1;
  while (Fitted(std::span(letters).first(fit + 1))) ++fit;
  return {{}, Quoted(word) + " is too wide to stay whole on the screen as it turns, even at half "
                             "size: its first " + std::to_string(fit) + " letters fit"};
}

BuiltShape ReadModelText(std::string_view text) {
  BuiltShape built;
  for (size_t number = 1; !text.empty(); ++number) {
    const size_t end = std::min(text.find('\n'), text.size());
    if (std::string fault = ReadFaceLine(text.substr(0, end), built.Shape.Faces); !fault.empty()) {
      return {{}, "line " + std::to_string(number) + ": " + fault};
    }
    // The last line may have no line feed; end + 1 would then lie past the end of the text, and
    // remove_prefix must not be given more than there is.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return built;
}

std::string ModelText(const LogoShape& shape) {
  std::string text =
      "# kepl's turning model: one face a line, its four corners X0,Y0 in boundary order.\n"
      "# Z0 is 0; X0 within -399..399, Y0 within -127..127; each face convex; at most 80.\n";
  char letter = 0;
  for (size_t f = 0; f < shape.Faces.size(); ++f) {
    // A heading is written only where the letter changes, so a doubled letter, as in BOOK, gets
    // one for both. Faces past the end of Letters, such as those from ReadModelText, which drops
    // comments, get none.
    if (f < shape.Letters.size() && shape.Letters[f] != letter) {
      letter = shape.Letters[f];
      text += "\n# " + std::string(1, letter) + "\n";
    }
    for (size_t i = 0; i < 4; ++i) {
      const Corner& c = shape.Faces[f][i];
      text += std::to_string(c.X0) + "," + std::to_string(c.Y0) + (i < 3 ? " " : "\n");
    }
  }
  return text;
}

}  // namespace kepl
