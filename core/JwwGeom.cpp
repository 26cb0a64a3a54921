// Extents, paper sizes, font names, and moving or scaling a whole drawing.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "core/Func_2.h"
#include "core/JwwLean.h"
#include "core/JwwUnit.h"
#include "core/JwwListView.h"
#include "core/UnitVal.h"

namespace {

using LD = long double;

constexpr double kPi = 3.14159265358979323846;

// Read-only view of one entity list (the drawing's or a definition's).
struct ListView {
  const TEntJwwLine* line; size_t lineN;
  const TEntJwwEnko* enko; size_t enkoN;
  const TEntJwwTen* ten; size_t tenN;
  const TEntJwwMoji* moji; size_t mojiN;
  const TEntJwwSunpo* sunpo; size_t sunpoN;
  const TEntJwwSolid* solid; size_t solidN;
};

ListView ViewOf(const TEntJwwBlockDef& d) {
  return {d.mLine.data(), UsedCount(d.mLine.size(), d.mLineN),   d.mEnko.data(),  UsedCount(d.mEnko.size(), d.mEnkoN),
          d.mTen.data(),  UsedCount(d.mTen.size(), d.mTenN),     d.mMoji.data(),  UsedCount(d.mMoji.size(), d.mMojiN),
          d.mSunpo.data(), UsedCount(d.mSunpo.size(), d.mSunpoN), d.mSolid.data(), UsedCount(d.mSolid.size(), d.mSolidN)};
}

bool IsImageText(const std::u16string& s) { return s.size() >= 4 && s.compare(0, 4, u"^@BM") == 0; }

// The tilt of one ellipse, its sine and cosine taken once for all its points.
struct Tilt {
  LD c, s;
  explicit Tilt(double w) : c(std::cos(static_cast<LD>(w))), s(std::sin(static_cast<LD>(w))) {}
};

template <class Add>
void EllipsePt(Add& add, double cx, double cy, double r, double f, const Tilt& w, double t) {
  const double u = r * std::cos(t), v = r * f * std::sin(t);
  // The sums of a rotation about (0, 0), in the order RotPointX/Y take them.
  const double o = 0;
  const double rx = static_cast<double>(o + w.c * (static_cast<LD>(u) - o) - w.s * (static_cast<LD>(v) - o));
  const double ry = static_cast<double>(o + w.s * (static_cast<LD>(u) - o) + w.c * (static_cast<LD>(v) - o));
  add(cx + rx, cy + ry);
}

template <class Add>
void ArcPts(Add& add, double cx, double cy, double r, double f, double w, double a, double step) {
  const Tilt tilt(w);
  for (int k = 0; k <= 72; ++k) EllipsePt(add, cx, cy, r, f, tilt, a + k * step);
}

// Half-width of a box about an ellipse's centre that holds every point
// EllipsePt gives for it, whatever the tilt and the angle.
double EllipseReach(double r, double f) { return (std::fabs(r) + std::fabs(r * f)) * (1 + 1e-12); }

// Every extent point of one list's lines, arcs, points, texts, dimensions and
// solids. inside(cx, cy, h) tells that every point within h of (cx, cy)
// would leave the extents as they are; an ellipse's points are then not
// computed.
template <class Add, class Inside>
void AddListPoints(const ListView& L, Add add, Inside inside) {
  for (size_t i = 0; i < L.lineN; ++i) {
    add(L.line[i].start_x, L.line[i].start_y);
    add(L.line[i].end_x, L.line[i].end_y);
  }
  for (size_t i = 0; i < L.enkoN; ++i) {
    const TEntJwwEnko& e = L.enko[i];
    if (inside(e.start_x, e.start_y, EllipseReach(e.dHankei, e.dHenpeiRitsu))) continue;
    if (e.bZenEnFlg != 0) {
      const Tilt tilt(e.radKatamukiKaku);
      for (int q = 0; q < 4; ++q) EllipsePt(add, e.start_x, e.start_y, e.dHankei, e.dHenpeiRitsu, tilt, q * (kPi / 2));
    } else {
      ArcPts(add, e.start_x, e.start_y, e.dHankei, e.dHenpeiRitsu, e.radKatamukiKaku, e.radKaishiKaku,
             e.radEnkoKaku / 72);
    }
  }
  for (size_t i = 0; i < L.tenN; ++i) add(L.ten[i].start_x, L.ten[i].start_y);
  for (size_t i = 0; i < L.mojiN; ++i) {
    const TEntJwwMoji& m = L.moji[i];
    if (qm::SamePointE12(m.start_x, m.start_y, m.end_x, m.end_y)) continue;
    add(m.start_x, m.start_y);
    add(m.end_x, m.end_y);
    if (IsImageText(m.str)) {
      std::u16string name;
      double w = 0, h = 0, drx = 0, dry = 0, drr = 0, dan = 0;
      int32_t i1 = 0, i2 = 0, i3 = 0;
      qm::ParseImageMoji(m.str, name, w, h, drx, dry, drr, dan, i1, i2, i3);
      add(m.start_x + w, m.start_y + h);
    }
  }
  for (size_t i = 0; i < L.sunpoN; ++i) {
    const TEntJwwSunpo& s = L.sunpo[i];
    add(s.Sen.start_x, s.Sen.start_y);
    add(s.Sen.end_x, s.Sen.end_y);
    add(s.Moji.start_x, s.Moji.start_y);
    add(s.Moji.end_x, s.Moji.end_y);
    if (s.bSxfMode != 0) {
      add(s.Ho1.start_x, s.Ho1.start_y);
      add(s.Ho1.end_x, s.Ho1.end_y);
      add(s.Ho2.start_x, s.Ho2.start_y);
      add(s.Ho2.end_x, s.Ho2.end_y);
    }
  }
  for (size_t i = 0; i < L.solidN; ++i) {
    const TEntJwwSolid& s = L.solid[i];
    const int style = s.att.nPenStyle;
    if (style <= 100) {
      add(s.start_x, s.start_y);
      add(s.end_x, s.end_y);
      add(s.DPoint2_x, s.DPoint2_y);
      add(s.DPoint3_x, s.DPoint3_y);
      continue;
    }
    const double cx = s.start_x, cy = s.start_y, r = s.end_x, f = s.end_y, w = s.DPoint2_x;
    const double a = s.DPoint2_y, span = s.DPoint3_x, c = s.DPoint3_y;
    if (style == 101 && std::fabs(c) <= 1e-12) {
      add(cx, cy);
    } else if (style == 101 && std::fabs(c + 1) <= 1e-12) {
      double sx, sy, ex, ey, tx, ty;
      qm::EllipseArcPoints(cx, cy, r, f, a, span, w, sx, sy, ex, ey, tx, ty);
      add(tx, ty);
    }
    if (inside(cx, cy, EllipseReach(r, f))) continue;
    double step = span / 72;
    if ((style == 101 || style == 111) && std::fabs(c - 100) <= 1e-12) step = kPi / 36;
    ArcPts(add, cx, cy, r, f, w, a, step);
  }
}

// A definition's extent points reduced to those that can be extreme under a
// placement: the convex hull for a finite transform, and one point of each
// sign pattern for a transform with an infinity, where only signs decide.
// Nodes then cost the hull, not the whole definition.
struct HullPoints {
  std::vector<double> x, y;        // hull, counter-clockwise
  std::vector<double> edgeAngle;   // pseudo-angle of edge i -> i + 1, non-decreasing
  std::vector<double> sx, sy;      // sign representatives
  bool anyPoint = false;           // any point at all, accepted or not
  bool empty() const { return x.empty(); }
};

bool Accepted(double x, double y) { return x >= -5e11 && x <= 5e11 && y >= -5e11 && y <= 5e11; }

int SignClass(double v) { return v < 0 ? 0 : (v > 0 ? 2 : 1); }

// A number that grows with the angle of (x, y) from just above -pi to pi,
// through (-2, 2]: the order of angles without their trigonometry.
double PseudoAngle(double x, double y) {
  // The wider range of long double keeps the sum of huge parts finite.
  const double p = static_cast<double>(x / (std::fabs(static_cast<LD>(x)) + std::fabs(y)));
  return y < 0 ? p - 1 : 1 - p;
}
constexpr double kPseudoTurn = 4;

LD Cross(double ox, double oy, double ax, double ay, double bx, double by) {
  return (static_cast<LD>(ax) - ox) * (static_cast<LD>(by) - oy) - (static_cast<LD>(ay) - oy) * (static_cast<LD>(bx) - ox);
}

HullPoints MakeHull(const TEntJwwBlockDef& def) {
  struct P {
    double x, y;
  };
  std::vector<P> pts;
  HullPoints h;
  bool seen[9] = {};
  auto never = [](double, double, double) { return false; };
  AddListPoints(ViewOf(def), [&](double x, double y) {
    h.anyPoint = true;
    if (!Accepted(x, y)) return;
    pts.push_back({x, y});
    const int c = SignClass(x) * 3 + SignClass(y);
    if (!seen[c]) {
      seen[c] = true;
      h.sx.push_back(x);
      h.sy.push_back(y);
    }
  }, never);
  if (pts.empty()) return h;
  std::sort(pts.begin(), pts.end(), [](const P& a, const P& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  pts.erase(std::unique(pts.begin(), pts.end(), [](const P& a, const P& b) { return a.x == b.x && a.y == b.y; }),
            pts.end());
  // Monotone chain; collinear points are dropped, they are never extreme alone.
  std::vector<P> hull(2 * pts.size());
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 2].x, hull[k - 2].y, hull[k - 1].x, hull[k - 1].y, pts[i].x, pts[i].y) <= 0) --k;
    hull[k++] = pts[i];
  }
  for (size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && Cross(hull[k - 2].x, hull[k - 2].y, hull[k - 1].x, hull[k - 1].y, pts[i].x, pts[i].y) <= 0) --k;
    hull[k++] = pts[i];
  }
  if (pts.size() > 1) --k;  // the last point is the first
  hull.resize(std::max<size_t>(k, 1));
  for (const P& p : hull) {
    h.x.push_back(p.x);
    h.y.push_back(p.y);
  }
  const size_t n = h.x.size();
  if (n > 2) {
    h.edgeAngle.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const size_t j = (i + 1) % n;
      double a = PseudoAngle(h.x[j] - h.x[i], h.y[j] - h.y[i]);
      if (i > 0) {
        while (a < h.edgeAngle[i - 1] - kPseudoTurn / 2) a += kPseudoTurn;
        a = std::max(a, h.edgeAngle[i - 1]);  // rounding never makes the turn go back
      }
      h.edgeAngle[i] = a;
    }
  }
  return h;
}

// One coordinate of a placed point, the sum in the order ExtentAddTrans takes it.
inline double Placed(double x, double y, double o, double a, double b) {
  return static_cast<double>(static_cast<LD>(x) * a + o + static_cast<LD>(y) * b);
}

struct Range {
  double lo, hi;
  void add(double v) {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
};

// The bounds ExtentAdd and ExtentAddTrans keep after every point they are given.
void ClampExtents(double& x0, double& y0, double& x1, double& y1) {
  if (x0 < -1e8) x0 = -1e8;
  if (y0 < -1e8) y0 = -1e8;
  if (x1 > 1e8) x1 = 1e8;
  if (y1 > 1e8) y1 = 1e8;
}

// Hull vertex farthest in direction (a, b): the start of the first edge
// turned past the direction's normal.
size_t SupportIndex(const HullPoints& h, double a, double b) {
  const double base = h.edgeAngle.front();
  double phi = PseudoAngle(-b, a);  // the direction turned by a right angle
  if (std::isnan(phi)) return 0;    // no direction: every point lands alike
  while (phi < base) phi += kPseudoTurn;
  while (phi >= base + kPseudoTurn) phi -= kPseudoTurn;
  const auto it = std::upper_bound(h.edgeAngle.begin(), h.edgeAngle.end(), phi);
  return static_cast<size_t>(it - h.edgeAngle.begin()) % h.x.size();
}

// Adds to r the coordinate of every point of the definition placed with the
// row (o, a, b); the same values that placing each point would give.
void AddPlacedRow(const HullPoints& h, double o, double a, double b, Range& r) {
  if (std::isnan(o) || std::isnan(a) || std::isnan(b)) return;  // every sum is NaN
  if (!std::isfinite(o) || !std::isfinite(a) || !std::isfinite(b)) {
    for (size_t i = 0; i < h.sx.size(); ++i) r.add(Placed(h.sx[i], h.sy[i], o, a, b));
    return;
  }
  const size_t n = h.x.size();
  constexpr size_t kScan = 16;
  if (n <= kScan) {
    for (size_t i = 0; i < n; ++i) r.add(Placed(h.x[i], h.y[i], o, a, b));
    return;
  }
  // The angle search can miss by a vertex where edges are nearly parallel:
  // the neighbours are taken as well.
  for (const size_t c : {SupportIndex(h, a, b), SupportIndex(h, -a, -b)}) {
    for (size_t d = 0; d < 5; ++d) {
      const size_t i = (c + n - 2 + d) % n;
      r.add(Placed(h.x[i], h.y[i], o, a, b));
    }
  }
}

void MovePt(double& x, double& y, double dx, double dy) {
  x += dx;
  y += dy;
}

void ScalePt(double& x, double& y, double cx, double cy, double sc) {
  x = (x - cx) * sc + cx;
  y = (y - cy) * sc + cy;
}

// Applies f to every point MoveEntALL and ScaleEntALL change.
template <class F>
void ForEachPoint(TJwwEntStore& m, F f) {
  for (size_t i = 0; i < UsedCount(m.EntLine.size(), m.EntLineN); ++i) {
    auto& e = m.EntLine[i];
    f(e.start_x, e.start_y);
    f(e.end_x, e.end_y);
  }
  for (size_t i = 0; i < UsedCount(m.EntEnko.size(), m.EntEnkoN); ++i) f(m.EntEnko[i].start_x, m.EntEnko[i].start_y);
  for (size_t i = 0; i < UsedCount(m.EntTen.size(), m.EntTenN); ++i) f(m.EntTen[i].start_x, m.EntTen[i].start_y);
  for (size_t i = 0; i < UsedCount(m.EntMoji.size(), m.EntMojiN); ++i) {
    auto& e = m.EntMoji[i];
    f(e.start_x, e.start_y);
    f(e.end_x, e.end_y);
  }
  for (size_t i = 0; i < UsedCount(m.EntSunpo.size(), m.EntSunpoN); ++i) {
    auto& s = m.EntSunpo[i];
    f(s.Sen.start_x, s.Sen.start_y);
    f(s.Sen.end_x, s.Sen.end_y);
    f(s.Moji.start_x, s.Moji.start_y);
    f(s.Moji.end_x, s.Moji.end_y);
    if (s.bSxfMode != 0) {
      f(s.Ho1.start_x, s.Ho1.start_y);
      f(s.Ho1.end_x, s.Ho1.end_y);
      f(s.Ho2.start_x, s.Ho2.start_y);
      f(s.Ho2.end_x, s.Ho2.end_y);
      f(s.Te1.start_x, s.Te1.start_y);
      f(s.Te2.start_x, s.Te2.start_y);
      f(s.Kt1.start_x, s.Kt1.start_y);
      f(s.Kt2.start_x, s.Kt2.start_y);
    }
  }
  for (size_t i = 0; i < UsedCount(m.EntSolid.size(), m.EntSolidN); ++i) {
    auto& s = m.EntSolid[i];
    f(s.start_x, s.start_y);
    if (s.att.nPenStyle <= 100) {
      f(s.end_x, s.end_y);
      f(s.DPoint2_x, s.DPoint2_y);
      f(s.DPoint3_x, s.DPoint3_y);
    }
  }
  for (size_t i = 0; i < UsedCount(m.EntBlock.size(), m.EntBlockN); ++i) f(m.EntBlock[i].DPKijunTen_x, m.EntBlock[i].DPKijunTen_y);
}

std::u16string StripAt(const std::u16string& s) {
  size_t k = 0;
  while (k < 3 && k < s.size() && s[k] == u'@') ++k;
  return s.substr(k);
}

}  // namespace

namespace {

ListView One(const TEntJwwLine* l, const TEntJwwEnko* a, const TEntJwwTen* t, const TEntJwwSunpo* d,
             const TEntJwwSolid* s, const TEntJwwMoji* m = nullptr) {
  return {l, l ? 1u : 0u, a, a ? 1u : 0u, t, t ? 1u : 0u, m, m ? 1u : 0u, d, d ? 1u : 0u, s, s ? 1u : 0u};
}

bool ScanInside(const TJwwExtentsScan& r, double cx, double cy, double h) {
  return r.any && cx + h < r.x1 && cx - h > r.x0 && cy + h < r.y1 && cy - h > r.y0;
}

// The range of the points alone; bounds and clamping come when it is merged.
// Strictly inside a range no point changes it, so ellipses there are skipped.
void ScanAdd(TJwwExtentsScan& r, const ListView& v) {
  auto add = [&](double x, double y) {
    r.touched = true;
    if (!Accepted(x, y)) return;
    if (!r.any) {
      r.any = true;
      r.x0 = r.x1 = x;
      r.y0 = r.y1 = y;
      return;
    }
    if (x < r.x0) r.x0 = x;
    if (x > r.x1) r.x1 = x;
    if (y < r.y0) r.y0 = y;
    if (y > r.y1) r.y1 = y;
  };
  auto inside = [&](double cx, double cy, double h) { return ScanInside(r, cx, cy, h); };
  AddListPoints(v, add, inside);
}

void First(TJwwExtentsScan& r, int kind, double x, double y) {
  if (r.has[kind]) return;
  r.has[kind] = true;
  r.firstX[kind] = x;
  r.firstY[kind] = y;
}

}  // namespace

void TJwwExtentsScan::Add(const TEntJwwLine& e) {
  First(*this, kJwwEntLine, e.start_x, e.start_y);
  ScanAdd(*this, One(&e, nullptr, nullptr, nullptr, nullptr));
}
void TJwwExtentsScan::Add(const TEntJwwEnko& e) {
  First(*this, kJwwEntEnko, e.start_x, e.start_y);
  // Inside already: none of its points can count.
  if (!ScanInside(*this, e.start_x, e.start_y, EllipseReach(e.dHankei, e.dHenpeiRitsu))) arcs.push_back(e);
}
void TJwwExtentsScan::Add(const TEntJwwTen& e) {
  First(*this, kJwwEntTen, e.start_x, e.start_y);
  ScanAdd(*this, One(nullptr, nullptr, &e, nullptr, nullptr));
}
void TJwwExtentsScan::Add(const TEntJwwMoji& e) {
  // No starting point: that rule looks at the model's first text alone.
  ScanAdd(*this, One(nullptr, nullptr, nullptr, nullptr, nullptr, &e));
}
void TJwwExtentsScan::Add(const TEntJwwSunpo& e) {
  First(*this, kJwwEntSunpo, e.Sen.start_x, e.Sen.start_y);
  ScanAdd(*this, One(nullptr, nullptr, nullptr, &e, nullptr));
}
void TJwwExtentsScan::Add(const TEntJwwSolid& e) {
  First(*this, kJwwEntSolid, e.start_x, e.start_y);
  if (e.att.nPenStyle > 100 && !ScanInside(*this, e.start_x, e.start_y, EllipseReach(e.end_x, e.end_y))) {
    solidArcs.push_back(e);
    return;
  }
  ScanAdd(*this, One(nullptr, nullptr, nullptr, nullptr, &e));
}

void TJwwExtentsScan::Merge(TJwwExtentsScan&& later) {
  for (int k = 0; k < 8; ++k) {
    if (has[k] || !later.has[k]) continue;
    has[k] = true;
    firstX[k] = later.firstX[k];
    firstY[k] = later.firstY[k];
  }
  touched = touched || later.touched;
  if (later.any) {
    if (!any) {
      any = true;
      x0 = later.x0, y0 = later.y0, x1 = later.x1, y1 = later.y1;
    } else {
      if (later.x0 < x0) x0 = later.x0;
      if (later.x1 > x1) x1 = later.x1;
      if (later.y0 < y0) y0 = later.y0;
      if (later.y1 > y1) y1 = later.y1;
    }
  }
  // Still to be tested against all the points, not just their piece's.
  arcs.insert(arcs.end(), later.arcs.begin(), later.arcs.end());
  solidArcs.insert(solidArcs.end(), later.solidArcs.begin(), later.solidArcs.end());
}

void TJwwExtentsScan::Prune() {
  std::erase_if(arcs, [&](const TEntJwwEnko& e) {
    return ScanInside(*this, e.start_x, e.start_y, EllipseReach(e.dHankei, e.dHenpeiRitsu));
  });
}

void TJwwExtentsScan::Finish() {
  for (const TEntJwwEnko& e : arcs) {
    if (ScanInside(*this, e.start_x, e.start_y, EllipseReach(e.dHankei, e.dHenpeiRitsu))) continue;
    ScanAdd(*this, One(nullptr, &e, nullptr, nullptr, nullptr));
  }
  for (const TEntJwwSolid& e : solidArcs) ScanAdd(*this, One(nullptr, nullptr, nullptr, nullptr, &e));
  std::vector<TEntJwwEnko>().swap(arcs);
  std::vector<TEntJwwSolid>().swap(solidArcs);
}

namespace {

// The extents from the starting point on; left: a lean read's measure of
// the drawing's own list, taken instead of the list.
void AddAll(const TJwwEntStore& s, const TJwwExtentsScan* left) {
  double& x0 = qm::gExtMinX;
  double& y0 = qm::gExtMinY;
  double& x1 = qm::gExtMaxX;
  double& y1 = qm::gExtMaxY;
  const ListView own{s.EntLine.data(),  UsedCount(s.EntLine.size(), s.EntLineN),   s.EntEnko.data(),  UsedCount(s.EntEnko.size(), s.EntEnkoN),
                     s.EntTen.data(),   UsedCount(s.EntTen.size(), s.EntTenN),     s.EntMoji.data(),  UsedCount(s.EntMoji.size(), s.EntMojiN),
                     s.EntSunpo.data(), UsedCount(s.EntSunpo.size(), s.EntSunpoN), s.EntSolid.data(), UsedCount(s.EntSolid.size(), s.EntSolidN)};
  // Strictly inside: a point there changes no bound. NaN is never inside.
  auto inside = [&](double cx, double cy, double h) {
    return cx + h < x1 && cx - h > x0 && cy + h < y1 && cy - h > y0;
  };
  // ExtentAdd at scale 1, in line: a point divided by 1 is itself.
  auto add = [&](double x, double y) {
    if (Accepted(x, y)) {
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      if (y > y1) y1 = y;
    }
    ClampExtents(x0, y0, x1, y1);
  };
  // A lean read measured its own list itself, texts included.
  if (!left) AddListPoints(own, add, inside);
  // The left entities' points, as if each had been added here: a minimum
  // and maximum in any order, clamped after any point was offered.
  if (left && left->touched) {
    if (left->any) {
      if (left->x0 < x0) x0 = left->x0;
      if (left->x1 > x1) x1 = left->x1;
      if (left->y0 < y0) y0 = left->y0;
      if (left->y1 > y1) y1 = left->y1;
    }
    ClampExtents(x0, y0, x1, y1);
  }

  const size_t defN = UsedCount(s.EntBlockDef.size(), s.EntBlockDefN);
  const size_t treeN = UsedCount(s.EntBlockTree.size(), s.EntBlockTreeN);
  std::vector<HullPoints> hulls(treeN > 0 || left ? defN : 0);
  std::vector<char> made(hulls.size(), 0);
  Range rx{x0, x1}, ry{y0, y1};
  bool placed = false;
  auto place = [&](int32_t defno, double x, double y, double r1, double r2, double r3, double r4) {
    if (defno < 0 || static_cast<size_t>(defno) >= defN) return;
    const size_t d = static_cast<size_t>(defno);
    if (!made[d]) {
      hulls[d] = MakeHull(s.EntBlockDef[d]);
      made[d] = 1;
    }
    placed = placed || hulls[d].anyPoint;
    if (hulls[d].empty()) return;
    AddPlacedRow(hulls[d], x, r1, r2, rx);
    AddPlacedRow(hulls[d], y, r3, r4, ry);
  };
  if (left) {
    s.ForEachTreePlacement(place);
  } else {
    for (size_t k = 0; k < treeN; ++k) {
      const TEntJwwBlockTree& t = s.EntBlockTree[k];
      place(t.defno, t.x, t.y, t.r1, t.r2, t.r3, t.r4);
    }
  }
  if (placed) {
    x0 = rx.lo;
    x1 = rx.hi;
    y0 = ry.lo;
    y1 = ry.hi;
    ClampExtents(x0, y0, x1, y1);
  }

  if (qm::SamePointE12(x0, y0, x1, y1)) {
    x0 -= 10;
    y0 -= 10;
    x1 += 10;
    y1 += 10;
  }
}

// The starting point, then the rest; left as for AddAll.
void MinMax(TJwwData& m, const TJwwExtentsScan* left) {
  // The starting point: the first entity of the first kind there is, kept in
  // the model or left in the file.
  double x = 0, y = 0;
  auto from = [&](int kind, size_t keptN, auto&& keptPoint) {
    if (keptN > 0) {
      std::tie(x, y) = keptPoint();
      return true;
    }
    if (left == nullptr || !left->has[kind]) return false;
    x = left->firstX[kind];
    y = left->firstY[kind];
    return true;
  };
  const TEntJwwMoji* m0 = UsedCount(m.EntMoji.size(), m.EntMojiN) > 0 ? &m.EntMoji[0] : nullptr;
  const bool found =
      from(kJwwEntLine, UsedCount(m.EntLine.size(), m.EntLineN), [&] { return std::pair{m.EntLine[0].start_x, m.EntLine[0].start_y}; }) ||
      from(kJwwEntEnko, UsedCount(m.EntEnko.size(), m.EntEnkoN), [&] { return std::pair{m.EntEnko[0].start_x, m.EntEnko[0].start_y}; }) ||
      from(kJwwEntTen, UsedCount(m.EntTen.size(), m.EntTenN), [&] { return std::pair{m.EntTen[0].start_x, m.EntTen[0].start_y}; }) ||
      from(kJwwEntMoji, m0 && !qm::SamePointE12(m0->start_x, m0->start_y, m0->end_x, m0->end_y) ? 1 : 0,
           [&] { return std::pair{m0->start_x, m0->start_y}; }) ||
      from(kJwwEntSunpo, UsedCount(m.EntSunpo.size(), m.EntSunpoN),
           [&] { return std::pair{m.EntSunpo[0].Sen.start_x, m.EntSunpo[0].Sen.start_y}; }) ||
      from(kJwwEntSolid, UsedCount(m.EntSolid.size(), m.EntSolidN), [&] { return std::pair{m.EntSolid[0].start_x, m.EntSolid[0].start_y}; }) ||
      from(kJwwEntBlock, UsedCount(m.EntBlock.size(), m.EntBlockN),
           [&] { return std::pair{m.EntBlock[0].DPKijunTen_x, m.EntBlock[0].DPKijunTen_y}; });
  if (found) qm::ExtentInit(qm::gExtMinX, qm::gExtMinY, qm::gExtMaxX, qm::gExtMaxY, x, y, 1);
  AddAll(m, left);
}

}  // namespace

void TJwwEntStore::ExtentsAddAll() const { AddAll(*this, nullptr); }

void TJwwData::GetMinMaxZahyo() { MinMax(*this, nullptr); }

void JwwLeanMinMaxZahyo(TJwwData& m, const TJwwExtentsScan& left) { MinMax(m, &left); }

void JwwPaperSize(int32_t nZumen, double& px, double& py) {
  static constexpr double kSize[15][2] = {
      {1189, 841},   {841, 594},    {594, 420},     {420, 297},     {297, 210},
      {1189, 841},   {1189, 841},   {1189, 841},    {1682, 1189},   {2378, 1682},
      {3364, 2378},  {4756, 3364},  {10000, 7073},  {50000, 35366}, {100000, 70732}};
  if (nZumen < 0 || nZumen > 14) nZumen = 0;
  px = kSize[nZumen][0];
  py = kSize[nZumen][1];
}

void TJwwData::GetPaperSize(double& px, double& py) const { JwwPaperSize(Enthd.nZumen, px, py); }

int32_t TJwwEntStore::GetFontNamesIndex(const std::u16string& s) const {
  const std::u16string key = StripAt(s);
  const size_t n = UsedCount(FontNames.size(), FontNameN);
  for (size_t i = 0; i < n; ++i) {
    if (FontNames[i] == key) return static_cast<int32_t>(i);
  }
  return -1;
}

void TJwwEntStore::GetFontNames() {
  FontNameN = 0;
  FontNames.assign(100, std::u16string());
  auto visit = [&](const std::u16string& name) {
    if (GetFontNamesIndex(name) != -1) return;
    ++FontNameN;
    if (FontNameN % 100 == 0) FontNames.resize(static_cast<size_t>(FontNameN) + 100);
    FontNames[static_cast<size_t>(FontNameN) - 1] = StripAt(name);
  };
  for (size_t i = 0; i < UsedCount(EntMoji.size(), EntMojiN); ++i) visit(EntMoji[i].strFontName);
  for (size_t i = 0; i < UsedCount(EntSunpo.size(), EntSunpoN); ++i) visit(EntSunpo[i].Moji.strFontName);
  for (size_t d = 0; d < UsedCount(EntBlockDef.size(), EntBlockDefN); ++d) {
    const TEntJwwBlockDef& D = EntBlockDef[d];
    for (size_t i = 0; i < UsedCount(D.mMoji.size(), D.mMojiN); ++i) visit(D.mMoji[i].strFontName);
    for (size_t i = 0; i < UsedCount(D.mSunpo.size(), D.mSunpoN); ++i) visit(D.mSunpo[i].Moji.strFontName);
  }
  FontNames.resize(static_cast<size_t>(FontNameN));
}

void TJwwEntStore::MoveEntALL(double dx, double dy) {
  ForEachPoint(*this, [&](double& x, double& y) { MovePt(x, y, dx, dy); });
}

void TJwwEntStore::ScaleEntALL(double cx, double cy, double sc) {
  ForEachPoint(*this, [&](double& x, double& y) { ScalePt(x, y, cx, cy, sc); });
  for (size_t i = 0; i < UsedCount(EntEnko.size(), EntEnkoN); ++i) EntEnko[i].dHankei *= sc;
  for (size_t i = 0; i < UsedCount(EntTen.size(), EntTenN); ++i) EntTen[i].dBairitsu *= sc;
  for (size_t i = 0; i < UsedCount(EntSunpo.size(), EntSunpoN); ++i) {
    auto& s = EntSunpo[i];
    if (s.bSxfMode == 0) continue;
    s.Te1.dBairitsu *= sc;
    s.Te2.dBairitsu *= sc;
    s.Kt1.dBairitsu *= sc;
    s.Kt2.dBairitsu *= sc;
  }
  for (size_t i = 0; i < UsedCount(EntSolid.size(), EntSolidN); ++i) {
    if (EntSolid[i].att.nPenStyle >= 101) EntSolid[i].end_x *= sc;
  }
  for (size_t i = 0; i < UsedCount(EntBlock.size(), EntBlockN); ++i) {
    EntBlock[i].dBairitsuX *= sc;
    EntBlock[i].dBairitsuY *= sc;
  }
}
