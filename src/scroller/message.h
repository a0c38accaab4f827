// The scroller's text: 255 characters, the board's advertisement twice, then the credit.
#pragma once

#include <string_view>

namespace kepl {

std::string_view ScrollerMessage();

}  // namespace kepl
