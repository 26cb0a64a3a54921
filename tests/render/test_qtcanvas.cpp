// The QPainter back end, checked by pixels on small images with
// antialiasing off: widths, fills, dashes that leave the background in
// their gaps, arc direction, the fill rule, dots, bitmaps, text and the codec.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>

#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "render/GraUnit2.h"
#include "render/QtCanvas.h"
#include "RenderTestUtil.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlack = 0xFF000000u;

class QtCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetUnitVal();
    SetTestView(2);
    attr = std::make_unique<TgraAttribute>();
    attr->SetDisplayMode(true);
    gJwAttr = attr.get();
    img = QImage(200, 200, QImage::Format_ARGB32_Premultiplied);
    canvas = std::make_unique<TQtCanvas>(img);
    canvas->SetAntialiasing(false);
    g = std::make_unique<TGraph2>(canvas.get());
    canvas->BeginScene();
    g->GCls(kWhite);
  }
  void TearDown() override {
    g.reset();
    canvas.reset();
    gJwAttr = nullptr;
  }
  uint32_t Px(int x, int y) {
    canvas->EndScene();  // flush
    return img.pixel(x, y);
  }

  std::unique_ptr<TgraAttribute> attr;
  QImage img;
  std::unique_ptr<TQtCanvas> canvas;
  std::unique_ptr<TGraph2> g;
};

TEST_F(QtCanvasTest, ThreePixelLineSolidAndDashedLine) {
  // A red line 3 pixels wide at screen y 40.
  g->GPenSet(kRed, 0, 3);
  EXPECT_EQ(g->GLLine(10, 80, 90, 80), 0);
  // A green solid: screen x 20..80, y 120..180.
  g->GPenSet(kGreen, 0, 1);
  gWorldPnt = {{10, 10}, {40, 10}, {40, 40}, {10, 40}};
  gWorldPntN = 4;
  EXPECT_EQ(g->GLSolid(), 0);
  // A black dashed line at screen y 80: 12-pixel dashes, 8-pixel gaps from x 20.
  attr->SetAttrTypseg(2, 2);
  const double pat[] = {6, -4};
  attr->SetAttrTyppat(2, pat);
  attr->SetAttrTypPit(2);
  g->GPenSet(kBlack, 0, 1);
  g->GLSetDT();
  EXPECT_EQ(g->GLLineDT(0, 2, 10, 60, 90, 60), 0);

  for (int y : {39, 40, 41}) EXPECT_EQ(Px(100, y), kRed) << y;
  EXPECT_EQ(Px(100, 37), kWhite);
  EXPECT_EQ(Px(100, 43), kWhite);
  EXPECT_EQ(Px(50, 150), kGreen);
  EXPECT_EQ(Px(30, 130), kGreen);
  EXPECT_EQ(Px(90, 150), kWhite);
  EXPECT_EQ(Px(50, 110), kWhite);
  for (int x : {26, 46, 66}) EXPECT_EQ(Px(x, 80), kBlack) << x;   // dashes
  for (int x : {36, 56, 76}) EXPECT_EQ(Px(x, 80), kWhite) << x;   // gaps show the background
}

TEST_F(QtCanvasTest, ArcRunsCounterClockwiseOnTheScreen) {
  g->GPenSet(kBlack, 0, 3);
  g->GArc(100, 100, 50, 0, 90);  // from +x a quarter turn up
  int upperRight = 0, lowerRight = 0, upperLeft = 0;
  canvas->EndScene();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      if (img.pixel(x, y) != kBlack) continue;
      if (x > 100 && y < 100) ++upperRight;
      if (x > 100 && y > 102) ++lowerRight;
      if (x < 98 && y < 100) ++upperLeft;
    }
  EXPECT_GT(upperRight, 50);
  EXPECT_EQ(lowerRight, 0);
  EXPECT_EQ(upperLeft, 0);
  EXPECT_EQ(img.pixel(135, 65), kBlack);  // on the arc at 45 degrees
}

TEST_F(QtCanvasTest, FillRuleOfACrossingSolid) {
  // A crossing four-point solid fills both of its triangles.
  g->GPenSet(kGreen, 0, 1);
  gWorldPnt = {{10, 90}, {90, 10}, {90, 90}, {10, 10}};
  gWorldPntN = 4;
  EXPECT_EQ(g->GLSolid(), 0);
  EXPECT_EQ(Px(40, 100), kGreen);
  EXPECT_EQ(Px(160, 100), kGreen);
  EXPECT_EQ(Px(100, 40), kWhite);
  EXPECT_EQ(Px(100, 160), kWhite);
  // A five-pointed star drawn in one stroke: even-odd leaves its centre open.
  canvas->BeginScene();
  g->GCls(kWhite);
  gWorldPnt.clear();
  for (int i = 0; i <= 5; ++i) {
    const double t = M_PI / 2 + i * 4 * M_PI / 5;
    gWorldPnt.push_back({50 + 40 * std::cos(t), 50 + 40 * std::sin(t)});
  }
  gWorldPntN = 6;
  EXPECT_EQ(g->GLSolid(), 0);
  EXPECT_EQ(Px(100, 100), kWhite);
  EXPECT_EQ(Px(100, 30), kGreen);  // inside the upper point
}

TEST_F(QtCanvasTest, OutlinesHaveNoFillAndFillsNoOutline) {
  g->GPenSet(kRed, 0, 1);
  g->GBox(20, 20, 80, 80);
  g->GCircle(150, 50, 30);
  EXPECT_EQ(Px(50, 50), kWhite);
  EXPECT_EQ(Px(150, 50), kWhite);
  EXPECT_EQ(Px(20, 50), kRed);
  // A solid's edge does not grow by a pen width.
  canvas->BeginScene();
  g->GCls(kWhite);
  g->GPenSet(kRed, 0, 9);
  gWorldPnt = {{10, 10}, {40, 10}, {40, 40}, {10, 40}};
  gWorldPntN = 4;
  g->GLSolid();
  EXPECT_EQ(Px(79, 150), kRed);
  EXPECT_EQ(Px(82, 150), kWhite);
}

TEST_F(QtCanvasTest, CanvasDashesArePixelPatternsWithFlatCaps) {
  for (uint32_t w : {1u, 3u}) {
    canvas->BeginScene();
    g->GCls(kWhite);
    g->GPenSet(kBlack, 1, w);  // dash: 6 on, 2 off, whatever the width
    g->GLine(10, 100, 110, 100);
    EXPECT_EQ(Px(12, 100), kBlack) << w;
    EXPECT_EQ(Px(16, 100), kWhite) << w;
    EXPECT_EQ(Px(17, 100), kWhite) << w;
    EXPECT_EQ(Px(19, 100), kBlack) << w;
  }
}

TEST_F(QtCanvasTest, DotIsOnePixelInItsOwnColour) {
  g->GLPenSet(0, 1, 1, 0.1, kRed);  // stroke red; the dot keeps the table colour
  const uint32_t table = attr->GetAttrColcol(1);
  g->GTen(150.3, 10.7);
  EXPECT_EQ(Px(150, 10), table);
  for (auto [x, y] : {std::pair{149, 10}, {151, 10}, {150, 9}, {150, 11}})
    EXPECT_EQ(Px(x, y), kWhite) << x << "," << y;
  g->GTen(-1, 5);  // outside: nothing, no crash
  g->GTen(1e30, 5);
}

TEST_F(QtCanvasTest, MatrixMovesDrawingButNotTheClear) {
  canvas->SetMatrix(TMatrix::Translation(50, 0));
  g->GPenSet(kRed, 0, 1);
  g->GLine(10, 10, 10, 60);
  EXPECT_EQ(Px(60, 30), kRed);
  EXPECT_EQ(Px(10, 30), kWhite);
  canvas->BeginScene();
  g->GCls(kGreen);
  EXPECT_EQ(Px(0, 0), kGreen);
  EXPECT_EQ(Px(199, 199), kGreen);
}

TEST_F(QtCanvasTest, BitmapFromSourceRectIntoDestRect) {
  TBitmap b(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) b.SetPixel(x, y, x < 2 ? (y < 2 ? kRed : kGreen) : (y < 2 ? 0xFF0000FFu : kBlack));
  canvas->DrawBitmap(b, TRectF{0, 0, 4, 4}, TRectF{100, 100, 180, 180}, 1.0);
  EXPECT_EQ(Px(110, 110), kRed);
  EXPECT_EQ(Px(110, 170), kGreen);
  EXPECT_EQ(Px(170, 110), 0xFF0000FFu);
  EXPECT_EQ(Px(170, 170), kBlack);
  EXPECT_EQ(Px(90, 90), kWhite);
  // Only the right half, half transparent.
  canvas->BeginScene();
  g->GCls(kWhite);
  canvas->DrawBitmap(b, TRectF{2, 0, 4, 4}, TRectF{0, 0, 100, 100}, 0.5);
  const QColor c = QColor::fromRgba(Px(20, 20));
  EXPECT_NEAR(c.blue(), 255, 2);
  EXPECT_NEAR(c.red(), 127, 3);
}

TEST_F(QtCanvasTest, TextInkStaysInsideItsRectangle) {
  canvas->SetFillColor(kBlack);
  canvas->SetFont(TFontSpec{u"IPAGothic", 30.5, 0});
  canvas->FillText(TRectF{50, 50, 110, 90}, u"日本AB", false, 1.0, qm::TTextAlign::Leading,
                   qm::TTextAlign::Leading);
  canvas->EndScene();
  int inside = 0, outside = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      if (qAlpha(img.pixel(x, y)) == 255 && img.pixel(x, y) == kWhite) continue;
      (x >= 50 && x < 110 && y >= 50 && y < 90 ? inside : outside)++;
    }
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
}

TEST_F(QtCanvasTest, GradientAndTiledBitmapFills) {
  // Linear, relative to the filled shape's box: red at its left edge, blue at its right.
  TFillStyle f;
  f.kind = qm::TFillKind::Gradient;
  f.gradient.style = qm::TGradientStyle::Linear;
  f.gradient.stops = {{0, kRed}, {1, 0xFF0000FFu}};
  f.gradient.startX = 0;
  f.gradient.stopX = 1;
  canvas->SetFill(f);
  canvas->FillRect(TRectF{100, 0, 200, 50});
  QColor left = QColor::fromRgba(Px(102, 25)), right = QColor::fromRgba(Px(197, 25));
  EXPECT_GT(left.red(), 240);
  EXPECT_LT(left.blue(), 15);
  EXPECT_GT(right.blue(), 240);
  EXPECT_LT(right.red(), 15);
  // Radial: the first stop at the centre, the last at the box's edge.
  canvas->BeginScene();
  f.gradient.style = qm::TGradientStyle::Radial;
  f.gradient.stops = {{0, kBlack}, {1, kWhite}};
  canvas->SetFill(f);
  canvas->FillEllipse(TRectF{0, 100, 100, 200});
  EXPECT_LT(QColor::fromRgba(Px(50, 150)).red(), 20);
  EXPECT_GT(QColor::fromRgba(Px(50, 104)).red(), 200);
  // A tiled 2 x 2 checker from the canvas origin.
  canvas->BeginScene();
  auto tile = std::make_shared<TBitmap>(2, 2, kWhite);
  tile->SetPixel(0, 0, kRed);
  tile->SetPixel(1, 1, kRed);
  f = TFillStyle{};
  f.kind = qm::TFillKind::Bitmap;
  f.bitmap = tile;
  canvas->SetFill(f);
  canvas->FillRect(TRectF{10, 10, 20, 20});
  EXPECT_EQ(Px(10, 10), kRed);
  EXPECT_EQ(Px(11, 10), kWhite);
  EXPECT_EQ(Px(11, 11), kRed);
  EXPECT_EQ(Px(21, 21), kWhite);  // outside the rectangle
  // Back to a solid fill.
  canvas->BeginScene();
  canvas->SetFillColor(kGreen);
  canvas->FillRect(TRectF{10, 10, 20, 20});
  EXPECT_EQ(Px(11, 10), kGreen);
}

TEST_F(QtCanvasTest, PathsStrokeAndFillTheirArcs) {
  TCanvasPath path;
  path.MoveTo(100, 100);
  path.ArcTo(100, 100, 50, 50, 0, 90);  // a line to (150, 100), then clockwise on the screen
  path.Close();
  canvas->SetFillColor(kRed);
  canvas->FillPath(path);
  EXPECT_EQ(Px(120, 120), kRed);   // the lower-right quarter
  EXPECT_EQ(Px(120, 80), kWhite);
  canvas->BeginScene();
  g->GPenSet(kBlack, 0, 3);
  canvas->DrawPath(path);
  EXPECT_EQ(Px(125, 100), kBlack);  // the line from the centre
  EXPECT_EQ(Px(120, 120), kRed);    // stroked, not filled
}

TEST_F(QtCanvasTest, AliasedHairlinesWrittenStraightIntoTheImage) {
  // Every pixel along the major axis from the pixel of one end to that of
  // the other, at the line's height through the pixel's centre; compared
  // line by line with that rule evaluated here, and with QPainter, which
  // may pick the neighbouring pixel across the line.
  struct L {
    double x1, y1, x2, y2;
  };
  const L lines[] = {{10, 20, 190, 20},   {10.4, 30.6, 190.7, 30.2}, {20, 5, 20, 195},
                     {30, 30, 170, 170},  {40, 190, 160, 10},        {5.5, 100, 195, 117.3},
                     {100, 60, 107, 190}, {-50, -20, 250, 220},      {150, 150, 150, 150},
                     {-1e9, 50, 1e9, 52}, {180, 10, 182, 11},        {12, 2, 2, 7}};
  g->GPenSet(kBlack, 0, 1);
  for (const L& l : lines) {
    canvas->BeginScene();
    g->GCls(kWhite);
    canvas->DrawLine(l.x1, l.y1, l.x2, l.y2);
    canvas->EndScene();
    QImage want(200, 200, QImage::Format_ARGB32_Premultiplied);
    want.fill(Qt::white);
    const bool xMajor = std::fabs(l.x2 - l.x1) >= std::fabs(l.y2 - l.y1);
    const long double a0 = xMajor ? l.x1 : l.y1, a1 = xMajor ? l.x2 : l.y2;
    const long double b0 = xMajor ? l.y1 : l.x1, b1 = xMajor ? l.y2 : l.x2;
    const long double lo = std::floor(std::min(a0, a1)), hi = std::floor(std::max(a0, a1));
    for (int i = 0; i < 200; ++i) {
      if (i < lo || i > hi) continue;
      const long double m = a1 == a0 ? b0 : b0 + (b1 - b0) / (a1 - a0) * (i + 0.5L - a0);
      const long double j = std::floor(m);
      if (j < 0 || j >= 200) continue;
      if (xMajor) want.setPixel(i, static_cast<int>(j), kBlack);
      else want.setPixel(static_cast<int>(j), i, kBlack);
    }
    QImage qt(200, 200, QImage::Format_ARGB32_Premultiplied);
    qt.fill(Qt::white);
    {
      QPainter p(&qt);
      QPen pen(Qt::black);
      pen.setWidthF(1);
      pen.setCapStyle(Qt::RoundCap);
      p.setPen(pen);
      if (std::fabs(l.x1) < 1e6) p.drawLine(QLineF(l.x1, l.y1, l.x2, l.y2));
    }
    int differ = 0, ink = 0, farFromQt = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        differ += img.pixel(x, y) != want.pixel(x, y);
        if (img.pixel(x, y) != kBlack) continue;
        ++ink;
        bool nearQt = std::fabs(l.x1) >= 1e6;
        for (int d = -1; d <= 1 && !nearQt; ++d)
          nearQt = xMajor ? y + d >= 0 && y + d < 200 && qt.pixel(x, y + d) == kBlack
                          : x + d >= 0 && x + d < 200 && qt.pixel(x + d, y) == kBlack;
        farFromQt += !nearQt;
      }
    EXPECT_EQ(differ, 0) << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2;
    EXPECT_GT(ink, 0);
    EXPECT_EQ(farFromQt, 0) << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2;
  }
  canvas->BeginScene();
  canvas->DrawLine(std::nan(""), 0, 10, 10);  // nothing, no hang
  canvas->DrawLine(0, 0, std::numeric_limits<double>::infinity(), 10);
}

TEST(QtCanvasNull, ANullImageDrawsNothing) {
  QImage none;
  TQtCanvas c(none);
  c.BeginScene();
  c.Clear(kWhite);
  c.DrawLine(0, 0, 10, 10);
  c.DrawDot(1, 1, kRed);
  const TPointF pts[3] = {{0, 0}, {5, 0}, {5, 5}};
  c.FillPolygon(pts, 3);
  c.DrawPolyline(pts, 3);
  c.FillText(TRectF{0, 0, 10, 10}, u"x", false, 1, qm::TTextAlign::Leading, qm::TTextAlign::Leading);
  c.DrawBitmap(TBitmap(2, 2, kRed), TRectF{0, 0, 2, 2}, TRectF{0, 0, 4, 4}, 1);
  c.EndScene();
  EXPECT_FALSE(c.InScene());
  EXPECT_EQ(c.Width(), 0);
}

TEST(QtImageCodec, EncodeReadSizeAndDecodeFromMemory) {
  TQtImageCodec codec;
  TBitmap b(3, 2, 0xFF102030u);
  b.SetPixel(2, 1, 0x80FF0000u);
  std::vector<uint8_t> png;
  ASSERT_TRUE(codec.Encode(b, u".PNG", png));
  int32_t w = 0, h = 0;
  ASSERT_TRUE(codec.ReadSize(png, w, h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  auto d = codec.Decode(png);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Pixel(0, 0), 0xFF102030u);
  EXPECT_EQ(d->Pixel(2, 1), 0x80FF0000u);
  const std::vector<uint8_t> junk = {1, 2, 3, 4, 5};
  EXPECT_FALSE(codec.ReadSize(junk, w, h));
  EXPECT_EQ(codec.Decode(junk), nullptr);
  EXPECT_FALSE(codec.Encode(b, u".nosuch", png));
  EXPECT_FALSE(codec.Encode(TBitmap(), u".png", png));
}

void PngChunk(std::vector<uint8_t>& v, const char* type, const std::vector<uint8_t>& data) {
  const auto n = static_cast<uint32_t>(data.size());
  for (int k = 3; k >= 0; --k) v.push_back(static_cast<uint8_t>(n >> (8 * k)));
  std::vector<uint8_t> chunk(type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : chunk) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xFFFFFFFFu;
  v.insert(v.end(), chunk.begin(), chunk.end());
  for (int k = 3; k >= 0; --k) v.push_back(static_cast<uint8_t>(crc >> (8 * k)));
}

// A PNG whose header claims w x h pixels, with no pixel data behind it.
std::vector<uint8_t> PngHeaderOnly(uint32_t w, uint32_t h) {
  std::vector<uint8_t> v = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  for (uint32_t x : {w, h})
    for (int k = 3; k >= 0; --k) ihdr.push_back(static_cast<uint8_t>(x >> (8 * k)));
  for (uint8_t b : {8, 6, 0, 0, 0}) ihdr.push_back(b);  // 8-bit RGBA
  PngChunk(v, "IHDR", ihdr);
  PngChunk(v, "IDAT", {});
  PngChunk(v, "IEND", {});
  return v;
}

TEST(QtImageCodec, HugeClaimedSizeIsRefusedBeforeDecoding) {
  TQtImageCodec codec;
  const auto small = PngHeaderOnly(640, 480);
  int32_t sw = 0, sh = 0;
  EXPECT_TRUE(codec.ReadSize(small, sw, sh));
  const auto png = PngHeaderOnly(100000, 100000);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(codec.ReadSize(png, w, h));  // the header alone is read
  EXPECT_EQ(w, 100000);
  EXPECT_EQ(h, 100000);
  EXPECT_EQ(codec.Decode(png), nullptr);
}

// A drawing runs on a thread of Qt's pool, where fills in a gradient stay
// on the one thread, and draws what it draws on the caller's; what it
// throws reaches the caller.
TEST(QtCanvasThread, ADrawingRunsOnAPoolThreadAndDrawsTheSame) {
  auto draw = [](TQtCanvas& c) {
    TFillStyle f;
    f.kind = qm::TFillKind::Gradient;
    f.gradient.style = qm::TGradientStyle::Radial;
    f.gradient.stops = {{0, 0xFF000000u}, {1, 0xFFFF8800u}};
    c.SetFill(f);
    const TPointF p[4] = {{-5, -5}, {405.3f, -4}, {405, 305}, {-5, 304.6f}};
    c.FillPolygon(p, 4);
    c.EndScene();
  };
  QImage inline_(400, 300, QImage::Format_ARGB32_Premultiplied), pooled = inline_;
  inline_.fill(0xFFFFFFFFu), pooled.fill(0xFFFFFFFFu);
  {
    TQtCanvas c(inline_);
    draw(c);
  }
  bool onPool = false;
  {
    TQtCanvas c(pooled);
    c.RunDrawing([&] {
      onPool = QThreadPool::globalInstance()->contains(QThread::currentThread());
      draw(c);
    });
  }
  EXPECT_TRUE(onPool);
  EXPECT_EQ(pooled, inline_);
  QImage img(10, 10, QImage::Format_ARGB32_Premultiplied);
  TQtCanvas c(img);
  EXPECT_THROW(c.RunDrawing([] { throw std::runtime_error("drawing failed"); }), std::runtime_error);
}

// Another thread putting in and taking back a message handler of its own,
// as a program's start may, while drawings hand themselves to the pool:
// the handler in place at the end is the one put in before them.
TEST(QtCanvasPool, DrawingsLeaveQtsMessageHandlerAlone) {
  const QtMessageHandler mine = [](QtMsgType, const QMessageLogContext&, const QString&) {};
  const QtMessageHandler before = qInstallMessageHandler(mine);
  std::atomic<bool> stop{false};
  std::thread other([&stop] {
    const QtMessageHandler theirs = [](QtMsgType, const QMessageLogContext&, const QString&) {};
    while (!stop.load()) qInstallMessageHandler(qInstallMessageHandler(theirs));
  });
  QImage img(4, 4, QImage::Format_ARGB32_Premultiplied);
  TQtCanvas c(img);
  int ran = 0;
  for (int i = 0; i < 20000; ++i) c.RunDrawing([&ran] { ++ran; });
  stop = true;
  other.join();
  EXPECT_EQ(ran, 20000);
  EXPECT_EQ(qInstallMessageHandler(before), mine);
}

// Drawings in a row on one canvas, each a gradient and a tile over the
// whole picture, as Qt would split them over its pool: every one ends and
// is drawn, whether the pool runs it or, its threads refused or slow (as
// other tests arrange), the caller's thread makes it.
TEST(QtCanvasPool, DrawingsInARowOnOneCanvasEachEnd) {
  QImage img(2000, 1400, QImage::Format_ARGB32_Premultiplied);
  img.fill(0xFFFFFFFFu);
  TQtCanvas c(img);
  const TPointF over[4] = {{-5, -5}, {2005, -5}, {2005, 1405}, {-5, 1405}};
  const TPointF corner[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const uint32_t colour = i % 2 == 0 ? 0xFF2040C0u : 0xFFC04020u;
    c.RunDrawing([&] {
      TFillStyle g;
      g.kind = qm::TFillKind::Gradient;
      g.gradient.style = qm::TGradientStyle::Radial;
      g.gradient.stops = {{0, colour}, {1, colour}};
      c.SetFill(g);
      c.FillPolygon(over, 4);
      TFillStyle t;
      t.kind = qm::TFillKind::Bitmap;
      t.bitmap = std::make_shared<TBitmap>(2, 2, colour ^ 0x00FFFFFFu);
      c.SetFill(t);
      c.FillPolygon(corner, 4);
      c.EndScene();
    });
    EXPECT_EQ(img.pixel(1000, 700), colour) << std::hex << img.pixel(1000, 700);
    EXPECT_EQ(img.pixel(5, 5), colour ^ 0x00FFFFFFu) << std::hex << img.pixel(5, 5);
  }
}

}  // namespace
