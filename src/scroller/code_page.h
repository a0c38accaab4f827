// The font's code page (437, as the font is laid out) and the UTF-8 that a user's text comes in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kepl {

// The character a code stands for: codes 1 to 31 and 127 are the code page's pictures (a
// smiley, arrows, a house), not control characters. Code 0 stands for none.
char32_t CharacterOfCode(uint8_t code);
// The code of a character, where the code page has one; none for code 0 or a control character.
std::optional<uint8_t> CodeOfCharacter(char32_t character);

// One character after another from UTF-8.
class Utf8Reader {
 public:
  explicit Utf8Reader(std::string_view text) : text_(text) {}
  bool AtEnd() const { return at_ == text_.size(); }
  // The next character, or none at a byte that starts no well-formed character (an overlong
  // form, a surrogate, a cut sequence); FaultyByte then tells which byte.
  std::optional<char32_t> Next();
  uint8_t FaultyByte() const { return uint8_t(text_[at_]); }
  void SkipFaultyByte() { ++at_; }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// The character as its canonical composition (NFC) has it, taking from `rest` a combining mark
// that it composes with, where the result is a character of the code page (e + U+0301 is 'é',
// U+212B ANGSTROM SIGN is 'Å'); other characters as they are. The code page's characters are
// letters with one accent at most, so no longer sequence composes into one of them.
char32_t Composed(char32_t character, Utf8Reader& rest);

std::string Utf8Of(char32_t character);
// How a refusal shows a character: itself in quotes, or U+XXXX when it would not print.
std::string ShownCharacter(char32_t character);
// How a line shows text from outside (a value, a file name, another program's words) so that
// no byte of it reaches a terminal as a control: a character that prints as itself, a control
// character (or one that reorders or breaks the line) as U+XXXX, as ShownCharacter names it, a
// byte that is not UTF-8 as \xHH; after `most` characters, cut off with "...".
inline constexpr size_t ShownTextLength = 100;
std::string ShownText(std::string_view text, size_t most = ShownTextLength);
// `value` in at least `digits` upper-case hexadecimal digits.
std::string Hex(uint32_t value, int digits);

}  // namespace kepl
