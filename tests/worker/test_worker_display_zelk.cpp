// The worker's Zelk display: the loader, the white page with its paper
// outline, and a drawing of every kind written by the Zelk writer, read
// back and painted (saved as a PNG in the build folder), and every prefix
// of that file shown without harm.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "formats/ZelkUnit.h"
#include "render/GraUnit.h"
#include "render/RecordCanvas.h"
#include "tests/PrefixLengths.h"
#include "tests/render/ZelkDrawingUtil.h"
#include "tests/render/image_fixtures.h"
#include "tests/worker/DisplayTestUtil.h"
#include "tests/worker/WorkerTestUtil.h"
#include "worker/ImageCanvas.h"

using namespace qm;
using zd::Attr;

namespace {

namespace fs = std::filesystem;
constexpr double kPi = std::numbers::pi;

using wt::QtView;
using wt::RecordView;

// Screen colours of the worker's mode (pen numbers) and the fills' own.
constexpr uint32_t kBlue = 0xFF0000FFu, kGreen = 0xFF00AA37u, kMagenta = 0xFFFF00FFu;
constexpr uint32_t kGradLeft = 0xFFFF0000u, kGradRight = 0xFF0000FFu, kDots = 0xFF00AA00u;

// A drawing of every kind the display must show, on the A3 landscape paper.
void Sample(TZelkData& z) {
  z.Title = u"見本 sample";
  z.prnstl.ltype[1].kind = 1;  // 2, 2
  z.prnstl.ltype[3].kind = 3;  // 12, 1, 1, 1
  z.txtstl[0].font = u"ＭＳ ゴシック";
  z.txtstl[0].hight = 12;
  z.txtstl[0].width = 12;
  zd::Line(z, Attr(0, 0, 6, 1), 20, 280, 200, 280);
  zd::Line(z, Attr(0, 0, 6, 3), 20, 265, 200, 265);
  zd::Add(z, kZelkCircle, z.cr, z.crN, zd::Circle(Attr(0, 0, 3, 0), 60, 200, 25, 0, 0));
  zd::Add(z, kZelkEllipse, z.ep, z.epN, zd::Ellipse(Attr(0, 0, 5, 0), 150, 200, 35, 15, 0, kPi, 0.3));
  zd::Add(z, kZelkBezier, z.bz, z.bzN,
          zd::Curve(Attr(0, 0, 1, 0), {{220, 170}, {260, 240}, {300, 150}, {340, 220}}));
  zd::Text(z, Attr(0, 0, 6, 0), 230, 270, 0, u"図面 Zelk");
  zd::Text(z, Attr(0, 0, 6, 0), 230, 120, 40, u"no such style");

  TZelkObjectPolygonGrad gp;
  gp.pg = zd::Polygon(Attr(0, 0, 1, 0), 0, {{20, 20}, {140, 20}, {140, 80}, {20, 80}});
  gp.e.typ = 0;
  gp.e.col = {0x000000FFu, 0x00FF0000u};  // red to blue
  gp.e.pos = {TDPoint{20, 50}, TDPoint{140, 50}};
  zd::Add(z, kZelkPolygonGrad, z.pgg, z.pggN, gp);

  zd::Add(z, kZelkPolygon, z.pg, z.pgN,
          zd::Polygon(Attr(0, 0, 1, 0), 0x0000AA00u, {{160, 20}, {260, 20}, {260, 80}, {160, 80}}, 3));

  TZelkObjectBitmap b;
  b.obj = zd::Head(Attr(0, 0, 1, 0));
  b.typ = 2;
  b.bmp = qmtest::Encode(qmtest::QuadImage(16, 8), "PNG");
  b.byt = static_cast<int32_t>(b.bmp.size());
  b.pos = {TDPoint{280, 20}, TDPoint{400, 20}, TDPoint{400, 80}, TDPoint{280, 80}};
  zd::Add(z, kZelkBitmap, z.bm, z.bmN, b);

  TZelkObjectSymbol s;
  s.obj = zd::Head(Attr(0, 0, 7, 0));
  s.pos = {370, 150};
  s.style = 4;  // a filled disc
  s.param = {20, 0};
  zd::Add(z, kZelkSymbol, z.sy, z.syN, s);
}

class WorkerZelkDisplay : public wt::DisplayTest {
 protected:
  std::u16string Write(TZelkData& z, const std::string& name = "d.zlk") {
    EXPECT_TRUE(z.FileOut(dir.u16(name)));
    return dir.u16(name);
  }
};

TEST_F(WorkerZelkDisplay, LoaderTakesTitleAndPaper) {
  RecordView view;
  auto f = Form(view);
  struct Case {
    uint8_t lout;
    std::array<double, 4> size;
    double papx, papy;
  } cases[] = {{0, {0, 0, 420, 297}, 420, 297}, {1, {0, 0, 420, 297}, 297, 420}, {0, {10, 300, 5, 0}, 5, 300}};
  for (const Case& c : cases) {
    TZelkData z;
    z.Title = u"題名";
    z.psz.lout = c.lout;
    z.psz.size = c.size;
    ASSERT_TRUE(f->proc1(Write(z)));
    EXPECT_EQ(gZumenTitle, u"題名");
    EXPECT_EQ(gZumenPath, dir.u16("d.zlk"));
    EXPECT_EQ(f->papx, c.papx);
    EXPECT_EQ(f->papy, c.papy);
    EXPECT_EQ(gExtMinX, 0);
    EXPECT_EQ(gExtMinY, 0);
    EXPECT_EQ(gExtMaxX, c.papx);
    EXPECT_EQ(gExtMaxY, c.papy);
  }
  wt::WriteBytes(dir.str("j.zlk"), "not a drawing");
  f->papx = 1;
  EXPECT_FALSE(f->proc1(dir.u16("j.zlk")));
  EXPECT_EQ(f->papx, 1);
  f->FormClose();
}

TEST_F(WorkerZelkDisplay, EmptyDrawingOnlySizesTheBitmap) {
  RecordView view;
  auto f = Form(view);
  TZelkData z;
  ASSERT_TRUE(f->proc1(Write(z)));
  f->dispSub(1, 400, 300);
  ASSERT_EQ(view.sizes.size(), 1u);
  EXPECT_EQ(view.sizes[0], std::make_pair(400, 300));
  EXPECT_TRUE(view.canvas->calls.empty());
  EXPECT_EQ(gGraph, nullptr);
  f->FormClose();
}

TEST_F(WorkerZelkDisplay, WhitePageAndBlueDashedPaperWhateverTheBackground) {
  RecordView view;
  auto f = Form(view);
  gJwAttr->SetBackColor(1);
  TZelkData z;
  zd::Line(z, Attr(0, 0, 1, 0), 10, 10, 100, 100);
  ASSERT_TRUE(f->proc1(Write(z)));
  f->dispSub(1, 882, 624);
  EXPECT_DOUBLE_EQ(gViewScale, 2.0);
  ASSERT_NE(gGraph, nullptr);
  const auto& calls = view.canvas->calls;
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0].op, "begin");
  EXPECT_EQ(calls[1].op, "clear");
  EXPECT_EQ(calls[1].color, 0xFFFFFFFFu);
  EXPECT_EQ(calls[2].Str(), "rect 21 609 861 15");
  EXPECT_EQ(calls[2].stroke.color, 0xFF0000FFu);
  EXPECT_EQ(calls[2].stroke.dash, TDashKind::Dash);
  EXPECT_EQ(calls.back().op, "end");
  // Another display frees the renderer it made before.
  f->dispSub(1, 441, 312);
  EXPECT_NE(gGraph, nullptr);
  f->FormClose();
  EXPECT_EQ(gGraph, nullptr);
}

// Share of the pixels of a screen rectangle that are exactly c.
double Share(const QImage& img, int x0, int y0, int x1, int y1, uint32_t c) {
  int n = 0, hit = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n)
      if (img.pixel(x, y) == c) ++hit;
  return n ? double(hit) / n : 0;
}

TEST_F(WorkerZelkDisplay, EveryKindPaintedFromAWrittenFile) {
  InstallImageCodec();
  TZelkData src;
  Sample(src);
  const std::u16string file = Write(src);
  QtView view;
  auto f = Form(view);
  qmtest::ScratchDir cwd;
  {
    qmtest::CurrentDir in(cwd.path);
    ASSERT_TRUE(f->proc1(file));
    f->dispSub(1, 882, 624);
  }
  EXPECT_TRUE(qmtest::FolderEmpty(cwd.path)) << "nothing written into the current folder";
  const QImage img = view.image.convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(img.size(), QSize(882, 624));
  img.save(QString::fromStdString(std::string(QM_BUILD_DIR) + "/zelk_display.png"));
  ASSERT_DOUBLE_EQ(gViewScale, 2.0);
  // World (x, y) on screen: ((x + 10.5) * 2, 624 - (y + 7.5) * 2).
  auto px = [&](double x, double y) {
    return img.pixel(static_cast<int>((x + 10.5) * 2), static_cast<int>(624 - (y + 7.5) * 2));
  };
  // Background inside and outside the paper.
  EXPECT_EQ(px(200, 130), 0xFFFFFFFFu);
  EXPECT_EQ(px(-5, -5), 0xFFFFFFFFu);
  // Gradient: red at its left end, blue at its right, a mix between.
  const QColor l = QColor::fromRgba(px(21, 50)), r = QColor::fromRgba(px(139, 50)), m = QColor::fromRgba(px(80, 50));
  EXPECT_GT(l.red(), 240);
  EXPECT_LT(l.blue(), 15);
  EXPECT_GT(r.blue(), 240);
  EXPECT_LT(r.red(), 15);
  EXPECT_NEAR(m.red(), 128, 12);
  EXPECT_NEAR(m.blue(), 128, 12);
  EXPECT_EQ(QColor::fromRgba(px(21, 50)).rgba(), QColor::fromRgba(px(21, 70)).rgba()) << "no change upwards";
  // Dot pattern 3: two dots in every 4 x 4 pixels, the rest white.
  const int x0 = 2 * (170 + 10.5), x1 = 2 * (250 + 10.5), y0 = 624 - 2 * (70 + 7.5), y1 = 624 - 2 * (30 + 7.5);
  EXPECT_NEAR(Share(img, x0, y0, x1, y1, kDots), 2.0 / 16, 0.005);
  EXPECT_NEAR(Share(img, x0, y0, x1, y1, 0xFFFFFFFFu), 14.0 / 16, 0.005);
  // The bitmap's quadrants in place, upright.
  EXPECT_EQ(px(300, 70), qmtest::kQuadTL);
  EXPECT_EQ(px(380, 70), qmtest::kQuadTR);
  EXPECT_EQ(px(300, 30), qmtest::kQuadBL);
  EXPECT_EQ(px(380, 30), qmtest::kQuadBR);
  // The symbol: a magenta disc of radius 10 at (370, 150).
  EXPECT_EQ(px(370, 150), kMagenta);
  EXPECT_EQ(px(376, 150), kMagenta);
  EXPECT_EQ(px(370, 163), 0xFFFFFFFFu);
  // Circle outline in pen 3, ellipse arc in pen 5, Bezier in pen 1.
  // Outlines are smoothed: a pixel near them is their colour laid over
  // white with some coverage.
  auto near = [&](double x, double y, uint32_t c) {
    const QColor want = QColor::fromRgba(c);
    const int w[3] = {want.red(), want.green(), want.blue()};
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const QColor got = QColor::fromRgba(img.pixel(int((x + 10.5) * 2) + dx, int(624 - (y + 7.5) * 2) + dy));
        const int g[3] = {got.red(), got.green(), got.blue()};
        double t = 0;
        for (int k = 0; k < 3; ++k)
          if (255 - w[k] > 50) t = std::max(t, double(255 - g[k]) / (255 - w[k]));
        bool fits = t > 0.3;
        for (int k = 0; k < 3; ++k) fits = fits && std::abs(g[k] - (255 - t * (255 - w[k]))) < 40;
        if (fits) return true;
      }
    return false;
  };
  EXPECT_TRUE(near(35, 200, kGreen)) << "circle, left";
  EXPECT_TRUE(near(60, 225, kGreen)) << "circle, top";
  EXPECT_EQ(px(60, 200), 0xFFFFFFFFu) << "the circle is not filled";
  EXPECT_TRUE(near(150 + 35 * std::cos(0.3), 200 + 35 * std::sin(0.3), 0xFFC000C0u)) << "ellipse arc start";
  EXPECT_FALSE(near(150 - 35 * std::cos(0.3), 200 - 35 * std::sin(0.3) - 8, 0xFFC000C0u)) << "no lower half";
  EXPECT_TRUE(near(220, 170, 0xFF009595u)) << "Bezier start";
  EXPECT_TRUE(near(340, 220, 0xFF009595u)) << "Bezier end";
  // Lines: dashed (2, 2), so about half the columns along it are blue.
  auto blueColumns = [&](double y) {
    int hit = 0, n = 0;
    for (double x = 30; x < 190; x += 0.5, ++n) {
      bool any = false;
      for (int dy = -1; dy <= 1; ++dy) {
        const QColor c = QColor::fromRgba(img.pixel(int((x + 10.5) * 2), int(624 - (y + 7.5) * 2) + dy));
        any = any || (c.blue() > 200 && c.red() < 160);
      }
      hit += any;
    }
    return double(hit) / n;
  };
  EXPECT_NEAR(blueColumns(280), 0.5, 0.15);
  EXPECT_NEAR(blueColumns(265), 12.0 / 15, 0.15);
  // Texts: something dark where the first text stands, nothing where the
  // one of no style would.
  EXPECT_GT(1 - Share(img, int(2 * (230 + 10.5)), int(624 - 2 * (282 + 7.5)), int(2 * (300 + 10.5)),
                      int(624 - 2 * (270 + 7.5)), 0xFFFFFFFFu),
            0.05);
  EXPECT_EQ(Share(img, int(2 * (230 + 10.5)), int(624 - 2 * (132 + 7.5)), int(2 * (330 + 10.5)),
                  int(624 - 2 * (120 + 7.5)), 0xFFFFFFFFu),
            1.0);
  f->FormClose();
}

TEST_F(WorkerZelkDisplay, EveryPrefixOfTheFileLoadsAndShows) {
  InstallImageCodec();
  TZelkData src;
  Sample(src);
  const std::string whole = (Write(src), wt::ReadBytes(dir.str("d.zlk")));
  ASSERT_GT(whole.size(), 1000u);
  QtView view;
  auto f = Form(view);
  qmtest::ScratchDir cwd;
  qmtest::CurrentDir in(cwd.path);
  // Cuts around each chunk's header, data and end.
  std::vector<size_t> bounds;
  for (size_t p = 0; p + 8 <= whole.size();) {
    int32_t size = 0;
    std::memcpy(&size, whole.data() + p + 4, 4);
    bounds.push_back(p);
    bounds.push_back(p + 8);
    if (size < 0 || static_cast<size_t>(size) > whole.size() - p - 8) break;
    p += 8 + static_cast<size_t>(size);
    bounds.push_back(p);
  }
  ASSERT_EQ(bounds.back(), whole.size());
  const std::vector<size_t> lengths = qmtest::PrefixLengths(whole.size(), bounds);
  int loaded = 0;
  for (size_t n : lengths) {
    if (n == whole.size()) break;
    // Removed, not truncated: truncating waits for the last copy's write-back.
    fs::remove(dir.str("p.zlk"));
    wt::WriteBytes(dir.str("p.zlk"), whole.substr(0, n));
    if (f->proc1(dir.u16("p.zlk"))) ++loaded;
    f->dispSub(1, 60, 40);
  }
  EXPECT_LT(loaded, static_cast<int>(lengths.size()) - 1);
  EXPECT_GT(loaded, 0);
  EXPECT_TRUE(qmtest::FolderEmpty(cwd.path));
  f->FormClose();
}

}  // namespace
