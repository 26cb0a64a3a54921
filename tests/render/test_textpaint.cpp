// Texts painted with the installed faces.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QString>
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

}  // namespace
