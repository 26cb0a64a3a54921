// Dimension groups through the JWW and JWS export: collection into group
// entries, "*D" blocks, one DIMENSION per recognised group, and whole files
// read back by the test-side checks and by ezdxf.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "tests/dxf/DxfTestModel.h"
#include "tests/dxf/JwDxfTestUtil.h"

namespace {

using jwdxftest::JwDxfTest;
namespace fs = std::filesystem;

std::string N(double v) {
  double r = std::round(v * 1e9) / 1e9;
  if (r == 0) r = 0;
  char b[32];
  std::snprintf(b, sizeof b, "%.10g", r);
  return b;
}
std::string P(double x, double y) { return "(" + N(x) + "," + N(y) + ")"; }

// A DIMENSION record in a few words: type, attachment, its points by group
// code, leader, rotation, text rotation, layer, text and block.
std::string Describe(const TDXF_Dimension& d, const TDXFmodel& m) {
  std::string s = "st" + std::to_string(d.stp) + " ba" + std::to_string(d.bas) + " 10" + P(d.x0, d.y0) + " 11" +
                  P(d.x1, d.y1);
  if (d.fl3) s += " 13" + P(d.x3, d.y3);
  if (d.fl4) s += " 14" + P(d.x4, d.y4);
  if (d.fl5) s += " 15" + P(d.x5, d.y5);
  if (d.fl6) s += " 16" + P(d.x6, d.y6);
  s += " 40=" + N(d.hlen) + " 50=" + N(d.ang) + " 53=" + N(d.sang) + " L" + std::to_string(d.lay) + " '" +
       U8(d.str) + "' ";
  s += d.bln >= 0 && d.bln < m.deBlockDefN ? U8(m.deBlockDef[static_cast<size_t>(d.bln)].nam) : "-";
  return s;
}

constexpr int32_t kDimText = 2;  // builder flag of a dimension-value text

// The builders' arguments in short: group, pen colour, flags.
struct B {
  TJwwData& j;
  int32_t g;
  void Line(double x1, double y1, double x2, double y2, int32_t co = 2) {
    ASSERT_TRUE(j.AddEntLine(g, 0, 3, co, 1, 1, 0, x1, y1, x2, y2));
  }
  // base: the text's base-point number (its pen style).
  void Text(const std::u16string& s, int32_t fl, int32_t base, double x1 = 3, double y1 = 6, double x2 = 7,
            double y2 = 6) {
    ASSERT_TRUE(j.AddEntMoji(g, 0, 3, 2, base, 1, fl, 1, x1, y1, x2, y2, 3, 3, 0, 0, u"ＭＳ ゴシック", s));
  }
  void Arc(double cx, double cy, double r, double start, double sweep) {
    ASSERT_TRUE(j.AddEntArc(g, 0, 3, 2, 1, 1, 0, cx, cy, r, 1, start, sweep, 0));
  }
  void Point(double x, double y) { ASSERT_TRUE(j.AddEntTen(g, 0, 3, 2, 1, 1, 0, x, y, 0, 1)); }
  // A dimension entity turned into SXF form: extension lines h1, h2 and
  // measured points k1, k2.
  void Sxf(double x1, double y1, double x2, double y2, std::array<double, 4> h1, std::array<double, 2> k1,
           std::array<double, 4> h2, std::array<double, 2> k2, const std::u16string& s) {
    ASSERT_TRUE(j.AddEntSunpo(g, 0, 3, 2, 1, 1, 0, x1, y1, x2, y2, 2, 1, 1, 0, 1, 3, 6, 7, 6, 3, 3, 0, 0,
                              u"ＭＳ ゴシック", s));
    TEntJwwSunpo& d = j.EntSunpo[static_cast<size_t>(j.EntSunpoN - 1)];
    d.bSxfMode = 1;
    auto line = [&](TEntJwwLine& l, const std::array<double, 4>& p) {
      l = d.Sen;
      l.start_x = p[0], l.start_y = p[1], l.end_x = p[2], l.end_y = p[3];
    };
    line(d.Ho1, h1);
    line(d.Ho2, h2);
    d.Kt1.start_x = k1[0], d.Kt1.start_y = k1[1];
    d.Kt2.start_x = k2[0], d.Kt2.start_y = k2[1];
    d.Te1.start_x = x1, d.Te1.start_y = y1, d.Te1.dBairitsu = 1;
    d.Te2.start_x = x2, d.Te2.start_y = y2, d.Te2.dBairitsu = 1;
  }
};

struct EmitCase {
  const char* name;
  std::function<void(B&)> build;
  std::string dim;       // the one DIMENSION
  int32_t blockEntities; // what its "*D0" block holds
};

const std::vector<EmitCase>& EmitCases() {
  static const std::vector<EmitCase> cases = {
      {"diameter", [](B& b) {
         b.Line(0, 0, 10, 0);
         b.Text(u"\u03C610", 0, 1);
       }, "st163 ba7 10(0,0) 11(5,0) 15(10,0) 40=0 50=0 53=0 L7 '\u03C610' *D0", 2},
      {"radius with its continuation moved to end 2", [](B& b) {
         b.Line(0, 0, 10, 0);
         b.Line(0, 0, -3, 0);
         b.Point(10, 0);
         b.Text(u"R5", 0, 9);
       }, "st164 ba3 10(10,0) 11(5,0) 15(0,0) 40=0 50=0 53=0 L7 'R5' *D0", 4},
      {"angle with radial extension lines", [](B& b) {
         b.Arc(0, 0, 10, 0, 90);
         b.Line(12, 0, 2, 0);
         b.Line(0, 2, 0, 12);
         b.Text(u"90\u00B0", 0, 5);
       }, "st165 ba5 10(7.071067812,7.071067812) 11(7.071067812,7.071067812) 13(2,0) 14(0,2) 15(0,0) 40=-1 50=0 "
          "53=0 L7 '90\u00B0' *D0", 4},
      {"angle without extension lines measures at the arc's ends", [](B& b) {
         b.Arc(5, 5, 10, 90, 180);
         b.Text(u"180\u00B0", 0, 8);
       }, "st165 ba2 10(-5,5) 11(-5,5) 13(5,15) 14(5,-5) 15(5,5) 40=-1 50=0 53=0 L7 '180\u00B0' *D0", 2},
      {"linear from left to right", [](B& b) {
         b.Line(0, 5, 10, 5);
         b.Line(0, 0, 0, 7);
         b.Line(10, 0, 10, 7);
         b.Text(u"10", kDimText, 5);
       }, "st160 ba5 10(10,5) 11(5,5) 13(0,0) 14(10,0) 40=-1 50=0 53=0 L7 '10' *D0", 4},
      {"linear from bottom to top, without extension lines", [](B& b) {
         b.Line(0, 0, 0, 10);
         b.Text(u"10", kDimText, 7, 1, 3, 1, 7);
       }, "st160 ba1 10(0,10) 11(0,5) 13(0,0) 14(0,10) 40=-1 50=270 53=90 L7 '10' *D0", 2},
      {"linear from top to bottom", [](B& b) {
         b.Line(0, 10, 0, 0);
         b.Text(u"10", kDimText, 4);
       }, "st160 ba4 10(0,0) 11(0,5) 13(0,10) 14(0,0) 40=-1 50=90 53=0 L7 '10' *D0", 2},
      {"a dimension line in pen colour 9 lies on HOJO", [](B& b) {
         b.Line(0, 0, 10, 0, 9);
         b.Text(u"\u03C610", 0, 1);
       }, "st163 ba7 10(0,0) 11(5,0) 15(10,0) 40=0 50=0 53=0 L2 '\u03C610' *D0", 2},
      {"an SXF dimension entity, extension lines from their measured ends", [](B& b) {
         b.g = 0;
         b.Sxf(0, 5, 10, 5, {0, 7, 0, 0}, {0, 0}, {10, 0, 10, 7}, {10, 0}, u"10");
       }, "st160 ba7 10(10,5) 11(5,5) 13(0,0) 14(10,0) 40=-1 50=0 53=0 L7 '10' *D0", 6},
  };
  return cases;
}

class JwDxfDim : public JwDxfTest {};

TEST_F(JwDxfDim, EachKindBecomesOneDimensionWithItsBlock) {
  for (const EmitCase& c : EmitCases()) {
    SetUp();
    B b{jww, 7};
    c.build(b);
    jww.AddEntPost();
    gDxfGroupDim = true;
    Export();
    ASSERT_EQ(m->deDimN, 1) << c.name;
    EXPECT_EQ(Describe(m->deDim[0], *m), c.dim) << c.name;
    const int32_t blk = m->GetBlockIdx(u"*D0");
    ASSERT_GE(blk, 0) << c.name;
    EXPECT_EQ(m->deBlockDef[static_cast<size_t>(blk)].dmNoN, c.blockEntities) << c.name;
    // The group's entities left the model space: only the DIMENSION is there.
    EXPECT_EQ(Kinds(), std::vector<int32_t>{kDxfEntDim}) << c.name;
    TearDown();
  }
}

TEST_F(JwDxfDim, WithoutTheSwitchOrAGroupEverythingStaysPlain) {
  B{jww, 7}.Line(0, 0, 10, 0);
  B{jww, 7}.Text(u"\u03C610", 0, 1);
  B{jww, 0}.Line(0, 20, 10, 20);  // no group: never a dimension
  B{jww, 0}.Text(u"\u03C620", 0, 1);
  B{jww, 8}.Line(0, 40, 10, 40);  // a group that is no dimension
  B{jww, 8}.Text(u"note", 0, 1);
  jww.AddEntPost();
  Export();
  EXPECT_EQ(m->deDimN, 0);
  EXPECT_EQ(m->deLineN, 3);
  EXPECT_EQ(jww.gaN, 0);

  gDxfGroupDim = true;
  Export();
  EXPECT_EQ(m->deDimN, 1);
  EXPECT_EQ(m->deLineN, 2);
  EXPECT_EQ(m->deMojiN, 2);
  EXPECT_LT(m->GetBlockIdx(u"*D1"), 0);  // the group of number 8 got none
  ASSERT_EQ(jww.gaN, 2);
  EXPECT_EQ(jww.ga[0].dn, 0);
  EXPECT_EQ(jww.ga[1].dn, -1);
}

// The drawing keeps its slots; a second export gives the same DIMENSIONs.
TEST_F(JwDxfDim, TheDrawingIsUnchangedAndExportsRepeat) {
  B b{jww, 3};
  b.Line(0, 0, 10, 0);
  b.Text(u"\u03C610", 0, 1);
  b.g = 0;
  b.Sxf(0, 5, 10, 5, {0, 7, 0, 0}, {0, 0}, {10, 0, 10, 7}, {10, 0}, u"10");
  jww.AddEntPost();
  const std::vector<TEntJwwNo> before(jww.EntNo.begin(), jww.EntNo.begin() + jww.Enthd.n1);
  gDxfGroupDim = true;
  std::vector<std::string> first;
  for (int run = 0; run < 2; ++run) {
    Export();
    std::vector<std::string> dims;
    for (int32_t i = 0; i < m->deDimN; ++i) dims.push_back(Describe(m->deDim[static_cast<size_t>(i)], *m));
    if (run == 0) first = dims;
    EXPECT_EQ(dims, first);
    ASSERT_EQ(jww.Enthd.n1, static_cast<int32_t>(before.size()));
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(jww.EntNo[i].EntType, before[i].EntType) << i;
      EXPECT_EQ(jww.EntNo[i].EntNo, before[i].EntNo) << i;
    }
  }
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NE(first[0].find("*D0"), std::string::npos);  // the group of number 3, met first
  EXPECT_NE(first[1].find("*D1"), std::string::npos);
  // A plain export afterwards writes every entity again.
  gDxfGroupDim = false;
  Export();
  EXPECT_EQ(m->deDimN, 0);
  EXPECT_EQ(m->deLineN, 4);  // the group's line, the dimension's line and its two extension lines
}

// Groups inside a definition: the DIMENSION goes into the definition's block,
// scaled by its group but not shifted by half the paper.
TEST_F(JwDxfDim, GroupsOfADefinitionStayInItsBlock) {
  ASSERT_TRUE(jww.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"PART"));
  ASSERT_TRUE(jww.AddBlkLine(0, 4, 0, 3, 2, 1, 1, 0, 0, 0, 10, 0));
  ASSERT_TRUE(jww.AddBlkMoji(0, 4, 0, 3, 2, 1, 1, 0, 1, 3, 6, 7, 6, 3, 3, 0, 0, u"ＭＳ ゴシック", u"\u03C610"));
  ASSERT_TRUE(jww.AddEntBlock(0, 0, 0, 2, 1, 1, 0, 0, 50, 50, 1, 1, 0));
  // The same group number in the main list stays out of the group.
  B{jww, 4}.Line(100, 0, 110, 0);
  B{jww, 4}.Text(u"\u03C610", 0, 1);
  jww.EntLgrp[0].adScale = 2;
  jww.AddEntPost();
  gDxfGroupDim = true;
  gDxfPapX = 400;
  gDxfPapY = 200;
  Export();
  EXPECT_EQ(m->deDimN, 0);
  const int32_t part = m->GetBlockIdx(u"PART");
  ASSERT_GE(part, 0);
  const TDXF_BlockDef& d = m->deBlockDef[static_cast<size_t>(part)];
  ASSERT_EQ(d.dmDimN, 1);
  EXPECT_EQ(Describe(d.dmDim[0], *m), "st163 ba7 10(0,0) 11(10,0) 15(20,0) 40=0 50=0 53=0 L7 '\u03C610' *D0");
  EXPECT_EQ(d.dmNoN, 1);  // only the DIMENSION: its parts are in "*D0"
  EXPECT_EQ(m->deBlockDef[static_cast<size_t>(m->GetBlockIdx(u"*D0"))].dmNoN, 2);
  // The main list's entities of number 4 are written one by one, shifted.
  ASSERT_EQ(m->deLineN, 1);
  EXPECT_DOUBLE_EQ(m->deLine[0].x1, (100 + 200) * 2);
  ASSERT_GE(jww.gaN, 1);
  EXPECT_EQ(jww.ga[0].bn, 0);
  EXPECT_EQ(jww.ga[0].nm, 2);
}

// A part's definitions get no dimension groups; its main list does.
TEST_F(JwDxfDim, PartDefinitionsKeepTheirGroupsAsEntities) {
  ASSERT_TRUE(jws.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"PART"));
  ASSERT_TRUE(jws.AddBlkLine(0, 4, 0, 3, 2, 1, 1, 0, 0, 0, 10, 0));
  ASSERT_TRUE(jws.AddBlkMoji(0, 4, 0, 3, 2, 1, 1, 0, 1, 3, 6, 7, 6, 3, 3, 0, 0, u"ＭＳ ゴシック", u"\u03C610"));
  ASSERT_TRUE(jws.AddEntBlock(0, 0, 0, 2, 1, 1, 0, 0, 50, 50, 1, 1, 0));
  ASSERT_TRUE(jws.AddEntLine(5, 0, 3, 2, 1, 1, 0, 0, 0, 10, 0));
  ASSERT_TRUE(jws.AddEntMoji(5, 0, 3, 2, 1, 1, 0, 1, 3, 6, 7, 6, 3, 3, 0, 0, u"ＭＳ ゴシック", u"R5"));
  jws.AddEntPost();
  gDxfGroupDim = true;
  Export(true);
  ASSERT_EQ(m->deDimN, 1);
  EXPECT_EQ(m->deDim[0].stp, 164);
  const TDXF_BlockDef& d = m->deBlockDef[static_cast<size_t>(m->GetBlockIdx(u"PART"))];
  EXPECT_EQ(d.dmDimN, 0);
  EXPECT_EQ(d.dmLineN, 1);
  EXPECT_EQ(d.dmMojiN, 1);
}

// One layout per frame: a main-list dimension of the scale group in a frame
// lands in that frame's layout relative to its corner; a definition's stays
// in its block.
TEST_F(JwDxfDim, FramesPlaceMainListDimensions) {
  for (auto [x1, y1, x2, y2] : std::vector<std::array<double, 4>>{
           {100, 100, 200, 100}, {200, 100, 200, 150}, {200, 150, 100, 150}, {100, 150, 100, 100}})
    ASSERT_TRUE(jww.AddEntLine(0, 0, 0, 9, 16, 200, 0, x1, y1, x2, y2));
  B b{jww, 6};
  b.Line(110, 120, 150, 120);
  b.Text(u"40", kDimText, 1, 120, 121, 140, 121);
  B o{jww, 7};
  o.Line(500, 500, 540, 500);  // in no frame
  o.Text(u"40", kDimText, 1, 510, 501, 530, 501);
  ASSERT_TRUE(jww.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"PART"));
  ASSERT_TRUE(jww.AddBlkLine(0, 4, 0, 0, 2, 1, 1, 0, 110, 120, 150, 120));
  ASSERT_TRUE(jww.AddBlkMoji(0, 4, 0, 0, 2, 1, 1, kDimText, 1, 120, 121, 140, 121, 3, 3, 0, 0, u"ＭＳ ゴシック",
                             u"40"));
  ASSERT_TRUE(jww.AddEntBlock(0, 0, 0, 2, 1, 1, 0, 0, 0, 0, 1, 1, 0));
  jww.AddEntPost();
  gDxfGroupDim = true;
  gDxfSpaceMode = 2;
  Export(false, kDxfVerAC1021);
  ASSERT_GE(m->zw_wn, 1);
  ASSERT_EQ(m->deDimN, 2);
  EXPECT_EQ(m->deDim[0].spc, 1);
  EXPECT_EQ(P(m->deDim[0].x0, m->deDim[0].y0), "(50,20)");
  // Its parts stay in its block, which holds one space only.
  const TDXF_BlockDef& d0 = m->deBlockDef[static_cast<size_t>(m->GetBlockIdx(u"*D0"))];
  ASSERT_EQ(d0.dmLineN, 1);
  EXPECT_EQ(d0.dmLine[0].spc, 0);
  ASSERT_EQ(d0.dmMojiN, 1);
  EXPECT_EQ(d0.dmMoji[0].spc, 0);
  EXPECT_EQ(m->deDim[1].spc, 0);
  EXPECT_EQ(P(m->deDim[1].x0, m->deDim[1].y0), "(540,500)");
  const TDXF_BlockDef& d = m->deBlockDef[static_cast<size_t>(m->GetBlockIdx(u"PART"))];
  ASSERT_EQ(d.dmDimN, 1);
  EXPECT_EQ(d.dmDim[0].spc, 0);
  EXPECT_EQ(P(d.dmDim[0].x0, d.dmDim[0].y0), "(150,120)");
}

// One paper space: a dimension keeps its layer; the viewport of its layer
// group grows by it; one of the scale group goes to the paper space.
TEST_F(JwDxfDim, PaperSpaceWidensTheViewportOfTheGroup) {
  ASSERT_TRUE(jww.AddEntLine(3, 1, 5, 2, 1, 1, 0, 0, 0, 10, 0));  // layer group 1
  ASSERT_TRUE(jww.AddEntMoji(3, 1, 5, 2, 1, 1, 0, 1, 3, 1, 7, 1, 3, 3, 0, 0, u"ＭＳ ゴシック", u"\u03C610"));
  B{jww, 4}.Line(0, 50, 10, 50);  // the scale group 0
  B{jww, 4}.Text(u"R5", 0, 1);
  jww.EntLgrp[1].adScale = 2;
  jww.AddEntPost();
  gDxfGroupDim = true;
  gDxfSpaceMode = 1;
  gDxfPapX = 400;
  gDxfPapY = 300;
  Begin(false, kDxfVerAC1021);
  const int32_t vp = [&] {
    ex->DxfAddEntities(u"/nonexistent/out.dxf");
    return m->deLgp[1].n;
  }();
  ASSERT_EQ(m->deDimN, 2);
  EXPECT_EQ(m->deDim[0].spc, 0);
  EXPECT_EQ(m->deDim[0].lay, 4 + 16 + 5);
  EXPECT_EQ(m->deDim[1].spc, 1);
  EXPECT_EQ(m->deDim[1].lay, 4 + 3);
  ASSERT_GT(vp, 0);
  ASSERT_LT(vp, m->deVportN);
  EXPECT_TRUE(m->deVport[static_cast<size_t>(vp)].mf);  // nothing but the DIMENSION lies in group 1
}

// Group entries: one per number and list, SXF dimensions each on their own.
TEST_F(JwDxfDim, GroupEntries) {
  TJwDxfExport& e = Begin();
  e.AddGroupAttr(5, -1, 3);
  e.AddGroupAttr(5, -1, 4);
  e.AddGroupAttr(5, 0, 7);  // the number is taken by the main list
  e.AddGroupAttr(0, -1, 1);
  e.AddGroupAttr(0, -1, 2);
  e.AddGroupAttr(6, 0, 9);
  ASSERT_EQ(jww.gaN, 4);
  EXPECT_EQ(jww.ga[0].id, (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(jww.ga[0].nm, 2);
  EXPECT_EQ(jww.ga[1].no, 0);
  EXPECT_EQ(jww.ga[2].id, std::vector<int32_t>{2});
  EXPECT_EQ(jww.ga[3].bn, 0);
  EXPECT_EQ(jww.ga[3].dn, -1);
  EXPECT_EQ(e.FindGroupAttr(5), 0);
  EXPECT_EQ(e.FindGroupAttr(6), 3);
  EXPECT_EQ(e.FindGroupAttr(9), -1);
  // Entries the tests cannot read answer false and leave the records alone.
  jww.dd.idl = 77;
  EXPECT_FALSE(e.DxfIsDimDia(-1));
  EXPECT_FALSE(e.DxfIsDimDia(4));
  EXPECT_FALSE(e.DxfIsDimDia(3));  // definition 0 does not exist
  jww.ga[0].nm = 0;
  EXPECT_FALSE(e.DxfIsDimDia(0));
  EXPECT_EQ(jww.dd.idl, 77);
}

// What the collection leaves out: image texts, zero-length texts, inserts.
TEST_F(JwDxfDim, CollectionSkipsImagesEmptyTextsAndInserts) {
  B b{jww, 2};
  b.Line(0, 0, 10, 0);
  b.Text(u"^@BMphoto.png,1,1,1,1,1,0", 0, 1);
  b.Text(u"\u03C6", 0, 1, 5, 5, 5, 5);
  b.Text(u"^@BMnot an image", 0, 1);  // without a comma an ordinary text
  ASSERT_TRUE(jww.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"B"));
  ASSERT_TRUE(jww.AddBlkLine(0, 0, 0, 0, 2, 1, 1, 0, 0, 0, 1, 1));
  ASSERT_TRUE(jww.AddEntBlock(2, 0, 0, 2, 1, 1, 0, 0, 0, 0, 1, 1, 0));
  jww.AddEntPost();
  gDxfGroupDim = true;
  Export();
  ASSERT_EQ(jww.gaN, 1);
  EXPECT_EQ(jww.ga[0].id, (std::vector<int32_t>{0, 3}));
  EXPECT_EQ(m->deDimN, 0);  // "^@BMnot an image" is no dimension text
  EXPECT_EQ(m->deBlockN, 1);
}

// ---- Whole files ----------------------------------------------------------

TEST_F(JwDxfDim, FilesOfEveryKindReadBackInEveryVersion) {
  B dia{jww, 1};
  dia.Line(0, 0, 10, 0);
  dia.Point(0, 0);
  dia.Point(10, 0);
  dia.Text(u"\u03C610", 0, 1, 3, 1, 7, 1);
  B rad{jww, 2};
  rad.Line(20, 0, 28, 0);
  rad.Text(u"R8", 0, 1, 22, 1, 26, 1);
  B ang{jww, 3};
  ang.Arc(40, 0, 10, 0, 90);
  ang.Line(42, 0, 52, 0);
  ang.Line(40, 2, 40, 12);
  ang.Text(u"90\u00B0", 0, 1, 47, 7, 49, 9);
  B lin{jww, 4};
  lin.Line(60, 5, 90, 5);
  lin.Line(60, 0, 60, 7);
  lin.Line(90, 0, 90, 7);
  lin.Text(u"30", kDimText, 1, 73, 6, 77, 6);
  B sxf{jww, 0};
  sxf.Sxf(100, 5, 120, 5, {100, 7, 100, 0}, {100, 0}, {120, 0, 120, 7}, {120, 0}, u"20");
  B plain{jww, 0};
  plain.Line(0, 50, 10, 50);
  jww.AddEntPost();
  gDxfGroupDim = true;

  struct Want {
    std::string type, text, measure;  // text as UTF-8
  };
  const std::vector<Want> want = {{"3", "\u03C610", "10.000000"},
                                  {"4", "R8", "8.000000"},
                                  {"5", "90\u00B0", "90.000000"},
                                  {"0", "30", "30.000000"},
                                  {"0", "20", "20.000000"}};
  dxftest::ScratchDir dir;
  for (int ver : dxftest::kVersions) {
    const fs::path file = dir / ("dims" + std::to_string(ver) + ".dxf");
    ASSERT_TRUE(jww.FileOutDXF(qm::FromNative(file.string()), ver)) << ver;
    const std::string bytes = dxftest::ReadAll(file);
    EXPECT_EQ(dxftest::StructureProblems(bytes), std::vector<std::string>{}) << ver;

    // In ENTITIES: the five DIMENSIONs and the one plain line, nothing of the groups.
    std::vector<std::string> types;
    for (const dxftest::Record& r : dxftest::Records(dxftest::Pairs(bytes)))
      if (r.section == "ENTITIES" && r.type != "SECTION" && r.type != "ENDSEC" && r.type != "EOF")
        types.push_back(r.type);
    std::vector<std::string> expectTypes(5, "DIMENSION");
    expectTypes.push_back("LINE");
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, expectTypes) << ver;

    const dxftest::EzdxfReport rep = dxftest::RunEzdxf(file);
    ASSERT_EQ(rep.exitCode, 0) << ver;
    EXPECT_EQ(rep.All("recover_error"), std::vector<std::string>{}) << ver;
    EXPECT_EQ(rep.All("audit_error"), std::vector<std::string>{}) << ver;
    EXPECT_EQ(rep.All("audit_fix"), std::vector<std::string>{}) << ver;
    // The only repairs are those the AC1009 form itself asks for (see the
    // writer's own end-to-end test): nothing about the dimensions or their blocks.
    for (const std::string& f : rep.All("recover_fix"))
      if (ver != kDxfVerAC1009 ||
          (f.find("Deleted SEQEND") == std::string::npos && f.find("orphaned layout BLOCK_RECORD") == std::string::npos))
        ADD_FAILURE() << ver << ": recover fix " << f;
    const std::vector<std::string> dims = rep.All("dim");
    ASSERT_EQ(dims.size(), want.size()) << ver;
    for (size_t i = 0; i < dims.size(); ++i) {
      std::vector<std::string> f;
      for (size_t p = 0, t;; p = t + 1) {
        t = dims[i].find('\t', p);
        f.push_back(dims[i].substr(p, t == std::string::npos ? t : t - p));
        if (t == std::string::npos) break;
      }
      ASSERT_EQ(f.size(), 6u) << dims[i];
      EXPECT_EQ(f[1], "*D" + std::to_string(i)) << ver;
      EXPECT_EQ(f[2], want[i].type) << ver << " " << i;
      EXPECT_EQ(f[3], want[i].text) << ver << " " << i;
      EXPECT_EQ(f[4], want[i].measure) << ver << " " << i;
      EXPECT_GT(std::stoi(f[5]), 0) << ver << " " << i;  // its block exists and holds the group
    }
  }
}

}  // namespace
