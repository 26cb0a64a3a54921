// The canvas interface's own parts: matrix products in the order callers
// write them, state changes that only count when something changed, the
// recording back end's log, bitmaps that stay consistent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "render/Canvas.h"
#include "render/RecordCanvas.h"

namespace {

TEST(Canvas, MatrixProductAppliesLeftOperandFirst) {
  // translate, then rotate a quarter turn about the origin, then translate back
  const TMatrix m = TMatrix::Translation(-10, -20) * TMatrix::Rotation(std::numbers::pi / 2) *
                    TMatrix::Translation(10, 20);
  double x, y;
  m.Map(11, 20, x, y);  // one pixel right of the centre: turns to one pixel below it (y down)
  EXPECT_NEAR(x, 10, 1e-12);
  EXPECT_NEAR(y, 21, 1e-12);
  const TMatrix s = TMatrix::Scaling(2, 3) * TMatrix::Translation(5, 7);
  s.Map(1, 1, x, y);
  EXPECT_DOUBLE_EQ(x, 7);
  EXPECT_DOUBLE_EQ(y, 10);
}

TEST(Canvas, MultiplyMatrixActsBeforeTheMatrixInForce) {
  TRecordCanvas c;
  c.SetMatrix(TMatrix::Translation(100, 0));
  c.MultiplyMatrix(TMatrix::Scaling(2, 2));
  double x, y;
  c.Matrix().Map(1, 1, x, y);
  EXPECT_DOUBLE_EQ(x, 102);  // scaled first, then moved
  EXPECT_DOUBLE_EQ(y, 2);
}

TEST(Canvas, RecordsNumbersRoundedWithTheStateInForce) {
  TRecordCanvas c;
  TStrokeStyle s;
  s.color = 0xFFFF0000u;
  s.thickness = 3;
  s.dash = qm::TDashKind::DashDot;
  s.cap = qm::TCapStyle::Round;
  c.SetStroke(s);
  c.DrawLine(0.1234564, -0.0000001, 1.0 / 3, 2);
  c.SetFillColor(0xFF00FF00u);
  const TPointF pts[3] = {{0, 0}, {4, 0}, {4, 3}};
  c.FillPolygon(pts, 3);
  c.DrawDot(5, 6, 0xFF0000FFu);
  ASSERT_EQ(c.calls.size(), 3u);
  EXPECT_EQ(c.calls[0].Str(), "line 0.123456 0 0.333333 2");
  EXPECT_EQ(c.calls[0].StrokeStr(), "ffff0000 w3 dashdot round miter");
  EXPECT_EQ(c.calls[1].Str(), "fillpolygon 0 0 4 0 4 3");
  EXPECT_EQ(c.calls[1].fill.color, 0xFF00FF00u);
  EXPECT_EQ(c.calls[1].stroke.color, 0xFFFF0000u);
  EXPECT_EQ(c.calls[2].Str(), "dot 5 6");
  EXPECT_EQ(c.calls[2].color, 0xFF0000FFu);
}

TEST(Canvas, SettingAnEqualStateChangesNothing) {
  // A back end sees a change only when the value differs.
  struct Probe : TRecordCanvas {
    uint32_t Dirty() const { return dirty_; }
    void Take() { dirty_ = 0; }
  } c;
  c.Take();
  c.SetStroke(c.Stroke());
  c.SetFillColor(c.Fill().color);
  c.SetMatrix(c.Matrix());
  c.SetFont(c.Font());
  EXPECT_EQ(c.Dirty(), 0u);
  c.SetStrokeColor(0xFF123456u);
  EXPECT_NE(c.Dirty(), 0u);
}

TEST(Canvas, SolidFillColourDropsGradientAndBitmap) {
  TRecordCanvas c;
  TFillStyle f;
  f.kind = qm::TFillKind::Bitmap;
  f.bitmap = std::make_shared<TBitmap>(2, 2, 0xFFFFFFFFu);
  c.SetFill(f);
  c.SetFillColor(0xFF000000u);
  EXPECT_EQ(c.Fill().kind, qm::TFillKind::Solid);
  EXPECT_EQ(c.Fill().bitmap, nullptr);
}

TEST(Canvas, BitmapSizesAndPixelAccessStayInside) {
  struct Case {
    int32_t w, h;
    bool empty;
  };
  for (const Case& k : {Case{3, 2, false}, Case{0, 5, true}, Case{-1, 5, true},
                        Case{70000, 70000, true}}) {
    TBitmap b(k.w, k.h, 0xFF000000u);
    EXPECT_EQ(b.Empty(), k.empty) << k.w << "x" << k.h;
    if (k.empty) {
      EXPECT_EQ(b.Width() * b.Height(), 0);
    }
  }
  TBitmap b(3, 2);
  b.SetPixel(2, 1, 0xFF112233u);
  b.SetPixel(3, 1, 0xFFFFFFFFu);   // outside: ignored
  b.SetPixel(-1, 0, 0xFFFFFFFFu);  // outside: ignored
  EXPECT_EQ(b.Pixel(2, 1), 0xFF112233u);
  EXPECT_EQ(b.Bits()[5], 0xFF112233u);
  EXPECT_EQ(b.Pixel(3, 1), 0u);
}

TEST(Canvas, DashPatternsArePixelLengths) {
  EXPECT_TRUE(qm::DashPattern(qm::TDashKind::Solid).empty());
  EXPECT_EQ(qm::DashPattern(qm::TDashKind::Dash).size(), 2u);
  EXPECT_EQ(qm::DashPattern(qm::TDashKind::DashDotDot).size(), 6u);
}

// Within a reuse, a large block once freed is given, cleared, to the next
// request it holds, in place of fresh memory; after the last reuse ends,
// requests get fresh memory again.
TEST(LargeMemory, AFreedBlockIsReusedClearedWithinAReuse) {
  const size_t n = size_t(16) << 20;
  EXPECT_TRUE(qm::LargeIsFresh(n));
  {
    qm::TLargeReuse reuse;
    void* first = qm::LargeAllocate(n);
    std::memset(first, 0xAB, n);
    qm::LargeFree(first, n);
    EXPECT_FALSE(qm::LargeIsFresh(n));
    EXPECT_FALSE(qm::LargeIsFresh(n / 2));
    EXPECT_TRUE(qm::LargeIsFresh(2 * n));
    auto* again = static_cast<unsigned char*>(qm::LargeAllocate(n / 2));
    EXPECT_EQ(again, first);
    size_t nonZero = 0;
    for (size_t i = 0; i < n / 2; ++i) nonZero += again[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    // Taken: the next one is fresh until this is freed.
    EXPECT_TRUE(qm::LargeIsFresh(n / 2));
    qm::LargeFree(again, n / 2);
    EXPECT_FALSE(qm::LargeIsFresh(n / 2));
  }
  EXPECT_TRUE(qm::LargeIsFresh(n / 2));
}

}  // namespace
