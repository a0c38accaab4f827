#include "frontends/terminal/sixel_encoder.h"

#include <algorithm>

#include "frontends/terminal/control_sequences.h"

namespace kepl {
namespace {

constexpr int BandRows = 6;

}  // namespace

const PixelMode SixelGraphics{
    Graphics::Sixel,
    "sixel",
    "sixels",
    [](const TerminalAnswers& answers) { return answers.Sixel; },
    [](const TerminalAnswers& answers) {
      return answers.ColorRegisters.value_or(SixelRegistersNeeded) >= SixelRegistersNeeded;
    },
    1,  // a picture that reaches the last row would scroll the screen
    [](Extent pixels, const TerminalAnswers& answers) {
      const Extent limit = answers.SixelLimit.value_or(pixels);
      return Extent{std::min(pixels.Width, limit.Width), std::min(pixels.Height, limit.Height)};
    },
    {},
    [](const CellGrid&, PixelPlacement placement) -> std::unique_ptr<PixelEncoder> {
      return std::make_unique<SixelEncoder>(placement);
    }};

SixelEncoder::SixelEncoder(PixelPlacement placement)
    : placement_(placement), masks_(size_t(DacEntryCount) * ScreenWidth) {}

// The picture as one sixel image at the placement's cell: raster attributes for square pixels
// and the full size, then bands of six pixel rows. Pixels are all drawn, none left transparent.
void SixelEncoder::Encode(const Picture& picture, const Dac& dac, std::string& out) {
  out += "\x1b[";
  AppendNumber(placement_.Row + 1, out);
  out += ';';
  AppendNumber(placement_.Column + 1, out);
  out += "H\x1bP0;1;0q\"1;1;";
  AppendNumber(ScreenWidth * placement_.Scale.X, out);
  out += ';';
  AppendNumber(ScreenHeight * placement_.Scale.Y, out);
  DefineColours(picture, dac, out);
  const int bands = (ScreenHeight * placement_.Scale.Y + BandRows - 1) / BandRows;
  for (int band = 0; band < bands; ++band) {
    if (band > 0) out += '-';
    EncodeBand(picture, band, out);
  }
  out += "\x1b\\";
}

// Registers for the indices the frame uses, in RGB percentages.
void SixelEncoder::DefineColours(const Picture& picture, const Dac& dac, std::string& out) {
  std::array<bool, DacEntryCount> used{};
  for (const uint8_t index : picture) used[index] = true;
  for (int index = 0; index < DacEntryCount; ++index) {
    if (!used[size_t(index)]) continue;
    out += '#';
    AppendNumber(index, out);
    out += ";2";
    for (int channel = 0; channel < 3; ++channel) {
      out += ';';
      AppendNumber(SixelPercent(dac[size_t(index * 3 + channel)]), out);
    }
  }
}

// For each colour in the band, its sixels across the picture, run-length coded and stretched
// by the width factor; a colour's trailing empty sixels are left out.
void SixelEncoder::EncodeBand(const Picture& picture, int band, std::string& out) {
  const int height = ScreenHeight * placement_.Scale.Y;
  for (int bit = 0; bit < BandRows && band * BandRows + bit < height; ++bit) {
    const uint8_t* row = picture.data() + (band * BandRows + bit) / placement_.Scale.Y * ScreenWidth;
    for (int x = 0; x < ScreenWidth; ++x) {
      const uint8_t index = row[x];
      if (!inBand_[index]) {
        inBand_[index] = true;
        used_.push_back(index);
      }
      masks_[size_t(index) * ScreenWidth + size_t(x)] |= uint8_t(1 << bit);
    }
  }
  for (size_t i = 0; i < used_.size(); ++i) {
    const uint8_t index = used_[i];
    if (i > 0) out += '$';
    out += '#';
    AppendNumber(index, out);
    uint8_t* mask = masks_.data() + size_t(index) * ScreenWidth;
    int end = ScreenWidth;
    while (end > 0 && mask[end - 1] == 0) --end;
    for (int x = 0; x < end;) {
      int next = x + 1;
      while (next < end && mask[next] == mask[x]) ++next;
      AppendRun(mask[x], (next - x) * placement_.Scale.X, out);
      x = next;
    }
    std::fill_n(mask, ScreenWidth, uint8_t(0));
    inBand_[index] = false;
  }
  used_.clear();
}

void SixelEncoder::AppendRun(uint8_t sixel, int count, std::string& out) const {
  const char c = char('?' + sixel);
  if (count > 3) {
    out += '!';
    AppendNumber(count, out);
    out += c;
  } else {
    out.append(size_t(count), c);
  }
}

}  // namespace kepl
