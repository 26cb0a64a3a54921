// JWS part files: the model's lifecycle and defaults, layer scales for
// display, bound images, the 452-byte header, recognition, reading and
// writing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/ByteIO.h"
#include "core/FileIO.h"
#include "core/JwsUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "tests/FixtureFile.h"
#include "test_jwwbuild_util.h"
#include "test_jwwwrite_util.h"

namespace fs = std::filesystem;
using jwwtest::TempDir;

namespace {

// Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. After a
// failed read the caller still gets a vector and goes on.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> b;
  EXPECT_TRUE(qm::ReadFileBytes(path, b)) << path;
  return b;
}

// The stream is closed when f goes out of scope, so the bytes are in the file before the caller
// opens it again.
void WriteAll(const std::string& path, const std::vector<uint8_t>& b) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A part with a distinct value in every header field and one entity of
// several kinds, a definition and its insert.
void SamplePart(TJwsData& m) {
  // The ASSERT lines below leave only this function when they fail, not the calling test. Callers
  // then carry on with a partly filled part.
  JwwTypeInit();
  m.DataInit();
  m.DataDefaultSet();
  TEntJwsHeader& h = m.Enthd;
  h.BasePoint_x = 12.5;
  h.BasePoint_y = -3.25;
  // Scales run from 1.5 for group 0 to 16.5 for group 15, so a group read from the wrong position
  // gives a wrong number.
  for (int g = 0; g < 16; ++g) m.EntLgrp[static_cast<size_t>(g)].adScale = g + 1.5;
  h.dmy01 = -1;
  h.dmy02 = 20;
  h.dmy03 = 300;
  h.dmy04 = 4000;
  h.dmy05 = 50000;
  h.dmy06 = 0x7FFFFFFF;
  h.dmy11 = 0.1;
  h.dmy12 = -0.2;
  h.dmy13 = 3e10;
  h.dmy14 = 4.5;
  h.dmy15 = 5.5;
  h.dmy16 = 6.5;
  h.Mx1 = -100;
  h.My1 = -200;
  h.Mx2 = 300;
  h.My2 = 400;
  ASSERT_TRUE(m.AddEntLine(1, 2, 3, 4, 5, 6, 1, 0, 0, 100, 50));
  ASSERT_TRUE(m.AddEntMoji(0, 0, 0, 2, 1, 0, 0, 3, 10, 10, 40, 10, 0, 0, 0, 0, u"ＭＳ ゴシック", u"部品テキスト"));
  ASSERT_TRUE(m.AddEntTen(0, 0, 0, 2, 3, 0, 0, 5, 5, 45, 2));
  // The arc added next goes into this definition and not into the top-level list. The four AddEnt
  // calls for the line, text, point and insert are what make Enthd.n1 equal 4 in later tests.
  ASSERT_TRUE(m.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"部品"));
  ASSERT_TRUE(m.AddBlkArc(0, 0, 0, 0, 3, 1, 0, 8, 0, 0, 5, 1, 0, 0, 0));
  ASSERT_TRUE(m.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 0, 50, 50, 2, 2, 30));
  ASSERT_TRUE(m.AddEntPost());
  // AddEntPost stored the extents; put the sample's own back.
  h.Mx1 = -100;
  h.My1 = -200;
  h.Mx2 = 300;
  h.My2 = 400;
}

// Two overloads so that a part and a drawing can be turned into the same kind of text and compared
// directly. The dump is given n1, so that count must be right before calling.
std::vector<std::string> DumpOf(TJwsData& m) { return buildtest::Dump(m, m.Enthd.n1); }
std::vector<std::string> DumpOf(TJwwData& m) { return buildtest::Dump(m, m.Enthd.n1); }

// ---- model ----------------------------------------------------------------

TEST(JwsModel, CreateIsEmpty) {
  TJwsData m;
  EXPECT_TRUE(m.EntLgrp.empty());
  EXPECT_TRUE(m.EntMoj.empty());
  EXPECT_TRUE(m.Enthd.jwID.empty());
  EXPECT_EQ(m.Enthd.jwVer, 0);
  EXPECT_EQ(m.Enthd.n1, 0);
  EXPECT_EQ(m.EntBlockDefN, 0);
}

// DataDefaultSet leaves extents set beforehand alone, while DataFree zeroes them. The image folder
// outlives both calls. Code that reuses a model must not expect DataFree to forget the folder.
TEST(JwsModel, DefaultsAndFree) {
  TJwsData m;
  m.Enthd.Mx1 = 7;
  m.Enthd.My2 = 8;
  m.BindImageFolder = u"/tmp/x/";
  m.DataDefaultSet();
  EXPECT_EQ(m.Enthd.jwID, u"JwsData");
  EXPECT_EQ(m.Enthd.jwVer, 600);
  EXPECT_EQ(m.Enthd.dmy01, 1);
  EXPECT_EQ(m.Enthd.dmy06, 6);
  EXPECT_EQ(m.Enthd.dmy11, 1.0);
  EXPECT_EQ(m.Enthd.dmy16, 6.0);
  EXPECT_EQ(m.Enthd.Mx1, 7);
  EXPECT_EQ(m.Enthd.My2, 8);
  ASSERT_EQ(m.EntLgrp.size(), 16u);
  for (const auto& g : m.EntLgrp) {
    EXPECT_EQ(g.adScale, 1.0);
    EXPECT_EQ(g.anGLay, 2);
  }
  ASSERT_EQ(m.EntMoj.size(), 10u);
  EXPECT_EQ(m.EntMoj[5].adMojiX, 6.0);
  EXPECT_EQ(m.EntMoj[5].adMojiY, 6.0);
  EXPECT_EQ(m.EntMoj[5].adMojiD, 1.0);
  EXPECT_EQ(m.EntMoj[5].anMojiCol, 3);
  EXPECT_EQ(m.EntMoj[1].adMojiX, 2.5);
  EXPECT_EQ(m.EntMoj[9].anMojiCol, 5);
  ASSERT_TRUE(m.AddEntLine(0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1));
  m.DataFree();
  EXPECT_TRUE(m.EntLgrp.empty());
  EXPECT_TRUE(m.EntMoj.empty());
  EXPECT_EQ(m.EntLineN, 0);
  EXPECT_TRUE(m.EntLine.empty());
  EXPECT_EQ(m.Enthd.n1, 0);
  EXPECT_EQ(m.Enthd.Mx1, 0);
  EXPECT_EQ(m.BindImageFolder, u"/tmp/x/");
}

// Supplies the attribute table that SetGAttLayer reaches through the global gJwAttr. The fixture
// owns the table, and a fresh one is made for each test.
class JwsLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    attr_ = new qm::TgraAttribute();
    qm::gJwAttr = attr_;
  }
  void TearDown() override {
    // Cleared before the delete so the global does not point at a freed table.
    qm::gJwAttr = nullptr;
    delete attr_;
  }
  qm::TgraAttribute* attr_ = nullptr;
};

TEST_F(JwsLayerTest, EveryLayerNormalAtTheReciprocalScale) {
  TJwsData m;
  m.DataDefaultSet();
  for (int g = 0; g < 16; ++g) {
    m.EntLgrp[static_cast<size_t>(g)].adScale = g + 1;
    m.EntLgrp[static_cast<size_t>(g)].anGLay = 0;  // not looked at
  }
  m.EntLgrp[3].adScale = 50;
  m.EntLgrp[5].adScale = 0;
  // State 3 and scale 9.0 match none of the expected results, so a layer that SetGAttLayer skipped
  // would be noticed.
  for (int n = 0; n < 256; ++n) attr_->SetAttrLayer(n, 3, 9.0);
  m.SetGAttLayer();
  for (int n = 0; n < 256; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(attr_->GetAttrLayerState(n), 1);
    const int g = n / 16;
    // A group scale of 50 shows as 1 / 50 = 0.02, and a scale of 0 gives 1.0 instead of a division
    // by zero. Layer 48, checked at the end, is the first one of group 3.
    const double want = g == 3 ? 1.0 / 50 : g == 5 ? 1.0 : 1.0 / (g + 1);
    EXPECT_EQ(attr_->GetAttrLayerScale(n), want);
  }
  EXPECT_EQ(attr_->GetAttrLayerScale(48), 0.02);
}

TEST_F(JwsLayerTest, WithoutGroupsTheTableGetsItsDefaults) {
  // DataDefaultSet is left out on purpose of the setup: EntLgrp stays empty, so there is no scale
  // to take a reciprocal of.
  TJwsData m;
  attr_->SetAttrLayer(20, 3, 9.0);
  m.SetGAttLayer();
  EXPECT_EQ(attr_->GetAttrLayerState(20), 1);
  EXPECT_EQ(attr_->GetAttrLayerScale(20), 1.0);
}

TEST(JwsImages, ExplodeDoesNothingAndPackOnlyRenames) {
  TempDir dir;
  for (const char* f : {"a.png", "a.png.gz", "b.png", "C.GZ", "C.GZ.gz"}) WriteAll(dir.file(f), {1, 2, 3});
  TJwsData m;
  m.BindImageFolder = dir.u();
  m.BindImage = {{u"a.png", 3, false}, {u"b.png", 3, false}, {u"C.GZ", 3, false}, {u"gone.png", 3, false}};
  m.BindImageN = 4;
  m.BindImageExplode();
  EXPECT_EQ(m.BindImage[0].Fname, u"a.png");
  EXPECT_EQ(jwwtest::ListDir(dir.path()).size(), 5u);
  // A name gains ".gz" only if that file exists and the name does not already end in it, in either
  // case. So a.png changes, b.png has no packed file, C.GZ stays although C.GZ.gz exists, and
  // gone.png has no file at all.
  m.BindImagePack();
  EXPECT_EQ(m.BindImage[0].Fname, u"a.png.gz");
  EXPECT_EQ(m.BindImage[1].Fname, u"b.png");
  EXPECT_EQ(m.BindImage[2].Fname, u"C.GZ");
  EXPECT_EQ(m.BindImage[3].Fname, u"gone.png");
  // Nothing was compressed or removed.
  EXPECT_EQ(jwwtest::ListDir(dir.path()).size(), 5u);
  EXPECT_FALSE(fs::exists(dir.file("b.png.gz")));
}

TEST(JwsModel, ExtentsIncludeTheBasePointAndMovesLeaveIt) {
  TJwsData m;
  m.DataDefaultSet();
  m.Enthd.BasePoint_x = 500;
  m.Enthd.BasePoint_y = -500;
  ASSERT_TRUE(m.AddEntLine(0, 0, 0, 1, 1, 0, 0, 0, 0, 10, 20));
  ASSERT_TRUE(m.AddEntPost());
  // The line covers 0 to 10 by 0 to 20. The base point at (500, -500) pulls the lower edge to -500
  // and the right edge to 500.
  m.GetMinMaxZahyo();
  EXPECT_EQ(qm::gExtMinX, 0);
  EXPECT_EQ(qm::gExtMinY, -500);
  EXPECT_EQ(qm::gExtMaxX, 500);
  EXPECT_EQ(qm::gExtMaxY, 20);
  m.MoveEntALL(1, 1);
  m.ScaleEntALL(0, 0, 2);
  // Moved by 1 and then doubled about the origin: (10 + 1) * 2 = 22. The stored extent Mx2 keeps
  // the value from AddEntPost, since moving and scaling do not refresh it.
  EXPECT_EQ(m.EntLine[0].end_x, 22);
  EXPECT_EQ(m.Enthd.BasePoint_x, 500);
  EXPECT_EQ(m.Enthd.Mx2, 500);
}

TEST(JwsModel, InsertsAreRenumberedThroughTheUsedDefinitions) {
  TJwsData m;
  m.DataDefaultSet();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(m.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"B"));
  ASSERT_TRUE(m.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 2, 0, 0, 1, 1, 0));
  ASSERT_TRUE(m.AddEntPost());
  // Of three definitions only number 2 is inserted, so it becomes the first used one, number 0. An
  // unused definition maps to 0xFFFFFFFF, which callers must not take for an index.
  EXPECT_EQ(m.ChangeBlockNo(2), 0u);
  EXPECT_EQ(m.ChangeBlockNo(0), 0xFFFFFFFFu);
}

// ---- header and recognition ---------------------------------------------

TEST(JwsFile, HeaderLayout) {
  TempDir dir;
  TJwsData m;
  SamplePart(m);
  ASSERT_TRUE(m.FileOut(dir.u("p.jws"), 600));
  const std::vector<uint8_t> b = ReadAll(dir.file("p.jws"));
  ASSERT_GT(b.size(), kJwsHeaderSize);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 7), "JwsData");
  // The signature takes 7 bytes and the rest of the 200-byte field is filled with full stops,
  // 0x2E.
  for (size_t i = 7; i < 200; ++i) ASSERT_EQ(b[i], 0x2E) << i;
  qm::ByteReader in(b);
  in.seek(200);
  EXPECT_EQ(in.i32(), 600);
  EXPECT_EQ(in.pos(), 204u);
  EXPECT_EQ(in.f64(), 12.5);
  EXPECT_EQ(in.f64(), -3.25);
  EXPECT_EQ(in.pos(), 220u);
  // Sixteen doubles take 128 bytes, from 220 to 348. The position checks between the groups show
  // which block has the wrong size when the layout changes.
  for (int g = 0; g < 16; ++g) EXPECT_EQ(in.f64(), g + 1.5) << g;
  EXPECT_EQ(in.pos(), 348u);
  for (int32_t v : {-1, 20, 300, 4000, 50000, 0x7FFFFFFF}) EXPECT_EQ(in.i32(), v);
  EXPECT_EQ(in.pos(), 372u);
  for (double v : {0.1, -0.2, 3e10, 4.5, 5.5, 6.5}) EXPECT_EQ(in.f64(), v);
  EXPECT_EQ(in.pos(), 420u);
  for (double v : {-100.0, -200.0, 300.0, 400.0}) EXPECT_EQ(in.f64(), v);
  EXPECT_EQ(in.pos(), 452u);
  // Then the entity list: its count and the first class record.
  EXPECT_EQ(in.u16(), 4);
  // 0xFFFF introduces a class seen for the first time. It is followed by the file version as the
  // schema number, then the length and the characters of the class name.
  EXPECT_EQ(in.u16(), 0xFFFF);
  EXPECT_EQ(in.u16(), 600);
  const uint16_t len = in.u16();
  auto name = in.bytes(len);
  EXPECT_EQ(std::string(name.begin(), name.end()), "CDataSen");
  EXPECT_EQ(m.Enthd.jwID, u"JwsData");
  EXPECT_EQ(m.Enthd.jwVer, 600);
}

// Builds the start of a file by hand so that versions FileOut refuses can be tried. The version is
// little-endian at offset 200. The size checks let a caller cut the data inside it, as size 203
// does, leaving three of its four bytes.
std::vector<uint8_t> HeaderBytes(const char* sig, int32_t ver, size_t size = kJwsHeaderSize + 4) {
  std::vector<uint8_t> b(size, 0);
  std::memcpy(b.data(), sig, std::min<size_t>(std::strlen(sig), size));
  for (size_t i = 7; i < 200 && i < size; ++i) b[i] = 'z';
  for (int k = 0; k < 4 && static_cast<size_t>(200 + k) < size; ++k) b[200 + static_cast<size_t>(k)] = static_cast<uint8_t>(ver >> (8 * k));
  return b;
}

TEST(JwsFile, FileCheck) {
  TempDir dir;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool ok;
  };
  // The accepted versions are 230 to 700, both included. 204 bytes are enough, because signature
  // and version then are complete; passing FileCheck therefore does not mean that the rest of the
  // header can be read.
  const Case cases[] = {
      {"v229", HeaderBytes("JwsData", 229), false},
      {"v230", HeaderBytes("JwsData", 230), true},
      {"v700", HeaderBytes("JwsData", 700), true},
      {"v701", HeaderBytes("JwsData", 701), false},
      {"v-1", HeaderBytes("JwsData", -1), false},
      {"short203", HeaderBytes("JwsData", 600, 203), false},
      {"exact204", HeaderBytes("JwsData", 600, 204), true},
      {"jww", HeaderBytes("JwwData.", 600), false},
      {"lower", HeaderBytes("jwsdata", 600), false},
      {"empty", {}, false},
  };
  TJwsData m;
  m.DataDefaultSet();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(dir.file(c.name), c.bytes);
    EXPECT_EQ(m.FileCheck(dir.u(c.name)), c.ok);
  }
  EXPECT_FALSE(m.FileCheck(dir.u("missing")));
  EXPECT_FALSE(m.FileCheck(dir.u()));  // a folder
  EXPECT_FALSE(m.FileCheck(u""));
  // The check leaves the model alone.
  EXPECT_EQ(m.Enthd.jwVer, 600);
  EXPECT_EQ(m.EntLgrp.size(), 16u);
}

TEST(JwsFile, ReaderRefusesOtherSignaturesAndVersions) {
  TempDir dir;
  TJwsData m;
  WriteAll(dir.file("w"), HeaderBytes("JwwData.", 600, 600));
  EXPECT_FALSE(m.FileIn(dir.u("w")));
  // The fields read so far stay: the signature that was found.
  EXPECT_EQ(m.Enthd.jwID, u"JwwData");
  EXPECT_FALSE(m.FileHeaderIn(dir.u("w")));
  WriteAll(dir.file("v"), HeaderBytes("JwsData", 701, 600));
  EXPECT_FALSE(m.FileIn(dir.u("v")));
  // The version is stored before it is judged, so after a refusal the model holds the rejected
  // number. Callers must go by the return value, not by the fields.
  EXPECT_EQ(m.Enthd.jwVer, 701);
  EXPECT_FALSE(m.FileIn(dir.u("missing")));
  EXPECT_FALSE(m.FilePrevIn(dir.u("missing"), 10));
  EXPECT_FALSE(m.FileHeaderIn(dir.u("missing")));
}

TEST(JwsFile, ShortHeaders) {
  TempDir dir;
  TJwsData src;
  SamplePart(src);
  ASSERT_TRUE(src.FileOut(dir.u("p.jws"), 600));
  const std::vector<uint8_t> b = ReadAll(dir.file("p.jws"));
  TJwsData m;
  // The header alone reads; the part then ends before its entity list.
  WriteAll(dir.file("h"), std::vector<uint8_t>(b.begin(), b.begin() + kJwsHeaderSize));
  EXPECT_TRUE(m.FileHeaderIn(dir.u("h")));
  EXPECT_EQ(m.Enthd.My2, 400);
  EXPECT_EQ(m.EntLgrp[15].adScale, 16.5);
  // Unlike FileHeaderIn, FileIn needs the entity list that starts at byte 452, so the same file
  // passes one and fails the other.
  EXPECT_FALSE(m.FileIn(dir.u("h")));
  // Cut inside the last value or earlier: no header.
  for (size_t cut : {kJwsHeaderSize - 1, kJwsHeaderSize - 8, size_t{300}, size_t{204}}) {
    SCOPED_TRACE(cut);
    WriteAll(dir.file("c"), std::vector<uint8_t>(b.begin(), b.begin() + static_cast<long>(cut)));
    EXPECT_FALSE(m.FileHeaderIn(dir.u("c")));
    EXPECT_FALSE(m.FileIn(dir.u("c")));
  }
  // What was read before the cut stays.
  WriteAll(dir.file("c"), std::vector<uint8_t>(b.begin(), b.begin() + 300));
  // Byte 300 is reached after ten of the sixteen scales, (300 - 220) / 8 = 10. The version, the
  // base point and the first scale are complete by then.
  EXPECT_FALSE(m.FileHeaderIn(dir.u("c")));
  EXPECT_EQ(m.Enthd.jwVer, 600);
  EXPECT_EQ(m.Enthd.BasePoint_x, 12.5);
  EXPECT_EQ(m.EntLgrp[0].adScale, 1.5);
}

TEST(JwsFile, FillerIsIgnored) {
  TempDir dir;
  TJwsData src;
  SamplePart(src);
  ASSERT_TRUE(src.FileOut(dir.u("p.jws"), 600));
  std::vector<uint8_t> b = ReadAll(dir.file("p.jws"));
  // Overwrites bytes 7 to 199 only. The signature before them and the version after them must stay
  // as they are for the file to be recognised.
  for (size_t i = 7; i < 200; ++i) b[i] = static_cast<uint8_t>(i);
  WriteAll(dir.file("f.jws"), b);
  TJwsData m;
  EXPECT_TRUE(m.FileCheck(dir.u("f.jws")));
  ASSERT_TRUE(m.FileIn(dir.u("f.jws")));
  EXPECT_EQ(DumpOf(m), DumpOf(src));
}

// ---- writing ----------------------------------------------------------------

TEST(JwsFile, VersionMapping) {
  TempDir dir;
  TJwsData m;
  SamplePart(m);
  // Pairs of requested and written version. Anything below 230 is raised to 230, and 300 alone is
  // turned into 351; its neighbours 299 and 301 are kept.
  const std::pair<int32_t, int32_t> cases[] = {{-5, 230},  {220, 230}, {229, 230}, {230, 230}, {231, 231},
                                               {299, 299}, {300, 351}, {301, 301}, {350, 350}, {351, 351},
                                               {420, 420}, {600, 600}, {700, 700}};
  for (auto [ver, written] : cases) {
    SCOPED_TRACE(ver);
    ASSERT_TRUE(m.FileOut(dir.u("v.jws"), ver));
    const std::vector<uint8_t> b = ReadAll(dir.file("v.jws"));
    qm::ByteReader in(b);
    in.seek(200);
    EXPECT_EQ(in.i32(), written);
    EXPECT_EQ(m.Enthd.jwVer, 600);  // the model's own version stays
    TJwsData r;
    EXPECT_TRUE(r.FileCheck(dir.u("v.jws")));
    ASSERT_TRUE(r.FileIn(dir.u("v.jws")));
    EXPECT_EQ(r.Enthd.jwVer, written);
    EXPECT_EQ(r.Enthd.n1, m.Enthd.n1);
    EXPECT_EQ(r.EntBlockDefN, 1);
  }
}

TEST(JwsFile, VersionsAboveTheRangeAreRefused) {
  TempDir dir;
  TJwsData m;
  SamplePart(m);
  for (int32_t ver : {701, 1000, 0x7FFFFFFF}) {
    SCOPED_TRACE(ver);
    EXPECT_FALSE(m.FileOut(dir.u("new.jws"), ver));
    EXPECT_FALSE(fs::exists(dir.file("new.jws")));
  }
  // The refusal has to come before the destination is opened, or an existing file would be emptied
  // by a call that fails.
  WriteAll(dir.file("old.jws"), {'k', 'e', 'e', 'p'});
  EXPECT_FALSE(m.FileOut(dir.u("old.jws"), 701));
  EXPECT_EQ(ReadAll(dir.file("old.jws")), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  // Listing the folder also shows that no temporary file was left behind.
  EXPECT_TRUE(jwwtest::ListDir(dir.path()) == std::vector<std::string>{"old.jws"});
}

TEST(JwsFile, ModelWithoutGroupsIsNotWritten) {
  TempDir dir;
  TJwsData m;
  ASSERT_TRUE(m.AddEntLine(0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1));
  // Without DataDefaultSet there are no sixteen groups to take the header's scales from. The write
  // is refused and the model's signature is not filled in either.
  EXPECT_FALSE(m.FileOut(dir.u("g.jws"), 600));
  EXPECT_TRUE(jwwtest::ListDir(dir.path()).empty());
  EXPECT_TRUE(m.Enthd.jwID.empty());
}

TEST(JwsFile, UnwritableDestinationLeavesNothing) {
  TempDir dir;
  TJwsData m;
  SamplePart(m);
  EXPECT_FALSE(m.FileOut(dir.u("no/such/folder/p.jws"), 600));
  EXPECT_FALSE(m.FileOut(u"", 600));
  EXPECT_TRUE(jwwtest::ListDir(dir.path()).empty());
}

TEST(JwsFile, ExistingFileIsReplaced) {
  TempDir dir;
  TJwsData m;
  SamplePart(m);
  WriteAll(dir.file("p.jws"), {1, 2, 3});
  ASSERT_TRUE(m.FileOut(dir.u("p.jws"), 600));
  TJwsData r;
  EXPECT_TRUE(r.FileIn(dir.u("p.jws")));
  EXPECT_TRUE(jwwtest::ListDir(dir.path()) == std::vector<std::string>{"p.jws"});
}

TEST(JwsFile, Version350HasShortAttributes) {
  TempDir dir;
  TJwsData m;
  m.DataDefaultSet();
  ASSERT_TRUE(m.AddEntLine(0, 0, 0, 2, 1, 7, 0, 0, 0, 1, 1));
  ASSERT_TRUE(m.FileOut(dir.u("a.jws"), 350));
  ASSERT_TRUE(m.FileOut(dir.u("b.jws"), 351));
  const auto a = ReadAll(dir.file("a.jws"));
  const auto b = ReadAll(dir.file("b.jws"));
  // Count, class record, 13-byte attribute and four doubles, empty definition list.
  EXPECT_EQ(a.size(), kJwsHeaderSize + 2 + (6 + 8) + 13 + 32 + 2);
  // The file for version 350 has 452 + 2 + 14 + 13 + 32 + 2 = 515 bytes. Version 351 adds two for
  // the pen width of the single line, giving 517.
  EXPECT_EQ(b.size(), a.size() + 2);
  TJwsData r;
  ASSERT_TRUE(r.FileIn(dir.u("a.jws")));
  // A file without the field reads back as width 0, so the 7 given to AddEntLine is lost when
  // saving as version 350.
  EXPECT_EQ(r.EntLine[0].att.nPenWidth, 0);
  ASSERT_TRUE(r.FileIn(dir.u("b.jws")));
  EXPECT_EQ(r.EntLine[0].att.nPenWidth, 7);
}

TEST(JwsFile, Version700HasNoImageSection) {
  TempDir dir;
  TJwsData m;
  SamplePart(m);
  m.BindImageFolder = dir.u();
  m.BindImageExp = m.BindImageExr = true;
  WriteAll(dir.file("i.png"), {1, 2, 3});
  m.BindImage = {{u"i.png", 3, false}};
  m.BindImageN = 1;
  ASSERT_TRUE(m.AddEntMoji(0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 5, 0, 1, 1, 0, 0, u"", u"^@BM%temp%i.png,10,10"));
  ASSERT_TRUE(m.FileOut(dir.u("a.jws"), 600));
  ASSERT_TRUE(m.FileOut(dir.u("b.jws"), 700));
  auto a = ReadAll(dir.file("a.jws"));
  auto b = ReadAll(dir.file("b.jws"));
  // The version field has a fixed width, so equal sizes mean that the bound image's data was not
  // added for 700.
  ASSERT_EQ(a.size(), b.size());
  TJwsData r;
  ASSERT_TRUE(r.FileIn(dir.u("b.jws")));
  EXPECT_EQ(r.BindImageN, 0);
  EXPECT_EQ(DumpOf(r), DumpOf(m));
}

// ---- reading ----------------------------------------------------------------

TEST(JwsFile, ReadingSetsTheTextContext) {
  TempDir dir;
  TJwsData m;
  SamplePart(m);
  ASSERT_TRUE(m.FileOut(dir.u("p.jws"), 600));
  // Everything is given a value the full read must replace. The header and preview reads come
  // first, because once FileIn has run it could no longer be seen whether they had touched these
  // globals.
  qm::gMemo1 = u"m1";
  qm::gMemo2 = u"m2";
  qm::gZumenTitle = u"t";
  qm::gDrawTimeText = u"1 : 00";
  qm::gPrtScale = 50;
  qm::gZumenPath = u"old";
  TJwsData r;
  ASSERT_TRUE(r.FileHeaderIn(dir.u("p.jws")));
  ASSERT_TRUE(r.FilePrevIn(dir.u("p.jws"), 100));
  EXPECT_EQ(qm::gZumenPath, u"old");
  EXPECT_EQ(qm::gPrtScale, 50);
  ASSERT_TRUE(r.FileIn(dir.u("p.jws")));
  EXPECT_TRUE(qm::gMemo1.empty());
  EXPECT_TRUE(qm::gMemo2.empty());
  EXPECT_TRUE(qm::gZumenTitle.empty());
  EXPECT_TRUE(qm::gDrawTimeText.empty());
  EXPECT_EQ(qm::gPrtScale, 1.0);
  EXPECT_EQ(qm::gZumenPath, dir.u("p.jws"));
}

TEST(JwsFile, HeaderOnlyReadLoadsNoEntities) {
  TempDir dir;
  TJwsData m;
  SamplePart(m);
  ASSERT_TRUE(m.FileOut(dir.u("p.jws"), 600));
  TJwsData r;
  // The line added here must be gone after the header read, which empties the model even though it
  // loads no entities itself.
  ASSERT_TRUE(r.AddEntLine(0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1));
  ASSERT_TRUE(r.FileHeaderIn(dir.u("p.jws")));
  EXPECT_EQ(r.Enthd.jwID, u"JwsData");
  EXPECT_EQ(r.Enthd.dmy06, 0x7FFFFFFF);
  EXPECT_EQ(r.Enthd.n1, 0);
  EXPECT_EQ(r.EntLineN, 0);
  EXPECT_EQ(r.EntBlockTreeN, 0);
  EXPECT_TRUE(r.EntMoj.empty());
  ASSERT_EQ(r.EntLgrp.size(), 16u);
  // The header stores just a scale for each group. The state 2 is therefore the default, and the
  // group name stays empty.
  EXPECT_EQ(r.EntLgrp[7].anGLay, 2);
  EXPECT_TRUE(r.EntLgrp[7].aStrGLayName.empty());
}

TEST(JwsFile, PreviewStopsAfterItsAllowance) {
  TempDir dir;
  TJwsData m;
  SamplePart(m);
  ASSERT_TRUE(m.FileOut(dir.u("p.jws"), 600));
  TJwsData r;
  // With an allowance of 2 the line and the text are loaded, and the point and the definition list
  // are not. An allowance of 100 exceeds the four entities, so the second preview equals a full
  // read, block tree included.
  ASSERT_TRUE(r.FilePrevIn(dir.u("p.jws"), 2));
  EXPECT_EQ(r.EntLineN, 1);
  EXPECT_EQ(r.EntMojiN, 1);
  EXPECT_EQ(r.EntTenN, 0);
  EXPECT_EQ(r.EntBlockDefN, 0);
  ASSERT_TRUE(r.FilePrevIn(dir.u("p.jws"), 100));
  EXPECT_EQ(DumpOf(r), DumpOf(m));
  EXPECT_EQ(r.EntBlockTreeN, 1);
}

TEST(JwsFile, CutListKeepsWhatWasRead) {
  TempDir dir;
  TJwsData m;
  SamplePart(m);
  ASSERT_TRUE(m.FileOut(dir.u("p.jws"), 600));
  auto b = ReadAll(dir.file("p.jws"));
  // Ten bytes off the end fall in the definition list, which comes after the entity list. The four
  // top-level entities are already in by then, so n1 is 4 although FileIn reports failure.
  b.resize(b.size() - 10);
  WriteAll(dir.file("c.jws"), b);
  TJwsData r;
  EXPECT_TRUE(r.FileCheck(dir.u("c.jws")));
  EXPECT_FALSE(r.FileIn(dir.u("c.jws")));
  EXPECT_EQ(r.EntLineN, 1);
  EXPECT_EQ(r.Enthd.n1, 4);
}

TEST(JwsFile, RoundTripKeepsHeaderAndResetsFiller) {
  TempDir dir;
  TJwsData m;
  SamplePart(m);
  // A version 300 file, with a filler of its own.
  ASSERT_TRUE(m.FileOut(dir.u("p.jws"), 299));
  auto b = ReadAll(dir.file("p.jws"));
  // FileOut turns 300 into 351, so a version 300 file is made by patching one written as 299. 300
  // is 0x012C: 0x2C goes to byte 200 and 0x01 to byte 201.
  b[200] = 300 & 0xFF;
  b[201] = 300 >> 8;
  for (size_t i = 7; i < 200; ++i) b[i] = 'x';
  WriteAll(dir.file("p300.jws"), b);
  TJwsData r;
  ASSERT_TRUE(r.FileIn(dir.u("p300.jws")));
  ASSERT_EQ(r.Enthd.jwVer, 300);
  // Passing the model's own version 300 back still produces 351. The header values must pass
  // through unchanged, including extents that do not match the entities.
  ASSERT_TRUE(r.FileOut(dir.u("q.jws"), r.Enthd.jwVer));
  const auto q = ReadAll(dir.file("q.jws"));
  for (size_t i = 7; i < 200; ++i) ASSERT_EQ(q[i], 0x2E) << i;
  qm::ByteReader in(q);
  in.seek(200);
  EXPECT_EQ(in.i32(), 351);
  // Everything from the base point to the extents is as it came.
  EXPECT_TRUE(std::equal(q.begin() + 204, q.begin() + 452, b.begin() + 204));
  TJwsData s;
  ASSERT_TRUE(s.FileIn(dir.u("q.jws")));
  EXPECT_EQ(s.Enthd.dmy13, 3e10);
  EXPECT_EQ(s.Enthd.BasePoint_y, -3.25);
  EXPECT_EQ(s.EntLgrp[9].adScale, 10.5);
  EXPECT_EQ(DumpOf(s), DumpOf(r));
}

TEST(JwsFile, StringsLoseControlCharactersAndMayBeUtf16) {
  TempDir dir;
  TJwsData m;
  m.DataDefaultSet();
  // Q and the two Rs are place holders for the control characters. Replacing them in the file
  // keeps the text's stored length valid, which inserting bytes would not.
  ASSERT_TRUE(m.AddEntMoji(0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 5, 0, 1, 1, 0, 0, u"F", u"aQbRRc"));
  ASSERT_TRUE(m.FileOut(dir.u("p.jws"), 600));
  auto b = ReadAll(dir.file("p.jws"));
  // Put a tab and a line break into the stored text.
  const std::string s(b.begin(), b.end());
  const size_t at = s.find("aQbRRc");
  ASSERT_NE(at, std::string::npos);
  b[at + 1] = '\t';
  b[at + 3] = '\r';
  b[at + 4] = '\n';
  WriteAll(dir.file("c.jws"), b);
  TJwsData r;
  ASSERT_TRUE(r.FileIn(dir.u("c.jws")));
  EXPECT_EQ(r.EntMoji[0].str, u"abc");
  EXPECT_FALSE(r.MojiEncode);

  // The letter é has no code in the Japanese code page, so it comes back intact only if the text
  // was stored as UTF-16. MojiEncode tells which form the file just read had.
  m.SetFileOutOption(0x20);
  m.EntMoji[0].str = u"部品\u00e9";
  ASSERT_TRUE(m.FileOut(dir.u("u.jws"), 600));
  ASSERT_TRUE(r.FileIn(dir.u("u.jws")));
  EXPECT_TRUE(r.MojiEncode);
  EXPECT_EQ(r.EntMoji[0].str, u"部品\u00e9");
  // A value that is not accepted resets the option to 0; it does not leave the earlier 0x20 in
  // force.
  m.SetFileOutOption(64);
  EXPECT_EQ(m.FileOutOpt, 0);
}

TEST(JwsFile, SxfDimensionIsExpandedForOlderVersions) {
  TempDir dir;
  TJwsData m;
  m.DataDefaultSet();
  ASSERT_EQ(m.Enthd.jwVer, 600);
  ASSERT_TRUE(m.AddEntSunpo(0, 0, 0, 2, 1, 0, 0, 0, 0, 100, 0,    // dimension and its line
                            2, 1, 0, 0, 0, 40, 1, 60, 1, 3, 3, 0, 0,  // value text
                            u"", u"100",
                            1, 2, 1, 0, 0, 0, -5, 0, 2,               // extension line 1
                            1, 2, 1, 0, 0, 100, -5, 100, 2,           // extension line 2
                            1, 2, 1, 0, 0, 1.0,                       // end markers
                            1, 2, 1, 0, 0, 1.0,
                            1, 2, 0, 0, 0, 0, -5, 1.0,                // measured points
                            1, 2, 0, 0, 0, 100, -5, 1.0));
  ASSERT_EQ(m.EntSunpo[0].bSxfMode, 1);
  ASSERT_TRUE(m.FileOut(dir.u("o.jws"), 400));
  TJwsData r;
  ASSERT_TRUE(r.FileIn(dir.u("o.jws")));
  // The dimension is split into itself, its 2 extension lines and 4 points for the end markers and
  // measured points: 1 + 2 + 4 = 7. Version 420 keeps these inside the one dimension, hence the
  // count of 1 further down.
  EXPECT_EQ(r.Enthd.n1, 7);
  EXPECT_EQ(r.EntSunpoN, 1);
  EXPECT_EQ(r.EntLineN, 2);
  EXPECT_EQ(r.EntTenN, 4);
  ASSERT_TRUE(m.FileOut(dir.u("n.jws"), 420));
  ASSERT_TRUE(r.FileIn(dir.u("n.jws")));
  EXPECT_EQ(r.Enthd.n1, 1);
  EXPECT_EQ(r.EntSunpo[0].bSxfMode, 1);
}

// ---- a part made from a real drawing's entities -----------------------------

void CopyEntities(TJwwData& from, TJwsData& to) {
  // Copies each list together with its separate count, since the two must agree. Extents and the
  // block tree are not copied, so the caller has to run AddEntPost on the target afterwards.
  to.EntNo = from.EntNo;
  to.Enthd.n1 = from.Enthd.n1;
  to.EntLine = from.EntLine;
  to.EntLineN = from.EntLineN;
  to.EntEnko = from.EntEnko;
  to.EntEnkoN = from.EntEnkoN;
  to.EntTen = from.EntTen;
  to.EntTenN = from.EntTenN;
  to.EntMoji = from.EntMoji;
  to.EntMojiN = from.EntMojiN;
  to.EntSunpo = from.EntSunpo;
  to.EntSunpoN = from.EntSunpoN;
  to.EntSolid = from.EntSolid;
  to.EntSolidN = from.EntSolidN;
  to.EntBlock = from.EntBlock;
  to.EntBlockN = from.EntBlockN;
  to.EntBlockDef = from.EntBlockDef;
  to.EntBlockDefN = from.EntBlockDefN;
  to.Enthd.n2 = from.Enthd.n2;
}

// The parameter is the name of a fixture drawing.
class JwsFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(JwsFixture, PartFromDrawingEntitiesRoundTrips) {
  ASSERT_TRUE(qmfixture::Have(GetParam()));
  const std::string src = qmfixture::Path(GetParam());
  TJwwData jww;
  ASSERT_TRUE(jww.FileIn(qm::FromNative(src))) << src;
  ASSERT_GT(jww.Enthd.n1, 0);
  TempDir dir;
  for (int32_t ver : {351, 420, 600, 700}) {
    SCOPED_TRACE(ver);
    // The drawing through the drawing writer, as the reference.
    std::vector<uint8_t> jb;
    // The reference is written and read at the same version as the part. Whatever that version
    // drops or splits, such as pen widths or SXF dimensions, then changes both sides alike.
    ASSERT_TRUE(qm::JwwBuildDrawing(jww, ver, jb));
    TJwwData ref;
    ASSERT_TRUE(qm::JwwReadDrawing(ref, jb, u"ref.jww", -1));

    TJwsData part;
    part.DataDefaultSet();
    // DataDefaultSet has set 600, so the drawing's own version is put back before its entities are
    // copied in.
    part.Enthd.jwVer = jww.Enthd.jwVer;
    CopyEntities(jww, part);
    ASSERT_TRUE(part.AddEntPost());
    ASSERT_TRUE(part.FileOut(dir.u("p.jws"), ver));
    TJwsData back;
    ASSERT_TRUE(back.FileIn(dir.u("p.jws")));
    EXPECT_EQ(back.Enthd.jwVer, ver);
    EXPECT_EQ(back.EntBlockDefN, ref.EntBlockDefN);
    EXPECT_EQ(back.EntBlockTreeN, ref.EntBlockTreeN);
    EXPECT_EQ(back.Enthd.Mx1, part.Enthd.Mx1);
    EXPECT_EQ(back.Enthd.My2, part.Enthd.My2);
    EXPECT_EQ(DumpOf(back), DumpOf(ref));
    // Stable: writing what was read gives the same bytes.
    std::vector<uint8_t> first = ReadAll(dir.file("p.jws"));
    std::vector<uint8_t> again;
    // Built from the model that was read, not from the original part. Equal bytes mean a part can
    // be opened and saved again at its own version without drifting.
    ASSERT_TRUE(JwsBuildPart(back, ver, again));
    EXPECT_TRUE(first == again);
  }
}

// Three drawings, each taken through four versions, give twelve round trips.
INSTANTIATE_TEST_SUITE_P(Real, JwsFixture,
                         ::testing::Values("real-v700-blocks.jww", "real-v600-a.jww", "real-v700-copy-block.jww"));

}  // namespace
