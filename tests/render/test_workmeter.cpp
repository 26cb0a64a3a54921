// The work meter: what each call asks of the canvas, clipped to it, and
// every call passed on in the state it was made in.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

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
      {"numbers that are no numbers", [](qm::TCanvas& c) { c.DrawLine(0, 0, std::nan(""), 5); },
       [](const TCanvasWork& w) { return w.strokePx + w.calls * 1000; }, 1000},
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

}  // namespace
