// What the terminal's encoders share in writing control sequences: their decimal parameters, and
// the synchronized-output markers a frame comes between, so that no terminal paints half of one.
#pragma once

#include <charconv>
#include <concepts>
#include <limits>
#include <string>
#include <string_view>

namespace kepl {

inline constexpr std::string_view BeginFrame = "\x1b[?2026h";
inline constexpr std::string_view EndFrame = "\x1b[?2026l";

// `value` in decimal, as a parameter.
void AppendNumber(std::integral auto value, std::string& out) {
  char digits[std::numeric_limits<decltype(value)>::digits10 + 2];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace kepl
