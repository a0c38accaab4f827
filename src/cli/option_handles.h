// The options' handles: code names an option by its handle, never by a string, so that a
// mistyped name fails the build. One handle a row of the option table, in the table's order
// (cli/option_table.cpp checks it).
#pragma once

#include <cstdint>
#include <initializer_list>

namespace kepl {

enum class Option : uint8_t {
  Seed, Frames, Duration, Hold, Fps, Unlimited, Font, Stats, Message, MessageFile, Closing, Logo,
  LogoFile, PrintLogo,
  Aspect, IntegerScale, Crt, Fullscreen, Vsync, Window, Root, WindowId, Display,
  Terminal, Graphics, Colors, Charset,
  Door, Baud,
  Headless, Record, VideoFps, Quality, Screenshot, Scale,
  Help, Version,
  Count  // not an option: how many there are
};

// A set of options by handle.
class OptionSet {
 public:
  constexpr OptionSet() = default;
  constexpr OptionSet(std::initializer_list<Option> options) {
    for (const Option option : options) bits_ |= Bit(option);
  }
  constexpr bool Has(Option option) const { return (bits_ & Bit(option)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr void Add(Option option) { bits_ |= Bit(option); }

 private:
  static constexpr uint64_t Bit(Option option) { return uint64_t{1} << uint8_t(option); }
  uint64_t bits_ = 0;
};
static_assert(uint8_t(Option::Count) <= 64, "OptionSet holds a bit an option");

}  // namespace kepl
