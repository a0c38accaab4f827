#include "logo/trig.h"

#include <cmath>

namespace kepl {

void TrigTables::BuildTrigTables() {
  // 40.743665 is 256 / 2 pi to six decimals. No entry lies within 0.0009 of a half, so double
  // steps give the same integers as extended ones, on every host, at a fraction of the cost
  // (the start of a short run is mostly this).
  for (int i = 0; i < 256; ++i) {
    const double t = i / 40.743665;
    SinTable[i] = int32_t(std::lround(std::sin(t) * 256));
    CosTable[i] = int32_t(std::lround(std::cos(t) * 256));
  }
}

}  // namespace kepl
