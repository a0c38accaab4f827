// The palette: one grey ramp whose red, green and blue channels each drift up or down as a
// whole, rest at their limits, and restart at random.
#pragma once

#include <array>
#include <cstdint>

namespace kepl {

class Platform;

enum Channel : uint8_t { R, G, B };
inline constexpr int ChannelCount = 3;

// Signed channel values, indexed by Channel; below 1 shows black, above 63 wraps in the DAC.
using PaletteEntry = std::array<int16_t, ChannelCount>;

struct PaletteDrift {
  std::array<PaletteEntry, 256> Palette{};
  std::array<int8_t, ChannelCount> Drift{};  // per channel; 0 while the channel rests

  // Entry i gets (i >> 2) - 64 in every channel, all black; the channels start rising at 3, 1, 2.
  void FillRamp();
  // Each resting channel restarts when its own draw of Random(200) hits its trigger number.
  void TriggerDrift(Platform& platform);
  // Moves entries 1..255 by the drift; a channel past a limit comes to rest there.
  void DriftPalette();
  // All 256 entries to the DAC: entry 0 as black, others with values below 1 as 0.
  void UploadPalette(Platform& platform) const;
};

}  // namespace kepl
