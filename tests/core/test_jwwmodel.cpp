// Entity checks, text-variable substitution and the JWW model's lifecycle.
#include <gtest/gtest.h>

#include <cmath>

#include "core/JwwListView.h"
#include "core/JwwUnit.h"
#include "core/UnitVal.h"

namespace {

// The text-variable table, its count and the substitution switch are globals, so every test here
// starts and ends with JwwTypeInit. The JwwModel tests below use plain TEST and get no such reset;
// a new test that touches these globals belongs on this fixture.
class JwwTypeTest : public ::testing::Test {
 protected:
  void SetUp() override { JwwTypeInit(); }
  void TearDown() override {
    // SubstitutionWhenSwitchedOn ends with the switch at 1 and three pairs in use. Without this
    // second reset that state would leak into whatever runs next in the same process.
    JwwTypeInit();
  }
};

TEST_F(JwwTypeTest, PenColorKeepsValidAndReplacesInvalid) {
  struct Case { uint16_t in, out; };
  // The values sit on both sides of each limit: 10 stays but 11 becomes 1, 100 becomes 1 but 101
  // stays, 356 stays but 357 becomes 1. 0xFFFF would be -1 if it were ever handled as a signed
  // 16-bit number.
  const Case cases[] = {{1, 1}, {10, 10}, {101, 101}, {356, 356}, {0, 1}, {11, 1}, {100, 1}, {357, 1}, {0xFFFF, 1}};
  for (const Case& c : cases) {
    uint16_t v = c.in;
    CheckPenColor(v);
    EXPECT_EQ(v, c.out) << "colour " << c.in;
  }
}

TEST_F(JwwTypeTest, PenStyleKeepsValidAndReplacesInvalid) {
  struct Case { uint8_t in, out; };
  // Acceptance flips at 9/10, 10/11, 19/20, 30/31 and 62/63, so the gaps at 10 and from 20 to 30
  // are covered as well as both ends. A rejected style becomes 1.
  const Case cases[] = {{1, 1},  {9, 9},  {11, 11}, {19, 19}, {31, 31}, {62, 62},
                        {0, 1},  {10, 1}, {20, 1},  {30, 1},  {63, 1},  {100, 1}, {255, 1}};
  for (const Case& c : cases) {
    // Colour 5 is valid, so it has to come through unchanged even in the rows where the style is
    // replaced.
    uint16_t col = 5;
    uint8_t st = c.in;
    CheckPenColorStyle(col, st);
    // The cast makes the message print a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(st, c.out) << "style " << int(c.in);
    EXPECT_EQ(col, 5);
  }
  uint16_t col = 0;
  uint8_t st = 0;
  CheckPenColorStyle(col, st);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(st, 1);
  // The two tests are independent: a bad colour does not touch a good style.
  col = 400;
  st = 12;
  CheckPenColorStyle(col, st);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(st, 12);
}

TEST_F(JwwTypeTest, TypeInitEmptiesTextVariables) {
  // Dirty values first, otherwise the checks after JwwTypeInit would pass even if it did nothing.
  qm::gMojiVar = {{u"%%a", u"A"}};
  qm::gMojiVarN = 1;
  gJwwMojiSubst = 1;
  JwwTypeInit();
  EXPECT_EQ(qm::gMojiVarN, 0);
  EXPECT_TRUE(qm::gMojiVar.empty());
  EXPECT_EQ(gJwwMojiSubst, 0);
  EXPECT_EQ(gJwwDefPenColor, 1);
  EXPECT_EQ(gJwwDefPenStyle, 1);
}

TEST_F(JwwTypeTest, SubstitutionIsOffAfterInit) {
  JwwTypeInit();
  // The pair is added after the init and the count covers it, so only the switch, still 0, can
  // keep the text from being replaced.
  qm::gMojiVar = {{u"%%a", u"A"}};
  qm::gMojiVarN = 1;
  std::u16string s = u"%%a";
  MojiStrReplace(s);
  EXPECT_EQ(s, u"%%a");
}

TEST_F(JwwTypeTest, SubstitutionWhenSwitchedOn) {
  // The count, not the vector's size, limits the search, and the search has to run from the front
  // so that "first" wins over "second".
  qm::gMojiVar = {{u"%%k", u"first"}, {u"%%k", u"second"}, {u"%%Up", u"U"}, {u"%%late", u"L"}};
  qm::gMojiVarN = 3;  // the fourth pair is not in use
  gJwwMojiSubst = 1;
  struct Case { std::u16string in, out; };
  const Case cases[] = {
      {u"%%k", u"first"},        // first of two equal keys
      {u"%%up", u"%%up"},        // letter case matters
      {u"%%Up", u"U"},
      {u"x%%k", u"x%%k"},        // "%%" only later in the text
      {u"", u""},
      {u"%%k ", u"%%k "},        // the whole text must match
      {u"%%late", u"%%late"},    // beyond gMojiVarN
  };
  for (const Case& c : cases) {
    std::u16string s = c.in;
    MojiStrReplace(s);
    EXPECT_EQ(s, c.out);
  }
}

TEST(JwwModel, NewObjectIsEmpty) {
  TJwwData m;
  EXPECT_EQ(m.Enthd.jwVer, 0);
  EXPECT_TRUE(m.Enthd.jwID.empty());
  EXPECT_EQ(m.Enthd.dPrtBairitsu, 1.0);
  // Slots 1 to 8 are checked; index 0 is left out. The -1 and 1.0 values show that a new header is
  // not simply zero-filled.
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(m.Enthd.nZoomJumpGLay[i], -1);
    EXPECT_EQ(m.Enthd.dZoomJumpBairitsu[i], 1.0);
  }
  EXPECT_EQ(m.Enthd.dMemoriHyoujiMin, 1.0);
  EXPECT_EQ(m.Enthd.dBairitsu, 1.0);
  EXPECT_EQ(m.Enthd.dHanniBairitsu, 1.0);
  EXPECT_EQ(m.Enthd.nMojiBG, 0);
  EXPECT_EQ(m.FileOutOpt, 0);
  EXPECT_FALSE(m.MojiEncode);
  // One sum stands in for seven checks, on the premise that no count is negative.
  EXPECT_EQ(m.EntLineN + m.EntEnkoN + m.EntTenN + m.EntMojiN + m.EntSunpoN + m.EntSolidN + m.EntBlockN, 0);
  EXPECT_EQ(m.EntBlockDefN, 0);
  EXPECT_EQ(m.EntBlockTreeN, 0);
  EXPECT_EQ(m.BindImageN, 0);
  EXPECT_TRUE(m.EntLgrp.empty());
  EXPECT_TRUE(m.EntLay.empty());
  EXPECT_TRUE(m.EntColS.empty());
  EXPECT_TRUE(m.EntLtpS.empty());
  EXPECT_TRUE(m.EntMoj.empty());
  EXPECT_TRUE(m.EntNo.empty());
}

TEST(JwwModel, DefaultSetGivesNewDrawing) {
  TJwwData m;
  m.DataDefaultSet();
  const TEntJwwHeader& h = m.Enthd;
  EXPECT_EQ(h.jwVer, 600);
  EXPECT_EQ(h.jwID, u"JwwData.");
  EXPECT_EQ(h.lnSunpou1, 2001112);
  EXPECT_EQ(h.lnSunpou3, 50150030);
  EXPECT_EQ(h.nMaxDrawWid, -300);
  EXPECT_TRUE(h.bSenHaba100);
  EXPECT_EQ(h.nMaxDrawWidBak, 100);
  EXPECT_EQ(h.dMemoriHyoujiMin, 15.0);
  EXPECT_EQ(h.dMemoriX, 5.0);
  EXPECT_EQ(h.dTenkuuZuEnkoR, 100.0);
  EXPECT_EQ(h.nMojiBG, 1);
  EXPECT_EQ(h.adFukusenSuuchi[0], 50.0);
  EXPECT_EQ(h.adFukusenSuuchi[9], 500.0);
  EXPECT_EQ(h.nColorPrint, 1);
  EXPECT_EQ(h.nPrtDpi, 1);
  EXPECT_EQ(h.dEye_H_Ichi_2, -4500);
  EXPECT_EQ(h.dEye_Y_Ichi_2, 1000000.0);
  EXPECT_EQ(h.dEye_V_Ichi_3, 35.2643896827547);
  EXPECT_EQ(h.nSolidNinniColor, 10);
  EXPECT_EQ(h.SolidColor, 0x00C0C0C0);
  EXPECT_EQ(h.dMojiKankaku, 0.5);
  EXPECT_EQ(h.nMojiShu, 3);
  EXPECT_EQ(h.adMojiKijunZureY2, 1.0);
  EXPECT_EQ(h.adMojiKijunZureX0, -1.0);

  // These are ASSERTs because the checks below index into the tables; with a shorter table they
  // would read past its end.
  ASSERT_EQ(m.EntLgrp.size(), 16u);
  ASSERT_EQ(m.EntLay.size(), 256u);
  ASSERT_EQ(m.EntCol.size(), 10u);
  ASSERT_EQ(m.EntLtp1.size(), 8u);
  ASSERT_EQ(m.EntLtp2.size(), 5u);
  ASSERT_EQ(m.EntLtp3.size(), 4u);
  ASSERT_EQ(m.EntMoj.size(), 10u);
  // 257 and 33 entries make the indexes run from 0 to 256 and 0 to 32, so entry 256 can be named
  // Color_256 with no offset.
  ASSERT_EQ(m.EntColS.size(), 257u);
  ASSERT_EQ(m.EntLtpS.size(), 33u);

  EXPECT_EQ(m.EntLgrp[0].anGLay, 3);
  EXPECT_EQ(m.EntLgrp[15].anGLay, 2);
  EXPECT_EQ(m.EntLgrp[7].adScale, 1.0);
  EXPECT_EQ(m.EntLay[0].aanLay, 3);
  // Layers lie in one flat array, 16 to a group: index 16 is group 1, layer 0 and holds 3 like
  // index 0, while 17 is the next layer and holds 2.
  EXPECT_EQ(m.EntLay[16].aanLay, 3);
  EXPECT_EQ(m.EntLay[17].aanLay, 2);
  EXPECT_EQ(m.EntCol[8].aPenColor, 0x8000FF);
  EXPECT_EQ(m.EntCol[8].anPenWidth, 5);
  EXPECT_EQ(m.EntCol[8].anPrtPenWidth, 68);
  EXPECT_EQ(m.EntCol[0].adPrtTenHankei, 0.1);
  // The cast compares bit patterns, so a signed field still matches a constant whose top bit is
  // set.
  EXPECT_EQ(static_cast<uint32_t>(m.EntLtp1[0].alLType), 0x99999999u);
  EXPECT_EQ(static_cast<uint32_t>(m.EntLtp3[3].alLType), 0xFFFE7FFFu);
  EXPECT_EQ(m.EntLtp3[3].anPrtTokushuSenPich, 40);
  EXPECT_EQ(static_cast<uint32_t>(m.EntLtp2[4].alLType), 0xCCB2B32Au);
  EXPECT_EQ(m.EntLtp2[4].anPrtTokushuSenPich, 25);
  EXPECT_EQ(m.EntMoj[5].adMojiX, 6.0);
  EXPECT_EQ(m.EntMoj[5].adMojiD, 1.0);
  EXPECT_EQ(m.EntMoj[5].anMojiCol, 3);

  EXPECT_EQ(m.EntColS[0].astrUDColorName, u"Color_0");
  EXPECT_EQ(m.EntColS[0].aPrtPenColor, 0x000190);
  EXPECT_EQ(m.EntColS[10].astrUDColorName, u"brown");
  EXPECT_EQ(m.EntColS[10].aPenColor, 0x4080C0);
  EXPECT_EQ(m.EntColS[100].astrUDColorName, u"Color_100");
  EXPECT_EQ(m.EntColS[256].astrUDColorName, u"Color_256");
  EXPECT_EQ(m.EntColS[256].aPrtPenColor, 0xC0C0C0);
  EXPECT_EQ(m.EntColS[200].anPenWidth, 18);
  EXPECT_EQ(m.EntColS[200].adPrtTenHankei, 0.18);

  EXPECT_EQ(m.EntLtpS[0].astrUDLTypeName, u"Ltype_0");
  // The comparison is exact, and the capitals differ between "Ltype_0" and "LType_20"; both
  // spellings must be kept.
  EXPECT_EQ(m.EntLtpS[20].astrUDLTypeName, u"LType_20");
  EXPECT_EQ(m.EntLtpS[20].anPrtTokushuSenPich, 48);
  EXPECT_EQ(m.EntLtpS[20].aadUDLTypePitch[2], 6.0);
  EXPECT_EQ(m.EntLtpS[20].aadUDLTypePitch[3], 0.0);
  const TEntJwwLineTypeExNo& t6 = m.EntLtpS[6];
  EXPECT_EQ(t6.astrUDLTypeName, u"long dashed triplicate-dotted");
  EXPECT_EQ(t6.anUDLTypeSegment, 8);
  // Element 0 is padding so that k indexes both arrays alike. Eight segments fill pitches 1 to 8,
  // and the unused 9 and 10 must be zero.
  const double p6[11] = {0, 12.0, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5, 0, 0};
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(t6.aadUDLTypePitch[k], p6[k]) << k;
  EXPECT_EQ(m.EntLtpS[15].anUDLTypeSegment, 10);
  EXPECT_EQ(m.EntLtpS[15].aadUDLTypePitch[10], 1.5);
  EXPECT_EQ(static_cast<uint32_t>(m.EntLtpS[16].alLType), 0xFFFFFFFFu);

  EXPECT_EQ(m.EntLineN, 0);
  EXPECT_TRUE(m.EntLine.empty());
}

TEST(JwwModel, DefaultSetLeavesEntitiesAlone) {
  TJwwData m;
  m.EntLine.resize(1);
  m.EntLineN = 1;
  m.EntNo = {{kJwwEntLine, 0}};
  // n1 counts the slots in EntNo but lives in the header, which DataDefaultSet fills with new
  // values, so it has to be carried across.
  m.Enthd.n1 = 1;
  m.DataDefaultSet();
  EXPECT_EQ(m.EntLineN, 1);
  EXPECT_EQ(m.EntNo.size(), 1u);
  // The slot count keeps matching the slots held, or a write would drop them.
  EXPECT_EQ(m.Enthd.n1, 1);
}

TEST(JwwModel, FreeKeepsOwnerSettingsAndEmptiesTheRest) {
  TJwwData m;
  m.BindImageFolder = u"/tmp/TEMP/";
  m.BindImageExp = true;
  m.BindImageExr = true;
  m.dd.idl = 7;
  m.DataDefaultSet();
  m.EntMoji.resize(3);
  m.EntMojiN = 3;
  m.EntBlockDef.resize(2);
  m.EntBlockDefN = 2;
  // A block definition owns entity lists of its own, so the data to be freed is nested, not just
  // one level deep.
  m.EntBlockDef[0].mLine.resize(5);
  m.EntBlockDef[0].mLineN = 5;
  m.ga.resize(1);
  m.ga[0].id = {1, 2};
  m.gaN = 1;
  m.BindImage = {{u"a.png.gz", 10, false}};
  m.BindImageN = 1;
  m.FontNames = {u"x"};
  m.FontNameN = 1;
  m.MojiEncode = true;
  m.FileOutOpt = 32;
  m.EntBlockNum = 3;

  m.DataFree();
  EXPECT_EQ(m.BindImageFolder, u"/tmp/TEMP/");
  EXPECT_TRUE(m.BindImageExp);
  EXPECT_TRUE(m.BindImageExr);
  EXPECT_EQ(m.dd.idl, 7);
  EXPECT_EQ(m.EntMojiN, 0);
  EXPECT_TRUE(m.EntMoji.empty());
  EXPECT_EQ(m.EntBlockDefN, 0);
  EXPECT_TRUE(m.EntBlockDef.empty());
  EXPECT_EQ(m.gaN, 0);
  EXPECT_TRUE(m.ga.empty());
  EXPECT_EQ(m.BindImageN, 0);
  EXPECT_TRUE(m.BindImage.empty());
  EXPECT_EQ(m.FontNameN, 0);
  EXPECT_FALSE(m.MojiEncode);
  EXPECT_EQ(m.FileOutOpt, 0);
  EXPECT_EQ(m.EntBlockNum, 0);
  EXPECT_TRUE(m.EntLgrp.empty());
  EXPECT_TRUE(m.EntColS.empty());
  // The header returns to its constructed state, not to the defaults: jwVer is 0 rather than 600,
  // and the zoom slots are -1 again.
  EXPECT_EQ(m.Enthd.jwVer, 0);
  EXPECT_EQ(m.Enthd.nZoomJumpGLay[4], -1);
}

TEST(JwwModel, ListRefSeesTheDrawingsArrays) {
  TJwwData m;
  // Two lines are held but one is counted, so slot {kJwwEntLine, 1} points at an existing element
  // and must still be refused.
  m.EntLine.resize(2);
  m.EntLineN = 1;
  m.EntNo = {{kJwwEntLine, 0}, {kJwwEntLine, 1}, {kJwwEntDeleted, 0}, {9, 0}, {kJwwEntMoji, 0}};
  m.Enthd.n1 = 5;
  TJwwEntListRef L = m.MainList();
  // NoN has to be the header's own counter, not a copy; that is how Clear below brings n1 from 5
  // to 0.
  EXPECT_EQ(&L.NoN, &m.Enthd.n1);
  EXPECT_TRUE(JwwSlotValid(L, m.EntNo[0]));
  EXPECT_FALSE(JwwSlotValid(L, m.EntNo[1]));  // index beyond the count
  EXPECT_FALSE(JwwSlotValid(L, m.EntNo[2]));  // deleted
  EXPECT_FALSE(JwwSlotValid(L, m.EntNo[3]));  // unknown kind
  EXPECT_FALSE(JwwSlotValid(L, m.EntNo[4]));  // no texts
  // Trimming cuts the vector down to its count, here from 2 lines to 1.
  L.TrimToCounts();
  EXPECT_EQ(m.EntLine.size(), 1u);
  L.Clear();
  EXPECT_EQ(m.Enthd.n1, 0);
  EXPECT_TRUE(m.EntNo.empty());
  EXPECT_EQ(m.EntLineN, 0);
}

}  // namespace
