#include "platform/crt_look.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace kepl {
namespace {

// The beam across one line, t from 0 (its top) to 1: EdgeLevel of its centre's brightness at
// the boundaries, a raised cosine between. One harmonic and no more, so that sampling it at a
// number of rows a line that is not whole leaves no slower pattern behind.
constexpr double EdgeLevel = 0.3;
// The grille's other two colours' share in each column.
constexpr double MaskLevel = 0.65;
// What makes the average of the beam and the grille that of the sharp picture.
constexpr double Compensation =
    1 / ((1 + EdgeLevel) / 2 * (1 + 2 * MaskLevel) / 3);

// Weights in 1/128, the grille's levels in 1/256: a pixel's channel is v * weight * mask >> 15.
constexpr uint32_t WeightUnit = 128;
constexpr uint32_t MaskUnit = 256;
constexpr uint32_t ProductShift = 15;
static_assert(WeightUnit * MaskUnit == 1u << ProductShift);
constexpr uint32_t MaskOff = uint32_t(MaskLevel * MaskUnit + 0.5);

constexpr size_t GrilleColumns = 3;
constexpr size_t TableSize = GrilleColumns * DacEntryCount;

// The beam's integral from the line's top to t.
double BeamTo(double t) {
  const double pi = std::numbers::pi;
  return EdgeLevel * t + (1 - EdgeLevel) * (t / 2 - std::sin(2 * pi * t) / (4 * pi));
}

// The share of a line's beam in an output row that covers `from` to `to` of it, in rows' worth:
// a row wholly at the centre gives the most.
uint32_t WeightOf(double from, double to, double rowsPerLine) {
  const double weight = (BeamTo(to) - BeamTo(from)) * rowsPerLine * Compensation;
  return uint32_t(std::lround(weight * WeightUnit));
}

uint32_t Channel(uint32_t value, uint32_t weight, uint32_t mask) {
  return (value * weight * mask + (1u << (ProductShift - 1))) >> ProductShift;
}

}  // namespace

bool CrtDrawnAt(uint32_t height) {
  static bool said = false;
  if (CrtFits(height)) return true;
  if (!said) {
    std::fprintf(stderr,
                 "kepl: the CRT look needs at least %u rows (%u a line): a smaller picture is "
                 "drawn sharp\n",
                 unsigned(CrtLeastHeight), unsigned(CrtLeastRowsPerLine));
  }
  said = true;
  return false;
}

CrtLook::CrtLook(uint32_t width, uint32_t height, PixelChannels channels)
    : width_(width), height_(height), channels_(channels), columns_(width), rows_(height) {
  assert(CrtFits(height) && width > 0);
  for (uint32_t x = 0; x < width; ++x) columns_[x] = uint16_t(x * ScreenWidth / width);
  // Row y covers y * 200 / height to (y + 1) * 200 / height of the picture's lines; every line's
  // rows together take its whole beam, so each line carries the same brightness.
  const double rowsPerLine = double(height) / ScreenHeight;
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t top = y * ScreenHeight;
    const uint32_t bottom = top + ScreenHeight;
    const uint32_t line = top / height;
    const uint32_t boundary = (line + 1) * height;
    const double from = double(top - line * height) / height;
    Row& row = rows_[y];
    row.Lines[0] = row.Lines[1] = uint8_t(line);
    row.Mixed = bottom > boundary;
    if (!row.Mixed) {
      const double to = double(bottom - line * height) / height;
      row.Classes[0] = row.Classes[1] = ClassOf({WeightOf(from, to, rowsPerLine), false});
      continue;
    }
    const double below = double(bottom - boundary) / height;
    row.Lines[1] = uint8_t(line + 1);
    row.Classes[0] = ClassOf({WeightOf(from, 1, rowsPerLine), true});
    row.Classes[1] = ClassOf({WeightOf(0, below, rowsPerLine), true});
  }
  tables_.resize(classes_.size() * TableSize);
}

uint16_t CrtLook::ClassOf(WeightClass weight) {
  const auto found = std::find(classes_.begin(), classes_.end(), weight);
  if (found != classes_.end()) return uint16_t(found - classes_.begin());
  classes_.push_back(weight);
  return uint16_t(classes_.size() - 1);
}

void CrtLook::TakeColours(const ColourTable& colours) {
  uint32_t* entry = tables_.data();
  for (const WeightClass& weight : classes_) {
    for (size_t column = 0; column < GrilleColumns; ++column) {
      const uint32_t red = column == 0 ? MaskUnit : MaskOff;
      const uint32_t green = column == 1 ? MaskUnit : MaskOff;
      const uint32_t blue = column == 2 ? MaskUnit : MaskOff;
      for (const Rgb colour : colours) {
        const uint32_t r = Channel(colour.R, weight.Weight, red);
        const uint32_t g = Channel(colour.G, weight.Weight, green);
        const uint32_t b = Channel(colour.B, weight.Weight, blue);
        if (weight.Mixed) {
          *entry++ = r << 20 | g << 10 | b;
        } else {
          *entry++ = channels_.Opaque | std::min(r, 255u) << channels_.RedShift |
                     std::min(g, 255u) << channels_.GreenShift |
                     std::min(b, 255u) << channels_.BlueShift;
        }
      }
    }
  }
}

void CrtLook::Draw(const Picture& picture, uint32_t* pixels, size_t stride) const {
  for (const Row& row : rows_) {
    DrawAnyRow(row, picture, pixels);
    pixels += stride;
  }
}

void CrtLook::DrawAnyRow(const Row& row, const Picture& picture, uint32_t* out) const {
  if (row.Mixed) {
    DrawMixedRow(row, picture, out);
  } else {
    DrawRow(row, picture, out);
  }
}

// One lookup a pixel, the grille's three columns in turn.
void CrtLook::DrawRow(const Row& row, const Picture& picture, uint32_t* out) const {
  const uint8_t* line = &picture[size_t{row.Lines[0]} * ScreenWidth];
  const uint32_t* table = &tables_[size_t{row.Classes[0]} * TableSize];
  const uint16_t* column = columns_.data();
  size_t x = 0;
  for (; x + GrilleColumns <= width_; x += GrilleColumns) {
    out[x] = table[line[column[x]]];
    out[x + 1] = table[DacEntryCount + line[column[x + 1]]];
    out[x + 2] = table[2 * DacEntryCount + line[column[x + 2]]];
  }
  for (; x < width_; ++x) out[x] = table[(x % GrilleColumns) * DacEntryCount + line[column[x]]];
}

// The two beams' channels summed, 10 bits each so that no sum reaches the next, then clamped.
void CrtLook::DrawMixedRow(const Row& row, const Picture& picture, uint32_t* out) const {
  const uint8_t* upper = &picture[size_t{row.Lines[0]} * ScreenWidth];
  const uint8_t* lower = &picture[size_t{row.Lines[1]} * ScreenWidth];
  const uint32_t* upperTable = &tables_[size_t{row.Classes[0]} * TableSize];
  const uint32_t* lowerTable = &tables_[size_t{row.Classes[1]} * TableSize];
  const uint16_t* column = columns_.data();
  const PixelChannels c = channels_;
  auto pixel = [&](size_t x, size_t grille) {
    const size_t at = column[x];
    const uint32_t sum = upperTable[grille + upper[at]] + lowerTable[grille + lower[at]];
    out[x] = c.Opaque | std::min(sum >> 20, 255u) << c.RedShift |
             std::min(sum >> 10 & 1023u, 255u) << c.GreenShift |
             std::min(sum & 1023u, 255u) << c.BlueShift;
  };
  size_t x = 0;
  for (; x + GrilleColumns <= width_; x += GrilleColumns) {
    pixel(x, 0);
    pixel(x + 1, DacEntryCount);
    pixel(x + 2, 2 * DacEntryCount);
  }
  for (; x < width_; ++x) pixel(x, (x % GrilleColumns) * DacEntryCount);
}

void CrtLook::DrawRgb24(const Picture& picture, std::span<uint8_t> rgb) const {
  assert(rgb.size() == size_t{width_} * height_ * 3);
  std::vector<uint32_t> row(width_);
  uint8_t* out = rgb.data();
  for (const Row& plan : rows_) {
    DrawAnyRow(plan, picture, row.data());
    for (const uint32_t pixel : row) {
      *out++ = uint8_t(pixel >> channels_.RedShift);
      *out++ = uint8_t(pixel >> channels_.GreenShift);
      *out++ = uint8_t(pixel >> channels_.BlueShift);
    }
  }
}

}  // namespace kepl
