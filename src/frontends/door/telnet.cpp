/*
 * Strips telnet commands from a caller's input and doubles 255 in the output. Take runs each byte
 * through a state machine whose state_ and sub_ outlive the call, so a command split over two
 * inputs goes on where it stopped. A finished window size waits in resized_ until Resized hands it
 * over and empties it; a newer one replaces it.
 */
#include "frontends/door/telnet.h"

namespace kepl {
namespace {

constexpr uint8_t Iac = 255, Sb = 250, Se = 240, Will = 251, Dont = 254;
constexpr uint8_t Naws = 31;
constexpr size_t SubKept = 5;  // NAWS: its option, then width and height in two bytes each

}  // namespace

void TelnetFilter::Take(std::string_view input, std::string& data) {
  for (const char c : input) {
    const auto byte = uint8_t(c);
    switch (state_) {
      case State::AfterReturn:  // CR NUL is a carriage return alone
        state_ = State::Data;
        if (byte == 0) break;
        [[fallthrough]];
      case State::Data:
        if (byte == Iac) {
          state_ = State::Command;
        } else {
          data += c;
          if (c == '\r') state_ = State::AfterReturn;
        }
        break;
      case State::Command:
        // 255 255 is a single data byte 255; the state then goes back to Data, as 255 lies above
        // Dont.
        if (byte == Iac) data += c;
        state_ = byte >= Will && byte <= Dont ? State::Option
                 : byte == Sb                 ? State::Sub
                                              : State::Data;
        sub_.clear();
        break;
      case State::Option:
        state_ = State::Data;
        break;
      case State::Sub:
        if (byte == Iac) {
          state_ = State::SubCommand;
        } else if (sub_.size() < SubKept) {
          sub_ += c;
        }
        break;
      case State::SubCommand:
        // The bytes 0 255 255 stand for a width of 255; keeping both would shift the height.
        if (byte == Iac && sub_.size() < SubKept) sub_ += c;  // a doubled 255 in a size
        if (byte == Iac) {
          state_ = State::Sub;
        } else if (byte == Se) {
          const auto at = [this](size_t i) { return int(uint8_t(sub_[i])); };
          if (sub_.size() == SubKept && at(0) == Naws) {
            // High byte first: 31 0 80 0 25 gives 80 columns and 25 rows.
            resized_ = Extent{at(1) << 8 | at(2), at(3) << 8 | at(4)};
          }
          state_ = State::Data;
        } else {
          state_ = State::Data;  // a subnegotiation cut off by another command
        }
        break;
    }
  }
}

std::optional<Extent> TelnetFilter::Resized() {
  std::optional<Extent> size = resized_;
  resized_.reset();
  return size;
}

std::string TelnetEscaped(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    out += c;
    if (uint8_t(c) == Iac) out += c;
  }
  return out;
}

}  // namespace kepl
