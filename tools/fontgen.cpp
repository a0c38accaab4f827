// kepl-fontgen: builds the show's 8x8 font (vc-van1.dat) from its readable source
// (data/glyphs.txt), or checks that a committed font still matches that source.
//
//   kepl-fontgen SOURCE OUT.dat           write the 2048-byte font
//   kepl-fontgen --check SOURCE FILE.dat  exit 0 when FILE.dat is what SOURCE gives
//
// The source is the only place glyphs are edited; the binary is derived from it, and the
// check keeps the two from drifting apart.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "scroller/code_page.h"

namespace {

constexpr int GlyphCount = 256;
constexpr int RowsPerGlyph = 8;
constexpr std::size_t FontSize = GlyphCount * RowsPerGlyph;
// Printable ASCII, the code page's accented letters and common signs, and ß µ ± ÷ ° · ² are
// drawn; every other code stays blank.
struct DrawnRange {
  int First, Last;
};
constexpr std::array<DrawnRange, 9> Drawn{{{0x20, 0x7E}, {0x80, 0xAF}, {0xE1, 0xE1}, {0xE6, 0xE6},
                                           {0xF1, 0xF1}, {0xF6, 0xF6}, {0xF8, 0xF8}, {0xFA, 0xFA},
                                           {0xFD, 0xFD}}};

bool IsDrawn(int code) {
  for (const DrawnRange& range : Drawn) {
    if (code >= range.First && code <= range.Last) return true;
  }
  return false;
}
constexpr std::string_view Regenerate = "cmake --build build --target font";

using Font = std::array<std::uint8_t, FontSize>;

// Every problem is reported as one line and ends the run, so a plain exception suffices.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One line of the source with its 1-based number, so messages can point at it.
struct Line {
  int number;
  std::string text;
};

// The character a drawn code stands for, in UTF-8, as the source labels it.
std::string Label(int code) { return kepl::Utf8Of(kepl::CharacterOfCode(std::uint8_t(code))); }

// A glyph named the way the source names it, e.g. "glyph 0x41 'A'".
std::string GlyphName(int code) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "glyph 0x%02X", code);
  return IsDrawn(code) ? buffer + (" '" + Label(code) + "'") : buffer;
}

std::string Where(const std::string& path, const Line& line) {
  return path + ":" + std::to_string(line.number) + ": ";
}

// Reads the whole source up front; a trailing '\r' is dropped so the file may be edited
// with either line ending.
std::vector<Line> ReadLines(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw Failure(path + ": cannot open");
  std::vector<Line> lines;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    lines.push_back({number, text});
  }
  if (in.bad()) throw Failure(path + ": read error");
  return lines;
}

bool IsIgnorable(const std::string& text) {
  return text.find_first_not_of(" \t") == std::string::npos || text.front() == ';';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the code from a header such as `char 0x41 'A'`. The quoted character is optional,
// but when present it must agree with the number, which catches a picture filed under the
// wrong code.
int ParseHeader(const std::string& text, const std::string& where) {
  constexpr std::string_view Prefix = "char 0x";
  if (text.size() < Prefix.size() + 2 || text.compare(0, Prefix.size(), Prefix) != 0) {
    throw Failure(where + "expected a glyph header like `char 0x41 'A'`, found `" + text + "`");
  }
  const int high = HexDigit(text[Prefix.size()]);
  const int low = HexDigit(text[Prefix.size() + 1]);
  if (high < 0 || low < 0) throw Failure(where + "glyph code must be two hex digits after 0x");
  const int code = high * 16 + low;
  if (!IsDrawn(code)) {
    throw Failure(where + GlyphName(code) + ": not one of the codes drawn (see the source's header)");
  }
  std::string rest = text.substr(Prefix.size() + 2);
  rest.erase(0, rest.find_first_not_of(" \t"));
  rest.erase(rest.find_last_not_of(" \t") + 1);
  const bool labelOk = rest.empty() || rest == "'" + Label(code) + "'";
  if (!labelOk) throw Failure(where + GlyphName(code) + ": label `" + rest + "` does not match the code");
  return code;
}

// Turns one picture line into its row byte, enforcing the two blank edges the scroller
// relies on: bit 0 is never drawn, and row 7 shows up above the next code's cell.
std::uint8_t ParseRow(const std::string& text, int row, const std::string& context) {
  if (text.size() != 8) {
    throw Failure(context + ": row " + std::to_string(row) + " must be exactly 8 characters of '#' and '.'");
  }
  std::uint8_t bits = 0;
  for (int column = 0; column < 8; ++column) {
    const char c = text[column];
    if (c != '#' && c != '.') {
      throw Failure(context + ": row " + std::to_string(row) + " has '" + std::string(1, c) +
                    "'; use only '#' and '.'");
    }
    if (c == '#') bits |= std::uint8_t(0x80 >> column);
  }
  if (bits & 0x01) throw Failure(context + ": column 8 (bit 0) must stay blank; the scroller never shows it");
  if (row == RowsPerGlyph - 1 && bits != 0) {
    throw Failure(context + ": row 7 must stay blank; it shows above the next character's cell");
  }
  return bits;
}

// Parses the source into a font, requiring each drawn code exactly once so that no
// character of a message can silently come out blank.
Font ParseSource(const std::string& path) {
  const std::vector<Line> lines = ReadLines(path);
  Font font{};
  std::array<int, GlyphCount> drawnAt{};
  std::size_t i = 0;
  while (i < lines.size()) {
    if (IsIgnorable(lines[i].text)) {
      ++i;
      continue;
    }
    const int code = ParseHeader(lines[i].text, Where(path, lines[i]));
    if (drawnAt[code] != 0) {
      throw Failure(Where(path, lines[i]) + GlyphName(code) + " already drawn at line " +
                    std::to_string(drawnAt[code]));
    }
    drawnAt[code] = lines[i].number;
    for (int row = 0; row < RowsPerGlyph; ++row) {
      ++i;
      if (i >= lines.size()) {
        throw Failure(path + ": " + GlyphName(code) + ": source ends after " + std::to_string(row) +
                      " of its 8 picture lines");
      }
      const std::string context = Where(path, lines[i]) + GlyphName(code);
      font[std::size_t(code) * RowsPerGlyph + std::size_t(row)] = ParseRow(lines[i].text, row, context);
    }
    ++i;
  }
  for (const DrawnRange& range : Drawn) {
    for (int code = range.First; code <= range.Last; ++code) {
      if (drawnAt[code] == 0) throw Failure(path + ": no picture for " + GlyphName(code));
    }
  }
  return font;
}

std::vector<char> ReadBinary(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure(path + ": cannot open");
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw Failure(path + ": read error");
  return bytes;
}

void WriteFont(const Font& font, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw Failure(path + ": cannot create");
  out.write(reinterpret_cast<const char*>(font.data()), std::streamsize(font.size()));
  out.close();
  // Never leave a truncated font behind for the show to load.
  if (!out) {
    std::remove(path.c_str());
    throw Failure(path + ": write error");
  }
}

// Compares the committed font with the source and names the first differing byte, so a
// failing test says which glyph drifted.
void CheckFont(const Font& font, const std::string& source, const std::string& path) {
  const std::vector<char> bytes = ReadBinary(path);
  const std::string fix = "; regenerate with: " + std::string(Regenerate);
  if (bytes.size() != font.size()) {
    throw Failure(path + ": " + std::to_string(bytes.size()) + " bytes, expected " +
                  std::to_string(font.size()) + fix);
  }
  for (std::size_t i = 0; i < font.size(); ++i) {
    if (std::uint8_t(bytes[i]) == font[i]) continue;
    throw Failure(path + ": differs from " + source + " at byte " + std::to_string(i) + " (" +
                  GlyphName(int(i / RowsPerGlyph)) + ", row " + std::to_string(i % RowsPerGlyph) +
                  ")" + fix);
  }
}

int Usage() {
  std::cerr << "usage: kepl-fontgen SOURCE OUT.dat\n"
               "       kepl-fontgen --check SOURCE FILE.dat\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool check = args.size() == 3 && args[0] == "--check";
  if (!check && (args.size() != 2 || args[0].starts_with("-"))) return Usage();
  const std::string& source = args[check ? 1 : 0];
  const std::string& target = args[check ? 2 : 1];
  try {
    const Font font = ParseSource(source);
    if (check) {
      CheckFont(font, source, target);
    } else {
      WriteFont(font, target);
    }
  } catch (const Failure& failure) {
    std::cerr << "kepl-fontgen: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}
