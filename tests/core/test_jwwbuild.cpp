// Entity builders: the growth frame, attribute packing and the rules of every
// kind, run on both models that share them.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

#include "core/Func_2.h"
#include "core/JwsUnit.h"
#include "core/UnitVal.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Fixture templated on the model type, so one test body checks both models. Every test gets a
// fresh object with its own model, set up before the body runs.
template <class M>
class BuildTest : public ::testing::Test {
 protected:
  // The pen defaults are globals that outlive the model, so they are put back here before each
  // test; otherwise a changed default would leak into the next one.
  void SetUp() override {
    JwwTypeInit();
    m.DataInit();
    m.DataDefaultSet();
  }
  // Adds a line from (0, 0) to (10, 5) with group 7 and width 3. Colour and style come first here
  // because most callers vary those, while AddEntLine itself takes the layers before them.
  bool Line(int32_t co = 2, int32_t tp = 1, int32_t fl = 0, int32_t lg = 0, int32_t ly = 0) {
    return m.AddEntLine(7, lg, ly, co, tp, 3, fl, 0, 0, 10, 5);
  }
  // The last entity is found through the count, not the end of the list, because the list is grown
  // in blocks and its tail is spare room. At least one entity must exist, since a count of 0 would
  // wrap to a huge index. Read the result before the next add, which may resize the list.
  const TEntJwwLine& LastLine() { return m.EntLine[static_cast<size_t>(m.EntLineN - 1)]; }
  const TEntJwwTen& LastTen() { return m.EntTen[static_cast<size_t>(m.EntTenN - 1)]; }
  const TEntJwwMoji& LastMoji() { return m.EntMoji[static_cast<size_t>(m.EntMojiN - 1)]; }
  const TEntJwwSolid& LastSolid() { return m.EntSolid[static_cast<size_t>(m.EntSolidN - 1)]; }
  const TEntJwwBlock& LastBlock() { return m.EntBlock[static_cast<size_t>(m.EntBlockN - 1)]; }
  M m;
};

using Models = ::testing::Types<TJwwData, TJwsData>;
// Each TYPED_TEST below is run once for TJwwData and once for TJwsData, so a rule checked here has
// to hold in both models.
TYPED_TEST_SUITE(BuildTest, Models);

// Adding works without a prior AddEntPre: the first add makes its own room. It also writes an
// EntNo entry that pairs the kind (1 for a line) with the zero-based position in that kind's list.
TYPED_TEST(BuildTest, FirstLineOnEmptyModelWithoutPre) {
  auto& m = this->m;
  ASSERT_TRUE(this->Line());
  EXPECT_EQ(m.EntLineN, 1);
  EXPECT_EQ(m.Enthd.n1, 1);
  // The size is reserved room, one block of 1000, while EntLineN is the number of lines really
  // present.
  EXPECT_EQ(m.EntLine.size(), 1000u);
  EXPECT_EQ(m.EntNo[0].EntType, 1);
  EXPECT_EQ(m.EntNo[0].EntNo, 0);
  const TEntJwwLine& e = this->LastLine();
  EXPECT_EQ(e.att.lGroup, 7u);
  EXPECT_EQ(e.att.nPenWidth, 3);
  EXPECT_EQ(e.end_x, 10);
  EXPECT_EQ(e.end_y, 5);
}

TYPED_TEST(BuildTest, GrowthInBlocksOfTheListStep) {
  auto& m = this->m;
  // The 1001st line is the first that does not fit in a block of 1000, so both the line list and
  // the order list step to 2000.
  for (int i = 0; i < 1001; ++i) ASSERT_TRUE(this->Line());
  EXPECT_EQ(m.EntLine.size(), 2000u);
  EXPECT_EQ(m.EntNo.size(), 2000u);
  ASSERT_TRUE(m.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"D"));
  // Lists inside a definition grow by 500 instead, so the 501st line takes them to 1000.
  for (int i = 0; i < 501; ++i) ASSERT_TRUE(m.AddBlkLine(0, 0, 0, 0, 1, 1, 0, 0, i, 0, i, 1));
  const TEntJwwBlockDef& d = m.EntBlockDef[0];
  EXPECT_EQ(d.mLineN, 501);
  EXPECT_EQ(d.N, 501);
  EXPECT_EQ(d.mLine.size(), 1000u);
  EXPECT_EQ(d.mNo[500].EntNo, 500);
}

// AddEntPre adds one block of spare room beyond the current count, and AddEntPost cuts every
// checked list back to its count. The count is the base for both, so calling them in turn does not
// make the lists creep upward.
TYPED_TEST(BuildTest, PreReservesAndPostTrims) {
  auto& m = this->m;
  for (int i = 0; i < 1500; ++i) ASSERT_TRUE(this->Line());
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(m.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"D"));
    // Definition k receives k + 1 lines, so the three definitions have different counts and a size
    // taken from the wrong one would show.
    for (int i = 0; i <= k; ++i) ASSERT_TRUE(m.AddBlkLine(k, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1));
  }
  ASSERT_TRUE(m.AddEntPost());
  EXPECT_EQ(m.EntLine.size(), 1500u);
  ASSERT_TRUE(m.AddEntPre());
  // 1500 lines plus a step of 1000. The arc list, with no arcs in it, still gets its full 1000.
  EXPECT_EQ(m.EntLine.size(), 2500u);
  EXPECT_EQ(m.EntNo.size(), 2500u);
  EXPECT_EQ(m.EntEnko.size(), 1000u);
  for (int k = 0; k < 3; ++k) {
    // A definition's step is 500, so the second definition with its 2 lines ends at 502.
    EXPECT_EQ(m.EntBlockDef[k].mLine.size(), static_cast<size_t>(k + 1 + 500));
    EXPECT_EQ(m.EntBlockDef[k].mNo.size(), static_cast<size_t>(k + 1 + 500));
  }
  ASSERT_TRUE(m.AddEntPost());
  EXPECT_EQ(m.EntLine.size(), 1500u);
  EXPECT_EQ(m.EntEnko.size(), 0u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(m.EntBlockDef[k].mLine.size(), static_cast<size_t>(k + 1));
}

// After trimming, size and count are equal and no spare slot is left, so the next add has to grow
// the list before it writes at index 3.
TYPED_TEST(BuildTest, TrimmedListStillTakesAdditions) {
  auto& m = this->m;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(this->Line());
  ASSERT_TRUE(m.AddEntPost());
  ASSERT_EQ(m.EntLine.size(), 3u);
  ASSERT_TRUE(this->Line());
  EXPECT_EQ(m.EntLineN, 4);
  EXPECT_GE(m.EntLine.size(), 4u);
  EXPECT_EQ(m.EntNo[3].EntNo, 3);
}

TYPED_TEST(BuildTest, FullCountAnswersFalseAndChangesNothing) {
  auto& m = this->m;
  ASSERT_TRUE(this->Line());
  // The count is forced up without filling the list. The add must refuse before it uses the count
  // as an index or increments it past the largest int32_t.
  m.EntLineN = INT32_MAX;
  EXPECT_FALSE(this->Line());
  EXPECT_EQ(m.Enthd.n1, 1);
  m.EntLineN = 1;
  // The total over all kinds has its own limit: a line is refused here although the line list has
  // room, and EntLineN must stay at 1.
  m.Enthd.n1 = INT32_MAX;
  EXPECT_FALSE(this->Line());
  EXPECT_EQ(m.EntLineN, 1);
  // Puts the total back to the one line that really exists.
  m.Enthd.n1 = 1;
}

// Out-of-range attributes are replaced, not refused. Group layer 16 becomes 0 while layer 15 is
// kept, and colour 357 becomes 1 while 356 is kept. Values are judged after narrowing to the
// stored width: style 261 is 5 in eight bits and is kept as 5, but 256 narrows to 0 and becomes 1.
TYPED_TEST(BuildTest, LayersColoursAndStyles) {
  struct Case {
    int32_t lg, ly, co, tp;
    uint16_t glay, lay, col;
    uint8_t style;
  };
  const Case cases[] = {
      {16, 15, 2, 1, 0, 15, 2, 1},      {-1, -1, 2, 1, 0, 0, 2, 1},     {3, 4, 0, 1, 3, 4, 1, 1},
      {0, 0, 357, 1, 0, 0, 1, 1},       {0, 0, 10, 1, 0, 0, 10, 1},     {0, 0, 65537, 1, 0, 0, 1, 1},
      {0, 0, 356, 62, 0, 0, 356, 62},   {0, 0, 2, 10, 0, 0, 2, 1},      {0, 0, 2, 256, 0, 0, 2, 1},
      {0, 0, 2, 256 + 5, 0, 0, 2, 5},   {0, 0, 100, 20, 0, 0, 1, 1},    {0, 0, 101, 31, 0, 0, 101, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lg " << c.lg << " ly " << c.ly << " co " << c.co << " tp " << c.tp);
    ASSERT_TRUE(this->Line(c.co, c.tp, 0, c.lg, c.ly));
    const TEntJwwAttr& a = this->LastLine().att;
    EXPECT_EQ(a.nGLayer, c.glay);
    EXPECT_EQ(a.nLayer, c.lay);
    EXPECT_EQ(a.nPenColor, c.col);
    EXPECT_EQ(a.nPenStyle, c.style);
  }
}

// Colour 0 and style 0 ask for the default, which is read from the globals when the line is added,
// so the values 5 and 3 set just before must appear in it.
TYPED_TEST(BuildTest, DefaultPenComesFromTheTypeSettings) {
  gJwwDefPenColor = 5;
  gJwwDefPenStyle = 3;
  ASSERT_TRUE(this->Line(0, 0));
  EXPECT_EQ(this->LastLine().att.nPenColor, 5);
  EXPECT_EQ(this->LastLine().att.nPenStyle, 3);
  // Returns the changed globals to their initial values for whatever runs next.
  JwwTypeInit();
}

// The same input bit means different things per kind: fl 2 gives 0x2000 on a line but 0x0040 on an
// arc. A bit the kind does not map to a flag adds nothing to sFlg, such as 32 on a line, or 8 on
// an arc, where it selects a full circle instead. Bits combine: text with 4095 sets all its flags
// together, 0xFFF0.
TYPED_TEST(BuildTest, FlagBitsPerKind) {
  auto& m = this->m;
  struct Case {
    int kind;
    int32_t fl;
    uint16_t flg;
  };
  const Case cases[] = {
      {1, 1, 0x0020}, {1, 2, 0x2000}, {1, 4, 0x0800}, {1, 8, 0x8000}, {1, 16, 0x1000}, {1, 32, 0},
      {2, 1, 0x0020}, {2, 2, 0x0040}, {2, 4, 0x0010}, {2, 16, 0x0080}, {2, 8, 0},
      {3, 1, 0x0020}, {3, 2, 0x0040}, {3, 4, 0x0010}, {3, 16, 0x0080}, {3, 8, 0},
      {4, 1, 0}, {4, 2, 0x4010}, {4, 4, 0x0020}, {4, 8, 0x0040}, {4, 16, 0x0080}, {4, 32, 0x0100},
      {4, 64, 0x0200}, {4, 128, 0x0400}, {4, 256, 0x1000}, {4, 512, 0x8000}, {4, 1024, 0x2000},
      {4, 2048, 0x0800}, {4, 4095, 0xFFF0},
      {6, 1, 0x0020}, {6, 2, 0x2000}, {6, 4, 0x0800}, {6, 8, 0x1000}, {6, 16, 0},
      {7, 1, 0x0020}, {7, 2, 0x2000}, {7, 4, 0x0800}, {7, 8, 0x1000}, {7, 16, 0},
  };
  // The block case needs a definition at position 0, since an insert without one is refused.
  ASSERT_TRUE(m.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"B"));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " fl " << c.fl);
    // A start value that matches no expected flag, so a kind without a case below fails the
    // comparison.
    uint16_t got = 0xDEAD;
    switch (c.kind) {
      case 1: ASSERT_TRUE(m.AddEntLine(0, 0, 0, 1, 1, 0, c.fl, 0, 0, 1, 1)); got = this->LastLine().att.sFlg; break;
      case 2:
        ASSERT_TRUE(m.AddEntArc(0, 0, 0, 1, 1, 0, c.fl, 0, 0, 5, 1, 0, 90, 0));
        got = m.EntEnko[static_cast<size_t>(m.EntEnkoN - 1)].att.sFlg;
        break;
      case 3: ASSERT_TRUE(m.AddEntTen(0, 0, 0, 1, 0, 0, c.fl, 0, 0, 0, 1)); got = this->LastTen().att.sFlg; break;
      case 4:
        ASSERT_TRUE(m.AddEntMoji(0, 0, 0, 1, 1, 0, c.fl, 0, 0, 0, 1, 0, 3, 3, 0, 0, u"f", u"t"));
        got = this->LastMoji().att.sFlg;
        break;
      case 6:
        ASSERT_TRUE(m.AddEntSolid(0, 0, 0, 1, 1, 0, c.fl, 0, 0, 0, 1, 0, 1, 1, 0, 1));
        got = this->LastSolid().att.sFlg;
        break;
      case 7: ASSERT_TRUE(m.AddEntBlock(0, 0, 0, 1, 1, 0, c.fl, 0, 0, 0, 1, 1, 0)); got = this->LastBlock().att.sFlg; break;
    }
    EXPECT_EQ(got, c.flg);
  }
}

// Angles go in as degrees and are stored as radians. Flag 8 makes a full circle, which drops the
// given start 45 and span 30 in favour of 0 and 2 pi but keeps the tilt of 90.
TYPED_TEST(BuildTest, ArcAngles) {
  auto& m = this->m;
  ASSERT_TRUE(m.AddEntArc(0, 0, 0, 1, 1, 0, 8, 1, 2, 5, 0.5, 45, 30, 90));
  const TEntJwwEnko& w = m.EntEnko[0];
  EXPECT_EQ(w.radKaishiKaku, 0.0);
  EXPECT_EQ(w.radEnkoKaku, 2 * kPi);
  EXPECT_EQ(w.bZenEnFlg, 1u);
  EXPECT_EQ(w.radKatamukiKaku, kPi / 2);
  EXPECT_EQ(w.dHenpeiRitsu, 0.5);
  EXPECT_EQ(w.dHankei, 5.0);
  // The second angle is a span, not an end angle: start 90 with 180 stores pi, where an end angle
  // would have left pi / 2.
  ASSERT_TRUE(m.AddEntArc(0, 0, 0, 1, 1, 0, 0, 0, 0, 5, 1, 90, 180, 0));
  const TEntJwwEnko& a = m.EntEnko[1];
  EXPECT_EQ(a.radKaishiKaku, kPi / 2);
  EXPECT_EQ(a.radEnkoKaku, kPi);
  EXPECT_EQ(a.bZenEnFlg, 0u);
}

// Point codes from -7 to 11 are kept and a nonzero one sets style 100; 12 and -8 fall back to code
// 0 with style 1. Flag 8 marks the point in bKariten and discards its code, so 5 becomes 0. A
// scale that is negative, zero or as tiny as 1e-11 becomes 1.
TYPED_TEST(BuildTest, PointCodesAndScales) {
  struct Case {
    int32_t tp, fl;
    double pb;
    uint32_t code;
    uint8_t style;
    uint32_t kari;
    double scale;
  };
  const Case cases[] = {
      {12, 0, 2, 0, 1, 0, 2},
      {-7, 0, 2, static_cast<uint32_t>(-7), 100, 0, 2},
      {-8, 0, 2, 0, 1, 0, 2},
      {11, 0, 0, 11, 100, 0, 1},
      {5, 8, 2, 0, 1, 1, 2},
      {5, 0, -2, 5, 100, 0, 1},
      {0, 0, 1e-11, 0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tp " << c.tp << " fl " << c.fl << " pb " << c.pb);
    ASSERT_TRUE(this->m.AddEntTen(0, 0, 0, 3, c.tp, 4, c.fl, 1, 2, 90, c.pb));
    const TEntJwwTen& t = this->LastTen();
    EXPECT_EQ(t.nCode, c.code);
    EXPECT_EQ(t.att.nPenStyle, c.style);
    EXPECT_EQ(t.bKariten, c.kari);
    EXPECT_EQ(t.dBairitsu, c.scale);
    EXPECT_EQ(t.att.nPenWidth, 4);
    EXPECT_EQ(t.radKaitenKaku, kPi / 2);
  }
  // A point keeps colour 10 and has no pen-style test of its own.
  ASSERT_TRUE(this->m.AddEntTen(0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 1));
  EXPECT_EQ(this->LastTen().att.nPenColor, 10);
  // Colour 11 is one past the highest a point keeps here, so it falls back to 1.
  ASSERT_TRUE(this->m.AddEntTen(0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 1));
  EXPECT_EQ(this->LastTen().att.nPenColor, 1);
}

// The part of ms below 10000 picks a text type from 1 to 10, and the rest is carried along: 10003
// uses type 3 and is stored whole. In 20011 the part 11 names no type, so it is dropped, 20000 is
// stored and the caller's sizes stand.
TYPED_TEST(BuildTest, TextTypesAndKinds) {
  struct Case {
    int32_t ms;
    uint32_t stored;
    bool fromType;
    int type;
  };
  const Case cases[] = {
      {3, 3, true, 3}, {10003, 10003, true, 3}, {10, 10, true, 10}, {20011, 20000, false, 0},
      {-5, 0, false, 0}, {0, 0, false, 0}, {-10003, static_cast<uint32_t>(-10000), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ms " << c.ms);
    ASSERT_TRUE(this->m.AddEntMoji(0, 0, 0, 7, 0, 0, 0, c.ms, 1, 2, 3, 4, 11, 12, 1.5, 30, u"font", u"abc"));
    const TEntJwwMoji& t = this->LastMoji();
    EXPECT_EQ(t.nMojiShu, c.stored);
    EXPECT_EQ(t.att.nPenStyle, 1);
    if (c.fromType) {
      // Type numbers start at 1 and the list at 0, so type 10 is read from index 9.
      const TEntJwwMojiType& ty = this->m.EntMoj[static_cast<size_t>(c.type - 1)];
      EXPECT_EQ(t.dSizeX, ty.adMojiX);
      EXPECT_EQ(t.dSizeY, ty.adMojiY);
      EXPECT_EQ(t.dKankaku, ty.adMojiD);
      // A valid type overrides the colour as well as the sizes and spacing; the 7 passed in is
      // lost.
      EXPECT_EQ(t.att.nPenColor, ty.anMojiCol);
    } else {
      EXPECT_EQ(t.dSizeX, 11);
      EXPECT_EQ(t.dSizeY, 12);
      EXPECT_EQ(t.dKankaku, 1.5);
      EXPECT_EQ(t.att.nPenColor, 7);
    }
    EXPECT_EQ(t.degKakudo, 30);
    EXPECT_EQ(t.start_x, 1);
    EXPECT_EQ(t.end_y, 4);
    EXPECT_EQ(t.strFontName, u"font");
    EXPECT_EQ(t.str, u"abc");
  }
}

TYPED_TEST(BuildTest, TextTypeOnAModelWithoutTypesKeepsTheGivenValues) {
  auto& m = this->m;
  // With no types to look up, number 3 is still stored, but sizes, spacing and colour must come
  // from the arguments instead of a read past the empty list.
  m.EntMoj.clear();
  ASSERT_TRUE(m.AddEntMoji(0, 0, 0, 7, 2, 0, 0, 3, 0, 0, 1, 0, 11, 12, 1.5, 0, u"", u"x"));
  const TEntJwwMoji& t = this->LastMoji();
  EXPECT_EQ(t.nMojiShu, 3u);
  EXPECT_EQ(t.dSizeX, 11);
  EXPECT_EQ(t.att.nPenColor, 7);
  EXPECT_EQ(t.att.nPenStyle, 2);
}

// This overload takes one point instead of two. The style argument says which corner of the text
// that point is, and the builder works out both ends of the baseline from the measured width. The
// base point number is stored as the pen style.
TYPED_TEST(BuildTest, TextByBasePoint) {
  auto& m = this->m;
  // Lower left: the given point is the start.
  ASSERT_TRUE(m.AddEntMoji(0, 0, 0, 2, 1, 0, 0, 0, 5, 6, 4, 4, 0, 0, u"", u"ab"));
  const double run = qm::MojiWidth(u"ab", 4, 0);
  EXPECT_EQ(this->LastMoji().start_x, 5);
  EXPECT_EQ(this->LastMoji().start_y, 6);
  EXPECT_DOUBLE_EQ(this->LastMoji().end_x, 5 + run);
  EXPECT_DOUBLE_EQ(this->LastMoji().end_y, 6);
  // Lower right: the given point is the end, the start one run to the left.
  ASSERT_TRUE(m.AddEntMoji(0, 0, 0, 2, 3, 0, 0, 0, 5, 6, 4, 4, 0, 0, u"", u"ab"));
  EXPECT_DOUBLE_EQ(this->LastMoji().end_x, 5);
  EXPECT_DOUBLE_EQ(this->LastMoji().end_y, 6);
  EXPECT_DOUBLE_EQ(this->LastMoji().start_x, 5 - run);
  EXPECT_EQ(this->LastMoji().att.nPenStyle, 3);
  // Centre at 90 degrees: the text runs upward through the point.
  ASSERT_TRUE(m.AddEntMoji(0, 0, 0, 2, 5, 0, 0, 0, 0, 0, 4, 2, 0, 90, u"", u"ab"));
  // The centre lies half the height, 1, above the baseline and half a run along it. Unrotated, the
  // start would be (-run / 2, -1); turning it by 90 degrees gives (1, -run / 2). A tolerance is
  // used because the rotation is not exact in floating point.
  EXPECT_NEAR(this->LastMoji().start_x, 1, 1e-12);
  EXPECT_NEAR(this->LastMoji().start_y, -run / 2, 1e-12);
  EXPECT_NEAR(this->LastMoji().end_y, run / 2, 1e-12);
  // Vertical writing measures the run with fixed widths along the height.
  ASSERT_TRUE(m.AddEntMoji(0, 0, 0, 2, 3, 0, 4, 0, 0, 0, 2, 5, 1, 0, u"", u"abc"));
  // Flag 4 selects vertical writing, so the height 5 is the advance per character here, not the
  // width 2.
  EXPECT_DOUBLE_EQ(this->LastMoji().start_x, -qm::MojiWidthFixed(u"abc", 5, 1));
  // Text type 2 supplies the sizes before the points are measured.
  ASSERT_TRUE(m.AddEntMoji(0, 0, 0, 2, 3, 0, 0, 2, 0, 0, 99, 99, 99, 0, u"", u"ab"));
  // The lookup must come before the measuring: with the passed 99s the start would lie far to the
  // left of where the 2.5 of type 2 puts it.
  EXPECT_DOUBLE_EQ(this->LastMoji().start_x, -qm::MojiWidth(u"ab", 2.5, 0));
  EXPECT_EQ(this->LastMoji().dSizeX, 2.5);
}

// A fill colour is stored when the requested pen colour is 10 and the value lies between 0 and
// 0xFFFFFF. 0x1000000 is one too high and -1 too low, so both store 0, as does a valid fill with
// pen colour 5.
TYPED_TEST(BuildTest, SolidCornersAndFillColour) {
  auto& m = this->m;
  ASSERT_TRUE(m.AddEntSolid(0, 0, 0, 10, 1, 0, 0, 0x123456, 0, 0, 1, 0, 1, 1, 0, 1));
  EXPECT_EQ(this->LastSolid().Color, 0x123456u);
  EXPECT_EQ(this->LastSolid().att.nPenColor, 10);
  ASSERT_TRUE(m.AddEntSolid(0, 0, 0, 10, 1, 0, 0, 0x1000000, 0, 0, 1, 0, 1, 1, 0, 1));
  EXPECT_EQ(this->LastSolid().Color, 0u);
  ASSERT_TRUE(m.AddEntSolid(0, 0, 0, 10, 1, 0, 0, -1, 0, 0, 1, 0, 1, 1, 0, 1));
  EXPECT_EQ(this->LastSolid().Color, 0u);
  ASSERT_TRUE(m.AddEntSolid(0, 0, 0, 5, 1, 0, 0, 0x123456, 0, 0, 1, 0, 1, 1, 0, 1));
  EXPECT_EQ(this->LastSolid().Color, 0u);
  // Colour 65546 is stored as 10 but was not asked for as 10: no fill colour.
  ASSERT_TRUE(m.AddEntSolid(0, 0, 0, 65546, 1, 0, 0, 0x123456, 0, 0, 1, 0, 1, 1, 0, 1));
  EXPECT_EQ(this->LastSolid().att.nPenColor, 10);
  EXPECT_EQ(this->LastSolid().Color, 0u);

  // With two points the missing corners repeat the second one, so the four stored corners collapse
  // to a segment from (1, 2) to (3, 4).
  ASSERT_TRUE(m.AddEntSolid(0, 0, 0, 1, 1, 0, 0, 0, 1, 2, 3, 4));
  const TEntJwwSolid& two = this->LastSolid();
  EXPECT_EQ(two.start_x, 1);
  EXPECT_EQ(two.end_x, 3);
  EXPECT_EQ(two.DPoint2_x, 3);
  EXPECT_EQ(two.DPoint3_y, 4);
  // With three points the fourth corner closes back onto the first, (1, 2), rather than repeating
  // the last.
  ASSERT_TRUE(m.AddEntSolid(0, 0, 0, 1, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6));
  const TEntJwwSolid& three = this->LastSolid();
  EXPECT_EQ(three.DPoint2_x, 5);
  EXPECT_EQ(three.DPoint2_y, 6);
  EXPECT_EQ(three.DPoint3_x, 1);
  EXPECT_EQ(three.DPoint3_y, 2);
  // A corner solid with a style above 100 keeps it; one at 100 or below is tested.
  ASSERT_TRUE(m.AddEntSolid(0, 0, 0, 1, 200, 0, 0, 0, 0, 0, 1, 1));
  EXPECT_EQ(this->LastSolid().att.nPenStyle, 200);
  ASSERT_TRUE(m.AddEntSolid(0, 0, 0, 1, 100, 0, 0, 0, 0, 0, 1, 1));
  EXPECT_EQ(this->LastSolid().att.nPenStyle, 1);
}

// Arc solids reuse the corner fields for other values: start is the centre, end_x the radius,
// end_y the flattening, DPoint2 the tilt and start angle, DPoint3 the span and a shape code. Code
// that treats every solid's fields as corners would misread them.
TYPED_TEST(BuildTest, ArcSolids) {
  auto& m = this->m;
  ASSERT_TRUE(m.AddEntSolidA(0, 0, 0, 10, 0, 0, 0xFF, 1, 2, 3, 0.5, 90));
  const TEntJwwSolid& w = this->LastSolid();
  EXPECT_EQ(w.att.nPenStyle, 111);
  EXPECT_EQ(w.Color, 0xFFu);
  EXPECT_EQ(w.start_x, 1);
  EXPECT_EQ(w.start_y, 2);
  EXPECT_EQ(w.end_x, 3);
  EXPECT_EQ(w.end_y, 0.5);
  EXPECT_EQ(w.DPoint2_x, kPi / 2);
  EXPECT_EQ(w.DPoint2_y, 0.0);
  EXPECT_EQ(w.DPoint3_x, 2 * kPi);
  EXPECT_EQ(w.DPoint3_y, 100.0);
  // The longer overload gives a start and a span, so the shape code is 0 instead of the 100 of the
  // full circle above.
  ASSERT_TRUE(m.AddEntSolidA(0, 0, 0, 1, 0, 0, 0, 0, 0, 3, 1, 0, 90, 180));
  EXPECT_EQ(this->LastSolid().DPoint2_y, kPi / 2);
  EXPECT_EQ(this->LastSolid().DPoint3_x, kPi);
  EXPECT_EQ(this->LastSolid().DPoint3_y, 0.0);

  // Expected shape code and angles for each tp. Type 7 is the full form: it replaces the given 90
  // and 180 with 0 and 2 pi, as the others do not.
  struct C {
    int32_t tp;
    double shape, start, span;
  };
  for (const C& c : {C{1, 0.0, kPi / 2, kPi}, C{2, 5.0, kPi / 2, kPi}, C{3, -1.0, kPi / 2, kPi},
                     C{7, 100.0, 0.0, 2 * kPi}}) {
    SCOPED_TRACE(c.tp);
    ASSERT_TRUE(m.AddEntSolidC(0, 0, 0, 1, c.tp, 0, 0, 0, 0, 0, 3, 1, 0, 90, 180));
    EXPECT_EQ(this->LastSolid().att.nPenStyle, 101);
    EXPECT_EQ(this->LastSolid().DPoint3_y, c.shape);
    EXPECT_EQ(this->LastSolid().DPoint2_y, c.start);
    EXPECT_EQ(this->LastSolid().DPoint3_x, c.span);
  }
  // Here DPoint3_y carries the extra argument 1.5 instead of a shape code, so the type has to be
  // told by the style: 106 for tp 2 and 105 for tp 1.
  ASSERT_TRUE(m.AddEntSolidD(0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 3, 1.5, 1, 0, 0, 90));
  EXPECT_EQ(this->LastSolid().att.nPenStyle, 106);
  EXPECT_EQ(this->LastSolid().DPoint3_y, 1.5);
  ASSERT_TRUE(m.AddEntSolidD(0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 3, 1.5, 1, 0, 0, 90));
  EXPECT_EQ(this->LastSolid().att.nPenStyle, 105);
}

// An insert names its definition by zero-based position, which must be below EntBlockDefN. Refused
// inserts leave both the block count and the total unchanged.
TYPED_TEST(BuildTest, BlockInserts) {
  auto& m = this->m;
  EXPECT_FALSE(m.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0));
  ASSERT_TRUE(m.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"B"));
  EXPECT_FALSE(m.AddEntBlock(0, 0, 0, 1, 1, 0, 0, m.EntBlockDefN, 0, 0, 1, 1, 0));
  EXPECT_FALSE(m.AddEntBlock(0, 0, 0, 1, 1, 0, 0, -1, 0, 0, 1, 1, 0));
  EXPECT_EQ(m.EntBlockN, 0);
  EXPECT_EQ(m.Enthd.n1, 0);
  // A scale of 0 becomes 1, while -1 is kept. Flag 16 shows up as pen style 65, not as a bit in
  // sFlg.
  ASSERT_TRUE(m.AddEntBlock(0, 0, 0, 1, 1, 0, 16, 0, 5, 6, 0, -1, 90));
  const TEntJwwBlock& b = this->LastBlock();
  EXPECT_EQ(b.dBairitsuX, 1.0);
  EXPECT_EQ(b.dBairitsuY, -1.0);
  EXPECT_EQ(b.att.nPenStyle, 65);
  EXPECT_EQ(b.radKaitenKaku, kPi / 2);
  EXPECT_EQ(b.DPKijunTen_x, 5);
  EXPECT_EQ(b.nNumber, 0u);
}

TYPED_TEST(BuildTest, InsertNamesTheDefinitionAtThatPosition) {
  auto& m = this->m;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(m.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"B"));
  // Gives the definition a number that differs from its position, so mixing up the two would be
  // seen. The insert stores the number 5, and building the tree turns it back into position 1.
  m.EntBlockDef[1].nNumber = 5;
  ASSERT_TRUE(m.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0));
  EXPECT_EQ(this->LastBlock().nNumber, 5u);
  ASSERT_TRUE(m.AddEntPost());
  ASSERT_EQ(m.EntBlockTreeN, 1);
  EXPECT_EQ(m.EntBlockTree[0].defno, 1);
}

// The definition adders take a position as first argument and refuse -1, or 1 when a single
// definition exists, before any count changes.
TYPED_TEST(BuildTest, DefinitionAddersCheckThePosition) {
  auto& m = this->m;
  EXPECT_FALSE(m.AddBlkLine(0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1));
  ASSERT_TRUE(m.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"B"));
  EXPECT_FALSE(m.AddBlkLine(-1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1));
  EXPECT_FALSE(m.AddBlkLine(1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1));
  EXPECT_FALSE(m.AddBlkTen(1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1));
  EXPECT_FALSE(m.AddBlkMoji(1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, u"", u""));
  EXPECT_FALSE(m.AddBlkSolid(1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1));
  EXPECT_FALSE(m.AddBlkBlock(1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0));
  EXPECT_EQ(m.EntBlockDef[0].N, 0);
  EXPECT_EQ(m.Enthd.n1, 0);
  // Every kind lands in the definition's own list, never in the drawing's.
  ASSERT_TRUE(m.AddBlkLine(0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1));
  ASSERT_TRUE(m.AddBlkArc(0, 0, 0, 0, 1, 1, 0, 8, 0, 0, 1, 1, 0, 0, 0));
  ASSERT_TRUE(m.AddBlkTen(0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1));
  ASSERT_TRUE(m.AddBlkMoji(0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, u"", u"t"));
  // The overload with a single base point; it counts as text like the one above.
  ASSERT_TRUE(m.AddBlkMoji(0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, u"", u"t"));
  ASSERT_TRUE(m.AddBlkSolid(0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1));
  ASSERT_TRUE(m.AddBlkSolid(0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 1));
  ASSERT_TRUE(m.AddBlkSolid(0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1));
  ASSERT_TRUE(m.AddBlkSolidA(0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0));
  ASSERT_TRUE(m.AddBlkSolidA(0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 90));
  ASSERT_TRUE(m.AddBlkSolidC(0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 90));
  ASSERT_TRUE(m.AddBlkSolidD(0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0.5, 1, 0, 0, 90));
  const TEntJwwBlockDef& d = m.EntBlockDef[0];
  // One line, one arc, one point, two texts and seven solids make 12. The total n1 counts the
  // drawing's own entities, so it stays 0.
  EXPECT_EQ(d.N, 12);
  EXPECT_EQ(d.mLineN, 1);
  EXPECT_EQ(d.mEnkoN, 1);
  EXPECT_EQ(d.mTenN, 1);
  EXPECT_EQ(d.mMojiN, 2);
  EXPECT_EQ(d.mSolidN, 7);
  // The twelfth entity added is the seventh solid, so index 11 in the order list points to kind 6
  // at position 6.
  EXPECT_EQ(d.mNo[11].EntType, 6);
  EXPECT_EQ(d.mNo[11].EntNo, 6);
  EXPECT_EQ(m.Enthd.n1, 0);
}

// Nested inserts must not form a loop, because expanding the tree would then not end. The check
// follows indirect containment too: 2 may not hold 0, since 0 already reaches 2 through 1. Holding
// the same definition by two paths is no loop and is allowed.
TYPED_TEST(BuildTest, InsertThatWouldContainItselfIsRefused) {
  auto& m = this->m;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(m.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"B"));
  EXPECT_FALSE(m.AddBlkBlock(0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0));  // itself
  ASSERT_TRUE(m.AddBlkBlock(0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0));   // 0 holds 1
  ASSERT_TRUE(m.AddBlkBlock(1, 0, 0, 0, 1, 1, 0, 0, 2, 0, 0, 1, 1, 0));   // 1 holds 2
  EXPECT_FALSE(m.AddBlkBlock(2, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0));  // 2 would hold 0
  EXPECT_FALSE(m.AddBlkBlock(1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0));  // 1 would hold 0
  ASSERT_TRUE(m.AddBlkBlock(0, 0, 0, 0, 1, 1, 0, 0, 2, 0, 0, 1, 1, 0));   // 0 holds 2 twice over
  EXPECT_EQ(m.EntBlockDef[2].N, 0);
  EXPECT_EQ(m.EntBlockDef[1].N, 1);
  EXPECT_EQ(m.EntBlockDef[0].N, 2);
  ASSERT_TRUE(m.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0));
  ASSERT_TRUE(m.AddEntPost());
  // Four nodes: the drawing's insert of 0, the 1 inside it, the 2 inside that 1, and the 2 that 0
  // holds directly. A shared definition counts once per path.
  EXPECT_EQ(m.EntBlockTreeN, 4);
}

TYPED_TEST(BuildTest, PostOnEmptyModel) {
  auto& m = this->m;
  // Clears the model again after SetUp, so Pre and Post have no entities or definitions to work
  // on.
  m.DataInit();
  EXPECT_TRUE(m.AddEntPre());
  EXPECT_TRUE(m.AddEntPost());
  EXPECT_EQ(m.EntBlockTreeN, 0);
  EXPECT_EQ(m.EntNo.size(), 0u);
}

TYPED_TEST(BuildTest, PostRebuildsTheTree) {
  auto& m = this->m;
  ASSERT_TRUE(m.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"B"));
  ASSERT_TRUE(m.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"C"));
  ASSERT_TRUE(m.AddBlkLine(1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1));
  ASSERT_TRUE(m.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 1, 10, 20, 2, 2, 0));
  // Adding an insert does not touch the tree; it is stale until AddEntPost rebuilds it.
  EXPECT_EQ(m.EntBlockTreeN, 0);
  ASSERT_TRUE(m.AddEntPost());
  ASSERT_EQ(m.EntBlockTreeN, 1);
  EXPECT_EQ(m.EntBlockTree[0].defno, 1);
  // The rebuild also marks which definitions are in use: definition 0 has no insert, and
  // definition 1 is reached from the drawing.
  EXPECT_FALSE(m.EntBlockDef[0].ref_flag);
  EXPECT_TRUE(m.EntBlockDef[1].ref_flag);
  EXPECT_EQ(m.EntBlockDef[1].mLine.size(), 1u);
}

// ---- the part-file model's extents --------------------------------------

TEST(JwsBuild, PostWithoutEntitiesKeepsTheExtents) {
  TJwsData m;
  m.DataDefaultSet();
  m.Enthd.Mx1 = 1;
  m.Enthd.My1 = 2;
  m.Enthd.Mx2 = 3;
  m.Enthd.My2 = 4;
  // With neither entities nor definitions there is nothing to measure, so the extents already in
  // the header survive.
  ASSERT_TRUE(m.AddEntPost());
  EXPECT_EQ(m.Enthd.Mx1, 1);
  EXPECT_EQ(m.Enthd.My1, 2);
  EXPECT_EQ(m.Enthd.Mx2, 3);
  EXPECT_EQ(m.Enthd.My2, 4);
}

TEST(JwsBuild, PostStoresTheExtentsWithTheBasePoint) {
  TJwsData m;
  m.DataDefaultSet();
  m.Enthd.BasePoint_x = -5;
  m.Enthd.BasePoint_y = 50;
  ASSERT_TRUE(m.AddEntLine(0, 0, 0, 1, 1, 0, 0, 10, 20, 30, 40));
  ASSERT_TRUE(m.AddEntPost());
  // The stored box covers the line from (10, 20) to (30, 40) and the base point (-5, 50). The base
  // point therefore sets the left and top edges, and the line the other two.
  EXPECT_EQ(m.Enthd.Mx1, -5);
  EXPECT_EQ(m.Enthd.My1, 20);
  EXPECT_EQ(m.Enthd.Mx2, 30);
  EXPECT_EQ(m.Enthd.My2, 50);
  // The measured extents are also left in the qm globals, so a later measurement can overwrite
  // them.
  EXPECT_EQ(qm::gExtMaxY, 50);
}

TEST(JwsBuild, PostWithOnlyADefinitionStoresExtents) {
  TJwsData m;
  m.DataDefaultSet();
  // A stale value that has to be replaced: one definition, even without entities, is enough to
  // make AddEntPost store new extents.
  m.Enthd.Mx1 = 99;
  ASSERT_TRUE(m.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"B"));
  ASSERT_TRUE(m.AddEntPost());
  // Only the base point: a degenerate box widened by 10 on every side.
  EXPECT_EQ(m.Enthd.Mx1, -10);
  EXPECT_EQ(m.Enthd.My2, 10);
}

TEST(JwwBuild, DrawingPostLeavesTheHeaderAlone) {
  TJwwData m;
  m.DataDefaultSet();
  // Copied by value before the post step, so the comparison is with the old scale and not with the
  // field itself.
  const double before = m.Enthd.dBairitsu;
  ASSERT_TRUE(m.AddEntLine(0, 0, 0, 1, 1, 0, 0, 10, 20, 30, 40));
  ASSERT_TRUE(m.AddEntPost());
  EXPECT_EQ(m.Enthd.dBairitsu, before);
  EXPECT_EQ(m.Enthd.n1, 1);
}

}  // namespace
