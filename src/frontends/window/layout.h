// Where the 320x200 picture goes in a window of a given size, and how large the window opens.
#pragma once

#include <array>
#include <cstdint>

#include "platform/video.h"

namespace kepl {

// FourByThree: the monitor's shape, each pixel 1.2 times as tall as wide. Square: 16:10.
enum class Aspect : uint8_t { FourByThree, Square };

struct Placement {
  int32_t X = 0;
  int32_t Y = 0;
  Extent Size;
  bool operator==(const Placement&) const = default;
};

// The picture is first scaled up by whole factors (nearest neighbour) to Prescaled, at least
// as large as Picture in both directions, then drawn into Picture with a linear filter: every
// source pixel stays sharp and all of them come out the same size, give or take one blended
// row or column of output pixels at their edges.
struct PictureLayout {
  Placement Picture;
  Extent Prescaled;
};

// `output` is in device pixels. The picture is centred; what it leaves is the black border.
// With `integerScale` it is a whole multiple of 320x240 (4:3) or 320x200 (square), the
// largest that fits, and never less than one.
PictureLayout LayOut(Extent output, Aspect aspect, bool integerScale);

// What the picture leaves of the output: above, below, left and right of it, clipped to the
// output; a side with nothing left is empty.
std::array<Placement, 4> Borders(Extent output, const Placement& picture);

// The largest whole multiple of 320x240 (or 320x200) that takes at most nine tenths of the
// usable desktop in each direction, and never less than one.
Extent DefaultWindowSize(Extent usable, Aspect aspect);

}  // namespace kepl
