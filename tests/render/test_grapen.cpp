// Pens from the attribute table and the line-type walks of TGraph2.
#include <cmath>
#include <limits>
#include <numbers>

#include "RenderTestUtil.h"
#include "render/WorkMeter.h"

namespace {

constexpr double kPi = std::numbers::pi;

class Pen : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    attr->SetAttrCol(1, 0xFF0000FFu, 0.35, 0.1);
  }
  // Line type typ with the given elements and amplitude; the stored pitch
  // as the table's own rule computes it unless given.
  void SetType(int32_t typ, std::vector<double> pa, double amp = 0, double pit = -1) {
    attr->SetAttrTypseg(typ, static_cast<int32_t>(pa.size()));
    attr->SetAttrTyppat(typ, pa);
    attr->SetAttrTypamp(typ, amp);
    attr->SetAttrTypPit(typ);
    if (pit >= 0) attr->jwvTyp[TgraAttribute::TypNoToIndex(typ)].pit = pit;
  }
  std::string Stroke() {
    rec.Reset();
    g->GLine(0, 0, 10, 0);
    return rec.calls.at(0).StrokeStr();
  }
};

TEST_F(Pen, WidthFromTheViewScale) {
  struct Case {
    double wid, scale;
    bool display;
    const char* stroke;
  };
  const Case cases[] = {
      {0.35, 2, true, "ff0000ff w1 solid round miter"},     // 0.7 raised to 1
      {0.35, 10, true, "ff0000ff w4 solid round miter"},    // 3.5 to the even 4
      {0.25, 10, true, "ff0000ff w2 solid round miter"},    // 2.5 to the even 2
      {0.26, 10, true, "ff0000ff w3 solid round miter"},
      {0.35, 2000, true, "ff0000ff w400 solid round miter"},  // capped
      {0.35, 2000, false, "ff0000ff w1 solid round miter"},   // display mode off
      {std::numeric_limits<double>::quiet_NaN(), 10, true, "ff0000ff w1 solid round miter"},
  };
  for (const auto& c : cases) {
    gViewScale = c.scale;
    attr->SetDisplayMode(c.display);
    g->GLPenSet(0, 1, 1, c.wid);
    EXPECT_EQ(Stroke(), c.stroke) << c.wid << " at " << c.scale;
  }
}

TEST_F(Pen, ColourByLayerStateAndOverride) {
  attr->SetGrayColor(0xFF808080u);
  attr->SetAttrLayer(17, 2);
  attr->SetAttrLayer(18, 3);
  struct Case {
    int32_t lay, col;
    bool all1;
    uint32_t colour;
  };
  const uint32_t back = attr->GetBackColor();
  const Case cases[] = {
      {0, 1, false, 0xFF0000FFu},      // normal: the pen colour's
      {17, 1, false, 0xFF808080u},     // gray layer
      {18, 1, false, back},            // background-colour layer
      {0, 77, false, back},            // unknown pen colour
      {999, 1, false, 0xFF0000FFu},    // unknown layer reads as normal
      {17, 1, true, 0xFF00FF00u},      // the override wins over the state
      {18, 1, true, 0xFF00FF00u},
  };
  for (const auto& c : cases) {
    attr->SetAll1Color(c.all1, 0xFF00FF00u);
    g->GLPenSet(c.lay, c.col, 1, 0.1);
    rec.Reset();
    g->GLine(0, 0, 10, 0);
    g->GTen(1, 1);
    EXPECT_EQ(rec.calls[0].stroke.color, c.colour) << c.lay << "/" << c.col;
    EXPECT_EQ(rec.calls[0].fill.color, c.colour);
    EXPECT_EQ(rec.calls[1].color, c.colour);  // the dot brush follows
  }
}

TEST_F(Pen, OverrideColourLeavesTheDotInTheTableColour) {
  g->GLPenSet(0, 1, 1, 0.1, 0xFFFF0000u);
  EXPECT_EQ(g->GLLine(10, 10, 30, 10), 0);
  EXPECT_EQ(g->GLLine(10, 10, 10.5, 10), 2);  // short enough to be a dot
  World({{10, 10}, {20, 10}, {20, 20}});
  g->GLSolid();
  ASSERT_EQ(rec.calls.size(), 3u);
  EXPECT_EQ(rec.calls[0].stroke.color, 0xFFFF0000u);
  EXPECT_EQ(rec.calls[1].op, "dot");
  EXPECT_EQ(rec.calls[1].color, 0xFF0000FFu);
  EXPECT_EQ(rec.calls[2].fill.color, 0xFFFF0000u);
}

TEST_F(Pen, NoTableGivesABlackOnePixelPen) {
  gJwAttr = nullptr;
  g->GLPenSet(0, 1, 1, 5.0);
  EXPECT_EQ(Stroke(), "ff000000 w1 solid round miter");
  EXPECT_EQ(g->GLLineDT(0, 2, 10, 10, 20, 10), 0);  // no pattern: plain
}

TEST_F(Pen, DashWalkCarriesItsPhaseAcrossJoinedLines) {
  // 4 pixels per unit: screen x = 4x, y = 400 - 4y.
  SetView(4);
  SetType(2, {3, -1});
  g->GLSetDT();
  EXPECT_EQ(g->GLLineDT(5, 2, 10, 10, 20, 10), 0);
  EXPECT_EQ(Ops(), (std::vector<std::string>{"line 40 360 52 360", "line 56 360 68 360",
                                              "line 72 360 80 360"}));
  EXPECT_EQ(g->LastSeg, 0);
  EXPECT_DOUBLE_EQ(g->LastLen, 2);
  EXPECT_EQ(g->LastLay, 5);
  EXPECT_EQ(g->LastTyp, 2);
  EXPECT_EQ(g->LastX, 20);
  EXPECT_EQ(g->LastY, 10);
  // Joined on: first the 1 unit left of the dash in progress.
  rec.Reset();
  EXPECT_EQ(g->GLLineDT(5, 2, 20, 10, 30, 10), 0);
  EXPECT_EQ(Ops(), (std::vector<std::string>{"line 80 360 84 360", "line 88 360 100 360",
                                              "line 104 360 116 360"}));
  EXPECT_EQ(g->LastSeg, 1);
  EXPECT_DOUBLE_EQ(g->LastLen, 1);
}

TEST_F(Pen, DashWalkRestartsUnlessTheLineContinuesTheLast) {
  SetView(4);
  SetType(2, {3, -1});
  SetType(3, {3, -1});
  struct Case {
    const char* name;
    int32_t lay, typ;
    double x1;
    const char* first;
  };
  const Case cases[] = {
      {"joined", 5, 2, 20, "line 80 360 84 360"},
      {"1e-13 away", 5, 2, 20 + 1e-13, "line 80 360 92 360"},
      {"other layer", 6, 2, 20, "line 80 360 92 360"},
      {"other line type", 5, 3, 20, "line 80 360 92 360"},
  };
  for (const auto& c : cases) {
    g->GLSetDT();
    g->GLLineDT(5, 2, 10, 10, 20, 10);
    rec.Reset();
    g->GLLineDT(c.lay, c.typ, c.x1, 10, 30, 10);
    ASSERT_FALSE(rec.calls.empty()) << c.name;
    EXPECT_EQ(rec.calls[0].Str(), c.first) << c.name;
  }
}

TEST_F(Pen, PatternIsJudgedByTheElementsItWalks) {
  // Stored pitch 0 but elements of 4 units: dashed all the same.
  SetType(2, {3, -1}, 0, 0);
  EXPECT_EQ(g->GLLineDT(0, 2, 10, 10, 20, 10), 0);
  EXPECT_EQ(rec.calls.size(), 3u);
  // Stored pitch large but elements of 0.5 unit (1 pixel): one plain line.
  rec.Reset();
  SetType(2, {0.25, -0.25}, 0, 100);
  g->GLSetDT();
  EXPECT_EQ(g->GLLineDT(0, 2, 10, 10, 20, 10), 0);
  EXPECT_EQ(Ops(), std::vector<std::string>{"line 20 180 40 180"});
  // Gaps shorter than 2 pixels: one solid line although the pitch shows.
  rec.Reset();
  SetType(2, {5, -0.5});
  EXPECT_EQ(g->GLLineDT(0, 2, 10, 10, 20, 10), 0);
  EXPECT_EQ(Ops(), std::vector<std::string>{"line 20 180 40 180"});
  // A plain fallback leaves the phase alone.
  EXPECT_EQ(g->LastTyp, -1);
  EXPECT_DOUBLE_EQ(g->LastLen, 0);
}

TEST_F(Pen, DashWalkOfATinyPatternIsBounded) {
  // At a huge zoom a minute pattern still shows; the walk ends all the same.
  SetType(2, {1e-9, -1e-9});
  gViewScale = 1e10;
  gViewMaxX = 1e-6;
  gViewMaxY = 1e-6;
  gViewHeight = 1e4;
  EXPECT_EQ(g->GLLineDT(0, 2, 0, 5e-7, 1, 5e-7), 0);
  EXPECT_LE(rec.calls.size(), size_t{1} << 20);
  EXPECT_GT(rec.calls.size(), 100u);
}

TEST_F(Pen, AmplitudeLineZigzagsAndEndsOnItsBaseLine) {
  SetType(3, {1.5, -1.5}, 1.0);
  g->GLSetDT();
  EXPECT_EQ(g->GLLineDT(0, 3, 10, 10, 14, 10), 0);
  EXPECT_EQ(Ops(), (std::vector<std::string>{"line 20 180 23 178", "line 23 178 26 182",
                                              "line 26 182 28 180"}));
  // Whatever element is in progress, the last vertex lies on the end point.
  for (double x2 : {13.0, 14.2, 15.0, 16.9}) {
    rec.Reset();
    g->GLSetDT();
    g->GLLineDT(0, 3, 10, 10, x2, 10);
    ASSERT_FALSE(rec.calls.empty());
    const auto& last = rec.calls.back().v;
    EXPECT_NEAR(last[2], 2 * x2, 1e-6) << x2;
    EXPECT_NEAR(last[3], 180, 1e-6) << x2;
  }
}

TEST_F(Pen, PatternedLineResultCodes) {
  SetType(2, {3, -1});
  EXPECT_EQ(g->GLLineDT(0, 2, -20, 10, -10, 10), 1);
  EXPECT_EQ(g->GLLineDT(0, 2, 10, 10, 10.5, 10), 2);
  EXPECT_EQ(g->GLLineDT(0, 2, 10, std::numeric_limits<double>::quiet_NaN(), 20, 10), 1);
  EXPECT_EQ(Ops(), std::vector<std::string>{"dot 20 180"});
}

TEST_F(Pen, ArcChordCountsFollowItsLength) {
  // Gaps under 2 pixels: each chord is one plain line or a dot.
  SetType(2, {5, -0.5});
  struct Case {
    double r, da;
    size_t chords;
  };
  const Case cases[] = {
      {25, 2, 50},     // 100 pixels
      {36, 2, 72},     // 144 pixels
      {40, 2, 72},
      {0.75, 2, 2},    // 3 pixels: 1.5 rounded to the even 2
      {0.6, 2, 2},     // 2.4 pixels: at least 2
  };
  for (const auto& c : cases) {
    rec.Reset();
    EXPECT_EQ(g->GLEllipseArcDT(0, 2, 50, 50, c.r, 1, 0, 0, c.da), 0) << c.r;
    EXPECT_EQ(rec.calls.size(), c.chords) << c.r;
  }
  // At most 2 pixels: one dot at the centre.
  rec.Reset();
  EXPECT_EQ(g->GLEllipseArcDT(0, 2, 50, 50, 0.5, 1, 0, 0, 2), 2);
  EXPECT_EQ(Ops(), std::vector<std::string>{"dot 100 100"});
  // A flatness above 1 lengthens the estimate: 50 pixels x 2 -> 50 chords.
  rec.Reset();
  g->GLEllipseArcDT(0, 2, 50, 50, 12.5, 2, 0, 0, 2);
  EXPECT_EQ(rec.calls.size(), 50u);
  // Wholly outside: 1.
  rec.Reset();
  EXPECT_EQ(g->GLEllipseArcDT(0, 2, 500, 50, 25, 1, 0, 0, 2), 1);
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(Pen, PatternedCurvesOfHugeOrNonFiniteSizeDrawNothing) {
  SetType(2, {3, -1});
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(g->GLEllipseArcDT(0, 2, 50, 50, 1e308, 1, 0, 0, 2), 1);
  EXPECT_EQ(g->GLEllipseArcDT(0, 2, 50, 50, inf, 1, 0, 0, 2), 1);
  EXPECT_EQ(g->GLEllipseArcBLDT(0, 2, 0, 0, 10, 1, 0, 0, 2, 50, 50, 1e308, 0, 0, 1e308, 1), 1);
  EXPECT_EQ(g->GLEllipseArcBLDT(0, 2, 0, 0, 10, 1, 0, 0, 2, 50, 50, 1, 0, 0, 1, 0), 1);
  for (const auto& c : rec.calls)
    for (double v : c.v) EXPECT_TRUE(std::isfinite(v)) << c.Str();
}

TEST_F(Pen, ArcPhaseRunsOnAlongTheChords) {
  SetType(2, {3, -1});
  g->GLSetDT();
  EXPECT_EQ(g->GLEllipseArcDT(0, 2, 50, 50, 20, 1, 0, 0, kPi), 0);
  // 62.8 units of arc: dashes of 3 and gaps of 1 over the chords, pieces split at chord ends.
  double drawn = 0;
  for (const auto& c : rec.calls) {
    if (c.op == "dot") continue;  // a piece cut short at a chord's end
    ASSERT_EQ(c.op, "line");
    drawn += std::hypot(c.v[2] - c.v[0], c.v[3] - c.v[1]) / 2;
  }
  EXPECT_NEAR(drawn / 62.8, 0.75, 0.02);
}

TEST_F(Pen, BlockTransformCurves) {
  // A unit circle of block contents moved to (50, 50) and doubled.
  EXPECT_EQ(g->GLEllipseBL(0, 0, 1, 1, 0, 50, 50, 2, 0, 0, 2, 1), 0);
  const TCanvasCall* p = First("polyline");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->v.size(), 146u);
  EXPECT_EQ(p->v[0], 104);
  EXPECT_EQ(p->v[1], 100);
  // sc divides: the same with everything doubled and sc 2.
  rec.Reset();
  EXPECT_EQ(g->GLEllipseArcBL(0, 0, 1, 1, 0, 0, kPi, 100, 100, 4, 0, 0, 4, 2), 0);
  p = First("polyline");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->v[0], 104);
  EXPECT_NEAR(p->v[144], 96, 1e-5);
  // The band of a block solid arc has 146 points; the solid closes it.
  rec.Reset();
  EXPECT_EQ(g->GLSolidArcBL(105, 0, 0, 10, 1, 0, 0, kPi / 2, 5, 50, 50, 1, 0, 0, 1, 1), 0);
  EXPECT_EQ(PointsOf("fillpolygon"), 147u);
  rec.Reset();
  EXPECT_EQ(g->GLSolidArcBL(104, 0, 0, 10, 1, 0, 0, kPi / 2, 5, 50, 50, 1, 0, 0, 1, 1), 3);
  // A sector's centre goes through the transform too.
  rec.Reset();
  g->GLSolidArcBL(101, 0, 0, 10, 1, 0, 0, kPi / 2, 0, 50, 50, 1, 0, 0, 1, 1);
  p = First("fillpolygon");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->v[146], 100);
  EXPECT_EQ(p->v[147], 100);
  // A zero divisor draws nothing.
  rec.Reset();
  EXPECT_EQ(g->GLEllipseBL(0, 0, 1, 1, 0, 50, 50, 2, 0, 0, 2, 0), 1);
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(Pen, BlockPatternedArcSizeRule) {
  SetType(2, {5, -0.5});
  // Size from the transformed centre to the transformed (cx + r h, cy + r h):
  // r 0.3 -> 0.42 units, 0.85 pixel: a dot.
  EXPECT_EQ(g->GLEllipseArcBLDT(0, 2, 0, 0, 0.3, 1, 0, 0, kPi, 50, 50, 1, 0, 0, 1, 1), 2);
  EXPECT_EQ(Ops(), std::vector<std::string>{"dot 100 100"});
  // r 25 -> 70.7 pixels -> 35 chords, whatever the sweep.
  rec.Reset();
  EXPECT_EQ(g->GLEllipseArcBLDT(0, 2, 0, 0, 25, 1, 0, 0, 0.5, 50, 50, 1, 0, 0, 1, 1), 0);
  EXPECT_EQ(rec.calls.size(), 35u);
}

// The dashes a walk draws (start and length along the way) and where it ends.
struct Walked {
  std::vector<std::pair<double, double>> dashes;
  int32_t k;
  double used;
  uint64_t pieces;
};
Walked Walk(const std::vector<double>& pa, int32_t k, double used, double len, bool join) {
  qm::TGapRuns runs;
  runs.Build(pa.data(), static_cast<int32_t>(pa.size()));
  Walked w{{}, k, used, 0};
  double at = 0;
  qm::WalkDashes(pa.data(), static_cast<int32_t>(pa.size()), join ? &runs : nullptr, w.k, w.used, len, 1 << 20,
                 w.pieces, [&](double e, double piece, bool) {
                   if (e >= 0) w.dashes.emplace_back(at, piece);
                   at += piece;
                 });
  return w;
}

// Runs of gaps, inside the pattern, around its end or all of it, walk as
// one gap each: the same dashes in the same places, the same phase at the
// end, fewer pieces. Lengths in halves and quarters keep the sums exact.
TEST(DashWalk, JoinedGapsWalkWhereTheirElementsDo) {
  struct Case {
    const char* name;
    std::vector<double> pa;
    int32_t k;
    double used, len;
  };
  const Case cases[] = {
      {"run inside", {3, -1, -0.5, -0.5}, 0, 0, 20.25},
      {"run inside, begun in it", {3, -1, -0.5, -0.5}, 2, 0.25, 20.25},
      {"ends inside the run", {3, -1, -0.5, -0.5}, 0, 0, 4.25},
      {"ends on an element's end", {3, -1, -0.5, -0.5}, 0, 0, 4.5},
      {"run around the end", {-0.5, 2, -1, -0.5}, 3, 0.25, 17},
      {"zero dash between runs", {2, -1, -0.5, 0, -1, -1}, 0, 0, 30.5},
      {"all gaps", {-1, -0.25, -0.75, -2}, 1, 0.125, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Walked plain = Walk(c.pa, c.k, c.used, c.len, false);
    const Walked joined = Walk(c.pa, c.k, c.used, c.len, true);
    EXPECT_EQ(joined.dashes, plain.dashes);
    EXPECT_EQ(joined.k, plain.k);
    EXPECT_EQ(joined.used, plain.used);
    EXPECT_LT(joined.pieces, plain.pieces);
  }
  // Dashes and gaps taking turns have nothing to join.
  qm::TGapRuns runs;
  const double pa[] = {3, -1, 2, -0.5};
  runs.Build(pa, 4);
  EXPECT_EQ(runs.n, 0);
}

// One gap of 1.3 and seven of 1e-9: a piece a repeat, not eight.
TEST(DashWalk, TinyGapsCostNoPiecesOfTheirOwn) {
  std::vector<double> pa(8, -1e-9);
  pa[0] = -1.3;
  const Walked joined = Walk(pa, 0, 0, 1300, true);
  const Walked plain = Walk(pa, 0, 0, 1300, false);
  EXPECT_TRUE(joined.dashes.empty());
  EXPECT_EQ(joined.pieces, 1000u);
  EXPECT_GT(plain.pieces, 7900u);
}

// What a patterned line walks and an arc's chords are counted on the
// canvas in force, drawn or not, gaps included.
TEST_F(Pen, DashPiecesAndChordsAreCountedOnTheCanvas) {
  qm::TWorkMeterCanvas outer(rec);
  qm::TWorkMeterCanvas meter(static_cast<TCanvas&>(outer));
  g->C = &meter;
  struct Case {
    const char* name;
    std::vector<double> pa;
    double x2;
    double pieces;
    size_t lines;
  };
  const Case cases[] = {
      {"dashes", {3, -1}, 20, 5, 3},           // 3, 1, 3, 1, 2
      {"all gaps", {-3, -1}, 20, 3, 0},        // one gap of 4 a repeat
      {"joined gaps", {3, -1, -1}, 30, 8, 4},  // 3, 2, 3, 2, 3, 2, 3, 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetType(2, c.pa);
    const double before = meter.Work().dashPieces;
    rec.Reset();
    g->GLSetDT();
    EXPECT_EQ(g->GLLineDT(0, 2, 10, 10, c.x2, 10), 0);
    EXPECT_EQ(meter.Work().dashPieces - before, c.pieces);
    EXPECT_EQ(rec.calls.size(), c.lines);
  }
  SetType(2, {3, -1});
  EXPECT_EQ(g->GLEllipseArcDT(0, 2, 50, 50, 25, 1, 0, 0, 2), 0);
  EXPECT_EQ(meter.Work().chords, 50);
  EXPECT_EQ(g->GLEllipseArcBLDT(0, 2, 0, 0, 25, 1, 0, 0, 0.5, 50, 50, 1, 0, 0, 1, 1), 0);
  EXPECT_EQ(meter.Work().chords, 85);
  // A meter over a meter counts there too.
  EXPECT_EQ(outer.Work().chords, 85);
  EXPECT_EQ(outer.Work().dashPieces, meter.Work().dashPieces);
  g->C = &rec;
}

// Runs of gaps draw what one gap of their length draws.
TEST_F(Pen, JoinedGapsDrawWhatOneGapDraws) {
  SetType(2, {3, -1, -1});
  SetType(3, {3, -2});
  std::vector<std::string> ops[2];
  for (int32_t i = 0; i < 2; ++i) {
    rec.Reset();
    g->GLSetDT();
    g->GLLineDT(0, 2 + i, 10, 10, 30.5, 10);
    g->GLLineDT(0, 2 + i, 30.5, 10, 45, 10);  // the phase carried on
    g->GLEllipseArcDT(0, 2 + i, 50, 50, 20, 1, 0, 0, kPi);
    ops[i] = Ops();
  }
  EXPECT_EQ(ops[0], ops[1]);
  EXPECT_GT(ops[0].size(), 10u);
}

// A sweep past a full turn draws the full turn, patterned or plain,
// through a block transform or not: 72 chords, not 72 near-diameters.
TEST_F(Pen, SweepBeyondATurnDrawsOneTurn) {
  SetType(2, {3, -1});
  const double turns[] = {12888 * kPi / 180, -12888 * kPi / 180, 2 * kPi + 0.5, 1e300};
  qm::TWorkMeterCanvas meter(rec);
  for (double da : turns) {
    SCOPED_TRACE(da);
    const double one = std::copysign(2 * kPi, da);
    std::vector<std::string> ops[2];
    for (int i = 0; i < 2; ++i) {
      const double d = i == 0 ? da : one;
      rec.Reset();
      g->C = &meter;
      g->GLSetDT();
      const double chords = meter.Work().chords;
      EXPECT_EQ(g->GLEllipseArcDT(0, 2, 50, 50, 40, 1, 0, 0.25, d), 0);
      EXPECT_EQ(meter.Work().chords - chords, 72);
      g->GLEllipseArcBLDT(0, 2, 0, 0, 20, 1, 0, 0.25, d, 50, 50, 1, 0, 0, 1, 1);
      g->C = &rec;
      g->GLEllipseArc(50, 50, 30, 1, 0, 0.25, d);
      g->GLEllipseArcBL(0, 0, 10, 1, 0, 0.25, d, 50, 50, 1, 0, 0, 1, 1);
      ops[i] = Ops();
    }
    EXPECT_EQ(ops[0], ops[1]);
  }
  g->C = &rec;
}

// Values a file gives raw, gaps only, zero-length elements: every walk ends
// within a few pieces a pixel of the line, and draws nothing it cannot.
TEST_F(Pen, NoPatternMakesTheWalkUnbounded) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<double> pa;
    size_t mostCalls;
  };
  std::vector<double> tiny(31, -1e-9);
  tiny.insert(tiny.begin(), -3);
  std::vector<double> dotted{0, -1e-9, -1e-9, -1e-9, -1e-9, -3};
  const Case cases[] = {
      {"not a number", {nan, -1}, 1},  // drawn plain
      {"infinite", {3, -inf}, 1},
      {"zeros", {0, 0, -0.0}, 1},
      {"one gap and 31 tiny ones", tiny, 0},
      {"dots between runs of gaps", dotted, 28},
      {"a minute gap beside a dash", {3, -1e-300, -1}, 60},
  };
  qm::TWorkMeterCanvas meter(rec);
  g->C = &meter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetType(2, c.pa);
    rec.Reset();
    g->GLSetDT();
    const double before = meter.Work().dashPieces;
    g->GLLineDT(0, 2, 10, 10, 90, 10);  // 160 pixels
    EXPECT_LE(meter.Work().dashPieces - before, 160);
    EXPECT_LE(rec.calls.size(), c.mostCalls);
    for (const auto& call : rec.calls)
      for (double v : call.v) EXPECT_TRUE(std::isfinite(v)) << call.Str();
  }
  g->C = &rec;
}

}  // namespace
