/*
 * Turns UTF-8 text into code page 437 codes, or into a refusal that says what is wrong and where.
 * MessageOfText and ClosingOfText both drop a byte-order mark and pass the rest through
 * CodesOfText, one as a whole, the other line by line; each then checks the length of the result.
 * A refusal travels back in the returned struct with no text beside it, so callers test Refusal
 * first. BlankGlyphWarnings works on finished codes and refuses nothing.
 */
#include "scroller/own_text.h"

#include <algorithm>
#include <array>
#include <utility>

#include "scroller/code_page.h"

namespace kepl {
namespace {

std::string At(size_t position) { return " at position " + std::to_string(position); }

std::string Characters(size_t count) {
  return std::to_string(count) + (count == 1 ? " character" : " characters");
}

// Typography that text pasted from elsewhere brings, as it is typed on the keyboard.
constexpr std::pair<char32_t, std::string_view> TypedForms[]{
    {0x2018, "'"}, {0x2019, "'"}, {0x201C, "\""}, {0x201D, "\""},
    {0x2013, "-"}, {0x2014, "-"}, {0x2026, "..."},
};

std::string_view TypedForm(char32_t c) {
  for (const auto& [typographic, typed] : TypedForms) {
    if (typographic == c) return typed;
  }
  return {};
}

// A byte-order mark that an editor put at the start of a file.
std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

}  // namespace

// Positions count the characters that result, as the length does.
CodedText CodesOfText(std::string_view utf8) {
  CodedText text;
  Utf8Reader reader(utf8);
  while (!reader.AtEnd()) {
    const size_t position = text.Codes.size() + 1;
    std::optional<char32_t> character = reader.Next();
    if (!character) {
      return {"", "byte 0x" + Hex(reader.FaultyByte(), 2) + At(position) + " is not UTF-8"};
    }
    // Composing may read a combining mark from the reader too, so it must come before the lookups:
    // e and U+0301 become one code and one position.
    character = Composed(*character, reader);
    // A typed form can be longer than one code: an ellipsis at position 5 fills 5 to 7, and the
    // next character is at 8.
    if (const std::string_view typed = TypedForm(*character); !typed.empty()) {
      text.Codes += typed;
      continue;
    }
    const std::optional<uint8_t> code = CodeOfCharacter(*character);
    if (!code) {
      const std::string shown = ShownCharacter(*character);
      if (*character == 0) return {"", "code 0" + At(position)};
      // ShownCharacter quotes what prints, so a missing opening quote marks a character shown as
      // U+XXXX.
      if (shown.front() != '\'') return {"", "control character " + shown + At(position)};
      return {"", shown + At(position) + " has no code in code page 437"};
    }
    text.Codes += char(*code);
  }
  return text;
}

CodedText MessageOfText(std::string_view utf8) {
  CodedText text = CodesOfText(WithoutByteOrderMark(utf8));
  if (!text.Refusal.empty()) return text;
  const size_t length = text.Codes.size();
  if (length < MinMessageLength || length > MaxMessageLength) {
    return {"", Characters(length) + "; the scroller takes 2 to 255"};
  }
  return text;
}

std::string_view WithoutFinalLineBreak(std::string_view text) {
  // A carriage return goes only together with a line feed; a lone one at the end stays.
  if (text.ends_with('\n')) {
    text.remove_suffix(1);
    if (text.ends_with('\r')) text.remove_suffix(1);
  }
  return text;
}

ClosingText ClosingOfText(std::string_view utf8) {
  std::string_view rest = WithoutByteOrderMark(utf8);
  if (rest.empty()) return {{}, "no lines"};
  ClosingText closing;
  while (!rest.empty()) {
    // Without a line feed find gives npos, and the minimum takes all that is left: "ab\ncd" gives
    // end 2, then 1. The loop condition keeps size() - 1 from wrapping.
    const size_t end = std::min(rest.find('\n'), rest.size() - 1);
    const std::string_view line = WithoutFinalLineBreak(rest.substr(0, end + 1));
    rest.remove_prefix(end + 1);
    const std::string where = "line " + std::to_string(closing.Lines.size() + 1) + ": ";
    if (closing.Lines.size() == MaxClosingLines) {
      return {{}, where + "at most 25 lines are written"};
    }
    const CodedText text = CodesOfText(line);
    if (!text.Refusal.empty()) return {{}, where + text.Refusal};
    if (text.Codes.size() > MaxClosingLineLength) {
      return {{}, where + Characters(text.Codes.size()) + "; a line holds at most 80"};
    }
    std::string shown;
    // Going back from the codes keeps the substitutions made on the way, such as straight quotes.
    for (const char code : text.Codes) shown += Utf8Of(CharacterOfCode(uint8_t(code)));
    closing.Lines.push_back(std::move(shown));
  }
  return closing;
}

std::vector<std::string> BlankGlyphWarnings(std::string_view codes, std::span<const uint8_t> font) {
  std::array<bool, 256> told{};
  std::vector<std::string> lines;
  for (size_t i = 0; i < codes.size(); ++i) {
    const auto code = uint8_t(codes[i]);
    const char32_t character = CharacterOfCode(code);
    if (told[code] || character == ' ' || character == 0xA0) continue;
    told[code] = true;
    // The scroller shows rows 0 to 6 of a glyph, bits 7 to 1.
    bool blank = true;
    // The font must reach byte 8 * code + 6, which is 2046 for code 255.
    for (int row = 0; row < 7; ++row) blank = blank && (font[8 * code + row] & 0xFE) == 0;
    if (blank) {
      lines.push_back("the font draws nothing for " + ShownCharacter(character) + " (code " +
                      std::to_string(code) + ")" + At(i + 1));
    }
  }
  return lines;
}

}  // namespace kepl
