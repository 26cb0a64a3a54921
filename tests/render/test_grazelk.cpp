// The Zelk renderer's pens, dash patterns with their carried phase,
// patterned arcs and polylines, Bezier curves and scaled point arrays,
// through the recording canvas.
#include <cmath>
#include <numbers>

#include "ZelkTestUtil.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The "line" calls of a recording, as strings.
using Strs = std::vector<std::string>;
using qm::RecNum;
using qm::TFillKind;

TEST_F(ZelkTest, PenSettersReachTheCanvas) {
  z->GPenSetColor(0xFF123456u);
  z->GPenSetWidth(3);
  EXPECT_EQ(rec.Stroke().color, 0xFF123456u);
  EXPECT_EQ(rec.Stroke().thickness, 3.0f);
  EXPECT_EQ(rec.Fill().kind, TFillKind::Solid);
  EXPECT_EQ(rec.Fill().color, 0xFF123456u);
  EXPECT_EQ(z->br0->color, 0xFF123456u);
  // The width leaves the colour alone.
  z->GPenSetWidth(1);
  EXPECT_EQ(rec.Stroke().color, 0xFF123456u);
}

TEST_F(ZelkTest, PatternIsClampedToTwelveElementsAndToTheArray) {
  const std::vector<double> pa = {1, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  struct Case {
    int32_t sg;
    size_t given;
    int32_t n;
    double period;
  } cases[] = {{14, 14, 12, 78}, {12, 14, 12, 78}, {3, 14, 3, 6}, {-1, 14, 0, 0},
               {0, 14, 0, 0},    {5, 2, 2, 3},     {1 << 30, 14, 12, 78}};
  for (const Case& c : cases) {
    z->LastSeg = 1;  // the phase is the caller's business
    z->GLPenSetLtypePat(c.sg, std::span<const double>(pa).first(c.given));
    EXPECT_EQ(z->LtypPatN, c.n) << c.sg;
    EXPECT_DOUBLE_EQ(z->LtypPatP, c.period) << c.sg;
    EXPECT_EQ(z->LastSeg, 1);
    for (int32_t i = 0; i < c.n; ++i) EXPECT_EQ(z->LtypPat[i], (i % 2 ? -1 : 1) * std::fabs(pa[i])) << i;
  }
}

TEST_F(ZelkTest, DashesAndGapsAlongLinesWithThePhaseCarried) {
  Pattern({3, 2});
  // Length 9: dashes 0..3 and 5..8 (screen x = 2x, y = 180).
  EXPECT_EQ(z->GLLine3(10, 10, 19, 10), 0);
  EXPECT_EQ(Ops("line"), (Strs{"line 20 180 26 180", "line 30 180 36 180"}));
  EXPECT_EQ(z->LastSeg, 1);
  EXPECT_DOUBLE_EQ(z->LastLen, 1);
  // The next line starts with the 1 unit of gap left, then a dash.
  rec.Reset();
  z->GLLine3(30, 10, 39, 10);
  EXPECT_EQ(Ops("line"), (Strs{"line 62 180 68 180", "line 72 180 78 180"}));
  // After GLSetDT it starts with a whole dash.
  rec.Reset();
  z->GLSetDT();
  z->GLLine3(30, 10, 39, 10);
  EXPECT_EQ(Ops("line"), (Strs{"line 60 180 66 180", "line 70 180 76 180"}));
}

// The dash pieces of pattern pa on the segment x = a..b at y = 50, cut to the
// view 0..100, written as the recording writes them; and the phase at b.
Strs ReferenceDashes(const std::vector<double>& pa, double a, double b, int32_t& seg, double& len) {
  Strs out;
  double t = 0;
  size_t k = 0;
  const double L = b - a;
  for (;;) {
    const double e = pa[k];
    if (t + e >= L) {
      seg = static_cast<int32_t>(k);
      len = L - t;
    }
    if (k % 2 == 0) {
      const double lo = std::max(a + t, 0.0), hi = std::min(a + std::min(t + e, L), 100.0);
      // Pieces of 2 pixels or less are dots at their start.
      if (hi > lo && 2 * (hi - lo) > 2)
        out.push_back("line " + RecNum(2 * lo) + " 100 " + RecNum(2 * hi) + " 100");
      else if (hi > lo)
        out.push_back("dot " + RecNum(2 * lo) + " 100");
    }
    if (t + e >= L) break;
    t += e;
    k = (k + 1) % pa.size();
  }
  return out;
}

TEST_F(ZelkTest, ClippedLinesKeepTheirDashesWhereTheWholeLinePutsThem) {
  const std::vector<double> pa = {3, 2, 1.5, 2};
  struct Case {
    double a, b;
  } cases[] = {{-11, 20}, {-10, 20}, {-3, 20}, {-0.5, 30}, {90, 120}, {-7.25, 107.5}, {20.5, 60}};
  for (const Case& c : cases) {
    rec.Reset();
    Pattern({3, 2, 1.5, 2});
    int32_t seg = -1;
    double len = -1;
    const Strs want = ReferenceDashes(pa, c.a, c.b, seg, len);
    EXPECT_EQ(z->GLLine4(c.a, 50, c.b, 50), 0) << c.a;
    EXPECT_EQ(Ops(), want) << c.a << " .. " << c.b;
    // The part cut off at the end moves the phase on as well.
    EXPECT_EQ(z->LastSeg, seg) << c.a;
    EXPECT_NEAR(z->LastLen, len, 1e-9) << c.a;
  }
}

TEST_F(ZelkTest, LineWhollyOutsidePassesThePhaseOn) {
  Pattern({3, 2});
  EXPECT_EQ(z->GLLine4(-20, 50, -13, 50), 1);  // 7 units: 3 + 2 + 2 of the next dash
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_EQ(z->LastSeg, 0);
  EXPECT_NEAR(z->LastLen, 2, 1e-12);
  // A segment of at most 2 pixels is a dot and passes the phase too.
  EXPECT_EQ(z->GLLine4(10, 10, 10.5, 10), 2);
  EXPECT_EQ(Ops(), (Strs{"dot 20 180"}));
  EXPECT_NEAR(z->LastLen, 2.5, 1e-12);
}

TEST_F(ZelkTest, PatternTooFineForTheScaleIsDrawnSolid) {
  struct Case {
    double scale;
    std::vector<double> pa;
    bool patterned;
  } cases[] = {
      {0.5, {2, 2}, false},   // period 4 units = 2 pixels
      {0.6, {2, 2}, true},    // 2.4 pixels
      {2, {10, 0.4}, false},  // longest gap 0.8 pixels
      {2, {10, 0.5}, true},   // 1 pixel
      {2, {10}, false},       // no gap at all
      {2, {0, 0}, false},     // no length
  };
  for (const Case& c : cases) {
    SetView(c.scale);
    rec.Reset();
    z->GLPenSetLtypePat(static_cast<int32_t>(c.pa.size()), c.pa);
    z->GLSetDT();
    z->GLLine3(0.5, 50, 99.5, 50);
    EXPECT_EQ(rec.calls.size() > 1, c.patterned) << c.scale << " " << c.pa[0];
  }
}

TEST_F(ZelkTest, LineWithSolidEnds) {
  SetView(10);
  Pattern({0.2, 0.2});
  // 0.8 units: solid.
  EXPECT_EQ(z->GLLine2(10, 10, 10.8, 10), 0);
  EXPECT_EQ(Ops(), (Strs{"line 100 900 108 900"}));
  SetView(2);
  Pattern({3, 2});
  // 10 units: 0.5 solid, 9 patterned from the phase, 0.5 solid.
  rec.Reset();
  // (The solid ends are 1 pixel long here: dots.)
  EXPECT_EQ(z->GLLine2(10, 10, 20, 10), 0);
  EXPECT_EQ(Ops(), (Strs{"dot 20 180", "line 21 180 27 180", "line 31 180 37 180", "dot 39 180"}));
  // Wholly outside: 1; no part drawn but a dot: 2.
  EXPECT_EQ(z->GLLine2(-20, 10, -10, 10), 1);
  rec.Reset();
  EXPECT_EQ(z->GLLine2(10, 10, 11.5, 10), 2);
  EXPECT_EQ(Ops(), (Strs{"dot 20 180", "dot 21 180", "dot 22 180"}));
}

TEST_F(ZelkTest, PassingThePatternWithoutDrawing) {
  Pattern({3, 2, 1, 2});  // period 8
  struct Case {
    int32_t seg0;
    double len0, l;
    int32_t seg;
    double len;
  } cases[] = {
      {0, 0, 19, 0, 3},      // 19 mod 8 = 3: the end of the first dash
      {0, 0, 4.5, 1, 1.5},   // into the first gap
      {0, 0, 7.5, 3, 1.5},   // into the last gap
      {2, 0.5, 2, 3, 1.5},   // from the middle of the short dash
      {3, 1, 3, 0, 2},       // round the end of the pattern
      {1, 1, 1e-11, 1, 1},   // too short: unchanged
      {1, 1, -5, 1, 1},      // negative: unchanged
      {7, 9, 1, 0, 1},       // a phase out of range starts again at 0
  };
  for (const Case& c : cases) {
    z->LastSeg = c.seg0;
    z->LastLen = c.len0;
    z->GLPassLtypPat(c.l);
    EXPECT_EQ(z->LastSeg, c.seg) << c.l;
    EXPECT_NEAR(z->LastLen, c.len, 1e-12) << c.l;
  }
  // A huge length and an empty pattern.
  z->GLPassLtypPat(1e300);
  EXPECT_GE(z->LastSeg, 0);
  EXPECT_LT(z->LastSeg, 4);
  EXPECT_LE(z->LastLen, std::fabs(z->LtypPat[z->LastSeg]));
  z->GLPenSetLtypePat(0, {});
  z->LastSeg = 2;
  z->GLPassLtypPat(5);
  EXPECT_EQ(z->LastSeg, 2);
}

TEST_F(ZelkTest, PatternWalksAreBounded) {
  // Called directly, GLLine4 walks even a pattern far too fine to show; the
  // walk stops after its cap and draws the rest plain.
  TGraph quiet(nullptr);
  const std::vector<double> tiny = {1e-9, 1e-9};
  quiet.GLPenSetLtypePat(2, tiny);
  EXPECT_EQ(quiet.GLLine4(0.5, 50, 99.5, 50), 0);
  // A pattern of zero lengths is drawn as one plain line.
  Pattern({0, 0});
  EXPECT_EQ(z->GLLine4(10, 10, 20, 10), 0);
  EXPECT_EQ(Ops("line"), (Strs{"line 20 180 40 180"}));
}

TEST_F(ZelkTest, PatternedArcsUseChordsAndCarryThePhase) {
  // 10 pixels per unit; one dash longer than any circle: one line per chord.
  SetView(10);
  Pattern({1000, 1});
  struct Case {
    double px;
    size_t chords;
  } cases[] = {{1000, 72}, {144, 72}, {143, 72}, {20, 10}, {21, 10}, {23, 12}, {5, 2}};
  for (const Case& c : cases) {
    rec.Reset();
    z->GLSetDT();
    const double r = c.px / (2 * kPi * 10);
    EXPECT_EQ(z->GLEllipse2(50, 50, r, 1, 0), 0) << c.px;
    // Each chord is one line (or one dot, when it is 2 pixels or shorter).
    EXPECT_EQ(rec.calls.size(), c.chords) << c.px;
  }
  // Arc length uses the larger radius of a flat ellipse (h > 1).
  rec.Reset();
  z->GLEllipseArc2(50, 50, 1, 2, 0, 0, 10.0 / 10);  // 10 px x 2 = 20 px
  EXPECT_EQ(rec.calls.size(), 10u);
  // At most 2 pixels: a dot at the start point, when inside.
  rec.Reset();
  EXPECT_EQ(z->GLEllipseArc2(50, 50, 0.1, 1, 0, kPi / 2, 0.5), 2);
  EXPECT_EQ(Ops(), (Strs{"dot 500 499"}));
  // Every chord outside: 1.
  EXPECT_EQ(z->GLEllipse2(-50, 50, 10, 1, 0), 1);

  // The phase runs along the arc: with (3, 2) three fifths of it are drawn.
  SetView(2);
  Pattern({3, 2});
  rec.Reset();
  z->GLEllipse2(50, 50, 20, 1, 0);
  const double chordLen = 72 * 2 * 20 * std::sin(kPi / 72);  // 125.55...: 25 periods and 0.55
  EXPECT_EQ(z->LastSeg, 0);
  EXPECT_NEAR(z->LastLen, std::fmod(chordLen, 5), 1e-9);
  EXPECT_GT(Ops("line").size(), 20u);
  // Without a usable pattern the arc is the plain 73-point polyline.
  z->GLPenSetLtypePat(0, {});
  rec.Reset();
  z->GLEllipseArc2(50, 50, 20, 1, 0, 0, kPi);
  EXPECT_EQ(Ops("polyline").size(), 1u);
}

TEST_F(ZelkTest, PatternedPolylines) {
  Pattern({3, 2});
  World({{10, 10}});
  EXPECT_EQ(z->GLPolyline2(), 3);
  // The phase runs on round the corner: a dash, 1 of the gap, 1 more of the
  // gap on the second segment, then a dash.
  World({{10, 10}, {14, 10}, {14, 15}});
  EXPECT_EQ(z->GLPolyline2(), 0);
  EXPECT_EQ(Ops("line"), (Strs{"line 20 180 26 180", "line 28 178 28 172"}));
  // All points beyond one edge; every segment outside; too small.
  rec.Reset();
  World({{-10, 10}, {-5, 50}, {-1, 90}});
  EXPECT_EQ(z->GLPolyline2(), 1);
  World({{-10, 5}, {5, -10}, {5, -20}});
  EXPECT_EQ(z->GLPolyline2(), 1);
  EXPECT_TRUE(rec.calls.empty());
  World({{10, 10}, {10.3, 10}, {10.3, 10.3}});
  EXPECT_EQ(z->GLPolyline2(), 2);
  EXPECT_EQ(Ops(), (Strs{"dot 20.6 179.4"}));
}

TEST_F(ZelkTest, BezierPoints) {
  // The weights at t = 0.5 are 1/8, 3/8, 3/8, 1/8.
  double x, y;
  TGraph::TransBezierSub(x, y, 0.5, 0, 8, 16, 24, 0, 8, 0, 8);
  EXPECT_DOUBLE_EQ(x, 12);
  EXPECT_DOUBLE_EQ(y, 4);
  TGraph::TransBezierSub(x, y, 1, 0, 8, 16, 24, 0, 8, 0, 8);
  EXPECT_DOUBLE_EQ(x, 24);

  const std::vector<TDPoint> seven = {{0, 0}, {1, 2}, {3, 2}, {4, 0}, {5, -2}, {7, -2}, {8, 0}};
  const std::vector<TDPoint> still = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
  const std::vector<TDPoint> tail = {{0, 0}, {1, 2}, {3, 2}, {4, 0}, {4, 0}, {4, 0}, {4, 0}};
  struct Case {
    const std::vector<TDPoint>* v;
    int32_t sp, num, points;
  } cases[] = {
      {&seven, 10, 7, 21},   // the point where the segments meet once
      {&seven, 10, 6, 11},   // the seventh point is not given: one segment
      {&seven, 10, 99, 21},  // num kept to the array
      {&seven, 10, 3, 0},    // no whole segment
      {&seven, 0, 7, 3},     // at least one step
      {&still, 10, 4, 1},    // four coinciding points add one point
      {&tail, 10, 7, 11},    // a coinciding segment adds nothing
  };
  for (const Case& c : cases) {
    z->TransBezierToLines(c.sp, c.num, *c.v);
    EXPECT_EQ(gWorldPntN, c.points) << c.num << " " << c.sp;
    EXPECT_EQ(gWorldPnt.size(), static_cast<size_t>(c.points));
  }
  z->TransBezierToLines(10, 7, seven);
  EXPECT_EQ(gWorldPnt[10].X, 4);
  EXPECT_EQ(gWorldPnt[10].Y, 0);
  EXPECT_EQ(gWorldPnt[20].X, 8);
}

TEST_F(ZelkTest, ScaledPointArrays) {
  const std::vector<TDPoint> p = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
  // Polyline: the points times sc, solid without a pattern; buffer emptied.
  EXPECT_EQ(z->GLPolylin(3, p, 10), 0);
  EXPECT_EQ(Ops(), (Strs{"line 20 180 40 180", "line 40 180 40 160"}));
  EXPECT_EQ(gWorldPntN, 0);
  // Polygon: filled in the current fill.
  rec.Reset();
  z->GPenSetColor(0xFF00FF00u);
  EXPECT_EQ(z->GLPolygon(4, p, 10), 0);
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].Str(), "fillpolygon 20 180 40 180 40 160 20 160 20 180");
  EXPECT_EQ(rec.calls[0].fill.color, 0xFF00FF00u);
  EXPECT_TRUE(gWorldPnt.empty());
  // Counts beyond the array are kept to it; fewer than two points: 3.
  EXPECT_EQ(z->GLPolylin(99, p, 1), 0);
  EXPECT_EQ(z->GLPolylin(1, p, 1), 3);
  EXPECT_EQ(z->GLPolygon(-4, p, 1), 3);
  // Bezier: control points times sc, 10 steps a segment, patterned polyline.
  rec.Reset();
  const std::vector<TDPoint> b = {{1, 1}, {1, 3}, {3, 3}, {3, 1}};
  EXPECT_EQ(z->GLBezier(4, b, 10), 0);
  EXPECT_EQ(Ops("line").size(), 10u);
  EXPECT_EQ(Ops("line").front(), "line 20 180 21.12 169.2");
  EXPECT_EQ(gWorldPntN, 0);
}

}  // namespace
