#pragma once
// Unit ClipUnit: classifying points and segments against an axis-parallel
// window (xmin < xmax, ymin < ymax) and clipping a segment to it. A point on
// an edge, or within 1e-14 inside it, counts as outside that edge.
#include <cstdint>

namespace qm {

// Outcode bits.
inline constexpr int32_t kClipLeft = 1;
inline constexpr int32_t kClipRight = 2;
inline constexpr int32_t kClipBelow = 4;
inline constexpr int32_t kClipAbove = 8;

int32_t ClipOutCode(double x, double y, double xmin, double ymin, double xmax, double ymax);

// 0 inside, 2 outside.
int32_t ClipPoint(double x, double y, double xmin, double ymin, double xmax, double ymax);

// Clips the segment in place: 0 inside (points unchanged), 1 clipped,
// 2 outside (points unchanged when both lie beyond the same edge; also 2 when
// the clipped piece has shrunk to a point).
int32_t ClipLine(double& x1, double& y1, double& x2, double& y2, double xmin, double ymin,
                 double xmax, double ymax);

// What ClipLine would return, without changing anything.
int32_t ClipLineTest(double x1, double y1, double x2, double y2, double xmin, double ymin,
                     double xmax, double ymax);

}  // namespace qm

using qm::ClipLine;
using qm::ClipLineTest;
using qm::ClipOutCode;
using qm::ClipPoint;
