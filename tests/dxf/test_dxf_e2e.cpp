// Whole exports read back by the real reader.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "tests/dxf/DxfTestModel.h"

using namespace dxftest;

namespace {

// One model with every entity kind, in model space and paper spaces 1 and 2,
// a block with its insert, a dimension with its block, an image and
// Japanese text.
void FillEverything(TDXFmodel& m, const fs::path& pics) {
  m.SetTenTransType(2, 0.5);
  AddSxfLtypes();
  AddTenBlock();
  AddMarkerBlocks();
  m.AddLayer(u"壁", 3, 2, 25, true, true);
  m.AddLayer(u"Hidden", 5, 1, 0, false, false);
  m.AddStyle(u"Gothic", u"ＭＳ ゴシック.ttf", u"", 2.5, 1, 0, 2.5, false);
  const int lay = 4;
  const std::u16string png = qm::FromNative((pics / "photo.png").string());
  m.AddFList(png, qm::FromNative(pics.string() + "/out/"), 64, 32, 20, 10, 0);

  const int blk = m.AddBlockDef(u"部品", 7);
  m.AddBlockLine(blk, 0, lay, -1, -1, -1, 0, 0, 5, 5);
  m.AddBlockArc(blk, 0, lay, 0, 0, 0, 0, 0, 2, 1, 0, 180, 0);
  m.AddBlockMojiA(blk, 0, lay, 0, 0, 0, 0, 0, 0, 4, 0, 1, 1, 0, 0, u"", u"部品名");
  m.AddBlockImage(blk, 0, lay, 0, 0, 64, 32, 20, 10, 0, png);

  const int dimBlk = m.AddBlockDef(u"*D1", -1);
  m.AddBlockLine(dimBlk, 0, lay, 0, 0, 0, 0, 0, 100, 0);
  m.AddBlockMojiA(dimBlk, 0, lay, 0, 0, 0, 0, 45, 2, 55, 2, 2, 2.5, 0, 0, u"", u"100");

  for (int spc : {0, 1, 2}) {
    const double o = spc * 1000;
    m.AddLine(spc, lay, 0, 0, 0, o, 0, o + 100, 50);
    m.AddLine(spc, lay, 1, 3, 50, o, 10, o + 100, 60);
    m.AddArc(spc, lay, 0, 0, 0, o + 50, 50, 10, 1, 0, 0, 0);      // circle
    m.AddArc(spc, lay, 0, 0, 0, o + 50, 50, 20, 1, 30, 120, 0);   // arc
    m.AddArc(spc, lay, 0, 0, 0, o + 50, 50, 20, 1.5, 0, 0, 15);   // ellipse of ratio 1.5
    m.AddArc(spc, lay, 0, 0, 0, o + 50, 50, 20, 0.5, 10, 200, 0); // part of an ellipse
    m.AddTen(spc, lay, 2, 0, 0, o + 5, 5, 0, 1);                  // the point block
    m.AddTen(spc, lay, 0, 0, 3, o + 6, 6, 30, 2);                 // a marker
    m.AddSolid3(spc, lay, 4, o, 0, o + 5, 0, o, 5);
    m.AddSolid4(spc, lay, 6, o, 0, o + 5, 0, o + 5, 5, o, 5);
    m.AddMojiA(spc, lay, 0, 2, 0, 0, o, 80, o + 30, 80, 3, 3, 0, 0, u"", u"日本語の文字 " + IntStr(spc));
    m.AddMojiA(spc, lay, 0, 0, 0, 2, o, 90, o + 30, 90, 3, 3, 0, 15, u"", u"Slanted");
    m.AddImage(spc, lay, o + 200, 0, 64, 32, 20, 10, 30, png);
    const TDXF_PLinePoint pts[] = {{o, 0, 0}, {o + 10, 0, std::numbers::pi / 2}, {o + 10, 10, 0}};
    m.AddPLine(spc, lay, 0, 0, 0, 0.5, 0.5, true, 3, pts);
    m.AddBlock(spc, lay, 0, 0, 0, blk, o + 300, 300, 45, 2, 2);
    TDXF_Dimension d;
    d.bln = dimBlk;
    d.stp = 32;  // linear, with its own block
    d.x0 = o + 100;
    d.y0 = 10;
    d.x1 = o + 50;
    d.y1 = 12;
    d.fl3 = d.fl4 = true;
    d.x3 = o;
    d.x4 = o + 100;
    d.hlen = -1;
    d.sst = u"ISO-25";
    d.str = u"100";
    m.AddDim(spc, lay, d);
  }
  m.AddVPort(1, 1, 0, 0, 148, 105, 280, 190, 50, 50, 190);
  m.AddVPort(2, 1, 0, 0, 148, 105, 280, 190, 1050, 50, 190);
}

struct Check {
  EzdxfReport rep;
  std::string bytes;
};

Check WriteAndRead(TDXFmodel& m, const ScratchDir& dir, const std::string& name) {
  const fs::path file = dir / name;
  EXPECT_TRUE(m.SaveDXF(u"", qm::FromNative(file.string())));
  Check c;
  c.bytes = ReadAll(file);
  EXPECT_EQ(StructureProblems(c.bytes), std::vector<std::string>{}) << name;
  c.rep = RunEzdxf(file);
  EXPECT_EQ(c.rep.exitCode, 0) << name;
  EXPECT_EQ(c.rep.All("recover_error"), std::vector<std::string>{}) << name;
  EXPECT_EQ(c.rep.All("audit_error"), std::vector<std::string>{}) << name;
  return c;
}

}  // namespace

TEST(DxfEndToEnd, EveryEntityKindInEveryVersion) {
  ScratchDir dir;
  fs::create_directories(dir / "out");
  WriteAll(dir / "photo.png", "not really a png");
  for (int ver : kVersions) {
    TDXFmodel& m = FreshModel(ver);
    FillEverything(m, dir.path());
    const std::string name = "all" + std::to_string(ver) + ".dxf";
    Check c = WriteAndRead(m, dir, name);
    const EzdxfReport& r = c.rep;
    EXPECT_EQ(r.All("version"), std::vector<std::string>{ver == 0 ? "AC1009" : ver == 1 ? "AC1015" : "AC1021"});
    // The declared code page (AC1021 values are UTF-8 whatever it says).
    EXPECT_EQ(r.All("encoding"), std::vector<std::string>{"cp932"});
    // The fixes ezdxf still applies come from the AC1009 form itself: the
    // POLYLINE that stands for an ellipse takes one handle only, so its SEQEND
    // has none and no owner; and AC1009 has no layouts, yet the file carries
    // the (empty) block of each further paper space, which the handle plan
    // counts. Any other fix is a fault.
    for (const std::string& f : r.All("audit_fix")) ADD_FAILURE() << name << ": audit fix " << f;
    for (const std::string& f : r.All("recover_fix")) {
      const bool named = ver == kDxfVerAC1009 &&
                         (f.find("Deleted SEQEND") != std::string::npos ||
                          f.find("orphaned layout BLOCK_RECORD") != std::string::npos);
      if (!named) ADD_FAILURE() << name << ": recover fix " << f;
    }

    auto texts = r.All("text");
    auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has("日本語の文字 0")) << name;
    EXPECT_TRUE(has("日本語の文字 1")) << name;
    EXPECT_EQ(has("日本語の文字 2"), ver != kDxfVerAC1009) << name;  // AC1009 writes no further paper space
    EXPECT_TRUE(has("部品名")) << name;
    auto layers = r.All("layer");
    EXPECT_NE(std::find(layers.begin(), layers.end(), "壁\t3"), layers.end()) << name;
    EXPECT_NE(std::find(layers.begin(), layers.end(), "Hidden\t-5"), layers.end()) << name;
    auto dims = r.All("dimstyle");
    EXPECT_NE(std::find(dims.begin(), dims.end(), "ISO-25"), dims.end()) << name;
    EXPECT_NE(std::find(dims.begin(), dims.end(), ver == 0 ? "ANNOTATIVE" : "Annotative"), dims.end()) << name;
    auto dimEnts = r.All("dimension");
    EXPECT_EQ(dimEnts.size(), ver == 0 ? 2u : 3u) << name;
    for (const std::string& d : dimEnts) EXPECT_EQ(d, "*D1\tISO-25");
    auto images = r.All("image");
    EXPECT_EQ(images.size(), ver == 0 ? 0u : 4u) << name;  // three spaces and the block
    for (const std::string& f : images) EXPECT_EQ(f, qm::U8(ExtractName(m.deFList[0].dst)));
    auto ents = r.All("entity");
    auto count = [&](const std::string& s) { return std::count(ents.begin(), ents.end(), s); };
    EXPECT_EQ(count("*Model_Space\tELLIPSE"), ver == 0 ? 0 : 2) << name;
    EXPECT_EQ(count("*Paper_Space\tVIEWPORT"), 1) << name;
    EXPECT_EQ(count("*Paper_Space0\tLINE"), ver == 0 ? 0 : 2) << name;
    EXPECT_EQ(count("*Model_Space\tINSERT"), 3) << name;  // point block, marker, the block
    // Values from the drawing: code page 932 below AC1021, UTF-8 in it.
    const bool utf8 = c.bytes.find("日本語") != std::string::npos;
    const bool sjis = c.bytes.find("\x93\xFA\x96\x7B\x8C\xEA") != std::string::npos;
    EXPECT_EQ(utf8, ver == kDxfVerAC1021) << name;
    EXPECT_EQ(sjis, ver != kDxfVerAC1021) << name;
  }
  EXPECT_TRUE(fs::exists(dir / "out" / "photo.png"));
  FreeDxfModel();
}

TEST(DxfEndToEnd, TwelveLayoutsWithAnImage) {
  ScratchDir dir;
  WriteAll(dir / "photo.png", "x");
  for (int ver : {kDxfVerAC1015, kDxfVerAC1021}) {
    TDXFmodel& m = FreshModel(ver);
    m.SetDXFVer(ver, 2);
    m.Ltn = 12;
    const std::u16string png = qm::FromNative((dir / "photo.png").string());
    m.AddFList(png, qm::FromNative(dir.path().string() + "/"), 10, 10, 10, 10, 0);
    for (int spc = 0; spc <= 12; ++spc) {
      m.AddLine(spc, 0, 0, 0, 0, spc, 0, spc, 10);
      m.AddImage(spc, 0, spc, 0, 10, 10, 10, 10, 0, png);
    }
    Check c = WriteAndRead(m, dir, "twelve" + std::to_string(ver) + ".dxf");
    EXPECT_EQ(c.rep.All("layout").size(), 13u);
    EXPECT_EQ(c.rep.All("image").size(), 13u);
  }
  FreeDxfModel();
}

// Curves without extent reach the reader as written: an arc of radius 0 as
// an ARC, an ellipse without a major axis as the circle of radius 0 in AC1015
// and AC1021 (where an ELLIPSE with such an axis is dropped) and as its
// POLYLINE in AC1009; in the model and in a block.
TEST(DxfEndToEnd, CurvesWithoutExtentAreNotDropped) {
  ScratchDir dir;
  for (int ver : kVersions) {
    TDXFmodel& m = FreshModel(ver);
    const int blk = m.AddBlockDef(u"Dot", 1);
    auto curves = [&](auto add) {
      add(0.0, 0.5, 0.0, 360.0);   // a whole ellipse
      add(1e-15, 0.5, 10.0, 90.0); // part of one, written with radius 0.0
      add(1e-13, 0.5, 10.0, 90.0); // an axis readers take as none
      add(0.0, 1.0, 10.0, 90.0);   // a circular arc
      add(5.0, 0.5, 10.0, 90.0);   // an ordinary ellipse stays one
    };
    curves([&](double r, double he, double sa, double da) { m.AddArc(0, 0, 1, 1, 0, 10, 10, r, he, sa, da, 0); });
    curves([&](double r, double he, double sa, double da) {
      m.AddBlockArc(blk, 0, 0, 1, 1, 0, 0, 0, r, he, sa, da, 0);
    });
    m.AddBlock(0, 0, 0, 0, 0, blk, 50, 50, 0, 1, 1);
    const std::string name = "zero" + std::to_string(ver) + ".dxf";
    Check c = WriteAndRead(m, dir, name);
    for (const std::string& f : c.rep.All("recover_fix"))
      EXPECT_EQ(f.find("ELLIPSE"), std::string::npos) << name << ": " << f;
    for (const std::string& f : c.rep.All("audit_fix")) ADD_FAILURE() << name << ": audit fix " << f;
    auto ents = c.rep.All("entity");
    auto count = [&](const std::string& s) { return std::count(ents.begin(), ents.end(), s); };
    const bool ac1009 = ver == kDxfVerAC1009;
    for (const std::string& where : {std::string("*Model_Space\t"), std::string(ac1009 ? "DOT\t" : "Dot\t")}) {
      EXPECT_EQ(count(where + "CIRCLE"), ac1009 ? 0 : 3) << name << " " << where;
      EXPECT_EQ(count(where + (ac1009 ? "POLYLINE" : "ELLIPSE")), ac1009 ? 4 : 1) << name << " " << where;
      EXPECT_EQ(count(where + "ARC"), 1) << name << " " << where;
    }
    EXPECT_EQ(count("*Model_Space\tINSERT"), 1) << name;
  }
  FreeDxfModel();
}

// Ellipses at the reader's limits read back as written from AC1015 and
// AC1021, neither repaired nor dropped: a flatness far above 1 (the ratio
// limited only after the axes are swapped) and an axis just above the
// reader's zero.
TEST(DxfEndToEnd, EllipsesAtTheReadersLimits) {
  ScratchDir dir;
  struct Case {
    double r, he, ratio, axis;  // the ratio and major axis ezdxf reads
  };
  const Case cases[] = {
      {1, 1e7, 1e-6, 1e7},
      {1, 1e16, 1e-6, 1e16},
      {2, 1e5, 1e-5, 2e5},
      {2e-12, 0.5, 0.5, 2e-12},
      {1e-13, 1e2, 1e-2, 1e-11},
  };
  for (int ver : {kDxfVerAC1015, kDxfVerAC1021}) {
    TDXFmodel& m = FreshModel(ver);
    for (const Case& c : cases) ASSERT_TRUE(m.AddArc(0, 0, 1, 1, 0, 10, 10, c.r, c.he, 0, 0, 0));
    const std::string name = "limits" + std::to_string(ver) + ".dxf";
    Check c = WriteAndRead(m, dir, name);
    EXPECT_EQ(c.rep.All("recover_fix"), std::vector<std::string>{}) << name;
    EXPECT_EQ(c.rep.All("audit_fix"), std::vector<std::string>{}) << name;
    const std::vector<std::string> read = c.rep.All("ellipse");
    ASSERT_EQ(read.size(), std::size(cases)) << name;
    for (size_t i = 0; i < read.size(); ++i) {
      SCOPED_TRACE(name + " " + read[i]);
      std::istringstream in(read[i]);
      std::string block;
      double ratio = 0, ax = 0, ay = 0;
      in >> block >> ratio >> ax >> ay;
      EXPECT_EQ(block, "*Model_Space");
      EXPECT_NEAR(ratio, cases[i].ratio, cases[i].ratio * 1e-12);
      // The other axis of the drawing is the major one: along y.
      EXPECT_NEAR(std::hypot(ax, ay), cases[i].axis, cases[i].axis * 1e-12);
      EXPECT_EQ(std::fabs(ay) > std::fabs(ax), cases[i].he > 1);
    }
    const std::vector<std::string> ents = c.rep.All("entity");
    EXPECT_EQ(std::count(ents.begin(), ents.end(), "*Model_Space\tELLIPSE"), std::ssize(cases)) << name;
  }
  FreeDxfModel();
}

// Characters outside code page 932 read back as they are from AC1021
// (UTF-8), and from AC1015 (escapes) but for a character beyond the BMP,
// which no escape holds: it is the code page's "?" there, as in AC1009, and
// the text reads as valid Unicode. Table names keep the code page 932 form
// below AC1021 (on which uniqueness is decided, with "_" for a lost
// character: readers refuse "?" in names) and are written whole in AC1021,
// unique as written, case aside.
TEST(DxfEndToEnd, CharactersOutsideCodePage932) {
  ScratchDir dir;
  const std::u16string text = u"é𠮷～〜−①ｱ";
  const std::u16string literal = u"C:\\U+0041 \\U+00e9";  // escapes to a reader, but not meant as ones
  for (int ver : kVersions) {
    TDXFmodel& m = FreshModel(ver);
    m.AddLayer(u"壁é", 3, 1, 0, true, true);
    m.AddLayer(u"壁ü", 4, 1, 0, true, true);
    m.AddLayer(u"壁_", 5, 1, 0, true, true);
    m.AddLayer(u"壁É", 6, 1, 0, true, true);
    m.AddStyle(u"体é", u"txt", u"", 0, 1, 0, 2.5, false);
    m.AddStyle(u"体ü", u"txt", u"", 0, 1, 0, 2.5, false);
    const int blk = m.AddBlockDef(u"部品é", 1);
    const int blk2 = m.AddBlockDef(u"部品ü", 2);
    m.AddBlockMojiA(blk, 0, 4, 0, 0, 0, 0, 0, 0, 4, 0, 1, 1, 0, 0, u"", u"in " + text);
    m.AddBlockLine(blk2, 0, 5, 0, 0, 0, 0, 0, 1, 1);
    m.AddMojiA(0, 4, 0, 0, 0, 0, 0, 0, 10, 0, 1, 1, 0, 0, u"", text);
    m.AddMojiA(0, 5, 0, 0, 0, 0, 0, 5, 10, 5, 1, 1, 0, 0, u"", literal);
    m.AddBlock(0, 4, 0, 0, 0, blk, 50, 50, 0, 1, 1);
    m.AddBlock(0, 5, 0, 0, 0, blk2, 60, 50, 0, 1, 1);
    const std::string name = "chars" + std::to_string(ver) + ".dxf";
    Check c = WriteAndRead(m, dir, name);
    for (const std::string& f : c.rep.All("audit_fix")) ADD_FAILURE() << name << ": audit fix " << f;
    for (const std::string& f : c.rep.All("fatal")) ADD_FAILURE() << name << ": " << f;
    const std::vector<std::string> texts = c.rep.All("text");
    auto has = [](const std::vector<std::string>& v, const std::string& s) {
      return std::find(v.begin(), v.end(), s) != v.end();
    };
    const std::vector<std::string> layers = c.rep.All("layer");
    const std::vector<std::string> styles = c.rep.All("style");
    const std::vector<std::string> ents = c.rep.All("entity");
    const bool utf8 = ver == kDxfVerAC1021;
    const std::string read = ver == kDxfVerAC1009 ? "??～??①ｱ" : utf8 ? qm::U8(text) : "é?～〜−①ｱ";
    EXPECT_TRUE(has(texts, read)) << name;
    EXPECT_TRUE(has(texts, "in " + read)) << name;
    if (ver != kDxfVerAC1009) {
      EXPECT_TRUE(has(texts, qm::U8(literal))) << name;
    }
    const std::vector<std::string> want =
        utf8 ? std::vector<std::string>{"壁é\t3", "壁ü\t4", "壁_\t5", "壁É_1\t6", "体é", "体ü", "部品é\tTEXT",
                                        "部品ü\tLINE"}
             : std::vector<std::string>{"壁_\t3", "壁__1\t4", "壁__2\t5", "壁__3\t6", "体_", "体__1", "部品_\tTEXT",
                                        "部品__1\tLINE"};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(has(layers, want[i])) << name << " " << want[i];
    for (int i = 4; i < 6; ++i) EXPECT_TRUE(has(styles, want[i])) << name << " " << want[i];
    for (int i = 6; i < 8; ++i) EXPECT_TRUE(has(ents, want[i])) << name << " " << want[i];
    // The forms chosen: a supplementary character as "?" in AC1015, its four
    // UTF-8 bytes in AC1021; the BMP characters around it as escapes.
    EXPECT_EQ(c.bytes.find("\\U+D842") != std::string::npos, false) << name;
    EXPECT_EQ(c.bytes.find("\\U+00E9?\x81\x60\\U+301C") != std::string::npos, ver == kDxfVerAC1015) << name;
    EXPECT_EQ(c.bytes.find("\xF0\xA0\xAE\xB7") != std::string::npos, utf8) << name;
  }
  FreeDxfModel();
}

// Block names with characters AC1009 readers refuse in them (a part named
// "W/C") are written with "_" there, unique as any name; the later versions
// keep them.
TEST(DxfEndToEnd, BlockNamesAC1009ReadersRefuse) {
  ScratchDir dir;
  const std::u16string names[] = {u"W/C", u"W_C", u"a\"b:c;d<e=f>g?h\\i`j*k", u"*U1", u"|,"};
  for (int ver : kVersions) {
    TDXFmodel& m = FreshModel(ver);
    for (const std::u16string& n : names) {
      const int b = m.AddBlockDef(n, m.deBlockDefN);
      m.AddBlockLine(b, 0, 0, 0, 0, 0, 0, 0, 1, 1);
      m.AddBlock(0, 0, 0, 0, 0, b, 0, 0, 0, 1, 1);
    }
    const std::vector<std::u16string> want =
        ver == kDxfVerAC1009
            ? std::vector<std::u16string>{u"W_C", u"W_C_1", u"a_b_c_d_e_f_g_h_i_j_k", u"*U1", u"|,"}
            : std::vector<std::u16string>(std::begin(names), std::end(names));
    const int first = m.deBlockDefN - static_cast<int>(want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(m.deBlockDef[first + i].nam, want[i]) << ver;
    // Lookups take the same form: in AC1009 "W_C" is the name of the first.
    EXPECT_EQ(m.GetBlockIdx(u"W/C"), first) << ver;
    EXPECT_EQ(m.GetBlockIdx(u"W_C"), ver == kDxfVerAC1009 ? first : first + 1) << ver;
    Check c = WriteAndRead(m, dir, "blocks" + std::to_string(ver) + ".dxf");
    EXPECT_EQ(c.rep.All("fatal"), std::vector<std::string>{});
    auto ents = c.rep.All("entity");
    for (const std::u16string& n : want) {
      const std::string block = qm::U8(ver == kDxfVerAC1009 ? UpperCaseLoc(n) : n);
      EXPECT_EQ(std::count(ents.begin(), ents.end(), block + "\tLINE"), 1) << ver << " " << block;
    }
  }
  FreeDxfModel();
}
