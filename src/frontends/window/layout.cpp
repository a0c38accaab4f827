/*
 * Computes window geometry in whole pixels. LayOut fits the picture's shape into the output,
 * centres it and derives the prescaled size from the result; Borders then takes that placement and
 * returns the strips around it. DefaultWindowSize uses the same shapes, so a window opened at its
 * size holds a whole multiple.
 */
#include "frontends/window/layout.h"

#include <algorithm>

#include "platform/video.h"

namespace kepl {
namespace {

// The picture's shape on the screen: 320 by 240 at 4:3, 320 by 200 with square pixels.
Extent Unit(Aspect aspect) {
  return {ScreenWidth, aspect == Aspect::FourByThree ? DisplayRows : ScreenHeight};
}

int32_t CeilDiv(int32_t a, int32_t b) { return (a + b - 1) / b; }

Extent Fit(Extent output, Extent unit, bool integerScale) {
  if (integerScale) {
    // The floor of one can make the picture larger than the output; LayOut then gives it a
    // negative position.
    const int32_t n = std::max(1, std::min(output.Width / unit.Width, output.Height / unit.Height));
    return {unit.Width * n, unit.Height * n};
  }
  // Whichever side limits, the other follows the shape, rounded to the nearest pixel.
  if (int64_t{output.Width} * unit.Height <= int64_t{output.Height} * unit.Width) {
    return {output.Width, int32_t((int64_t{output.Width} * unit.Height * 2 + unit.Width) /
                                  (unit.Width * 2))};
  }
  // Doubling before the division rounds to nearest: 1000x700 at 4:3 is limited by height, and
  // 933.33 becomes 933 wide.
  return {int32_t((int64_t{output.Height} * unit.Width * 2 + unit.Height) / (unit.Height * 2)),
          output.Height};
}

}  // namespace

PictureLayout LayOut(Extent output, Aspect aspect, bool integerScale) {
  output.Width = std::max(output.Width, 1);
  output.Height = std::max(output.Height, 1);
  const Extent size = Fit(output, Unit(aspect), integerScale);
  PictureLayout layout;
  layout.Picture = {(output.Width - size.Width) / 2, (output.Height - size.Height) / 2, size};
  // Rounded up so that the linear filter only ever shrinks: a 933x700 picture gets factors 3 and
  // 4, hence 960x800.
  layout.Prescaled = {ScreenWidth * std::max(1, CeilDiv(size.Width, ScreenWidth)),
                      ScreenHeight * std::max(1, CeilDiv(size.Height, ScreenHeight))};
  return layout;
}

std::array<Placement, 4> Borders(Extent output, const Placement& picture) {
  // Clamping keeps every strip's size from going negative: a 320x240 picture at -60, -20 on a
  // 200x200 output leaves four empty strips.
  const int32_t top = std::clamp(picture.Y, 0, output.Height);
  const int32_t bottom = std::clamp(picture.Y + picture.Size.Height, top, output.Height);
  const int32_t left = std::clamp(picture.X, 0, output.Width);
  const int32_t right = std::clamp(picture.X + picture.Size.Width, left, output.Width);
  return {{{0, 0, {output.Width, top}},
           {0, bottom, {output.Width, output.Height - bottom}},
           {0, top, {left, bottom - top}},
           {right, top, {output.Width - right, bottom - top}}}};
}

Extent DefaultWindowSize(Extent usable, Aspect aspect) {
  const Extent unit = Unit(aspect);
  const int32_t n = std::max(1, std::min(usable.Width * 9 / 10 / unit.Width,
                                         usable.Height * 9 / 10 / unit.Height));
  return {unit.Width * n, unit.Height * n};
}

}  // namespace kepl
