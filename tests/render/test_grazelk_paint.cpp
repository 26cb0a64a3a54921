// The Zelk renderer's fills and symbols painted by the QPainter canvas,
// probed by pixels with antialiasing off: gradient colours at their stops,
// the dot density of the patterns, tiled bitmaps from a fixed origin.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

#include "core/UnitVal.h"
#include "render/GraUnit.h"
#include "render/QtCanvas.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

class ZelkPaint : public ::testing::Test {
 protected:
  // One unit per pixel on a 200 x 200 image: screen x = x, y = 200 - y.
  void SetUp() override {
    ResetUnitVal();
    gViewMinX = 0;
    gViewMinY = 0;
    gViewMaxX = 200;
    gViewMaxY = 200;
    gViewScale = 1;
    gViewWidth = 200;
    gViewHeight = 200;
    img = QImage(200, 200, QImage::Format_ARGB32_Premultiplied);
    canvas = std::make_unique<TQtCanvas>(img);
    canvas->SetAntialiasing(false);
    qm::SetImageCodec(&codec);
    g = std::make_unique<TGraph>(canvas.get());
    canvas->BeginScene();
    g->GCls(kWhite);
    g->GPenSetColor(0xFF000000u);
  }
  void TearDown() override {
    g.reset();
    canvas.reset();
    qm::SetImageCodec(nullptr);
    ResetUnitVal();
  }
  uint32_t Px(int x, int y) {
    canvas->EndScene();
    return img.pixel(x, y);
  }
  // The world square (x0, y0)-(x1, y1) filled in the current fill.
  void Square(double x0, double y0, double x1, double y1) {
    const std::vector<TDPoint> p = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    ASSERT_EQ(g->GLPolygon(4, p, 1), 0);
  }
  static int Dist(uint32_t a, uint32_t b) {
    const QColor x = QColor::fromRgba(a), y = QColor::fromRgba(b);
    return std::abs(x.red() - y.red()) + std::abs(x.green() - y.green()) + std::abs(x.blue() - y.blue());
  }

  QImage img;
  std::unique_ptr<TQtCanvas> canvas;
  TQtImageCodec codec;
  std::unique_ptr<TGraph> g;
};

TEST_F(ZelkPaint, LinearGradientEndsInItsColours) {
  // Drawing colours: red 0x000000FF, blue 0x00FF0000; left to right over
  // the box 20..180 (screen x the same), probed beside the stops.
  g->GPolygonGrad(0, 0x000000FFu, 0x00FF0000u, {20, 100}, {180, 100}, 20, 20, 180, 180, 0);
  Square(20, 20, 180, 180);
  EXPECT_LE(Dist(Px(21, 100), 0xFFFF0000u), 12);
  EXPECT_LE(Dist(Px(178, 100), 0xFF0000FFu), 12);
  EXPECT_LE(Dist(Px(100, 100), 0xFF800080u), 12);
  // Along a vertical line the colour does not change.
  EXPECT_EQ(Px(60, 30), Px(60, 170));
}

TEST_F(ZelkPaint, ThreeStopGradientAndRadialGradient) {
  // typ 1: col2 at both ends, col1 in the middle; bottom to top here.
  g->GPolygonGrad(1, 0x0000FF00u, 0x00000000u, {100, 20}, {100, 180}, 20, 20, 180, 180, 0);
  Square(20, 20, 180, 180);
  EXPECT_LE(Dist(Px(100, 178), 0xFF000000u), 12);  // world y 22
  EXPECT_LE(Dist(Px(100, 100), 0xFF00FF00u), 12);
  EXPECT_LE(Dist(Px(100, 22), 0xFF000000u), 12);
  // typ 2: col2 at the centre, col1 out at the box's edge.
  g->GPenSetColor(0xFF000000u);
  g->GPolygonGrad(2, 0x00FF0000u, 0x000000FFu, {100, 100}, {0, 0}, 20, 20, 180, 180, 0);
  Square(20, 20, 180, 180);
  EXPECT_LE(Dist(Px(100, 100), 0xFFFF0000u), 12);
  EXPECT_LE(Dist(Px(21, 100), 0xFF0000FFu), 12);
  EXPECT_LE(Dist(Px(100, 21), 0xFF0000FFu), 12);
}

TEST_F(ZelkPaint, DotPatternsHalveTheirDensityFromOneToFive) {
  const uint32_t col = 0xFF0000FFu;
  for (int32_t ptn = 1; ptn <= 5; ++ptn) {
    g->GCls(kWhite);
    g->GPolygonPattern(ptn, col);
    // 64 x 64 pixels at a multiple of 8 from the origin: whole tiles.
    Square(8, 8, 72, 72);  // screen x 8..72, y 128..192
    int dots = 0, white = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        const uint32_t p = Px(x, y);
        dots += p == col;
        white += p == kWhite;
      }
    EXPECT_EQ(dots, 64 * 64 >> ptn) << ptn;
    EXPECT_EQ(dots + white, 200 * 200) << ptn;
    // The tiles start at the canvas origin, whatever the polygon.
    EXPECT_EQ(Px(8, 128), col) << ptn;
    g->GPenSetColor(0xFF000000u);
  }
}

TEST_F(ZelkPaint, BitmapFillTilesTheRowsBottomFirst) {
  // 2 x 2 pixels, 32 bits (B, G, R, A): the bottom row first.
  const std::vector<uint8_t> px = {0, 0, 255, 255,   0, 255, 0, 255,     // bottom: red, green
                                   255, 0, 0, 255,   0, 0, 0, 255};      // top: blue, black
  g->GPolygonBmp(2, 2, 32, px);
  Square(10, 10, 50, 50);  // screen x 10..50, y 150..190
  for (int y = 150; y < 190; y += 7)
    for (int x = 10; x < 50; x += 5) {
      const bool right = x % 2 == 1, bottom = y % 2 == 1;
      const uint32_t want = bottom ? (right ? 0xFF00FF00u : 0xFFFF0000u) : (right ? 0xFF000000u : 0xFF0000FFu);
      EXPECT_EQ(Px(x, y), want) << x << "," << y;
    }
  EXPECT_EQ(Px(5, 170), kWhite);
  // Refused input leaves the fill: the next polygon is in the pen colour.
  g->GPenSetColor(0xFF00FFFFu);
  g->GPolygonBmp(2, 2, 8, px);
  Square(60, 10, 80, 30);
  EXPECT_EQ(Px(70, 180), 0xFF00FFFFu);
}

TEST_F(ZelkPaint, BitmapFillDepths) {
  // One pixel, its row padded to 4 bytes, in each depth taken.
  struct Case {
    int32_t d;
    std::vector<uint8_t> px;
    uint32_t colour;
  } cases[] = {
      {16, {0x00, 0x7C, 0, 0}, 0xFFFF0000u},      // 5-5-5: red
      {16, {0x1F, 0x00, 0, 0}, 0xFF0000FFu},      // blue
      {24, {0, 255, 0, 0}, 0xFF00FF00u},          // B G R: green
      {32, {255, 0, 0, 255}, 0xFF0000FFu},        // B G R A: blue
  };
  for (const Case& c : cases) {
    g->GCls(kWhite);
    g->GPenSetColor(0xFF000000u);
    g->GPolygonBmp(1, 1, c.d, c.px);
    Square(10, 10, 30, 30);
    // Five bits a channel come back as 0xF8 rather than 0xFF.
    EXPECT_LE(Dist(Px(20, 180), c.colour), c.d == 16 ? 8 : 0) << c.d;
  }
}

TEST_F(ZelkPaint, WhiteSymbolsKeepTheirOutline) {
  g->GPenSetColor(0xFFFF0000u);
  g->GCls(0xFF808080u);
  // A white square of 40 about (100, 100), outlined in red.
  EXPECT_EQ(g->GLSymbol(100, 100, 0, 0, 0, 0, 0, 0, 0, 40, 0, 20, 0, 0, 0), 0);
  EXPECT_EQ(Px(100, 100), kWhite);
  EXPECT_EQ(Px(80, 100), 0xFFFF0000u);
  EXPECT_EQ(Px(100, 120), 0xFFFF0000u);
  // A filled square is in the pen colour inside.
  EXPECT_EQ(g->GLSymbol(40, 40, 0, 0, 0, 0, 0, 0, 0, 20, 0, 19, 0, 0, 0), 0);
  EXPECT_EQ(Px(40, 160), 0xFFFF0000u);
  EXPECT_EQ(Px(60, 160), 0xFF808080u);
}

}  // namespace
