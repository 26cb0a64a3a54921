// The Zelk renderer: pens, dash patterns walked with a carried phase,
// patterned arcs and polylines, Bezier curves and scaled point arrays.
#include "render/GraUnit.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "core/ClipUnit.h"
#include "core/JwwListView.h"
#include "render/DrawBudget.h"

namespace qm {

namespace {
// No walk of a pattern takes more pieces than this; the rest of the segment
// is then drawn plain. The view window bounds a walk long before it.
constexpr int32_t kMaxPieces = 1 << 20;
// Steps per Bezier segment are kept to this many.
constexpr int32_t kMaxBezierSteps = 1000;

double Dist(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }
}  // namespace

TGraph::TGraph(TCanvas* Ca) : TGraphBase(Ca, ZelkTextRules()) {}

TGraph::~TGraph() = default;

// ---------------------------------------------------------------- pens

void TGraph::GPenSetColor(uint32_t col) {
  C->SetStrokeColor(col);
  C->SetFillColor(col);
  br0->color = col;
}

void TGraph::GPenSetWidth(uint32_t wid) {
  TStrokeStyle s = C->Stroke();
  s.thickness = static_cast<float>(wid);
  C->SetStroke(s);
}

void TGraph::GLPenSetLtypePat(int32_t sg, std::span<const double> pa) {
  LtypPatN = std::min(static_cast<int32_t>(UsedCount(pa.size(), sg)), kPatMax);
  LtypPatP = 0;
  for (int32_t i = 0; i < LtypPatN; ++i) {
    const double v = std::fabs(pa[static_cast<size_t>(i)]);
    LtypPatP += v;
    LtypPat[i] = (i % 2 == 1) ? -v : v;
  }
}

void TGraph::GLSetDT() {
  LastSeg = 0;
  LastLen = 0;
}

bool TGraph::PatternWalkable() const {
  return LtypPatN > 0 && LtypPatN <= kPatMax && LtypPatP > 1e-10 && std::isfinite(LtypPatP);
}

bool TGraph::PatternUsable() const {
  if (!PatternWalkable()) return false;
  if (!(LtypPatP * gViewScale > 2)) return false;
  double gap = 0;
  for (int32_t i = 0; i < LtypPatN; ++i)
    if (LtypPat[i] < 0) gap = std::max(gap, -LtypPat[i]);
  return gap * gViewScale >= 1;
}

void TGraph::GLPassLtypPat(double l) {
  if (!PatternWalkable()) return;
  if (!(l > 1e-10) || !std::isfinite(l)) return;
  if (LastSeg < 0 || LastSeg >= LtypPatN) {
    LastSeg = 0;
    LastLen = 0;
  }
  double c = std::fmod(l, LtypPatP) + LastLen;
  int32_t k = LastSeg;
  // Less than two periods are left to walk; rounding aside, one round and a
  // bit finds the element.
  for (int32_t step = 0; step <= 2 * LtypPatN; ++step) {
    const double e = std::fabs(LtypPat[k]);
    if (e >= c) {
      LastSeg = k;
      LastLen = c;
      return;
    }
    c -= e;
    k = k + 1 < LtypPatN ? k + 1 : 0;
  }
  LastSeg = k;
  LastLen = 0;
}

int32_t TGraph::GLLine4(double x1, double y1, double x2, double y2) {
  if (!AllFinite(x1, y1, x2, y2) || !ViewOk()) return kGLOutside;
  // A pattern with no length to walk is drawn plain.
  if (!PatternWalkable()) return GLLine(x1, y1, x2, y2);
  double cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
  if (ClipLine(cx1, cy1, cx2, cy2, gViewMinX, gViewMinY, gViewMaxX, gViewMaxY) == 2) {
    GLPassLtypPat(Dist(x1, y1, x2, y2));
    return kGLOutside;
  }
  // What the view cut off counts for the phase, so that the dashes stay
  // where the whole line puts them.
  GLPassLtypPat(Dist(x1, y1, cx1, cy1));
  const double cutEnd = Dist(cx2, cy2, x2, y2);
  double sx1, sy1, sx2, sy2;
  GLTransPt(cx1, cy1, sx1, sy1);
  GLTransPt(cx2, cy2, sx2, sy2);
  const double len = Dist(cx1, cy1, cx2, cy2);
  if (std::fabs(sx2 - sx1) + std::fabs(sy2 - sy1) <= 2 || !(len > 0)) {
    GLPassLtypPat(len + cutEnd);
    GTen(sx1, sy1);
    return kGLDot;
  }
  int32_t k = LastSeg;
  double used = LastLen;
  if (k < 0 || k >= LtypPatN) {
    k = 0;
    used = 0;
  }
  const double ux = (cx2 - cx1) / len, uy = (cy2 - cy1) / len;
  double ax = cx1, ay = cy1;
  // Every piece is walked work, drawn or not. Dashes and gaps take turns
  // here: there are no runs of gaps to join.
  uint64_t walked = 0;
  const bool whole = WalkDashes(LtypPat, LtypPatN, nullptr, k, used, len, kMaxPieces, walked,
                                [&](double e, double piece, bool) {
    const double mx = ax + piece * ux, my = ay + piece * uy;
    // A dash already used up draws nothing; a dash of length 0 is a dot.
    if (!(e < 0) && (piece > 0 || e == 0)) GLLine(ax, ay, mx, my);
    ax = mx;
    ay = my;
  });
  C->AddWork(TCanvas::OffWork::DashPiece, static_cast<double>(walked));
  if (!whole) GLLine(ax, ay, cx2, cy2);
  LastSeg = k;
  LastLen = used;
  GLPassLtypPat(cutEnd);
  return kGLDrawn;
}

int32_t TGraph::GLLine3(double x1, double y1, double x2, double y2) {
  return PatternUsable() ? GLLine4(x1, y1, x2, y2) : GLLine(x1, y1, x2, y2);
}

int32_t TGraph::GLLine2(double x1, double y1, double x2, double y2) {
  if (!AllFinite(x1, y1, x2, y2)) return kGLOutside;
  const double len = Dist(x1, y1, x2, y2);
  if (!PatternUsable() || !(len > 1)) return GLLine(x1, y1, x2, y2);
  const double ux = (x2 - x1) / len, uy = (y2 - y1) / len;
  const double ax = x1 + 0.5 * ux, ay = y1 + 0.5 * uy;
  const double bx = x2 - 0.5 * ux, by = y2 - 0.5 * uy;
  const int32_t r[3] = {GLLine(x1, y1, ax, ay), GLLine4(ax, ay, bx, by), GLLine(bx, by, x2, y2)};
  if (std::find(std::begin(r), std::end(r), kGLDrawn) != std::end(r)) return kGLDrawn;
  return std::find(std::begin(r), std::end(r), kGLDot) != std::end(r) ? kGLDot : kGLOutside;
}

int32_t TGraph::GLEllipseArc2(double cx, double cy, double r, double h, double a, double sa, double da) {
  if (!AllFinite(cx, cy, r, h, a, sa, da) || !ViewOk()) return kGLOutside;
  if (!PatternUsable()) return GLEllipseArc(cx, cy, r, h, a, sa, da);
  da = OneTurnAtMost(da);
  double len = std::fabs(r * da);
  if (h > 1) len *= h;
  const double px = len * gViewScale;
  if (!std::isfinite(px)) return kGLOutside;
  TEllipseWalk walk(cx, cy, r, h, a, sa, 0, nullptr);
  if (px <= 2) {
    double x, y;
    walk.Next(x, y);
    DotIfInside(x, y);
    return kGLDot;
  }
  // The phase runs on from chord to chord.
  const int32_t n = ChordCount(px);
  C->AddWork(TCanvas::OffWork::PatternedCurve, 1);
  C->AddWork(TCanvas::OffWork::Chord, n);
  return AlongChords(cx, cy, r, h, a, sa, da, n, nullptr,
                     [this](double x1, double y1, double x2, double y2) { return GLLine4(x1, y1, x2, y2); });
}

int32_t TGraph::GLEllipse2(double cx, double cy, double r, double h, double a) {
  return GLEllipseArc2(cx, cy, r, h, a, 0, 2 * std::numbers::pi);
}

int32_t TGraph::GLPolyline2() {
  if (gWorldPntN < 2 || gWorldPnt.size() < 2) return kGLNothing;
  const int32_t n = static_cast<int32_t>(UsedCount(gWorldPnt.size(), gWorldPntN));
  const int32_t m = JudgeWorld(n);
  if (m != kGLDrawn) return m;
  for (int32_t i = 1; i < n; ++i) {
    // One polyline can hold as many segments as its file has room for.
    if (Budget && Budget->Over()) {
      stopped_ = true;
      break;
    }
    GLLine3(gWorldPnt[i - 1].X, gWorldPnt[i - 1].Y, gWorldPnt[i].X, gWorldPnt[i].Y);
  }
  return kGLDrawn;
}

// ---------------------------------------------------------------- curves

void TGraph::TransBezierSub(double& xp, double& yp, double t, double x1, double x2, double x3, double x4,
                            double y1, double y2, double y3, double y4) {
  const double u = 1 - t;
  const double w1 = u * u * u, w2 = 3 * t * u * u, w3 = 3 * t * t * u, w4 = t * t * t;
  xp = w1 * x1 + w2 * x2 + w3 * x3 + w4 * x4;
  yp = w1 * y1 + w2 * y2 + w3 * y3 + w4 * y4;
}

void TGraph::TransBezierToLines(int32_t sp, int32_t num, std::span<const TDPoint> v) {
  ClearWorldPnt();
  num = static_cast<int32_t>(UsedCount(v.size(), num));
  sp = std::clamp(sp, 1, kMaxBezierSteps);
  const int32_t segs = num >= 1 ? (num - 1) / 3 : 0;
  const size_t total = static_cast<size_t>(segs) * static_cast<size_t>(sp + 1) + 1;
  try {
    // Room for what a drawing's curve needs; a larger one grows as it goes.
    gWorldPnt.reserve(std::min<size_t>(total, size_t(1) << 16));
    for (int32_t k = 0; k < segs; ++k) {
      const TDPoint* q = &v[static_cast<size_t>(3 * k)];
      for (int32_t j = 0; j <= sp; ++j) {
        // j / sp rather than a running sum: the segment ends exactly on its
        // last control point, where the next one starts.
        double x, y;
        TransBezierSub(x, y, static_cast<double>(j) / sp, q[0].X, q[1].X, q[2].X, q[3].X, q[0].Y, q[1].Y, q[2].Y,
                       q[3].Y);
        if (!gWorldPnt.empty() && SamePointE12(gWorldPnt.back().X, gWorldPnt.back().Y, x, y)) continue;
        gWorldPnt.push_back({x, y});
      }
    }
  } catch (const std::bad_alloc&) {
    ClearWorldPnt();
    return;
  }
  gWorldPntN = static_cast<int32_t>(gWorldPnt.size());
}

void TGraph::ScaledToWorld(int32_t n, std::span<const TDPoint> p, double sc) {
  n = static_cast<int32_t>(UsedCount(p.size(), n));
  SetWorldPntN(n);
  for (int32_t i = 0; i < n; ++i) gWorldPnt[i] = {p[i].X * sc, p[i].Y * sc};
}

int32_t TGraph::GLBezier(int32_t n, std::span<const TDPoint> p, double sc) {
  n = static_cast<int32_t>(UsedCount(p.size(), n));
  bezierPts_.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) bezierPts_[i] = {p[i].X * sc, p[i].Y * sc};
  TransBezierToLines(10, n, bezierPts_);
  const int32_t r = GLPolyline2();
  ClearWorldPnt();
  return r;
}

int32_t TGraph::GLPolylin(int32_t n, std::span<const TDPoint> p, double sc) {
  ScaledToWorld(n, p, sc);
  const int32_t r = GLPolyline2();
  ClearWorldPnt();
  return r;
}

int32_t TGraph::GLPolygon(int32_t n, std::span<const TDPoint> p, double sc) {
  ScaledToWorld(n, p, sc);
  const int32_t r = GLSolid();
  ClearWorldPnt();
  return r;
}

}  // namespace qm
