// DXF export of JWC drawings and JWK symbols, read back from the written files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/UnitVal.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "tests/dxf/DxfTestModel.h"

using namespace dxftest;

namespace {

// A real PNG of w x h grey pixels.
std::string Png(uint32_t w, uint32_t h) {
  auto be32 = [](std::string& s, uint32_t v) {
    for (int k = 3; k >= 0; --k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    std::string td = std::string(type, 4) + data;
    out += td;
    be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(td.data()), static_cast<uInt>(td.size()))));
  };
  std::string ihdr;
  be32(ihdr, w);
  be32(ihdr, h);
  ihdr += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey
  std::string raw;
  for (uint32_t y = 0; y < h; ++y) raw += '\0' + std::string(w, static_cast<char>(y * 7));
  uLongf n = compressBound(static_cast<uLong>(raw.size()));
  std::string z(n, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  z.resize(n);
  std::string out("\x89PNG\r\n\x1a\n", 8);
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", "");
  return out;
}

std::u16string P16(const fs::path& p) { return qm::FromNative(p.string()); }

double Num(const Record& r, int code, int nth = 0) { return std::stod(r.Get(code, nth)); }

// The real reader reads the file without an error and repairs nothing but
// what the AC1009 form itself asks for: it has no layouts, yet the file
// carries the (empty) block of the further paper space.
void ExpectReadCleanly(const EzdxfReport& rep, int ver) {
  EXPECT_EQ(rep.exitCode, 0);
  EXPECT_EQ(rep.All("recover_error"), std::vector<std::string>{});
  EXPECT_EQ(rep.All("audit_error"), std::vector<std::string>{});
  for (const std::string& f : rep.All("audit_fix")) ADD_FAILURE() << "audit fix " << f;
  for (const std::string& f : rep.All("recover_fix"))
    if (ver != kDxfVerAC1009 || f.find("orphaned layout BLOCK_RECORD") == std::string::npos)
      ADD_FAILURE() << "recover fix " << f;
}

// Export settings at their start values for every test.
class JwcDxfTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetUnitVal(); }
  void TearDown() override {
    ResetUnitVal();
    FreeDxfModel();
  }

  // A JWC drawing with the default tables.
  static void Fresh(TJwcData& d) {
    d.DataFree();
    d.DataDefaultSet();
    d.AddEntPre();
  }
  static void Fresh(TJwkData& d) {
    d.DataFree();
    d.DataDefaultSet();
    d.AddEntPre();
  }

  template <class Model>
  std::vector<Record> Export(Model& d, int ver = kDxfVerAC1015, const std::string& name = "out.dxf") {
    d.AddEntPost();
    const fs::path f = dir / name;
    EXPECT_TRUE(d.FileOutDXF(P16(f), ver));
    EXPECT_EQ(DxfModel, nullptr);  // freed after the save
    bytes = ReadAll(f);
    EXPECT_EQ(StructureProblems(bytes), std::vector<std::string>{});
    return Records(Pairs(bytes));
  }
  static std::vector<Record> Ents(const std::vector<Record>& r, const std::string& type) {
    return Of(r, "ENTITIES", type);
  }
  // The vertex count of each polyline of the ENTITIES section.
  static std::vector<int> PolyVertices(const std::vector<Record>& r) {
    std::vector<int> n;
    for (const Record& e : r) {
      if (e.section != "ENTITIES") continue;
      if (e.type == "POLYLINE") n.push_back(0);
      if (e.type == "VERTEX" && !n.empty()) ++n.back();
    }
    return n;
  }
  static int Int(const Record& r, int code) { return std::stoi(r.Get(code)); }

  ScratchDir dir;
  std::string bytes;
};

TEST_F(JwcDxfTest, DefaultDrawingScalesByGroupZeroAndNamesLayersAndStyles) {
  TJwcData d;
  Fresh(d);
  d.EntLgrp[0].scale = 1.0f / 3;  // rounded to 0.333333 before use
  d.AddEntLine(0, 1, 2, 1, 0, 30, 60, 90, 120);
  d.AddEntTen(0, 2, 3, 0, 3, 6);
  const auto r = Export(d);
  const auto lines = Ents(r, "LINE");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(Num(lines[0], 10), 30 * 0.333333);
  EXPECT_DOUBLE_EQ(Num(lines[0], 21), 120 * 0.333333);
  EXPECT_EQ(lines[0].Get(8), "2");  // layer 1 of group 0 is the second: numbered from 1
  const auto layers = Of(r, "TABLES", "LAYER");
  ASSERT_EQ(layers.size(), 260u);
  EXPECT_EQ(layers[0].Get(2), "0");
  EXPECT_EQ(layers[2].Get(2), "HOJO");
  EXPECT_EQ(layers[4].Get(2), "1");
  EXPECT_EQ(layers[259].Get(2), "256");
  std::vector<std::string> styles;
  for (const Record& s : Of(r, "TABLES", "STYLE")) styles.push_back(s.Get(2));
  ASSERT_EQ(styles.size(), 22u);
  EXPECT_EQ(styles[2], "MOJI1");
  EXPECT_EQ(styles[3], "MOJI1T");
  EXPECT_EQ(styles[21], "MOJI10T");
  EXPECT_TRUE(Ents(r, "INSERT").empty());
  ASSERT_EQ(Ents(r, "POINT").size(), 1u);
}

TEST_F(JwcDxfTest, ArcForms) {
  struct Case {
    const char* what;
    double st, et, h;
    const char* type;
    double start, end;
  };
  const Case cases[] = {
      {"whole circle", 30, 30, 1, "CIRCLE", 0, 0},
      {"arc over zero", 350, 10, 1, "ARC", 350, 10},
      {"nearly circular", 0, 90, 0.9999995, "ARC", 0, 90},
      {"ellipse", 0, 90, 0.5, "ELLIPSE", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TJwcData d;
    Fresh(d);
    d.AddEntArc(0, 0, 1, 1, 0, 10, 20, 5, c.h, c.st, c.et, 0);
    const auto r = Export(d);
    const auto e = Ents(r, c.type);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_DOUBLE_EQ(Num(e[0], 10), 10);
    if (std::string(c.type) == "ARC") {
      EXPECT_DOUBLE_EQ(Num(e[0], 40), 5);
      EXPECT_NEAR(Num(e[0], 50), c.start, 1e-9);
      EXPECT_NEAR(Num(e[0], 51), c.end, 1e-9);
    }
  }
}

TEST_F(JwcDxfTest, LayerChoicesStylesAndDroppedTexts) {
  TJwcData d;
  Fresh(d);
  d.AddEntLine(1, 0, 2, 9, 0, 0, 0, 10, 0);                    // auxiliary line type
  d.AddEntLine(1, 0, 2, 1, 0, 5, 5, 5, 5);                     // zero length: left out
  d.EntMjtp[3] = {2, 40, 30, 5};                               // 4 wide, 3 high
  d.AddEntMoji(0, 0, 3, 0x004, 0, 0, 10, 0, u"縦書き");         // vertical, type 3
  d.AddEntMoji(0, 0, 3, 0, 0, 0, 0, 0, u"空");                  // start = end: left out
  const auto r = Export(d);
  const auto lines = Ents(r, "LINE");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Get(8), "HOJO");
  const auto texts = Ents(r, "TEXT");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Get(7), "MOJI3T");
  EXPECT_EQ(texts[0].Get(8), "1");
  EXPECT_DOUBLE_EQ(Num(texts[0], 40), 4);  // width and height exchanged
  // The auxiliary line is not counted for its layer's defaults.
  const auto layers = Of(r, "TABLES", "LAYER");
  EXPECT_EQ(Int(layers[4 + 16], 62), 7);
  // A text of type 0 lands on the first style.
  TJwcData d2;
  Fresh(d2);
  d2.AddEntMoji(0, 0, 1, 0, 0, 0, 10, 0, u"A");
  d2.AddEntPost();
  d2.EntMoji[0].no = 0;
  const auto r2 = Export(d2, kDxfVerAC1015, "type0.dxf");
  ASSERT_EQ(Ents(r2, "TEXT").size(), 1u);
  EXPECT_EQ(Ents(r2, "TEXT")[0].Get(7), "Standard");
  // A type beyond the table takes its last entry, which has no style of its own.
  d2.EntMoji[0].no = 200;
  d2.EntMjtp[11] = {1, 30, 60, 0};
  const auto r3 = Export(d2, kDxfVerAC1015, "type200.dxf");
  ASSERT_EQ(Ents(r3, "TEXT").size(), 1u);
  EXPECT_EQ(Ents(r3, "TEXT")[0].Get(7), "Standard");
  EXPECT_DOUBLE_EQ(Num(Ents(r3, "TEXT")[0], 40), 6);
}

TEST_F(JwcDxfTest, TextsAreRecentredOnTheirMidpointWithTheComputedWidth) {
  for (bool tate : {false, true}) {
    SCOPED_TRACE(tate);
    TJwcData d;
    Fresh(d);
    d.EntMjtp[2] = {1, 30, 50, 10};  // W 3, H 5, D 1
    d.AddEntMoji(0, 0, 2, tate ? 0x004 : 0, 10, 20, 10, 120, u"AB日");  // upwards: 90 degrees
    const auto t = Ents(Export(d), "TEXT");
    ASSERT_EQ(t.size(), 1u);
    // Vertical: width and height exchanged, the fixed-pitch width, and the
    // base line moved by half the (exchanged) height to the left of its direction.
    const double half = tate ? MojiWidthFixed(u"AB日", 5, 1) / 2 : MojiWidth(u"AB日", 3, 1) / 2;
    const double shift = tate ? 3.0 / 2 : 0;
    EXPECT_NEAR(Num(t[0], 10), 10 - shift, 1e-9);
    EXPECT_NEAR(Num(t[0], 20), 70 - half, 1e-9);
    EXPECT_NEAR(Num(t[0], 11), 10 - shift, 1e-9);
    EXPECT_NEAR(Num(t[0], 21), 70 + half, 1e-9);
    EXPECT_NEAR(Num(t[0], 50), 90, 1e-9);
    EXPECT_NEAR(Num(t[0], 40), tate ? 3 : 5, 1e-12);
  }
}

TEST_F(JwcDxfTest, TextStylesPerMode) {
  struct Case {
    int mode;
    std::vector<std::string> names;  // after Standard and Annotative
    std::string font1, big1;         // of the first own style
  };
  const Case cases[] = {
      {0, {"MOJI1", "MOJI1T", "MOJI2"}, "exthalf2.shx", "extfont2.shx"},
      {1, {"MOJI1", "MOJI1T"}, "exthalf2.shx", "extfont2.shx"},
      {2, {"MOJI1", "MOJI1T"}, "ＭＳ ゴシック.ttf", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    gDxfMojiStyle = c.mode;
    TJwcData d;
    Fresh(d);
    d.EntMjtp[1] = {1, 30, 20, 0};  // width factor 1.5
    d.EntMjtp[2] = {1, 30, 0, 0};   // height 0: the plain width factor
    const auto st = Of(Export(d, kDxfVerAC1021), "TABLES", "STYLE");
    ASSERT_GE(st.size(), 2 + c.names.size());
    EXPECT_EQ(st.size(), c.mode == 0 ? 22u : 4u);
    for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(st[2 + i].Get(2), c.names[i]);
    EXPECT_EQ(st[2].Get(3), c.font1);
    EXPECT_EQ(c.big1.empty() ? !st[2].Has(4) || st[2].Get(4).empty() : st[2].Get(4) == c.big1, true);
    if (c.mode == 0) {
      EXPECT_DOUBLE_EQ(Num(st[2], 41), 1.5);
      EXPECT_DOUBLE_EQ(Num(st[3], 41), 1.5);
      EXPECT_DOUBLE_EQ(Num(st[4], 41), 1.0);
      EXPECT_EQ(Int(st[3], 70) & 4, 4);  // vertical
    }
  }
}

TEST_F(JwcDxfTest, ChainFlagsOfLines) {
  gDxfPolyJoin = true;
  TJwcData d;
  Fresh(d);
  // fl 0x004 sets flg2 0x40 (joins the chain), 0x008 | 0x004 sets 0xC0 (joins
  // and ends it), 0x002 sets flg3 0x20 (exported plainly).
  d.AddEntLine(0, 0, 1, 1, 0x004, 0, 0, 10, 0);
  d.AddEntLine(0, 0, 1, 1, 0x00C, 10, 0, 20, 0);
  d.AddEntLine(0, 0, 1, 1, 0x004, 20, 0, 30, 0);  // touches, but a new chain number
  d.AddEntLine(0, 0, 1, 1, 0x006, 30, 0, 40, 0);
  d.AddEntLine(0, 0, 1, 1, 0, 40, 0, 50, 0);
  const auto r = Export(d);
  EXPECT_EQ(PolyVertices(r), (std::vector<int>{3, 2}));
  EXPECT_EQ(Ents(r, "LINE").size(), 2u);
}

TEST_F(JwcDxfTest, ImagesResolvedOnceCopiedWithoutReplacingAndTempOnesLeftOut) {
  fs::create_directories(dir / "src" / "a");
  fs::create_directories(dir / "src" / "b");
  fs::create_directories(dir / "out");
  WriteAll(dir / "src" / "a" / "x.png", Png(40, 20));
  WriteAll(dir / "src" / "b" / "x.png", Png(10, 30));
  WriteAll(dir / "src" / "note.txt", Png(5, 5));  // a PNG by content only
  WriteAll(dir / "out" / "x.png", "mine");          // an existing file of the copy's name
  gZumenPath = P16(dir / "src" / "drawing.jwc");    // relative names are found in its folder
  TJwcData d;
  Fresh(d);
  d.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"^@BMa/x.png,100,0,0,0,1,30");
  d.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"^@BM" + P16(dir / "src" / "b" / "x.png") + u",20");
  d.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"^@BM%temp%y.png,20");
  d.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"^@BMnote.txt,20");
  d.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"^@BMmissing.png,20");
  const auto r = Export(d, kDxfVerAC1015, "out/drawing.dxf");
  const auto img = Ents(r, "IMAGE");
  ASSERT_EQ(img.size(), 2u);
  EXPECT_DOUBLE_EQ(Num(img[0], 13), 40);
  EXPECT_DOUBLE_EQ(Num(img[0], 23), 20);
  const auto defs = Of(r, "OBJECTS", "IMAGEDEF");
  ASSERT_EQ(defs.size(), 2u);
  EXPECT_EQ(ReadAll(dir / "out" / "x.png"), "mine");
  EXPECT_EQ(ReadAll(dir / "out" / "x_1.png"), Png(40, 20));
  EXPECT_EQ(ReadAll(dir / "out" / "x_2.png"), Png(10, 30));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"out", "src"}));
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir / "out")) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  EXPECT_EQ(out, (std::vector<std::string>{"drawing.dxf", "x.png", "x_1.png", "x_2.png"}));
  EXPECT_NE(defs[0].Get(1).find("x_1.png"), std::string::npos);
  // No text is written for an image text.
  EXPECT_TRUE(Ents(r, "TEXT").empty());

  // A DXF file of the name the copy was given before the file was written
  // stays the drawing.
  fs::create_directories(dir / "out2");
  TJwcData d2;
  Fresh(d2);
  d2.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"^@BMa/x.png,100");
  const auto r2 = Export(d2, kDxfVerAC1015, "out2/x.png");
  EXPECT_EQ(Ents(r2, "IMAGE").size(), 1u);
  EXPECT_NE(bytes.compare(0, 4, "\x89PNG"), 0);  // read back after the copies: still the drawing
}

TEST_F(JwcDxfTest, SymbolOfScale100KeepsCoordinatesAndScalesPaperSizes) {
  gDxfTenType = 2;  // points as inserts of the point block, whose scale shows
  TJwkData d;
  Fresh(d);
  d.Enthd.scale = 100;
  d.EntMjtp[1] = {1, 25, 25, 0};
  d.AddEntLine(0, 0, 1, 1, 0, 1, 2, 3, 4);
  d.AddEntMoji(2, 5, 1, 0, 0, 0, 10, 0, u"A");
  d.AddEntTen(0, 0, 1, 0, 7, 8);
  const auto r = Export(d);
  const auto l = Ents(r, "LINE");
  ASSERT_EQ(l.size(), 1u);
  EXPECT_DOUBLE_EQ(Num(l[0], 11), 3);
  const auto t = Ents(r, "TEXT");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_DOUBLE_EQ(Num(t[0], 40), 250);
  EXPECT_EQ(t[0].Get(8), "2-5");
  const auto ins = Ents(r, "INSERT");
  ASSERT_EQ(ins.size(), 1u);
  EXPECT_DOUBLE_EQ(Num(ins[0], 41), 100);
  const auto layers = Of(r, "TABLES", "LAYER");
  ASSERT_EQ(layers.size(), 260u);
  EXPECT_EQ(layers[4].Get(2), "0-0");
  EXPECT_EQ(layers[259].Get(2), "F-F");
  for (size_t i = 4; i < layers.size(); ++i) EXPECT_GT(std::stoi(layers[i].Get(62)), 0) << i;  // displayed
}

TEST_F(JwcDxfTest, VirtualPointsAreCirclesOnTheAuxiliaryLayer) {
  TJwcData d;
  Fresh(d);
  d.AddEntVten(0, 3, 5, 6);
  d.AddEntVten(0, 3, 7, 8);
  d.Enthd.vtenCount = 1000;  // more than the table holds
  const auto r = Export(d);
  const auto c = Ents(r, "CIRCLE");
  ASSERT_EQ(c.size(), 100u);  // the table's points only
  EXPECT_EQ(c[0].Get(8), "HOJO");
  EXPECT_DOUBLE_EQ(Num(c[0], 40), 0);
  EXPECT_DOUBLE_EQ(Num(c[1], 10), 7);
}

TEST_F(JwcDxfTest, PaperSpaceModePutsTheScaleGroupOnPaperAndViewsTheOthers) {
  gDxfSpaceMode = 1;
  gDxfPapX = 420;
  gDxfPapY = 297;
  TJwcData d;
  Fresh(d);
  d.EntLgrp[1].scale = 50;
  d.AddEntLine(0, 0, 1, 1, 0, 0, 0, 10, 0);    // scale group: paper space
  d.AddEntLine(1, 0, 1, 1, 0, 10, 20, 30, 60);  // group 1: model space at 50
  const auto r = Export(d);
  const auto l = Ents(r, "LINE");
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(Int(l[0], 67), 1);
  EXPECT_FALSE(l[1].Has(67));
  EXPECT_DOUBLE_EQ(Num(l[1], 11), 1500);
  const auto vp = Ents(r, "VIEWPORT");
  ASSERT_EQ(vp.size(), 3u);  // paper, groups of scale 50, the others at 1
  EXPECT_DOUBLE_EQ(Num(vp[1], 10), 20);  // box (5, 15)-(35, 65) around the samples
  EXPECT_DOUBLE_EQ(Num(vp[1], 41), 50);
  EXPECT_DOUBLE_EQ(Num(vp[1], 45), 2500);
}

// ---- End to end: every entity kind, all three versions, the real reader ----

// A JWC ellipse of radius 0 (or one written as 0) reaches the reader as a
// circle of radius 0 in AC1015 and AC1021, where an ELLIPSE with a zero axis
// would be dropped, and as its POLYLINE in AC1009.
TEST_F(JwcDxfTest, ZeroRadiusEllipseIsNotDropped) {
  for (int ver : kVersions) {
    SCOPED_TRACE(ver);
    TJwcData c;
    Fresh(c);
    c.AddEntArc(0, 2, 4, 1, 0, 50, 50, 0, 0.5, 0, 0, 0);
    c.AddEntArc(0, 2, 4, 1, 0, 50, 50, 1e-15f, 0.5, 10, 100, 0);
    const std::string name = "zero" + std::to_string(ver) + ".dxf";
    const auto r = Export(c, ver, name);
    const std::vector<Record> circles = Ents(r, "CIRCLE");
    ASSERT_EQ(circles.size(), ver == kDxfVerAC1009 ? 0u : 2u);
    for (const Record& e : circles) EXPECT_EQ(e.Get(40), "0.0");
    EXPECT_EQ(Ents(r, "POLYLINE").size(), ver == kDxfVerAC1009 ? 2u : 0u);
    ExpectReadCleanly(RunEzdxf(dir / name), ver);
  }
}

TEST_F(JwcDxfTest, BuiltDrawingsPassTheReaderChecksInEveryVersion) {
  WriteAll(dir / "photo.png", Png(64, 32));
  gZumenPath = P16(dir / "drawing.jwc");
  gDxfPolyJoin = true;
  TJwcData c;
  Fresh(c);
  c.EntLgrp[2].scale = 50;
  c.EntLgrp[2].name = u"詳細";
  c.EntLay[2 * 16 + 1].name = u"壁";
  c.AddEntLine(0, 0, 1, 1, 0, 0, 0, 100, 0);
  c.AddEntLine(2, 1, 3, 2, 0x004, 0, 0, 10, 0);
  c.AddEntLine(2, 1, 3, 2, 0x00C, 10, 0, 10, 10);
  c.AddEntArc(0, 2, 4, 1, 0, 50, 50, 10, 1, 0, 0, 0);
  c.AddEntArc(0, 2, 4, 1, 0, 50, 50, 20, 1, 30, 120, 0);
  c.AddEntArc(2, 3, 5, 1, 0, 50, 50, 20, 0.5, 10, 200, 15);
  c.AddEntMoji(0, 1, 2, 0, 0, 80, 30, 80, u"日本語の文字");
  c.AddEntMoji(2, 1, 4, 0x004, 0, 90, 0, 120, u"縦");
  c.AddEntMoji(0, 1, 1, 0, 200, 0, 201, 0, u"^@BMphoto.png,20,0,0,0,1,10");
  c.AddEntTen(0, 0, 2, 0, 5, 5);
  c.AddEntVten(0, 0, 6, 6);
  // Each version into a folder of its own, so each gets its image copy.
  const std::string names[3] = {"v9/c.dxf", "v15/c.dxf", "v21/c.dxf"};
  for (const std::string& n : names) fs::create_directories((dir / n).parent_path());
  for (int ver : kVersions) {
    SCOPED_TRACE(ver);
    const auto r = Export(c, ver, names[ver]);
    const EzdxfReport rep = RunEzdxf(dir / names[ver]);
    ExpectReadCleanly(rep, ver);
    auto texts = rep.All("text");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "日本語の文字"), texts.end());
    auto layers = rep.All("layer");
    EXPECT_NE(std::find(layers.begin(), layers.end(), "34\t3"), layers.end());  // group 2, layer 1: 2*16+1+1
    auto ents = rep.All("entity");
    auto count = [&](const std::string& s) { return std::count(ents.begin(), ents.end(), s); };
    EXPECT_EQ(count("*Model_Space\tLINE"), 1);
    EXPECT_EQ(count("*Model_Space\tCIRCLE"), 2);  // the circle and the virtual point
    EXPECT_EQ(count("*Model_Space\tARC"), 1);
    EXPECT_EQ(count("*Model_Space\tTEXT"), 2);
    EXPECT_EQ(count("*Model_Space\tPOINT"), 1);
    EXPECT_EQ(count("*Model_Space\tPOLYLINE"), ver == 0 ? 2 : 1);  // AC1009 draws the ellipse as one
    EXPECT_EQ(count("*Model_Space\tELLIPSE"), ver == 0 ? 0 : 1);
    EXPECT_EQ(rep.All("image").size(), ver == 0 ? 0u : 1u);
    if (ver != 0) {
      EXPECT_EQ(rep.All("image")[0], "photo.png");
    }
    EXPECT_EQ(ReadAll((dir / names[ver]).parent_path() / "photo.png"), Png(64, 32));
    // The chained polyline turns at (10, 0) of group 2; in model space every
    // group takes the scale group's scale (1).
    const std::vector<int> pv = PolyVertices(r);
    ASSERT_FALSE(pv.empty());
    EXPECT_EQ(pv[0], 3);
    const auto v = Ents(r, "VERTEX");
    ASSERT_GE(v.size(), 3u);
    EXPECT_DOUBLE_EQ(Num(v[1], 10), 10);
    EXPECT_DOUBLE_EQ(Num(v[2], 20), 10);
  }

  // The same drawing with the scale group on paper and the others viewed
  // through one viewport per scale.
  gDxfSpaceMode = 1;
  gDxfPapX = 420;
  gDxfPapY = 297;
  for (int ver : kVersions) {
    SCOPED_TRACE(ver);
    const std::string name = "p" + std::to_string(ver) + ".dxf";
    const auto r = Export(c, ver, name);
    EXPECT_EQ(Ents(r, "VIEWPORT").size(), 3u);  // paper, scale 1, scale 50
    const EzdxfReport rep = RunEzdxf(dir / name);
    ExpectReadCleanly(rep, ver);
    auto ents = rep.All("entity");
    auto count = [&](const std::string& e) { return std::count(ents.begin(), ents.end(), e); };
    EXPECT_EQ(count("*Paper_Space\tVIEWPORT"), 3);
    EXPECT_EQ(count("*Paper_Space\tTEXT"), 1);  // group 0's text
    EXPECT_EQ(count("*Model_Space\tTEXT"), 1);  // group 2's
  }
  gDxfSpaceMode = 0;

  TJwkData k;
  Fresh(k);
  k.Enthd.scale = 10;
  k.AddEntLine(0, 0, 1, 1, 0, 0, 0, 100, 0);
  k.AddEntArc(1, 2, 3, 2, 0, 5, 5, 4, 1, 0, 90, 0);
  k.AddEntMoji(0, 0, 1, 0, 0, 10, 10, 10, u"記号");
  k.AddEntTen(15, 15, 2, 0, 1, 1);
  for (int ver : kVersions) {
    SCOPED_TRACE(ver);
    const std::string name = "k" + std::to_string(ver) + ".dxf";
    Export(k, ver, name);
    const EzdxfReport rep = RunEzdxf(dir / name);
    ExpectReadCleanly(rep, ver);
    auto texts = rep.All("text");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "記号"), texts.end());
    auto layers = rep.All("layer");
    EXPECT_NE(std::find(layers.begin(), layers.end(), "F-F\t7"), layers.end());
  }
}

// ---- The developer tool ----

int RunTool(const std::string& cmd, std::string& err) {
  const std::string full = cmd + " 2>&1";
  FILE* p = ::popen(full.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  size_t n;
  err.clear();
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) err.append(buf, n);
  const int st = ::pclose(p);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST_F(JwcDxfTest, ToolExportsDrawingsAndReportsFailures) {
  TJwcData c;
  Fresh(c);
  c.AddEntLine(0, 0, 1, 1, 0, 0, 0, 100, 0);
  c.AddEntPost();
  ASSERT_TRUE(c.FileOut(P16(dir / "a.jwc")));
  TJwkData k;
  Fresh(k);
  k.AddEntLine(0, 0, 1, 1, 0, 0, 0, 5, 5);
  k.AddEntPost();
  ASSERT_TRUE(k.FileOut(P16(dir / "b.jwk")));
  WriteAll(dir / "junk.jwc", "not a drawing");
  const std::string tool = QM_DXFEXPORT;
  const std::string d = dir.path().string() + "/";
  std::string err;
  struct Case {
    std::string args;
    int status;
    std::string version;  // of the written file; empty: none written
  };
  const Case cases[] = {
      {d + "a.jwc " + d + "a.dxf AC1009", 0, "AC1009"},
      {d + "a.jwc " + d + "a2.dxf", 0, "AC1015"},
      {d + "b.jwk " + d + "b.dxf AC1021", 0, "AC1021"},
      {d + "junk.jwc " + d + "j.dxf", 1, ""},
      {d + "missing.jwc " + d + "m.dxf", 1, ""},
      {d + "a.jwc " + d + "nofolder/x.dxf", 1, ""},
      {d + "a.jwc " + d + "v.dxf AC2000", 2, ""},
      {d + "a.jwc", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(RunTool(tool + " " + c.args, err), c.status);
    if (c.status != 0) {
      EXPECT_FALSE(err.empty());
      continue;
    }
    const std::string out = c.args.substr(c.args.find(' ') + 1, c.args.find(".dxf") + 4 - c.args.find(' ') - 1);
    const auto vars = HeaderVars(Pairs(ReadAll(out)));
    ASSERT_FALSE(vars.empty());
    EXPECT_EQ(vars[0].first, "$ACADVER");
    EXPECT_EQ(vars[0].second.at(0).value, c.version);
  }
  std::vector<std::string> names = dir.Names();
  EXPECT_EQ(names, (std::vector<std::string>{"a.dxf", "a.jwc", "a2.dxf", "b.dxf", "b.jwk", "junk.jwc"}));
}

}  // namespace
