// The fuzz targets' one check: a broken promise is named on standard error, then the target
// aborts so that libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace kepl {

inline void Require(bool kept, const char* promise) {
  if (kept) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}

}  // namespace kepl
