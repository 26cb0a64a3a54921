// Pens from the display attribute table, line types, block-transform curves.
#include <cmath>

#include "core/ClipUnit.h"
#include "core/Func_2.h"
#include "core/UnitGraAtt.h"
#include "render/GraUnit2.h"

namespace qm {

namespace {
// No walk of a pattern takes more pieces than this; the rest of the segment
// is then drawn plain. The view window bounds a walk long before it.
constexpr int32_t kMaxPieces = 1 << 20;
}  // namespace

// The pattern a line type draws with: its elements as the table gives
// them (at most 32), their amplitude, and whether it shows at this scale
// (the sum of the elements walked above 2 pixels).
struct TLinePattern {
  double pa[TgraAttribute::kPatternMax];
  int32_t n = 0;
  double amp = 0;
  bool shows = false;
  TGapRuns runs;  // for dash patterns, whose gaps draw nothing
};

static void ReadPattern(int32_t typ, TLinePattern& p) {
  p.n = 0;
  p.shows = false;
  // Without a table, or for a type with no segments, shows stays false and LineDT draws a plain
  // line.
  if (!gJwAttr || gJwAttr->GetAttrTypseg(typ) <= 0) return;
  p.n = gJwAttr->GetAttrTyppat(typ, std::span<double>(p.pa));
  p.amp = gJwAttr->GetAttrTypamp(typ);
  double sum = 0;
  for (int32_t i = 0; i < p.n; ++i) sum += std::fabs(p.pa[i]);
  p.shows = p.n > 0 && std::isfinite(sum) && std::isfinite(p.amp) && sum * gViewScale > 2;
  // Neighbouring gaps are merged for dash patterns only. In an amplitude pattern a negative
  // element is a vertex on the other side of the line, so each has to be walked by itself.
  if (p.shows && std::fabs(p.amp) < 1e-14) p.runs.Build(p.pa, p.n);
}

// ---------------------------------------------------------------- pens

void TGraph2::GLPenSet(int32_t lay, int32_t col, int32_t /*typ*/, double wid) {
  uint32_t c = 0xFF000000u;
  uint32_t px = 1;
  if (gJwAttr) {
    const TgraAttribute& t = *gJwAttr;
    switch (t.GetAttrLayerState(lay)) {
      case 2: c = t.GetGrayColor(); break;
      case 3: c = t.GetBackColor(); break;
      default: c = t.GetAttrColcol(col); break;
    }
    // Comes after the layer state, so the single colour replaces the gray and background colours
    // too.
    if (t.GetAll1ColorState()) c = t.GetAll1Color();
    // Outside display mode the line is 1 pixel wide whatever wid is. In it, a width of 0.25 at a
    // scale of 10 is 2.5 pixels, which rounds to the even 2.
    if (t.GetDisplayMode()) {
      double w = wid * gViewScale;
      if (!(w > 1)) w = 1;  // also NaN
      if (w > 400) w = 400;
      px = static_cast<uint32_t>(RoundTiesEven(w));
    }
  }
  GPenSet(c, 0, px);
}

void TGraph2::GLPenSet(int32_t lay, int32_t col, int32_t typ, double wid, uint32_t dcol) {
  GLPenSet(lay, col, typ, wid);
  if (dcol != 0) {
    C->SetStrokeColor(dcol);
    C->SetFillColor(dcol);
  }
}

// ---------------------------------------------------------------- line types

void TGraph2::GLSetDT() {
  // Forgets where the last pattern stopped, so the next line begins with the first element.
  // Without this, a line of the same layer and type that happens to start at the old end would
  // carry the old pattern on.
  LastLay = -1;
  LastTyp = -1;
  LastX = 0;
  LastY = 0;
  LastLen = 0;
  LastSeg = 0;
}

int32_t TGraph2::GLLineDT(int32_t lay, int32_t typ, double x1, double y1, double x2, double y2) {
  if (!AllFinite(x1, y1, x2, y2) || !ViewOk()) return kGLOutside;
  TLinePattern p;
  ReadPattern(typ, p);
  return LineDT(lay, typ, p, x1, y1, x2, y2);
}

int32_t TGraph2::LineDT(int32_t lay, int32_t typ, const TLinePattern& p, double x1, double y1,
                        double x2, double y2) {
  if (!p.shows || !AllFinite(x1, y1, x2, y2)) return GLLine(x1, y1, x2, y2);
  const bool ampLine = std::fabs(p.amp) >= 1e-14;
  double v = 0;
  if (ampLine) {
    v = std::fabs(p.amp);
  } else {
    // The longest gap decides: under 2 pixels the line is drawn plain, as is a pattern with no
    // gaps, which leaves v at 0. These plain returns leave the saved pattern position untouched.
    for (int32_t i = 0; i < p.n; ++i)
      if (p.pa[i] < 0 && -p.pa[i] > v) v = -p.pa[i];
  }
  if (v * gViewScale < 2) return GLLine(x1, y1, x2, y2);

  // Clipping moves the ends in place, so only the visible part is walked. A line that enters the
  // window starts its pattern at the edge, unless the last one stopped right there.
  if (ClipToView(x1, y1, x2, y2) == 2) return kGLOutside;
  double sx1, sy1, sx2, sy2;
  GLTransPt(x1, y1, sx1, sy1);
  GLTransPt(x2, y2, sx2, sy2);
  // Equal ends stop here as well, so the unit vector below is not divided by a zero length.
  if (std::fabs(sx2 - sx1) + std::fabs(sy2 - sy1) <= 2) {
    GTen(sx1, sy1);
    return kGLDot;
  }

  int32_t k = 0;
  double used = 0;
  // The pattern goes on from the saved position when layer, type and start point agree, so dashes
  // run evenly round the corners of a path.
  if (LastLay == lay && LastTyp == typ && std::fabs(x1 - LastX) <= 1e-14 &&
      std::fabs(y1 - LastY) <= 1e-14) {
    k = LastSeg;
    used = LastLen;
  }
  // The table may now give this type fewer elements than it had when the position was saved.
  if (k < 0 || k >= p.n) {
    k = 0;
    used = 0;
  }

  const double dx = x2 - x1, dy = y2 - y1;
  double remaining = std::sqrt(dx * dx + dy * dy);
  // The direction as a unit vector (cos and sin of its angle).
  const double ux = dx / remaining, uy = dy / remaining;
  // Unit normal to the left of the direction.
  const double nx = -uy, ny = ux;
  double ax = x1, ay = y1;  // base point A
  double bx = x1, by = y1;  // previous vertex B (amplitude lines)

  // Every piece is walked work, drawn or not.
  uint64_t walked = 0;
  const bool whole = WalkDashes(p.pa, p.n, ampLine ? nullptr : &p.runs, k, used, remaining, kMaxPieces, walked,
                                [&](double e, double piece, bool last) {
    const double mx = ax + piece * ux, my = ay + piece * uy;
    if (!ampLine) {
      if (e >= 0) GLLine(ax, ay, mx, my);
    } else {
      double vx = mx, vy = my;
      // The element's sign picks the side. With amplitude 1 along +x, elements 2 and -2 walked in
      // full put vertices at (2, 1) and (4, -1). The last piece stays on the base line, so the
      // zigzag ends at the line's own end.
      if (!last && e > 0) {
        vx += p.amp * nx;
        vy += p.amp * ny;
      } else if (!last && e < 0) {
        vx -= p.amp * nx;
        vy -= p.amp * ny;
      }
      GLLine(bx, by, vx, vy);
      bx = vx;
      by = vy;
    }
    ax = mx;
    ay = my;
  });
  C->AddWork(TCanvas::OffWork::DashPiece, static_cast<double>(walked));
  // The walk stopped at kMaxPieces. An amplitude line goes on from its last vertex, not from the
  // base point, so that no break shows.
  if (!whole) GLLine(ampLine ? bx : ax, ampLine ? by : ay, x2, y2);

  LastLay = lay;
  LastTyp = typ;
  // These are the clipped ends. After a line that left the window, one starting at its true end
  // does not match and begins the pattern afresh.
  LastX = x2;
  LastY = y2;
  LastSeg = k;
  LastLen = used;
  return kGLDrawn;
}

int32_t TGraph2::GLEllipseArcDT(int32_t lay, int32_t typ, double cx, double cy, double r, double h,
                                double a, double sa, double da) {
  if (!AllFinite(cx, cy, r, h, a, sa, da) || !ViewOk()) return kGLOutside;
  TLinePattern p;
  ReadPattern(typ, p);
  if (!p.shows) return GLEllipseArc(cx, cy, r, h, a, sa, da);
  da = OneTurnAtMost(da);
  // An upper estimate of the arc's length. With r 10, h 1 and a quarter turn at a scale of 2 it is
  // 15.7, or 31.4 pixels, which ChordCount turns into 16 chords.
  double len = std::fabs(r * da);
  if (h > 1) len *= h;
  const double px = len * gViewScale;
  if (px <= 2) {
    DotIfInside(cx, cy);
    return kGLDot;
  }
  return ArcChordsDT(lay, typ, p, cx, cy, r, h, a, sa, da, ChordCount(px), nullptr);
}

int32_t TGraph2::ArcChordsDT(int32_t lay, int32_t typ, const TLinePattern& p, double cx, double cy,
                             double r, double h, double a, double sa, double da, int32_t n,
                             const TBlockTrans* bl) {
  C->AddWork(TCanvas::OffWork::Chord, n);
  // The chords share one pattern, and LineDT's saved position carries the dashes from chord to
  // chord. The turn is limited here because GLEllipseArcBLDT passes da on as it came.
  return AlongChords(cx, cy, r, h, a, sa, OneTurnAtMost(da), n, bl, [&](double x1, double y1, double x2, double y2) {
    return LineDT(lay, typ, p, x1, y1, x2, y2);
  });
}

// ---------------------------------------------------------------- block curves

int32_t TGraph2::GLEllipseBL(double cx, double cy, double r, double h, double a, double bx,
                             double by, double b1, double b2, double b3, double b4, double sc) {
  if (!AllFinite(cx, cy, r, h, a, bx, by, b1, b2, b3, b4, sc) || !ViewOk()) return kGLOutside;
  const TBlockTrans bl{.sc = sc, .bx = bx, .by = by, .b1 = b1, .b2 = b2, .b3 = b3, .b4 = b4};
  return EllipseOutline(cx, cy, r, h, a, 0.0, kStep5Deg, &bl);
}

int32_t TGraph2::GLEllipseArcBL(double cx, double cy, double r, double h, double a, double sa,
                                double da, double bx, double by, double b1, double b2, double b3,
                                double b4, double sc) {
  if (!AllFinite(cx, cy, r, h, a, sa, da, bx, by, b1, b2, b3, b4, sc) || !ViewOk()) return kGLOutside;
  const TBlockTrans bl{.sc = sc, .bx = bx, .by = by, .b1 = b1, .b2 = b2, .b3 = b3, .b4 = b4};
  return EllipseOutline(cx, cy, r, h, a, sa, OneTurnAtMost(da) / 72, &bl);
}

int32_t TGraph2::GLSolidArcBL(int32_t sty, double cx, double cy, double r, double h, double a,
                              double sa, double da, double zf, double bx, double by, double b1,
                              double b2, double b3, double b4, double sc) {
  if (!AllFinite(cx, cy, r, h, a, sa, da, zf, bx, by, b1, b2, b3, b4, sc) || !ViewOk()) return kGLOutside;
  const TBlockTrans bl{.sc = sc, .bx = bx, .by = by, .b1 = b1, .b2 = b2, .b3 = b3, .b4 = b4};
  return SolidArcShape(sty, cx, cy, r, h, a, sa, da, zf, &bl);
}

int32_t TGraph2::GLEllipseArcBLDT(int32_t lay, int32_t typ, double cx, double cy, double r, double h,
                                  double a, double sa, double da, double bx, double by, double b1,
                                  double b2, double b3, double b4, double sc) {
  if (!AllFinite(cx, cy, r, h, a, sa, da, bx, by, b1, b2, b3, b4, sc) || !ViewOk()) return kGLOutside;
  TLinePattern p;
  ReadPattern(typ, p);
  if (!p.shows) return GLEllipseArcBL(cx, cy, r, h, a, sa, da, bx, by, b1, b2, b3, b4, sc);
  const TBlockTrans bl{.sc = sc, .bx = bx, .by = by, .b1 = b1, .b2 = b2, .b3 = b3, .b4 = b4};
  double tcx, tcy, tpx, tpy;
  BlockTransPoint(cx, cy, bl, tcx, tcy);
  BlockTransPoint(cx + r * h, cy + r * h, bl, tpx, tpy);
  // The size is judged after the transform, from the centre to a point offset by r * h on both
  // axes. If the transform moves nothing, r 10 and h 1 at a scale of 2 give 28.3 pixels, so 14
  // chords.
  const double px = std::sqrt((tpx - tcx) * (tpx - tcx) + (tpy - tcy) * (tpy - tcy)) * gViewScale;
  if (!std::isfinite(px)) return kGLOutside;
  if (px <= 1) {
    DotIfInside(tcx, tcy);
    return kGLDot;
  }
  return ArcChordsDT(lay, typ, p, cx, cy, r, h, a, sa, da, ChordCount(px), &bl);
}

}  // namespace qm
