#include "frontends/door/telnet.h"

#include <gtest/gtest.h>

namespace kepl {
namespace {

// The data bytes of `input` fed whole and byte by byte, which must agree.
std::string DataOf(std::string_view input, TelnetFilter& filter) {
  std::string whole;
  filter.Take(input, whole);
  TelnetFilter bytewise;
  std::string pieces;
  for (const char c : input) bytewise.Take({&c, 1}, pieces);
  EXPECT_EQ(pieces, whole);
  EXPECT_EQ(bytewise.Resized(), filter.Resized());
  return whole;
}

// A literal's bytes, NULs among them.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

TEST(TelnetFilter, CommandsAreNeverData) {
  const struct {
    std::string Input;
    std::string Data;
  } cases[] = {
      {"\xff\xfb\x01\xff\xfb\x03\xff\xfd\x18", ""},     // WILL ECHO, WILL SGA, DO TERMINAL-TYPE
      {"q\xff\xf1x", "qx"},                              // NOP among keys
      {"\xff\xff", "\xff"},                              // a data byte 255
      {Bytes("\xff\xfa\x18\x00xterm\xff\xf0k"), "k"},    // a terminal type, then a key
      {"\xff\xfa\x18" + std::string(3000, 'x') + "\xff\xf0", ""},  // an endless one is read past
      {Bytes("\r\0\r\n"), "\r\r\n"},                     // CR NUL is CR
      {"\x1b[?62c", "\x1b[?62c"},
  };
  for (const auto& c : cases) {
    TelnetFilter filter;
    EXPECT_EQ(DataOf(c.Input, filter), c.Data) << c.Input.size();
  }
}

TEST(TelnetFilter, AWindowSizeIsKeptForTheDoor) {
  TelnetFilter filter;
  std::string data;
  filter.Take(Bytes("\xff\xfa\x1f\x00\x84\x00\x32\xff\xf0"), data);
  EXPECT_EQ(filter.Resized(), (Extent{132, 50}));
  EXPECT_EQ(filter.Resized(), std::nullopt) << "told once";
  filter.Take(Bytes("\xff\xfa\x1f\x00\xff\xff\x00\x19\xff\xf0"), data);
  EXPECT_EQ(filter.Resized(), (Extent{255, 25})) << "a 255 in a size is doubled";
  filter.Take(Bytes("\xff\xfa\x1f\x00\x50\xff\xf0"), data);
  EXPECT_EQ(filter.Resized(), std::nullopt) << "too short to be a size";
  EXPECT_EQ(data, "");
}

TEST(TelnetEscaped, DoublesEvery255) {
  EXPECT_EQ(TelnetEscaped("a\xff" "b\xff\xff"), "a\xff\xff" "b\xff\xff\xff\xff");
  EXPECT_EQ(TelnetEscaped("\xdf\xdc"), "\xdf\xdc");
}

}  // namespace
}  // namespace kepl
