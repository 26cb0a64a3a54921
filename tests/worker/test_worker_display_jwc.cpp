// The worker form's display of JWC drawings and JWK symbol files: the two
// loaders on files written by the project's own writers, the paper sizes,
// the colour and line-type resets, pixels of what is shown, and every
// prefix of a written file loaded and shown without harm.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <set>

#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "formats/JwcUnit.h"
#include "formats/JwcUnitIO.h"
#include "formats/JwkUnit.h"
#include "render/GraUnit2.h"
#include "render/RecordCanvas.h"
#include "tests/worker/DisplayTestUtil.h"
#include "tests/worker/WorkerTestUtil.h"
#include "worker/ImageCanvas.h"

using namespace qm;

namespace {

using wt::QtView;
using wt::RecordView;

// Group 0, layer 5 of the drawing below is hidden.
constexpr int kHiddenLayer = 5;

// A drawing on A3 paper (420 x 297): lines of three line types and colours,
// a line on a hidden layer, a circle, an ellipse, an arc, texts of three
// text types (one vertical), a point and a virtual point.
void Drawing(TJwcData& d, int32_t psize = 3) {
  d.DataDefaultSet();
  d.Enthd.psize = psize;
  // Builder coordinates are millimetres on the paper.
  d.Enthd.dataUnit = jwcio::JwcDataUnit(psize, d.Enthd.drawWidth);
  d.Enthd.comment1 = u"図面";
  d.EntLay[kHiddenLayer].dispF = 0;
  d.AddEntLine(0, 0, 1, 1, 0, 20, 50, 200, 50);    // solid, pen 1
  d.AddEntLine(0, 1, 2, 3, 0, 20, 80, 200, 80);    // dashed, pen 2
  d.AddEntLine(0, 2, 5, 6, 0, 20, 110, 200, 110);  // chain, pen 5
  d.AddEntLine(0, kHiddenLayer, 1, 1, 0, 20, 140, 200, 140);
  d.AddEntArc(0, 0, 3, 1, 0, 300, 200, 40, 1, 0, 0, 0);      // circle, pen 3
  d.AddEntArc(0, 0, 4, 1, 0, 300, 80, 40, 0.5, 0, 360, 0);   // ellipse, pen 4
  d.AddEntArc(0, 0, 6, 1, 0, 380, 260, 20, 1, 0, 90, 0);     // quarter arc, pen 6
  d.AddEntMoji(0, 0, 2, 0, 30, 200, 60, 200, u"AAAA");        // 2.5 high
  d.AddEntMoji(0, 0, 8, 0, 30, 230, 90, 230, u"AAAA");        // 8 high
  d.AddEntMoji(0, 0, 5, 4, 150, 260, 150, 200, u"縦書");      // vertical
  d.AddEntTen(0, 0, 4, 0, 100, 170);
  d.AddEntVten(0, 0, 200, 170);
  d.AddEntPost();
}

// A symbol stored at scale 10: a line, a circle, a text and a point.
void Symbol(TJwkData& d) {
  d.DataDefaultSet();
  d.Enthd.scale = 10;
  d.AddEntLine(0, 0, 1, 1, 0, 100, 100, 900, 100);
  d.AddEntArc(0, 0, 3, 1, 0, 500, 500, 200, 1, 0, 0, 0);
  d.AddEntMoji(0, 0, 5, 0, 100, 800, 400, 800, u"AB");
  d.AddEntTen(0, 0, 4, 0, 800, 800);
  d.AddEntPost();
}

// Whether p is colour c laid over white with a coverage of at least 35 %
// (edges of thin lines are blended).
bool Covers(QRgb p, QRgb c) {
  const int pc[3] = {qRed(p), qGreen(p), qBlue(p)}, cc[3] = {qRed(c), qGreen(c), qBlue(c)};
  int k = 0;
  for (int i = 1; i < 3; ++i)
    if (255 - cc[i] > 255 - cc[k]) k = i;
  if (255 - cc[k] < 32) return false;
  const double alpha = (255.0 - pc[k]) / (255.0 - cc[k]);
  if (alpha < 0.35) return false;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(pc[i] - (255 * (1 - alpha) + cc[i] * alpha)) > 24) return false;
  return true;
}

// Whether a pixel within r of (x, y) shows colour c.
bool InkOf(const QImage& img, double x, double y, QRgb c, int r = 2) {
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
      if (px >= 0 && py >= 0 && px < img.width() && py < img.height() && Covers(img.pixel(px, py), c)) return true;
    }
  return false;
}
bool Blank(const QImage& img, double x, double y, int r = 2) {
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if (img.pixel(static_cast<int>(std::lround(x)) + dx, static_cast<int>(std::lround(y)) + dy) != 0xFFFFFFFFu)
        return false;
  return true;
}

class WorkerDisplayJwc : public wt::DisplayTest {
 protected:
  std::u16string WriteDrawing(const std::string& name, int32_t psize = 3) {
    TJwcData d;
    Drawing(d, psize);
    EXPECT_TRUE(d.FileOut(dir.u16(name)));
    return dir.u16(name);
  }
  std::u16string WriteSymbol(const std::string& name) {
    TJwkData d;
    Symbol(d);
    EXPECT_TRUE(d.FileOut(dir.u16(name)));
    return dir.u16(name);
  }
};

TEST_F(WorkerDisplayJwc, DrawingsAreReadAndFittedToTheirPaper) {
  struct Case {
    int32_t psize;
    double x, y;
  };
  const Case cases[] = {{3, 420, 297},  {6, 1189, 841},   {0, 1189, 841},    {1, 841, 594},
                        {8, 1682, 1189}, {14, 100000, 70732}, {-1, 1189, 841}, {15, 1189, 841}};
  RecordView view;
  auto f = Form(view);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.psize);
    const std::u16string fn = WriteDrawing("p" + std::to_string(c.psize) + ".jwc", c.psize);
    ASSERT_TRUE(f->proc4(fn));
    EXPECT_EQ(gZumenPath, fn);
    EXPECT_EQ(gZumenTitle, u"図面");
    EXPECT_EQ(f->papx, c.x);
    EXPECT_EQ(f->papy, c.y);
    EXPECT_EQ(f->JWC->Enthd.lineCount, 4);
    f->dispSub(4, 1000, 800);
    EXPECT_NEAR(gViewScale, std::min(1000 / (c.x * 1.05), 800 / (c.y * 1.05)), 1e-12);
    EXPECT_NEAR(gViewMinX + gViewMaxX, c.x, 1e-9);
    // The paper's outline first, in blue dashes.
    const auto& calls = view.canvas->calls;
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[2].op, "rect");
    EXPECT_EQ(calls[2].stroke.color, 0xFF0000FFu);
    EXPECT_EQ(calls[2].stroke.dash, TDashKind::Dash);
    EXPECT_EQ(calls.back().op, "end");
  }
  f->FormClose();
}

TEST_F(WorkerDisplayJwc, LoadersRefuseOtherFilesAndLeaveTheModelsAlone) {
  const std::u16string jwc = WriteDrawing("a.jwc"), jwk = WriteSymbol("a.jwk");
  wt::WriteBytes(dir.str("bad.jwc"), "jw_cad(c)nothing at all");
  RecordView view;
  auto f = Form(view);
  ASSERT_TRUE(f->proc4(jwc));
  for (const std::u16string& fn : {jwk, dir.u16("bad.jwc"), dir.u16("missing.jwc")}) EXPECT_FALSE(f->proc4(fn));
  for (const std::u16string& fn : {jwc, dir.u16("bad.jwc"), dir.u16("missing.jwk")}) EXPECT_FALSE(f->proc5(fn));
  EXPECT_EQ(f->JWC->Enthd.lineCount, 4);  // a failed check changes nothing
  ASSERT_TRUE(f->proc5(jwk));
  EXPECT_EQ(f->JWC->Enthd.lineCount, 0);  // loading empties every model
  EXPECT_EQ(f->JWK->Enthd.lineCount, 1);
  EXPECT_EQ(gZumenPath, jwk);
  ASSERT_TRUE(f->proc4(jwc));
  EXPECT_EQ(f->JWK->Enthd.lineCount, 0);
  f->FormClose();
}

TEST_F(WorkerDisplayJwc, BothLoadersResetColoursAndLineTypesOnlyWhenAsked) {
  const std::u16string jwc = WriteDrawing("a.jwc"), jwk = WriteSymbol("a.jwk");
  struct Case {
    int colorReset, ltypeReset;
  };
  for (bool symbol : {false, true})
    for (const Case& c : {Case{1, 1}, Case{0, 0}, Case{0, 1}, Case{1, 0}}) {
      SCOPED_TRACE(std::to_string(symbol) + " " + std::to_string(c.colorReset * 10 + c.ltypeReset));
      RecordView view;
      auto f = Form(view);
      const uint32_t defColour = gJwAttr->GetAttrColcol(1);
      const int32_t defSeg = gJwAttr->GetAttrTypseg(2);
      ASSERT_NE(defSeg, 0);
      gJwAttr->SetAttrCol(1, 0xFF123456u);
      gJwAttr->SetAttrTypseg(2, 0);
      gJwcColorReset = c.colorReset;
      gJwcLtypeReset = c.ltypeReset;
      gJwsColorReset = gJwsLtypeReset = 1;  // the JWS switches play no part
      ASSERT_TRUE(symbol ? f->proc5(jwk) : f->proc4(jwc));
      EXPECT_EQ(gJwAttr->GetAttrColcol(1), c.colorReset ? defColour : 0xFF123456u);
      EXPECT_EQ(gJwAttr->GetAttrTypseg(2), c.ltypeReset ? defSeg : 0);
      f->FormClose();
    }
}

TEST_F(WorkerDisplayJwc, SymbolsAreFittedToTheirExtentsWithoutPaper) {
  RecordView view;
  auto f = Form(view);
  ASSERT_TRUE(f->proc5(WriteSymbol("s.jwk")));
  // Extents seeded with the origin; the circle reaches 70 at most.
  EXPECT_DOUBLE_EQ(f->papx, 90);
  EXPECT_DOUBLE_EQ(f->papy, 80);
  EXPECT_EQ(gJwAttr->GetAttrLayerState(0x37), 1);
  gJwAttr->SetDispKijun(0);
  f->dispSub(5, 945, 840);
  EXPECT_NEAR(gViewScale, 10, 1e-12);
  EXPECT_TRUE(view.canvas->Ops("rect").empty());
  const auto lines = view.canvas->Ops("line");
  ASSERT_EQ(lines.size(), 1u);
  // (10, 10) to (90, 10) in a window from (-2.25, -2).
  EXPECT_EQ(lines[0], "line 122.5 720 922.5 720");
  f->FormClose();
}

// Unlike JWW and JWS, an empty JWC or JWK model is still shown: the
// drawing's paper outline, the symbol's cleared bitmap.
TEST_F(WorkerDisplayJwc, EmptyModelsAreShown) {
  struct Case {
    int type;
    size_t rects;
  };
  for (const Case& c : {Case{4, 1}, Case{5, 0}}) {
    SCOPED_TRACE(c.type);
    RecordView view;
    auto f = Form(view);
    gJwAttr->SetDispKijun(0);
    f->papx = 420, f->papy = 297;
    gExtMinX = gExtMinY = 0;
    gExtMaxX = gExtMaxY = 10;
    f->dispSub(c.type, 400, 300);
    ASSERT_NE(view.canvas, nullptr);
    EXPECT_EQ(view.canvas->Ops("clear").size(), 1u);
    EXPECT_EQ(view.canvas->Ops("rect").size(), c.rects);
    EXPECT_EQ(view.canvas->calls.size(), 3 + c.rects);  // begin, clear, (outline,) end
    EXPECT_NE(gGraph2, nullptr);
    f->FormClose();
  }
}

// The drawing on the worker's own bitmap: four pixels a millimetre.
TEST_F(WorkerDisplayJwc, PixelsOfADrawing) {
  const std::u16string fn = WriteDrawing("a.jwc");
  QtView view;
  auto f = Form(view);
  ASSERT_TRUE(f->proc4(fn));
  gJwAttr->SetDisplayMode(true);
  // 420 x 297 with its margin is 441 x 311.85: 1764 x 1400 gives 4 pixels a unit.
  f->dispSub(4, 1764, 1400);
  ASSERT_NEAR(gViewScale, 4, 1e-12);
  const QImage& img = view.image;
  ASSERT_EQ(img.width(), 1764);
  ASSERT_EQ(img.height(), 1400);
  auto sx = [](double x) { return (x - gViewMinX) * 4; };
  auto sy = [](double y) { return 1400 - (y - gViewMinY) * 4; };
  const TgraAttribute& a = *gJwAttr;
  auto pen = [&](int n) { return static_cast<QRgb>(a.GetAttrColcol(n)); };

  // Share of inked pixel columns along a horizontal run of the drawing.
  auto inked = [&](double y, double x0, double x1) {
    int n = 0, all = 0;
    for (int x = static_cast<int>(sx(x0)); x < sx(x1); ++x, ++all) {
      bool any = false;
      for (int dy = -1; dy <= 1; ++dy) any |= img.pixel(x, static_cast<int>(std::lround(sy(y))) + dy) != 0xFFFFFFFFu;
      n += any;
    }
    return static_cast<double>(n) / all;
  };

  struct Probe {
    const char* what;
    double x, y;
    int pen;  // 0: nothing drawn here
  };
  const Probe probes[] = {
      {"solid line", 110, 50, 1},         {"dashed line, within a dash", 20 + 3 * 2.88, 80, 2},        {"chain line", 60, 110, 5},
      {"hidden layer", 110, 140, 0},      {"circle, right", 340, 200, 3},    {"circle, top", 300, 240, 3},
      {"circle's centre", 300, 200, 0},   {"ellipse, right", 340, 80, 4},    {"ellipse, top", 300, 100, 4},
      {"above the ellipse", 300, 115, 0}, {"arc at 45 degrees", 380 + 20 / std::sqrt(2.0), 260 + 20 / std::sqrt(2.0), 6},
      {"arc's missing part", 360, 260, 0}, {"point", 100, 170, 4},          {"virtual point's ring", 200.75, 170, 2},
      {"virtual point's centre", 200, 170, 0},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    if (p.pen)
      EXPECT_TRUE(InkOf(img, sx(p.x), sy(p.y), pen(p.pen)));
    else
      EXPECT_TRUE(Blank(img, sx(p.x), sy(p.y), 1));
  }
  EXPECT_GT(inked(50, 25, 195), 0.95);  // solid
  const double dashed = inked(80, 25, 195);
  EXPECT_GT(dashed, 0.3);
  EXPECT_LT(dashed, 0.8);
  // Blue dashes of the paper's outline along its left edge.
  EXPECT_TRUE(InkOf(img, sx(0), sy(150), 0xFF0000FFu, 8));

  // Texts: ink rows of the 2.5- and 8-high texts, and the vertical one.
  auto rows = [&](double x0, double x1, double y0, double y1) {
    int n = 0;
    for (int y = static_cast<int>(sy(y1)); y <= static_cast<int>(sy(y0)); ++y) {
      bool any = false;
      for (int x = static_cast<int>(sx(x0)); x <= static_cast<int>(sx(x1)) && !any; ++x) any = img.pixel(x, y) != 0xFFFFFFFFu;
      n += any;
    }
    return n;
  };
  const int small = rows(30, 60, 199, 210), large = rows(30, 90, 229, 245);
  // Capitals take about three quarters of the height: 10 and 32 pixels.
  EXPECT_GT(small, 0.5 * 10);
  EXPECT_LE(small, 10);
  EXPECT_GT(large, 0.6 * 32);
  EXPECT_LE(large, 32);
  EXPECT_GT(rows(140, 160, 195, 262), 30);  // the vertical text runs down from 260
  // Texts in their type's pen.
  EXPECT_TRUE(InkOf(img, sx(40), sy(233), pen(f->JWC->EntMjtp[8].penNo), 12));
  f->FormClose();
}

TEST_F(WorkerDisplayJwc, PixelsOfASymbolAndItsReferenceMark) {
  const std::u16string fn = WriteSymbol("s.jwk");
  for (int kijun : {1, 0}) {
    SCOPED_TRACE(kijun);
    QtView view;
    auto f = Form(view);
    ASSERT_TRUE(f->proc5(fn));
    gJwAttr->SetDispKijun(kijun);
    f->dispSub(5, 945, 840);  // 10 pixels a unit
    const QImage& img = view.image;
    auto sx = [](double x) { return (x - gViewMinX) * 10; };
    auto sy = [](double y) { return 840 - (y - gViewMinY) * 10; };
    auto pen = [&](int n) { return static_cast<QRgb>(gJwAttr->GetAttrColcol(n)); };
    EXPECT_TRUE(InkOf(img, sx(50), sy(10), pen(1)));   // the line, at a tenth of its stored place
    EXPECT_TRUE(InkOf(img, sx(70), sy(50), pen(3)));   // the circle
    EXPECT_TRUE(Blank(img, sx(50), sy(50)));
    EXPECT_TRUE(InkOf(img, sx(80), sy(80), pen(4)));   // the point
    // The red ring 5 pixels around the origin.
    EXPECT_EQ(InkOf(img, sx(0) + 5, sy(0), 0xFFFF0000u, 1), kijun == 1);
    f->FormClose();
  }
}

// Every prefix of a written file: the loader fails or succeeds, and what is
// then shown is part of what the whole file shows (a failed read shows what
// it read, or nothing).
TEST_F(WorkerDisplayJwc, EveryPrefixLoadsAndDisplaysWithoutHarm) {
  struct Case {
    const char* what;
    int type;
  };
  for (const Case& c : {Case{"drawing", 4}, Case{"symbol", 5}}) {
    SCOPED_TRACE(c.what);
    const std::u16string whole = c.type == 4 ? WriteDrawing("w.jwc") : WriteSymbol("w.jwk");
    const std::string bytes = wt::ReadBytes(qm::ToNative(whole));
    ASSERT_GT(bytes.size(), 400u);
    RecordView view;
    auto f = Form(view);
    auto load = [&](const std::u16string& fn) { return c.type == 4 ? f->proc4(fn) : f->proc5(fn); };
    ASSERT_TRUE(load(whole));
    const double papx = f->papx, papy = f->papy;
    const double ext[4] = {gExtMinX, gExtMinY, gExtMaxX, gExtMaxY};
    auto show = [&] {
      f->papx = papx, f->papy = papy;
      gExtMinX = ext[0], gExtMinY = ext[1], gExtMaxX = ext[2], gExtMaxY = ext[3];
      f->dispSub(c.type, 400, 300);
      // Each call as its name and the exact bits of its numbers.
      std::vector<std::string> r;
      for (const TCanvasCall& k : view.canvas->calls) {
        std::string key = k.op + " ";
        key.append(reinterpret_cast<const char*>(k.v.data()), k.v.size() * sizeof(double));
        r.push_back(std::move(key));
      }
      return r;
    };
    const std::vector<std::string> full = show();
    const std::set<std::string> all(full.begin(), full.end());
    ASSERT_GT(all.size(), 5u);
    const size_t fullRings =
        static_cast<size_t>(std::count_if(full.begin(), full.end(), [](const std::string& s) { return s.starts_with("polyline "); }));
    const std::string part = dir.str(c.type == 4 ? "part.jwc" : "part.jwk");
    size_t shownWhole = 0;
    for (size_t n = 0; n <= bytes.size(); ++n) {
      // A fresh file each time: truncating one in place waits for the disk.
      std::filesystem::remove(part);
      wt::WriteBytes(part, bytes.substr(0, n));
      const bool ok = load(qm::FromNative(part));
      const std::vector<std::string> drawn = show();
      // Records are read whole or not at all; only the virtual-point table
      // may be cut within its coordinates, which moves a ring but adds none.
      size_t rings = 0;
      for (const std::string& s : drawn) {
        if (s.starts_with("polyline ")) ++rings;
        if (!all.count(s) && !s.starts_with("polyline ")) {
          ADD_FAILURE() << "prefix of " << n << " bytes drew a " << s.substr(0, s.find(' '));
          break;
        }
      }
      EXPECT_LE(rings, fullRings) << n;
      if (ok) ++shownWhole;
    }
    EXPECT_GE(shownWhole, 1u);  // the whole file at least
    f->FormClose();
  }
}

}  // namespace
