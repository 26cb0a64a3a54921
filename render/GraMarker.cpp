// Point markers.
#include <cmath>

#include "core/UnitGraAtt.h"
#include "render/GraUnit2.h"

namespace qm {

namespace {
// 1 when no stroke was drawn; else 2 when the first became a dot, else 0.
int32_t CombineStrokes(std::initializer_list<int32_t> res) {
  // Only kGLDrawn counts as drawn: two strokes that both shrank to dots give kGLOutside, while a
  // dot followed by a drawn stroke gives kGLDot. An empty list leaves drawn false and returns
  // before its first element is read.
  bool drawn = false;
  for (int32_t r : res) drawn = drawn || r == kGLDrawn;
  if (!drawn) return kGLOutside;
  return *res.begin() == kGLDot ? kGLDot : kGLDrawn;
}

double Rad(double deg) { return deg * (3.14159265358979323846 / 180.0); }
}  // namespace

int32_t TGraph2::GLTenMarker(double x, double y, int32_t kf, int32_t pc, double a, double ba,
                             int32_t lay, int32_t col, int32_t wd, uint32_t dcol) {
  if (!AllFinite(x, y, a, ba) || !ViewOk()) return kGLOutside;
  // With kf 1 the codes in pc, the angle and ba play no part: the marker is a circle of 3 pixels
  // radius at any zoom, as dividing by gViewScale undoes the scale. At a scale of 0 the radius is
  // infinite and GLEllipse returns kGLOutside.
  if (kf == 1) {
    GLPenSet(lay, col, 1, 0.0, dcol);
    return GLEllipse(x, y, 3 / gViewScale, 1.0, 0.0);
  }
  const double colWid = gJwAttr ? gJwAttr->GetAttrColwid(col) : 0.0;
  // wd counts hundredths, so 25 gives a width of 0.25; 0 takes the width the table holds for the
  // colour.
  const double w = wd != 0 ? wd * 0.01 : colWid;
  GLPenSet(lay, col, 1, w, dcol);
  const double s = ba <= 1e-8 ? 1.0 : ba;
  const double ca = std::cos(a), sn = std::sin(a);

  // Marker units to world.
  auto wx = [&](double u, double v) { return x + (ca * s * u - sn * s * v); };
  // With a at 90 degrees and s at 2, the marker point (1, 0) lands at (x, y + 2).
  auto wy = [&](double u, double v) { return y + (sn * s * u + ca * s * v); };
  auto line = [&](double u1, double v1, double u2, double v2) {
    return GLLine(wx(u1, v1), wy(u1, v1), wx(u2, v2), wy(u2, v2));
  };
  // A chord between two angles on a circle round the marker point. Angles 180 degrees apart give a
  // diameter: polar(2.5, 45, 225) is a stroke 5 marker units long.
  auto polar = [&](double r, double deg1, double deg2) {
    return line(r * std::cos(Rad(deg1)), r * std::sin(Rad(deg1)), r * std::cos(Rad(deg2)),
                r * std::sin(Rad(deg2)));
  };
  // Fills after an outline: 0 none, 1 in the background colour (the fill
  // then set back to the stroke colour), 2 in the pen's colour.
  auto fillWith = [&](int fill, auto draw) {
    if (fill == 1) {
      C->SetFillColor(gJwAttr ? gJwAttr->GetBackColor() : 0xFFFFFFFFu);
      draw();
      C->SetFillColor(C->Stroke().color);
    } else if (fill == 2) {
      draw();
    }
  };
  // Outline of a closed marker polygon, then the same points filled.
  auto polygon = [&](std::initializer_list<TDPoint> pts, int fill) {
    ClearWorldPnt();
    for (const TDPoint& p : pts) gWorldPnt.push_back({wx(p.X, p.Y), wy(p.X, p.Y)});
    gWorldPntN = static_cast<int32_t>(gWorldPnt.size());
    // GLPolyline leaves gWorldPnt filled, so GLSolid can fill the same points. The caller gets the
    // outline's result, whatever the fill returned.
    const int32_t res = GLPolyline();
    fillWith(fill, [&] { GLSolid(); });
    ClearWorldPnt();
    return res;
  };
  const double k = 1.25 * s;  // radius of the small circles
  auto circle = [&](int fill) {
    const int32_t res = GLEllipse(x, y, k, 1.0, 0.0);
    fillWith(fill, [&] { GLSolidCircle(x, y, k); });
    return res;
  };
  const std::initializer_list<TDPoint> arrow = {{0, 0}, {-7.5, 1.25}, {-7.5, -1.25}, {0, 0}};
  const std::initializer_list<TDPoint> square = {
      {-1.25, -1.25}, {1.25, -1.25}, {1.25, 1.25}, {-1.25, 1.25}, {-1.25, -1.25}};

  switch (pc) {
    case 0: {
      // Half the pen width plus a margin from the table; ba does not scale this dot.
      const double r = w / 2 + (gJwAttr ? gJwAttr->GetAttrColten(col) : 0.1);
      GLPenSet(lay, col, 1, 0.0, dcol);
      if (r * gViewScale > 2) return GLSolidCircle(x, y, r);
      // At least 2 pixels: a disc of that radius, which the solid circle
      // would turn into a single pixel.
      ClearWorldPnt();
      AppendEllipse(x, y, 2 / gViewScale, 1.0, 0.0, 0.0, kStep5Deg, 73, nullptr);
      const int32_t res = GLSolid();
      ClearWorldPnt();
      return res;
    }
    case 1: return polygon(arrow, 1);
    case 2: return polygon(square, 1);
    case 3: return circle(1);
    case 4:
    case -2: return circle(0);
    case 5: return polygon(square, 2);
    case 6: return polygon(arrow, 2);
    case 8: {
      const double rr = 1.25 * std::sqrt(2.0);
      const double h = 3.14159265358979323846 / 2;
      // The arcs meet at the marker point: the first runs from (rr, rr) to (0, 0), the second from
      // (-rr, -rr) to (0, 0), in marker units. Together they make an S-shaped curve, and passing a
      // turns both with the marker.
      const int32_t r1 = GLEllipseArc(wx(rr, 0), wy(rr, 0), rr * s, 1.0, a, h, h);
      const int32_t r2 = GLEllipseArc(wx(-rr, 0), wy(-rr, 0), rr * s, 1.0, a, 3 * h, h);
      return CombineStrokes({r1, r2});
    }
    case 9: {
      const int32_t r1 = line(0, 0, -7.5, 1.25);
      const int32_t r2 = line(0, 0, -7.5, -1.25);
      return CombineStrokes({r1, r2});
    }
    case 10: return polar(2.5, 45, 225);
    case 11: return polygon(arrow, 0);
    case -1: {
      const int32_t r1 = line(0, 1.25, 0, -1.25);
      const int32_t r2 = polar(1.25, 30, 210);
      const int32_t r3 = polar(1.25, 150, 330);
      return CombineStrokes({r1, r2, r3});
    }
    case -3: {
      double r = s * colWid;
      // At least one pixel. GLSolidCircle still turns a radius of up to 2 pixels into a single
      // dot, so small ones report kGLDot.
      if (r * gViewScale < 1) r = 1 / gViewScale;
      GLPenSet(lay, col, 1, colWid, dcol);
      return GLSolidCircle(x, y, r);
    }
    case -4: {
      const int32_t r1 = line(0, 1.25, 0, -1.25);
      const int32_t r2 = line(-1.25, 0, 1.25, 0);
      return CombineStrokes({r1, r2});
    }
    case -5: {
      const int32_t r1 = line(-1.25, -1.25, 1.25, -1.25);
      const int32_t r2 = line(1.25, -1.25, 1.25, 1.25);
      const int32_t r3 = line(1.25, 1.25, -1.25, 1.25);
      const int32_t r4 = line(-1.25, 1.25, -1.25, -1.25);
      return CombineStrokes({r1, r2, r3, r4});
    }
    case -6: {
      // A radius of 5/3 makes the triangle 1.5 * 5/3 = 2.5 units high, the same height as the
      // square of code -5.
      const double t = 5.0 / 3.0;
      const int32_t r1 = polar(t, 90, 210);
      const int32_t r2 = polar(t, 210, 330);
      const int32_t r3 = polar(t, 330, 90);
      return CombineStrokes({r1, r2, r3});
    }
    case -7: {
      const int32_t r1 = polar(1.25, 45, 225);
      const int32_t r2 = polar(1.25, 135, 315);
      return CombineStrokes({r1, r2});
    }
    default: return circle(2);  // 7 and every unknown code: a disc
  }
}

}  // namespace qm
