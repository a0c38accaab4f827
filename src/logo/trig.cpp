#include "logo/trig.h"

#include <cmath>

namespace kepl {

void TrigTables::BuildTrigTables() {
  // 40.743665 is 256 / 2 pi to six decimals; no entry lies near a half, so the long double
  // steps give the same integers on every host.
  for (int i = 0; i < 256; ++i) {
    const long double t = i / 40.743665L;
    SinTable[i] = int32_t(std::lround(std::sin(t) * 256));
    CosTable[i] = int32_t(std::lround(std::cos(t) * 256));
  }
}

}  // namespace kepl
