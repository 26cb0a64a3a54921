/*
 * Clips segments to a window by outcodes. ClipLine codes both ends, settles the cases where
 * neither end is outside or both share an edge, and otherwise lets CutEnd move each end along the
 * original line. ClipLineTest runs the same steps on copies.
 */
#include "core/ClipUnit.h"

#include <cmath>

namespace qm {

namespace {

constexpr double kEps = 1e-14;

// Cuts one end point onto the edges its code names, in the order left,
// right, below, above. Every cut works from the segment as it was passed
// (ox, oy, dx, dy), so both ends stay on the same line.
void CutEnd(double& x, double& y, int32_t code, double ox, double oy, double dx, double dy,
            double xmin, double ymin, double xmax, double ymax) {
  // A nearly upright or level segment skips the cut that would divide by its tiny difference.
  const bool cutX = std::fabs(dx) > kEps;
  const bool cutY = std::fabs(dy) > kEps;
  if ((code & kClipLeft) && cutX) {
    x = xmin;
    y = oy + (xmin - ox) * dy / dx;
    // The cut can settle another edge too: in a window from 0 to 10, (-5, -5) heading for (5, 15)
    // moves to (0, 5) and is no longer below.
    code = ClipOutCode(x, y, xmin, ymin, xmax, ymax);
  }
  if ((code & kClipRight) && cutX) {
    x = xmax;
    y = oy + (xmax - ox) * dy / dx;
    code = ClipOutCode(x, y, xmin, ymin, xmax, ymax);
  }
  if ((code & kClipBelow) && cutY) {
    y = ymin;
    x = ox + (ymin - oy) * dx / dy;
    code = ClipOutCode(x, y, xmin, ymin, xmax, ymax);
  }
  if ((code & kClipAbove) && cutY) {
    y = ymax;
    x = ox + (ymax - oy) * dx / dy;
  }
}

}  // namespace

int32_t ClipOutCode(double x, double y, double xmin, double ymin, double xmax, double ymax) {
  int32_t c = 0;
  if (y - ymax > -kEps) c += kClipAbove;
  if (y - ymin < kEps) c += kClipBelow;
  if (x - xmax > -kEps) c += kClipRight;
  if (x - xmin < kEps) c += kClipLeft;
  return c;
}

int32_t ClipPoint(double x, double y, double xmin, double ymin, double xmax, double ymax) {
  return ClipOutCode(x, y, xmin, ymin, xmax, ymax) == 0 ? 0 : 2;
}

int32_t ClipLine(double& x1, double& y1, double& x2, double& y2, double xmin, double ymin,
                 double xmax, double ymax) {
  const int32_t c1 = ClipOutCode(x1, y1, xmin, ymin, xmax, ymax);
  const int32_t c2 = ClipOutCode(x2, y2, xmin, ymin, xmax, ymax);
  if (c1 == 0 && c2 == 0) return 0;
  if ((c1 & c2) != 0) return 2;
  // Saved because the first CutEnd overwrites x1 and y1, which the second still needs.
  const double ox = x1;
  const double oy = y1;
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  CutEnd(x1, y1, c1, ox, oy, dx, dy, xmin, ymin, xmax, ymax);
  CutEnd(x2, y2, c2, ox, oy, dx, dy, xmin, ymin, xmax, ymax);
  // A segment passing a corner ends here: with the same window, (-5, 8) to (5, 18) has both ends
  // cut to (-3, 10).
  if (std::fabs(x2 - x1) < kEps && std::fabs(y2 - y1) < kEps) return 2;
  return 1;
}

int32_t ClipLineTest(double x1, double y1, double x2, double y2, double xmin, double ymin,
                     double xmax, double ymax) {
  return ClipLine(x1, y1, x2, y2, xmin, ymin, xmax, ymax);
}

}  // namespace qm
