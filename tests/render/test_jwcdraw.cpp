// Drawing of JWC drawings and JWK symbol files: what each entity reaches of
// the renderer (compared call for call with the renderer's own operations
// where that is the contract), the filters by layer state and auxiliary
// display, sweeps of arcs, text types, the symbol scale, virtual points,
// the reference mark, and counts that a damaged file may leave.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "core/Func_2.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "render/GraUnit2.h"
#include "render/JwcDraw.h"
#include "render/RecordCanvas.h"
#include "tests/render/DrawTestUtil.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;

// Every call with its stroke and font: what a change of pen or font shows in.
std::vector<std::string> Strs(const std::vector<TCanvasCall>& calls) {
  std::vector<std::string> r;
  for (const auto& c : calls)
    r.push_back(c.Str() + " | " + c.StrokeStr() + " | " + qm::U8(c.font.family) + " " + qm::RecNum(c.font.size));
  return r;
}

std::vector<TCanvasCall> Of(const std::vector<TCanvasCall>& calls, const std::string& op) {
  std::vector<TCanvasCall> r;
  for (const auto& c : calls)
    if (c.op == op) r.push_back(c);
  return r;
}

// What the renderer records for calls made on it directly.
std::vector<TCanvasCall> Direct(const std::function<void(TGraph2&)>& f) {
  TRecordCanvas rc;
  {
    TGraph2 g(&rc);
    f(g);
  }
  return rc.calls;
}

class JwcDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    qm::ResetUnitVal();
    qmtest::FreshAttr();
    gJwAttr->SetDispKijun(0);
    qmtest::UnitView();
    c.DataDefaultSet();
    k.DataDefaultSet();
  }
  void TearDown() override {
    delete gJwAttr;
    gJwAttr = nullptr;
    qm::ResetUnitVal();
  }
  // Everything GLDrawALL records for the model, its counts from its builders.
  template <class M>
  std::vector<TCanvasCall> Draw(M& m, bool post = true) {
    if (post) m.AddEntPost();
    TRecordCanvas rc;
    {
      TGraph2 g(&rc);
      qm::GLDrawALL(g, m);
    }
    return rc.calls;
  }
  double Wid(int col) const { return gJwAttr->GetAttrColwid(col); }
  TJwcData c;
  TJwkData k;
};

// Lines and arcs in both display modes: line-type calls when on, plain
// calls when off; the sweep from the stored angles, whole ellipses where it
// is 0 or 360 degrees.
TEST_F(JwcDraw, LinesAndArcsReachTheLineTypeOrPlainCalls) {
  const double tilt = 20 * kDeg;
  struct Case {
    const char* what;
    bool disp;
    std::function<void(TJwcData&)> add;
    std::function<void(TGraph2&)> expect;
  };
  const int lay = 1 * 16 + 2;
  const Case cases[] = {
      {"dashed line, line types shown", true,
       [](TJwcData& m) { m.AddEntLine(1, 2, 3, 2, 0, 100, 100, 400, 300); },
       [&](TGraph2& g) {
         g.GLSetDT();
         g.GLPenSet(lay, 3, 2, Wid(3), 0);
         g.GLLineDT(lay, 2, 100, 100, 400, 300);
       }},
      {"dashed line, plain display", false,
       [](TJwcData& m) { m.AddEntLine(1, 2, 3, 2, 0, 100, 100, 400, 300); },
       [&](TGraph2& g) {
         g.GLPenSet(lay, 3, 2, Wid(3), 0);
         g.GLLine(100, 100, 400, 300);
       }},
      {"arc from 30 to 10 degrees sweeps 340", true,
       [](TJwcData& m) { m.AddEntArc(1, 2, 4, 1, 0, 500, 500, 100, 0.5, 30, 10, 20); },
       [&](TGraph2& g) {
         g.GLSetDT();
         g.GLPenSet(lay, 4, 1, Wid(4), 0);
         g.GLEllipseArcDT(lay, 1, 500, 500, 100, 0.5, tilt, 30 * kDeg, 340 * kDeg);
       }},
      {"arc from 30 to 10 degrees, plain", false,
       [](TJwcData& m) { m.AddEntArc(1, 2, 4, 1, 0, 500, 500, 100, 0.5, 30, 10, 20); },
       [&](TGraph2& g) {
         g.GLPenSet(lay, 4, 1, Wid(4), 0);
         g.GLEllipseArc(500, 500, 100, 0.5, tilt, 30 * kDeg, 340 * kDeg);
       }},
      {"equal angles: a whole ellipse", true,
       [](TJwcData& m) { m.AddEntArc(1, 2, 4, 3, 0, 500, 500, 100, 0.5, 40, 40, 20); },
       [&](TGraph2& g) {
         g.GLSetDT();
         g.GLPenSet(lay, 4, 3, Wid(4), 0);
         g.GLEllipseArcDT(lay, 3, 500, 500, 100, 0.5, tilt, 0, 2 * kPi);
       }},
      {"equal angles, plain", false,
       [](TJwcData& m) { m.AddEntArc(1, 2, 4, 3, 0, 500, 500, 100, 0.5, 40, 40, 20); },
       [&](TGraph2& g) {
         g.GLPenSet(lay, 4, 3, Wid(4), 0);
         g.GLEllipse(500, 500, 100, 0.5, tilt);
       }},
      {"0 to 720 degrees: a whole ellipse", false,
       [](TJwcData& m) { m.AddEntArc(1, 2, 4, 1, 0, 500, 500, 100, 1, 0, 720, 0); },
       [&](TGraph2& g) {
         g.GLPenSet(lay, 4, 1, Wid(4), 0);
         g.GLEllipse(500, 500, 100, 1, 0);
       }},
      {"-10 to 400 degrees sweeps 50", false,
       [](TJwcData& m) { m.AddEntArc(1, 2, 4, 1, 0, 500, 500, 100, 1, -10, 400, 0); },
       [&](TGraph2& g) {
         g.GLPenSet(lay, 4, 1, Wid(4), 0);
         g.GLEllipseArc(500, 500, 100, 1, 0, -10 * kDeg, 50 * kDeg);
       }},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    c.DataFree();
    c.DataDefaultSet();
    gJwAttr->SetDisplayMode(cs.disp);
    cs.add(c);
    const auto drawn = Draw(c);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(Strs(drawn), Strs(Direct(cs.expect)));
  }
}

TEST_F(JwcDraw, LinesAreDrawnWhereTheyLieInTheColoursWidth) {
  gJwAttr->SetAttrCol(5, 0xFF00AA00u, 3.0);
  c.AddEntLine(0, 0, 5, 1, 0, 100, 100, 400, 100);
  const auto lines = Of(Draw(c), "line");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Str(), "line 100 900 400 900");
  EXPECT_EQ(lines[0].stroke.color, 0xFF00AA00u);
  EXPECT_EQ(lines[0].stroke.thickness, 3.0f);
}

// With line types shown, two touching lines of one dashed type each begin
// their pattern at their own start point.
TEST_F(JwcDraw, EveryLineStartsItsDashPatternAfresh) {
  // Ten pixels a unit, so the pattern of type 2 shows; the first line ends
  // within a gap.
  gViewMaxX = gViewMaxY = 100;
  gViewScale = 10;
  c.AddEntLine(0, 0, 2, 2, 0, 10, 50, 11, 50);
  c.AddEntLine(0, 0, 2, 2, 0, 11, 50, 40, 50);
  const auto drawn = Draw(c);
  EXPECT_EQ(Strs(drawn), Strs(Direct([&](TGraph2& g) {
              g.GLSetDT();
              for (double x0 : {10.0, 11.0}) {
                g.GLSetDT();
                g.GLPenSet(0, 2, 2, Wid(2), 0);
                g.GLLineDT(0, 2, x0, 50, x0 == 10 ? 11 : 40, 50);
              }
            })));
  bool dashAtStart = false;
  for (const auto& l : Of(drawn, "line")) dashAtStart |= std::fabs(l.v[0] - 110) < 1e-9;
  EXPECT_TRUE(dashAtStart);
  // Carried on instead, the second line would begin within the gap.
  const auto carried = Direct([&](TGraph2& g) {
    g.GLSetDT();
    g.GLPenSet(0, 2, 2, Wid(2), 0);
    g.GLLineDT(0, 2, 10, 50, 11, 50);
    g.GLLineDT(0, 2, 11, 50, 40, 50);
  });
  for (const auto& l : Of(carried, "line")) EXPECT_NE(l.v[0], 110);
}

// A sweep from angles far out of range is found by remainder, not by steps
// of a turn: at these sizes a step is lost in the rounding, so stepping would
// never end (the test's time-out stands guard), and each arc is drawn as one.
TEST_F(JwcDraw, HugeAnglesCostNoTime) {
  gJwAttr->SetDisplayMode(false);
  const double whole = std::ldexp(45.0, 120);  // 360 * 2^117: a whole turn
  c.AddEntArc(0, 0, 1, 1, 0, 500, 500, 100, 1, 0, whole, 0);
  c.AddEntArc(0, 0, 1, 1, 0, 500, 500, 100, 1, -3.4e38, 3.4e38, 0);
  c.AddEntArc(0, 0, 1, 1, 0, 500, 500, 100, 1, 0, NAN, 0);  // no sweep: not drawn
  c.AddEntArc(0, 0, 1, 1, 0, 500, 500, 100, 1, 0, INFINITY, 0);
  const auto drawn = Draw(c);
  const auto first = Direct([](TGraph2& g) {
    g.GLPenSet(0, 1, 1, gJwAttr->GetAttrColwid(1), 0);
    g.GLEllipse(500, 500, 100, 1, 0);
  });
  ASSERT_GE(drawn.size(), first.size());
  EXPECT_EQ(Strs({drawn.begin(), drawn.begin() + static_cast<std::ptrdiff_t>(first.size())}), Strs(first));
  // The two arcs with finite sweeps, nothing of the others.
  const auto both = Direct([](TGraph2& g) {
    g.GLPenSet(0, 1, 1, gJwAttr->GetAttrColwid(1), 0);
    g.GLEllipse(500, 500, 100, 1, 0);
    g.GLEllipseArc(500, 500, 100, 1, 0, -3.4e38 * kDeg, std::fmod(2 * 3.4e38, 360.0) * kDeg);
  });
  EXPECT_EQ(drawn.size(), both.size());
}

TEST_F(JwcDraw, LayerStatesAndTheAuxiliaryDisplayChooseWhatIsDrawn) {
  // One of each kind on layer 0x21, and an auxiliary line and arc beside them.
  auto fill = [](TJwcData& m) {
    m.AddEntLine(2, 1, 1, 1, 0, 100, 100, 300, 100);
    m.AddEntArc(2, 1, 1, 1, 0, 500, 500, 50, 1, 0, 90, 0);
    m.AddEntMoji(2, 1, 3, 0, 100, 700, 200, 700, u"AB");
    m.AddEntTen(2, 1, 1, 0, 800, 800);
    m.AddEntLine(0, 0, 1, 9, 0, 100, 200, 300, 200);
    m.AddEntArc(0, 0, 1, 9, 0, 500, 200, 50, 1, 0, 90, 0);
  };
  struct Case {
    const char* what;
    int state, hojo;
    size_t texts;
    uint32_t colour;
  };
  const uint32_t pen1 = gJwAttr->GetAttrColcol(1);
  const Case cases[] = {
      {"normal layer, auxiliary shown", 1, 1, 2, pen1},
      {"gray layer", 2, 1, 2, 0xFF808080u},
      {"hidden layer", 3, 1, 0, 0},
      {"auxiliary hidden", 1, 0, 2, pen1},
  };
  gJwAttr->SetDisplayMode(false);
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    c.DataFree();
    c.DataDefaultSet();
    c.EntMjtp[3] = {1, 200, 200, 0};  // 20 units: drawn as characters, not a dot
    fill(c);
    gJwAttr->SetDefaultLayer();
    gJwAttr->SetAttrLayer(0x21, cs.state);
    gJwAttr->SetDispHojo(cs.hojo);
    const auto drawn = Draw(c);
    size_t onLayer = 0, aux = 0;
    for (const auto& l : Of(drawn, "line")) {
      if (l.v[1] == 800 && l.v[3] == 800) aux += 1;  // the auxiliary line at y = 200
      if (l.v[1] == 900 && l.v[3] == 900) {
        onLayer += 1;
        EXPECT_EQ(l.stroke.color, cs.colour);
      }
    }
    EXPECT_EQ(aux, cs.hojo ? 1u : 0u);
    EXPECT_EQ(onLayer, cs.state == 3 ? 0u : 1u);
    EXPECT_EQ(Of(drawn, "text").size(), cs.texts);
    const size_t arcs = Of(drawn, "polyline").size() + Of(drawn, "arc").size();
    EXPECT_EQ(arcs, (cs.state == 3 ? 0u : 1u) + (cs.hojo ? 1u : 0u));
    EXPECT_EQ(Of(drawn, "fillpolygon").size(), cs.state == 3 ? 0u : 1u);  // the point's dot
  }
}

// Texts take size, gap and pen from their type; a vertical text exchanges
// width and height and asks for vertical writing.
TEST_F(JwcDraw, TextsTakeTheirTypesSizesPenAndFont) {
  struct Case {
    const char* what;
    int fl;          // builder flags: 4 marks a vertical text
    uint8_t no;      // text type as stored
    bool drawn;
    double h, w;
    const char16_t* font;
  };
  const Case cases[] = {
      {"horizontal, type 3", 0, 3, true, 3, 2.5, u"ＭＳ ゴシック"},
      {"vertical, type 3", 4, 3, true, 2.5, 3, u"@ＭＳ ゴシック"},
      {"type 11, the last of the table", 0, 11, true, 0, 0, u"ＭＳ ゴシック"},
      {"type 12, beyond the table", 0, 12, false, 0, 0, u""},
      {"type 255", 0, 255, false, 0, 0, u""},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    c.DataFree();
    c.DataDefaultSet();
    c.EntMjtp[3] = {4, 25, 30, 5};
    c.EntMjtp[11] = {5, 0, 0, 0};
    c.AddEntMoji(0, 1, 3, cs.fl, 100, 100, 300, 100, u"日本AB");
    c.AddEntPost();
    c.EntMoji[0].no = cs.no;
    const auto drawn = Of(Draw(c), "text");
    if (!cs.drawn) {
      EXPECT_TRUE(drawn.empty());
      continue;
    }
    const uint16_t pen = c.EntMjtp[cs.no].penNo;
    const double sp = c.EntMjtp[cs.no].dist * 0.1;
    const auto expect = Of(Direct([&](TGraph2& g) {
                             g.GLPenSet(1, pen, 1, 0.0, 0);
                             g.GLAText3(100, 100, 300, 100, cs.h, cs.w, sp, 0, cs.font, u"日本AB");
                           }),
                           "text");
    if (cs.h > 0) {
      ASSERT_FALSE(drawn.empty());
    }
    EXPECT_EQ(Strs(drawn), Strs(expect));
  }
}

TEST_F(JwcDraw, SymbolTextsOfTypesTheModelDoesNotHoldAreLeftOut) {
  k.AddEntMoji(0, 0, 3, 0, 100, 100, 300, 100, u"AB");
  k.AddEntPost();
  k.EntMjtp.clear();
  EXPECT_TRUE(Of(Draw(k, false), "text").empty());
}

TEST_F(JwcDraw, TextsSetTheScaleOfTheirLayerGroup) {
  c.EntLgrp[2].scale = 50;
  c.AddEntMoji(2, 0, 3, 0, 100, 100, 300, 100, u"A");
  gCurGroupScale = -1;
  Draw(c);
  EXPECT_EQ(gCurGroupScale, 50);
  c.EntLgrp.clear();  // no group table: scale 1
  gCurGroupScale = -1;
  Draw(c);
  EXPECT_EQ(gCurGroupScale, 1);
  k.AddEntMoji(2, 0, 3, 0, 100, 100, 300, 100, u"A");
  gCurGroupScale = -1;
  Draw(k);
  EXPECT_EQ(gCurGroupScale, 1);
}

TEST_F(JwcDraw, PointsAndVirtualPoints) {
  c.AddEntTen(1, 0, 4, 0, 200, 200);
  ASSERT_TRUE(c.AddEntVten(0, 3, 400, 400));  // on a gray layer: drawn as normal
  ASSERT_TRUE(c.AddEntVten(0, 5, 600, 600));  // on a hidden layer
  gJwAttr->SetAttrLayer(3, 2);
  gJwAttr->SetAttrLayer(5, 3);
  EXPECT_EQ(Strs(Draw(c)), Strs(Direct([](TGraph2& g) {
              g.GLSetDT();
              g.GLTenMarker(200, 200, 0, 0, 0, 1.0, 16, 4, 0, 0);
              g.GLTenMarker(400, 400, 1, 0, 0, 1.0, -1, 2, 0, 0);
            })));
  const auto circles = Of(Draw(c), "polyline");
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0].stroke.color, gJwAttr->GetAttrColcol(2));
  EXPECT_NEAR(circles[0].v[0], 403, 1e-6);  // 3 pixels right of the point
}

// Every stored position and radius of a symbol is divided by its scale;
// flatness and text sizes are not.
TEST_F(JwcDraw, SymbolPositionsAreDividedByTheScale) {
  k.Enthd.scale = 10;
  k.AddEntLine(0, 0, 1, 1, 0, 1000, 1000, 2000, 1000);
  k.AddEntArc(0, 0, 2, 1, 0, 5000, 5000, 1000, 0.5, 0, 90, 0);
  k.AddEntMoji(0, 0, 3, 0, 1000, 2000, 3000, 2000, u"AB");
  k.AddEntTen(0, 0, 3, 0, 4000, 4000);
  const auto drawn = Draw(k);
  EXPECT_EQ(Of(drawn, "line")[0].Str(), "line 100 900 200 900");
  const double h = k.EntMjtp[3].height * 0.1, w = k.EntMjtp[3].width * 0.1, sp = k.EntMjtp[3].dist * 0.1;
  const uint16_t pen = k.EntMjtp[3].penNo;
  EXPECT_EQ(Strs(drawn), Strs(Direct([&](TGraph2& g) {
              g.GLSetDT();
              g.GLSetDT();
              g.GLPenSet(0, 1, 1, Wid(1), 0);
              g.GLLineDT(0, 1, 100, 100, 200, 100);
              g.GLSetDT();
              g.GLPenSet(0, 2, 1, Wid(2), 0);
              g.GLEllipseArcDT(0, 1, 500, 500, 100, 0.5, 0, 0, kPi / 2);
              g.GLPenSet(0, pen, 1, 0.0, 0);
              g.GLAText3(100, 200, 300, 200, h, w, sp, 0, u"ＭＳ ゴシック", u"AB");
              g.GLTenMarker(400, 400, 0, 0, 0, 1.0, 0, 3, 0, 0);
            })));
}

TEST_F(JwcDraw, SymbolsMarkTheirReferencePointWhenAsked) {
  gViewMinX = gViewMinY = -500;
  gViewMaxX = gViewMaxY = 500;
  struct Case {
    bool symbol;
    int kijun;
    size_t marks;
  };
  for (const Case& cs : {Case{true, 1, 1}, Case{true, 0, 0}, Case{false, 1, 0}}) {
    SCOPED_TRACE(std::to_string(cs.symbol) + " " + std::to_string(cs.kijun));
    gJwAttr->SetDispKijun(cs.kijun);
    const auto circles = Of(cs.symbol ? Draw(k) : Draw(c), "polyline");
    ASSERT_EQ(circles.size(), cs.marks);
    if (cs.marks) {
      EXPECT_EQ(circles[0].stroke.color, 0xFFFF0000u);
      EXPECT_EQ(circles[0].stroke.thickness, 2.0f);
      EXPECT_EQ(circles[0].stroke.dash, qm::TDashKind::Solid);
      EXPECT_NEAR(circles[0].v[0], 505, 1e-6);  // 5 pixels right of the origin
      EXPECT_NEAR(circles[0].v[1], 500, 1e-6);
    }
  }
}

TEST_F(JwcDraw, HeaderCountsOfZeroDrawNothingWhateverTheArraysHold) {
  c.AddEntLine(0, 0, 1, 1, 0, 100, 100, 300, 100);
  c.AddEntArc(0, 0, 1, 1, 0, 500, 500, 50, 1, 0, 90, 0);
  c.AddEntMoji(0, 0, 3, 0, 100, 700, 200, 700, u"AB");
  c.AddEntTen(0, 0, 1, 0, 800, 800);
  c.AddEntVten(0, 0, 600, 600);
  c.AddEntPost();
  c.Enthd.lineCount = c.Enthd.arcCount = c.Enthd.mojiCount = c.Enthd.tenCount = c.Enthd.vtenCount = 0;
  EXPECT_TRUE(Draw(c, false).empty());
  k.AddEntLine(0, 0, 1, 1, 0, 100, 100, 300, 100);
  k.AddEntTen(0, 0, 1, 0, 800, 800);
  k.AddEntPost();
  k.Enthd.lineCount = k.Enthd.tenCount = 0;
  EXPECT_TRUE(Draw(k, false).empty());
}

// Counts as a damaged file or a failed read may leave them: only records
// held and read are drawn, and nothing is read beyond the arrays.
TEST_F(JwcDraw, CountsBeyondTheRecordsAreBounded) {
  c.AddEntLine(0, 0, 1, 1, 0, 100, 100, 300, 100);
  c.AddEntLine(0, 0, 1, 1, 0, 100, 200, 300, 200);
  c.AddEntTen(0, 0, 1, 0, 800, 800);
  c.AddEntVten(0, 0, 600, 600);
  c.AddEntPost();
  c.Enthd.lineCount = 1000;
  c.lineN = 1000;
  c.EntLine.resize(1);
  c.Enthd.tenCount = 50;
  c.tenN = 50;
  c.Enthd.mojiCount = 7;
  c.mojiN = 7;
  c.Enthd.vtenCount = 5000;  // the table holds at most 100
  c.EntVten.resize(3);       // and here only entries 1 and 2
  c.EntVten[2] = {300, 300, 0};
  const auto drawn = Draw(c, false);
  EXPECT_EQ(Of(drawn, "line").size(), 1u);
  EXPECT_EQ(Of(drawn, "polyline").size(), 2u);  // the two virtual-point circles
  EXPECT_EQ(Of(drawn, "fillpolygon").size(), 1u);  // the one point

  // Arrays sized to the header but filled only partly by a failed read.
  k.AddEntLine(0, 0, 1, 1, 0, 100, 100, 300, 100);
  k.AddEntPost();
  k.EntLine.resize(40, k.EntLine[0]);  // records the reader did not reach
  k.Enthd.lineCount = 40;
  EXPECT_EQ(Of(Draw(k, false), "line").size(), 1u);
}

TEST_F(JwcDraw, AFullTableOfVirtualPointsIsDrawnWhole) {
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(c.AddEntVten(0, 0, 5 + 9.5 * i, 500));
  EXPECT_FALSE(c.AddEntVten(0, 0, 1, 1));
  c.Enthd.vtenCount = 101;
  EXPECT_EQ(Of(Draw(c), "polyline").size(), 100u);
}

// Values no drawing should hold (from a damaged file) draw nothing harmful.
TEST_F(JwcDraw, NonFiniteValuesAreDrawnWithoutHarm) {
  for (bool disp : {true, false}) {
    SCOPED_TRACE(disp);
    gJwAttr->SetDisplayMode(disp);
    c.DataFree();
    c.DataDefaultSet();
    c.AddEntLine(0, 0, 1, 2, 0, NAN, 100, 300, INFINITY);
    c.AddEntArc(0, 0, 1, 2, 0, 500, NAN, 50, 1, 0, 90, 0);
    c.AddEntArc(0, 0, 1, 2, 0, 500, 500, INFINITY, NAN, 0, 90, INFINITY);
    c.AddEntMoji(0, 0, 3, 0, NAN, 700, 200, INFINITY, u"AB");
    c.AddEntTen(0, 0, 1, 0, INFINITY, 800);
    Draw(c);
    k.DataFree();
    k.DataDefaultSet();
    k.AddEntLine(0, 0, 1, 1, 0, 100, 100, 300, 100);
    k.AddEntPost();
    k.Enthd.scale = 0;  // kept positive by the reader; a model filled otherwise
    EXPECT_EQ(Of(Draw(k, false), "line").size(), 1u);
  }
}

// One work budget for the whole drawing: past it the rest of the entities
// are left out, in their drawing order, and the cut says how many.
TEST_F(JwcDraw, EntitiesPastTheWorkBudgetAreLeftOut) {
  for (int i = 0; i < 40; ++i) c.AddEntLine(1, 2, 3, 1, 0, 10.0 * i, 100, 10.0 * i + 300, 400);
  for (int i = 0; i < 10; ++i) c.AddEntArc(1, 2, 4, 1, 0, 500, 500, 20.0 + i, 1, 0, 180, 0);
  c.AddEntPost();
  struct Unset {
    ~Unset() { qm::SetJwwDrawWorkBudget(0); }
  } unset;
  const auto full = Draw(c, false);
  TRecordCanvas rc;
  TGraph2 g(&rc);
  const qm::TJwwDrawCut all = qm::GLDrawALL(g, c);
  EXPECT_EQ(all.ownAll, 50u);
  EXPECT_EQ(all.ownLeft, 0u);
  EXPECT_EQ(all.budget, qm::JwwDrawWorkBudget(rc.Width(), rc.Height(), 50));
  qm::SetJwwDrawWorkBudget(all.work / 4);
  const auto part = Draw(c, false);
  rc.Reset();
  const qm::TJwwDrawCut cut = qm::GLDrawALL(g, c);
  EXPECT_GT(cut.ownLeft, 20u);
  EXPECT_LT(cut.ownLeft, 50u);
  EXPECT_GE(cut.work, cut.budget);
  ASSERT_LT(part.size(), full.size());
  EXPECT_EQ(Strs(part), Strs(std::vector<TCanvasCall>(full.begin(), full.begin() + static_cast<long>(part.size()))));
}

}  // namespace
