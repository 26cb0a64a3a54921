// Drawing of Zelk drawings: attribute words, pens from the print style, and
// what each object kind draws, on a recording canvas (100 x 100 units at 2
// pixels a unit; screen x = 2x, y = 200 - 2y).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/QtCanvas.h"
#include "render/ZelkDraw.h"
#include "tests/render/ZelkDrawingUtil.h"
#include "tests/render/ZelkTestUtil.h"
#include "tests/render/image_fixtures.h"

using namespace qm;
using zd::Attr;

namespace {

constexpr double kPi = std::numbers::pi;

// End symbols of style 4 (a filled disc of 6 units) at both ends.
void BothEnds(TZelkObjectEdge& e, TDPoint start, TDPoint end) {
  zd::EdgeEntry(e, 0, start, 4, 6);
  zd::EdgeEntry(e, 1, end, 4, 6);
}


class ZelkDrawTest : public ZelkTest {
 protected:
  void Draw() {
    rec.Reset();
    GLDrawALL(*z, dwg);
  }
  // Index of the first recorded call named op, or -1.
  int First(const std::string& op) const {
    for (size_t i = 0; i < rec.calls.size(); ++i)
      if (rec.calls[i].op == op) return static_cast<int>(i);
    return -1;
  }
  const TCanvasCall* Call(const std::string& op) const {
    const int i = First(op);
    return i < 0 ? nullptr : &rec.calls[static_cast<size_t>(i)];
  }
  std::vector<double> Pattern() const {
    std::vector<double> v;
    for (int i = 0; i < z->LtypPatN; ++i) v.push_back(std::fabs(z->LtypPat[i]));
    return v;
  }
  TZelkData dwg;
};

TEST(ZelkSepAttr, SplitsLayerGroupPenAndLineType) {
  uint8_t lg, ly, co, ty;
  SepAttr(0xABCD, lg, ly, co, ty);
  EXPECT_EQ(ly, 0xA);
  EXPECT_EQ(lg, 0xB);
  EXPECT_EQ(co, 0xC);
  EXPECT_EQ(ty, 0xD);
  SepAttr(Attr(3, 15, 0, 15), lg, ly, co, ty);
  EXPECT_EQ(ly, 3);
  EXPECT_EQ(lg, 15);
  EXPECT_EQ(co, 0);
  EXPECT_EQ(ty, 15);
}

TEST_F(ZelkDrawTest, ColourRulesInOrder) {
  dwg.li.grp[1].state = 1;     // gray group
  dwg.li.grp[2].tab[4].state = 1;  // gray layer
  struct Case {
    const char* what;
    uint8_t lg, ly, co, ty;
    bool disp;
    uint32_t want;
  } cases[] = {
      {"gray group beats all", 1, 0, 6, 15, true, 0xFFD8D8D8u},
      {"gray layer", 2, 4, 6, 0, false, 0xFFD8D8D8u},
      {"auxiliary gray", 2, 3, 6, 15, true, 0xFF888888u},
      {"own colour in display mode", 0, 0, 6, 0, true, 0xFF112233u},
      {"pen 6 blue", 0, 0, 6, 0, false, 0xFF0000FFu},
      {"pen 1", 0, 0, 1, 3, false, 0xFF009595u},
      {"pen 10", 0, 0, 10, 0, false, 0xFFFFC0CBu},
      {"pen 11", 0, 0, 11, 0, false, 0xFFB8860Bu},
      {"pen 12 black", 0, 0, 12, 0, false, 0xFF000000u},
      {"pen beyond the table black", 0, 0, 200, 0, false, 0xFF000000u},
  };
  for (const Case& c : cases) {
    TZelkDraw d(*z, dwg);
    d.DispMode = c.disp;
    d.SetColor(c.lg, c.ly, c.co, c.ty, 0x00332211u);
    EXPECT_EQ(rec.Stroke().color, c.want) << c.what;
    EXPECT_EQ(rec.Fill().color, c.want) << c.what;
  }
}

TEST_F(ZelkDrawTest, WidthFromThePrintStyle) {
  dwg.prnstl.width[1] = 300;   // 3 units: 6 px at 2 px a unit
  dwg.prnstl.width[2] = 125;   // 2.5 px: halves to even
  dwg.prnstl.width[3] = 175;   // 3.5 px
  dwg.prnstl.width[4] = 10;    // 0.2 px: raised to 1
  dwg.prnstl.width[5] = 90000;  // 1800 px: lowered to 400
  struct Case {
    uint8_t co, ty;
    bool disp;
    float want;
  } cases[] = {{1, 0, true, 6}, {2, 0, true, 2}, {3, 0, true, 4}, {4, 0, true, 1}, {5, 0, true, 400},
               {1, 15, true, 1}, {1, 0, false, 1}, {99, 0, true, 1}};
  for (const Case& c : cases) {
    TZelkDraw d(*z, dwg);
    d.DispMode = c.disp;
    d.SetWidth(c.co, c.ty);
    EXPECT_EQ(rec.Stroke().thickness, c.want) << int(c.co) << " " << int(c.ty) << " " << c.disp;
  }
}

TEST_F(ZelkDrawTest, DashPatternOfEachPrintLineKind) {
  dwg.prnstl.width.fill(10);  // 0.1 unit: too thin to widen anything
  dwg.prnstl.width[7] = 300;
  auto kind = [&](int ty, int32_t k, std::vector<int32_t> vals = {}, int32_t cnt = -1) {
    TZelkLineType& lt = dwg.prnstl.ltype[ty];
    lt.kind = k;
    lt.cnt = cnt >= 0 ? cnt : static_cast<int32_t>(vals.size());
    for (size_t i = 0; i < vals.size() && i < 10; ++i) lt.dash[i] = vals[i];
  };
  kind(1, 1), kind(2, 2), kind(3, 3), kind(4, 4), kind(5, 7, {300, 50, 100});
  kind(6, 7, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 5000);  // count beyond the 10 values
  kind(7, 3);  // with the 3-unit pen 7
  kind(8, 0), kind(9, 5), kind(10, 6), kind(11, 9), kind(12, 7, {}, -3);
  struct Case {
    uint8_t co, ty;
    std::vector<double> want;
  } cases[] = {
      {0, 1, {2, 2}},
      {0, 2, {0.25, 0.5}},
      {0, 3, {12, 1, 1, 1}},
      {0, 4, {12, 1, 1, 1, 1, 1}},
      {0, 5, {3, 0.5, 1}},
      {0, 6, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}},
      {7, 7, {15, 4, 4, 4}},
      {0, 8, {}},
      {0, 9, {}},
      {0, 10, {}},
      {0, 11, {}},
      {0, 12, {}},
      // Auxiliary: 0.25, 2 with a one-pixel pen (0.5 units; 0.25 is not above 0.25).
      {7, 15, {0.25, 2}},
  };
  for (const Case& c : cases) {
    TZelkDraw d(*z, dwg);
    z->LastSeg = 1, z->LastLen = 0.3;
    d.SetLinePattern(c.co, c.ty);
    const std::vector<double> got = Pattern();
    ASSERT_EQ(got.size(), c.want.size()) << "line type " << int(c.ty);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-12) << int(c.ty) << " " << i;
    EXPECT_EQ(z->LastSeg, 0);
    EXPECT_EQ(z->LastLen, 0);
  }
  // A thick pen widens a short pattern by its width: 1 unit pen, m = 0.25.
  dwg.prnstl.width[0] = 100;
  TZelkDraw d(*z, dwg);
  d.SetLinePattern(0, 2);
  EXPECT_EQ(Pattern(), (std::vector<double>{1.25, 1.5}));
}

TEST_F(ZelkDrawTest, LayerStatesHideGrayOrShow) {
  dwg.li.grp[1].state = 0;
  dwg.li.grp[2].tab[3].state = 0;
  dwg.li.grp[2].tab[4].state = 1;
  zd::Line(dwg, Attr(0, 1, 6, 0), 0, 0, 10, 10);  // hidden group
  zd::Line(dwg, Attr(3, 2, 6, 0), 0, 0, 10, 10);  // hidden layer
  Draw();
  EXPECT_TRUE(Ops("line").empty());
  zd::Line(dwg, Attr(4, 2, 6, 0), 0, 0, 10, 10, 0x000000FF);  // gray layer
  Draw();
  ASSERT_EQ(Ops("line").size(), 1u);
  EXPECT_EQ(Call("line")->stroke.color, 0xFFD8D8D8u);
}

TEST_F(ZelkDrawTest, ScreenColoursOnePixelOutsideDisplayMode) {
  dwg.prnstl.width.fill(300);
  zd::Line(dwg, Attr(0, 0, 6, 0), 5, 5, 40, 5, 0x000000FF);
  Draw();
  ASSERT_FALSE(Ops("line").empty());
  EXPECT_EQ(Call("line")->stroke.color, 0xFF0000FFu);
  EXPECT_EQ(Call("line")->stroke.thickness, 1.0f);
  dwg.DispMode = true;
  Draw();
  EXPECT_EQ(Call("line")->stroke.color, 0xFFFF0000u);
  EXPECT_EQ(Call("line")->stroke.thickness, 6.0f);
  EXPECT_TRUE(dwg.DispMode) << "the model's mode is left as it was";
}

TEST_F(ZelkDrawTest, AuxiliaryObjectsAndHojoMode) {
  dwg.HojoMode = true;
  dwg.symstl.form[1].d[0] = 10;
  dwg.txtstl[0].hight = 5;
  dwg.txtstl[0].width = 5;
  zd::Line(dwg, Attr(0, 0, 1, 15), 0, 50, 90, 50);
  Draw();
  // Dashes of 0.25 units are half a pixel: dots 2.25 units apart.
  ASSERT_GT(Ops("dot").size(), 30u);
  EXPECT_EQ(Call("dot")->color, 0xFF888888u);
  EXPECT_EQ(rec.Stroke().thickness, 1.0f);
  EXPECT_EQ(Pattern(), (std::vector<double>{0.25, 2}));
  EXPECT_EQ(Ops("dot")[2], "dot 5.5 100");

  dwg.HojoMode = false;
  TZelkObjectPoint p;
  p.obj = zd::Head(Attr(0, 0, 1, 15));
  p.pos = {20, 20};
  zd::Add(dwg, kZelkPoint, dwg.pt, dwg.ptN, p);
  zd::Text(dwg, Attr(0, 0, 1, 15), 30, 30, 0, u"A");
  Draw();
  EXPECT_TRUE(Ops("dot").empty());
  EXPECT_EQ(Ops("fillpolygon").size(), 1u) << "the point";
  EXPECT_FALSE(Ops("text").empty());
}

TEST_F(ZelkDrawTest, FillsKeepTheFileOrder) {
  zd::Add(dwg, kZelkPolygon, dwg.pg, dwg.pgN, zd::Polygon(Attr(0, 0, 1, 0), 0x0000FF00, {{5, 5}, {50, 5}, {50, 50}}, 1));
  Draw();
  // The fill takes the object's own colour whatever the mode, and a solid
  // pen of it is left after.
  ASSERT_NE(Call("fillpolygon"), nullptr);
  EXPECT_EQ(Call("fillpolygon")->fill.kind, TFillKind::Bitmap);
  EXPECT_EQ(rec.Fill().kind, TFillKind::Solid);
  EXPECT_EQ(rec.Fill().color, 0xFF00FF00u);
  EXPECT_EQ(rec.Stroke().color, 0xFF00FF00u);
  zd::Line(dwg, Attr(0, 0, 1, 0), 5, 10, 60, 10);
  Draw();
  ASSERT_GE(First("fillpolygon"), 0);
  EXPECT_LT(First("fillpolygon"), First("line"));

  TZelkData z2;
  zd::Line(z2, Attr(0, 0, 1, 0), 5, 10, 60, 10);
  zd::Add(z2, kZelkPolygon, z2.pg, z2.pgN, zd::Polygon(Attr(0, 0, 1, 0), 0, {{5, 5}, {50, 5}, {50, 50}}, 1));
  rec.Reset();
  GLDrawALL(*z, z2);
  EXPECT_LT(First("line"), First("fillpolygon"));
}

TEST_F(ZelkDrawTest, ArcSweepsAndFullCirclesWithoutEdges) {
  // 3 pi / 2 to pi / 2 sweeps pi: from the bottom through the right to
  // the top.
  zd::Add(dwg, kZelkCircle, dwg.cr, dwg.crN, zd::Circle(Attr(0, 0, 1, 0), 50, 50, 20, 3 * kPi / 2, kPi / 2));
  Draw();
  ASSERT_EQ(Ops("polyline").size(), 1u);
  const std::vector<double>& v = Call("polyline")->v;
  EXPECT_NEAR(v[0], 100, 1e-6);
  EXPECT_NEAR(v[1], 140, 1e-6);
  EXPECT_NEAR(v[v.size() - 2], 100, 1e-6);
  EXPECT_NEAR(v.back(), 60, 1e-6);
  double minX = 1e9, maxX = -1e9;
  for (size_t i = 0; i < v.size(); i += 2) minX = std::min(minX, v[i]), maxX = std::max(maxX, v[i]);
  EXPECT_NEAR(minX, 100, 1e-6);
  EXPECT_NEAR(maxX, 140, 1e-6);

  auto withEdges = [&](double a0, double a1) {
    TZelkData m;
    TZelkObjectCircleEx c;
    c.cr = zd::Circle(Attr(0, 0, 1, 0), 50, 50, 20, a0, a1);
    BothEnds(c.e, {70, 50}, {30, 50});
    zd::Add(m, kZelkCircleEx, m.crx, m.crxN, c);
    rec.Reset();
    GLDrawALL(*z, m);
    return Ops("fillpolygon").size();
  };
  EXPECT_EQ(withEdges(0, kPi), 2u) << "an arc gets both end symbols";
  EXPECT_EQ(withEdges(1, 1), 0u) << "a full circle gets none";
  ASSERT_EQ(Ops("polyline").size(), 1u);
  EXPECT_EQ(Call("polyline")->v.size() % 2, 0u);
  EXPECT_NEAR(Call("polyline")->v[0], Call("polyline")->v[Call("polyline")->v.size() - 2], 1e-6) << "closed";
}

TEST_F(ZelkDrawTest, TextWidthAndStyleIndex) {
  auto draw = [&](double h, double w, uint8_t style) {
    TZelkData m;
    m.txtstl[style > 20 ? 0 : style].hight = h;
    m.txtstl[style > 20 ? 0 : style].width = w;
    zd::Text(m, Attr(0, 0, 1, 0), 10, 10, style, u"AB");
    rec.Reset();
    GLDrawALL(*z, m);
    return Ops();
  };
  // A width below a tenth of the height is drawn as wide as high.
  EXPECT_EQ(draw(10, 0.5, 3), draw(10, 10, 3));
  EXPECT_NE(draw(10, 5, 3), draw(10, 10, 3));
  EXPECT_FALSE(rec.Ops("text").empty());
  // Style 20 is the last of the table; 21 names none and is left.
  draw(10, 10, 20);
  EXPECT_FALSE(rec.Ops("text").empty());
  draw(10, 10, 21);
  EXPECT_TRUE(rec.Ops("text").empty());
}

TEST_F(ZelkDrawTest, TextPenFromItsStyle) {
  dwg.txtstl[2].hight = 10;
  dwg.txtstl[2].width = 10;
  dwg.txtstl[2].penno = 6;
  zd::Text(dwg, Attr(0, 0, 3, 0), 10, 10, 2, u"A");
  Draw();
  ASSERT_NE(Call("text"), nullptr);
  EXPECT_EQ(Call("text")->fill.color, 0xFF0000FFu);
}

TEST_F(ZelkDrawTest, GroupScales) {
  dwg.li.grp[1].scale = 2;
  dwg.li.grp[2].scale = 0;
  zd::Line(dwg, Attr(0, 1, 1, 0), 5, 5, 5, 40);
  Draw();
  EXPECT_EQ(Ops("line"), std::vector<std::string>{"line 20 180 20 40"});
  EXPECT_DOUBLE_EQ(gCurGroupScale, 0.5);

  TZelkData m;
  m.li.grp[2].scale = 0;
  zd::Line(m, Attr(0, 2, 1, 0), 5, 5, 5, 40);
  rec.Reset();
  GLDrawALL(*z, m);
  EXPECT_EQ(Ops("line"), std::vector<std::string>{"line 10 190 10 120"});
  EXPECT_DOUBLE_EQ(gCurGroupScale, 1.0);
}

TEST_F(ZelkDrawTest, DegenerateEllipsesDrawALineOrADot) {
  struct Case {
    double r0, r1, a0, a1, ang;
    std::vector<std::string> lines;
  } cases[] = {
      // Flat: the major axis from -20 to 20 about (50, 50).
      {20, 0, 0, 0, 0, {"line 60 100 140 100"}},
      // A flat half arc from 0 to pi still covers the whole axis.
      {20, 1e-12, 0, kPi, 0, {"line 60 100 140 100"}},
      // A flat quarter arc covers half of it.
      {20, 0, -kPi / 2, 0, 0, {"line 100 100 140 100"}},
      // No major radius: the minor axis, turned by the tilt of pi / 2.
      {0, 10, 0, 0, kPi / 2, {"line 120 100 80 100"}},
  };
  for (const Case& c : cases) {
    TZelkData m;
    zd::Add(m, kZelkEllipse, m.ep, m.epN, zd::Ellipse(Attr(0, 0, 1, 0), 50, 50, c.r0, c.r1, c.a0, c.a1, c.ang));
    rec.Reset();
    GLDrawALL(*z, m);
    EXPECT_TRUE(Ops("ellipse").empty() && Ops("arc").empty());
    EXPECT_EQ(Ops("line"), c.lines) << c.r0 << " " << c.r1;
  }
  TZelkData m;
  zd::Add(m, kZelkEllipse, m.ep, m.epN, zd::Ellipse(Attr(0, 0, 1, 0), 50, 50, 0, 0, 0, 0, 0));
  zd::Add(m, kZelkCircle, m.cr, m.crN, zd::Circle(Attr(0, 0, 1, 0), 20, 20, 1e-11, 0, 0));
  rec.Reset();
  GLDrawALL(*z, m);
  EXPECT_EQ(Ops("dot").size(), 2u);
  EXPECT_TRUE(Ops("line").empty());
}

TEST_F(ZelkDrawTest, IndexesAndCountsFromTheFileAreBounded) {
  zd::Line(dwg, Attr(0, 0, 1, 0), 5, 5, 10, 10);
  dwg.Ent.push_back({kZelkLine, 1, 0, 0, 0});        // past the array
  dwg.Ent.push_back({kZelkLine, -1, 0, 0, 0});
  dwg.Ent.push_back({kZelkBitmap, 0, 0, 0, 0});      // empty array
  dwg.Ent.push_back({kZelkGroup, 0, 0, 0, 0});       // groups draw nothing
  dwg.Ent.push_back({123456, 0, 0, 0, 0});
  dwg.EntN = 10;  // beyond the index
  TZelkObjectBezier b = zd::Curve(Attr(0, 0, 1, 0), {{5, 5}, {10, 5}});
  b.cnt = 500;  // beyond its points
  zd::Add(dwg, kZelkPolyline, dwg.pl, dwg.plN, b);
  dwg.Ent.push_back(dwg.Ent.back());
  dwg.Ent.erase(dwg.Ent.end() - 2);
  dwg.EntN = static_cast<int32_t>(dwg.Ent.size()) + 5;
  Draw();
  EXPECT_EQ(Ops("line").size(), 2u);
}

TEST_F(ZelkDrawTest, PointsTakeTheSymbolStyle) {
  dwg.symstl.form[1].d[0] = 4;  // diameter: radius 2 units, 4 px
  dwg.symstl.form[1].n = 0x0306;  // pen 6 in the first byte
  TZelkObjectPoint p;
  p.obj = zd::Head(Attr(0, 0, 1, 0));
  p.pos = {25, 25};
  zd::Add(dwg, kZelkPoint, dwg.pt, dwg.ptN, p);
  Draw();
  // A filled circle and its outline, 4 px about (50, 150).
  ASSERT_NE(Call("fillpolygon"), nullptr);
  EXPECT_EQ(Call("fillpolygon")->fill.color, 0xFF0000FFu);
  EXPECT_EQ(Ops("polyline").size(), 1u);
  const std::vector<double>& v = Call("fillpolygon")->v;
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (size_t i = 0; i < v.size(); i += 2) {
    minX = std::min(minX, v[i]), maxX = std::max(maxX, v[i]);
    minY = std::min(minY, v[i + 1]), maxY = std::max(maxY, v[i + 1]);
  }
  EXPECT_NEAR(minX, 46, 1e-6);
  EXPECT_NEAR(maxX, 54, 1e-6);
  EXPECT_NEAR(minY, 146, 1e-6);
  EXPECT_NEAR(maxY, 154, 1e-6);
}

class ZelkBitmapTest : public ZelkDrawTest {
 protected:
  void SetUp() override {
    ZelkDrawTest::SetUp();
    SetImageCodec(&codec);
  }
  void TearDown() override {
    SetImageCodec(nullptr);
    ZelkDrawTest::TearDown();
  }
  void AddBitmap(uint16_t attr, int32_t typ, std::vector<uint8_t> bytes, int32_t byt) {
    TZelkObjectBitmap b;
    b.obj = zd::Head(attr);
    b.typ = typ;
    b.byt = byt;
    b.bmp = std::move(bytes);
    b.pos = {TDPoint{10, 10}, TDPoint{50, 10}, TDPoint{50, 30}, TDPoint{10, 30}};
    zd::Add(dwg, kZelkBitmap, dwg.bm, dwg.bmN, b);
  }
  TQtImageCodec codec;
};

TEST_F(ZelkBitmapTest, DecodedFromMemoryNothingWritten) {
  const std::vector<uint8_t> png = qmtest::Encode(qmtest::QuadImage(8, 8), "PNG");
  qmtest::ScratchDir cwd;
  qmtest::CurrentDir in(cwd.path);
  AddBitmap(Attr(0, 0, 1, 0), 2, png, static_cast<int32_t>(png.size()));
  Draw();
  ASSERT_EQ(Ops("bitmap").size(), 1u);
  // A box of 40 x 20 units at a zoom of 1 shows the image's lower half.
  EXPECT_EQ(Call("bitmap")->Str(), "bitmap 8 8 0 4 8 8 20 140 100 180 1");
  EXPECT_TRUE(qmtest::FolderEmpty(cwd.path));
}

TEST_F(ZelkBitmapTest, UnusableBitmapsShowNothing) {
  const std::vector<uint8_t> png = qmtest::Encode(qmtest::QuadImage(8, 8), "PNG");
  const int32_t n = static_cast<int32_t>(png.size());
  AddBitmap(Attr(0, 0, 1, 0), 3, png, n);       // no such image kind
  AddBitmap(Attr(0, 0, 1, 0), 2, png, n + 1);   // more bytes than held
  AddBitmap(Attr(0, 0, 1, 0), 2, png, -1);
  AddBitmap(Attr(0, 0, 1, 0), 2, png, n / 2);   // cut short: not decodable
  Draw();
  EXPECT_TRUE(Ops("bitmap").empty());
}

TEST_F(ZelkBitmapTest, GrayLayerFillsTheCornersInstead) {
  dwg.li.grp[0].tab[1].state = 1;
  const std::vector<uint8_t> png = qmtest::Encode(qmtest::QuadImage(8, 8), "PNG");
  AddBitmap(Attr(1, 0, 1, 0), 2, png, static_cast<int32_t>(png.size()));
  Draw();
  EXPECT_TRUE(Ops("bitmap").empty());
  ASSERT_NE(Call("fillpolygon"), nullptr);
  EXPECT_EQ(Call("fillpolygon")->fill.color, 0xFFD8D8D8u);
}

TEST_F(ZelkDrawTest, GradientAndMappedPolygonsOnGrayLayersAreLightGray) {
  dwg.li.grp[0].tab[1].state = 1;
  TZelkObjectPolygonGrad gp;
  gp.pg = zd::Polygon(Attr(1, 0, 1, 0), 0xFF, {{0, 0}, {40, 0}, {40, 40}});
  gp.e.col = {0x000000FF, 0x00FF0000};
  gp.e.pos = {TDPoint{0, 0}, TDPoint{1, 0}};
  zd::Add(dwg, kZelkPolygonGrad, dwg.pgg, dwg.pggN, gp);
  Draw();
  ASSERT_NE(Call("fillpolygon"), nullptr);
  EXPECT_EQ(Call("fillpolygon")->fill.kind, TFillKind::Solid);
  EXPECT_EQ(Call("fillpolygon")->fill.color, 0xFFD8D8D8u);
  dwg.li.grp[0].tab[1].state = 2;
  Draw();
  EXPECT_EQ(Call("fillpolygon")->fill.kind, TFillKind::Gradient);
}

}  // namespace

namespace {

// Every kind with edges draws its object, then a symbol at each end (style
// 4: a filled disc); auxiliary ones outside Hojo mode draw neither.
TEST_F(ZelkDrawTest, KindsWithEdgesDrawBothEndSymbols) {
  struct Case {
    const char* what;
    void (*add)(TZelkData&, uint16_t);
  } cases[] = {
      {"line",
       [](TZelkData& m, uint16_t a) {
         TZelkObjectLineEx l;
         l.ln.obj = zd::Head(a);
         l.ln.pos = {TDPoint{10, 10}, TDPoint{60, 10}};
         BothEnds(l.e, {10, 10}, {60, 10});
         zd::Add(m, kZelkLineEx, m.lnx, m.lnxN, l);
       }},
      {"ellipse arc",
       [](TZelkData& m, uint16_t a) {
         TZelkObjectEllipseEx e;
         e.ep = zd::Ellipse(a, 50, 50, 30, 10, 0, kPi / 2, 0);
         BothEnds(e.e, {80, 50}, {50, 60});
         zd::Add(m, kZelkEllipseEx, m.epx, m.epxN, e);
       }},
      {"polyline",
       [](TZelkData& m, uint16_t a) {
         TZelkObjectPolylineEx p;
         p.pl = zd::Curve(a, {{10, 10}, {40, 40}, {70, 10}});
         BothEnds(p.e, {10, 10}, {70, 10});
         zd::Add(m, kZelkPolylineEx, m.plx, m.plxN, p);
       }},
      {"Bezier",
       [](TZelkData& m, uint16_t a) {
         TZelkObjectBezierEx b;
         b.bz = zd::Curve(a, {{10, 10}, {30, 60}, {60, 60}, {80, 10}});
         BothEnds(b.e, {10, 10}, {80, 10});
         zd::Add(m, kZelkBezierEx, m.bzx, m.bzxN, b);
       }},
  };
  for (const Case& c : cases) {
    for (const bool aux : {false, true}) {
      TZelkData m;
      m.HojoMode = false;
      c.add(m, Attr(0, 0, 1, aux ? 15 : 0));
      rec.Reset();
      GLDrawALL(*z, m);
      EXPECT_EQ(rec.Ops("fillpolygon").size(), aux ? 0u : 2u) << c.what;
      EXPECT_EQ(rec.Ops().empty(), aux) << c.what;
    }
  }
}

TEST_F(ZelkDrawTest, OwnStyleTextAndVerticalFont) {
  TZelkObjectTextEx t;
  t.tx.obj = zd::Head(Attr(0, 0, 1, 0));
  t.tx.pos = {10, 50};
  t.tx.style = 200;  // not looked at: the text carries its style
  t.tx.lout = 1;
  t.tx.text = u"縦";
  t.ex.font = u"ＭＳ 明朝";
  t.ex.hight = 10;
  t.ex.width = 10;
  t.ex.penno = 6;
  zd::Add(dwg, kZelkTextEx, dwg.txx, dwg.txxN, t);
  Draw();
  ASSERT_NE(Call("text"), nullptr);
  EXPECT_EQ(Call("text")->fill.color, 0xFF0000FFu);
}

TEST_F(ZelkDrawTest, MappedPolygonTilesItsBitmap) {
  TQtImageCodec codec;
  SetImageCodec(&codec);
  TZelkObjectPolygonMapping pm;
  pm.pg = zd::Polygon(Attr(0, 0, 1, 0), 0x00FF0000, {{10, 10}, {60, 10}, {60, 60}});
  pm.e.size = {2, 2};
  pm.e.depth = 24;
  pm.e.bmp = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};  // rows of 8 bytes
  zd::Add(dwg, kZelkPolygonMapping, dwg.pgm, dwg.pgmN, pm);
  Draw();
  SetImageCodec(nullptr);
  ASSERT_NE(Call("fillpolygon"), nullptr);
  ASSERT_EQ(Call("fillpolygon")->fill.kind, TFillKind::Bitmap);
  ASSERT_NE(Call("fillpolygon")->fill.bitmap, nullptr);
  EXPECT_EQ(Call("fillpolygon")->fill.bitmap->Width(), 2);
  EXPECT_EQ(rec.Fill().kind, TFillKind::Solid);
  EXPECT_EQ(rec.Fill().color, 0xFF0000FFu) << "a solid pen of the object's colour after";
}

// A fill over the whole canvas is charged by the pixels it covers, in a
// plain colour and in a dot pattern alike, not by its four edges.
TEST_F(ZelkDrawTest, ACanvasCoveringFillIsChargedByWhatItCovers) {
  const double canvas = double(rec.Width()) * rec.Height();
  for (const int32_t ptn : {0, 1}) {
    SCOPED_TRACE(ptn);
    TZelkData m;
    zd::Line(m, Attr(0, 0, 1, 0), 0, 0, 100, 100);
    const uint64_t alone = GLDrawALL(*z, m).work;
    for (int k = 0; k < 10; ++k)
      zd::Add(m, kZelkPolygon, m.pg, m.pgN,
              zd::Polygon(Attr(0, 0, 1, 0), 0x00FF00, {{-50, -50}, {150, -50.0 + k}, {150, 150}, {-50, 150}}, ptn));
    const double each = double(GLDrawALL(*z, m).work - alone) / 10;
    EXPECT_GE(each, canvas);
    EXPECT_LT(each, canvas * (ptn == 0 ? 3 : 40));
  }
}

// A dotted circle is charged its walk's set-up beyond its chords: one of a
// radius in the millions, wholly past the sheet's edges, still costs some
// 6 us; and one over the sheet more, by what its dots draw.
TEST_F(ZelkDrawTest, ADottedCircleIsChargedItsWalkAndWhatItsDotsDraw) {
  auto each = [&](double r) {
    TZelkData m;
    TZelkLineType& lt = m.prnstl.ltype[1];
    lt.kind = 7;  // dots of 0.5 units, gaps of 1: one pixel and two
    lt.cnt = 2;
    lt.dash[0] = 50, lt.dash[1] = 100;
    zd::Line(m, Attr(0, 0, 1, 0), 0, 0, 100, 100);
    const uint64_t alone = GLDrawALL(*z, m).work;
    for (int k = 0; k < 10; ++k)
      zd::Add(m, kZelkCircle, m.cr, m.crN, zd::Circle(Attr(0, 0, 1, 1), 50 + k, 50, r, 0, 0));
    return double(GLDrawALL(*z, m).work - alone) / 10;
  };
  const double off = each(1e6), over = each(20);
  EXPECT_GE(off, 6000);
  EXPECT_LT(off, 12000);
  EXPECT_GT(over, off);
  EXPECT_LT(each(10), over) << "half the dots";
}

// A dotted polyline of many segments across the view stops between its
// segments once the drawing's work budget is spent: what was drawn is the
// start of the whole drawing, and the objects after it are left out.
TEST_F(ZelkDrawTest, DottedPolylineStopsAtTheWorkBudget) {
  dwg.prnstl.width.fill(10);
  TZelkLineType& lt = dwg.prnstl.ltype[1];
  lt.kind = 7;  // dots of 0.5 units, gaps of 1: one pixel and two
  lt.cnt = 2;
  lt.dash[0] = 50, lt.dash[1] = 100;
  std::vector<TDPoint> pts;
  for (int i = 0; i <= 2000; ++i) pts.push_back({i % 2 ? 100.0 : 0.0, i % 2 ? 100.0 : 0.0});
  zd::Add(dwg, kZelkPolyline, dwg.pl, dwg.plN, zd::Curve(Attr(0, 0, 0, 1), pts));
  zd::Line(dwg, Attr(0, 0, 0, 0), 10, 10, 20, 20);
  struct Unset {
    ~Unset() { SetJwwDrawWorkBudget(0); }
  } unset;
  SetJwwDrawWorkBudget(UINT64_MAX);
  Draw();
  const std::vector<TCanvasCall> full = rec.calls;
  TZelkDraw whole(*z, dwg);
  rec.Reset();
  const TJwwDrawCut all = whole.GLDrawALL();
  EXPECT_EQ(all.ownLeft, 0u);
  EXPECT_EQ(all.ownAll, 2u);
  ASSERT_GT(full.size(), 100000u);  // a dot a unit and a half
  // The real budget draws it whole: its points pay for it.
  SetJwwDrawWorkBudget(0);
  rec.Reset();
  const TJwwDrawCut real = GLDrawALL(*z, dwg);
  EXPECT_EQ(real.ownLeft, 0u);
  EXPECT_EQ(real.budget, JwwDrawWorkBudget(200, 200, 2 + 2001));
  // A tenth of its work: about a tenth of its segments.
  SetJwwDrawWorkBudget(all.work / 10);
  rec.Reset();
  const TJwwDrawCut part = GLDrawALL(*z, dwg);
  EXPECT_EQ(part.ownLeft, 2u);
  EXPECT_GE(part.work, part.budget);
  EXPECT_LE(part.work, part.budget + all.work / 1000);
  ASSERT_LT(rec.calls.size(), full.size() / 5);
  for (size_t i = 0; i < rec.calls.size(); ++i) ASSERT_EQ(rec.calls[i].Str(), full[i].Str()) << i;
}

}  // namespace
