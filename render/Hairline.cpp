/*
 * Draws a one-pixel line into a raw 32-bit image. The segment is cut by its parameter t to the
 * image plus a one-pixel margin, then walked along its longer axis, one pixel a step. Ends that
 * are not finite draw nothing.
 */
#include "render/Hairline.h"

#include <algorithm>
#include <cmath>

#include "render/Canvas.h"

namespace qm {

namespace {
void PutPixel(uint8_t* bits, ptrdiff_t bpl, int x, int y, uint32_t argb) {
  reinterpret_cast<uint32_t*>(bits + static_cast<ptrdiff_t>(y) * bpl)[x] = argb;
}
}  // namespace

void DrawHairline(uint8_t* bits, ptrdiff_t bpl, int w, int h, double x1, double y1, double x2, double y2,
                  uint32_t argb) {
  if (!AllFinite(x1, y1, x2, y2)) return;
  const double dx = x2 - x1, dy = y2 - y1;
  double t0 = 0, t1 = 1;
  // A negative p raises the start t0 and a positive one lowers the end t1; p of 0 runs parallel to
  // that edge, so q alone decides.
  auto cut = [&](double p, double q) {  // keeps p * t <= q
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return false;
      if (r < t1) t1 = r;
    }
    return true;
  };
  if (!cut(-dx, x1 + 1) || !cut(dx, w + 1 - x1) || !cut(-dy, y1 + 1) || !cut(dy, h + 1 - y1)) return;
  const bool xMajor = std::fabs(dx) >= std::fabs(dy);
  // Major coordinate of the two (cut) ends, minor one along the line.
  const double a0 = xMajor ? x1 : y1, da = xMajor ? dx : dy;
  const double b0 = xMajor ? y1 : x1, db = xMajor ? dy : dx;
  const int lenMajor = xMajor ? w : h, lenMinor = xMajor ? h : w;
  // Clamped while still a double, since converting an out-of-range value to int is undefined.
  int i0 = static_cast<int>(std::floor(std::clamp(a0 + t0 * da, -1.0, lenMajor + 1.0)));
  int i1 = static_cast<int>(std::floor(std::clamp(a0 + t1 * da, -1.0, lenMajor + 1.0)));
  if (i0 > i1) std::swap(i0, i1);
  i0 = std::max(i0, 0);
  i1 = std::min(i1, lenMajor - 1);
  const double slope = da == 0 ? 0 : db / da;
  for (int i = i0; i <= i1; ++i) {
    // Sampled at the pixel's centre: from (0, 0) to (10, 5), column 3 gives 0.5 * 3.5 = 1.75, row
    // 1.
    const double m = std::floor(b0 + slope * (i + 0.5 - a0));
    if (m < 0 || m >= lenMinor) continue;
    const int j = static_cast<int>(m);
    if (xMajor) PutPixel(bits, bpl, i, j, argb);
    else PutPixel(bits, bpl, j, i, argb);
  }
}

}  // namespace qm
