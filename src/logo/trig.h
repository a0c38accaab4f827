// Sines and cosines scaled by 256, one entry per angle unit (256 to a full turn).
#pragma once

#include <array>
#include <cstdint>

namespace kepl {

struct TrigTables {
  std::array<int32_t, 256> SinTable{};
  std::array<int32_t, 256> CosTable{};

  // The only floating point of the show, run once at start-up.
  void BuildTrigTables();
};

}  // namespace kepl
