// One run of the show as the page's entry points hold it (main.cpp), for the entry points of
// the page's CRT program (crt.cpp).
#pragma once

#include "platform/platform.h"

namespace kepl {

struct BrowserRun;

// What the run shows.
const Platform& PlatformOf(const BrowserRun& run);

}  // namespace kepl
