/*
 * Draws lines, boxes, ellipses, arcs and filled shapes, given in world coordinates, on a canvas.
 * Curves and polygons are first laid as points into the shared gWorldPnt; GLPolyline or GLSolid
 * then judges them against the view, clips them, converts them into gScreenPnt and hands them to
 * GPolyline or GSolid, which call the canvas. Both buffers are globals, so a shape has to be
 * filled, drawn and cleared before the next one begins. The pen must be set first, as drawing uses
 * whatever colours GPenSet left. Shapes of 2 pixels or less shrink to a dot, which the result code
 * reports.
 */
#include "render/GraPrim.h"

#include <cmath>

#include "core/ClipUnit.h"
#include "core/Func_2.h"
#include "core/JwwListView.h"

namespace qm {

namespace {
int32_t Out(double x, double y) {
  return ClipOutCode(x, y, gViewMinX, gViewMinY, gViewMaxX, gViewMaxY);
}

void PushScreen(double x, double y) {
  gScreenPnt.push_back(TPointF{static_cast<float>(x), static_cast<float>(y)});
}

// Hands the screen buffer to GPolyline and empties it.
void FlushRun(TGraphBase& g) {
  gScreenPntN = static_cast<int32_t>(gScreenPnt.size());
  g.GPolyline();
  ClearScreenPnt();
}

// The world buffer in use: the smaller of its count and its length.
int32_t WorldUsed() {
  // Count and vector can differ, because callers may set gWorldPntN apart from the vector; the
  // smaller one keeps the index in range.
  return static_cast<int32_t>(UsedCount(gWorldPnt.size(), gWorldPntN));
}

// Keeps the part of the polygon on the inner side of one window edge.
template <class Inside, class Cut>
void ClipEdge(const std::vector<TDPoint>& in, std::vector<TDPoint>& out, Inside inside, Cut cut) {
  // in and out must be two different vectors, since out is emptied before in is read. An empty
  // input gives an empty output.
  out.clear();
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const TDPoint& p = in[i];
    // The index wraps, so the points are taken as a closed ring. A first point repeated at the end
    // does no harm: both ends of that edge are on the same side and no cut is added.
    const TDPoint& q = in[(i + 1) % n];
    const bool pi = inside(p);
    const bool qi = inside(q);
    if (pi) out.push_back(p);
    if (pi != qi) out.push_back(cut(p, q));
  }
}

// The polygon cut to the rectangle (Sutherland-Hodgman; the rectangle is
// convex, so the filled area inside it is kept).
void ClipPolygon(std::vector<TDPoint>& poly, double x0, double y0, double x1, double y1) {
  // The four passes swap between poly and tmp, and the even number leaves the result in poly.
  // Being static, tmp keeps its memory between calls but allows only one clip at a time.
  static std::vector<TDPoint> tmp;
  // In extended precision, whose range holds any difference of two doubles.
  using LD = long double;
  auto cutX = [](double x) {
    return [x](const TDPoint& p, const TDPoint& q) {
      // The divisor is not zero: a cut is asked for only when p and q lie on different sides of x,
      // so their X values differ. X is set to x itself rather than computed, so the new point lies
      // exactly on the edge.
      const LD t = (LD{x} - p.X) / (LD{q.X} - p.X);
      return TDPoint{x, static_cast<double>(p.Y + t * (LD{q.Y} - p.Y))};
    };
  };
  auto cutY = [](double y) {
    return [y](const TDPoint& p, const TDPoint& q) {
      const LD t = (LD{y} - p.Y) / (LD{q.Y} - p.Y);
      return TDPoint{static_cast<double>(p.X + t * (LD{q.X} - p.X)), y};
    };
  };
  ClipEdge(poly, tmp, [x0](const TDPoint& p) { return p.X >= x0; }, cutX(x0));
  ClipEdge(tmp, poly, [x1](const TDPoint& p) { return p.X <= x1; }, cutX(x1));
  ClipEdge(poly, tmp, [y0](const TDPoint& p) { return p.Y >= y0; }, cutY(y0));
  ClipEdge(tmp, poly, [y1](const TDPoint& p) { return p.Y <= y1; }, cutY(y1));
}
}  // namespace

int32_t ClipToView(double& x1, double& y1, double& x2, double& y2) {
  // The ends are moved in place to the visible part. Callers take 2 to mean that nothing is left
  // to draw.
  const int32_t c = ClipLine(x1, y1, x2, y2, gViewMinX, gViewMinY, gViewMaxX, gViewMaxY);
  // Cuts of segments with ends near the limits of doubles can overflow.
  if (c != 2 && !AllFinite(x1, y1, x2, y2)) return 2;
  return c;
}

double RoundTiesEven(double x) {
  // Examples: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2, because floor makes it -3 with a rest
  // of 0.5 and -3 is odd.
  const double f = std::floor(x);
  const double d = x - f;
  if (d > 0.5) return f + 1;
  if (d < 0.5) return f;
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

int32_t ChordCount(double px) {
  // One chord for about 2 pixels, between 2 and 72: 50 pixels give 25 chords, 5 pixels give 2.
  // Testing the upper limit first keeps huge or infinite lengths away from the conversion to
  // int32_t.
  if (px / 72 >= 2) return 72;
  const double n = RoundTiesEven(px / 2);
  return n < 2 ? 2 : static_cast<int32_t>(n);
}

// Merges gaps that follow each other, also across the pattern's end, into single entries. For {-1,
// 2, -3, -4} pa becomes {-8, 2}, first {2, 1} and count {3, 1}. For each element, of names its
// entry and before the length of that entry lying ahead of it: 3 for element 3 and 7 for element
// 0. When no two gaps touch, n stays 0.
void TGapRuns::Build(const double* e, int32_t ne) {
  n = 0;
  ne = std::clamp(ne, 0, kMax);
  bool joined = false;
  int32_t dash = -1;
  for (int32_t i = 0; i < ne; ++i) {
    if (!(e[i] < 0)) dash = i;
    if (e[i] < 0 && e[i + 1 < ne ? i + 1 : 0] < 0) joined = true;
  }
  if (!joined) return;
  if (dash < 0) {
    // All gaps: one gap of the whole pattern's length.
    double sum = 0;
    for (int32_t i = 0; i < ne; ++i) {
      of[i] = 0;
      before[i] = sum;
      sum += std::fabs(e[i]);
    }
    pa[0] = -sum, first[0] = 0, count[0] = ne, n = 1;
    return;
  }
  // From the element after a dash, so that no run is split at the start.
  int32_t m = -1;
  for (int32_t t = 0; t < ne; ++t) {
    // The element before the first one visited is a dash, so the first pass opens entry 0 and the
    // joining branch is not reached while m is still -1.
    const int32_t i = (dash + 1 + t) % ne;
    const int32_t prev = i > 0 ? i - 1 : ne - 1;
    if (!(e[i] < 0) || !(e[prev] < 0)) {
      ++m;
      pa[m] = e[i], first[m] = i, count[m] = 1;
      of[i] = m, before[i] = 0;
    } else {
      of[i] = m, before[i] = -pa[m];
      pa[m] -= std::fabs(e[i]);
      ++count[m];
    }
  }
  n = m + 1;
}

void ClearWorldPnt() {
  // Clearing keeps the vector's memory for the next shape; ReleaseSharedPointBuffers is the one
  // that asks for it to be given back.
  gWorldPnt.clear();
  gWorldPntN = 0;
}

void ClearScreenPnt() {
  gScreenPnt.clear();
  gScreenPntN = 0;
}

// Growing adds zeroed points for the caller to overwrite; shrinking drops points from the end. A
// negative count is taken as 0.
void SetWorldPntN(int32_t n) {
  if (n < 0) n = 0;
  gWorldPnt.resize(static_cast<size_t>(n));
  gWorldPntN = n;
}

void ReleaseSharedPointBuffers() {
  ClearWorldPnt();
  gWorldPnt.shrink_to_fit();
  ClearScreenPnt();
  gScreenPnt.shrink_to_fit();
}

// A null canvas is replaced by NullCanvas(), so the drawing methods use C without a test. The
// canvas is not owned, but br0 is. Creating or destroying a graph also empties the shared buffers,
// so points another graph has laid there are lost.
TGraphBase::TGraphBase(TCanvas* Ca, const TextRules& rules)
    : C(Ca ? Ca : &NullCanvas()), br0(new TStrokeBrush), Texts(*this, rules, NowDateTime()) {
  ReleaseSharedPointBuffers();
}

TGraphBase::~TGraphBase() {
  delete br0;
  br0 = nullptr;
  ReleaseSharedPointBuffers();
}

bool TGraphBase::ViewOk() {
  // Only finiteness is tested. A scale of 0 passes, so code that divides by gViewScale has to cope
  // with an infinite result.
  return AllFinite(gViewScale, gViewMinX, gViewMinY, gViewMaxX, gViewMaxY, gViewHeight);
}

// ---------------------------------------------------------------- pen

void TGraphBase::GCls(uint32_t col) { C->Clear(col); }

void TGraphBase::GPenSet(uint32_t col, uint32_t typ, uint32_t wid) {
  TStrokeStyle s;
  s.color = col;
  s.thickness = static_cast<float>(wid);
  s.cap = TCapStyle::Round;
  s.join = TJoinStyle::Miter;
  switch (typ) {
    case 1: s.dash = TDashKind::Dash; break;
    case 2: s.dash = TDashKind::Dot; break;
    case 3: s.dash = TDashKind::DashDot; break;
    case 4: s.dash = TDashKind::DashDotDot; break;
    default: s.dash = TDashKind::Solid; break;
  }
  // The stroke, the canvas fill and br0 get the same colour: lines use the first, filled shapes
  // the second, and the dots of GTen the third.
  C->SetStroke(s);
  C->SetFillColor(col);
  br0->color = col;
}

// ---------------------------------------------------------------- screen

void TGraphBase::GTen(double x, double y) { C->DrawDot(x, y, br0->color); }

void TGraphBase::GLine(double x1, double y1, double x2, double y2) { C->DrawLine(x1, y1, x2, y2); }

void TGraphBase::GBox(double x1, double y1, double x2, double y2) {
  const double dx = std::fabs(x1 - x2), dy = std::fabs(y1 - y2);
  // A side of 2 pixels or less is dropped: a box 1.5 wide and 40 high becomes a vertical line at
  // x1, and one small both ways a dot.
  if (dx <= 2 && dy <= 2) GTen(x1, y1);
  else if (dx <= 2) GLine(x1, y1, x1, y2);
  else if (dy <= 2) GLine(x1, y1, x2, y1);
  else C->DrawRect(TRectF{x1, y1, x2, y2});
}

void TGraphBase::GRBox(double x1, double y1, double x2, double y2, double rx, double ry) {
  const double dx = std::fabs(x1 - x2), dy = std::fabs(y1 - y2);
  if (dx <= 2 && dy <= 2) GTen(x1, y1);
  else if (dx <= 2) GLine(x1, y1, x1, y2);
  else if (dy <= 2) GLine(x1, y1, x2, y1);
  else C->DrawRoundRect(TRectF{x1, y1, x2, y2}, rx, ry);
}

void TGraphBase::GCircle(double x, double y, double r) {
  if (r <= 2) GTen(x, y);
  else C->DrawEllipse(TRectF{x - r, y - r, x + r, y + r});
}

void TGraphBase::GEllipse(double x1, double y1, double x2, double y2) {
  const double dx = std::fabs(x1 - x2), dy = std::fabs(y1 - y2);
  if (dx <= 2 && dy <= 2) GTen(x1, y1);
  else if (dx <= 2) GLine(x1, y1, x1, y2);
  else if (dy <= 2) GLine(x1, y1, x2, y1);
  else C->DrawEllipse(TRectF{x1, y1, x2, y2});
}

void TGraphBase::GArc(double x, double y, double r, double sa, double da) {
  // Both angles are negated, which mirrors the sweep about the horizontal axis for the canvas.
  if (r <= 2) GTen(x, y);
  else C->DrawArc(x, y, r, r, -sa, -da);
}

void TGraphBase::GEllipseArc(double x, double y, double rx, double ry, double sa, double da) {
  if (rx <= 2 && ry <= 2) GTen(x, y);
  else if (rx <= 2) GLine(x, y - ry, x, y + ry);
  else if (ry <= 2) GLine(x - rx, y, x + rx, y);
  else C->DrawArc(x, y, rx, ry, -sa, -da);
}

void TGraphBase::GPolyline() {
  const auto len = static_cast<int64_t>(gScreenPnt.size());
  if (gScreenPntN < 2 || len < 2) return;
  C->DrawPolyline(gScreenPnt.data(), static_cast<int32_t>(std::min<int64_t>(gScreenPntN, len)));
}

void TGraphBase::GPolygon() {
  const auto len = static_cast<int64_t>(gScreenPnt.size());
  if (gScreenPntN < 3 || len < 3) return;
  auto n = static_cast<int32_t>(std::min<int64_t>(gScreenPntN, len));
  // Copies, not references, so they stay valid when push_back moves the buffer.
  const TPointF f = gScreenPnt.front();
  const TPointF l = gScreenPnt.back();
  if (std::fabs(f.X - l.X) > 1e-6 || std::fabs(f.Y - l.Y) > 1e-6) {
    gScreenPnt.push_back(f);
    if (n == len) ++n;
  }
  C->DrawPolygon(gScreenPnt.data(), n);
}

void TGraphBase::GSolid() {
  const auto len = static_cast<int64_t>(gScreenPnt.size());
  if (gScreenPntN < 3 || len < 3) return;
  C->FillPolygon(gScreenPnt.data(), static_cast<int32_t>(std::min<int64_t>(gScreenPntN, len)));
}

// ---------------------------------------------------------------- world

void TGraphBase::DotIfInside(double x, double y) {
  if (Out(x, y) != 0) return;
  double sx, sy;
  GLTransPt(x, y, sx, sy);
  GTen(sx, sy);
}

// The size is the sum of both pixel distances: 1 across and 1 up is 2 and gives a dot at the first
// point, while 2 across and 1 up is drawn with the given method.
int32_t TGraphBase::ShapeOrDot(double x1, double y1, double x2, double y2,
                               void (TGraphBase::*draw)(double, double, double, double)) {
  double sx1, sy1, sx2, sy2;
  GLTransPt(x1, y1, sx1, sy1);
  GLTransPt(x2, y2, sx2, sy2);
  if (std::fabs(sx2 - sx1) + std::fabs(sy2 - sy1) > 2) {
    (this->*draw)(sx1, sy1, sx2, sy2);
    return kGLDrawn;
  }
  GTen(sx1, sy1);
  return kGLDot;
}

int32_t TGraphBase::GLLine(double x1, double y1, double x2, double y2) {
  if (!AllFinite(x1, y1, x2, y2) || !ViewOk()) return kGLOutside;
  if (ClipToView(x1, y1, x2, y2) == 2) return kGLOutside;
  return ShapeOrDot(x1, y1, x2, y2, &TGraphBase::GLine);
}

int32_t TGraphBase::GLBox(double x1, double y1, double x2, double y2) {
  if (!AllFinite(x1, y1, x2, y2) || !ViewOk()) return kGLOutside;
  // The two corners are the box's extremes, so if the diagonal is wholly in view the box is too
  // and can be drawn as one rectangle. Otherwise its four edges go through GLPolyline, which clips
  // each by itself.
  if (ClipLineTest(x1, y1, x2, y2, gViewMinX, gViewMinY, gViewMaxX, gViewMaxY) != 0) {
    SetWorldPntN(5);
    gWorldPnt[0] = {x1, y1};
    gWorldPnt[1] = {x2, y1};
    gWorldPnt[2] = {x2, y2};
    gWorldPnt[3] = {x1, y2};
    gWorldPnt[4] = {x1, y1};
    const int32_t r = GLPolyline();
    ClearWorldPnt();
    return r;
  }
  return ShapeOrDot(x1, y1, x2, y2, &TGraphBase::GBox);
}

int32_t TGraphBase::GLBoxA(double x1, double y1, double x2, double y2, double a) {
  if (!AllFinite(x1, y1, x2, y2, a) || !ViewOk()) return kGLOutside;
  SetWorldPntN(5);
  // The first corner is the centre of the turn and stays put; the other three are turned round it
  // by a.
  gWorldPnt[0] = {x1, y1};
  RotPoint(x2, y1, x1, y1, a, gWorldPnt[1].X, gWorldPnt[1].Y);
  RotPoint(x2, y2, x1, y1, a, gWorldPnt[2].X, gWorldPnt[2].Y);
  RotPoint(x1, y2, x1, y1, a, gWorldPnt[3].X, gWorldPnt[3].Y);
  gWorldPnt[4] = {x1, y1};
  const int32_t r = GLPolyline();
  ClearWorldPnt();
  return r;
}

TGraphBase::TEllipseWalk::TEllipseWalk(double cx, double cy, double r, double h, double a,
                                       double sa, double step, const TBlockTrans* bl)
    : cx_(cx), cy_(cy), r_(r), rh_(r * h), ca_(std::cos(a)), sa_(std::sin(a)), c_(std::cos(sa)),
      s_(std::sin(sa)), cs_(std::cos(step)), ss_(std::sin(step)), bl_(bl) {}

// Gives the current point, then moves on by one step. The sine and cosine of the next angle come
// from the angle-sum formulas, so the trigonometric functions run only in the constructor. The
// block transform is applied to the finished point, so it need not keep the ellipse's axes.
void TGraphBase::TEllipseWalk::Next(double& x, double& y) {
  const double u = r_ * c_;
  const double v = rh_ * s_;
  x = cx_ + (ca_ * u - sa_ * v);
  y = cy_ + (sa_ * u + ca_ * v);
  if (bl_) BlockTransPoint(x, y, *bl_, x, y);
  // Held in a local because the sine's update still needs the old c_.
  const double c = c_ * cs_ - s_ * ss_;
  s_ = s_ * cs_ + c_ * ss_;
  c_ = c;
}

void TGraphBase::AppendEllipse(double cx, double cy, double r, double h, double a, double sa,
                               double step, int32_t n, const TBlockTrans* bl) {
  // Adds to the buffer without clearing it, so that SolidArcShape can join two arcs into one ring.
  // Callers starting a new shape clear it first.
  TEllipseWalk w(cx, cy, r, h, a, sa, step, bl);
  for (int32_t i = 0; i < n; ++i) {
    double x, y;
    w.Next(x, y);
    gWorldPnt.push_back({x, y});
  }
  gWorldPntN = static_cast<int32_t>(gWorldPnt.size());
}

int32_t TGraphBase::EllipseOutline(double cx, double cy, double r, double h, double a, double sa,
                                   double step, const TBlockTrans* bl) {
  ClearWorldPnt();
  // 73 points make 72 steps. At 5 degrees each that is a full 360, so the last point falls back on
  // the first and the outline closes.
  AppendEllipse(cx, cy, r, h, a, sa, step, 73, bl);
  const int32_t res = GLPolyline();
  ClearWorldPnt();
  return res;
}

int32_t TGraphBase::GLEllipse(double cx, double cy, double r, double h, double a) {
  if (!AllFinite(cx, cy, r, h, a) || !ViewOk()) return kGLOutside;
  return EllipseOutline(cx, cy, r, h, a, 0.0, kStep5Deg, nullptr);
}

int32_t TGraphBase::GLEllipseArc(double cx, double cy, double r, double h, double a, double sa,
                                 double da) {
  if (!AllFinite(cx, cy, r, h, a, sa, da) || !ViewOk()) return kGLOutside;
  return EllipseOutline(cx, cy, r, h, a, sa, OneTurnAtMost(da) / 72, nullptr);
}

namespace {
// Whether the view's centre lies inside the first n points taken as a ring,
// by the even-odd rule the canvas fills with. Only asked when no edge
// reaches the view, so the whole view is inside or outside alike.
bool RingHoldsViewCentre(int32_t n) {
  const double cx = (gViewMinX + gViewMaxX) / 2, cy = (gViewMinY + gViewMaxY) / 2;
  bool in = false;
  for (int32_t i = 0, j = n - 1; i < n; j = i++) {
    const TDPoint& a = gWorldPnt[i];
    const TDPoint& b = gWorldPnt[j];
    // Counts the edges crossed to the right of the centre; an odd count means inside. A square
    // from -10 to 10 round the centre has only its right edge there, so in ends true. The first
    // test also skips level edges, which would divide by zero.
    if ((a.Y > cy) != (b.Y > cy) && cx < a.X + (b.X - a.X) * ((cy - a.Y) / (b.Y - a.Y))) in = !in;
  }
  return in;
}
}  // namespace

// Decides whether the first n points are worth drawing. One pass rejects points that are not
// finite or that all lie beyond the same edge; the second clips each segment and adds up the
// visible length in pixels. It may draw the dot itself, so callers return its result at once
// unless it is kGLDrawn.
int32_t TGraphBase::JudgeWorld(int32_t n, bool filled) {
  if (!ViewOk()) return kGLOutside;
  int32_t all = 15;
  for (int32_t i = 0; i < n; ++i) {
    const TDPoint& p = gWorldPnt[i];
    if (!AllFinite(p.X, p.Y)) return kGLOutside;
    all &= Out(p.X, p.Y);
  }
  if (all != 0) return kGLOutside;  // every point beyond one edge
  int32_t outside = 0;
  double total = 0;
  double lastSx = 0, lastSy = 0;
  double endX = 0, endY = 0;
  for (int32_t i = 1; i < n; ++i) {
    double x1 = gWorldPnt[i - 1].X, y1 = gWorldPnt[i - 1].Y;
    double x2 = gWorldPnt[i].X, y2 = gWorldPnt[i].Y;
    const int32_t c = ClipToView(x1, y1, x2, y2);
    endX = x2;
    endY = y2;
    if (c == 2) {
      ++outside;
      continue;
    }
    double sx1, sy1;
    GLTransPt(x1, y1, sx1, sy1);
    GLTransPt(x2, y2, lastSx, lastSy);
    const double dx = lastSx - sx1, dy = lastSy - sy1;
    total += std::sqrt(dx * dx + dy * dy);
  }
  // No edge is in view. An outline then shows nothing, but a filled ring round the whole window
  // still covers it.
  if (outside == n - 1) return filled && RingHoldsViewCentre(n) ? kGLDrawn : kGLOutside;
  if (total <= 2) {
    // The end point is updated for hidden segments too, so a path whose last segment is out of
    // view puts no dot, though the result is still kGLDot.
    if (Out(endX, endY) == 0) GTen(lastSx, lastSy);
    return kGLDot;
  }
  return kGLDrawn;
}

int32_t TGraphBase::GLPolyline() {
  if (gWorldPntN < 2 || gWorldPnt.size() < 2) return kGLNothing;
  const int32_t n = WorldUsed();
  const int32_t m = JudgeWorld(n);
  if (m != kGLDrawn) return m;

  ClearScreenPnt();
  for (int32_t i = 1; i < n; ++i) {
    double x1 = gWorldPnt[i - 1].X, y1 = gWorldPnt[i - 1].Y;
    double x2 = gWorldPnt[i].X, y2 = gWorldPnt[i].Y;
    const int32_t c = ClipToView(x1, y1, x2, y2);
    if (c == 2) {
      // The path has left the window. What was gathered is drawn as a run of its own, or the exit
      // point would be joined to the next entry point by a line that is not in the shape.
      if (gScreenPnt.size() >= 2) FlushRun(*this);
      continue;
    }
    double sx, sy;
    // Only a new run needs its start point; within a run it is the end of the segment before.
    if (gScreenPnt.empty()) {
      GLTransPt(x1, y1, sx, sy);
      PushScreen(sx, sy);
    }
    GLTransPt(x2, y2, sx, sy);
    PushScreen(sx, sy);
    if (c == 1 && gScreenPnt.size() >= 2) FlushRun(*this);
  }
  if (gScreenPnt.size() >= 2) FlushRun(*this);
  ClearScreenPnt();
  return kGLDrawn;
}

int32_t TGraphBase::GLSolid() {
  if (gWorldPntN < 3 || gWorldPnt.size() < 3) return kGLNothing;
  int32_t n = WorldUsed();
  // Drops points beyond the used count, so that the closing point added below comes right after
  // the last used one.
  SetWorldPntN(n);
  const TDPoint first = gWorldPnt[0];
  const TDPoint last = gWorldPnt[n - 1];
  if (!SamePointE12(first.X, first.Y, last.X, last.Y)) {
    gWorldPnt.push_back(first);
    gWorldPntN = ++n;
  }
  const int32_t m = JudgeWorld(n, true);
  if (m != kGLDrawn) return m;

  // Cut far corners off in world space, a few pixels beyond the window, so
  // that only moderate numbers reach the canvas.
  static std::vector<TDPoint> poly;
  poly.assign(gWorldPnt.begin(), gWorldPnt.begin() + n);
  // Four pixels in world units: at a scale of 8 the margin is 0.5. A scale of 0 makes it infinite,
  // and the cut is then left out.
  const double margin = 4 / std::fabs(gViewScale);
  if (std::isfinite(margin))
    ClipPolygon(poly, gViewMinX - margin, gViewMinY - margin, gViewMaxX + margin,
                gViewMaxY + margin);
  ClearScreenPnt();
  for (const TDPoint& p : poly) {
    double sx, sy;
    GLTransPt(p.X, p.Y, sx, sy);
    PushScreen(sx, sy);
  }
  gScreenPntN = static_cast<int32_t>(gScreenPnt.size());
  GSolid();
  ClearScreenPnt();
  return kGLDrawn;
}

int32_t TGraphBase::GLSolidCircle(double cx, double cy, double r) {
  if (!AllFinite(cx, cy, r) || !ViewOk()) return kGLOutside;
  // Up to 2 pixels of radius the disc is a single dot at the centre, and kGLDot is returned even
  // if the centre is out of view and nothing is put down.
  if (r * gViewScale > 2) {
    ClearWorldPnt();
    AppendEllipse(cx, cy, r, 1.0, 0.0, 0.0, kStep5Deg, 73, nullptr);
    const int32_t res = GLSolid();
    ClearWorldPnt();
    return res;
  }
  DotIfInside(cx, cy);
  return kGLDot;
}

int32_t TGraphBase::SolidArcShape(int32_t sty, double cx, double cy, double r, double h, double a,
                                  double sa, double da, double zf, const TBlockTrans* bl) {
  auto near = [](double v, double k) { return std::fabs(v - k) <= 1e-14; };
  const double step = da / 72;
  if (sty == 101 || sty == 111) {
    ClearWorldPnt();
    if (near(zf, 100)) {
      AppendEllipse(cx, cy, r, h, a, 0.0, kStep5Deg, 73, bl);
    } else {
      AppendEllipse(cx, cy, r, h, a, sa, step, 73, bl);
      // For style 101 zf chooses how the arc is closed: 100 has already made it a full ellipse, 5
      // leaves the straight chord that GLSolid closes with, 0 adds the centre to make a pie slice,
      // and other values add the point that EllipseArcPoints returns. Style 111 draws the arc's
      // outline alone.
      if (sty == 101 && !near(zf, 5)) {
        double px = cx, py = cy;
        if (!near(zf, 0)) {
          double sx, sy, ex, ey;
          EllipseArcPoints(cx, cy, r, h, sa, da, a, sx, sy, ex, ey, px, py);
        }
        // The arc's points were transformed as they were made; this extra one was computed in
        // block coordinates and still has to be.
        if (bl) BlockTransPoint(px, py, *bl, px, py);
        gWorldPnt.push_back({px, py});
        gWorldPntN = static_cast<int32_t>(gWorldPnt.size());
      }
    }
    const int32_t res = sty == 101 ? GLSolid() : GLPolyline();
    ClearWorldPnt();
    return res;
  }
  if (sty == 105 || sty == 106) {
    double h2 = h;
    // An inner value of (almost) 0 would divide by zero: keep the outer flatness.
    if (sty == 106 && std::fabs(zf) > 1e-14) h2 = (h * r - r) / zf + 1;
    ClearWorldPnt();
    AppendEllipse(cx, cy, r, h, a, sa, step, 73, bl);
    // The inner arc runs backwards from the end angle, so the two arcs form one ring that does not
    // cross itself.
    AppendEllipse(cx, cy, zf, h2, a, sa + da, -step, 73, bl);
    if (!bl) {
      gWorldPnt.push_back(gWorldPnt[0]);
      gWorldPntN = static_cast<int32_t>(gWorldPnt.size());
    }
    const int32_t res = GLSolid();
    ClearWorldPnt();
    return res;
  }
  // Other styles draw nothing and leave the shared buffer as it was.
  return kGLNothing;
}

int32_t TGraphBase::GLSolidArc(int32_t sty, double cx, double cy, double r, double h, double a,
                               double sa, double da, double zf) {
  if (!AllFinite(cx, cy, r, h, a, sa, da, zf) || !ViewOk()) return kGLOutside;
  return SolidArcShape(sty, cx, cy, r, h, a, sa, da, zf, nullptr);
}

}  // namespace qm
