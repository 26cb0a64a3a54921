// Texts painted with the installed faces.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>

#include "core/UnitVal.h"
#include "render/GraUnit2.h"
#include "render/QtCanvas.h"
#include "render/TextFonts.h"

namespace {

using qm::TextFace;

// A missing face must fail here rather than fall back silently.
TEST(TextPaint, EveryFaceIsInstalled) {
  for (TextFace f : {TextFace::Gothic, TextFace::Mincho, TextFace::PGothic, TextFace::PMincho}) {
    const QString family = QString::fromUtf16(qm::TextFaceFamily(f));
    QFont font(family);
    font.setPixelSize(qm::TQtCanvas::kRefFontPx);
    const QFontInfo info(font);
    EXPECT_EQ(info.family().toStdString(), family.toStdString());
    EXPECT_EQ(info.pixelSize(), qm::TQtCanvas::kRefFontPx);
  }
}

// The dark pixels of an image inside and outside a box (pixels, inclusive
// edges widened by `margin`).
struct Ink {
  int inside = 0, outside = 0;
};

Ink CountInk(const QImage& img, double left, double top, double right, double bottom, double margin) {
  Ink ink;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      if (qGray(img.pixel(x, y)) > 128) continue;
      const bool in = x + 1 > left - margin && x < right + margin && y + 1 > top - margin && y < bottom + margin;
      (in ? ink.inside : ink.outside)++;
    }
  }
  return ink;
}

class TextPaintView : public ::testing::Test {
 protected:
  void SetUp() override {
    qm::ResetUnitVal();
    gViewMinX = 0;
    gViewMinY = 0;
    gViewMaxX = 40;
    gViewMaxY = 20;
    gViewScale = 10;
    gViewWidth = 400;
    gViewHeight = 200;
    img.fill(Qt::white);
  }
  void TearDown() override { qm::ResetUnitVal(); }
  QImage img{400, 200, QImage::Format_ARGB32};
};

TEST_F(TextPaintView, JapaneseTextStaysInItsBox) {
  {
    qm::TQtCanvas canvas(img);
    TGraph2 gr(&canvas);
    gr.GPenSet(0xFF000000u, 0, 1);
    // Three full-width characters 5 units wide and 6 high from (5, 5): the
    // box is x 50..200, y 90..150 on screen.
    ASSERT_EQ(gr.GLAText3(5, 5, 30, 5, 6, 5, 0, 0, u"ＭＳ ゴシック", u"日本語"), 0);
    canvas.EndScene();
  }
  const Ink ink = CountInk(img, 50, 90, 200, 150, 1);
  EXPECT_GT(ink.inside, 800);
  EXPECT_EQ(ink.outside, 0);
  // Every character leaves ink in its own third.
  for (int i = 0; i < 3; ++i) EXPECT_GT(CountInk(img, 50 + 50 * i, 90, 100 + 50 * i, 150, 0).inside, 150) << i;
}

TEST_F(TextPaintView, TurnedAndVerticalTextStaysInItsBox) {
  {
    qm::TQtCanvas canvas(img);
    TGraph2 gr(&canvas);
    gr.GPenSet(0xFF000000u, 0, 1);
    // Up the page from (20, 2): two characters 4 high and 6 wide; the box
    // reaches from x 16 to 20 and y 2 to 14, on screen 160..200, 60..180.
    ASSERT_EQ(gr.GLAText3(20, 2, 20, 30, 4, 6, 0, 0, u"ＭＳ 明朝", u"漢字"), 0);
    // Vertical writing along the x axis from (25, 5): each character's 6 × 4
    // box turns a quarter about its centre (28, 7) and (34, 7), so the ink
    // lies within x 26..36, y 4..10; on screen 260..360, 100..160.
    ASSERT_EQ(gr.GLAText3(25, 5, 39, 5, 4, 6, 0, 0, u"@ＭＳ ゴシック", u"漢字"), 0);
    canvas.EndScene();
  }
  EXPECT_GT(CountInk(img, 160, 60, 200, 180, 1).inside, 300);
  EXPECT_GT(CountInk(img, 260, 100, 360, 160, 1).inside, 300);
  const Ink left = CountInk(img, 0, 0, 230, 200, 0), right = CountInk(img, 230, 0, 400, 200, 0);
  EXPECT_EQ(left.inside - CountInk(img, 160, 60, 200, 180, 1).inside, 0);
  EXPECT_EQ(right.inside - CountInk(img, 260, 100, 360, 160, 1).inside, 0);
}

// The ink's bounding box and amount of an image.
struct InkBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  long darkness = 0;
};

InkBox InkOf(const QImage& img) {
  InkBox b;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      const int d = 255 - qGray(img.pixel(x, y));
      if (d < 64) continue;
      b.darkness += d;
      b.left = std::min(b.left, x);
      b.top = std::min(b.top, y);
      b.right = std::max(b.right, x);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

// FillGlyph's quick ways paint what FillText paints: the same ink in the same
// place, under plain, stretched and turned matrices.
TEST(TextPaint, GlyphFillMatchesTextFill) {
  struct Case {
    const char* what;
    const char16_t* text;
    uint32_t style;
    TMatrix matrix;
  } cases[] = {
      {"plain", u"漢", 0, TMatrix{}},
      {"stretched", u"A", 0, TMatrix::Scaling(0.6, 1)},
      {"turned", u"字", 0, TMatrix::Translation(-60, -60) * TMatrix::Rotation(-0.5) * TMatrix::Translation(60, 60)},
      {"mirrored", u"あ", 0, TMatrix::Translation(0, -60) * TMatrix::Scaling(1, -1) * TMatrix::Translation(0, 100)},
      {"bold", u"漢", qm::kFontBold, TMatrix{}},
      {"not one character", u"AB", 0, TMatrix{}},
  };
  for (const Case& c : cases) {
    QImage a(160, 160, QImage::Format_ARGB32), b(160, 160, QImage::Format_ARGB32);
    for (QImage* img : {&a, &b}) {
      img->fill(Qt::white);
      qm::TQtCanvas canvas(*img);
      canvas.SetFillColor(0xFF000000u);
      canvas.SetFont(qm::TFontSpec{u"IPAGothic", 37.5, c.style});
      canvas.SetMatrix(c.matrix);
      const TRectF r{40, 30, 120, 110};
      if (img == &a) {
        canvas.FillGlyph(r, c.text);
      } else {
        canvas.FillText(r, c.text, false, 1.0, qm::TTextAlign::Leading, qm::TTextAlign::Leading);
      }
      canvas.EndScene();
    }
    const InkBox ia = InkOf(a), ib = InkOf(b);
    ASSERT_GT(ib.darkness, 0) << c.what;
    EXPECT_NEAR(ia.left, ib.left, 1) << c.what;
    EXPECT_NEAR(ia.top, ib.top, 1) << c.what;
    EXPECT_NEAR(ia.right, ib.right, 1) << c.what;
    EXPECT_NEAR(ia.bottom, ib.bottom, 1) << c.what;
    EXPECT_NEAR(static_cast<double>(ia.darkness) / ib.darkness, 1.0, 0.05) << c.what;
  }
}

// Drawing texts in between must not disturb the pen and fill of later shapes.
TEST(TextPaint, GlyphsLeaveStrokeAndFillAlone) {
  QImage img(100, 100, QImage::Format_ARGB32);
  img.fill(Qt::white);
  {
    qm::TQtCanvas canvas(img);
    canvas.SetAntialiasing(false);
    canvas.SetStroke(TStrokeStyle{0xFFFF0000u, 1.0f});
    canvas.SetFillColor(0xFF0000FFu);
    canvas.SetFont(qm::TFontSpec{u"IPAGothic", 20, 0});
    canvas.FillGlyph(TRectF{0, 0, 40, 40}, u"漢");
    canvas.SetMatrix(TMatrix::Rotation(0.3));
    canvas.FillGlyph(TRectF{40, 0, 80, 40}, u"字");
    canvas.SetMatrix(TMatrix{});
    canvas.DrawLine(10.5, 80.5, 90.5, 80.5);
    canvas.FillRect(TRectF{10, 90, 20, 98});
    canvas.EndScene();
  }
  EXPECT_EQ(img.pixel(50, 80), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(15, 94), qRgb(0, 0, 255));
}

}  // namespace
