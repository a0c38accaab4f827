// Telnet on a caller's connection: the commands that come in among the keys (negotiation, a
// window size) taken out of them, and a data byte 255 doubled on the way out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/video.h"

namespace kepl {

class TelnetFilter {
 public:
  // Appends the data bytes of `input` to `data`; the commands are read and dropped, a window
  // size (NAWS) kept for Resized. A command cut off at the end waits for the next input.
  void Take(std::string_view input, std::string& data);
  // The last window size the caller sent since the last call, if any: its columns and rows.
  std::optional<Extent> Resized();

 private:
  enum class State : uint8_t { Data, Command, Option, Sub, SubCommand, AfterReturn };
  State state_ = State::Data;
  // A subnegotiation's first bytes: its option and what NAWS needs; longer ones are read past.
  std::string sub_;
  std::optional<Extent> resized_;
};

// `bytes` with every 255 doubled, as telnet sends a data byte 255.
std::string TelnetEscaped(std::string_view bytes);

}  // namespace kepl
