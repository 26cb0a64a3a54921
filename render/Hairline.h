#pragma once
// The aliased one-pixel line of the Qt canvas, written straight into a
// 32-bit image: along the major axis every pixel from the one holding one
// end to the one holding the other, each at the line's height through the
// pixel's centre; cut to the image first. No Qt: pixels in, pixels out.
#include <cstddef>
#include <cstdint>

namespace qm {

// bits: w x h pixels of 4 bytes, bpl bytes a row.
void DrawHairline(uint8_t* bits, ptrdiff_t bpl, int w, int h, double x1, double y1, double x2, double y2,
                  uint32_t argb);

}  // namespace qm
