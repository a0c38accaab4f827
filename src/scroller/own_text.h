// A user's own scroller message and closing lines: UTF-8 in, the font's codes out, under the
// rules the scroller and the text screen keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kepl {

inline constexpr size_t MinMessageLength = 2;  // the scroller starts at the second character
inline constexpr size_t MaxMessageLength = 255;
inline constexpr size_t MaxClosingLines = 25;  // the text screen's rows and columns
inline constexpr size_t MaxClosingLineLength = 80;
// The most bytes that a file of such a text can hold and still be taken: each character at most
// four bytes of UTF-8, each line with its line break (CR LF at most).
inline constexpr size_t MaxMessageFileBytes = MaxMessageLength * 4 + 2;
inline constexpr size_t MaxClosingFileBytes = MaxClosingLines * (MaxClosingLineLength * 4 + 2);

// The text in the font's codes; or else why not (what, at which position) and no codes. A
// decomposed accent is composed first (NFC), and the typographic quotes, dashes and ellipsis
// of pasted text are taken as typed: ' " - ...
struct CodedText {
  std::string Codes;
  std::string Refusal;
};
CodedText CodesOfText(std::string_view utf8);

// 2 to 255 characters, none of them code 0, after a byte-order mark at the start, which is
// left out.
CodedText MessageOfText(std::string_view utf8);

// At most 25 lines of at most 80 characters, each as the code page shows it (in UTF-8); a
// byte-order mark at the start is left out, and a final line break ends the last line. The
// refusal names the line.
struct ClosingText {
  std::vector<std::string> Lines;
  std::string Refusal;
};
ClosingText ClosingOfText(std::string_view utf8);

// The text without one final line break, as a file's last line has.
std::string_view WithoutFinalLineBreak(std::string_view text);

// One line for each character of `codes` that `font` draws blank, at its first position; a
// space is blank by design.
std::vector<std::string> BlankGlyphWarnings(std::string_view codes, std::span<const uint8_t> font);

}  // namespace kepl
