// Dimension builders: what each of the five forms puts into the record.
#include <gtest/gtest.h>

#include <numbers>

#include "core/Func_2.h"
#include "core/JwsUnit.h"

namespace {

// Feeds the dimension builders from one Args record and checks the record they append, for both
// TJwwData and TJwsData. Args holds the dimension line, the value text and six optional Parts;
// Form3, Form4 and Form5 spread it into the long positional calls, and direct calls cover the
// forms without Parts. The arguments are nearly all plain numbers, so a swapped pair would still
// compile: keep the order in the helpers in step with the builders. SetUp must have run before a
// builder is called, and Last reads the result.
constexpr double kPi = std::numbers::pi;

// One optional piece of a dimension. With ex 0 it is absent and its other values are dropped; on
// an end marker, ex 2 turns the marker round compared with ex 1. Lines read tp as a pen style,
// points read it as a point code, which may be negative.
struct Part {
  int32_t ex = 0, co = 3, tp = 0, wd = 4, fl = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // lines: both ends; points: x1, y1
  // Scale of a point; the calls for extension lines do not pass it.
  double pb = 1;
};

// Every argument of the full forms, with plain defaults.
struct Args {
  int32_t cn = 9, lg = 1, ly = 2, co = 2, tp = 1, wd = 5, fl = 0;
  double px1 = 0, py1 = 0, px2 = 100, py2 = 0;
  // The text's pen colour and width, 6 and 7, differ from the dimension's 2 and 5, so a mix-up of
  // the two shows in the checks.
  int32_t co2 = 6, tp2 = 1, wd2 = 7, fl2 = 0, ms = 0;
  double px3 = 40, py3 = 1, px4 = 60, py4 = 1, pw = 3, ph = 3.5, pd = 0.5, pa = 0;
  std::u16string pf = u"F", ps = u"100";
  // All six start absent, so an untouched Args describes a dimension without SXF parts.
  Part h1, h2, e1, e2, k1, k2;
};

// bdn < 0: the drawing's own list.
template <class M>
bool Form3(M& m, const Args& a, int32_t bdn = -1) {
  // An index from 0 up goes to the definition builder unchecked, so a test can pass one that does
  // not exist and expect false.
  if (bdn < 0)
    return m.AddEntSunpo(a.cn, a.lg, a.ly, a.co, a.tp, a.wd, a.fl, a.px1, a.py1, a.px2, a.py2, a.co2, a.tp2, a.wd2,
                         a.fl2, a.ms, a.px3, a.py3, a.px4, a.py4, a.pw, a.ph, a.pd, a.pa, a.pf, a.ps, a.h1.ex, a.h1.co,
                         a.h1.tp, a.h1.wd, a.h1.fl, a.h1.x1, a.h1.y1, a.h1.x2, a.h1.y2, a.h2.ex, a.h2.co, a.h2.tp,
                         a.h2.wd, a.h2.fl, a.h2.x1, a.h2.y1, a.h2.x2, a.h2.y2, a.e1.ex, a.e1.co, a.e1.tp, a.e1.wd,
                         a.e1.fl, a.e1.pb, a.e2.ex, a.e2.co, a.e2.tp, a.e2.wd, a.e2.fl, a.e2.pb, a.k1.ex, a.k1.co,
                         a.k1.tp, a.k1.wd, a.k1.fl, a.k1.x1, a.k1.y1, a.k1.pb, a.k2.ex, a.k2.co, a.k2.tp, a.k2.wd,
                         a.k2.fl, a.k2.x1, a.k2.y1, a.k2.pb);
  return m.AddBlkSunpo(bdn, a.cn, a.lg, a.ly, a.co, a.tp, a.wd, a.fl, a.px1, a.py1, a.px2, a.py2, a.co2, a.tp2, a.wd2,
                       a.fl2, a.ms, a.px3, a.py3, a.px4, a.py4, a.pw, a.ph, a.pd, a.pa, a.pf, a.ps, a.h1.ex, a.h1.co,
                       a.h1.tp, a.h1.wd, a.h1.fl, a.h1.x1, a.h1.y1, a.h1.x2, a.h1.y2, a.h2.ex, a.h2.co, a.h2.tp,
                       a.h2.wd, a.h2.fl, a.h2.x1, a.h2.y1, a.h2.x2, a.h2.y2, a.e1.ex, a.e1.co, a.e1.tp, a.e1.wd,
                       a.e1.fl, a.e1.pb, a.e2.ex, a.e2.co, a.e2.tp, a.e2.wd, a.e2.fl, a.e2.pb, a.k1.ex, a.k1.co,
                       a.k1.tp, a.k1.wd, a.k1.fl, a.k1.x1, a.k1.y1, a.k1.pb, a.k2.ex, a.k2.co, a.k2.tp, a.k2.wd,
                       a.k2.fl, a.k2.x1, a.k2.y1, a.k2.pb);
}

// Text at base point tp2 of (px, py).
template <class M>
bool Form4(M& m, const Args& a, double px, double py) {
  // The single point (px, py) takes the place of px3 to py4, which this form ignores. The builder
  // works out both text ends from it and the text's width.
  return m.AddEntSunpo(a.cn, a.lg, a.ly, a.co, a.tp, a.wd, a.fl, a.px1, a.py1, a.px2, a.py2, a.co2, a.tp2, a.wd2,
                       a.fl2, a.ms, px, py, a.pw, a.ph, a.pd, a.pa, a.pf, a.ps, a.h1.ex, a.h1.co, a.h1.tp, a.h1.wd,
                       a.h1.fl, a.h1.x1, a.h1.y1, a.h1.x2, a.h1.y2, a.h2.ex, a.h2.co, a.h2.tp, a.h2.wd, a.h2.fl,
                       a.h2.x1, a.h2.y1, a.h2.x2, a.h2.y2, a.e1.ex, a.e1.co, a.e1.tp, a.e1.wd, a.e1.fl, a.e1.pb,
                       a.e2.ex, a.e2.co, a.e2.tp, a.e2.wd, a.e2.fl, a.e2.pb, a.k1.ex, a.k1.co, a.k1.tp, a.k1.wd,
                       a.k1.fl, a.k1.x1, a.k1.y1, a.k1.pb, a.k2.ex, a.k2.co, a.k2.tp, a.k2.wd, a.k2.fl, a.k2.x1,
                       a.k2.y1, a.k2.pb);
}

// Extension lines computed with gap d1 and overshoot d2.
template <class M>
bool Form5(M& m, const Args& a, double px, double py, double d1, double d2, int32_t bdn = -1) {
  // h1 and h2 hand over only ex and pen values here. Their end points are not passed, because the
  // builder derives them from k1, k2 and the ends of the dimension line.
  if (bdn < 0)
    return m.AddEntSunpo(a.cn, a.lg, a.ly, a.co, a.tp, a.wd, a.fl, a.px1, a.py1, a.px2, a.py2, a.co2, a.tp2, a.wd2,
                         a.fl2, a.ms, px, py, a.pw, a.ph, a.pd, a.pa, a.pf, a.ps, d1, d2, a.h1.ex, a.h1.co, a.h1.tp,
                         a.h1.wd, a.h1.fl, a.h2.ex, a.h2.co, a.h2.tp, a.h2.wd, a.h2.fl, a.e1.ex, a.e1.co, a.e1.tp,
                         a.e1.wd, a.e1.fl, a.e1.pb, a.e2.ex, a.e2.co, a.e2.tp, a.e2.wd, a.e2.fl, a.e2.pb, a.k1.ex,
                         a.k1.co, a.k1.tp, a.k1.wd, a.k1.fl, a.k1.x1, a.k1.y1, a.k1.pb, a.k2.ex, a.k2.co, a.k2.tp,
                         a.k2.wd, a.k2.fl, a.k2.x1, a.k2.y1, a.k2.pb);
  return m.AddBlkSunpo(bdn, a.cn, a.lg, a.ly, a.co, a.tp, a.wd, a.fl, a.px1, a.py1, a.px2, a.py2, a.co2, a.tp2, a.wd2,
                       a.fl2, a.ms, px, py, a.pw, a.ph, a.pd, a.pa, a.pf, a.ps, d1, d2, a.h1.ex, a.h1.co, a.h1.tp,
                       a.h1.wd, a.h1.fl, a.h2.ex, a.h2.co, a.h2.tp, a.h2.wd, a.h2.fl, a.e1.ex, a.e1.co, a.e1.tp,
                       a.e1.wd, a.e1.fl, a.e1.pb, a.e2.ex, a.e2.co, a.e2.tp, a.e2.wd, a.e2.fl, a.e2.pb, a.k1.ex,
                       a.k1.co, a.k1.tp, a.k1.wd, a.k1.fl, a.k1.x1, a.k1.y1, a.k1.pb, a.k2.ex, a.k2.co, a.k2.tp,
                       a.k2.wd, a.k2.fl, a.k2.x1, a.k2.y1, a.k2.pb);
}

template <class M>
class SunpoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JwwTypeInit();
    m.DataDefaultSet();
  }
  // Goes by EntSunpoN and not by the list's size, as the list may hold spare slots behind the last
  // record. At least one dimension must have been added.
  const TEntJwwSunpo& Last() { return m.EntSunpo[static_cast<size_t>(m.EntSunpoN - 1)]; }
  M m;
};

using Models = ::testing::Types<TJwwData, TJwsData>;
TYPED_TEST_SUITE(SunpoTest, Models);

// Checks a part that was not given: it still carries the dimension's group, layers, pen colour and
// width. Pen style is left to the caller, because absent lines hold 1 and absent points 0. The
// flag is held against a fixed 0x2000, the value the plain form gets from fl 16.
void ExpectCarriesDimAttr(const TEntJwwAttr& a, const TEntJwwAttr& dim) {
  EXPECT_EQ(a.lGroup, dim.lGroup);
  EXPECT_EQ(a.nGLayer, dim.nGLayer);
  EXPECT_EQ(a.nLayer, dim.nLayer);
  EXPECT_EQ(a.nPenColor, dim.nPenColor);
  EXPECT_EQ(a.nPenWidth, dim.nPenWidth);
  EXPECT_EQ(a.sFlg, 0x2000);
}

TYPED_TEST(SunpoTest, PlainFormHasNoSxfParts) {
  auto& m = this->m;
  const Args a;
  ASSERT_TRUE(m.AddEntSunpo(a.cn, a.lg, a.ly, a.co, a.tp, a.wd, 16, a.px1, a.py1, a.px2, a.py2, a.co2, a.tp2, a.wd2,
                            a.fl2, a.ms, a.px3, a.py3, a.px4, a.py4, a.pw, a.ph, a.pd, a.pa, a.pf, a.ps));
  EXPECT_EQ(m.Enthd.n1, 1);
  EXPECT_EQ(m.EntNo[0].EntType, 5);
  const TEntJwwSunpo& d = this->Last();
  EXPECT_EQ(d.bSxfMode, 0);
  EXPECT_EQ(d.att.lGroup, 9u);
  EXPECT_EQ(d.att.nGLayer, 1);
  EXPECT_EQ(d.att.nLayer, 2);
  EXPECT_EQ(d.att.nPenColor, 2);
  EXPECT_EQ(d.att.nPenWidth, 5);
  EXPECT_EQ(d.att.sFlg, 0x2000);
  // The line inside the dimension has 0x1000 on top of the dimension's own 0x2000.
  EXPECT_EQ(d.Sen.att.sFlg, 0x3000);
  EXPECT_EQ(d.Sen.end_x, 100);
  EXPECT_EQ(d.Moji.att.nPenColor, 6);
  EXPECT_EQ(d.Moji.att.nPenWidth, 7);
  EXPECT_EQ(d.Moji.att.sFlg, 0x4010);
  // With two text points given, both are stored as they came; no width is computed.
  EXPECT_EQ(d.Moji.start_x, 40);
  EXPECT_EQ(d.Moji.end_x, 60);
  EXPECT_EQ(d.Moji.str, u"100");
  for (const TEntJwwLine* h : {&d.Ho1, &d.Ho2}) {
    ExpectCarriesDimAttr(h->att, d.att);
    EXPECT_EQ(h->att.nPenStyle, 1);
    EXPECT_EQ(h->start_x, 0);
    EXPECT_EQ(h->end_x, 0);
  }
  for (const TEntJwwTen* t : {&d.Te1, &d.Te2, &d.Kt1, &d.Kt2}) {
    ExpectCarriesDimAttr(t->att, d.att);
    // Style 0 tells a point that was not given from one that was, which has 1 or 100.
    EXPECT_EQ(t->att.nPenStyle, 0);
    EXPECT_EQ(t->nCode, 0u);
    EXPECT_EQ(t->dBairitsu, 0);
    EXPECT_EQ(t->bKariten, 0u);
    EXPECT_EQ(t->start_x, 0);
    EXPECT_EQ(t->start_y, 0);
  }
  // The full form with every part absent gives the same record.
  Args b;
  // Matches the literal 16 in the plain call above; otherwise the two records would differ in
  // their flags.
  b.fl = 16;
  ASSERT_TRUE(Form3(m, b));
  // Both references are taken after the second add, since adding may move the list.
  const TEntJwwSunpo& p = m.EntSunpo[0];
  const TEntJwwSunpo& q = m.EntSunpo[1];
  EXPECT_EQ(q.bSxfMode, p.bSxfMode);
  EXPECT_EQ(q.Te1.att.nPenStyle, p.Te1.att.nPenStyle);
  EXPECT_EQ(q.Ho2.att.sFlg, p.Ho2.att.sFlg);
  EXPECT_EQ(q.Moji.att.sFlg, p.Moji.att.sFlg);
}

TYPED_TEST(SunpoTest, OnlyAMeasuredPoint) {
  Args a;
  // In order: present, colour 3, code -2, width 4, no flags, point (7, 8), two unused coordinates,
  // scale 2.5.
  a.k1 = Part{1, 3, -2, 4, 0, 7, 8, 0, 0, 2.5};
  a.h1.x1 = a.h1.y1 = a.h1.x2 = a.h1.y2 = 9;  // absent: its points are dropped
  ASSERT_TRUE(Form3(this->m, a));
  const TEntJwwSunpo& d = this->Last();
  // A single part that is present is enough to switch the record to SXF mode.
  EXPECT_EQ(d.bSxfMode, 1);
  EXPECT_EQ(d.Kt1.start_x, 7);
  EXPECT_EQ(d.Kt1.start_y, 8);
  EXPECT_EQ(d.Kt1.bKariten, 1u);
  // The code is kept in an unsigned field, so -2 is stored as 0xFFFFFFFE.
  EXPECT_EQ(d.Kt1.nCode, static_cast<uint32_t>(-2));
  EXPECT_EQ(d.Kt1.att.nPenStyle, 100);
  EXPECT_EQ(d.Kt1.att.nPenColor, 3);
  EXPECT_EQ(d.Kt1.att.nPenWidth, 4);
  EXPECT_EQ(d.Kt1.att.sFlg, 0x0040);
  EXPECT_EQ(d.Kt1.dBairitsu, 2.5);
  EXPECT_EQ(d.Kt1.radKaitenKaku, 0);
  EXPECT_EQ(d.Ho1.start_x, 0);
  EXPECT_EQ(d.Ho1.end_y, 0);
  EXPECT_EQ(d.Ho2.end_x, 0);
  EXPECT_EQ(d.Kt2.att.nPenStyle, 0);
}

TYPED_TEST(SunpoTest, EndMarkerRotations) {
  struct Case {
    double x1, y1, x2, y2;
    int32_t ex5, ex6;
    double r1, r2;
  };
  // With ex 1 each marker points outward along the line. For (0,0) to (100,0) the first gets pi
  // and the second 0; ex 2 swaps them. The upward line gives 3 pi / 2, not -pi / 2, for its first
  // marker. A line of no length has no direction, so both stay 0 whatever ex says.
  const Case cases[] = {
      {0, 0, 100, 0, 1, 1, kPi, 0},
      {0, 0, 100, 0, 2, 2, 0, kPi},
      {0, 0, 0, 100, 1, 1, 3 * kPi / 2, kPi / 2},
      {5, 5, 5, 5, 1, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x2 << "," << c.y2 << " ex " << c.ex5 << c.ex6);
    Args a;
    a.px1 = c.x1, a.py1 = c.y1, a.px2 = c.x2, a.py2 = c.y2;
    a.e1 = Part{c.ex5, 2, 3, 1, 4, 0, 0, 0, 0, 1.5};
    a.e2 = Part{c.ex6, 2, 0, 1, 8, 0, 0, 0, 0, 0};
    ASSERT_TRUE(Form3(this->m, a));
    const TEntJwwSunpo& d = this->Last();
    EXPECT_DOUBLE_EQ(d.Te1.radKaitenKaku, c.r1);
    EXPECT_DOUBLE_EQ(d.Te2.radKaitenKaku, c.r2);
    // Markers take no coordinates of their own: the first sits on the start of the dimension line,
    // the second on its end.
    EXPECT_EQ(d.Te1.start_x, c.x1);
    EXPECT_EQ(d.Te2.start_y, c.y2);
    EXPECT_EQ(d.Te1.att.nPenStyle, 100);
    EXPECT_EQ(d.Te1.nCode, 3u);
    EXPECT_EQ(d.Te1.bKariten, 0u);
    EXPECT_EQ(d.Te1.att.sFlg, 0x0050);
    EXPECT_EQ(d.Te1.dBairitsu, 1.5);
    // Temporary: no code, plain style, scale 1.
    EXPECT_EQ(d.Te2.att.nPenStyle, 1);
    EXPECT_EQ(d.Te2.bKariten, 1u);
    // The scale passed in was 0, which is replaced by 1.
    EXPECT_EQ(d.Te2.dBairitsu, 1.0);
  }
}

TYPED_TEST(SunpoTest, PointCodesOfTheParts) {
  struct Case {
    // e1 and k1 are the codes passed in for the end marker and the measured point; ce and ck are
    // the codes expected in the record, se and sk the pen styles.
    int32_t e1, k1;
    uint32_t ce, ck;
    uint8_t se, sk;
  };
  // A refused code is stored as 0 with style 1, an accepted one keeps its value with style 100.
  // The cases sit on the edges: 11 passes and 12 fails for a marker, -7 passes and -8 fails for a
  // measured point. Code 3 is refused for a measured point, although EndMarkerRotations shows a
  // marker accepting it.
  const Case cases[] = {
      {12, 3, 0, 0, 1, 1},
      {11, -7, 11, static_cast<uint32_t>(-7), 100, 100},
      {-8, -8, 0, 0, 1, 1},
      {-1, 0, static_cast<uint32_t>(-1), 0, 100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.e1 << " " << c.k1);
    Args a;
    a.e1 = Part{1, 2, c.e1, 1, 0, 0, 0, 0, 0, 1};
    a.k1 = Part{1, 2, c.k1, 1, 0, 0, 0, 0, 0, 1};
    ASSERT_TRUE(Form3(this->m, a));
    EXPECT_EQ(this->Last().Te1.nCode, c.ce);
    EXPECT_EQ(this->Last().Te1.att.nPenStyle, c.se);
    EXPECT_EQ(this->Last().Kt1.nCode, c.ck);
    EXPECT_EQ(this->Last().Kt1.att.nPenStyle, c.sk);
  }
}

TYPED_TEST(SunpoTest, ExtensionLinesAndPens) {
  Args a;
  a.co = 357;  // default pen
  a.tp = 10;
  a.lg = 16;
  // Valid colour 5 and style 62 must be kept, whereas h2 passes 0 for both and falls back to 1.
  a.h1 = Part{1, 5, 62, 8, 1 | 16, 1, 2, 3, 4};
  a.h2 = Part{1, 0, 0, 9, 0, 5, 6, 7, 8};
  ASSERT_TRUE(Form3(this->m, a));
  const TEntJwwSunpo& d = this->Last();
  EXPECT_EQ(d.att.nPenColor, 1);
  EXPECT_EQ(d.att.nPenStyle, 1);
  // Group 16 is past the last valid value, 15, and becomes 0.
  EXPECT_EQ(d.att.nGLayer, 0);
  EXPECT_EQ(d.Ho1.att.nPenColor, 5);
  EXPECT_EQ(d.Ho1.att.nPenStyle, 62);
  EXPECT_EQ(d.Ho1.att.nPenWidth, 8);
  // The sum of 0x0020 and 0x2000 from the two flags given and the 0x1000 that the dimension's own
  // line has as well.
  EXPECT_EQ(d.Ho1.att.sFlg, 0x3020);
  EXPECT_EQ(d.Ho1.start_x, 1);
  EXPECT_EQ(d.Ho1.end_y, 4);
  EXPECT_EQ(d.Ho2.att.nPenColor, 1);
  EXPECT_EQ(d.Ho2.att.nPenStyle, 1);
  EXPECT_EQ(d.Ho2.att.nPenWidth, 9);
  EXPECT_EQ(d.Ho2.end_x, 7);
  EXPECT_EQ(d.bSxfMode, 1);
}

TYPED_TEST(SunpoTest, ValueTextTypesAndFlags) {
  Args a;
  a.ms = 2;
  a.fl2 = 4 | 512 | 1 | 2;
  ASSERT_TRUE(Form3(this->m, a));
  const TEntJwwSunpo& d = this->Last();
  // Text types count from 1, so ms 2 means index 1. The type's size, spacing and colour then
  // replace pw, ph, pd and co2.
  const TEntJwwMojiType& t = this->m.EntMoj[1];
  EXPECT_EQ(d.Moji.dSizeX, t.adMojiX);
  EXPECT_EQ(d.Moji.dSizeY, t.adMojiY);
  EXPECT_EQ(d.Moji.dKankaku, t.adMojiD);
  EXPECT_EQ(d.Moji.att.nPenColor, t.anMojiCol);
  EXPECT_EQ(d.Moji.nMojiShu, 2u);
  // Four flag bits go in, but only 0x0020 and 0x8000 appear on top of the 0x4010 that a value text
  // has without flags.
  EXPECT_EQ(d.Moji.att.sFlg, 0x4010 | 0x0020 | 0x8000);
  a.ms = 11;
  a.fl2 = 0;
  a.tp2 = 12;
  ASSERT_TRUE(Form3(this->m, a));
  // Type 11 does not exist, so the text is stored as type 0 and uses the size and pen from the
  // arguments.
  EXPECT_EQ(this->Last().Moji.nMojiShu, 0u);
  EXPECT_EQ(this->Last().Moji.dSizeX, 3);
  EXPECT_EQ(this->Last().Moji.att.nPenColor, 6);
  // Base point 12 is out of range and becomes 1.
  EXPECT_EQ(this->Last().Moji.att.nPenStyle, 1);
  EXPECT_EQ(this->Last().Moji.att.sFlg, 0x4010);
}

TYPED_TEST(SunpoTest, ValueTextByBasePoint) {
  Args a;
  a.tp2 = 2;  // lower centre
  ASSERT_TRUE(Form4(this->m, a, 50, 2));
  const double run = qm::MojiWidth(u"100", 3, 0.5);
  // Base point 2 is the middle of the text, so half the width lies on each side of 50.
  EXPECT_DOUBLE_EQ(this->Last().Moji.start_x, 50 - run / 2);
  EXPECT_DOUBLE_EQ(this->Last().Moji.end_x, 50 + run / 2);
  EXPECT_DOUBLE_EQ(this->Last().Moji.start_y, 2);
  // The base point is kept in the pen style field of the text.
  EXPECT_EQ(this->Last().Moji.att.nPenStyle, 2);
  // The base-point form without SXF parts, too.
  ASSERT_TRUE(this->m.AddEntSunpo(a.cn, a.lg, a.ly, a.co, a.tp, a.wd, a.fl, a.px1, a.py1, a.px2, a.py2, a.co2, 3,
                                  a.wd2, a.fl2, 3, 50.0, 2.0, a.pw, a.ph, a.pd, a.pa, a.pf, a.ps));
  EXPECT_DOUBLE_EQ(this->Last().Moji.end_x, 50);
  // Base point 3 is the right end, so the whole width lies left of 50. This call passes ms 3, so
  // the width rests on text type 3 having width 3.0 and spacing 0.5, the same values as in Args.
  EXPECT_DOUBLE_EQ(this->Last().Moji.start_x, 50 - qm::MojiWidth(u"100", 3.0, 0.5));
  EXPECT_EQ(this->Last().bSxfMode, 0);
}

TYPED_TEST(SunpoTest, ComputedExtensionLines) {
  Args a;
  a.px1 = 0, a.py1 = 0, a.px2 = 100, a.py2 = 0;
  a.h1.ex = 1;
  a.h2.ex = 1;
  a.k1 = Part{1, 2, 0, 1, 0, -50, 0, 0, 0, 1};
  a.k2 = Part{1, 2, 0, 1, 0, 100, 0, 0, 0, 1};  // on the line's end
  ASSERT_TRUE(Form5(this->m, a, 50, 2, 2, 3));
  const TEntJwwSunpo& d = this->Last();
  // The line runs from the measured point towards the dimension line: it starts 2 after -50, at
  // -48, and ends 3 beyond 0, at 3.
  EXPECT_DOUBLE_EQ(d.Ho1.start_x, -48);
  EXPECT_DOUBLE_EQ(d.Ho1.end_x, 3);
  EXPECT_NEAR(d.Ho1.start_y, 0, 1e-12);
  // The measured point and the line's end coincide, so there is no direction to follow and the
  // positive x axis is used: 100 + 2 and 100 + 3.
  EXPECT_DOUBLE_EQ(d.Ho2.start_x, 102);
  EXPECT_DOUBLE_EQ(d.Ho2.end_x, 103);
  EXPECT_EQ(d.Kt1.start_x, -50);
  EXPECT_EQ(d.Kt2.start_x, 100);
  // A vertical gap from below.
  a.k1 = Part{1, 2, 0, 1, 0, 0, -30, 0, 0, 1};
  ASSERT_TRUE(Form5(this->m, a, 50, 2, 2, 3));
  // A tolerance is needed because the cosine of a right angle is not exactly 0 in floating point.
  EXPECT_NEAR(this->Last().Ho1.start_x, 0, 1e-12);
  // The same rule upward: -30 + 2 is -28, and the end is 3 past 0.
  EXPECT_DOUBLE_EQ(this->Last().Ho1.start_y, -28);
  EXPECT_DOUBLE_EQ(this->Last().Ho1.end_y, 3);
  // An absent extension line still ends with zero end points.
  a.h2.ex = 0;
  ASSERT_TRUE(Form5(this->m, a, 50, 2, 2, 3));
  EXPECT_EQ(this->Last().Ho2.start_x, 0);
  EXPECT_EQ(this->Last().Ho2.end_x, 0);
}

TYPED_TEST(SunpoTest, DefinitionForms) {
  auto& m = this->m;
  Args a;
  // No definition exists yet, so even index 0 is refused.
  EXPECT_FALSE(Form3(m, a, 0));
  EXPECT_FALSE(Form5(m, a, 0, 0, 1, 1, 0));
  ASSERT_TRUE(m.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"D"));
  // With one definition, index 1 equals the count and is already out of range.
  EXPECT_FALSE(Form3(m, a, 1));
  ASSERT_TRUE(Form3(m, a, 0));
  a.k1.ex = 1;
  ASSERT_TRUE(Form5(m, a, 0, 0, 1, 1, 0));
  ASSERT_TRUE(m.AddBlkSunpo(0, a.cn, a.lg, a.ly, a.co, a.tp, a.wd, a.fl, a.px1, a.py1, a.px2, a.py2, a.co2, a.tp2,
                            a.wd2, a.fl2, a.ms, a.px3, a.py3, a.px4, a.py4, a.pw, a.ph, a.pd, a.pa, a.pf, a.ps));
  const TEntJwwBlockDef& d = m.EntBlockDef[0];
  EXPECT_EQ(d.mSunpoN, 3);
  EXPECT_EQ(d.N, 3);
  // The list grew to 500 slots for three dimensions, so mSunpoN, not the size, tells how many are
  // real.
  EXPECT_EQ(d.mSunpo.size(), 500u);
  EXPECT_EQ(d.mNo[2].EntType, 5);
  EXPECT_EQ(d.mSunpo[1].bSxfMode, 1);
  // Dimensions put into a definition must leave the drawing's own list and its count untouched.
  EXPECT_EQ(m.Enthd.n1, 0);
  EXPECT_EQ(m.EntSunpoN, 0);
}

}  // namespace
