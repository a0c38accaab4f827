#include "scroller/message.h"

#include <array>
#include <string>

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

constexpr std::array<char, MessageSize> BuildMessage() {
  const std::string text = std::string(4, ' ') + std::string(Advert) + std::string(8, ' ') +
                           std::string(Advert) + std::string(29, ' ') + std::string(Credit) +
                           std::string(28, ' ');
  std::array<char, MessageSize> message{};
  if (text.size() != MessageSize) throw "the message must be 255 characters";
  for (std::size_t i = 0; i < MessageSize; ++i) message[i] = text[i];
  return message;
}

constexpr std::array<char, MessageSize> Message = BuildMessage();

}  // namespace

std::string_view ScrollerMessage() { return {Message.data(), Message.size()}; }

}  // namespace kepl
