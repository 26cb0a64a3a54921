// The drawing's pens, SXF colours, background and line types copied into the
// display attribute table.
#include <gtest/gtest.h>

#include <cmath>

#include "core/JwwUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "tests/worker/WorkerTestUtil.h"

using namespace qm;

namespace {

// The tests change jw or the mode globals, run a copy through form, and read the result back from
// gJwAttr. The globals outlive a test, so SetUp gives each one its start value again.
class Colors : public ::testing::Test {
 protected:
  void SetUp() override {
    // The form writes through this global pointer, so a table must exist before a copy runs.
    // TearDown deletes it, which gives the next test untouched defaults.
    gJwAttr = new TgraAttribute;
    gJwAttr->SetBackColor(0);
    gBackColorNo = 0;
    gJwwColorMode = 2;
    gJwwLtypeMode = 2;
    gJwwDpiFlag = 0;
    gLtypeUnit = 0.035;
    // Full-length tables. Entry 0 of EntCol is the background and entries 1 to 8 are pens;
    // EntColS[n] lands in colour slot 100 + n. EntLtp1 fills line type slots from 1, EntLtp2 from
    // 9, EntLtp3 from 14, and EntLtpS[n] goes to slot 30 + n.
    jw.EntCol.resize(10);
    jw.EntColS.resize(257);
    jw.EntLtp1.resize(8);
    jw.EntLtp2.resize(5);
    jw.EntLtp3.resize(4);
    jw.EntLtpS.resize(33);
    jw.Enthd.jwVer = 600;
    // Screen and print values differ in every entry, so reading the wrong column or the wrong pen
    // changes a result.
    for (int n = 0; n < 10; ++n) {
      jw.EntCol[n].aPenColor = 0x00102030 + n;
      jw.EntCol[n].aPrtPenColor = 0x00405060 + n;
      jw.EntCol[n].anPenWidth = n;
      jw.EntCol[n].anPrtPenWidth = 10 * n;
      jw.EntCol[n].adPrtTenHankei = 0.5 + n;
    }
    jw.EntCol[0].aPenColor = jw.EntCol[0].aPrtPenColor = 0x00808080;  // a background that decides nothing
  }
  void TearDown() override {
    delete gJwAttr;
    gJwAttr = nullptr;
  }
  double Seg(int slot, int i) const { return gJwAttr->GetAttrTyppa1_(slot, i); }

  TJwwData jw;
  wt::FakeView view;
  // Its initialiser takes view, so view has to stay declared above it.
  TForm1 form{view, {u"/nowhere/QuillmereSub"}};
};

// A negative nMaxDrawWid gives the unit 1 / |value|, but at least 0.01: -50 gives 0.02 and -300
// gives 0.01. Otherwise the unit is 0.085 when the flag is 1, or when nPrtDpi is 1 and the version
// is above 420, and 0.042 in the other rows.
TEST_F(Colors, PenWidthUnitFollowsTheHeader) {
  struct Case {
    int32_t maxDrawWid, ver, dpi, dpiFlag;
    double unit;
  } cases[] = {
      {-50, 600, 0, 0, 0.02},   {-100, 600, 0, 0, 0.01}, {-1, 600, 0, 0, 1.0},
      {-300, 600, 0, 0, 0.01},  {-101, 700, 360, 1, 0.01},
      {0, 600, 1, 0, 0.085},    {0, 600, 0, 0, 0.042},   {0, 600, 0, 1, 0.085},
      {5, 700, 360, 0, 0.042},  {0, 420, 1, 0, 0.042},   {0, 420, 1, 1, 0.085},
      {0, 421, 1, 0, 0.085},
  };
  for (const auto& c : cases) {
    jw.Enthd.nMaxDrawWid = c.maxDrawWid;
    jw.Enthd.jwVer = c.ver;
    jw.Enthd.nPrtDpi = c.dpi;
    gJwwDpiFlag = c.dpiFlag;
    form.JwwFileColorSet(jw);
    // Mode 2 reads the print width, which is 10 * n here: pen 3 with nMaxDrawWid -50 becomes 30 *
    // 0.02 = 0.6.
    for (int n = 1; n <= 8; ++n)
      EXPECT_DOUBLE_EQ(gJwAttr->GetAttrColwid(n), 10 * n * c.unit) << c.maxDrawWid << " " << c.ver << " pen " << n;
  }
}

TEST_F(Colors, PrintModeCopiesPrintPensAndSxfColours) {
  // Pen 9 is compared with its own earlier values, so the test does not depend on what the
  // defaults are.
  const double pen9Width = gJwAttr->GetAttrColwid(9);
  const uint32_t pen9Color = gJwAttr->GetAttrColcol(9);
  jw.Enthd.nMaxDrawWid = -100;
  // The file keeps red in the low byte and the table keeps it above green and blue, so 0x000000FF
  // has to arrive as 0xFFFF0000.
  jw.EntCol[1].aPrtPenColor = 0x000000FF;  // red in the file
  jw.EntColS[1].aPrtPenColor = 0x00FF0000;  // blue
  jw.EntColS[1].anPrtPenWidth = 25;
  jw.EntColS[1].adPrtTenHankei = 0.7;
  // The last SXF entry, which must reach slot 356.
  jw.EntColS[256].aPrtPenColor = 0x0000FF00;
  jw.EntColS[256].anPrtPenWidth = 3;
  form.JwwFileColorSet(jw);
  EXPECT_EQ(gJwAttr->GetAttrColcol(1), 0xFFFF0000u);
  EXPECT_DOUBLE_EQ(gJwAttr->GetAttrColten(1), 1.5);
  EXPECT_EQ(gJwAttr->GetAttrColcol(2), ColorToAlpha(0x00405062));
  EXPECT_EQ(gJwAttr->GetAttrColcol(101), 0xFF0000FFu);
  EXPECT_DOUBLE_EQ(gJwAttr->GetAttrColwid(101), 0.25);  // SXF widths: 0.01 mm steps always
  EXPECT_DOUBLE_EQ(gJwAttr->GetAttrColten(101), 0.7);
  EXPECT_EQ(gJwAttr->GetAttrColcol(356), 0xFF00FF00u);
  EXPECT_DOUBLE_EQ(gJwAttr->GetAttrColwid(356), 0.03);
  // Pen 9 is not copied.
  EXPECT_EQ(gJwAttr->GetAttrColcol(9), pen9Color);
  EXPECT_EQ(gJwAttr->GetAttrColwid(9), pen9Width);
}

TEST_F(Colors, ScreenModeCopiesScreenPens) {
  gJwwColorMode = 1;
  jw.Enthd.nMaxDrawWid = -100;
  jw.EntColS[5].aPenColor = 0x00010203;
  jw.EntColS[5].anPenWidth = 7;
  form.JwwFileColorSet(jw);
  // Entry 3 holds 0x00102030 + 3 for the screen. Its print colour, 0x00405063, would show a mix-up
  // of the modes.
  EXPECT_EQ(gJwAttr->GetAttrColcol(3), ColorToAlpha(0x00102033));
  EXPECT_DOUBLE_EQ(gJwAttr->GetAttrColwid(3), 0.03);
  EXPECT_EQ(gJwAttr->GetAttrColcol(105), 0xFF030201u);
  EXPECT_DOUBLE_EQ(gJwAttr->GetAttrColwid(105), 0.07);
}

TEST_F(Colors, OtherModeCopiesNoPenButStillTakesTheBackground) {
  // Mode 3 is neither screen nor print, yet the background still comes from the print colour: the
  // screen colour of entry 0 is mid grey and could not change the scheme.
  gJwwColorMode = 3;
  const uint32_t before = gJwAttr->GetAttrColcol(1);
  jw.EntCol[0].aPrtPenColor = 0x000A0A0A;
  form.JwwFileColorSet(jw);
  EXPECT_EQ(gJwAttr->GetAttrColcol(1), before);
  EXPECT_EQ(gBackColorNo, 1);
  gJwwColorMode = 0;
  // Near white would switch the scheme back to 0 if mode 0 read it.
  jw.EntCol[0].aPrtPenColor = 0x00F0F0F0;
  form.JwwFileColorSet(jw);
  EXPECT_EQ(gBackColorNo, 1);  // mode 0 leaves the background too
}

// The scheme becomes 1 when all three channels are at most 20 (0x14) and 0 when all are at least
// 235 (0xEB). Anything else keeps the current scheme: 0x15 in one channel or 0xEA in one channel
// is enough.
TEST_F(Colors, BackgroundScheme) {
  struct Case {
    int32_t color;
    int start;
    int expect;
  } cases[] = {
      {0x000A0A0A, 0, 1}, {0x00141414, 0, 1}, {0x00F0F0F0, 1, 0}, {0x00EBEBEB, 1, 0},
      {0x00808080, 0, 0}, {0x00808080, 1, 1}, {0x00000015, 0, 0}, {0x00EAFFFF, 1, 1},
  };
  for (const auto& c : cases) {
    // The global and the table each hold the scheme, so both start from the same value and both
    // are checked.
    gBackColorNo = c.start;
    gJwAttr->SetBackColor(c.start);
    jw.EntCol[0].aPrtPenColor = c.color;
    form.JwwFileColorSet(jw);
    EXPECT_EQ(gBackColorNo, c.expect) << std::hex << c.color;
    EXPECT_EQ(gJwAttr->GetBackColorNo(), c.expect) << std::hex << c.color;
  }
  // Screen mode reads the screen colour of entry 0.
  gJwwColorMode = 1;
  // The last case left scheme 1. The white print colour would turn it to 0, so a black result
  // shows that the screen colour was read.
  jw.EntCol[0].aPenColor = 0x00000000;
  jw.EntCol[0].aPrtPenColor = 0x00FFFFFF;
  form.JwwFileColorSet(jw);
  EXPECT_EQ(gJwAttr->GetBackColor(), 0xFF000000u);
}

TEST_F(Colors, NoPenTableChangesNothing) {
  jw.EntCol.clear();
  const uint32_t before = gJwAttr->GetAttrColcol(1);
  form.JwwFileColorSet(jw);
  EXPECT_EQ(gJwAttr->GetAttrColcol(1), before);
}

TEST_F(Colors, ShortTablesAreNotReadPastTheirEnd) {
  // Leaves the background and pens 1 and 2. The SXF colours keep only entry 1, and the SXF line
  // types only entry 0, which has no slot.
  jw.EntCol.resize(3);
  jw.EntColS.resize(2);
  jw.EntLtp1.resize(1);
  jw.EntLtp2.clear();
  jw.EntLtpS.resize(1);
  form.JwwFileColorSet(jw);
  form.JwwFileLtypeSet(jw);
  SUCCEED();
}

// Neighbouring equal bits merge into one run, positive for set bits and negative for clear ones. A
// run's length is its bit count times the pitch times e.
TEST_F(Colors, PatternsBecomeRunsFromTheTopBit) {
  jw.Enthd.nMaxDrawWid = -100;  // e = 0.035
  // The length of one bit with the print pitch 2. The screen pitch 5 set below must not enter in
  // mode 2.
  const double p = 2 * 0.035;
  jw.EntLtp1[0].alLType = static_cast<int32_t>(0xFFFFFFFFu);
  // 1001 repeated: one bit, fifteen runs of two, one bit, which makes 17 runs and 32 bits.
  jw.EntLtp1[1].alLType = static_cast<int32_t>(0x99999999u);
  // 11000011 repeated: two bits, seven runs of four, two bits, so 9 runs.
  jw.EntLtp1[2].alLType = static_cast<int32_t>(0xC3C3C3C3u);
  jw.EntLtp1[3].alLType = 0;
  jw.EntLtp1[4].alLType = 1;
  for (int i = 0; i < 8; ++i) {
    jw.EntLtp1[i].anPrtTokushuSenPich = 2;
    jw.EntLtp1[i].anTokushuSenPich = 5;
  }
  form.JwwFileLtypeSet(jw);
  EXPECT_EQ(gJwAttr->GetAttrTypseg_(0), 0);
  EXPECT_EQ(gJwAttr->GetAttrTyppit_(0), 0);
  ASSERT_EQ(gJwAttr->GetAttrTypseg_(1), 1);
  EXPECT_DOUBLE_EQ(Seg(1, 0), 32 * p);
  ASSERT_EQ(gJwAttr->GetAttrTypseg_(2), 17);
  EXPECT_DOUBLE_EQ(Seg(2, 0), p);
  for (int i = 1; i < 16; ++i) EXPECT_DOUBLE_EQ(Seg(2, i), (i % 2 == 1 ? -2 : 2) * p) << i;
  EXPECT_DOUBLE_EQ(Seg(2, 16), p);
  EXPECT_NEAR(gJwAttr->GetAttrTyppit_(2), 32 * p, 1e-12);  // every run, beyond the default count
  ASSERT_EQ(gJwAttr->GetAttrTypseg_(3), 9);
  EXPECT_DOUBLE_EQ(Seg(3, 0), 2 * p);
  EXPECT_DOUBLE_EQ(Seg(3, 1), -4 * p);
  EXPECT_DOUBLE_EQ(Seg(3, 7), -4 * p);
  EXPECT_DOUBLE_EQ(Seg(3, 8), 2 * p);
  ASSERT_EQ(gJwAttr->GetAttrTypseg_(4), 1);
  // The only run is a gap and negative, while the pitch adds up absolute lengths and stays
  // positive.
  EXPECT_DOUBLE_EQ(Seg(4, 0), -32 * p);
  EXPECT_NEAR(gJwAttr->GetAttrTyppit_(4), 32 * p, 1e-12);
  ASSERT_EQ(gJwAttr->GetAttrTypseg_(5), 2);  // gap first when bit 31 is clear
  EXPECT_DOUBLE_EQ(Seg(5, 0), -31 * p);
  EXPECT_DOUBLE_EQ(Seg(5, 1), p);
  EXPECT_EQ(gJwAttr->GetAttrTypamp_(1), 0);
}

// A negative nMaxDrawWid fixes e at 0.035 whatever the other fields say. This differs from the pen
// widths, where the same field is a divisor, and where nPrtDpi 0 gives 0.042 instead of 0.035.
TEST_F(Colors, PatternUnitFollowsTheHeader) {
  struct Case {
    int32_t maxDrawWid, ver, dpi, dpiFlag;
    double e;
  } cases[] = {
      {-100, 700, 1, 1, 0.035}, {0, 600, 1, 0, 0.085}, {0, 600, 0, 0, 0.035},
      {0, 600, 0, 1, 0.085},    {0, 700, 360, 0, 0.042}, {0, 420, 360, 0, 0.035},
  };
  for (const auto& c : cases) {
    jw.Enthd.nMaxDrawWid = c.maxDrawWid;
    jw.Enthd.jwVer = c.ver;
    jw.Enthd.nPrtDpi = c.dpi;
    gJwwDpiFlag = c.dpiFlag;
    jw.EntLtp1[0].alLType = static_cast<int32_t>(0xFFFFFFFFu);
    jw.EntLtp1[0].anPrtTokushuSenPich = 1;
    form.JwwFileLtypeSet(jw);
    EXPECT_DOUBLE_EQ(Seg(1, 0), 32 * c.e) << c.maxDrawWid << " " << c.ver << " " << c.dpi;
  }
}

TEST_F(Colors, RandomAndDoublePitchLines) {
  // As a pen unit -1 would mean 1.0; the patterns still use 0.035.
  jw.Enthd.nMaxDrawWid = -1;
  const double e = 0.035;
  // After the pattern come the screen amplitude 3 and pitch 1, then the print amplitude 6 and
  // pitch 2.
  jw.EntLtp2[0] = {static_cast<int32_t>(0xFFFF0000u), 3, 1, 6, 2};
  // Its last two values are the screen pitch 9 and the print pitch 4. The pattern has eight runs
  // of four bits.
  jw.EntLtp3[3] = {static_cast<int32_t>(0xF0F0F0F0u), 0, 9, 4};
  form.JwwFileLtypeSet(jw);
  EXPECT_DOUBLE_EQ(gJwAttr->GetAttrTypamp_(9), 6 * e);
  ASSERT_EQ(gJwAttr->GetAttrTypseg_(9), 2);
  EXPECT_DOUBLE_EQ(Seg(9, 0), 16 * 2 * e);
  EXPECT_DOUBLE_EQ(Seg(9, 1), -16 * 2 * e);
  ASSERT_EQ(gJwAttr->GetAttrTypseg_(17), 8);
  EXPECT_DOUBLE_EQ(Seg(17, 0), 4 * 4 * e);
  EXPECT_DOUBLE_EQ(gJwAttr->GetAttrTypamp_(17), 0);
  // Screen mode takes the screen widths and pitches.
  gJwwLtypeMode = 1;
  form.JwwFileLtypeSet(jw);
  EXPECT_DOUBLE_EQ(gJwAttr->GetAttrTypamp_(9), 3 * e);
  EXPECT_DOUBLE_EQ(Seg(9, 0), 16 * 1 * e);
  EXPECT_DOUBLE_EQ(Seg(17, 0), 4 * 9 * e);
}

// SXF pitches are stored from index 1, all positive, and are copied unscaled with alternating
// signs, dash first. The total is the sum of their sizes: 3 + 1 + 0.5 + 1 = 5.5.
TEST_F(Colors, SxfLineTypes) {
  auto& t1 = jw.EntLtpS[1];
  t1.anUDLTypeSegment = 4;
  t1.aadUDLTypePitch[1] = 3.0;
  t1.aadUDLTypePitch[2] = 1.0;
  t1.aadUDLTypePitch[3] = 0.5;
  t1.aadUDLTypePitch[4] = 1.0;
  auto& t2 = jw.EntLtpS[2];
  // More segments than the ten pitches given; the count is cut to 10 and the total is 1 + ... + 10
  // = 55.
  t2.anUDLTypeSegment = 12;
  for (int i = 1; i <= 10; ++i) t2.aadUDLTypePitch[i] = i;
  // A negative count yields no segments, even with a pitch present.
  jw.EntLtpS[32].anUDLTypeSegment = -1;
  jw.EntLtpS[32].aadUDLTypePitch[1] = 5;
  form.JwwFileLtypeSet(jw);
  ASSERT_EQ(gJwAttr->GetAttrTypseg(31), 4);
  EXPECT_DOUBLE_EQ(gJwAttr->GetAttrTyppa1(31, 0), 3.0);
  EXPECT_DOUBLE_EQ(gJwAttr->GetAttrTyppa1(31, 1), -1.0);
  EXPECT_DOUBLE_EQ(gJwAttr->GetAttrTyppa1(31, 2), 0.5);
  EXPECT_DOUBLE_EQ(gJwAttr->GetAttrTyppa1(31, 3), -1.0);
  EXPECT_DOUBLE_EQ(gJwAttr->GetAttrTyppit(31), 5.5);
  ASSERT_EQ(gJwAttr->GetAttrTypseg(32), 10);
  EXPECT_DOUBLE_EQ(gJwAttr->GetAttrTyppa1(32, 9), -10);
  EXPECT_DOUBLE_EQ(gJwAttr->GetAttrTyppit(32), 55);
  EXPECT_EQ(gJwAttr->GetAttrTypseg(62), 0);
  EXPECT_EQ(gJwAttr->GetAttrTyppit(62), 0);
}

TEST_F(Colors, OtherLineTypeModesCopyNothing) {
  const int32_t seg = gJwAttr->GetAttrTypseg_(1);
  const double pit = gJwAttr->GetAttrTyppit_(1);
  jw.EntLtp1[0].alLType = static_cast<int32_t>(0xFFFFFFFFu);
  jw.EntLtp1[0].anPrtTokushuSenPich = 1;
  gJwwLtypeMode = 0;
  form.JwwFileLtypeSet(jw);
  EXPECT_EQ(gJwAttr->GetAttrTypseg_(1), seg);
  EXPECT_EQ(gJwAttr->GetAttrTyppit_(1), pit);
  // Back in a copying mode, so now the empty table alone is what keeps slot 1 unchanged.
  gJwwLtypeMode = 2;
  jw.EntLtp1.clear();
  form.JwwFileLtypeSet(jw);
  EXPECT_EQ(gJwAttr->GetAttrTypseg_(1), seg);
}

}  // namespace
