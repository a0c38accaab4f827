/*
 * Checks how UTF-8 text from the user becomes text the scroller, the closing screen or an error
 * message can hold. The code page tests pin the mapping between characters and codes, on which the
 * message and closing tests rest. MessageOfText and ClosingOfText first settle pasted forms, then
 * count and check the result, and report a problem through Refusal, which is empty on success.
 * BlankGlyphWarnings works on the coded bytes, yet names characters and positions as the user
 * typed them.
 */
#include "scroller/own_text.h"

#include <gtest/gtest.h>

#include <array>

#include "scroller/code_page.h"

namespace kepl {
namespace {

TEST(CodePage, EveryCodeButZeroStandsForOneCharacterThatMapsBack) {
  EXPECT_EQ(CharacterOfCode(0), 0u);
  // The round trip also proves that no two codes share a character, since CodeOfCharacter can
  // return just one code for it.
  for (int code = 1; code < 256; ++code) {
    EXPECT_EQ(CodeOfCharacter(CharacterOfCode(uint8_t(code))), code) << code;
  }
  // Code 10 stands for a printable character, so the line feed itself has no code and can't slip
  // into a message.
  EXPECT_EQ(CodeOfCharacter(U'\n'), std::nullopt);
  EXPECT_EQ(CodeOfCharacter(0x80), std::nullopt);  // a control character, not 'Ç'
}

TEST(CodePage, TextFromOutsideIsShownWithoutAControlByteAndCutWhenLong) {
  struct Case {
    std::string text;
    std::string shown;
  };
  // The limit of 100 counts characters of the input, not of the output: 300 escapes show as 100
  // times U+001B, 600 characters, and then the dots. Bytes that aren't UTF-8 appear as \x and two
  // hex digits, which keeps them apart from control characters, shown as U+ and four.
  for (const Case& c : {
           Case{"mine.txt", "mine.txt"},
           Case{"Grüße ☺", "Grüße ☺"},
           Case{"\x1b[?1049h\x1b]52;c;cm0=\a", "U+001B[?1049hU+001B]52;c;cm0=U+0007"},
           Case{"two\nlines\r", "twoU+000AlinesU+000D"},
           Case{std::string("a\0b", 3), "aU+0000b"},
           Case{"\xc2\x9b" "31m", "U+009B31m"},            // CSI in its one-character form
           Case{"abc\xe2\x80\xae" "cba", "abcU+202Ecba"},     // turns the text after it
           Case{"caf\xe9\xff", "caf\\xE9\\xFF"},
           Case{std::string(100, 'x'), std::string(100, 'x')},
           Case{std::string(101, 'x'), std::string(100, 'x') + "..."},
           Case{std::string(300, '\x1b'), [] {
                  std::string s;
                  for (int i = 0; i < 100; ++i) s += "U+001B";
                  return s + "...";
                }()},
       }) {
    EXPECT_EQ(ShownText(c.text), c.shown) << c.text;
  }
}

TEST(OwnMessage, UnicodeTextComesOutInTheFontsCodes) {
  struct Case {
    const char* text;
    std::string codes;
  };
  for (const Case& c : {
           Case{"Hi", "Hi"},
           Case{"Grüße, señor", "Gr\x81\xE1" "e, se\xA4or"},
           Case{"Çà ½ £5 «ok»", "\x80\x85 \xAB \x9C" "5 \xAEok\xAF"},
           Case{"☺♥ ⌂", "\x01\x03 \x7F"},
       }) {
    // Codes holds one byte a character, so ü, two bytes in UTF-8, comes out as the single byte
    // 0x81.
    const CodedText text = MessageOfText(c.text);
    EXPECT_EQ(text.Refusal, "") << c.text;
    EXPECT_EQ(text.Codes, c.codes) << c.text;
  }
}

// As pasted from elsewhere: a byte-order mark at the start, typographic punctuation, accents
// written as a letter and a combining mark.
TEST(OwnMessage, PastedTextIsTakenAsTyped) {
  struct Case {
    std::string text;
    std::string codes;
  };
  // A letter and its combining mark yield one code: e with U+0301 gives 0x82, as é does.
  // Equivalent characters are folded too, so U+212B gives 0x8F just as A with U+030A does.
  for (const Case& c : {
           Case{"\xEF\xBB\xBFHi", "Hi"},
           Case{"It\u2019s \u2018ok\u2019", "It's 'ok'"},
           Case{"\u201Cyes\u201D \u2013 no \u2014 so\u2026", "\"yes\" - no - so..."},
           Case{"Cafe\u0301 Ma\u0308dchen A\u030Angstro\u0308m", "Caf\x82 M\x84" "dchen \x8F" "ngstr\x94m"},
           Case{"n\u0303 N\u0303 \u212B \u2126 e\u0341", "\xA4 \xA5 \x8F \xEA \x82"},
       }) {
    const CodedText text = MessageOfText(c.text);
    EXPECT_EQ(text.Refusal, "") << c.text;
    EXPECT_EQ(text.Codes, c.codes) << c.text;
  }
  // The length is that of what results.
  EXPECT_EQ(MessageOfText(std::string(252, 'e') + "\u2026").Codes.size(), 255u);
  // The ellipsis becomes three full stops, so 253 letters and one ellipsis count as 256, one too
  // many.
  EXPECT_EQ(MessageOfText(std::string(253, 'e') + "\u2026").Refusal,
            "256 characters; the scroller takes 2 to 255");
  // The mark joins the last e, so 256 characters of input count as 255 and fit.
  EXPECT_EQ(MessageOfText(std::string(254, 'e') + "e\u0301").Refusal, "");
}

TEST(OwnMessage, RefusesNamingTheCharacterAndItsPositionOrTheLength) {
  struct Case {
    std::string text;
    std::string refusal;
  };
  // Positions start at 1 and count characters, not bytes. In the case of the ellipsis and U+201E,
  // the three full stops take positions 1 to 3, so the quote is at 4. A byte-order mark is dropped
  // only at the very start; after ab it is refused like other characters without a code.
  for (const Case& c : {
           Case{"Dobre den, ž", "'ž' at position 12 has no code in code page 437"},
           Case{"ok€", "'€' at position 3 has no code in code page 437"},
           Case{std::string("ab\0c", 4), "code 0 at position 3"},
           Case{"two\nlines", "control character U+000A at position 4"},
           Case{"caf\xe9!", "byte 0xE9 at position 4 is not UTF-8"},
           Case{"\xc0\xaf", "byte 0xC0 at position 1 is not UTF-8"},
           Case{"\xed\xa0\x80", "byte 0xED at position 1 is not UTF-8"},
           // Only the quotes, dashes and ellipsis are taken as typed; positions count what
           // results; a mark that composes into no letter of the code page stays refused.
           Case{"\u2026\u201Ehm", "'\u201E' at position 4 has no code in code page 437"},
           Case{"Ca\u0301z\u030C", "'\u030C' at position 4 has no code in code page 437"},
           Case{"ab\xEF\xBB\xBF", "'\uFEFF' at position 3 has no code in code page 437"},
           Case{"\xEF\xBB\xBF", "0 characters; the scroller takes 2 to 255"},
           Case{"x", "1 character; the scroller takes 2 to 255"},
           Case{"", "0 characters; the scroller takes 2 to 255"},
           Case{std::string(256, '*'), "256 characters; the scroller takes 2 to 255"},
       }) {
    const CodedText text = MessageOfText(c.text);
    EXPECT_EQ(text.Refusal, c.refusal) << c.text;
    // A refused text leaves no partial codes behind.
    EXPECT_EQ(text.Codes, "");
  }
  EXPECT_EQ(MessageOfText(std::string(255, 'e') + "").Codes.size(), 255u);
  // The limit is on characters: this text has 128 of them in 129 bytes.
  EXPECT_EQ(MessageOfText(std::string(127, 'e') + "é").Refusal, "");
}

TEST(OwnClosing, LinesAsGivenWithinTheTextScreen) {
  const ClosingText closing = ClosingOfText("Thanks for calling\r\n\n   Grüße\n");
  EXPECT_EQ(closing.Refusal, "");
  // The carriage return goes with its line break, an empty line in the middle and leading spaces
  // stay, and the final break opens no further line. Unlike a message's Codes, Lines stays in
  // UTF-8.
  EXPECT_EQ(closing.Lines, (std::vector<std::string>{"Thanks for calling", "", "   Grüße"}));
  EXPECT_EQ(ClosingOfText("no final break").Lines, (std::vector<std::string>{"no final break"}));
  std::string full;
  // 25 lines of 80 characters are the largest text accepted, with the break after the last line
  // not counted as a 26th.
  for (int line = 0; line < 25; ++line) full += std::string(80, 'x') + "\n";
  EXPECT_EQ(ClosingOfText(full).Lines.size(), 25u);
}

TEST(OwnClosing, PastedLinesAreTakenAsTyped) {
  const ClosingText closing =
      ClosingOfText("\xEF\xBB\xBFThanks \u2014 see you\u2026\nGru\u0308\u00DFe\n");
  EXPECT_EQ(closing.Refusal, "");
  EXPECT_EQ(closing.Lines, (std::vector<std::string>{"Thanks - see you...", "Grüße"}));
  EXPECT_EQ(ClosingOfText("\xEF\xBB\xBF").Refusal, "no lines");
  // 78 letters and the three full stops from the ellipsis make 81.
  EXPECT_EQ(ClosingOfText(std::string(78, 'x') + "\u2026").Refusal,
            "line 1: 81 characters; a line holds at most 80");
}

TEST(OwnClosing, RefusesNamingTheLine) {
  std::string many;
  for (int line = 0; line < 26; ++line) many += "line\n";
  struct Case {
    std::string text;
    std::string refusal;
  };
  for (const Case& c : {
           Case{"", "no lines"},
           Case{many, "line 26: at most 25 lines are written"},
           Case{"ok\n" + std::string(81, 'x'), "line 2: 81 characters; a line holds at most 80"},
           Case{"ok\nok\n\tindented", "line 3: control character U+0009 at position 1"},
           Case{"€ only", "line 1: '€' at position 1 has no code in code page 437"},
       }) {
    EXPECT_EQ(ClosingOfText(c.text).Refusal, c.refusal) << c.text;
  }
}

TEST(OwnMessage, WarnsOnceForEachCharacterTheFontDrawsBlank) {
  // Each glyph takes 8 bytes, one a row, so the font's 2048 bytes cover 256 codes. All glyphs not
  // set below stay blank.
  std::array<uint8_t, 2048> font{};
  // The top bit of row 2 is a visible pixel, which is enough to spare A a warning.
  font[8 * 'A' + 2] = 0x80;
  font[8 * 'B' + 7] = 0xFF;  // row 7 and bit 0 never show
  font[8 * 'C' + 3] = 0x01;
  // The space is just as blank but gets no warning, and the second B, at position 6, isn't
  // reported again. The literal is split after \x81 because C and B are hex digits and would
  // otherwise join the escape.
  EXPECT_EQ(BlankGlyphWarnings("A B\x81" "CB", font),
            (std::vector<std::string>{"the font draws nothing for 'B' (code 66) at position 3",
                                      "the font draws nothing for 'ü' (code 129) at position 4",
                                      "the font draws nothing for 'C' (code 67) at position 5"}));
}

}  // namespace
}  // namespace kepl
