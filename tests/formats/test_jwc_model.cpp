// Code checks, the JWC type initialisation and the JWC model's lifecycle.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "formats/JwcUnit.h"
#include "formats/jwctype.h"

namespace {

// Pins down the JWC range checks for colours and line types, the globals that JwcTypeInit fills,
// and the states a TJwcData model passes through. The JwcTypes fixture runs JwcTypeInit before
// each of its tests, because the defaults and the text type table are shared globals that a test
// may alter. The JwcModel tests have no fixture: each builds its own model and follows it from
// construction through DataDefaultSet, the AddEnt calls and AddEntPost to DataFree. The field
// table near the end sets the two header states, after DataInit and after DataDefaultSet, side by
// side.
struct ColCase {
  int in;
  int out;
};

class JwcTypes : public ::testing::Test {
 protected:
  void SetUp() override { JwcTypeInit(); }
};

}  // namespace

TEST_F(JwcTypes, InitSetsDefaultsAndTextTypeTable) {
  EXPECT_EQ(gJwcDefColor, 1);
  EXPECT_EQ(gJwcDefLtype, 1);
  // Rows are in the order colour, width, height, spacing. Row i describes text type i + 1, which
  // is the number the trace prints.
  const TJwcMojiTypeDef want[10] = {{1, 2.0, 2.0, 0.0}, {1, 2.5, 2.5, 0.5}, {2, 3.0, 3.0, 0.5},
                                    {2, 4.0, 4.0, 0.5}, {3, 5.0, 5.0, 1.0}, {3, 6.0, 6.0, 1.0},
                                    {4, 7.0, 7.0, 1.0}, {4, 8.0, 8.0, 1.0}, {5, 9.0, 9.0, 1.0},
                                    {5, 10.0, 10.0, 1.0}};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(gJwcMojiTypeDef[i].color, want[i].color);
    EXPECT_EQ(gJwcMojiTypeDef[i].width, want[i].width);
    EXPECT_EQ(gJwcMojiTypeDef[i].height, want[i].height);
    EXPECT_EQ(gJwcMojiTypeDef[i].spacing, want[i].spacing);
  }
}

TEST_F(JwcTypes, ColourCheck) {
  // Both ends of the accepted range 1 to 6 are tried with their neighbours: 0 and 7 fall outside
  // and become the default colour 1.
  const ColCase cases[] = {{0, 1}, {1, 1}, {3, 3}, {6, 6}, {7, 1}, {255, 1}};
  for (const auto& c : cases) {
    uint8_t v = static_cast<uint8_t>(c.in);
    CheckJwcCol(v);
    EXPECT_EQ(v, c.out) << c.in;
  }
  // 0x0105 shows that the whole word is tested. Its low byte alone is 5, a valid colour, so a
  // check that narrowed first would let it through instead of giving 1.
  const ColCase wide[] = {{0, 1}, {6, 6}, {256, 1}, {0x0105, 1}, {65535, 1}};
  for (const auto& c : wide) {
    uint16_t v = static_cast<uint16_t>(c.in);
    CheckJwcColW(v);
    EXPECT_EQ(v, c.out) << c.in;
  }
}

TEST_F(JwcTypes, DefaultsAreTakenByTheirLowBits) {
  // The default is wider than a byte on purpose. The out-of-range 9 is replaced by it: the 8-bit
  // check can store only 0x03 of 0x0203, while the 16-bit check stores it whole.
  gJwcDefColor = 0x0203;
  uint8_t c = 9;
  CheckJwcCol(c);
  EXPECT_EQ(c, 0x03);
  uint16_t w = 9;
  CheckJwcColW(w);
  EXPECT_EQ(w, 0x0203);
  gJwcDefLtype = 0x0105;
  // Colour 2 is valid and type 10 is not, so the type is the value that gets replaced, by the low
  // byte of 0x0105.
  uint8_t col = 2, typ = 10;
  CheckJwcColTyp(col, typ);
  EXPECT_EQ(typ, 0x05);
  // The JwcModel tests do not run the fixture, so the altered defaults are put back here.
  JwcTypeInit();
}

TEST_F(JwcTypes, LineTypeCheckIsIndependentOfTheColour) {
  // 1, 9, 11 and 18 are kept, while 0, 10, 19 and 200 become the default 1. Type 10 is a gap
  // between accepted values, so a plain upper limit would not do.
  const ColCase types[] = {{0, 1}, {1, 1}, {9, 9}, {10, 1}, {11, 11}, {18, 18}, {19, 1}, {200, 1}};
  // Colour 0 gets replaced and colour 4 is kept, so the line type has to be checked after either
  // outcome for the colour.
  for (int colIn : {0, 4}) {
    for (const auto& t : types) {
      uint8_t col = static_cast<uint8_t>(colIn), typ = static_cast<uint8_t>(t.in);
      CheckJwcColTyp(col, typ);
      EXPECT_EQ(col, colIn == 0 ? 1 : 4);
      EXPECT_EQ(typ, t.out) << "colour " << colIn << " type " << t.in;
    }
  }
}

// Construction alone gives the DataInit header values and leaves every table without slots. Code
// that indexes the text types, layers or groups needs DataDefaultSet, or something else that fills
// them, first.
TEST(JwcModel, CreateGivesTheEmptyModel) {
  TJwcData m;
  const TEntJwcHeader& h = m.Enthd;
  EXPECT_EQ(m.lineN + m.arcN + m.mojiN + m.tenN, 0);
  EXPECT_TRUE(m.EntVten.empty());
  EXPECT_TRUE(m.EntMjtp.empty());
  EXPECT_TRUE(m.EntLgrp.empty());
  EXPECT_TRUE(m.EntLay.empty());
  EXPECT_TRUE(m.EntLine.empty() && m.EntArc.empty() && m.EntMoji.empty() && m.EntTen.empty());
  EXPECT_TRUE(h.jwID.empty() && h.comment1.empty() && h.comment2.empty() && h.para.empty());
  EXPECT_TRUE(h.scaleF);
  EXPECT_EQ(h.lineCount + h.arcCount + h.mojiCount + h.tenCount + h.vtenCount, 0);
  EXPECT_EQ(h.curFno, 1);
  EXPECT_EQ(h.curMfno, 1);
  EXPECT_EQ(h.curMlcol, 1);
  EXPECT_EQ(h.curMpcol, 1);
  EXPECT_EQ(h.wLayScale, 1.0f);
  EXPECT_EQ(h.psize, 3);
  EXPECT_EQ(h.lcol, 2);
  EXPECT_EQ(h.ltyp, 1);
  EXPECT_EQ(h.lpitch1, 5.0f);
  EXPECT_EQ(h.lpitch2, 10.0f);
  for (int v : h.penWidth) EXPECT_EQ(v, 0);
  EXPECT_EQ(h.gridX, 5.0f);
  EXPECT_EQ(h.gridY, 5.0f);
  EXPECT_EQ(h.gridScale, 0.0f);
  EXPECT_EQ(h.drawWidth, 518);
  EXPECT_EQ(h.mvDist, 0.0f);
  EXPECT_EQ(h.arLen, 3.0f);
  EXPECT_EQ(h.arAng, 15.0f);
  EXPECT_EQ(h.flgMconma, 0);
  EXPECT_EQ(h.mvKeta, 1);
  EXPECT_EQ(h.dlinDistB, 100.0f);
  for (float v : h.dlinDist) EXPECT_EQ(v, 100.0f);
  EXPECT_EQ(h.svScrnScl, 1.0f);
  EXPECT_EQ(h.sBufAdr1, 393216);
  EXPECT_EQ(h.sBufAdr2, 393216);
  EXPECT_EQ(h.subZm0S, 0.0f);
  EXPECT_EQ(h.subZm4S, 0.0f);
  EXPECT_EQ(h.hiIdo, 0.0f);
  EXPECT_EQ(h.hiHi, 0.0f);
  EXPECT_EQ(h.flg25Dm, 0);
  EXPECT_EQ(h.dataUnit, 1.0f);
}

// DataDefaultSet does two jobs: it gives the header the values of a new drawing, and it gives the
// slot tables their sizes.
TEST(JwcModel, DefaultSetGivesANewDrawing) {
  TJwcData m;
  m.DataDefaultSet();
  const TEntJwcHeader& h = m.Enthd;
  EXPECT_EQ(h.jwID, u"jw_cad(c)data.......q.k.v...............");
  EXPECT_EQ(h.jwID.size(), 40u);
  EXPECT_EQ(h.curFno, 3);
  EXPECT_EQ(h.curMfno, 2);
  EXPECT_EQ(h.curMlcol, 2);
  EXPECT_EQ(h.curMpcol, 1);
  EXPECT_EQ(h.psize, 0);
  EXPECT_EQ(h.drawWidth, 518);
  EXPECT_EQ(h.mvDist, 0.5f);
  EXPECT_EQ(h.flgMconma, 1);
  EXPECT_EQ(h.dlinDistB, 1000.0f);
  const float dl[5] = {100, 200, 300, 400, 500};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(h.dlinDist[i], dl[i]);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(h.penWidth[i], i + 1);
  EXPECT_EQ(h.sBufAdr1, 262144);
  EXPECT_EQ(h.sBufAdr2, 262144);
  EXPECT_EQ(h.subZm0X, 0.0f);
  EXPECT_EQ(h.subZm2S, 1.0f);
  EXPECT_EQ(h.subZm4S, 1.0f);
  EXPECT_EQ(h.hiIdo, 36.0f);
  EXPECT_EQ(h.hiHi, -23.45f);
  // -23.45 has no exact binary form, so the single differs from the double. Comparisons with this
  // field need the f suffix or a cast.
  EXPECT_NE(static_cast<double>(h.hiHi), -23.45);
  EXPECT_EQ(h.hiTaka, 1.5f);
  EXPECT_EQ(h.flg25Dm, -1);
  // The quotient is worked out in double and rounded once to single. Dividing two singles could
  // differ in the last bit and fail this exact comparison.
  EXPECT_EQ(h.dataUnit, static_cast<float>(1189.0 / 518.0));

  // AddEntVten puts its first point in slot 1, so slot 0 stays out of use.
  ASSERT_EQ(m.EntVten.size(), 101u);
  ASSERT_EQ(m.EntMjtp.size(), 12u);
  // Columns are pen, width, height and spacing. Widths are ten times those of gJwcMojiTypeDef, 2.5
  // there being 25 here, but the spacings do not follow it: slot 2 has 0 where the global has 0.5,
  // and slot 5 has 5 where it has 1.0. Neither table can be derived from the other.
  const uint16_t mj[10][4] = {{1, 20, 20, 0},  {1, 25, 25, 0},  {2, 30, 30, 5},  {2, 40, 40, 5},
                              {3, 50, 50, 5},  {3, 60, 60, 10}, {4, 70, 70, 10}, {4, 80, 80, 10},
                              {5, 90, 90, 10}, {5, 100, 100, 10}};
  for (int i = 0; i < 10; ++i) {
    // Text type numbers index the table directly, so types 1 to 10 sit in slots 1 to 10, with a
    // zeroed slot at each end.
    const TEntJwcMojiType& t = m.EntMjtp[i + 1];
    EXPECT_EQ(t.penNo, mj[i][0]);
    EXPECT_EQ(t.width, mj[i][1]);
    EXPECT_EQ(t.height, mj[i][2]);
    EXPECT_EQ(t.dist, mj[i][3]) << "slot " << i + 1;
  }
  EXPECT_EQ(m.EntMjtp[0].penNo + m.EntMjtp[0].width + m.EntMjtp[11].penNo, 0);
  ASSERT_EQ(m.EntLgrp.size(), 16u);
  for (int g = 0; g < 16; ++g) {
    EXPECT_EQ(m.EntLgrp[g].scale, 1.0f);
    EXPECT_EQ(m.EntLgrp[g].srchF, 1);
    EXPECT_EQ(m.EntLgrp[g].dispF, 1);
    // Layers are numbered group * 16 + layer, so this is the number of the group's layer 0, such
    // as 48 for group 3. Sixteen groups of sixteen give the 256 entries of EntLay.
    EXPECT_EQ(m.EntLgrp[g].w_lay, g * 16);
  }
  ASSERT_EQ(m.EntLay.size(), 256u);
  for (const auto& l : m.EntLay) EXPECT_TRUE(l.srchF == 1 && l.dispF == 1 && l.name.empty());
}

// A second DataDefaultSet on a filled model resets the settings but must not lose the drawing: the
// entities, their counts and the virtual points all stay.
TEST(JwcModel, DefaultSetKeepsEntitiesCountsAndVirtualPoints) {
  TJwcData m;
  m.DataDefaultSet();
  ASSERT_TRUE(m.AddEntLine(0, 0, 1, 1, 0, 0, 0, 10, 10));
  ASSERT_TRUE(m.AddEntTen(0, 0, 1, 0, 5, 5));
  ASSERT_TRUE(m.AddEntVten(1, 2, 7, 8));
  ASSERT_TRUE(m.AddEntVten(1, 3, 9, 10));
  m.AddEntPost();
  // 3 differs from the default 0, so finding 0 afterwards proves that the header was reset even
  // though its counts survived.
  m.Enthd.psize = 3;
  m.DataDefaultSet();
  EXPECT_EQ(m.lineN, 1);
  EXPECT_EQ(m.tenN, 1);
  EXPECT_EQ(m.Enthd.lineCount, 1);
  EXPECT_EQ(m.Enthd.tenCount, 1);
  EXPECT_EQ(m.EntLine[0].x2, 10.0f);
  EXPECT_EQ(m.Enthd.psize, 0);
  // The count must still name real points, not zeroed slots.
  ASSERT_EQ(m.Enthd.vtenCount, 2);
  EXPECT_EQ(m.EntVten[1].x, 7.0f);
  EXPECT_EQ(m.EntVten[2].lay, 1 * 16 + 3);
  // Slot 3 lies just past the two added points and is still zero.
  EXPECT_EQ(m.EntVten[3].x, 0.0f);
}

// With no slot table there are no points to keep. If the count of 5 survived, it would name five
// zeroed slots of the new table as real points.
TEST(JwcModel, DefaultSetWithoutASlotTableClearsTheVirtualPointCount) {
  TJwcData m;
  m.Enthd.vtenCount = 5;  // as a header-only read leaves it
  m.DataDefaultSet();
  EXPECT_EQ(m.Enthd.vtenCount, 0);
  EXPECT_EQ(m.EntVten.size(), 101u);
}

// The ten default types fill slots 1 to 10. Slot 11 lies past them and keeps its contents on a
// repeated call, whereas slot 0 is zeroed again.
TEST(JwcModel, DefaultSetKeepsSlotElevenOfTheTextTypes) {
  TJwcData m;
  m.DataDefaultSet();
  m.EntMjtp[11].penNo = 4;
  m.EntMjtp[0].penNo = 4;
  m.DataDefaultSet();
  EXPECT_EQ(m.EntMjtp[11].penNo, 4);
  EXPECT_EQ(m.EntMjtp[0].penNo, 0);
}

TEST(JwcModel, DataFreeEmptiesEverything) {
  TJwcData m;
  m.DataDefaultSet();
  m.Enthd.comment1.assign(1, u'c');  // GCC 12 misreads the copy of a literal here (-Wrestrict)
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"abc"));
  ASSERT_TRUE(m.AddEntArc(0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0));
  m.AddEntPost();
  m.DataFree();
  EXPECT_EQ(m.mojiN + m.arcN, 0);
  EXPECT_TRUE(m.EntMoji.empty() && m.EntArc.empty() && m.EntVten.empty() && m.EntLay.empty() &&
              m.EntLgrp.empty() && m.EntMjtp.empty());
  EXPECT_TRUE(m.Enthd.comment1.empty() && m.Enthd.jwID.empty());
  EXPECT_EQ(m.Enthd.mojiCount, 0);
  // 3 is the DataInit value and 0 that of DataDefaultSet, so a freed model is back in its
  // constructed state, not in that of a new drawing.
  EXPECT_EQ(m.Enthd.psize, 3);
}

TEST(JwcModel, DoesNotDependOnTheTypeInitialisation) {
  const auto saved = gJwcMojiTypeDef;
  // With the global table zeroed, a DataDefaultSet that read it would give a width of 0 instead of
  // 100.
  gJwcMojiTypeDef = {};
  TJwcData m;
  m.DataDefaultSet();
  EXPECT_EQ(m.EntMjtp[10].width, 100);
  // The check above is an EXPECT, so this restore runs even when it fails and later tests find the
  // table intact.
  gJwcMojiTypeDef = saved;
}

namespace {

// One header field with its expected value in each state. All are held as double, which represents
// singles and 32-bit integers exactly, so the comparison can be exact.
struct Field {
  const char* name;
  double got;
  double init;     // after DataInit
  double deflt;    // after DataDefaultSet
};

// The got column is copied when the table is built, so the table must be built again after each
// change to the model.
std::vector<Field> HeaderTable(const TEntJwcHeader& h) {
  // Rounded to single first, as the field is; the plain double would never match it.
  const double hiHi = static_cast<double>(-23.45f);
  return {
      {"curFno", double(h.curFno), 1, 3},        {"curMfno", double(h.curMfno), 1, 2},
      {"curMlcol", double(h.curMlcol), 1, 2},    {"curMpcol", double(h.curMpcol), 1, 1},
      {"wLayScale", h.wLayScale, 1, 1},          {"wLayNo", double(h.wLayNo), 0, 0},
      {"psize", double(h.psize), 3, 0},          {"lcol", double(h.lcol), 2, 2},
      {"ltyp", double(h.ltyp), 1, 1},            {"plotOrgX", h.plotOrgX, 0, 0},
      {"plotOrgY", h.plotOrgY, 0, 0},            {"lpitch1", h.lpitch1, 5, 5},
      {"lpitch2", h.lpitch2, 10, 10},            {"drawtime", double(h.drawtime), 0, 0},
      {"penWidth1", double(h.penWidth[0]), 0, 1}, {"penWidth6", double(h.penWidth[5]), 0, 6},
      {"gridX", h.gridX, 5, 5},                  {"gridY", h.gridY, 5, 5},
      {"gridOrgX", h.gridOrgX, 0, 0},            {"gridOrgY", h.gridOrgY, 0, 0},
      {"gridScale", h.gridScale, 0, 0},          {"drawWidth", double(h.drawWidth), 518, 518},
      {"flgPthin", double(h.flgPthin), 0, 0},    {"mvDist", h.mvDist, 0, 0.5},
      {"mtDist", h.mtDist, 0, 0},                {"arLen", h.arLen, 3, 3},
      {"arAng", h.arAng, 15, 15},                {"locMR", double(h.locMR), 0, 0},
      {"flgMconma", double(h.flgMconma), 0, 1},  {"flgMzeros", double(h.flgMzeros), 0, 0},
      {"typLside", double(h.typLside), 0, 0},    {"mvUnit", double(h.mvUnit), 0, 0},
      {"mvKeta", double(h.mvKeta), 1, 1},        {"sOfsetXL", h.sOfsetXL, 0, 0},
      {"sOfsetXM", h.sOfsetXM, 0, 0},            {"sOfsetXR", h.sOfsetXR, 0, 0},
      {"sOfsetYD", h.sOfsetYD, 0, 0},            {"sOfsetYM", h.sOfsetYM, 0, 0},
      {"sOfsetYT", h.sOfsetYT, 0, 0},            {"s1len", double(h.s1len), 0, 0},
      {"sOrgXm", double(h.sOrgXm), 0, 0},        {"sOrgYm", double(h.sOrgYm), 0, 0},
      {"dlinDistB", h.dlinDistB, 100, 1000},     {"dlinDist1", h.dlinDist[0], 100, 100},
      {"dlinDist3", h.dlinDist[2], 100, 300},    {"dlinDist5", h.dlinDist[4], 100, 500},
      {"svScrnOX", h.svScrnOX, 0, 0},            {"svScrnOY", h.svScrnOY, 0, 0},
      {"svScrnScl", h.svScrnScl, 1, 1},          {"sBufAdr1", double(h.sBufAdr1), 393216, 262144},
      {"sBufAdr2", double(h.sBufAdr2), 393216, 262144},
      {"subZm0X", h.subZm0X, 0, 0},              {"subZm0Y", h.subZm0Y, 0, 0},
      {"subZm0S", h.subZm0S, 0, 1},              {"subZm1X", h.subZm1X, 0, 0},
      {"subZm1S", h.subZm1S, 0, 1},              {"subZm2Y", h.subZm2Y, 0, 0},
      {"subZm2S", h.subZm2S, 0, 1},              {"subZm3S", h.subZm3S, 0, 1},
      {"subZm4X", h.subZm4X, 0, 0},              {"subZm4Y", h.subZm4Y, 0, 0},
      {"subZm4S", h.subZm4S, 0, 1},              {"hiIdo", h.hiIdo, 0, 36},
      {"hiHi", h.hiHi, 0, hiHi},                 {"hiTaka", h.hiTaka, 0, 1.5},
      {"flgHok", double(h.flgHok), 0, 0},        {"flg25Dm", double(h.flg25Dm), 0, -1},
      {"dataUnit", h.dataUnit, 1, double(static_cast<float>(1189.0 / 518.0))},
      {"scaleF", double(h.scaleF), 1, 1},
  };
}

}  // namespace

TEST(JwcModel, HeaderFieldsFollowBothColumns) {
  TJwcData m;
  // 99 is neither field's value in either column, so DataInit has to reset a used header and
  // cannot pass on what the constructor left.
  m.Enthd.curFno = 99;
  m.Enthd.hiTaka = 99;
  m.DataInit();
  for (const auto& f : HeaderTable(m.Enthd)) EXPECT_EQ(f.got, f.init) << f.name;
  m.DataDefaultSet();
  for (const auto& f : HeaderTable(m.Enthd)) EXPECT_EQ(f.got, f.deflt) << f.name;
}
