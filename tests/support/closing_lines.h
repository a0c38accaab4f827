// What the program writes on the text screen after the show: the four closing lines, or after a
// break request the first of them and "^C".
#pragma once

#include <string_view>

namespace kepl::testing {

inline constexpr std::string_view ClosingLines =
    "Gorbly Loader by Velvet Cobra of Kepl\n"
    "        Greets go out to:\n"
    "- Dusklamp - Brindlex - Glimmerpod -\n"
    "-   and Fine Coders everywhere    -\n";

inline constexpr std::string_view BreakLines = "Gorbly Loader by Velvet Cobra of Kepl\n^C\n";

}  // namespace kepl::testing
