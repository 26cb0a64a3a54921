// Screen and world primitives shared by both renderers: result codes,
// clipping, the 2-pixel rule, degenerate shapes, the shared point buffers.
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "RenderTestUtil.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = std::numbers::pi;

using Prim = RenderTest;

struct ResultCase {
  const char* name;
  std::function<int32_t(TGraph2&)> call;
  int32_t result;
  std::vector<std::string> ops;  // every canvas call, in order
};

TEST_F(Prim, WorldCallResultCodes) {
  const std::vector<ResultCase> cases = {
      {"line wholly left", [](TGraph2& g) { return g.GLLine(-20, 10, -10, 50); }, 1, {}},
      {"line across the window, clipped ends",
       [](TGraph2& g) { return g.GLLine(-10, 50, 110, 50); }, 0, {"line 0 100 200 100"}},
      {"1.5 pixels: one dot at the first end",
       [](TGraph2& g) { return g.GLLine(10, 10, 10.75, 10); }, 2, {"dot 20 180"}},
      {"2.5 pixels: a line", [](TGraph2& g) { return g.GLLine(10, 10, 11.25, 10); }, 0,
       {"line 20 180 22.5 180"}},
      {"zero length inside", [](TGraph2& g) { return g.GLLine(10, 10, 10, 10); }, 2,
       {"dot 20 180"}},
      {"zero length on the left edge", [](TGraph2& g) { return g.GLLine(0, 10, 0, 10); }, 1, {}},
      {"zero length 1e-15 inside the edge", [](TGraph2& g) { return g.GLLine(1e-15, 10, 1e-15, 10); },
       1, {}},
      {"NaN coordinate", [](TGraph2& g) { return g.GLLine(kNaN, 10, 20, 20); }, 1, {}},
      {"infinite coordinate", [](TGraph2& g) { return g.GLLine(10, 10, kInf, 20); }, 1, {}},
      {"box inside", [](TGraph2& g) { return g.GLBox(10, 10, 20, 30); }, 0,
       {"rect 20 180 40 140"}},
      {"box of one pixel", [](TGraph2& g) { return g.GLBox(10, 10, 10.25, 10.25); }, 2,
       {"dot 20 180"}},
      {"box reaching out: outline through the polyline",
       [](TGraph2& g) { return g.GLBox(90, 10, 110, 20); }, 0,
       {"polyline 180 180 200 180", "polyline 200 160 180 160", "polyline 180 160 180 180"}},
      {"polyline of one point",
       [](TGraph2& g) { World({{10, 10}}); return g.GLPolyline(); }, 3, {}},
      {"polyline above the window",
       [](TGraph2& g) { World({{10, 110}, {50, 150}, {90, 101}}); return g.GLPolyline(); }, 1, {}},
      {"polyline with a NaN point",
       [](TGraph2& g) { World({{10, 10}, {kNaN, 50}, {90, 10}}); return g.GLPolyline(); }, 1, {}},
      {"polyline of 1 pixel in all: dot at the last end",
       [](TGraph2& g) { World({{10, 10}, {10.25, 10}, {10.5, 10}}); return g.GLPolyline(); }, 2,
       {"dot 21 180"}},
      {"solid of two points",
       [](TGraph2& g) { World({{10, 10}, {20, 20}}); return g.GLSolid(); }, 3, {}},
      {"solid on the left edge",
       [](TGraph2& g) { World({{0, 10}, {0, 50}, {0, 90}}); return g.GLSolid(); }, 1, {}},
      {"solid inside", [](TGraph2& g) { World({{10, 10}, {20, 10}, {20, 20}}); return g.GLSolid(); },
       0, {"fillpolygon 20 180 40 180 40 160 20 180"}},
      {"solid enclosing the window: filled over it",
       [](TGraph2& g) { World({{-10, -10}, {110, -10}, {110, 110}, {-10, 110}}); return g.GLSolid(); }, 0,
       {"fillpolygon 204 204 204 -4 -4 -4 -4 204"}},
      {"ring wound twice round the window: even-odd leaves it empty",
       [](TGraph2& g) {
         World({{-10, -10}, {110, -10}, {110, 110}, {-10, 110}, {-10, -10}, {110, -10}, {110, 110}, {-10, 110}});
         return g.GLSolid();
       },
       1, {}},
      {"solid around a corner, the window outside it",
       [](TGraph2& g) { World({{-10, 5}, {5, -10}, {-10, -10}}); return g.GLSolid(); }, 1, {}},
      {"outline enclosing the window: nothing of it inside",
       [](TGraph2& g) { World({{-10, -10}, {110, -10}, {110, 110}, {-10, 110}, {-10, -10}}); return g.GLPolyline(); },
       1, {}},
      {"solid circle too small: dot at the centre",
       [](TGraph2& g) { return g.GLSolidCircle(50, 50, 1); }, 2, {"dot 100 100"}},
      {"solid circle too small, centre outside",
       [](TGraph2& g) { return g.GLSolidCircle(-5, 50, 1); }, 2, {}},
      {"solid circle of infinite radius",
       [](TGraph2& g) { return g.GLSolidCircle(50, 50, kInf); }, 1, {}},
      {"ellipse wholly right", [](TGraph2& g) { return g.GLEllipse(150, 50, 10, 1, 0); }, 1, {}},
      {"ellipse of NaN flatness", [](TGraph2& g) { return g.GLEllipse(50, 50, 10, kNaN, 0); }, 1,
       {}},
      {"solid arc of unknown style",
       [](TGraph2& g) { return g.GLSolidArc(104, 50, 50, 10, 1, 0, 0, kPi, 0); }, 3, {}},
      {"solid arc of NaN inner value",
       [](TGraph2& g) { return g.GLSolidArc(105, 50, 50, 10, 1, 0, 0, kPi, kNaN); }, 1, {}},
  };
  for (const auto& c : cases) {
    rec.Reset();
    EXPECT_EQ(c.call(*g), c.result) << c.name;
    EXPECT_EQ(Ops(), c.ops) << c.name;
    EXPECT_EQ(gScreenPntN, 0) << c.name;
    EXPECT_TRUE(gScreenPnt.empty()) << c.name;
  }
}

TEST_F(Prim, NonFiniteViewDrawsNothing) {
  for (double s : {kNaN, kInf}) {
    gViewScale = s;
    rec.Reset();
    EXPECT_EQ(g->GLLine(10, 10, 20, 20), 1);
    EXPECT_EQ(g->GLSolidCircle(50, 50, 10), 1);
    World({{10, 10}, {20, 10}, {20, 20}});
    EXPECT_EQ(g->GLSolid(), 1);
    EXPECT_TRUE(rec.calls.empty());
  }
}

TEST_F(Prim, DegenerateScreenBoxesAndEllipses) {
  struct Case {
    const char* name;
    std::function<void(TGraph2&)> call;
    std::string op;
  };
  const std::vector<Case> cases = {
      {"box 1 wide, 50 tall: vertical line at x1", [](TGraph2& g) { g.GBox(10, 10, 11, 60); },
       "line 10 10 10 60"},
      {"box 50 wide, 2 tall: horizontal line at y1", [](TGraph2& g) { g.GBox(10, 10, 60, 12); },
       "line 10 10 60 10"},
      {"box 2 by 2: dot", [](TGraph2& g) { g.GBox(10, 10, 12, 12); }, "dot 10 10"},
      {"rounded box", [](TGraph2& g) { g.GRBox(10, 10, 60, 40, 3, 4); },
       "roundrect 10 10 60 40 3 4"},
      {"rounded box 1 tall", [](TGraph2& g) { g.GRBox(10, 10, 60, 11, 3, 4); }, "line 10 10 60 10"},
      {"ellipse", [](TGraph2& g) { g.GEllipse(10, 10, 60, 40); }, "ellipse 10 10 60 40"},
      {"ellipse 1 by 1", [](TGraph2& g) { g.GEllipse(10, 10, 11, 11); }, "dot 10 10"},
      {"circle", [](TGraph2& g) { g.GCircle(50, 50, 10); }, "ellipse 40 40 60 60"},
      {"circle of radius 2: dot", [](TGraph2& g) { g.GCircle(50, 50, 2); }, "dot 50 50"},
      // The canvas counts arc angles clockwise on the screen: the call negates them.
      {"arc", [](TGraph2& g) { g.GArc(50, 50, 10, 30, 90); }, "arc 50 50 10 10 -30 -90"},
      {"arc of radius 1: dot", [](TGraph2& g) { g.GArc(50, 50, 1, 30, 90); }, "dot 50 50"},
      {"elliptic arc", [](TGraph2& g) { g.GEllipseArc(50, 50, 10, 5, 0, 180); },
       "arc 50 50 10 5 0 -180"},
      {"elliptic arc, rx tiny: vertical line", [](TGraph2& g) { g.GEllipseArc(50, 50, 1, 5, 0, 1); },
       "line 50 45 50 55"},
      {"elliptic arc, ry tiny: horizontal line",
       [](TGraph2& g) { g.GEllipseArc(50, 50, 10, 2, 0, 1); }, "line 40 50 60 50"},
  };
  for (const auto& c : cases) {
    rec.Reset();
    c.call(*g);
    EXPECT_EQ(Ops(), std::vector<std::string>{c.op}) << c.name;
  }
}

TEST_F(Prim, ScreenPolygonClosesOnlyAnOpenRing) {
  gScreenPnt = {{0, 0}, {10, 0}, {10, 10}, {0.0000005f, 0}};  // last = first within 1e-6
  gScreenPntN = 4;
  g->GPolygon();
  EXPECT_EQ(gScreenPnt.size(), 4u);
  gScreenPnt = {{0, 0}, {10, 0}, {10, 10}};
  gScreenPntN = 3;
  rec.Reset();
  g->GPolygon();
  EXPECT_EQ(gScreenPnt.size(), 4u);  // a copy of the first point appended
  EXPECT_EQ(gScreenPntN, 3);         // the count stays
  EXPECT_EQ(Ops(), std::vector<std::string>{"polygon 0 0 10 0 10 10 0 0"});
  // Too few points, or a count beyond the array: only what both allow.
  gScreenPnt = {{0, 0}, {10, 0}};
  gScreenPntN = 3;
  rec.Reset();
  g->GPolygon();
  g->GSolid();
  g->GPolyline();
  EXPECT_EQ(Ops(), std::vector<std::string>{"polyline 0 0 10 0"});
}

TEST_F(Prim, PolylineLeavingAndReenteringIsStrokedInSeparateRuns) {
  // A zigzag out of the top and back: two runs, each with its clipped end.
  World({{10, 50}, {50, 150}, {90, 50}});
  EXPECT_EQ(g->GLPolyline(), 0);
  EXPECT_EQ(Ops(), (std::vector<std::string>{"polyline 20 100 60 0", "polyline 140 0 180 100"}));
  rec.Reset();
  // A run ends with every segment that was clipped: the one leaving and
  // the one entering the window.
  World({{10, 50}, {50, 50}, {50, 150}, {90, 150}, {90, 50}});
  EXPECT_EQ(g->GLPolyline(), 0);
  EXPECT_EQ(Ops(), (std::vector<std::string>{"polyline 20 100 100 100 100 0",
                                              "polyline 180 0 180 100"}));
  rec.Reset();
  World({{10, 50}, {50, 50}, {50, 150}, {90, 150}, {90, 50}, {95, 50}});
  EXPECT_EQ(g->GLPolyline(), 0);
  EXPECT_EQ(Ops(), (std::vector<std::string>{"polyline 20 100 100 100 100 0",
                                              "polyline 180 0 180 100", "polyline 180 100 190 100"}));
  EXPECT_EQ(gScreenPntN, 0);
  EXPECT_TRUE(gScreenPnt.empty());
  EXPECT_EQ(gWorldPntN, 6);  // the caller's buffer is left to the caller
}

TEST_F(Prim, SolidAppendsItsFirstPointWhenOpen) {
  World({{10, 10}, {20, 10}, {20, 20}});
  EXPECT_EQ(g->GLSolid(), 0);
  EXPECT_EQ(gWorldPntN, 4);
  ASSERT_EQ(gWorldPnt.size(), 4u);
  EXPECT_EQ(gWorldPnt[3].X, 10);
  // Closed within 1e-12: nothing appended.
  World({{10, 10}, {20, 10}, {20, 20}, {10 + 1e-13, 10}});
  EXPECT_EQ(g->GLSolid(), 0);
  EXPECT_EQ(gWorldPntN, 4);
}

TEST_F(Prim, SolidWithFarCornersHandsOnlyModerateNumbersToTheCanvas) {
  // One corner near infinity, one at 1e300: cut in world space a few pixels
  // beyond the window.
  World({{50, 50}, {1e300, 50}, {50, 1e300}});
  EXPECT_EQ(g->GLSolid(), 0);
  const TCanvasCall* f = First("fillpolygon");
  ASSERT_NE(f, nullptr);
  ASSERT_GE(f->v.size(), 6u);
  for (double v : f->v) {
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_GE(v, -10);
    EXPECT_LE(v, 210);
  }
  // The part inside the window is the same: a corner at (50, 50), i.e. (100, 100) on screen.
  EXPECT_EQ(f->v[0], 100);
  EXPECT_EQ(f->v[1], 100);
}

TEST_F(Prim, EllipseIs73PointsClosed) {
  EXPECT_EQ(g->GLEllipse(50, 50, 10, 0.5, kPi / 2), 0);
  const TCanvasCall* p = First("polyline");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->v.size(), 146u);
  // Turned a quarter: the point at t = 0 lies above the centre.
  EXPECT_EQ(p->v[0], 100);
  EXPECT_EQ(p->v[1], 80);
  EXPECT_NEAR(p->v[144], p->v[0], 1e-5);
  EXPECT_NEAR(p->v[145], p->v[1], 1e-5);
  // t = 90 degrees: the short radius, turned to the left.
  EXPECT_EQ(p->v[36], 90);
  EXPECT_EQ(p->v[37], 100);
  EXPECT_EQ(gWorldPntN, 0);
  EXPECT_TRUE(gWorldPnt.empty());
  EXPECT_GE(gWorldPnt.capacity(), 73u);  // emptied, not released
}

TEST_F(Prim, EllipseArcEndsAtStartPlusSweep) {
  EXPECT_EQ(g->GLEllipseArc(50, 50, 10, 1, 0, 0, kPi / 2), 0);
  const TCanvasCall* p = First("polyline");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->v.size(), 146u);
  EXPECT_EQ(p->Str().substr(0, 17), "polyline 120 100 ");
  EXPECT_NEAR(p->v[144], 100, 1e-5);
  EXPECT_NEAR(p->v[145], 80, 1e-5);  // counter-clockwise in the world: up on the screen
}

TEST_F(Prim, BoxTurnedAboutItsFirstCorner) {
  EXPECT_EQ(g->GLBoxA(50, 50, 60, 55, kPi / 2), 0);
  EXPECT_EQ(Ops(), std::vector<std::string>{"polyline 100 100 100 80 90 80 90 100 100 100"});
}

struct SolidArcCase {
  const char* name;
  int32_t sty;
  double sa, da, zf;
  const char* op;
  size_t points;  // as handed to the canvas, closing point included
};

TEST_F(Prim, SolidArcShapesByStyle) {
  const SolidArcCase cases[] = {
      {"101 whole ellipse whatever the angles", 101, 1.0, 0.5, 100, "fillpolygon", 73},
      {"101 sector", 101, 0, kPi / 2, 0, "fillpolygon", 75},
      {"101 segment", 101, 0, kPi / 2, 5, "fillpolygon", 74},
      {"101 tangents' corner", 101, 0, kPi / 2, 7, "fillpolygon", 75},
      {"111 whole outline", 111, 1.0, 0.5, 100, "polyline", 73},
      {"111 arc outline", 111, 0, kPi / 2, 3, "polyline", 73},
      {"105 band", 105, 0, kPi / 2, 5, "fillpolygon", 147},
      {"106 band", 106, 0, kPi / 2, 5, "fillpolygon", 147},
  };
  for (const auto& c : cases) {
    rec.Reset();
    EXPECT_EQ(g->GLSolidArc(c.sty, 50, 50, 10, 1, 0, c.sa, c.da, c.zf), 0) << c.name;
    ASSERT_EQ(rec.calls.size(), 1u) << c.name;
    EXPECT_EQ(rec.calls[0].op, c.op) << c.name;
    EXPECT_EQ(rec.calls[0].v.size() / 2, c.points) << c.name;
    EXPECT_EQ(gWorldPntN, 0) << c.name;
  }
  // The sector's 74th point is the centre; the corner of the tangents at
  // the ends of a quarter arc from 0 is (60, 60).
  rec.Reset();
  g->GLSolidArc(101, 50, 50, 10, 1, 0, 0, kPi / 2, 0);
  EXPECT_EQ(rec.calls[0].v[146], 100);
  EXPECT_EQ(rec.calls[0].v[147], 100);
  rec.Reset();
  g->GLSolidArc(101, 50, 50, 10, 1, 0, 0, kPi / 2, 7);
  EXPECT_NEAR(rec.calls[0].v[146], 120, 1e-5);
  EXPECT_NEAR(rec.calls[0].v[147], 80, 1e-5);
}

TEST_F(Prim, SolidArcBandInnerFlatness) {
  // 106: the inner ellipse's radii differ by r h - r, as the outer ones do.
  // Outer r 20, h 0.5 (radii 20, 10); inner 10 -> h2 = (10 - 20) / 10 + 1 = 0 (radii 10, 0).
  g->GLSolidArc(106, 50, 50, 20, 0.5, 0, 0, kPi / 2, 10);
  const TCanvasCall* f = First("fillpolygon");
  ASSERT_NE(f, nullptr);
  // Inner points run back from sa + da: the first inner point is at t = 90 degrees.
  EXPECT_NEAR(f->v[73 * 2 + 0], 100, 1e-5);
  EXPECT_NEAR(f->v[73 * 2 + 1], 100, 1e-5);
  // An inner value of (almost) 0 keeps the outer flatness instead of dividing by it.
  rec.Reset();
  g->GLSolidArc(106, 50, 50, 20, 0.5, 0, 0, kPi / 2, 1e-15);
  f = First("fillpolygon");
  ASSERT_NE(f, nullptr);
  for (double v : f->v) EXPECT_TRUE(std::isfinite(v));
  // Unknown style: the caller's buffer stays as it was.
  World({{1, 2}, {3, 4}});
  EXPECT_EQ(g->GLSolidArc(104, 50, 50, 20, 0.5, 0, 0, kPi / 2, 10), 3);
  EXPECT_EQ(gWorldPntN, 2);
}

TEST_F(Prim, PenSetsStrokeFillAndDotBrush) {
  g->GPenSet(0xFF112233u, 1, 3);
  g->GLine(0, 0, 10, 0);
  g->GTen(5, 5);
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(rec.calls[0].StrokeStr(), "ff112233 w3 dash round miter");
  EXPECT_EQ(rec.calls[0].fill.color, 0xFF112233u);
  EXPECT_EQ(rec.calls[1].color, 0xFF112233u);
  const char* dashes[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "solid"};
  for (uint32_t typ = 0; typ <= 5; ++typ) {
    rec.Reset();
    g->GPenSet(0xFF000000u, typ, 1);
    g->GLine(0, 0, 10, 0);
    EXPECT_EQ(rec.calls[0].StrokeStr(), std::string("ff000000 w1 ") + dashes[typ] + " round miter");
  }
}

TEST_F(Prim, ClearFillsTheCanvasInTheColour) {
  g->GCls(0xFFFFFFFFu);
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].op, "clear");
  EXPECT_EQ(rec.calls[0].color, 0xFFFFFFFFu);
}

}  // namespace

namespace {

// Values near the limits of doubles: whatever is drawn reaches the canvas
// as finite numbers.
TEST_F(Prim, HugeCoordinatesNeverHandTheCanvasNonFiniteNumbers) {
  for (int32_t pc : {-7, -5, -1, 1, 2, 3, 8, 9, 10})
    for (double ba : {1e150, 1e300, 1e308})
      for (double a : {0.0, 0.3}) g->GLTenMarker(50, 50, 0, pc, a, ba, 0, 1, 0, 0);
  g->GLLine(-1e308, -1e308, 1e308, 1e308);
  g->GLLine(-1e308, 50, 1e308, 50.1);
  g->GLBoxA(50, 50, 1e308, 1e308, 0.5);
  g->GLEllipse(50, 50, 1e308, 1, 0.3);
  World({{-1e308, -1e308}, {1e308, -1e308}, {50, 1e308}});
  g->GLSolid();
  World({{-1e308, 50}, {1e308, 50}, {1e308, 60}, {-1e308, 60}});
  EXPECT_EQ(g->GLSolid(), 0);
  ASSERT_FALSE(rec.calls.empty());
  for (const auto& c : rec.calls)
    for (double v : c.v) ASSERT_TRUE(std::isfinite(v)) << c.Str();
}

}  // namespace
