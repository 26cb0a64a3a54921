// JWW and JWS export: line types, layers with their most used pens, text
// styles, the memo lines and the point-block test.
#include "core/UnitGraAtt.h"
#include "tests/dxf/JwDxfTestUtil.h"

namespace {

using jwdxftest::JwDxfTest;

std::string U8s(const std::u16string& s) { return U8(s); }

TEST_F(JwDxfTest, EmptyDrawingGetsEveryTable) {
  for (bool part : {false, true}) {
    SCOPED_TRACE(part ? "part" : "drawing");
    Export(part);
    EXPECT_EQ(m->ltpn, 18 + 14 + 16);
    ASSERT_EQ(m->layn, 4 + 256);
    EXPECT_EQ(U8s(m->lays[0].nam), "0");
    EXPECT_EQ(U8s(m->lays[2].nam), "HOJO");
    for (int n = 0; n < 256; ++n) {
      EXPECT_EQ(m->lays[4 + n].col, 7) << n;
      EXPECT_EQ(m->lays[4 + n].ltp, 1) << n;
    }
    EXPECT_EQ(m->mstn, 2 + 22);
    EXPECT_EQ(m->deBlockDefN, 0);  // no point blocks without points
    EXPECT_EQ(m->deNoN, 0);
  }
}

TEST_F(JwDxfTest, ExtendedSxfLineTypes) {
  auto& e17 = jww.EntLtpS[17];
  e17.astrUDLTypeName = u" \u3000\t";  // blank: named by number
  e17.anUDLTypeSegment = 3;           // not 2, 4, 6 or 8: two segments
  e17.aadUDLTypePitch[1] = 0.0;
  e17.aadUDLTypePitch[2] = -4.0;
  auto& e18 = jww.EntLtpS[18];
  e18.astrUDLTypeName = u"My\x01Line";
  e18.anUDLTypeSegment = 4;
  e18.aadUDLTypePitch[1] = 5;
  e18.aadUDLTypePitch[2] = 0.005;
  e18.aadUDLTypePitch[3] = -2;
  e18.aadUDLTypePitch[4] = 1;
  Begin();
  const int first = 18 + 14;
  ASSERT_EQ(m->ltpn, first + 16);
  const TDXF_Ltype& a = m->ltps[first];
  EXPECT_EQ(U8s(a.nam), "SXF_LType_17");
  EXPECT_EQ(U8s(a.exp), "17 SXF-Extended");
  EXPECT_EQ(a.pt, (std::vector<double>{0.01, -4.0}));
  const TDXF_Ltype& b = m->ltps[first + 1];
  EXPECT_EQ(U8s(b.nam), "SXF_MyLine");
  EXPECT_EQ(b.pt, (std::vector<double>{5, -0.01, 2, -1}));
  EXPECT_EQ(U8s(m->ltps[first + 15].nam), "SXF_LType_32");  // the defaults' own name

  Begin(true);
  for (int n = 17; n <= 32; ++n) {
    const TDXF_Ltype& t = m->ltps[first + n - 17];
    EXPECT_EQ(U8s(t.nam), "SXF_EX_LType_" + std::to_string(n));
    EXPECT_EQ(t.pt, (std::vector<double>{1.0, -1.0}));
  }
}

TEST_F(JwDxfTest, LayersTakeTheirMostUsedPenAndState) {
  // Layer 0/1: two red dashed lines against one green continuous one.
  jww.AddEntLine(0, 0, 1, 2, 2, 1, 0, 0, 0, 1, 0);
  jww.AddEntLine(0, 0, 1, 2, 2, 1, 0, 0, 1, 1, 1);
  jww.AddEntLine(0, 0, 1, 3, 1, 1, 0, 0, 2, 1, 2);
  // Layer 2/3: auxiliary pens only, so counted as empty.
  jww.AddEntLine(0, 2, 3, 9, 1, 1, 0, 0, 0, 1, 0);
  jww.AddEntLine(0, 2, 3, 2, 9, 1, 0, 0, 0, 1, 0);
  // Layer 3/4: a solid of its own colour (pen 10), counted by that colour.
  jww.AddEntSolid(0, 3, 4, 10, 1, 1, 0, 0x00FF0000, 0, 0, 1, 0, 1, 1, 0, 1);
  // Group 5 is the busiest group other than the scale group 0.
  for (int i = 0; i < 3; ++i) jww.AddEntTen(0, 5, 0, 4, 1, 1, 0, i, 0, 0, 1);
  jww.EntLgrp[7].anGLay = 0;    // a hidden group hides its layers
  jww.EntLay[16 * 8 + 2].aanLay = 0;
  Begin();
  auto lay = [&](int g, int l) { return m->lays[static_cast<size_t>(4 + g * 16 + l)]; };
  const qm::TgraAttribute pens;  // the colours the export uses without a loaded table
  EXPECT_EQ(lay(0, 1).col, RgbToAci(pens.GetAttrColcol(2)));
  EXPECT_NE(lay(0, 1).col, RgbToAci(pens.GetAttrColcol(3)));
  EXPECT_EQ(lay(0, 1).ltp, JwwLtypeToDxf(2));
  EXPECT_EQ(lay(2, 3).col, 7);
  EXPECT_EQ(lay(2, 3).ltp, 1);
  EXPECT_EQ(lay(3, 4).col, RgbToAci(ColorToAlpha(0x00FF0000)));
  EXPECT_EQ(lay(3, 4).ltp, 1);  // solids count no line type
  EXPECT_EQ(gDxfMaxGroup, 5);
  EXPECT_FALSE(lay(7, 0).dsp);
  EXPECT_FALSE(lay(8, 2).dsp);
  EXPECT_TRUE(lay(8, 3).dsp);
}

TEST_F(JwDxfTest, PartLayersAreNamedByNumberAndShown) {
  jws.AddEntLine(0, 1, 2, 3, 1, 1, 0, 0, 0, 1, 0);
  Begin(true);
  EXPECT_EQ(m->lays[4 + 16 + 2].nam, m->AdjustLayerName(1, 2, u""));
  for (int n = 0; n < 256; ++n) EXPECT_TRUE(m->lays[static_cast<size_t>(4 + n)].dsp);
  EXPECT_NE(m->lays[4 + 16 + 2].col, 7);
}

TEST_F(JwDxfTest, TextStylesByMode) {
  jww.EntMoj[2].adMojiX = 3;
  jww.EntMoj[2].adMojiY = 4;  // text type 3
  jww.EntMoj[4].adMojiY = 0;  // no height: width factor 1
  Begin();
  ASSERT_EQ(m->mstn, 24);
  EXPECT_EQ(U8s(m->msts[2].nam), "MOJI0");
  EXPECT_EQ(U8s(m->msts[3].nam), "MOJI0T");
  EXPECT_TRUE(m->msts[3].fla);
  EXPECT_EQ(U8s(m->msts[3].fo2), "@extfont2.shx");
  EXPECT_EQ(U8s(m->msts[8].nam), "MOJI3");
  EXPECT_DOUBLE_EQ(m->msts[8].mw, 0.75);
  EXPECT_DOUBLE_EQ(m->msts[8].mhl, 4);
  EXPECT_EQ(U8s(m->msts[9].nam), "MOJI3T");
  EXPECT_DOUBLE_EQ(m->msts[12].mw, 1.0);
  EXPECT_TRUE(std::isfinite(m->msts[12].mw));

  Begin(true);
  ASSERT_EQ(m->mstn, 24);
  EXPECT_DOUBLE_EQ(m->msts[2].mhl, 2.0);   // MOJI0
  EXPECT_DOUBLE_EQ(m->msts[6].mhl, 2.5);   // MOJI2
  EXPECT_DOUBLE_EQ(m->msts[22].mhl, 10.0); // MOJI10
  EXPECT_DOUBLE_EQ(m->msts[22].mw, 1.0);

  gDxfMojiStyle = 1;
  Begin();
  ASSERT_EQ(m->mstn, 4);
  EXPECT_EQ(U8s(m->msts[2].nam), "MOJI1");
  EXPECT_EQ(U8s(m->msts[3].nam), "MOJI1T");

  gDxfMojiStyle = 2;
  jww.AddEntMoji(0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 10, 0, 2, 2, 0, 0, u"ＭＳ ゴシック", u"a");
  jww.AddEntMoji(0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 10, 0, 2, 2, 0, 0, u"ＭＳ 明朝", u"b");
  Begin();
  ASSERT_EQ(m->mstn, 6);
  EXPECT_EQ(U8s(m->msts[2].nam), "MOJI1");
  EXPECT_EQ(U8s(m->msts[2].fo1), "ＭＳ ゴシック.ttf");
  EXPECT_EQ(U8s(m->msts[3].nam), "MOJI1T");
  EXPECT_EQ(U8s(m->msts[3].fo1), "@ＭＳ ゴシック.ttf");
  EXPECT_EQ(U8s(m->msts[5].nam), "MOJI2T");
}

TEST(JwDxfMemo, SplitAtTheFirstBreakOfTheFirstKindFound) {
  const struct {
    const char16_t* memo;
    const char* l1;
    const char* l2;
  } kCases[] = {
      {u"one\r\ntwo", "one", "two"},
      {u"one\ntwo\rthree", "one\ntwo", "three"},  // a CR before any LF is looked for
      {u"one\ntwo", "one", "two"},
      {u"a\r\nb\r\nc", "a", "b\r\nc"},
      {u"a\nb\r\nc", "a\nb", "c"},                // CR LF anywhere wins
      {u"plain", "plain", ""},
      {u"", "", ""},
  };
  for (const auto& c : kCases) {
    std::u16string l1, l2;
    TJwDxfExport::SplitMemo(c.memo, l1, l2);
    EXPECT_EQ(U8(l1), c.l1) << U8(c.memo);
    EXPECT_EQ(U8(l2), c.l2) << U8(c.memo);
  }
}

TEST_F(JwDxfTest, PointBlocksOnlyForPointsTheExportMeets) {
  ASSERT_TRUE(jww.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"P"));
  ASSERT_TRUE(jww.AddBlkTen(0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1));
  jww.AddEntLine(0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1);
  jww.AddEntPost();
  Begin();
  EXPECT_FALSE(ex->HasTenEntity());  // only inside a definition nobody inserts
  EXPECT_EQ(m->deBlockDefN, 0);
  ASSERT_TRUE(jww.AddEntBlock(0, 0, 0, 1, 1, 1, 0, 0, 5, 5, 1, 1, 0));
  jww.AddEntPost();
  Begin();
  EXPECT_TRUE(ex->HasTenEntity());
  EXPECT_EQ(m->deBlockDefN, 17);  // the marker blocks
}

}  // namespace
