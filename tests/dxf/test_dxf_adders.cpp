// Entity adders: kinds, drawing order, by-layer reduction and growth.
#include <limits>

#include "tests/dxf/test_dxf_util.h"

namespace {

// Gives the tests known layers to reduce against: a field equal to the value of its layer is
// stored as 0, so the expected numbers below depend on these colours, line types and lineweights.
// The base SetUp runs first because m is used right after it.
class DxfAdders : public DxfModelTest {
 protected:
  void SetUp() override {
    DxfModelTest::SetUp();
    AddDefaultLayers();  // "0": colour 7, line type 1; "HOJO": colour 6, line type 9
    m->AddLayer(u"W", 3, 5, 50, true, true);  // index 4, with a lineweight
  }
};

// ---- Circle, arc or ellipse --------------------------------------------------

TEST_F(DxfAdders, ArcDecisionTable) {
  // With ph 1 the result is a circle or an arc, with ph 0.5 an ellipse, and 1e-15 off still counts
  // as equal. An arc stores ps + pk brought into one turn: 350 + 20 gives 10, -30 + 0 gives 330.
  // An ellipse keeps ps and pk apart. In model space a pd of 360 or -360 is a full turn like 0,
  // and an ellipse then stores 0; in a definition only 0 makes a circle.
  const struct {
    bool block;
    double ph, ps, pd, pk;
    int kind;
    double sa, da;  // of the arc or ellipse made
  } kCases[] = {
      {false, 1, 10, 360, 5, kDxfEntCircle, 0, 0},
      {false, 1, 10, -360, 5, kDxfEntCircle, 0, 0},
      {false, 1, 10, 0, 5, kDxfEntCircle, 0, 0},
      {false, 1 + 1e-15, 10, 1e-15, 5, kDxfEntCircle, 0, 0},
      {false, 1, 10, 359.9, 5, kDxfEntArc, 15, 359.9},
      {false, 1, 350, 30, 20, kDxfEntArc, 10, 30},    // tilt folded into the start
      {false, 1, -30, -45, 0, kDxfEntArc, 330, -45},
      {false, 1, 340, 10, 20, kDxfEntArc, 0, 10},     // 360 counts as 0
      {false, 0.5, 30, 360, 15, kDxfEntEllipse, 30, 0},
      {false, 0.5, 30, -360, 15, kDxfEntEllipse, 30, 0},
      {false, 0.5, 30, 0, 15, kDxfEntEllipse, 30, 0},
      {false, 0.5, 30, 90, 15, kDxfEntEllipse, 30, 90},
      {true, 1, 10, 0, 5, kDxfEntCircle, 0, 0},
      {true, 1, 10, 360, 5, kDxfEntArc, 15, 360},     // a definition keeps the full sweep
      {true, 1, 10, -360, 5, kDxfEntArc, 15, -360},
      {true, 0.5, 30, 360, 15, kDxfEntEllipse, 30, 360},
      {true, 0.5, 30, 0, 15, kDxfEntEllipse, 30, 0},
  };
  for (const auto& k : kCases) {
    // A new model per case puts the made record at index 0. m has to be read again, as it would
    // still point to the model before. Layer W of SetUp is not added here, and the cases use only
    // layer 0.
    CreateDxfModel();
    m = DxfModel;
    AddDefaultLayers();
    bool ok;
    const std::vector<TDXF_EntNo>* no;
    const std::vector<TDXF_Arc>* arcs;
    const std::vector<TDXF_Ellipse>* ellis;
    const std::vector<TDXF_Circle>* circs;
    // Each branch leaves the four pointers on the lists its call should have filled, so the checks
    // after it serve model space and definitions alike.
    if (k.block) {
      const int32_t bn = m->AddBlockDef(u"B", 1);
      ok = m->AddBlockArc(bn, 0, 0, 1, 1, 0, 2, 3, 4, k.ph, k.ps, k.pd, k.pk);
      const auto& b = m->deBlockDef[bn];
      no = &b.dmNo, arcs = &b.dmArc, ellis = &b.dmElli, circs = &b.dmCirc;
      EXPECT_EQ(m->deNoN, 0);
    } else {
      ok = m->AddArc(0, 0, 1, 1, 0, 2, 3, 4, k.ph, k.ps, k.pd, k.pk);
      no = &m->deNo, arcs = &m->deArc, ellis = &m->deElli, circs = &m->deCirc;
    }
    const std::string what = std::string(k.block ? "block " : "") + std::to_string(k.ph) + " " +
                             std::to_string(k.ps) + " " + std::to_string(k.pd) + " " + std::to_string(k.pk);
    ASSERT_TRUE(ok) << what;
    ASSERT_EQ(no->size(), 1u) << what;
    EXPECT_EQ((*no)[0].tp, k.kind) << what;
    EXPECT_EQ((*no)[0].no, 0) << what;
    if (k.kind == kDxfEntCircle) {
      ASSERT_EQ(circs->size(), 1u);
      EXPECT_EQ((*circs)[0].x, 2);
      EXPECT_EQ((*circs)[0].y, 3);
      EXPECT_EQ((*circs)[0].r, 4);
    } else if (k.kind == kDxfEntArc) {
      ASSERT_EQ(arcs->size(), 1u);
      // The start is a sum brought into one turn and may carry rounding; the sweep is passed on
      // unchanged and must match exactly.
      EXPECT_NEAR((*arcs)[0].sa, k.sa, 1e-9) << what;
      EXPECT_EQ((*arcs)[0].da, k.da) << what;
      EXPECT_EQ((*arcs)[0].r, 4);
    } else {
      ASSERT_EQ(ellis->size(), 1u);
      const auto& e = (*ellis)[0];
      EXPECT_EQ(e.sa, k.sa) << what;
      EXPECT_EQ(e.da, k.da) << what;
      EXPECT_EQ(e.he, k.ph);
      EXPECT_EQ(e.ka, k.pk);
      EXPECT_EQ(e.r, 4);
    }
  }
}

// ---- By-layer reduction ------------------------------------------------------

TEST_F(DxfAdders, ByLayerReduction) {
  // The columns are the layer and the given colour, line type and lineweight, then the three
  // stored values. The comparison is with the entity's own layer: 7, 1, 0 turns into zeros on
  // layer 0 but stays 7, 1, 0 on layer 4, whose values are 3, 5, 50.
  const struct {
    int ly, co, tp, wd;
    int col, typ, wid;
  } kCases[] = {
      {0, 7, 1, 0, 0, 0, 0},      // all equal to layer "0"
      {0, -1, -1, -1, -1, -1, -1},  // by block survives
      {0, 3, 2, 25, 3, 2, 25},
      {4, 3, 5, 50, 0, 0, 0},
      {4, 7, 1, 0, 7, 1, 0},
      {2, 6, 9, 0, 0, 0, 0},
  };
  for (const auto& k : kCases) {
    const int32_t i = m->deLineN;
    ASSERT_TRUE(m->AddLine(0, k.ly, k.co, k.tp, k.wd, 0, 0, 1, 1));
    const auto& l = m->deLine[i];
    EXPECT_EQ(l.lay, k.ly);
    EXPECT_EQ(l.col, k.col) << k.ly << " " << k.co;
    EXPECT_EQ(l.typ, k.typ) << k.ly << " " << k.tp;
    EXPECT_EQ(l.wid, k.wid) << k.ly << " " << k.wd;
  }
  // Every kind that stores the fields reduces them the same way.
  m->AddArc(0, 4, 3, 5, 50, 0, 0, 1, 1, 0, 0, 0);
  m->AddTen(0, 4, 3, 50, 1, 0, 0, 0, 1);
  m->AddSolid3(0, 4, 3, 0, 0, 1, 0, 0, 1);
  m->AddBlock(0, 4, 3, 5, 50, -1, 0, 0, 0, 1, 1);
  const TDXF_PLinePoint v[2] = {{0, 0, 0}, {1, 1, 0}};
  m->AddPLine(0, 4, 3, 5, 50, 0, 0, false, 2, v);
  TDXF_Dimension d;
  d.col = 3;
  d.typ = 5;
  d.wid = 50;
  m->AddDim(0, 4, d);
  m->AddMojiA(0, 4, 3, 5, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, u"", u"t");
  // The arc call, with ph 1 and pd 0, made a circle. The given values are positive, so one that
  // was not reduced would keep the sum above 0.
  EXPECT_EQ(m->deCirc[0].col + m->deCirc[0].typ + m->deCirc[0].wid, 0);
  EXPECT_EQ(m->deTen[0].col + m->deTen[0].wid, 0);
  EXPECT_EQ(m->deSld3[0].col, 0);
  EXPECT_EQ(m->deBlock[0].col + m->deBlock[0].typ + m->deBlock[0].wid, 0);
  EXPECT_EQ(m->dePLin[0].col + m->dePLin[0].typ + m->dePLin[0].wid, 0);
  EXPECT_EQ(m->deDim[0].col + m->deDim[0].typ + m->deDim[0].wid, 0);
  EXPECT_EQ(m->deMoji[0].col, 0);
  EXPECT_EQ(m->deMoji[0].typ, 5);  // a text's style index is never reduced
}

TEST_F(DxfAdders, LayerOutsideTheTableGoesToLayerZero) {
  // A layer index outside the table is replaced by 0 and not refused, and the fields are compared
  // after that: colour 7 is the one of layer 0 and becomes 0, colour 3 is not and stays.
  ASSERT_TRUE(m->AddLine(0, 999, 7, 1, 0, 0, 0, 1, 1));
  ASSERT_TRUE(m->AddLine(0, -1, 3, 1, 0, 0, 0, 1, 1));
  EXPECT_EQ(m->deLine[0].lay, 0);
  EXPECT_EQ(m->deLine[0].col, 0);  // reduced against layer "0"
  EXPECT_EQ(m->deLine[1].lay, 0);
  EXPECT_EQ(m->deLine[1].col, 3);
}

// ---- Other kinds -------------------------------------------------------------

TEST_F(DxfAdders, FourCornerSolidWithItsLastCornersEqualIsThreeCorner) {
  // The last two corners count as equal within a tolerance: 1e-13 apart makes a three-corner
  // solid, 1e-11 apart still a four-corner one.
  ASSERT_TRUE(m->AddSolid4(1, 0, 3, 0, 0, 1, 0, 1, 1, 1, 1));
  ASSERT_TRUE(m->AddSolid4(1, 0, 3, 0, 0, 1, 0, 1, 1, 1 + 1e-11, 1));
  ASSERT_TRUE(m->AddSolid4(1, 0, 3, 0, 0, 1, 0, 1, 1, 1 + 1e-13, 1 - 1e-13));
  EXPECT_EQ(Kinds(m->deNo, m->deNoN), (std::vector<int32_t>{kDxfEntSolid3, kDxfEntSolid4, kDxfEntSolid3}));
  // The index counts within the list of the kind, not in drawing order: the third entity is the
  // second three-corner solid, so it is 1.
  EXPECT_EQ(m->deNo[2].no, 1);
  EXPECT_EQ(m->deSld3[0].x3, 1);
  EXPECT_EQ(m->deSld3[0].spc, 1);
  EXPECT_EQ(m->deSld4[0].x4, 1 + 1e-11);
}

TEST_F(DxfAdders, TextFlagsAndSizes) {
  // Flag 1 sets tate and flag 2 sets syat, but tate wins when both are given, so 3 gives tate
  // alone.
  const struct {
    int fl;
    bool tate, syat;
  } kCases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, false}};
  for (const auto& k : kCases) {
    ASSERT_TRUE(m->AddMojiA(0, 0, 1, 1, 5, k.fl, 0, 0, 1, 0, 2, 3, 0.5, 30, u"ＭＳ ゴシック", u"abc"));
    const auto& t = m->deMoji[m->deMojiN - 1];
    EXPECT_EQ(t.tate, k.tate) << k.fl;
    EXPECT_EQ(t.syat, k.syat) << k.fl;
  }
  const auto& t = m->deMoji[0];
  EXPECT_EQ(t.bas, 5);
  EXPECT_EQ(t.typ, 1);
  EXPECT_EQ(t.w, 2);
  EXPECT_EQ(t.h, 3);
  EXPECT_EQ(t.d, 0.5);
  EXPECT_EQ(t.a, 30);
  EXPECT_EQ(t.fo, u"ＭＳ ゴシック");
  EXPECT_EQ(t.st, u"abc");

  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Sizes lose their sign and are held between 1e-10 and 1e10: -4 becomes 4, -2e10 becomes 1e10,
  // and 0, 1e-12 and NaN become 1e-10.
  const struct {
    double pw, ph, w, h;
  } kSizes[] = {{0, -4, 1e-10, 4}, {-2e10, 1e-12, 1e10, 1e-10}, {nan, nan, 1e-10, 1e-10}};
  for (const auto& k : kSizes) {
    ASSERT_TRUE(m->AddMoji(0, 0, 1, 1, 0, 0, 0, 0, 1, 0, k.pw, k.ph, 0, 0, u"", u"x"));
    EXPECT_EQ(m->deMoji[m->deMojiN - 1].w, k.w);
    EXPECT_EQ(m->deMoji[m->deMojiN - 1].h, k.h);
  }
}

TEST_F(DxfAdders, TextsCannotForgeFileStructure) {
  // DXF is read line by line, so a line break inside a text would end its value and let the rest
  // pass as a code 0 that starts a LINE. Each CR, LF and tab becomes one blank, hence the four
  // blanks after the a: two from CR LF and two from the text itself.
  ASSERT_TRUE(m->AddMoji(0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, u"f\r\n", u"a\r\n  0\r\nLINE\tb"));
  EXPECT_EQ(m->deMoji[0].st, u"a    0  LINE b");
  EXPECT_EQ(m->deMoji[0].fo, u"f  ");
  TDXF_Dimension d;
  d.str = u"1\n2";
  d.sst = u"S\r";
  ASSERT_TRUE(m->AddDim(0, 0, d));
  EXPECT_EQ(m->deDim[0].str, u"1 2");
  EXPECT_EQ(m->deDim[0].sst, u"S ");
}

TEST_F(DxfAdders, ValuesThatAreNotFiniteAreNeverStored) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each bad coordinate becomes 0 on its own and the call still succeeds, so the finite 2
  // survives.
  ASSERT_TRUE(m->AddLine(0, 0, 1, 1, 0, nan, inf, -inf, 2));
  EXPECT_EQ(m->deLine[0].x1, 0);
  EXPECT_EQ(m->deLine[0].y1, 0);
  EXPECT_EQ(m->deLine[0].x2, 0);
  EXPECT_EQ(m->deLine[0].y2, 2);
  // The fallback depends on the field: x and a become 0, but bx and by become 1.
  ASSERT_TRUE(m->AddBlock(0, 0, 1, 1, 0, -1, nan, 1, nan, nan, inf));
  EXPECT_EQ(m->deBlock[0].x, 0);
  EXPECT_EQ(m->deBlock[0].a, 0);
  EXPECT_EQ(m->deBlock[0].bx, 1);
  EXPECT_EQ(m->deBlock[0].by, 1);
  ASSERT_TRUE(m->AddArc(0, 0, 1, 1, 0, 0, 0, 1, nan, nan, nan, nan));
  EXPECT_EQ(m->deNo.back().tp, kDxfEntCircle);
  ASSERT_TRUE(m->AddTen(0, 0, 1, 0, 3, 1, 2, nan, inf));
  EXPECT_EQ(m->deTen[0].a, 0);
  EXPECT_EQ(m->deTen[0].ba, 1);
  EXPECT_EQ(m->deTen[0].cod, 3);
}

TEST_F(DxfAdders, PolylineVertices) {
  const TDXF_PLinePoint v[4] = {{0, 0, 0}, {1, 0, 1.5}, {1, 1, 0}, {9, 9, 9}};
  // The sign of the count is dropped, so -3 takes the first three of the four vertices and leaves
  // {9, 9, 9} out. A count of 10 over a span of two is cut down to 2.
  ASSERT_TRUE(m->AddPLine(0, 0, 1, 1, 0, 0.5, 0.25, true, -3, v));
  ASSERT_TRUE(m->AddPLine(0, 0, 1, 1, 0, 0, 0, false, 10, std::span(v, 2)));  // never past pv
  EXPECT_EQ(m->dePLin[0].vn, 3);
  ASSERT_EQ(m->dePLin[0].v.size(), 3u);
  EXPECT_EQ(m->dePLin[0].v[1].a, 1.5);
  EXPECT_EQ(m->dePLin[0].wd1, 0.5);
  EXPECT_EQ(m->dePLin[0].wd2, 0.25);
  EXPECT_TRUE(m->dePLin[0].clf);
  EXPECT_EQ(m->dePLin[1].vn, 2);
}

TEST_F(DxfAdders, ImageViewportAndInsertRecords) {
  ASSERT_TRUE(m->AddImage(1, 4, 10, 20, 640, 480, 64, 48, 30, u"/i/a.png"));
  const auto& im = m->deImag[0];
  EXPECT_EQ(im.spc, 1);
  EXPECT_EQ(im.lay, 4);
  EXPECT_EQ(im.ix, 640);
  EXPECT_EQ(im.sy, 48);
  EXPECT_EQ(im.a, 30);
  EXPECT_EQ(im.fna, u"/i/a.png");
  EXPECT_EQ(im.hnd, 0);

  // dx to vh receive 1 to 9 in argument order, all different, so two swapped fields would fail the
  // checks.
  ASSERT_TRUE(m->AddVPort(1, 0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9));
  ASSERT_TRUE(m->AddVPort(2, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1));
  EXPECT_EQ(m->deVport[0].id, 1);
  EXPECT_EQ(m->deVport[1].id, 2);
  const auto& vp = m->deVport[0];
  EXPECT_EQ(vp.sc, 0.5);
  EXPECT_EQ(vp.dx, 1);
  EXPECT_EQ(vp.dy, 2);
  EXPECT_EQ(vp.cx, 3);
  EXPECT_EQ(vp.cy, 4);
  EXPECT_EQ(vp.w, 5);
  EXPECT_EQ(vp.h, 6);
  EXPECT_EQ(vp.vx, 7);
  EXPECT_EQ(vp.vy, 8);
  EXPECT_EQ(vp.vh, 9);
  EXPECT_FALSE(vp.mf);

  ASSERT_TRUE(m->AddBlock(0, 0, 1, 1, 0, -1, 1, 2, 45, 2, 3));  // stored; the writer skips it
  EXPECT_EQ(m->deBlock[0].bln, -1);
  EXPECT_EQ(m->deBlock[0].bx, 2);
  EXPECT_EQ(m->deBlock[0].by, 3);
  // The insert without a definition still takes its place in the drawing order, so code that walks
  // deNo has to expect a bln of -1.
  EXPECT_EQ(Kinds(m->deNo, m->deNoN),
            (std::vector<int32_t>{kDxfEntImage, kDxfEntVPort, kDxfEntVPort, kDxfEntBlock}));
}

TEST_F(DxfAdders, DimensionRecordIsStoredAsGiven) {
  // Fields not set here keep the defaults of TDXF_Dimension and go into the record as well; fl4,
  // between two flags that are true, must come out false.
  TDXF_Dimension d;
  d.bln = 3;
  d.stp = 32;
  d.bas = 5;
  d.x0 = 1;
  d.y6 = 6;
  d.fl3 = true;
  d.fl6 = true;
  d.hlen = 2;
  d.ang = 90;
  d.hang = 10;
  d.sang = 20;
  d.sst = u"JW";
  d.str = u"1,000";
  d.spc = 9;  // sp and ly of the call win
  d.lay = 9;
  ASSERT_TRUE(m->AddDim(1, 4, d));
  const auto& r = m->deDim[0];
  EXPECT_EQ(r.spc, 1);
  EXPECT_EQ(r.lay, 4);
  EXPECT_EQ(r.bln, 3);
  EXPECT_EQ(r.stp, 32);
  EXPECT_EQ(r.bas, 5);
  EXPECT_EQ(r.x0, 1);
  EXPECT_EQ(r.y6, 6);
  EXPECT_TRUE(r.fl3);
  EXPECT_FALSE(r.fl4);
  EXPECT_TRUE(r.fl6);
  EXPECT_EQ(r.hang, 10);
  EXPECT_EQ(r.str, u"1,000");
  EXPECT_EQ(m->deNo[0].tp, kDxfEntDim);
}

// ---- Block twins -------------------------------------------------------------

TEST_F(DxfAdders, BlockTwinsWriteIntoTheirDefinitionOnly) {
  // b0 exists only to be referred to by the dimension and the insert; it must stay empty while b1
  // takes the records.
  const int32_t b0 = m->AddBlockDef(u"A", 1);
  const int32_t b1 = m->AddBlockDef(u"B", 2);
  const TDXF_PLinePoint v[2] = {{0, 0, 0}, {1, 0, 0}};
  TDXF_Dimension d;
  d.bln = b0;
  ASSERT_TRUE(m->AddBlockLine(b1, 0, 0, 1, 1, 0, 0, 0, 1, 1));
  ASSERT_TRUE(m->AddBlockArc(b1, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0));
  ASSERT_TRUE(m->AddBlockTen(b1, 0, 0, 1, 0, 2, 0, 0, 0, 1));
  ASSERT_TRUE(m->AddBlockSolid3(b1, 0, 0, 1, 0, 0, 1, 0, 0, 1));
  ASSERT_TRUE(m->AddBlockSolid4(b1, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1));
  ASSERT_TRUE(m->AddBlockMoji(b1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, u"", u"t"));
  ASSERT_TRUE(m->AddBlockMojiA(b1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, u"", u"u"));
  ASSERT_TRUE(m->AddBlockImage(b1, 0, 0, 0, 0, 1, 1, 1, 1, 0, u"i.png"));
  ASSERT_TRUE(m->AddBlockPLine(b1, 0, 0, 1, 1, 0, 0, 0, false, 2, v));
  ASSERT_TRUE(m->AddBlockDim(b1, 0, 0, d));
  ASSERT_TRUE(m->AddBlockBlock(b1, 0, 0, 1, 1, 0, b0, 0, 0, 0, 1, 1));
  const auto& b = m->deBlockDef[b1];
  EXPECT_EQ(Kinds(b.dmNo, b.dmNoN),
            (std::vector<int32_t>{kDxfEntLine, kDxfEntCircle, kDxfEntTen, kDxfEntSolid3, kDxfEntSolid4,
                                  kDxfEntMoji, kDxfEntMoji, kDxfEntImage, kDxfEntPLine, kDxfEntDim,
                                  kDxfEntBlock}));
  // AddBlockMoji and AddBlockMojiA fill the same list, so the second text is entry 1 of dmMoji at
  // position 6 of the order.
  EXPECT_EQ(b.dmMojiN, 2);
  EXPECT_EQ(b.dmNo[6].no, 1);
  EXPECT_EQ(b.dmBlock[0].bln, b0);
  EXPECT_EQ(m->deNoN, 0);
  EXPECT_EQ(m->deBlockDef[b0].dmNoN, 0);
}

TEST_F(DxfAdders, BlockTwinsRejectBadIndicesAndAddNothing) {
  const int32_t bn = m->AddBlockDef(u"A", 1);
  const TDXF_PLinePoint v[1] = {{0, 0, 0}};
  TDXF_Dimension d;
  d.bln = bn;
  // -1 is refused here although AddBlock in model space stores it; deBlockDefN is the first index
  // past the end.
  for (int32_t bad : {-1, m->deBlockDefN, 1000}) {
    EXPECT_FALSE(m->AddBlockLine(bad, 0, 0, 1, 1, 0, 0, 0, 1, 1));
    EXPECT_FALSE(m->AddBlockArc(bad, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0));
    EXPECT_FALSE(m->AddBlockTen(bad, 0, 0, 1, 0, 2, 0, 0, 0, 1));
    EXPECT_FALSE(m->AddBlockSolid3(bad, 0, 0, 1, 0, 0, 1, 0, 0, 1));
    EXPECT_FALSE(m->AddBlockSolid4(bad, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1));
    EXPECT_FALSE(m->AddBlockMoji(bad, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, u"", u"t"));
    EXPECT_FALSE(m->AddBlockMojiA(bad, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, u"", u"t"));
    EXPECT_FALSE(m->AddBlockImage(bad, 0, 0, 0, 0, 1, 1, 1, 1, 0, u"i.png"));
    EXPECT_FALSE(m->AddBlockPLine(bad, 0, 0, 1, 1, 0, 0, 0, false, 1, v));
    EXPECT_FALSE(m->AddBlockDim(bad, 0, 0, d));
    EXPECT_FALSE(m->AddBlockBlock(bad, 0, 0, 1, 1, 0, bn, 0, 0, 0, 1, 1));
    // The referenced definition must exist too.
    TDXF_Dimension dd;
    dd.bln = bad;
    EXPECT_FALSE(m->AddBlockDim(bn, 0, 0, dd));
    EXPECT_FALSE(m->AddBlockBlock(bn, 0, 0, 1, 1, 0, bad, 0, 0, 0, 1, 1));
  }
  EXPECT_EQ(m->deBlockDef[bn].dmNoN, 0);
  EXPECT_TRUE(m->deBlockDef[bn].dmNo.empty());
  EXPECT_EQ(m->deNoN, 0);
  EXPECT_EQ(m->deBlockDefN, 1);
}

// One target for model space or a definition: the exporters' single way in.
TEST_F(DxfAdders, TargetsNameModelSpaceOrOneDefinitionAndNothingElse) {
  const int32_t b0 = m->AddBlockDef(u"A", 1);
  const int32_t b1 = m->AddBlockDef(u"B", 2);
  // A target points to the lists and their counts and does not copy them, so these two, made
  // before the adds, still see what is added later. -1 names model space.
  const TDXF_EntLists model = m->Target(-1), def = m->Target(b1);
  EXPECT_FALSE(model.inBlock);
  EXPECT_TRUE(def.inBlock);
  ASSERT_TRUE(m->LineTo(model, 0, 0, 1, 1, 0, 0, 0, 1, 1));
  ASSERT_TRUE(m->ArcTo(def, 0, 0, 1, 1, 0, 0, 0, 1, 1, 10, 360, 0));  // kept as an arc in a definition
  ASSERT_TRUE(m->BlockTo(def, 0, 0, 1, 1, 0, b0, 0, 0, 0, 1, 1));
  EXPECT_EQ(Kinds(m->deNo, m->deNoN), std::vector<int32_t>{kDxfEntLine});
  const auto& b = m->deBlockDef[b1];
  EXPECT_EQ(Kinds(b.dmNo, b.dmNoN), (std::vector<int32_t>{kDxfEntArc, kDxfEntBlock}));
  EXPECT_EQ(m->deBlockDef[b0].dmNoN, 0);
  // The writer reads the lists it was given, counts included.
  EXPECT_EQ(*def.noN, 2);
  // A definition has no viewport list, so this pointer must be tested before use.
  EXPECT_EQ(def.vport, nullptr);
  EXPECT_EQ(model.vport, &m->deVport);
  for (int32_t bad : {-2, m->deBlockDefN, 1000}) {
    const TDXF_EntLists t = m->Target(bad);
    EXPECT_FALSE(t.Valid());
    EXPECT_FALSE(m->LineTo(t, 0, 0, 1, 1, 0, 0, 0, 1, 1));
    EXPECT_FALSE(m->MojiTo(t, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, u"", u"t"));
    EXPECT_FALSE(m->DimTo(t, 0, 0, TDXF_Dimension{}));
  }
  EXPECT_EQ(m->deNoN, 1);
  EXPECT_EQ(b.dmNoN, 2);
}

// ---- Growth --------------------------------------------------------------------

TEST_F(DxfAdders, ListsGrowInStepsAndKeepOrderCountsAndIndicesConsistent) {
  // Each line stores its own list index in x1, and each circle below in x, which lets the loop
  // over deNo check that an entry leads to the right record.
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(m->AddLine(0, 0, 1, 1, 0, i, 0, i, 1));
  EXPECT_EQ(m->deLine.capacity(), 1000u);
  // The first 1000 lines fill the reserve exactly; one more moves both deLine and deNo to 2000.
  ASSERT_TRUE(m->AddLine(0, 0, 1, 1, 0, 1000, 0, 1000, 1));
  EXPECT_EQ(m->deLine.capacity(), 2000u);
  EXPECT_EQ(m->deNo.capacity(), 2000u);
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(m->AddArc(0, 0, 1, 1, 0, i, 0, 1, 1, 0, 0, 0));
  for (int i = 1001; i < 2500; ++i) ASSERT_TRUE(m->AddLine(0, 0, 1, 1, 0, i, 0, i, 1));
  EXPECT_EQ(m->deLineN, 2500);
  EXPECT_EQ(m->deCircN, 50);
  EXPECT_EQ(m->deNoN, 2550);
  EXPECT_EQ(m->deLine.size(), 2500u);
  EXPECT_EQ(m->deNo.size(), 2550u);
  for (int32_t i = 0; i < m->deNoN; ++i) {
    const auto& e = m->deNo[i];
    if (e.tp == kDxfEntLine) {
      EXPECT_EQ(m->deLine[e.no].x1, e.no);
    } else {
      EXPECT_EQ(e.tp, kDxfEntCircle);
      EXPECT_EQ(m->deCirc[e.no].x, e.no);
    }
  }
  EXPECT_EQ(m->deNo[1000].tp, kDxfEntLine);
  EXPECT_EQ(m->deNo[1001].tp, kDxfEntCircle);
  EXPECT_EQ(m->deNo[1051].no, 1001);
  // Smaller steps for images, polylines and viewports.
  m->AddImage(0, 0, 0, 0, 1, 1, 1, 1, 0, u"a");
  EXPECT_EQ(m->deImag.capacity(), 100u);
  const TDXF_PLinePoint v[1] = {};
  m->AddPLine(0, 0, 1, 1, 0, 0, 0, false, 1, v);
  EXPECT_EQ(m->dePLin.capacity(), 200u);
  m->AddVPort(1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1);
  EXPECT_EQ(m->deVport.capacity(), 10u);
}

}  // namespace
