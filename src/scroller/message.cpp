#include "scroller/message.h"

#include <array>
#include <string_view>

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

// Copied piece by piece: a std::string cannot live in a constant expression on every compiler.
constexpr std::array<char, MessageSize> BuildMessage() {
  std::array<char, MessageSize> message{};
  std::size_t at = 0;
  const auto text = [&](std::string_view piece) {
    for (const char c : piece) message[at++] = c;
  };
  const auto spaces = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) message[at++] = ' ';
  };
  spaces(4);
  text(Advert);
  spaces(8);
  text(Advert);
  spaces(29);
  text(Credit);
  spaces(28);
  if (at != MessageSize) throw "the message must be 255 characters";
  return message;
}

constexpr std::array<char, MessageSize> Message = BuildMessage();

}  // namespace

std::string_view ScrollerMessage() { return {Message.data(), Message.size()}; }

}  // namespace kepl
