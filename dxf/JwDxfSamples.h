#pragma once
// The points of a JWW entity that widen a paper-space viewport box, shared
// by the conversion (each entity shifted by its list's offset) and by the
// block-tree extents (a definition's entities as they are).
#include <cmath>
#include <numbers>

#include "core/Func_2.h"
#include "core/JwwListView.h"
#include "core/jwwtype.h"

namespace jwdxf {

constexpr double kPi = std::numbers::pi;
inline double Deg(double rad) { return rad * 180.0 / kPi; }
inline double Rad(double deg) { return deg * kPi / 180.0; }

struct Pt {
  double x = 0, y = 0;
};

// A list's offset added to every coordinate, or none at all: the two
// callers' sums stay what they were.
struct Shift {
  double ox = 0, oy = 0;
  double X(double x) const { return x + ox; }
  double Y(double y) const { return y + oy; }
};
struct NoShift {
  double X(double x) const { return x; }
  double Y(double y) const { return y; }
};

// The 33 points of an arc that widen a viewport box (degrees in).
template <class F>
void ArcSamples(double cx, double cy, double r, double f, double tilt, double start, double sweep, F&& add) {
  const double s = std::fabs(sweep) <= 1e-10 ? 360.0 / 32 : sweep / 32;
  for (int i = 0; i <= 32; ++i) {
    double x, y;
    EllipsePoint(cx, cy, r, f, Rad(tilt), Rad(start + i * s), x, y);
    add(x, y);
  }
}

// Arc values of an arc record: start, sweep and tilt in normalised degrees,
// flatness snapped to 1, a negative sweep turned round.
struct ArcVals {
  double f, start, sweep, tilt;
};
inline ArcVals ArcOf(double flat, double radStart, double radSweep, double radTilt) {
  ArcVals a;
  a.start = NormDeg360(Deg(radStart));
  a.sweep = NormDeg360(Deg(radSweep));
  a.tilt = NormDeg360(Deg(radTilt));
  a.f = std::fabs(flat - 1.0) <= 1e-12 ? 1.0 : flat;
  if (radSweep < 0) {
    a.start = NormDeg360(Deg(radStart + radSweep));
    a.sweep = NormDeg360(Deg(-radSweep));
  }
  return a;
}
inline ArcVals ArcOf(const TEntJwwEnko& r) {
  return ArcOf(r.dHenpeiRitsu, r.radKaishiKaku, r.radEnkoKaku, r.radKatamukiKaku);
}

template <class S, class F>
void LineSamples(const TEntJwwLine& r, const S& sh, F&& add) {
  add(sh.X(r.start_x), sh.Y(r.start_y));
  add(sh.X(r.end_x), sh.Y(r.end_y));
}

template <class S, class F>
void ArcSamples(const TEntJwwEnko& r, const ArcVals& a, const S& sh, F&& add) {
  ArcSamples(sh.X(r.start_x), sh.Y(r.start_y), r.dHankei, a.f, a.tilt, a.start, a.sweep, add);
}

// A text's base line s-e, its angle, the unit normal u and the height h
// along it.
struct TextBox {
  Pt s, e;
  double a, ux, uy, hx, hy;
};
template <class S>
TextBox TextBoxOf(const TEntJwwMoji& r, const S& sh) {
  TextBox b;
  b.s = {sh.X(r.start_x), sh.Y(r.start_y)};
  b.e = {sh.X(r.end_x), sh.Y(r.end_y)};
  b.a = GetAngle(b.e.x - b.s.x, b.e.y - b.s.y);
  b.ux = std::cos(b.a + kPi / 2);
  b.uy = std::sin(b.a + kPi / 2);
  b.hx = b.ux * r.dSizeY;
  b.hy = b.uy * r.dSizeY;
  return b;
}
template <class F>
void TextSamples(const TextBox& b, F&& add) {
  add(b.s.x, b.s.y);
  add(b.e.x, b.e.y);
  add(b.e.x + b.hx, b.e.y + b.hy);
  add(b.s.x + b.hx, b.s.y + b.hy);
}

// A straight solid (style below 101) as the line, triangle or quadrilateral
// its corners make: 2, 3 or 4 corners.
inline int SolidCorners(const TEntJwwSolid& r) {
  const Pt P1{r.start_x, r.start_y}, P2{r.end_x, r.end_y}, P3{r.DPoint2_x, r.DPoint2_y}, P4{r.DPoint3_x, r.DPoint3_y};
  auto same = [](Pt a, Pt b) { return SamePointE12(a.x, a.y, b.x, b.y); };
  return ((same(P3, P1) || same(P3, P2)) && (same(P4, P1) || same(P4, P2))) ? 2
         : (same(P4, P1) || same(P4, P2) || same(P4, P3))                 ? 3
                                                                          : 4;
}
template <class S, class F>
void SolidSamples(const TEntJwwSolid& r, int corners, const S& sh, F&& add) {
  add(sh.X(r.start_x), sh.Y(r.start_y));
  add(sh.X(r.end_x), sh.Y(r.end_y));
  if (corners >= 3) add(sh.X(r.DPoint2_x), sh.Y(r.DPoint2_y));
  if (corners == 4) add(sh.X(r.DPoint3_x), sh.Y(r.DPoint3_y));
}

}  // namespace jwdxf
