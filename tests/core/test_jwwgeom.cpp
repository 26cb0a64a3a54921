// Extents, paper sizes, font names, move and scale of a JWW drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/JwwUnit.h"
#include "core/FileIO.h"
#include "core/UnitVal.h"
#include "tests/FixtureFile.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Box {
  double x0, y0, x1, y1;
};

// The extents are globals in qm: GetMinMaxZahyo leaves its result there, and a value from one test
// stays for the next unless it is set again.
void SetExt(Box b) {
  qm::gExtMinX = b.x0;
  qm::gExtMinY = b.y0;
  qm::gExtMaxX = b.x1;
  qm::gExtMaxY = b.y1;
}

// With tol 0 the values must match exactly, which the tests with whole-number coordinates ask for.
void ExpectExt(Box b, double tol = 1e-9) {
  EXPECT_NEAR(qm::gExtMinX, b.x0, tol);
  EXPECT_NEAR(qm::gExtMinY, b.y0, tol);
  EXPECT_NEAR(qm::gExtMaxX, b.x1, tol);
  EXPECT_NEAR(qm::gExtMaxY, b.y1, tol);
}

TEntJwwLine Line(double x0, double y0, double x1, double y1) {
  TEntJwwLine l;
  l.start_x = x0;
  l.start_y = y0;
  l.end_x = x1;
  l.end_y = y1;
  return l;
}

// Gives a whole ellipse, with f as the ratio of the second axis to r. The full sweep and the
// whole-circle flag are separate fields, so a test that wants an arc has to clear the flag as well
// as set the angles.
TEntJwwEnko Circle(double cx, double cy, double r, double f = 1, double tilt = 0) {
  TEntJwwEnko e;
  e.start_x = cx;
  e.start_y = cy;
  e.dHankei = r;
  e.dHenpeiRitsu = f;
  e.radKatamukiKaku = tilt;
  e.radEnkoKaku = 2 * kPi;
  e.bZenEnFlg = 1;
  return e;
}

TEntJwwTen Point(double x, double y) {
  TEntJwwTen t;
  t.start_x = x;
  t.start_y = y;
  t.dBairitsu = 1;
  return t;
}

// The two points are the ends of the text; equal points make a zero-length text, which the extents
// treat differently.
TEntJwwMoji Text(double x0, double y0, double x1, double y1, const std::u16string& s = u"abc",
                 const std::u16string& font = u"F") {
  TEntJwwMoji m;
  m.start_x = x0;
  m.start_y = y0;
  m.end_x = x1;
  m.end_y = y1;
  m.str = s;
  m.strFontName = font;
  m.dSizeX = m.dSizeY = 3;
  return m;
}

// The model keeps each entity count beside its vector, so both have to change together. Adding to
// the vector alone would leave the count behind.
template <class T>
void Put(std::vector<T>& v, int32_t& n, T e) {
  v.push_back(std::move(e));
  n = static_cast<int32_t>(v.size());
}

// Sets the global extents to a known box before each test, so the order of the tests does not
// matter.
class JwwGeomTest : public ::testing::Test {
 protected:
  void SetUp() override { SetExt({0, 0, 400, 400}); }
  TJwwData m;
};

// The box of one point has no size, so 10 is added on each side: 5 - 10 = -5 and 5 + 10 = 15.
TEST_F(JwwGeomTest, SinglePointIsWidened) {
  Put(m.EntTen, m.EntTenN, Point(5, 5));
  m.GetMinMaxZahyo();
  ExpectExt({-5, -5, 15, 15}, 0);
}

// With nothing to measure the old box stays, but the widening still applies: a box shrunk to 7
// becomes 7 - 10 = -3 to 7 + 10 = 17.
TEST_F(JwwGeomTest, EmptyDrawingKeepsExtents) {
  SetExt({1, 2, 3, 4});
  m.GetMinMaxZahyo();
  ExpectExt({1, 2, 3, 4}, 0);
  SetExt({7, 7, 7, 7});
  m.GetMinMaxZahyo();
  ExpectExt({-3, -3, 17, 17}, 0);
}

// Widening needs both sides to be zero; this box has no height but is 10 wide, so it stays as it
// is.
TEST_F(JwwGeomTest, FlatBoxIsNotWidened) {
  Put(m.EntLine, m.EntLineN, Line(0, 5, 10, 5));
  m.GetMinMaxZahyo();
  ExpectExt({0, 5, 10, 5}, 0);
}

TEST_F(JwwGeomTest, SolidsAloneStartTheBox) {
  // A box larger than the solid is set first. If the solid were merely added to it and did not
  // start a new one, the result would still be 1000 wide on each side.
  SetExt({-1000, -1000, 1000, 1000});
  TEntJwwSolid s;
  s.att.nPenStyle = 1;
  s.start_x = 1, s.start_y = 1, s.end_x = 3, s.end_y = 1, s.DPoint2_x = 3, s.DPoint2_y = 4, s.DPoint3_x = 1, s.DPoint3_y = 4;
  Put(m.EntSolid, m.EntSolidN, s);
  m.GetMinMaxZahyo();
  ExpectExt({1, 1, 3, 4}, 0);
}

TEST_F(JwwGeomTest, ZeroLengthFirstTextDoesNotStartTheBox) {
  SetExt({-1000, -1000, 1000, 1000});
  // This text comes at the origin, so counting it would pull the minimum from 100 down to 0.
  Put(m.EntMoji, m.EntMojiN, Text(0, 0, 0, 0));
  Put(m.EntLine, m.EntLineN, Line(100, 100, 200, 150));
  m.GetMinMaxZahyo();
  ExpectExt({100, 100, 200, 150}, 0);

  // Without lines, arcs or points the first dimension starts it.
  TJwwData d;
  SetExt({-1000, -1000, 1000, 1000});
  Put(d.EntMoji, d.EntMojiN, Text(0, 0, 0, 0));
  TEntJwwSunpo sp;
  sp.Sen = Line(50, 60, 70, 60);
  sp.Moji = Text(55, 61, 55, 61);  // a dimension's text counts even with zero length
  Put(d.EntSunpo, d.EntSunpoN, sp);
  d.GetMinMaxZahyo();
  ExpectExt({50, 60, 70, 61}, 0);
}

TEST_F(JwwGeomTest, CirclesAndEllipses) {
  struct Case { TEntJwwEnko e; Box b; };
  // The true half width of the tilted ellipse is sqrt((100 + 25) / 2), about 7.91. The expected
  // value is the end of the long axis, 10 * cos(45 degrees), about 7.07, so the last case fails if
  // the full outline is measured.
  const double h = 10 * std::cos(kPi / 4);
  const Case cases[] = {
      {Circle(0, 0, 10), {-10, -10, 10, 10}},
      {Circle(0, 0, 10, 0.5), {-10, -5, 10, 5}},
      // A tilted ellipse counts only its four axis ends.
      {Circle(0, 0, 10, 0.5, kPi / 4), {-h, -h, h, h}},
  };
  for (const Case& c : cases) {
    // A new model for each case, as the ellipses would otherwise add up to one box.
    TJwwData d;
    Put(d.EntEnko, d.EntEnkoN, c.e);
    d.GetMinMaxZahyo();
    ExpectExt(c.b);
  }
}

// The sweep from 0 to kPi / 2 ends at (10, 0) and (0, 10), so nothing lies below the centre.
// Measuring the whole circle would give -10 on both axes.
TEST_F(JwwGeomTest, QuarterArcStartsAtCentre) {
  TEntJwwEnko e = Circle(0, 0, 10);
  e.bZenEnFlg = 0;
  e.radKaishiKaku = 0;
  e.radEnkoKaku = kPi / 2;
  Put(m.EntEnko, m.EntEnkoN, e);
  m.GetMinMaxZahyo();
  ExpectExt({0, 0, 10, 10});
}

TEST_F(JwwGeomTest, ImageTextAddsItsSize) {
  // The size stands in the string itself, 100 by 50, and is added to the start point; the end
  // point at x = 1 falls inside.
  Put(m.EntMoji, m.EntMojiN, Text(0, 0, 1, 0, u"^@BMpic.bmp,100,50"));
  m.GetMinMaxZahyo();
  ExpectExt({0, 0, 100, 50}, 0);
}

TEST_F(JwwGeomTest, DimensionSxfPartsCountOnlyInSxfMode) {
  TEntJwwSunpo sp;
  sp.Sen = Line(0, 0, 10, 0);
  sp.Moji = Text(2, 1, 8, 1);
  sp.Ho1 = Line(0, -5, 0, 0);
  sp.Ho2 = Line(10, -5, 10, 0);
  sp.Te1 = Point(-100, -100);  // never counts
  Put(m.EntSunpo, m.EntSunpoN, sp);
  m.GetMinMaxZahyo();
  ExpectExt({0, 0, 10, 1}, 0);
  // Only the flag changes. The extension lines now count and take the minimum y from 0 to -5,
  // while the point at -100 still stays out.
  m.EntSunpo[0].bSxfMode = 1;
  m.GetMinMaxZahyo();
  ExpectExt({0, -5, 10, 1}, 0);
}

// For pen style 101 the solid's corner fields hold the measures of an arc. It starts at 45 degrees
// and sweeps 90, so it ends at (7.07, 7.07) and (-7.07, 7.07) with its top at (0, 10); the centre
// gives the lower edge, 0.
TEST_F(JwwGeomTest, ArcSolids) {
  TEntJwwSolid s;
  s.att.nPenStyle = 101;
  s.start_x = 0, s.start_y = 0;  // centre
  s.end_x = 10;                  // radius
  s.end_y = 1;                   // flatness
  s.DPoint2_x = 0;               // tilt
  s.DPoint2_y = kPi / 4;         // start
  s.DPoint3_x = kPi / 2;         // sweep
  s.DPoint3_y = 0;               // form: centre counts
  Put(m.EntSolid, m.EntSolidN, s);
  m.GetMinMaxZahyo();
  const double c = 10 * std::cos(kPi / 4);
  ExpectExt({-c, 0, c, 10});

  // Form -1: the tangent crossing counts instead of the centre (which still
  // starts the box).
  m.EntSolid[0].DPoint3_y = -1;
  // The tangents at 45 and 135 degrees meet above the centre at 10 / cos(45 degrees), about 14.14.
  m.GetMinMaxZahyo();
  ExpectExt({-c, 0, c, 10 * std::sqrt(2.0)});
  // Any other form adds neither.
  m.EntSolid[0].DPoint3_y = 5;
  // The centre moves up by 1, which shows that it still starts the box: the lower edge follows to
  // 1 and the top to 1 + 10 = 11.
  m.EntSolid[0].start_y = 1;
  m.GetMinMaxZahyo();
  ExpectExt({-c, 1, c, 11});

  // A whole ring covers the full ellipse whatever its sweep.
  m.EntSolid[0].att.nPenStyle = 111;
  m.EntSolid[0].DPoint3_y = 100;
  // A sweep this small would cover only a sliver if it were used; the box must still be the full
  // radius around (0, 1), so y runs from -9 to 11.
  m.EntSolid[0].DPoint3_x = 0.1;
  m.GetMinMaxZahyo();
  ExpectExt({-10, -9, 10, 11});
}

// The first insert doubles the unit line at (10, 10) and reaches (12, 12); the second puts it at
// (-10, 0) unscaled. Together they give -10, 0, 12, 12. Had the definition's text counted, the
// first insert would have reached 10 + 2 * 5 = 20.
TEST_F(JwwGeomTest, InsertsCountThroughTheTree) {
  TEntJwwBlockDef d;
  d.nNumber = 1;
  d.mLine = {Line(0, 0, 1, 1)};
  d.mLineN = 1;
  d.mMoji = {Text(5, 5, 5, 5)};  // zero length: skipped inside definitions too
  d.mMojiN = 1;
  m.EntBlockDef = {d};
  m.EntBlockDefN = 1;
  TEntJwwBlock b;
  b.nNumber = 1;
  b.DPKijunTen_x = 10, b.DPKijunTen_y = 10, b.dBairitsuX = 2, b.dBairitsuY = 2;
  m.EntBlock = {b};
  b.DPKijunTen_x = -10, b.DPKijunTen_y = 0, b.dBairitsuX = 1, b.dBairitsuY = 1;
  m.EntBlock.push_back(b);
  b.nNumber = 99;  // no such definition: adds nothing
  b.DPKijunTen_x = 500;
  m.EntBlock.push_back(b);
  m.EntBlockN = 3;
  // The extents follow inserts through the block tree, so a model put together by hand needs this
  // call after its inserts and definitions are in place.
  m.MakeBlockTree();
  m.GetMinMaxZahyo();
  ExpectExt({-10, 0, 12, 12}, 0);
}

// A coordinate can be too large in two ways: 6e11 is dropped altogether and leaves the box alone,
// while 2e8 is accepted but cut to 1e8.
TEST_F(JwwGeomTest, ExtentLimits) {
  Put(m.EntLine, m.EntLineN, Line(0, 0, 1, 1));
  Put(m.EntTen, m.EntTenN, Point(6e11, 0));
  m.GetMinMaxZahyo();
  ExpectExt({0, 0, 1, 1}, 0);
  m.EntTen[0] = Point(2e8, 0);
  m.GetMinMaxZahyo();
  EXPECT_EQ(qm::gExtMaxX, 1e8);
}

TEST(JwwPaper, Sizes) {
  struct Case { int32_t n; double w, h; };
  // Numbers without a size of their own, here 5 to 7, 15 and -1, fall back to the size of number
  // 0.
  const Case cases[] = {{0, 1189, 841},  {1, 841, 594},    {2, 594, 420},     {3, 420, 297},
                        {4, 297, 210},   {5, 1189, 841},   {6, 1189, 841},    {7, 1189, 841},
                        {8, 1682, 1189}, {11, 4756, 3364}, {13, 50000, 35366}, {14, 100000, 70732},
                        {15, 1189, 841}, {-1, 1189, 841}};
  TJwwData m;
  for (const Case& c : cases) {
    m.Enthd.nZumen = c.n;
    double w = 0, h = 0;
    m.GetPaperSize(w, h);
    EXPECT_EQ(w, c.w) << c.n;
    EXPECT_EQ(h, c.h) << c.n;
  }
}

// A leading @ is dropped before a name is stored, so both forms share one entry. The expected
// order shows the path of the search: texts and dimensions of the drawing first, then those of the
// definitions.
TEST(JwwFonts, VerticalFormSharesEntry) {
  TJwwData m;
  Put(m.EntMoji, m.EntMojiN, Text(0, 0, 1, 0, u"a", u"ＭＳ ゴシック"));
  Put(m.EntMoji, m.EntMojiN, Text(0, 0, 1, 0, u"b", u"@ＭＳ ゴシック"));
  TEntJwwSunpo sp;
  sp.Moji.strFontName = u"Dim";
  Put(m.EntSunpo, m.EntSunpoN, sp);
  TEntJwwBlockDef d;
  d.mMoji = {Text(0, 0, 1, 0, u"c", u"InDef")};
  d.mMojiN = 1;
  d.mSunpo = {sp};
  d.mSunpo[0].Moji.strFontName = u"DefDim";
  d.mSunpoN = 1;
  m.EntBlockDef = {d};
  m.EntBlockDefN = 1;
  m.GetFontNames();
  EXPECT_EQ(m.FontNameN, 4);
  ASSERT_EQ(m.FontNames.size(), 4u);
  EXPECT_EQ(m.FontNames[0], u"ＭＳ ゴシック");
  EXPECT_EQ(m.FontNames[1], u"Dim");
  EXPECT_EQ(m.FontNames[2], u"InDef");
  EXPECT_EQ(m.FontNames[3], u"DefDim");
  EXPECT_EQ(m.GetFontNamesIndex(u"@ＭＳ ゴシック"), 0);
  // The lookup tells upper from lower case and gives -1 for a name not in the list.
  EXPECT_EQ(m.GetFontNamesIndex(u"dim"), -1);
  EXPECT_EQ(m.GetFontNamesIndex(u"@@@Dim"), 1);
  EXPECT_EQ(m.GetFontNamesIndex(u"@@@@Dim"), -1);  // at most three are dropped
}

TEST(JwwFonts, ManyNamesGrowTheList) {
  TJwwData m;
  for (int i = 0; i < 250; ++i) {
    std::string n = "font" + std::to_string(i);
    // Copying char by char into a UTF-16 string works only because these names are plain ASCII.
    Put(m.EntMoji, m.EntMojiN, Text(0, 0, 1, 0, u"x", std::u16string(n.begin(), n.end())));
    Put(m.EntMoji, m.EntMojiN, Text(0, 0, 1, 0, u"x", u"@" + std::u16string(n.begin(), n.end())));
  }
  m.GetFontNames();
  // 500 texts but 250 names, since each plain name and its @ form count once. The size of the list
  // must equal the count, with no spare entries at the end.
  EXPECT_EQ(m.FontNameN, 250);
  EXPECT_EQ(m.FontNames.size(), 250u);
  EXPECT_EQ(m.FontNames[249], u"font249");
  m.GetFontNames();  // a rebuild starts afresh
  EXPECT_EQ(m.FontNameN, 250);
}

TEST(JwwMoveScale, ScaleAboutOrigin) {
  TJwwData m;
  Put(m.EntEnko, m.EntEnkoN, Circle(1, 2, 10));
  Put(m.EntMoji, m.EntMojiN, Text(1, 1, 2, 1));
  Put(m.EntTen, m.EntTenN, Point(3, 3));
  TEntJwwBlock b;
  b.DPKijunTen_x = 4, b.DPKijunTen_y = 5, b.dBairitsuX = 1, b.dBairitsuY = 3, b.radKaitenKaku = 0.5;
  Put(m.EntBlock, m.EntBlockN, b);
  TEntJwwSolid arc;
  arc.att.nPenStyle = 101;
  arc.start_x = 1, arc.start_y = 1, arc.end_x = 5, arc.end_y = 0.5, arc.DPoint2_x = 0.3;
  Put(m.EntSolid, m.EntSolidN, arc);
  TEntJwwBlockDef d;
  d.mLine = {Line(1, 1, 2, 2)};
  d.mLineN = 1;
  m.EntBlockDef = {d};
  m.EntBlockDefN = 1;

  // An insert's own scale doubles from 1 and 3 to 2 and 6, and that already enlarges what it
  // shows. Scaling the definition too would apply the factor twice. With a factor of 2 and these
  // values the results are exact, so EXPECT_EQ is enough.
  m.ScaleEntALL(0, 0, 2);
  EXPECT_EQ(m.EntEnko[0].dHankei, 20);
  EXPECT_EQ(m.EntEnko[0].start_x, 2);
  EXPECT_EQ(m.EntEnko[0].start_y, 4);
  EXPECT_EQ(m.EntMoji[0].end_x, 4);
  EXPECT_EQ(m.EntMoji[0].dSizeX, 3);  // text sizes stay
  EXPECT_EQ(m.EntTen[0].dBairitsu, 2);
  EXPECT_EQ(m.EntBlock[0].dBairitsuX, 2);
  EXPECT_EQ(m.EntBlock[0].dBairitsuY, 6);
  EXPECT_EQ(m.EntBlock[0].radKaitenKaku, 0.5);
  EXPECT_EQ(m.EntBlock[0].DPKijunTen_x, 8);
  EXPECT_EQ(m.EntSolid[0].start_x, 2);
  EXPECT_EQ(m.EntSolid[0].end_x, 10);     // radius
  EXPECT_EQ(m.EntSolid[0].end_y, 0.5);    // flatness stays
  EXPECT_EQ(m.EntSolid[0].DPoint2_x, 0.3);
  EXPECT_EQ(m.EntBlockDef[0].mLine[0].end_x, 2);  // definitions untouched
}

TEST(JwwMoveScale, ScaleAboutAPoint) {
  TJwwData m;
  Put(m.EntLine, m.EntLineN, Line(10, 10, 20, 30));
  // The fixed point keeps its place and distances from it are halved: 10 + (20 - 10) * 0.5 = 15 in
  // x and 10 + (30 - 10) * 0.5 = 20 in y.
  m.ScaleEntALL(10, 10, 0.5);
  EXPECT_EQ(m.EntLine[0].start_x, 10);
  EXPECT_EQ(m.EntLine[0].end_x, 15);
  EXPECT_EQ(m.EntLine[0].end_y, 20);
}

TEST(JwwMoveScale, MoveEveryKind) {
  TJwwData m;
  Put(m.EntLine, m.EntLineN, Line(0, 0, 1, 1));
  TEntJwwSolid arc;
  arc.att.nPenStyle = 101;
  // Radius, flatness and angles sit in fields that are coordinates in other solids, so a move that
  // shifted each pair alike would spoil them. The values are chosen so that a shift by 10 or -1
  // shows.
  arc.start_x = 1, arc.end_x = 5, arc.end_y = 0.5, arc.DPoint2_x = 0.3, arc.DPoint2_y = 0.1, arc.DPoint3_x = 1, arc.DPoint3_y = 0;
  Put(m.EntSolid, m.EntSolidN, arc);
  TEntJwwSolid quad;
  quad.att.nPenStyle = 1;
  Put(m.EntSolid, m.EntSolidN, quad);
  // Both dimensions start with their points at 0, so after the move a part holds either the shift
  // itself or 0 if it was left alone.
  TEntJwwSunpo plain, sxf;
  sxf.bSxfMode = 1;
  Put(m.EntSunpo, m.EntSunpoN, plain);
  Put(m.EntSunpo, m.EntSunpoN, sxf);
  m.MoveEntALL(10, -1);
  EXPECT_EQ(m.EntLine[0].end_x, 11);
  EXPECT_EQ(m.EntLine[0].end_y, 0);
  // An arc solid moves its centre only.
  EXPECT_EQ(m.EntSolid[0].start_x, 11);
  EXPECT_EQ(m.EntSolid[0].start_y, -1);
  EXPECT_EQ(m.EntSolid[0].end_x, 5);
  EXPECT_EQ(m.EntSolid[0].DPoint2_y, 0.1);
  EXPECT_EQ(m.EntSolid[0].DPoint3_y, 0);
  EXPECT_EQ(m.EntSolid[1].DPoint3_x, 10);
  EXPECT_EQ(m.EntSolid[1].DPoint3_y, -1);
  EXPECT_EQ(m.EntSunpo[0].Sen.end_x, 10);
  EXPECT_EQ(m.EntSunpo[0].Moji.start_y, -1);
  EXPECT_EQ(m.EntSunpo[0].Ho1.start_x, 0);  // not in SXF mode
  EXPECT_EQ(m.EntSunpo[0].Kt2.start_x, 0);
  EXPECT_EQ(m.EntSunpo[1].Ho2.end_x, 10);
  EXPECT_EQ(m.EntSunpo[1].Kt2.start_y, -1);
}

}  // namespace

namespace {

// A drawing saved by the drafting program: one insert of a definition with
// four lines and two full circles, and six zero-length texts at (0, -1000)
// that must not widen the extents.
TEST(JwwGeomReal, BlockDrawingExtents) {
  TJwwData m;
  ASSERT_TRUE(qmfixture::Have("real-v700-blocks.jww"));
  ASSERT_TRUE(m.FileIn(qm::FromNative(qmfixture::Path("real-v700-blocks.jww"))));
  // The tree is there without a call to MakeBlockTree, so FileIn has to build it.
  ASSERT_EQ(m.EntBlockTreeN, 1);
  ASSERT_EQ(m.EntBlockTree[0].defno, 0);
  EXPECT_EQ(m.EntBlockNum, 1);
  const double ox = m.EntBlock[0].DPKijunTen_x, oy = m.EntBlock[0].DPKijunTen_y;
  const TEntJwwBlockDef& d = m.EntBlockDef[0];
  ASSERT_EQ(d.mLineN, 4);
  ASSERT_EQ(d.mEnkoN, 2);
  double x0 = ox, y0 = oy, x1 = ox, y1 = oy;  // the insert point starts the box
  // Only the insert's offset is added, so the expected box holds as long as the drawing's insert
  // is neither scaled nor turned.
  auto add = [&](double x, double y) {
    x0 = std::min(x0, x + ox), x1 = std::max(x1, x + ox);
    y0 = std::min(y0, y + oy), y1 = std::max(y1, y + oy);
  };
  for (const auto& l : d.mLine) add(l.start_x, l.start_y), add(l.end_x, l.end_y);
  for (const auto& e : d.mEnko) {
    // The corners below are those of a whole circle and would be too wide for an arc.
    ASSERT_NE(e.bZenEnFlg, 0u);
    add(e.start_x - e.dHankei, e.start_y - e.dHankei);
    add(e.start_x + e.dHankei, e.start_y + e.dHankei);
  }
  SetExt({0, 0, 400, 400});
  m.GetMinMaxZahyo();
  ExpectExt({x0, y0, x1, y1}, 1e-9);
  EXPECT_GT(qm::gExtMinY, -100.0);  // the texts at y = -1000 did not count

  m.GetFontNames();
  ASSERT_EQ(m.FontNameN, 1);
  EXPECT_EQ(m.FontNames[0], u"ＭＳ ゴシック");
  double w, h;
  m.GetPaperSize(w, h);
  EXPECT_EQ(w, 420);  // paper number 3
  EXPECT_EQ(h, 297);
}

}  // namespace
