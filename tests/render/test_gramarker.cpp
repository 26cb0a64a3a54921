// Point markers: shapes, sizes, fills and the combined result.
#include <cmath>
#include <limits>
#include <numbers>

#include "RenderTestUtil.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr uint32_t kPen = 0xFF0000FFu;

class Marker : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    attr->SetAttrCol(1, kPen, 0.35, 0.1);
  }
  // A marker at (50, 50), i.e. (100, 100) on the screen.
  int32_t Draw(int32_t pc, double a = 0, double ba = 1, int32_t kf = 0, int32_t wd = 0) {
    rec.Reset();
    return g->GLTenMarker(50, 50, kf, pc, a, ba, 0, 1, wd, 0);
  }
};

TEST_F(Marker, TemporaryPointIsA3PixelCircleWhateverTheScale) {
  for (double ba : {1.0, 5.0}) {
    EXPECT_EQ(Draw(2, 0.3, ba, 1, 500), 0);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].op, "polyline");
    EXPECT_EQ(rec.calls[0].v.size(), 146u);
    EXPECT_EQ(rec.calls[0].v[0], 103);
    EXPECT_EQ(rec.calls[0].v[1], 100);
    EXPECT_EQ(rec.calls[0].StrokeStr(), "ff0000ff w1 solid round miter");  // width 0
  }
}

TEST_F(Marker, ScaleAtMostZeroDrawsAtScaleOne) {
  Draw(2, 0, 1);
  const auto one = Ops();
  for (double ba : {0.0, -3.0, 1e-9}) {
    Draw(2, 0, ba);
    EXPECT_EQ(Ops(), one) << ba;
  }
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(one[0], "polyline 97.5 102.5 102.5 102.5 102.5 97.5 97.5 97.5 97.5 102.5");
  Draw(2, 0, 2);
  EXPECT_EQ(Ops()[0], "polyline 95 105 105 105 105 95 95 95 95 105");
}

TEST_F(Marker, ShapesInMarkerUnits) {
  struct Case {
    int32_t pc;
    std::vector<std::string> ops;
  };
  const Case cases[] = {
      {9, {"line 100 100 85 97.5", "line 100 100 85 102.5"}},
      {10, {"line 103.535534 96.464466 96.464466 103.535534"}},
      {-4, {"line 100 97.5 100 102.5", "line 97.5 100 102.5 100"}},
      {-5,
       {"line 97.5 102.5 102.5 102.5", "line 102.5 102.5 102.5 97.5", "line 102.5 97.5 97.5 97.5",
        "line 97.5 97.5 97.5 102.5"}},
      {-6,
       {"line 100 96.666667 97.113249 101.666667", "line 97.113249 101.666667 102.886751 101.666667",
        "line 102.886751 101.666667 100 96.666667"}},
      {-7,
       {"line 101.767767 98.232233 98.232233 101.767767",
        "line 98.232233 98.232233 101.767767 101.767767"}},
      {-1,
       {"line 100 97.5 100 102.5", "line 102.165064 98.75 97.834936 101.25",
        "line 97.834936 98.75 102.165064 101.25"}},
      {11, {"polyline 100 100 85 97.5 85 102.5 100 100"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Draw(c.pc), 0) << c.pc;
    EXPECT_EQ(Ops(), c.ops) << c.pc;
  }
}

TEST_F(Marker, ArrowheadTurnedAQuarterPointsUp) {
  Draw(11, kPi / 2);
  // Tip on the point, base 7.5 below it (15 pixels further down the screen).
  EXPECT_EQ(Ops(), std::vector<std::string>{"polyline 100 100 97.5 115 102.5 115 100 100"});
  Draw(11, kPi / 2, 2);
  EXPECT_EQ(Ops(), std::vector<std::string>{"polyline 100 100 95 130 105 130 100 100"});
}

TEST_F(Marker, FillsInTheBackgroundOrThePenColour) {
  const uint32_t back = attr->GetBackColor();
  struct Case {
    int32_t pc;
    const char* outline;
    const char* fill;
    uint32_t fillColour;
  };
  const Case cases[] = {
      {1, "polyline", "fillpolygon", back}, {2, "polyline", "fillpolygon", back},
      {3, "polyline", "fillpolygon", back}, {5, "polyline", "fillpolygon", kPen},
      {6, "polyline", "fillpolygon", kPen}, {7, "polyline", "fillpolygon", kPen},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Draw(c.pc), 0) << c.pc;
    ASSERT_EQ(rec.calls.size(), 2u) << c.pc;
    EXPECT_EQ(rec.calls[0].op, c.outline);
    EXPECT_EQ(rec.calls[1].op, c.fill);
    EXPECT_EQ(rec.calls[1].fill.color, c.fillColour) << c.pc;
    // The outline's points are the fill's (the fill closes nothing more).
    if (c.pc != 3 && c.pc != 7) {
      EXPECT_EQ(rec.calls[0].v, rec.calls[1].v) << c.pc;
    }
    EXPECT_EQ(rec.Fill().color, rec.Stroke().color) << c.pc;  // set back after a background fill
  }
  EXPECT_EQ(Draw(4), 0);
  EXPECT_EQ(Ops("fillpolygon").size(), 0u);  // circle: outline only
  EXPECT_EQ(Draw(-2), 0);
  EXPECT_EQ(Ops("fillpolygon").size(), 0u);
}

TEST_F(Marker, UnknownCodesDrawTheDisc) {
  Draw(7);
  const auto disc = Ops();
  ASSERT_EQ(disc.size(), 2u);
  for (int32_t pc : {12, -8, 1000}) {
    Draw(pc);
    EXPECT_EQ(Ops(), disc) << pc;
  }
}

TEST_F(Marker, PlainDotIsAtLeastATwoPixelDisc) {
  // Radius 0.35 / 2 + 0.1 = 0.275 units, 0.55 pixel: a disc of 2 pixels.
  EXPECT_EQ(Draw(0, 1.0, 5.0), 0);
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].op, "fillpolygon");
  EXPECT_EQ(rec.calls[0].v[0], 102);
  EXPECT_EQ(rec.calls[0].v[1], 100);
  EXPECT_EQ(rec.calls[0].StrokeStr(), "ff0000ff w1 solid round miter");  // set again with width 0
  // At 20 pixels per unit the radius shows as it is (5.5 pixels), unscaled by ba.
  SetView(20);
  EXPECT_EQ(Draw(0, 0, 3.0), 0);
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_NEAR(rec.calls[0].v[0], 1005.5, 1e-6);
}

TEST_F(Marker, WeightedDotIsAtLeastOnePixel) {
  // s x the colour's width: 0.35 units, 0.7 pixel, raised to 1: one dot.
  EXPECT_EQ(Draw(-3), 2);
  EXPECT_EQ(Ops(), std::vector<std::string>{"dot 100 100"});
  SetView(20);
  EXPECT_EQ(Draw(-3, 0, 2), 0);  // 0.7 units at 20 pixels per unit
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_NEAR(rec.calls[0].v[0], 1014, 1e-6);
  EXPECT_EQ(rec.calls[0].stroke.thickness, 7);  // the colour's width, 7 pixels
}

TEST_F(Marker, PenWidthInHundredths) {
  Draw(4, 0, 1, 0, 100);  // 1 unit: 2 pixels
  ASSERT_FALSE(rec.calls.empty());
  EXPECT_EQ(rec.calls[0].stroke.thickness, 2);
  Draw(4, 0, 1, 0, 0);  // the colour's 0.35: 0.7 pixel, raised to 1
  EXPECT_EQ(rec.calls[0].stroke.thickness, 1);
}

TEST_F(Marker, SCurveIsTwoQuarterArcs) {
  EXPECT_EQ(Draw(8), 0);
  ASSERT_EQ(rec.calls.size(), 2u);
  const double k = 2.5 * std::sqrt(2.0);  // 1.25 sqrt 2 in pixels
  // First arc from 90 degrees about (k, 0): starts above its centre.
  EXPECT_NEAR(rec.calls[0].v[0], 100 + k, 1e-5);
  EXPECT_NEAR(rec.calls[0].v[1], 100 - k, 1e-5);
  EXPECT_NEAR(rec.calls[0].v[144], 100, 1e-5);  // ends at the point
  EXPECT_NEAR(rec.calls[0].v[145], 100, 1e-5);
  // Second from 270 degrees about (-k, 0): starts below its centre, ends at the point.
  EXPECT_NEAR(rec.calls[1].v[0], 100 - k, 1e-5);
  EXPECT_NEAR(rec.calls[1].v[1], 100 + k, 1e-5);
  EXPECT_NEAR(rec.calls[1].v[144], 100, 1e-5);
}

TEST_F(Marker, ResultOfShapesOfSeveralStrokes) {
  // Far away: no stroke drawn.
  rec.Reset();
  EXPECT_EQ(g->GLTenMarker(-50, -50, 0, -7, 0, 1, 0, 1, 0, 0), 1);
  EXPECT_TRUE(rec.calls.empty());
  // On the bottom-right corner of the view the first stroke of the cross
  // only touches the corner; the second crosses into the view.
  rec.Reset();
  EXPECT_EQ(g->GLTenMarker(100, 0, 0, -7, 0, 1, 0, 1, 0, 0), 0);
  EXPECT_EQ(rec.calls.size(), 1u);
  // Tiny: every stroke a dot, none drawn as a line.
  EXPECT_EQ(Draw(-4, 0, 0.01), 1);
  EXPECT_EQ(Ops(), (std::vector<std::string>{"dot 100 99.975", "dot 99.975 100"}));
}

TEST_F(Marker, NonFiniteInputDrawsNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  rec.Reset();
  EXPECT_EQ(g->GLTenMarker(nan, 50, 0, 2, 0, 1, 0, 1, 0, 0), 1);
  EXPECT_EQ(g->GLTenMarker(50, 50, 0, 2, nan, 1, 0, 1, 0, 0), 1);
  EXPECT_EQ(g->GLTenMarker(50, 50, 0, 2, 0, std::numeric_limits<double>::infinity(), 0, 1, 0, 0), 1);
  EXPECT_TRUE(rec.calls.empty());
}

}  // namespace
