#include "frontends/terminal/sixel_encoder.h"

#include <algorithm>

#include "cells/control_sequences.h"

namespace kepl {
namespace {

constexpr int BandRows = 6;

// A colour's empty columns shorter than this stay inside its segment: a longer gap parts it,
// so that other colours' segments can fill the gap in the same pass.
constexpr int PartingGap = 64;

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
  DefineRegisters(picture, dac, out);
  const int bands = (ScreenHeight * placement_.Scale.Y + BandRows - 1) / BandRows;
  for (int band = 0; band < bands; ++band) {
    if (band > 0) out += '-';
    EncodeBand(picture, band, out);
  }
  out += "\x1b\\";
}

// One register for each colour the frame shows, in RGB percentages, numbered from 0 in the
// order of the first index that shows it: indices of the same colour share one. Each image
// defines all of its own, as terminals give every sixel image registers of its own.
void SixelEncoder::DefineRegisters(const Picture& picture, const Dac& dac, std::string& out) {
  std::array<bool, DacEntryCount> used{};
  for (const uint8_t index : picture) used[index] = true;
  int count = 0;
  for (int index = 0; index < DacEntryCount; ++index) {
    if (!used[size_t(index)]) continue;
    const uint8_t* colour = &dac[size_t(index * 3)];
    int same = 0;
    while (same < count && !std::equal(colour, colour + 3, &dac[size_t(firstIndex_[size_t(same)]) * 3])) {
      ++same;
    }
    registerOf_[size_t(index)] = uint8_t(same);
    if (same < count) continue;
    firstIndex_[size_t(count++)] = uint8_t(index);
    out += '#';
    AppendNumber(same, out);
    out += ";2";
    for (int channel = 0; channel < 3; ++channel) {
      out += ';';
      AppendNumber(SixelPercent(colour[channel]), out);
    }
  }
}

// The band's most common colour first, over the whole band; then every other colour's sixels
// over it, as segments of columns parted at long gaps, drawn in as few passes as they fit: a
// pass takes, left to right, every segment that starts after the last one it took, so several
// colours share it. Runs are stretched by the width factor.
void SixelEncoder::EncodeBand(const Picture& picture, int band, std::string& out) {
  const int height = ScreenHeight * placement_.Scale.Y;
  const int rows = std::min(BandRows, height - band * BandRows);
  MaskBand(picture, band, rows);
  const uint8_t base = *std::max_element(used_.begin(), used_.end(), [&](uint8_t a, uint8_t b) {
    return pixels_[a] < pixels_[b];
  });
  out += '#';
  AppendNumber(base, out);
  AppendRun(uint8_t((1 << rows) - 1), ScreenWidth, out);
  SegmentOthers(base);
  AppendPasses(base, out);
  for (const uint8_t reg : used_) {
    std::fill_n(masks_.data() + size_t(reg) * ScreenWidth, ScreenWidth, uint8_t(0));
    inBand_[reg] = false;
  }
  used_.clear();
}

// Each register's six bits a column in the band's `rows` rows, and its count of pixels.
void SixelEncoder::MaskBand(const Picture& picture, int band, int rows) {
  for (int bit = 0; bit < rows; ++bit) {
    const uint8_t* row = picture.data() + (band * BandRows + bit) / placement_.Scale.Y * ScreenWidth;
    for (int x = 0; x < ScreenWidth; ++x) {
      const uint8_t reg = registerOf_[row[x]];
      if (!inBand_[reg]) {
        inBand_[reg] = true;
        used_.push_back(reg);
        pixels_[reg] = 0;
      }
      ++pixels_[reg];
      masks_[size_t(reg) * ScreenWidth + size_t(x)] |= uint8_t(1 << bit);
    }
  }
}

// The segments of every register but `base`, in the order of their first columns.
void SixelEncoder::SegmentOthers(uint8_t base) {
  segments_.clear();
  for (const uint8_t reg : used_) {
    if (reg == base) continue;
    const uint8_t* mask = masks_.data() + size_t(reg) * ScreenWidth;
    int start = -1, end = 0;
    for (int x = 0; x < ScreenWidth; ++x) {
      if (mask[x] == 0) continue;
      if (start >= 0 && x - end >= PartingGap) {
        segments_.push_back({reg, int16_t(start), int16_t(end)});
        start = -1;
      }
      if (start < 0) start = x;
      end = x + 1;
    }
    segments_.push_back({reg, int16_t(start), int16_t(end)});
  }
  std::stable_sort(segments_.begin(), segments_.end(),
                   [](const Segment& a, const Segment& b) { return a.Start < b.Start; });
}

// The segments in passes, `selected` the register chosen before the first.
void SixelEncoder::AppendPasses(int selected, std::string& out) {
  for (size_t left = segments_.size(); left > 0;) {
    out += '$';
    int x = 0;
    for (Segment& segment : segments_) {
      if (segment.Start < x) continue;
      if (segment.Start > x) AppendRun(0, segment.Start - x, out);
      if (segment.Register != selected) {
        selected = segment.Register;
        out += '#';
        AppendNumber(selected, out);
      }
      AppendSegment(segment, out);
      x = segment.End;
      segment.Start = -1;  // taken: before every pass's start
      --left;
    }
  }
}

// The segment's sixels, run-length coded.
void SixelEncoder::AppendSegment(const Segment& segment, std::string& out) const {
  const uint8_t* mask = masks_.data() + size_t(segment.Register) * ScreenWidth;
  for (int x = segment.Start; x < segment.End;) {
    int next = x + 1;
    while (next < segment.End && mask[next] == mask[x]) ++next;
    AppendRun(mask[x], next - x, out);
    x = next;
  }
}

// `count` picture columns of one sixel, stretched by the width factor.
void SixelEncoder::AppendRun(uint8_t sixel, int count, std::string& out) const {
  count *= placement_.Scale.X;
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
