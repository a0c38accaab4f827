#include "palette/palette.h"

#include <cstring>

#include "platform/platform.h"

namespace kepl {
namespace {

constexpr std::array<uint16_t, ChannelCount> TriggerNumber{2, 3, 4};
constexpr int16_t UpperLimit = 63;   // entry 255 above it: the channel is at the top
constexpr int16_t LowerLimit = -65;  // entry 1 below it: the channel is at the bottom

}  // namespace

void PaletteDrift::FillRamp() {
  for (int i = 0; i < 256; ++i) {
    const auto value = int16_t((i >> 2) - 64);
    Palette[i] = {value, value, value};
  }
  Drift = {3, 1, 2};
}

void PaletteDrift::TriggerDrift(Platform& platform) {
  for (int channel = 0; channel < ChannelCount; ++channel) {
    if (Drift[channel] != 0) continue;
    if (platform.Random(200) != TriggerNumber[channel]) continue;
    // The direction of a restart depends only on which limit the channel rests at.
    Drift[channel] = Palette[255][channel] > UpperLimit ? -1 : 1;
  }
}

void PaletteDrift::DriftPalette() {
  // Eight entries at a time as one run of 24 channel values, worked on in a local copy: the
  // additions become a few vector steps.
  constexpr size_t Group = 8;
  static_assert(sizeof(PaletteEntry) == ChannelCount * sizeof(int16_t), "entries lie back to back");
  std::array<int16_t, Group * ChannelCount> step;
  for (size_t k = 0; k < step.size(); ++k) step[k] = Drift[k % ChannelCount];
  size_t i = 1;
  for (; i + Group <= Palette.size(); i += Group) {
    std::array<int16_t, Group * ChannelCount> values;
    std::memcpy(values.data(), &Palette[i], sizeof values);
    for (size_t k = 0; k < values.size(); ++k) values[k] = int16_t(values[k] + step[k]);
    std::memcpy(&Palette[i], values.data(), sizeof values);
  }
  for (; i < Palette.size(); ++i) {
    for (int channel = 0; channel < ChannelCount; ++channel) {
      Palette[i][channel] = int16_t(Palette[i][channel] + Drift[channel]);
    }
  }
  // Tested after the step, so the step that crosses a limit stands.
  for (int channel = 0; channel < ChannelCount; ++channel) {
    if (Palette[255][channel] > UpperLimit || Palette[1][channel] < LowerLimit) Drift[channel] = 0;
  }
}

void PaletteDrift::UploadPalette(Platform& platform) const {
  std::array<uint8_t, 256 * ChannelCount> bytes{};  // entry 0 stays 0, 0, 0
  for (int i = 1; i < 256; ++i) {
    for (int channel = 0; channel < ChannelCount; ++channel) {
      const int16_t value = Palette[i][channel];
      bytes[i * ChannelCount + channel] = value > 0 ? uint8_t(value) : uint8_t{0};
    }
  }
  platform.WriteDacEntries(0, bytes);
}

}  // namespace kepl
