// The work meter: what each call asks of the canvas, clipped to it, and
// every call passed on in the state it was made in.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "render/DrawBudget.h"
#include "render/GraUnit2.h"
#include "render/RecordCanvas.h"
#include "render/WorkMeter.h"

namespace {

using qm::TCanvasWork;
using qm::TWorkMeterCanvas;

TStrokeStyle Pen(float thickness, qm::TDashKind dash = qm::TDashKind::Solid) {
  TStrokeStyle s;
  s.thickness = thickness;
  s.dash = dash;
  return s;
}

const TPointF kSquare[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(WorkMeter, MeasuresWhatReachesTheCanvas) {
  struct Case {
    const char* name;
    std::function<void(qm::TCanvas&)> draw;
    std::function<double(const TCanvasWork&)> quantity;
    double expected;
  };
  const TPointF sheet[4] = {{-500, -500}, {1500, -500}, {1500, 1000}, {-500, 1000}};
  const Case cases[] = {
      {"a line inside", [](qm::TCanvas& c) { c.DrawLine(10, 10, 250, 190); },
       [](const TCanvasWork& w) { return w.strokePx; }, 300},
      // Clipped to the canvas widened by the stroke's reach (1.5 pixels).
      {"a line far across", [](qm::TCanvas& c) { c.DrawLine(-1e6, 100, 1e6, 100); },
       [](const TCanvasWork& w) { return w.strokePx; }, 403},
      {"a line beyond", [](qm::TCanvas& c) { c.DrawLine(-1e6, -50, 1e6, -50); },
       [](const TCanvasWork& w) { return w.strokePx; }, 0},
      {"a line through a matrix",
       [](qm::TCanvas& c) {
         c.SetMatrix(TMatrix::Scaling(2, 2));
         c.DrawLine(10, 10, 100, 10);
       },
       [](const TCanvasWork& w) { return w.strokePx; }, 180},
      {"a wide line by its area",
       [](qm::TCanvas& c) {
         c.SetStroke(Pen(4));
         c.DrawLine(10, 10, 110, 10);
       },
       [](const TCanvasWork& w) { return w.widePx; }, 400},
      {"a dashed line",
       [](qm::TCanvas& c) {
         c.SetStroke(Pen(1, qm::TDashKind::Dash));
         c.DrawLine(10, 10, 110, 10);
       },
       [](const TCanvasWork& w) { return w.dashPx + w.strokePx; }, 100},
      {"a polyline's segments",
       [](qm::TCanvas& c) {
         const TPointF p[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
         c.DrawPolyline(p, 4);
       },
       [](const TCanvasWork& w) { return w.segments * 1000 + w.strokePx; }, 3030},
      {"a fill over the canvas", [&](qm::TCanvas& c) { c.FillPolygon(sheet, 4); },
       [](const TCanvasWork& w) { return w.fillPx; }, 400 * 300},
      {"a fill beyond",
       [](qm::TCanvas& c) {
         c.FillRect(TRectF{500, 500, 900, 900});
       },
       [](const TCanvasWork& w) { return w.fillPx; }, 0},
      {"a disc",
       [](qm::TCanvas& c) {
         c.FillEllipse(TRectF{0, 0, 20, 20});
       },
       [](const TCanvasWork& w) { return w.curves * 10000 + w.fillPx; }, 10400},
      {"a picture stretched far beyond",
       [](qm::TCanvas& c) {
         TBitmap b(8, 8);
         c.DrawBitmap(b, TRectF{0, 0, 8, 8}, TRectF{-1e5, -1e5, 1e5, 1e5}, 1);
       },
       [](const TCanvasWork& w) { return w.imagePx; }, 400 * 300},
      {"glyphs by their em square",
       [](qm::TCanvas& c) {
         c.SetFontSize(10);
         c.FillGlyph(TRectF{0, 0, 20, 20}, u"A");
         c.FillText(TRectF{0, 0, 400, 300}, u"ABC", false, 1, qm::TTextAlign::Leading, qm::TTextAlign::Leading);
       },
       [](const TCanvasWork& w) { return w.glyphs * 1000 + w.glyphPx; }, 4400},
      // No row crossed more than twice: the rasteriser's quick case.
      {"a square", [](qm::TCanvas& c) { c.FillPolygon(kSquare, 4); },
       [](const TCanvasWork& w) { return w.crossingPx; }, 0},
      {"a disc path",
       [](qm::TCanvas& c) {
         qm::TCanvasPath path;
         path.MoveTo(20, 10);
         path.ArcTo(10, 10, 10, 10, 0, 360);
         path.Close();
         c.FillPath(path);
       },
       [](const TCanvasWork& w) { return w.crossingPx; }, 0},
      // Every row crossed by all 100 edges, times their mean length and
      // half the width they span.
      {"a zigzag of 100 edges over every row",
       [](qm::TCanvas& c) {
         TPointF p[100];
         for (int i = 0; i < 100; ++i) p[i] = {i * 4.0f, i % 2 ? 300.0f : 0.0f};
         c.FillPolygon(p, 100);
       },
       [](const TCanvasWork& w) { return w.crossingPx; },
       300.0 * 100 * ((99 * std::hypot(4.0, 300.0) + std::hypot(396.0, 300.0)) / 100 + 396.0 / 2)},
      // Four crossings a row or fewer, convex or not, count no crossings:
      // their edges and cells pay for them.
      {"a bow-tie whose upright sides lie beyond the canvas",
       [](qm::TCanvas& c) {
         const TPointF p[4] = {{-10, -10}, {410, 310}, {410, -10}, {-10, 310}};
         c.FillPolygon(p, 4);
       },
       [](const TCanvasWork& w) { return w.crossingPx; }, 0},
      {"a Z over the canvas, each row crossed twice",
       [](qm::TCanvas& c) {
         const TPointF p[4] = {{0, 0}, {400, 100}, {0, 200}, {400, 300}};
         c.FillPolygon(p, 4);
       },
       [](const TCanvasWork& w) { return w.crossingPx; }, 0},
      {"a zig-zag's outline crosses nothing",
       [](qm::TCanvas& c) {
         TPointF p[100];
         for (int i = 0; i < 100; ++i) p[i] = {i * 4.0f, i % 2 ? 300.0f : 0.0f};
         c.DrawPolygon(p, 100);
       },
       [](const TCanvasWork& w) { return w.crossingPx; }, 0},
      {"brushes: gradient, pattern tile, bitmap tile, plain",
       [](qm::TCanvas& c) {
         TFillStyle f;
         f.kind = qm::TFillKind::Gradient;
         c.SetFill(f);
         c.FillPolygon(kSquare, 4);
         f.kind = qm::TFillKind::Bitmap;
         f.bitmap = std::make_shared<TBitmap>(2, 2);
         c.SetFill(f);
         c.FillPolygon(kSquare, 4);
         c.FillPolygon(kSquare, 4);
         f.bitmap = std::make_shared<TBitmap>(16, 16);
         c.SetFill(f);
         c.FillPolygon(kSquare, 4);
         c.SetFillColor(0xFF000000u);
         c.FillPolygon(kSquare, 4);
       },
       [](const TCanvasWork& w) { return w.gradientPx + 10 * w.tilePx + 100 * w.tileRunPx + 1000 * w.fillPx; },
       100 + 10 * 300 + 100 * (200 / 2 + 100 / 16.0) + 1000 * 500},
      // Rows 10 to 110 in two bands of 50: the slanted edge is walked in
      // both, 0.4 a pixel across and 1.4 a row, the upright one a tenth of
      // its rows, the level one not at all, each past its first 9. A fill
      // whose box misses the canvas is not walked.
      {"a fill's straight edges",
       [](qm::TCanvas& c) {
         const TPointF in[3] = {{10, 10}, {310, 110}, {10, 110}};
         c.FillPolygon(in, 3);
         const TPointF off[3] = {{1000, 10}, {1300, 110}, {1000, 110}};
         c.FillPolygon(off, 3);
       },
       [](const TCanvasWork& w) { return w.fillEdgePx; }, (2 * (0.4 * 300 + 1.4 * 100) - 9) + (2 * 100 * 0.1 - 9)},
      // A row keeps a cell where an edge's height changes by a 256th of
      // the row, at most each pixel it passes: the edges rising a row over
      // 400 pixels leave 256 and one each in theirs, the upright sides one
      // a row.
      {"a parallelogram's cells squared, row by row",
       [](qm::TCanvas& c) {
         const TPointF p[4] = {{0, 100}, {400, 101}, {400, 201}, {0, 200}};
         c.FillPolygon(p, 4);
       },
       [](const TCanvasWork& w) { return w.rowCellsSquared; }, 2 * 258 * 258 + 99 * 2 * 2},
      {"numbers that are no numbers", [](qm::TCanvas& c) { c.DrawLine(0, 0, std::nan(""), 5); },
       [](const TCanvasWork& w) { return w.strokePx + w.calls * 1000; }, 1000},
      {"a fill with points that are no numbers or beyond any",
       [](qm::TCanvas& c) {
         const TPointF p[5] = {{-10, 100}, {std::nanf(""), 105}, {410, 106}, {-1e38f, 1e38f}, {-10, 101}};
         c.FillPolygon(p, 5);
       },
       [](const TCanvasWork& w) {
         const double u = qm::WorkUnits(w, 0);
         return std::isfinite(u) && u >= 0 ? 1 : 0;
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordCanvas rec(400, 300);
    TWorkMeterCanvas m(rec);
    c.draw(m);
    EXPECT_NEAR(c.quantity(m.Work()), c.expected, 0.5);
  }
}

TEST(WorkMeter, PassesEveryCallOnInItsState) {
  TRecordCanvas rec(400, 300);
  rec.SetStrokeColor(0xFF112233u);
  TWorkMeterCanvas m(rec);
  EXPECT_EQ(m.Stroke().color, 0xFF112233u);  // takes the state in force
  m.DrawLine(0, 0, 5, 5);
  m.SetStroke(Pen(3, qm::TDashKind::Dot));
  m.SetFillColor(0xFF00FF00u);
  m.SetMatrix(TMatrix::Translation(4, 5));
  TFontSpec f;
  f.family = u"X";
  f.size = 7;
  m.SetFont(f);
  m.FillGlyph(TRectF{0, 0, 9, 9}, u"g");
  m.DrawDot(1, 2, 0xFF0000FFu);
  ASSERT_EQ(rec.calls.size(), 3u);
  EXPECT_EQ(rec.calls[0].Str(), "line 0 0 5 5");
  EXPECT_EQ(rec.calls[0].stroke.color, 0xFF112233u);
  EXPECT_EQ(rec.calls[1].text, u"g");
  EXPECT_EQ(rec.calls[1].stroke, Pen(3, qm::TDashKind::Dot));
  EXPECT_EQ(rec.calls[1].fill.color, 0xFF00FF00u);
  EXPECT_EQ(rec.calls[1].font, f);
  EXPECT_EQ(rec.calls[1].matrix, TMatrix::Translation(4, 5));
  EXPECT_EQ(rec.calls[2].color, 0xFF0000FFu);
  // A change after the last call reaches the canvas when asked.
  m.SetStrokeColor(0xFFABCDEFu);
  m.Sync();
  EXPECT_EQ(rec.Stroke().color, 0xFFABCDEFu);
  EXPECT_EQ(m.Work().calls, 3);
}

// The ops the recorder saw, in order.
std::vector<std::string> OpsOf(const TRecordCanvas& rec) {
  std::vector<std::string> ops;
  for (const auto& c : rec.calls) ops.push_back(c.op);
  return ops;
}

// One polygon of 2,000 points zigzagging over every row of the display's
// bitmap: its box is the canvas, but the rasteriser sorts 2,000 crossings
// on each of 1,400 rows. Dearer than a call's share of the real budget, it
// is drawn as its outline; a plain fill of the same box is made.
TEST(WorkMeter, AFillDearerThanACallsShareIsDrawnAsItsOutline) {
  constexpr int kW = 2000, kH = 1400;
  TRecordCanvas rec(kW, kH);
  TGraph2 g(&rec);
  qm::TJwwDrawCut cut;
  {
    qm::TDrawBudget budget(g, 0);
    std::vector<TPointF> zig(2000);
    for (int i = 0; i < 2000; ++i) zig[i] = {static_cast<float>(i), i % 2 ? float(kH) : 0.0f};
    g.C->FillPolygon(zig.data(), 2000);
    const TPointF box[4] = {{0, 0}, {kW, 0}, {kW, kH}, {0, kH}};
    g.C->FillPolygon(box, 4);
    budget.Report(cut);
    EXPECT_FALSE(budget.Over());
  }
  EXPECT_EQ(OpsOf(rec), (std::vector<std::string>{"polygon", "fillpolygon"}));
  EXPECT_EQ(cut.outlined, 1u);
  EXPECT_EQ(cut.leftOut, 0u);
}

// A self-crossing fill whose outline is itself too long for one call is
// drawn as that outline in polylines of a call's share each, end to end
// round the whole ring: shown, never left out whole.
TEST(WorkMeter, AnOutlineTooLongForOneCallIsDrawnInPieces) {
  constexpr int kW = 2000, kH = 1400;
  TRecordCanvas rec(kW, kH);
  TGraph2 g(&rec);
  std::vector<TPointF> p(16000);
  uint32_t r = 777;
  auto next = [&r] { return (r = r * 1103515245u + 12345u) >> 8; };
  for (auto& q : p) q = {static_cast<float>(next() % kW), static_cast<float>(next() % kH)};
  qm::TJwwDrawCut cut;
  {
    qm::TDrawBudget budget(g, 0);
    g.C->FillPolygon(p.data(), static_cast<int32_t>(p.size()));
    budget.Report(cut);
    EXPECT_FALSE(budget.Over());
  }
  EXPECT_EQ(cut.outlined, 1u);
  EXPECT_EQ(cut.leftOut, 0u);
  ASSERT_GT(rec.calls.size(), 1u);
  size_t at = 0;
  for (const qm::TCanvasCall& c : rec.calls) {
    ASSERT_EQ(c.op, "polyline");
    ASSERT_GE(c.v.size(), 4u);
    // Each piece starts where the one before ended.
    EXPECT_EQ(c.v[0], p[at].X);
    EXPECT_EQ(c.v[1], p[at].Y);
    at += c.v.size() / 2 - 1;
  }
  // Round to the first point again.
  EXPECT_EQ(at, p.size());
  EXPECT_EQ(rec.calls.back().v.end()[-2], p[0].X);
  EXPECT_EQ(rec.calls.back().v.end()[-1], p[0].Y);
}

// Fills over the same box in each brush, against a budget with room for
// two plain ones: the dearer brushes find too little left, are drawn as
// their outlines and spend the budget; nothing after them is drawn.
TEST(WorkMeter, BrushesAreWeighedByWhatTheyCost) {
  constexpr int kW = 1000, kH = 700;
  const TPointF box[4] = {{0, 0}, {kW, 0}, {kW, kH}, {0, kH}};
  TFillStyle gradient;
  gradient.kind = qm::TFillKind::Gradient;
  gradient.gradient.style = qm::TGradientStyle::Radial;
  gradient.gradient.stops = {{0, 0xFF000000u}, {1, 0xFFFFFFFFu}};
  TFillStyle pattern;
  pattern.kind = qm::TFillKind::Bitmap;
  pattern.bitmap = std::make_shared<TBitmap>(2, 2);
  TFillStyle tile = pattern;
  tile.bitmap = std::make_shared<TBitmap>(32, 32);
  double plainPrice = 0;
  {
    TRecordCanvas rec(kW, kH);
    TWorkMeterCanvas m(rec);
    m.FillPolygon(box, 4);
    plainPrice = qm::WorkUnits(m.Work(), 0);
  }
  struct Unset {
    ~Unset() { qm::SetJwwDrawWorkBudget(0); }
  } unset;
  qm::SetJwwDrawWorkBudget(static_cast<uint64_t>(plainPrice * 2.5));
  for (const TFillStyle& dear : {gradient, pattern, tile}) {
    SCOPED_TRACE(static_cast<int>(dear.kind));
    TRecordCanvas rec(kW, kH);
    TGraph2 g(&rec);
    qm::TJwwDrawCut cut;
    {
      qm::TDrawBudget budget(g, 0);
      g.C->SetFillColor(0xFF000000u);
      g.C->FillPolygon(box, 4);
      g.C->SetFill(dear);
      g.C->FillPolygon(box, 4);
      EXPECT_TRUE(budget.Over());
      g.C->SetFillColor(0xFF000000u);
      g.C->FillPolygon(box, 4);
      budget.Report(cut);
      EXPECT_EQ(budget.Work(), budget.Budget());
    }
    EXPECT_EQ(OpsOf(rec), (std::vector<std::string>{"fillpolygon", "polygon"}));
    EXPECT_EQ(cut.outlined, 1u);
    // The last fill found the budget spent: the drawer counts what it
    // belongs to as not drawn, so it is no call left out besides.
    EXPECT_EQ(cut.leftOut, 0u);
  }
}

// Work no price can be given (negative, infinite, not a number) is past
// any budget: the meter spends it whole and its counts never fall, so
// every call after it is refused; a decode so priced is refused too.
TEST(WorkMeter, WorkThatCannotBePricedSpendsTheBudget) {
  const double bad[] = {-4.5e18, -1, std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  for (const double n : bad) {
    SCOPED_TRACE(n);
    TRecordCanvas rec(200, 200);
    TWorkMeterCanvas meter(rec);
    meter.Limit([] { return 1e9; }, 1e8, [] { return 1e9; }, 1e8);
    EXPECT_FALSE(meter.MayDecode(n, 0));
    EXPECT_FALSE(meter.MayDecode(0, n));
    meter.AddWork(TCanvas::OffWork::DecodePx, 100);
    meter.AddWork(TCanvas::OffWork::DecodePx, n);
    EXPECT_EQ(meter.Work().decodePx, 100);
    EXPECT_TRUE(meter.Spent());
    meter.DrawLine(0, 0, 10, 10);
    EXPECT_TRUE(rec.calls.empty());
  }
}

// Fills whose edges run long and nearly level, or far beyond the canvas,
// charged at least what Qt 6.4's antialiased rasteriser spent on them here
// (draw_work_bench fills: processor time of each on the 2000 x 1400
// bitmap), a unit as a nanosecond; and no more than a few times it.
TEST(WorkMeter, FillsAreChargedWhatTheRasteriserWalks) {
  constexpr int kW = 2000, kH = 1400;
  struct Case {
    const char* name;
    std::vector<TPointF> ring;
    double costNs;  // the most measured
  };
  // Straight on the left, a saw of 175 teeth on the right between x = 50
  // and 1950 down every row: each row one edge of 475 pixels across.
  std::vector<TPointF> saw{{-5, 0}};
  for (int k = 0; k <= 350; ++k) saw.push_back({k % 2 ? 1950.0f : 50.0f, kH * k / 350.0f});
  saw.push_back({-5, kH});
  const Case cases[] = {
      {"a sliver across the canvas rising 5 px, 1 px thick", {{-10, 700}, {kW + 10, 705}, {kW + 10, 706}, {-10, 701}},
       1.46e6},
      {"the same sliver 20,000 px long", {{-9000, 700}, {11000, 750}, {11000, 751}, {-9000, 701}}, 5.3e6},
      {"a sliver 20 px wide down the canvas", {{990, 100}, {1010, 1400}, {1010, 1401}, {990, 101}}, 1.46e6},
      {"a quadrilateral 20 px wide reaching 20,000 px past the top and bottom",
       {{990.4f, -20000}, {1010, -20000}, {1010.4f, kH + 20000}, {990, kH + 20000}}, 5.7e7},
      {"a saw of 175 teeth over the canvas", saw, 1.43e8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordCanvas rec(kW, kH);
    TWorkMeterCanvas m(rec);
    m.FillPolygon(c.ring.data(), static_cast<int32_t>(c.ring.size()));
    const double units = qm::WorkUnits(m.Work(), 0);
    EXPECT_GE(units, c.costNs);
    EXPECT_LE(units, 4 * c.costNs);
  }
  // Past Qt's coordinate limit the fill is clipped to the canvas first:
  // charged as the part within (2.1 million), not its whole edges.
  TRecordCanvas rec(kW, kH);
  TWorkMeterCanvas m(rec);
  const TPointF huge[4] = {{990.4f, -9e6f}, {1010, -9e6f}, {1010.4f, kH + 9e6f}, {990, kH + 9e6f}};
  m.FillPolygon(huge, 4);
  EXPECT_LT(qm::WorkUnits(m.Work(), 0), 3e6);
}

// Sheet-sized concave polygons cost Qt about what their box does (0.2-0.4
// ms each, measured): an L, a U and a ring cut open to its hole are charged
// at most a little over that box, and 2,000 of each fit the budget of the
// display's bitmap whole.
TEST(WorkMeter, OrdinaryConcaveFillsAreChargedAsTheirBox) {
  constexpr int kW = 2000, kH = 1400;
  // Millimetres of the A3 sheet over the canvas.
  auto mm = [](std::vector<TPointF> p) {
    for (TPointF& q : p) q = {q.X * kW / 420, (297 - q.Y) * kH / 297};
    return p;
  };
  const std::vector<TPointF> box = mm({{20, 20}, {400, 20}, {400, 280}, {20, 280}});
  const std::vector<TPointF> shapes[] = {
      mm({{20, 20}, {150, 20}, {150, 190}, {400, 190}, {400, 280}, {20, 280}}),
      mm({{20, 20}, {400, 20}, {400, 280}, {300, 280}, {300, 100}, {120, 100}, {120, 280}, {20, 280}}),
      mm({{20, 20}, {400, 20}, {400, 280}, {20, 280}, {20, 150}, {100, 150}, {100, 250}, {320, 250}, {320, 50},
          {100, 50}, {100, 150}, {20, 150}}),
  };
  auto price = [](const std::vector<TPointF>& p) {
    TRecordCanvas rec(kW, kH);
    TWorkMeterCanvas m(rec);
    m.FillPolygon(p.data(), static_cast<int32_t>(p.size()));
    return qm::WorkUnits(m.Work(), 0);
  };
  const double boxPrice = price(box);
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.size());
    EXPECT_LE(price(shape), 1.1 * boxPrice);
    TRecordCanvas rec(kW, kH);
    TGraph2 g(&rec);
    qm::TJwwDrawCut cut;
    {
      qm::TDrawBudget budget(g, 0);
      for (int i = 0; i < 2000; ++i) g.C->FillPolygon(shape.data(), static_cast<int32_t>(shape.size()));
      budget.Report(cut);
      EXPECT_FALSE(budget.Over());
    }
    EXPECT_EQ(rec.calls.size(), 2000u);
    EXPECT_EQ(cut.outlined, 0u);
  }
}

}  // namespace
