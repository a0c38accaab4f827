/*
 * Builds the scroller's whole text at compile time in one constant array and hands out a view of
 * it, so the view stays valid for the whole run.
 */
#include "scroller/message.h"

#include <array>

namespace kepl {
namespace {

constexpr std::string_view Advert =
    "* The Vanmoor *"
    "  "
    "Sysop:Brindlex"
    "   "
    "< (555)555-0199 >"
    "    "
    "Art Packs, KePL stuff..";

constexpr std::string_view Credit = "Loader by Velvet Cobra of KePL";

constexpr std::size_t MessageSize = 255;

// Built from string_views only: not every standard library has a constexpr std::string.
constexpr std::array<char, MessageSize> BuildMessage() {
  std::array<char, MessageSize> message{};
  std::size_t at = 0;
  const auto append = [&](std::string_view piece) {
    for (const char c : piece) {
      // Reached while the constant is being evaluated, a throw stops the build, so a text of the
      // wrong length never compiles.
      if (at == MessageSize) throw "the message must be 255 characters";
      message[at++] = c;
    }
  };
  const auto spaces = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) append(" ");
  };
  // 4 + 78 + 8 + 78 + 29 + 30 + 28 = 255: a change in the advertisement's 78 characters or the
  // credit's 30 must be made up in the spaces.
  spaces(4);
  append(Advert);
  spaces(8);
  append(Advert);
  spaces(29);
  append(Credit);
  spaces(28);
  if (at != MessageSize) throw "the message must be 255 characters";
  return message;
}

constexpr std::array<char, MessageSize> Message = BuildMessage();

}  // namespace

std::string_view ScrollerMessage() { return {Message.data(), Message.size()}; }

}  // namespace kepl
