// The Zelk renderer's fills and line-end symbols through the recording
// canvas; bitmap fills through a codec that keeps the bytes it is given.
#include <cmath>
#include <numbers>

#include "ZelkTestUtil.h"

namespace {

constexpr double kPi = std::numbers::pi;
using Strs = std::vector<std::string>;
using qm::TFillKind;
using qm::TGradientStyle;
using qm::TGradientStop;
using qm::SetImageCodec;

// Decodes nothing: remembers the data and answers a bitmap of the size in
// the header (red), or null when told to fail.
class KeepingCodec : public TImageCodec {
 public:
  std::vector<std::vector<uint8_t>> seen;
  bool fail = false;
  bool ReadSize(std::span<const uint8_t>, int32_t&, int32_t&) override { return false; }
  std::shared_ptr<TBitmap> Decode(std::span<const uint8_t> data) override {
    seen.emplace_back(data.begin(), data.end());
    if (fail || data.size() < 26) return nullptr;
    auto le32 = [&](size_t i) { return int32_t(data[i] | data[i + 1] << 8 | data[i + 2] << 16 | data[i + 3] << 24); };
    return std::make_shared<TBitmap>(le32(18), le32(22), 0xFFFF0000u);
  }
  bool Encode(const TBitmap&, const std::u16string&, std::vector<uint8_t>&) override { return false; }
};

class ZelkFill : public ZelkTest {
 protected:
  void SetUp() override {
    ZelkTest::SetUp();
    SetImageCodec(&codec);
  }
  void TearDown() override {
    SetImageCodec(nullptr);
    ZelkTest::TearDown();
  }
  KeepingCodec codec;
};

TEST_F(ZelkFill, DotPatternTiles) {
  const uint32_t col = 0xFF102030u;
  struct Case {
    int32_t ptn, w, h, x2, y2;
  } cases[] = {{1, 2, 2, 1, 1}, {2, 4, 2, 2, 1}, {3, 4, 4, 2, 2}, {4, 8, 4, 4, 2}, {5, 8, 8, 4, 4}};
  double lastDensity = 1;
  for (const Case& c : cases) {
    z->GPolygonPattern(c.ptn, col);
    const TFillStyle& f = rec.Fill();
    ASSERT_EQ(f.kind, TFillKind::Bitmap) << c.ptn;
    ASSERT_TRUE(f.bitmap);
    const TBitmap& t = *f.bitmap;
    ASSERT_EQ(t.Width(), c.w);
    ASSERT_EQ(t.Height(), c.h);
    int dots = 0;
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x) {
        const bool dot = (x == 0 && y == 0) || (x == c.x2 && y == c.y2);
        EXPECT_EQ(t.Pixel(x, y), dot ? col : 0xFFFFFFFFu) << c.ptn << " " << x << "," << y;
        dots += t.Pixel(x, y) == col;
      }
    // Each pattern is half as dense as the one before: 1/2 .. 1/32.
    const double density = static_cast<double>(dots) / (c.w * c.h);
    EXPECT_DOUBLE_EQ(density, lastDensity / 2) << c.ptn;
    lastDensity = density;
  }
  // The next polygon is filled with it; the same pattern again is the same tile.
  const std::shared_ptr<const TBitmap> five = rec.Fill().bitmap;
  z->GPenSetColor(0xFF000000u);
  z->GPolygonPattern(5, col);
  EXPECT_EQ(rec.Fill().bitmap, five);
  const std::vector<TDPoint> sq = {{10, 10}, {20, 10}, {20, 20}};
  z->GLPolygon(3, sq, 1);
  EXPECT_EQ(rec.calls.back().op, "fillpolygon");
  EXPECT_EQ(rec.calls.back().fill.bitmap, five);
  z->GPolygonPattern(5, 0xFF000001u);
  EXPECT_NE(rec.Fill().bitmap, five);
}

TEST_F(ZelkFill, OutOfRangePatternLeavesTheFill) {
  z->GPenSetColor(0xFF00FF00u);
  const TFillStyle before = rec.Fill();
  for (int32_t ptn : {0, 6, -1, 1 << 30}) {
    z->GPolygonPattern(ptn, 0xFF0000FFu);
    EXPECT_EQ(rec.Fill(), before) << ptn;
  }
}

TEST_F(ZelkFill, Gradients) {
  // Box 10..30 x 100..200; colours as drawings store them (0x00BBGGRR).
  const uint32_t c1 = 0x000000FFu, c2 = 0x00FF0000u;  // red, blue
  const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu;
  z->GPolygonGrad(0, c1, c2, {15, 125}, {25, 200}, 10, 100, 30, 200, 1.0);
  TFillStyle f = rec.Fill();
  ASSERT_EQ(f.kind, TFillKind::Gradient);
  EXPECT_EQ(f.gradient.style, TGradientStyle::Linear);
  EXPECT_EQ(f.gradient.stops, (std::vector<TGradientStop>{{0, red}, {1, blue}}));
  // y counted from the top of the box.
  EXPECT_DOUBLE_EQ(f.gradient.startX, 0.25);
  EXPECT_DOUBLE_EQ(f.gradient.startY, 0.75);
  EXPECT_DOUBLE_EQ(f.gradient.stopX, 0.75);
  EXPECT_DOUBLE_EQ(f.gradient.stopY, 0);

  z->GPolygonGrad(1, c1, c2, {15, 125}, {25, 200}, 10, 100, 30, 200, 0);
  f = rec.Fill();
  EXPECT_EQ(f.gradient.style, TGradientStyle::Linear);
  EXPECT_EQ(f.gradient.stops, (std::vector<TGradientStop>{{0, blue}, {0.5, red}, {1, blue}}));

  for (int32_t typ : {2, 3}) {
    z->GPolygonGrad(typ, c1, c2, {20, 150}, {0, 0}, 10, 100, 30, 200, 0);
    f = rec.Fill();
    EXPECT_EQ(f.gradient.style, TGradientStyle::Radial);
    EXPECT_EQ(f.gradient.stops, (std::vector<TGradientStop>{{0, blue}, {1, red}}));
    EXPECT_DOUBLE_EQ(f.gradient.centerX, 0.5);
    EXPECT_DOUBLE_EQ(f.gradient.centerY, 0.5);
  }
  // Another type: the kind is gradient, the gradient is the last one built,
  // also after a solid fill in between.
  const auto last = rec.Fill().gradient;
  z->GPenSetColor(0xFF000000u);
  z->GPolygonGrad(9, 0x00FFFFFFu, 0x00FFFFFFu, {0, 0}, {1, 1}, 0, 0, 1, 1, 0);
  EXPECT_EQ(rec.Fill().kind, TFillKind::Gradient);
  EXPECT_EQ(rec.Fill().gradient, last);
}

TEST_F(ZelkFill, GradientPointsAreClampedToTheBox) {
  struct Case {
    TDPoint p1;
    double x1, y1, x2, y2;
    double su, sv;
  } cases[] = {
      {{-50, 150}, 10, 100, 30, 200, 0, 0.5},     // left of the box: its left edge
      {{99, 999}, 10, 100, 30, 200, 1, 0},        // beyond the top right
      {{10, 150}, 10, 100, 10, 200, 0, 0.5},      // zero width: no division by 0
      {{11, 150}, 10, 100, 10, 200, 1, 0.5},
      {{20, 5}, 10, 5, 30, 5, 0.5, 1},            // zero height
      {{std::nan(""), 150}, 10, 100, 30, 200, 0, 0.5},
  };
  for (const Case& c : cases) {
    z->GPolygonGrad(0, 0, 0x00FFFFFFu, c.p1, {30, 200}, c.x1, c.y1, c.x2, c.y2, 0);
    const auto& gr = rec.Fill().gradient;
    EXPECT_DOUBLE_EQ(gr.startX, c.su) << c.p1.X;
    EXPECT_DOUBLE_EQ(gr.startY, c.sv) << c.p1.X;
    EXPECT_TRUE(std::isfinite(gr.stopX) && std::isfinite(gr.stopY));
  }
}

TEST_F(ZelkFill, BitmapFillBuildsTheBmpImageByteForByte) {
  // 2 x 2 pixels of 32 bits: 16 bytes of pixels, 70 bytes in all.
  const std::vector<uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  z->GPolygonBmp(2, 2, 32, px);
  ASSERT_EQ(codec.seen.size(), 1u);
  const std::vector<uint8_t> want = {
      'B', 'M', 70, 0, 0, 0,  // signature, file size
      0, 0, 0, 0,             // reserved
      54, 0, 0, 0,            // pixel data offset
      40, 0, 0, 0,            // info header size
      2, 0, 0, 0, 2, 0, 0, 0, // width, height
      1, 0, 32, 0,            // planes, bits per pixel
      0, 0, 0, 0,             // compression
      16, 0, 0, 0,            // pixel data size
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // resolutions, colours
      1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(codec.seen[0], want);
  ASSERT_EQ(rec.Fill().kind, TFillKind::Bitmap);
  EXPECT_EQ(rec.Fill().bitmap->Width(), 2);
  // The same bitmap again is not decoded again; other bytes are.
  const auto tile = rec.Fill().bitmap;
  z->GPenSetColor(0xFF000000u);
  z->GPolygonBmp(2, 2, 32, px);
  EXPECT_EQ(codec.seen.size(), 1u);
  EXPECT_EQ(rec.Fill().bitmap, tile);
  std::vector<uint8_t> other = px;
  other[15] = 0;
  z->GPolygonBmp(2, 2, 32, other);
  EXPECT_EQ(codec.seen.size(), 2u);
  EXPECT_NE(rec.Fill().bitmap, tile);
}

TEST_F(ZelkFill, LargeBitmapsAreUsedButNotKept) {
  // 1024 x 512 pixels: drawn, decoded again for the next polygon.
  const std::vector<uint8_t> px(size_t(1024) * 512 * 4, 9);
  for (int i = 0; i < 2; ++i) {
    z->GPolygonBmp(1024, 512, 32, px);
    EXPECT_EQ(rec.Fill().kind, TFillKind::Bitmap);
  }
  EXPECT_EQ(codec.seen.size(), 2u);
}

TEST_F(ZelkFill, BitmapFillTakesOnlyWhatItsRowsDescribe) {
  struct Case {
    int32_t x, y, d;
    size_t bytes;
    bool taken;
  } cases[] = {
      {3, 1, 24, 12, true},     // 9 bytes padded to 12
      {3, 1, 24, 11, false},    // short of the padding
      {3, 2, 16, 16, true},     // 6 bytes padded to 8, two rows
      {3, 2, 16, 15, false},
      {2, 2, 32, 20, true},     // extra bytes are kept
      {0, 2, 32, 64, false},    // no width
      {2, -2, 32, 64, false},   // top-down rows are not what the drawing stores
      {2, 2, 8, 64, false},     // would need a colour table
      {2, 2, 1, 64, false},
      {2, 2, 0, 64, false},
      {1 << 13, 1 << 12, 32, 16, false},  // over the pixel cap, checked before the bytes
      {1 << 30, 1 << 30, 32, 16, false},
  };
  for (const Case& c : cases) {
    codec.seen.clear();
    z->GPenSetColor(0xFF00FF00u);
    const TFillStyle before = rec.Fill();
    const std::vector<uint8_t> px(c.bytes, 7);
    z->GPolygonBmp(c.x, c.y, c.d, px);
    EXPECT_EQ(!codec.seen.empty(), c.taken) << c.x << " " << c.y << " " << c.d << " " << c.bytes;
    if (c.taken) {
      EXPECT_EQ(codec.seen[0].size(), 54 + c.bytes);
      EXPECT_EQ(rec.Fill().kind, TFillKind::Bitmap);
    } else {
      EXPECT_EQ(rec.Fill(), before);
    }
  }
  // A decoder failure leaves the fill as well.
  codec.fail = true;
  const TFillStyle before = rec.Fill();
  z->GPolygonBmp(1, 1, 32, std::vector<uint8_t>(4, 1));
  EXPECT_EQ(rec.Fill(), before);
}

// ---------------------------------------------------------------- symbols

TEST_F(ZelkFill, ExtensionOnlyWithADirection) {
  // dir 0: no extension, whatever ext and le hold; the symbol still drawn.
  for (uint8_t ext : {2, 4, 6}) {
    rec.Reset();
    EXPECT_EQ(z->GLSymbol(50, 50, 10, 40, 50, 10, 5, 0, 0, 4, 0, 4, ext, 0, 0), 0);
    EXPECT_EQ(Ops("fillpolygon").size(), 1u);
    EXPECT_TRUE(Ops("line").empty());
    EXPECT_TRUE(Ops("polyline").empty());
  }
  // Straight extension along the direction, then the symbol.
  rec.Reset();
  EXPECT_EQ(z->GLSymbol(50, 50, 10, 0, 0, 0, 0, 0, kPi / 2, 0, 0, 0, 2, 0, 2), 0);
  EXPECT_EQ(Ops(), (Strs{"line 100 100 100 80"}));
  // Too short to extend.
  rec.Reset();
  EXPECT_EQ(z->GLSymbol(50, 50, 1e-7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2), 1);
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(ZelkFill, ArcExtensionsRunAlongTheCircle) {
  // The line ends at (50, 50) on a circle around (40, 50), radius 10. A
  // quarter of it: at dir 2 the arc starts there, at dir 1 it ends there.
  const double le = kPi * 10 / 2;
  for (uint8_t dir : {1, 2}) {
    rec.Reset();
    EXPECT_EQ(z->GLSymbol(50, 50, le, 40, 50, 10, 0, 0, 0, 0, 0, 0, 4, 0, dir), 0);
    ASSERT_EQ(rec.calls.size(), 1u);
    const auto& v = rec.calls[0].v;
    ASSERT_EQ(v.size(), 73u * 2);
    // Screen: (50, 50) is (100, 100); a quarter turn counter-clockwise from
    // it is (40, 60) = (80, 80); a quarter back is (40, 40) = (80, 120).
    const std::vector<double> ends = {v[0], v[1], v[v.size() - 2], v.back()};
    const std::vector<double> want =
        dir == 2 ? std::vector<double>{100, 100, 80, 80} : std::vector<double>{80, 120, 100, 100};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(ends[i], want[i], 1e-6) << int(dir) << " " << i;
  }
  // Elliptic: radius 10, flatness 0.5, the end at parameter 0; the sweep is
  // le / r1, from the parametric angle of the end.
  rec.Reset();
  EXPECT_EQ(z->GLSymbol(50, 50, le, 40, 50, 10, 5, 0, 0, 0, 0, 0, 6, 0, 2), 0);
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_NEAR(rec.calls[0].v.back(), 200 - 2 * 55, 1e-6);  // ends at (40, 55)
  // A radius of 0 has no arc: the extension is left out, nothing else changes.
  for (uint8_t ext : {4, 6}) {
    rec.Reset();
    EXPECT_EQ(z->GLSymbol(50, 50, 5, 50, 50, 0, 0, 0, 0, 4, 0, 4, ext, 0, 2), 0);
    EXPECT_EQ(Ops(), Ops("fillpolygon"));
    EXPECT_EQ(rec.calls.size(), 1u);
  }
}

TEST_F(ZelkFill, SymbolsByStyle) {
  z->GPenSetColor(0xFF112233u);
  struct Case {
    uint8_t sty;
    Strs ops;  // op names in order
  } cases[] = {
      {0, {}},
      {1, {"fillpolygon", "polyline"}},
      {2, {"polyline"}},
      {3, {"polyline", "polyline"}},
      {4, {"fillpolygon"}},
      {5, {"fillpolygon", "polyline"}},
      {6, {}},
      {10, {}},
      {11, {"line", "line"}},
      {12, {"line", "line", "line"}},
      {13, {"fillpolygon", "line", "line", "line"}},
      {14, {"fillpolygon", "line", "line", "line"}},
      {15, {"line"}},
      {16, {"polyline", "polyline"}},
      {17, {"line"}},
      {18, {"line", "line", "line", "line"}},
      {19, {"fillpolygon", "line", "line", "line", "line"}},
      {20, {"fillpolygon", "line", "line", "line", "line"}},
      {21, {}},
      {255, {}},
  };
  for (const Case& c : cases) {
    rec.Reset();
    const int32_t r = z->GLSymbol(50, 50, 0, 0, 0, 0, 0, 0, 0.3, 10, kPi / 6, c.sty, 0, 0, 0);
    Strs ops;
    for (const auto& call : rec.calls) ops.push_back(call.op);
    EXPECT_EQ(ops, c.ops) << int(c.sty);
    EXPECT_EQ(r, c.ops.empty() ? 1 : 0) << int(c.sty);
    // White shapes fill in white; the fill comes back in the stroke colour.
    for (const auto& call : rec.calls) {
      if (call.op != "fillpolygon") continue;
      EXPECT_EQ(call.fill.color, (c.sty == 5 || c.sty == 14 || c.sty == 20) ? 0xFFFFFFFFu : 0xFF112233u);
    }
    EXPECT_EQ(rec.Fill().color, 0xFF112233u) << int(c.sty);
    EXPECT_TRUE(gWorldPnt.empty());
  }
}

TEST_F(ZelkFill, ArrowheadStrokesAndResults) {
  // Style 11, half angle 30 degrees: two strokes 60 degrees apart from S.
  EXPECT_EQ(z->GLSymbol(50, 50, 0, 0, 0, 0, 0, 0, 0, 10, kPi / 6, 11, 0, 0, 0), 0);
  auto lines = rec.calls;
  ASSERT_EQ(lines.size(), 2u);
  auto angle = [](const TCanvasCall& c) { return std::atan2(-(c.v[3] - c.v[1]), c.v[2] - c.v[0]); };
  EXPECT_NEAR(angle(lines[0]), kPi / 6, 1e-6);
  EXPECT_NEAR(angle(lines[1]), -kPi / 6, 1e-6);
  EXPECT_EQ(lines[0].v[0], 100);
  EXPECT_EQ(lines[1].v[0], 100);
  // Both strokes outside the view: 1; a tiny symbol: 2 (dots).
  EXPECT_EQ(z->GLSymbol(-50, 50, 0, 0, 0, 0, 0, 0, 0, 10, kPi / 6, 11, 0, 0, 0), 1);
  EXPECT_EQ(z->GLSymbol(50, 50, 0, 0, 0, 0, 0, 0, 0, 0.1, kPi / 6, 11, 0, 0, 0), 2);
  // The phase starts afresh for each stroke of a patterned arrowhead: each
  // begins 0.5 solid (a dot here), then a whole dash of 3 (6 pixels).
  Pattern({3, 2});
  z->LastSeg = 1;
  z->LastLen = 1.5;
  rec.Reset();
  z->GLSymbol(50, 50, 0, 0, 0, 0, 0, 0, 0, 10, kPi / 6, 11, 0, 0, 0);
  std::vector<TCanvasCall> dashes;
  for (const auto& c : rec.calls)
    if (c.op == "line") dashes.push_back(c);
  ASSERT_EQ(dashes.size(), 4u);
  for (size_t i : {0u, 2u}) {
    EXPECT_NEAR(std::hypot(dashes[i].v[0] - 100, dashes[i].v[1] - 100), 1, 1e-5) << i;
    EXPECT_NEAR(std::hypot(dashes[i].v[2] - dashes[i].v[0], dashes[i].v[3] - dashes[i].v[1]), 6, 1e-5) << i;
  }
}

TEST_F(ZelkFill, SideLineStaysOnTheSamePageSide) {
  // Offset 3 beside a line of 10 from S = (50, 50): pointing right or left
  // it lies above S; pointing up or down, left of it.
  struct Case {
    double an;
    double x, y;  // world start of the side line
  } cases[] = {{0, 50, 53}, {kPi, 50, 53}, {kPi / 2, 47, 50}, {3 * kPi / 2, 47, 50}, {-kPi / 2, 47, 50},
               {2 * kPi, 50, 53}};
  for (const Case& c : cases) {
    rec.Reset();
    z->GLSymbol(50, 50, 0, 0, 0, 0, 0, 0, c.an, 10, 3, 17, 0, 0, 0);
    ASSERT_EQ(rec.calls.size(), 1u);
    const auto& v = rec.calls[0].v;
    EXPECT_NEAR(v[0] / 2, c.x, 1e-6) << c.an;
    EXPECT_NEAR((200 - v[1]) / 2, c.y, 1e-6) << c.an;
    // Its length 10 runs along the direction.
    EXPECT_NEAR(std::hypot(v[2] - v[0], v[3] - v[1]), 20, 1e-6);
  }
}

}  // namespace
