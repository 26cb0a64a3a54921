// JWW and JWS export: the conversion of each entity kind, read back from the
// DXF model's lists.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/UnitGraAtt.h"
#include "tests/dxf/JwDxfTestUtil.h"

namespace {

using jwdxftest::JwDxfTest;
using jwdxftest::kPi;
using jwdxftest::WriteBmp;
namespace fs = std::filesystem;

// The defaults describe an ordinary entity: pen colour 2 and line type 1 keep it on the layer of
// its own group, while 9 in either place would send it to the auxiliary layer. The style is
// narrowed to 8 bits, so a value above 255 would wrap.
TEntJwwAttr Att(int g = 0, int l = 0, int col = 2, int style = 1, int width = 1, int flags = 0) {
  TEntJwwAttr a;
  a.nGLayer = static_cast<uint16_t>(g);
  a.nLayer = static_cast<uint16_t>(l);
  a.nPenColor = static_cast<uint16_t>(col);
  a.nPenStyle = static_cast<uint8_t>(style);
  a.nPenWidth = static_cast<uint16_t>(width);
  a.sFlg = static_cast<uint16_t>(flags);
  return a;
}

TEntJwwLine Line(double x1, double y1, double x2, double y2, TEntJwwAttr a = Att()) {
  TEntJwwLine r;
  r.att = a;
  r.start_x = x1;
  r.start_y = y1;
  r.end_x = x2;
  r.end_y = y2;
  return r;
}

// The baseline runs from (1,2) to (11,2) because a text whose start and end coincide is not
// exported. Width 3 and height 4 differ on purpose, so that exchanging them for vertical text
// shows in the result.
TEntJwwMoji Text(const std::u16string& s, uint32_t type, TEntJwwAttr a = Att()) {
  TEntJwwMoji r;
  r.att = a;
  r.start_x = 1;
  r.start_y = 2;
  r.end_x = 11;
  r.end_y = 2;
  r.nMojiShu = type;
  r.dSizeX = 3;
  r.dSizeY = 4;
  r.dKankaku = 0.5;
  r.strFontName = u"ＭＳ ゴシック";
  r.str = s;
  return r;
}

// The eight numbers fill the corners in the order start, end, point 2, point 3. Arc-shaped solids
// reuse the same slots: p[0], p[1] are the centre, p[2] the radius, p[3] the flatness, p[6] the
// sweep in radians, and p[7] the kind or, for rings, the inner radius.
TEntJwwSolid Solid(std::array<double, 8> p, TEntJwwAttr a = Att()) {
  TEntJwwSolid r;
  r.att = a;
  r.start_x = p[0];
  r.start_y = p[1];
  r.end_x = p[2];
  r.end_y = p[3];
  r.DPoint2_x = p[4];
  r.DPoint2_y = p[5];
  r.DPoint3_x = p[6];
  r.DPoint3_y = p[7];
  return r;
}

// Calls Begin() after the base set-up, so a test can hand single entities to ex and read m at
// once. A test that changes the drawing's scales or the paper size first calls Begin() again or
// runs a whole Export().
class JwDxfConvert : public JwDxfTest {
 protected:
  void SetUp() override {
    JwDxfTest::SetUp();
    Begin();
  }
};

// ---- Lines ----------------------------------------------------------------

TEST_F(JwDxfConvert, LinesLengthLayerAndPen) {
  // The limit for a line of no length lies between these two: 1e-13 is dropped without an entry,
  // 1e-11 is still a line.
  ex->DxfAddLine(Line(0, 0, 0, 1e-13), -1, 0, 0);
  EXPECT_EQ(m->deLineN, 0);
  ex->DxfAddLine(Line(0, 0, 0, 1e-11), -1, 0, 0);
  ASSERT_EQ(m->deLineN, 1);

  // Four fixed layers come first, then 16 layers for each of the 16 groups, so the index is 4 +
  // group * 16 + layer: (2,3) gives 39 and (15,15) gives 259. Group and layer are checked
  // separately: (16,3) falls back to group 0 but keeps layer 3, giving 7, and (2,99) keeps group
  // 2, giving 36.
  const struct {
    TEntJwwAttr a;
    int lay;
  } kCases[] = {
      {Att(0, 0), 4},           {Att(2, 3), 4 + 2 * 16 + 3}, {Att(15, 15), 4 + 255},
      {Att(16, 3), 4 + 3},      {Att(2, 99), 4 + 32},         // out of range: 0
      {Att(1, 1, 9, 1), 2},     {Att(1, 1, 2, 9), 2},         // auxiliary pen or line type: HOJO
  };
  for (const auto& c : kCases) {
    const int before = m->deLineN;
    ex->DxfAddLine(Line(0, 0, 5, 5, c.a), -1, 0, 0);
    ASSERT_EQ(m->deLineN, before + 1);
    EXPECT_EQ(m->deLine.back().lay, c.lay) << c.a.nGLayer << "/" << c.a.nLayer;
  }
}

TEST_F(JwDxfConvert, DefaultsScaleByGroupZeroWithoutShift) {
  // Two different scales tell which one is used: the line is in group 3, yet its x of 1 becomes 2,
  // not 5.
  jww.EntLgrp[0].adScale = 2;
  jww.EntLgrp[3].adScale = 5;
  gDxfPapX = 0;
  Begin();
  // Has to run after the scales are set and before the line is added, since the line is converted
  // with the transforms that exist at that moment.
  ex->DxfAddEntities(u"/nonexistent/x.dxf");  // sets the group transforms
  ex->DxfAddLine(Line(1, 2, 3, 4, Att(3, 0)), -1, 0, 0);
  const TDXF_Line& l = m->deLine.back();
  EXPECT_EQ(l.spc, 0);
  EXPECT_DOUBLE_EQ(l.x1, 2);
  EXPECT_DOUBLE_EQ(l.y1, 4);
  EXPECT_DOUBLE_EQ(l.x2, 6);
  EXPECT_DOUBLE_EQ(l.y2, 8);
}

// ---- Arcs -----------------------------------------------------------------

TEST_F(JwDxfConvert, ArcAnglesAndKinds) {
  // Angles go in as radians and come out as degrees. The first arc runs from 90 back to 0, so it
  // is stored as start 0 with a positive sweep of 90. A full sweep loses its start angle, and the
  // flatness then decides between circle and ellipse. In rows that are not arcs, sa and da are not
  // compared.
  const struct {
    double start, sweep, flat;
    int kind;
    double sa, da;
  } kCases[] = {
      {kPi / 2, -kPi / 2, 1, kDxfEntArc, 0, 90},       // turned round
      {0.3, 2 * kPi, 1, kDxfEntCircle, 0, 0},           // full sweep: a circle
      {0.3, 2 * kPi, 0.5, kDxfEntEllipse, 0, 0},
      {0, kPi / 2, 1 + 1e-13, kDxfEntArc, 0, 90},       // flatness snapped to 1
  };
  for (const auto& c : kCases) {
    TEntJwwEnko r;
    r.att = Att();
    r.start_x = 10;
    r.start_y = 20;
    r.dHankei = 3;
    r.radKaishiKaku = c.start;
    r.radEnkoKaku = c.sweep;
    r.dHenpeiRitsu = c.flat;
    const int n = m->deNoN;
    ex->DxfAddArc(r, -1, 0, 0);
    ASSERT_EQ(m->deNoN, n + 1);
    // The order entry holds the kind and an index into the list of that kind, so e.no may index
    // deArc only once tp is known to be an arc.
    const TDXF_EntNo e = m->deNo.back();
    EXPECT_EQ(e.tp, c.kind) << c.start << " " << c.sweep;
    if (e.tp == kDxfEntArc) {
      EXPECT_NEAR(m->deArc[e.no].sa, c.sa, 1e-9);
      EXPECT_NEAR(m->deArc[e.no].da, c.da, 1e-9);
      EXPECT_DOUBLE_EQ(m->deArc[e.no].r, 3);
    }
  }
}

// ---- Points ---------------------------------------------------------------

TEST_F(JwDxfConvert, PointsByPenStyle) {
  // A default attribute object supplies the expected dot size for pen colour 3, so the test does
  // not depend on a copied number.
  const qm::TgraAttribute pens;
  TEntJwwTen p;
  p.att = Att(0, 0, 3, 1, 4);
  p.start_x = 5;
  p.start_y = 6;
  p.nCode = 5;
  p.radKaitenKaku = kPi / 2;
  p.dBairitsu = 3;
  ex->DxfAddTen(p, -1, 0, 0);
  ASSERT_EQ(m->deTenN, 1);
  // With an ordinary pen style the point's own code 5, quarter turn and factor 3 are ignored. The
  // size is the dot size of the colour plus half the pen width, here plus 2.
  EXPECT_EQ(m->deTen[0].cod, 0);
  EXPECT_DOUBLE_EQ(m->deTen[0].a, 0);
  EXPECT_DOUBLE_EQ(m->deTen[0].ba, pens.GetAttrColten(3) + 4 * 0.5);
  EXPECT_EQ(m->deTen[0].wid, 5);

  p.att.nPenStyle = 100;  // a marker: code, angle and size of its own
  ex->DxfAddTen(p, -1, 0, 0);
  ASSERT_EQ(m->deTenN, 2);
  EXPECT_EQ(m->deTen[1].cod, 5);
  EXPECT_NEAR(m->deTen[1].a, 90, 1e-9);
  EXPECT_DOUBLE_EQ(m->deTen[1].ba, 3);

  // The pen style is still 100, so this also shows that the temporary flag wins over the marker
  // style: no point is added, and the circle takes its radius from the global setting instead of
  // the point's factor.
  p.bKariten = 1;  // temporary: a circle on HOJO
  gDxfTenRadius = 0.7;
  ex->DxfAddTen(p, -1, 0, 0);
  EXPECT_EQ(m->deTenN, 2);
  ASSERT_EQ(m->deCircN, 1);
  EXPECT_EQ(m->deCirc[0].lay, 2);
  EXPECT_DOUBLE_EQ(m->deCirc[0].r, 0.7);
}

// ---- Texts ----------------------------------------------------------------

TEST_F(JwDxfConvert, TextStyleSlantAndVertical) {
  // For text types 0 to 10 the style index is 2 + 2 * type, plus 1 when flag 0x20 makes the text
  // vertical: type 3 gives 8 or 9, type 10 vertical gives 23. Adding 10000 to the type marks
  // slanted text, so 10002 is type 2 and gives 6.
  const struct {
    uint32_t type;
    int flags;
    int typ;
    bool tate, syat;
  } kCases[] = {
      {3, 0, 8, false, false},
      {3, 0x20, 9, true, false},
      {10002, 0, 6, false, true},
      {0, 0, 2, false, false},
      {10, 0x20, 23, true, false},
      {15, 0, 0, false, false},      // no style of its own: the default style
      {42, 0x20, 0, true, false},
  };
  for (const auto& c : kCases) {
    ex->DxfAddMoji(Text(u"abc", c.type, Att(0, 0, 2, 1, 1, c.flags)), -1, 0, 0);
    const TDXF_Moji& t = m->deMoji.back();
    EXPECT_EQ(t.typ, c.typ) << c.type;
    EXPECT_EQ(t.tate, c.tate) << c.type;
    EXPECT_EQ(t.syat, c.syat) << c.type;
  }
  ex->DxfAddMoji(Text(u"v", 3, Att(0, 0, 2, 1, 1, 0x20)), -1, 0, 0);
  const TDXF_Moji& v = m->deMoji.back();
  EXPECT_DOUBLE_EQ(v.w, 4);  // width and height exchanged
  EXPECT_DOUBLE_EQ(v.h, 3);
  EXPECT_EQ(U8(v.fo), "@ＭＳ ゴシック");
  // The baseline is horizontal, so the shift across it changes y alone: the new height is 3, and 2
  // becomes 3.5.
  EXPECT_NEAR(v.y1, 2 + 1.5, 1e-12);  // moved by half the new height
  EXPECT_NEAR(v.x1, 1, 1e-12);
}

TEST_F(JwDxfConvert, TextsThatAreNotExported) {
  // The image prefix followed by a comma makes this an image text, which DxfAddImage handles;
  // exporting it here too would leave the raw command visible in the drawing.
  ex->DxfAddMoji(Text(u"^@BMpic.bmp,10", 1), -1, 0, 0);
  TEntJwwMoji z = Text(u"zero", 1);
  z.end_x = z.start_x;
  z.end_y = z.start_y;
  ex->DxfAddMoji(z, -1, 0, 0);
  EXPECT_EQ(m->deMojiN, 0);
  ex->DxfAddMoji(Text(u"^@BMno comma", 1), -1, 0, 0);  // an ordinary text
  EXPECT_EQ(m->deMojiN, 1);
}

// ---- Solids ---------------------------------------------------------------

TEST_F(JwDxfConvert, PlainSolidsByTheirCorners) {
  // The kind follows from the number of distinct corners, wherever the repeats stand: two give a
  // line, three a triangle, four a quadrilateral. In the fourth row the last corner repeats the
  // first one, not its neighbour.
  const struct {
    std::array<double, 8> p;
    int kind;
  } kCases[] = {
      {{0, 0, 5, 0, 5, 0, 5, 0}, kDxfEntLine},
      {{0, 0, 5, 0, 0, 0, 5, 0}, kDxfEntLine},
      {{0, 0, 5, 0, 5, 5, 5, 5}, kDxfEntSolid3},
      {{0, 0, 5, 0, 5, 5, 0, 0}, kDxfEntSolid3},
      {{0, 0, 5, 0, 5, 5, 0, 5}, kDxfEntSolid4},
  };
  for (const auto& c : kCases) {
    ex->DxfAddSolid(Solid(c.p), -1, 0, 0);
    EXPECT_EQ(m->deNo.back().tp, c.kind);
  }
  EXPECT_EQ(m->deLine[0].typ, m->ltps.empty() ? 1 : m->deLine[0].typ);
  TEntJwwSolid own = Solid({0, 0, 5, 0, 5, 5, 0, 5}, Att(0, 0, 10));
  // Pen colour 10 goes with a colour stored in the solid itself. Red is in the low byte here, and
  // the nearest DXF colour number for it is 1.
  own.Color = 0x0000FF;  // red in the drawing's byte order
  ex->DxfAddSolid(own, -1, 0, 0);
  EXPECT_EQ(m->deSld4.back().col, 1);
}

TEST_F(JwDxfConvert, ArcSolids) {
  // Style 101 kind 100: 72 triangles around the centre over the whole ellipse.
  ex->DxfAddSolid(Solid({10, 20, 4, 0.5, 0, 0, kPi / 3, 100}, Att(0, 0, 2, 101)), -1, 0, 0);
  // The sweep passed in is only a third of pi, but kind 100 ignores it. The extents prove the full
  // ellipse: x reaches 10 - 4 and 10 + 4, and the height is 2 * 4 * 0.5 = 4.
  ASSERT_EQ(m->deSld3N, 72);
  double minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9;
  for (const TDXF_Solid3& t : m->deSld3) {
    EXPECT_DOUBLE_EQ(t.x1, 10);
    EXPECT_DOUBLE_EQ(t.y1, 20);
    minx = std::min({minx, t.x2, t.x3});
    maxx = std::max({maxx, t.x2, t.x3});
    miny = std::min({miny, t.y2, t.y3});
    maxy = std::max({maxy, t.y2, t.y3});
  }
  EXPECT_NEAR(minx, 6, 1e-9);
  EXPECT_NEAR(maxx, 14, 1e-9);
  EXPECT_NEAR(maxy - miny, 4, 0.01);
  // Kind 5, a segment: the apex is the middle of the chord.
  ex->DxfAddSolid(Solid({0, 0, 2, 1, 0, 0, kPi, 5}, Att(0, 0, 2, 101)), -1, 0, 0);
  // The first 72 triangles belong to the previous solid, so index 72 is the first of this one. Its
  // half circle of radius 2 has a chord from (2,0) to (-2,0), whose middle is (0,0).
  ASSERT_EQ(m->deSld3N, 144);
  EXPECT_NEAR(m->deSld3[72].x1, 0, 1e-12);
  EXPECT_NEAR(m->deSld3[72].y1, 0, 1e-12);
  // Rings; an inner radius of 0 still gives finite corners (the pieces then
  // have three).
  for (double inner : {2.0, 0.0}) {
    for (int style : {105, 106}) {
      // Both lists are counted together because the pieces of a ring go to the four-corner list
      // or, with inner radius 0, to the three-corner one.
      const int before = m->deSld4N + m->deSld3N;
      ex->DxfAddSolid(Solid({0, 0, 4, 0.5, 0, 0, kPi, inner}, Att(0, 0, 2, style)), -1, 0, 0);
      ASSERT_EQ(m->deSld4N + m->deSld3N, before + 72) << style << " " << inner;
      // One check on the sum is enough: an infinity or NaN in any term leaves the sum not finite.
      for (const auto& q : m->deSld4) EXPECT_TRUE(std::isfinite(q.x3 + q.y3 + q.x4 + q.y4));
      for (const auto& q : m->deSld3) EXPECT_TRUE(std::isfinite(q.x3 + q.y3));
    }
  }
  // Only the two rings with inner radius 2 land here, 72 pieces each; those with radius 0 went to
  // the triangles.
  EXPECT_EQ(m->deSld4N, 144);
  // Style 111: the outline; another style: nothing.
  ex->DxfAddSolid(Solid({0, 0, 4, 1, 0, 0, kPi / 2, 0}, Att(0, 0, 2, 111)), -1, 0, 0);
  EXPECT_EQ(m->deNo.back().tp, kDxfEntArc);
  EXPECT_NEAR(m->deArc.back().da, 90, 1e-9);
  const int n = m->deNoN;
  ex->DxfAddSolid(Solid({0, 0, 4, 1, 0, 0, kPi / 2, 0}, Att(0, 0, 2, 102)), -1, 0, 0);
  EXPECT_EQ(m->deNoN, n);
}

// ---- Images ---------------------------------------------------------------

class JwDxfImages : public JwDxfConvert {
 protected:
  void SetUp() override {
    JwDxfConvert::SetUp();
    // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer; dir
    // copies the result before t goes out of scope.
    std::string t = (fs::temp_directory_path() / "qm-jwdxf-XXXXXX").string();
    dir = ::mkdtemp(t.data());
    fs::create_directories(dir / "bound");
    WriteBmp(dir / "bound" / "b.bmp", 40, 20);
    WriteBmp(dir / "outside.bmp", 10, 10);
    WriteBmp(dir / "pic.bmp", 8, 4);
    jww.BindImageFolder = qm::U16((dir / "bound").string() + "/");
  }
  void TearDown() override {
    fs::remove_all(dir);
    JwDxfConvert::TearDown();
  }
  std::u16string P(const std::string& s) { return qm::U16((dir / s).string()); }
  fs::path dir;
};

TEST_F(JwDxfImages, ImageTextsBecomeImagesWithTheirCopies) {
  // The first number after the file name is the width, 100. The height follows from the 8 by 4
  // pixels as 100 * 4 / 8 = 50, and the last number is the angle in degrees. Group 1, layer 2
  // gives layer index 22.
  ex->DxfAddImage(Text(u"^@BM" + P("pic.bmp") + u",100,0,0,0,1,30", 1, Att(1, 2)), -1, 0, 0, P("out.dxf"));
  ASSERT_EQ(m->deImagN, 1);
  const TDXF_Image& im = m->deImag[0];
  EXPECT_EQ(im.lay, 4 + 16 + 2);
  EXPECT_DOUBLE_EQ(im.ix, 8);
  EXPECT_DOUBLE_EQ(im.iy, 4);
  EXPECT_DOUBLE_EQ(im.sx, 100);
  EXPECT_DOUBLE_EQ(im.sy, 50);
  EXPECT_DOUBLE_EQ(im.a, 30);
  ASSERT_EQ(m->deFListN, 1);
  EXPECT_EQ(m->deFList[0].src, P("pic.bmp"));
  EXPECT_EQ(im.fna, m->deFList[0].src);
  // An ordinary text is no image.
  ex->DxfAddImage(Text(u"plain", 1), -1, 0, 0, P("out.dxf"));
  EXPECT_EQ(m->deImagN, 1);
}

TEST_F(JwDxfImages, BoundNamesStayInTheBoundFolder) {
  // outside.bmp really exists beside the bound folder, so its row fails because of the path and
  // not for want of a file. The rejected rows must add neither an image nor an entry to the file
  // list, which is why that list holds one file at the end.
  const struct {
    std::u16string text;
    bool kept;
  } kCases[] = {
      {u"^@BM%temp%b.bmp,10", true},
      {u"^@BM%temp%../outside.bmp,10", false},
      {u"^@BM%temp%/etc/passwd,10", false},
      {u"^@BM%temp%,10", false},
      {u"^@BM%temp%missing.bmp,10", false},
      {u"^@BM%TEMP%b.bmp,10", false},  // not the bound prefix: a file of that name
      {u"^@BM,10", false},
  };
  for (const auto& c : kCases) {
    const int before = m->deImagN;
    ex->DxfAddImage(Text(c.text, 1), -1, 0, 0, P("out.dxf"));
    EXPECT_EQ(m->deImagN, before + (c.kept ? 1 : 0)) << U8(c.text);
  }
  ASSERT_EQ(m->deFListN, 1);
  EXPECT_EQ(m->deFList[0].src, P("bound/b.bmp"));
}

TEST_F(JwDxfImages, OnlyImageFilesAreTaken) {
  std::ofstream(dir / "note.txt") << "not an image";
  // This copy has valid bitmap content under a text file's name, so content alone is not enough
  // for an image to be taken.
  fs::copy_file(dir / "pic.bmp", dir / "pic.txt");
  ex->DxfAddImage(Text(u"^@BM" + P("note.txt") + u",10", 1), -1, 0, 0, P("out.dxf"));
  ex->DxfAddImage(Text(u"^@BM" + P("pic.txt") + u",10", 1), -1, 0, 0, P("out.dxf"));
  EXPECT_EQ(m->deImagN, 0);
  EXPECT_EQ(m->deFListN, 0);
}

// ---- Inserts --------------------------------------------------------------

TEST_F(JwDxfConvert, InsertsKeepRotationAndScale) {
  // The name is cut at the @@ suffix on export, so the definition is called plain B.
  ASSERT_TRUE(jww.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"B@@SfigorgFlag@@1"));
  ASSERT_TRUE(jww.AddBlkLine(0, 0, 0, 0, 2, 1, 1, 0, 0, 0, 1, 1));
  ASSERT_TRUE(jww.AddEntBlock(0, 0, 0, 2, 1, 1, 0, 0, 5, 6, 2, 3, -90));
  // The group scale of 10 goes into the insert's position (5 becomes 50) and into the definition's
  // line (1 becomes 10). The insert's factors 2 and 3 stay as they are; scaling them as well would
  // enlarge the content by 10 twice.
  jww.EntLgrp[0].adScale = 10;
  jww.AddEntPost();
  Export();
  ASSERT_EQ(m->deBlockN, 1);
  const TDXF_Block& b = m->deBlock[0];
  EXPECT_EQ(U8(m->deBlockDef[static_cast<size_t>(b.bln)].nam), "B");
  EXPECT_NEAR(b.a, -90, 1e-9);  // not normalised
  EXPECT_DOUBLE_EQ(b.bx, 2);     // not scaled by the group
  EXPECT_DOUBLE_EQ(b.by, 3);
  EXPECT_DOUBLE_EQ(b.x, 50);
  EXPECT_DOUBLE_EQ(b.y, 60);
  const TDXF_BlockDef& d = m->deBlockDef[static_cast<size_t>(b.bln)];
  ASSERT_EQ(d.dmLineN, 1);
  EXPECT_DOUBLE_EQ(d.dmLine[0].x2, 10);
}

// ---- Spaces ---------------------------------------------------------------

TEST_F(JwDxfConvert, PaperSpaceModes) {
  jww.AddEntLine(0, 0, 0, 2, 1, 1, 0, 10, 10, 20, 20);  // scale group 0
  jww.AddEntLine(0, 1, 0, 2, 1, 1, 0, 10, 10, 20, 20);  // group 1
  jww.EntLgrp[1].adScale = 2;
  gDxfPapX = 400;
  gDxfPapY = 300;
  // In mode 1 entities whose group has the scale of group 0 go to paper space, and those of
  // another scale stay in model space and are shown through a viewport. Hence the two lines, equal
  // but for their group, end in different spaces.
  gDxfSpaceMode = 1;
  Export();
  ASSERT_EQ(m->deLineN, 2);
  EXPECT_EQ(m->deLine[0].spc, 1);
  EXPECT_EQ(m->deLine[1].spc, 0);
  EXPECT_DOUBLE_EQ(m->deLine[0].x1, 210);  // shifted by half the paper
  ASSERT_GE(m->deVportN, 2);
  EXPECT_TRUE(m->deVport[1].mf);

  // One layout per frame: the frame's corner lands on the origin.
  gDxfSpaceMode = 2;
  // Four segments with colour 9, style 16 and width 200 close a rectangle from (0,0) to (100,50),
  // which the export recognises as a drawing frame. Its corner is already at the origin, so the
  // first line keeps x = 10 instead of the 210 it had in mode 1.
  jww.AddEntLine(0, 0, 0, 9, 16, 200, 0, 0, 0, 100, 0);
  jww.AddEntLine(0, 0, 0, 9, 16, 200, 0, 100, 0, 100, 50);
  jww.AddEntLine(0, 0, 0, 9, 16, 200, 0, 100, 50, 0, 50);
  jww.AddEntLine(0, 0, 0, 9, 16, 200, 0, 0, 50, 0, 0);
  ASSERT_TRUE(jww.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"B"));
  ASSERT_TRUE(jww.AddBlkLine(0, 0, 0, 0, 2, 1, 1, 0, 10, 10, 20, 20));
  ASSERT_TRUE(jww.AddEntBlock(0, 0, 0, 2, 1, 1, 0, 0, 5, 5, 1, 1, 0));
  jww.AddEntPost();
  Export(false, kDxfVerAC1021);
  ASSERT_GE(m->zw_wn, 1);
  EXPECT_EQ(m->deLine[0].spc, 1);
  EXPECT_NEAR(m->deLine[0].x1, 10, 1e-9);
  EXPECT_NEAR(m->deLine[0].y1, 10, 1e-9);
  // The export may add a block for points of its own accord, so the expected count allows for it,
  // and B is looked up by name rather than by position.
  ASSERT_EQ(m->deBlockDefN, 1 + (m->GetBlockIdx(u"_TRANS_TEN") >= 0 ? 1 : 0));
  const TDXF_BlockDef& d = m->deBlockDef[static_cast<size_t>(m->GetBlockIdx(u"B"))];
  ASSERT_EQ(d.dmLineN, 1);
  EXPECT_EQ(d.dmLine[0].spc, 0);  // a definition's content stays in its block
}

}  // namespace

namespace {

// In one paper space, a viewport's box also covers what inserts bring in,
// placed by the block tree.
TEST_F(JwDxfConvert, ViewportBoxesCoverInsertedContents) {
  ASSERT_TRUE(jww.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"B"));
  ASSERT_TRUE(jww.AddBlkLine(0, 0, 1, 0, 2, 1, 1, 0, 0, 0, 100, 0));
  ASSERT_TRUE(jww.AddEntBlock(0, 1, 0, 2, 1, 1, 0, 0, 1000, 50, 1, 1, 90));
  // A scale unlike that of group 0 gives group 1 a viewport of its own. The box is in unscaled
  // model coordinates: the line of 100 still spans 100 in y, plus 5 at each end.
  jww.EntLgrp[1].adScale = 2;
  jww.AddEntPost();
  gDxfSpaceMode = 1;
  Export();
  // The group records the index of its viewport; it must be above 0 before it is used to index the
  // list.
  const int32_t vp = m->deLgp[1].n;
  ASSERT_GT(vp, 0);
  const TDXF_ViewPort& v = m->deVport[static_cast<size_t>(vp)];
  EXPECT_TRUE(v.mf);
  // The line turned by 90 degrees: from (1000, 50) to (1000, 150), widened by 5.
  EXPECT_NEAR(v.x1, 995, 1e-9);
  EXPECT_NEAR(v.x2, 1005, 1e-9);
  EXPECT_NEAR(v.y1, 45, 1e-9);
  EXPECT_NEAR(v.y2, 155, 1e-9);
}

}  // namespace
