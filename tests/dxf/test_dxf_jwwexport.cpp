// JWW and JWS export end to end: the walk over the main list and the used
// definitions, cycles and repeated numbers among definitions, the drawing
// left as found, repeatable output, and whole files read back by the DXF
// readers for built and real drawings in every version and space mode.
#include <algorithm>
#include <filesystem>
#include <map>

#include "core/JwwArchive.h"
#include "tests/core/test_jwwbuild_util.h"
#include "tests/dxf/DxfTestModel.h"
#include "tests/dxf/JwDxfDrawing.h"
#include "tests/dxf/JwDxfTestUtil.h"

namespace {

using jwdxftest::JwDxfTest;
namespace fs = std::filesystem;
using dxftest::ScratchDir;

// The whole drawing as text: the written file's bytes and every slot.
std::vector<std::string> Snapshot(TJwwData& d, const fs::path& scratch) {
  const fs::path p = scratch / "snapshot.jww";
  std::error_code ec;
  fs::remove(p, ec);
  std::vector<std::string> out = buildtest::Dump(d, d.Enthd.n1);
  EXPECT_TRUE(d.FileOut(qm::U16(p.string()), 700));
  out.push_back(dxftest::ReadAll(p));
  out.push_back(std::to_string(d.gaN) + " groups; tree " + std::to_string(d.EntBlockTreeN));
  return out;
}

// Entities per (block, type) as ezdxf reads them.
std::map<std::string, int> EzCounts(const dxftest::EzdxfReport& r) {
  std::map<std::string, int> c;
  for (const std::string& e : r.All("entity")) ++c[e];
  return c;
}

// The file as written, and the reader's report on it.
void ExpectReadable(const fs::path& file, const dxftest::EzdxfReport& r) {
  const std::string bytes = dxftest::ReadAll(file);
  ASSERT_FALSE(bytes.empty()) << file;
  EXPECT_EQ(dxftest::StructureProblems(bytes), std::vector<std::string>{}) << file;
  EXPECT_EQ(r.exitCode, 0) << file;
  EXPECT_EQ(r.All("recover_error"), std::vector<std::string>{}) << file;
  EXPECT_EQ(r.All("audit_error"), std::vector<std::string>{}) << file;
  EXPECT_EQ(r.All("fatal"), std::vector<std::string>{}) << file;
}
void ExpectReadable(const fs::path& file) { ExpectReadable(file, dxftest::RunEzdxf(file)); }

// ---- The walk -------------------------------------------------------------

TEST_F(JwDxfTest, ImagesFirstThenEverySlotOnceAndOnlyUsedDefinitions) {
  ScratchDir dir;
  jwdxftest::WriteBmp(dir / "i.bmp", 2, 2);
  const std::u16string img = qm::U16((dir / "i.bmp").string());
  jww.AddEntLine(0, 0, 0, 2, 1, 1, 0, 0, 0, 1, 1);
  jww.AddEntMoji(0, 0, 0, 2, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, u"", u"^@BM" + img + u",10");
  jww.AddEntTen(0, 0, 0, 2, 1, 1, 0, 3, 3, 0, 1);
  ASSERT_TRUE(jww.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"Used@@SfigorgFlag@@1"));
  ASSERT_TRUE(jww.AddBlkLine(0, 0, 0, 0, 2, 1, 1, 0, 0, 0, 1, 1));
  ASSERT_TRUE(jww.AddBlkMoji(0, 0, 0, 0, 2, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, u"", u"^@BM" + img + u",5"));
  ASSERT_TRUE(jww.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"Unused"));
  ASSERT_TRUE(jww.AddBlkLine(1, 0, 0, 0, 2, 1, 1, 0, 0, 0, 1, 1));
  ASSERT_TRUE(jww.AddEntBlock(0, 0, 0, 2, 1, 1, 0, 0, 5, 5, 1, 1, 0));
  jww.AddEntPost();
  Export();
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{kDxfEntImage, kDxfEntLine, kDxfEntTen, kDxfEntBlock}));
  ASSERT_EQ(m->GetBlockIdx(u"Unused"), -1);
  const int32_t b = m->GetBlockIdx(u"Used");
  ASSERT_GE(b, 0);
  const TDXF_BlockDef& d = m->deBlockDef[static_cast<size_t>(b)];
  ASSERT_EQ(d.dmNoN, 2);
  EXPECT_EQ(d.dmNo[0].tp, kDxfEntImage);
  EXPECT_EQ(d.dmNo[1].tp, kDxfEntLine);
  EXPECT_EQ(m->deFListN, 1);  // one file, one copy
}

TEST_F(JwDxfTest, DefinitionNamedOnlyByTheMarkerIsNoname) {
  ASSERT_TRUE(jww.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"@@SfigorgFlag@@1"));
  ASSERT_TRUE(jww.AddBlkLine(0, 0, 0, 0, 2, 1, 1, 0, 0, 0, 1, 1));
  ASSERT_TRUE(jww.AddEntBlock(0, 0, 0, 2, 1, 1, 0, 0, 5, 5, 1, 1, 0));
  jww.AddEntPost();
  Export();
  EXPECT_GE(m->GetBlockIdx(u"NONAME"), 0);
}

// Inserts that would make a block contain itself are left out, so the DXF
// blocks form no cycle.
TEST_F(JwDxfTest, CycleClosingInsertsAreLeftOut) {
  ASSERT_TRUE(jww.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"A"));
  ASSERT_TRUE(jww.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"B"));
  ASSERT_TRUE(jww.AddBlkLine(0, 0, 0, 0, 2, 1, 1, 0, 0, 0, 1, 1));
  ASSERT_TRUE(jww.AddBlkLine(1, 0, 0, 0, 2, 1, 1, 0, 0, 0, 2, 2));
  ASSERT_TRUE(jww.AddBlkBlock(0, 0, 0, 0, 2, 1, 1, 0, 1, 1, 1, 1, 1, 0));  // A holds B
  ASSERT_TRUE(jww.AddEntBlock(0, 0, 0, 2, 1, 1, 0, 0, 5, 5, 1, 1, 0));
  jww.AddEntPost();
  // B holds A and A holds itself: what the builders refuse, a file may hold.
  for (int d : {1, 0}) {
    TEntJwwBlockDef& D = jww.EntBlockDef[static_cast<size_t>(d)];
    TEntJwwBlock ins;
    ins.dBairitsuX = ins.dBairitsuY = 1;
    ins.nNumber = jww.EntBlockDef[0].nNumber;
    D.mBlock.resize(static_cast<size_t>(D.mBlockN));
    D.mBlock.push_back(ins);
    D.mNo.resize(static_cast<size_t>(D.N));
    D.mNo.push_back({7, D.mBlockN});
    ++D.mBlockN;
    ++D.N;
  }
  jww.MakeBlockTree();
  ScratchDir dir;
  const fs::path out = dir / "cycle.dxf";
  for (int sm : {0, 1}) {
    gDxfSpaceMode = sm;
    Export();
    const int32_t a = m->GetBlockIdx(u"A"), b = m->GetBlockIdx(u"B");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    auto inserts = [&](int32_t k) {
      std::vector<int32_t> v;
      for (const TDXF_Block& i : m->deBlockDef[static_cast<size_t>(k)].dmBlock) v.push_back(i.bln);
      return v;
    };
    EXPECT_EQ(inserts(a), std::vector<int32_t>{b});
    EXPECT_EQ(inserts(b), std::vector<int32_t>{});
    EXPECT_EQ(m->deBlockDef[static_cast<size_t>(a)].dmLineN, 1);
    EXPECT_EQ(m->deBlockDef[static_cast<size_t>(b)].dmLineN, 1);
    FreeDxfModel();
    ASSERT_TRUE(jww.FileOutDXF(qm::U16(out.string()), kDxfVerAC1015));
    ExpectReadable(out);
  }
}

TEST_F(JwDxfTest, DefinitionsOfOneNumberStayTwoBlocks) {
  ASSERT_TRUE(jww.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"First"));
  ASSERT_TRUE(jww.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"Second"));
  ASSERT_TRUE(jww.AddBlkLine(0, 0, 0, 0, 2, 1, 1, 0, 0, 0, 1, 1));
  ASSERT_TRUE(jww.AddBlkTen(1, 0, 0, 0, 2, 1, 1, 0, 3, 3, 0, 1));
  ASSERT_TRUE(jww.AddEntBlock(0, 0, 0, 2, 1, 1, 0, 0, 5, 5, 1, 1, 0));
  jww.AddEntPost();
  jww.EntBlockDef[1].nNumber = jww.EntBlockDef[0].nNumber;  // as a damaged file may hold them
  jww.EntBlockDef[1].ref_flag = true;
  Export();
  const int32_t f = m->GetBlockIdx(u"First"), s = m->GetBlockIdx(u"Second");
  ASSERT_GE(f, 0);
  ASSERT_GE(s, 0);
  EXPECT_EQ(m->deBlockDef[static_cast<size_t>(f)].dmLineN, 1);
  EXPECT_EQ(m->deBlockDef[static_cast<size_t>(f)].dmTenN, 0);
  EXPECT_EQ(m->deBlockDef[static_cast<size_t>(s)].dmLineN, 0);
  EXPECT_EQ(m->deBlockDef[static_cast<size_t>(s)].dmTenN, 1);
  ASSERT_EQ(m->deBlockN, 1);
  EXPECT_EQ(m->deBlock[0].bln, f);  // an insert names the first of the number
}

TEST_F(JwDxfTest, CountsFromTheHeaderAreBoundedByTheArrays) {
  jww.AddEntLine(0, 0, 0, 2, 1, 1, 0, 0, 0, 1, 1);
  jww.AddEntPost();
  jww.Enthd.n1 = 1000000;  // more slots than the list holds
  jww.Enthd.n2 = 50;       // more definitions than there are
  jww.EntNo.resize(1);
  jww.EntNo.push_back({1, 99});  // a slot that names no line
  jww.EntNo.push_back({5, 0});   // nor a dimension
  jww.Enthd.n1 = 3;
  ScratchDir dir;
  EXPECT_TRUE(jww.FileOutDXF(qm::U16((dir / "b.dxf").string()), kDxfVerAC1015));
  Export();
  EXPECT_EQ(m->deLineN, 1);
}

// ---- Left as found, repeatable ---------------------------------------------

TEST_F(JwDxfTest, DrawingUnchangedAndOutputRepeatable) {
  ScratchDir dir;
  const std::u16string src = qm::U16((dir / "src.jww").string());
  ASSERT_TRUE(jwdxftest::BuildDrawing(jww, 3));
  ASSERT_TRUE(jww.FileOut(src, 700));
  gZumenPath = src;
  const std::vector<std::string> before = Snapshot(jww, dir.path());
  for (int sm : {0, 1, 2}) {
    for (bool extras : {false, true}) {
      gDxfSpaceMode = sm;
      gDxfPolyJoin = gDxfGroupDim = extras;
      gDxfPapX = 420;
      gDxfPapY = 297;
      for (int ver : dxftest::kVersions) {
        SCOPED_TRACE("mode " + std::to_string(sm) + " version " + std::to_string(ver));
        const fs::path a = dir / "a.dxf", b = dir / "b.dxf";
        fs::remove(a);
        fs::remove(b);
        ASSERT_TRUE(jww.FileOutDXF(qm::U16(a.string()), ver));
        ASSERT_TRUE(jww.FileOutDXF(qm::U16(b.string()), ver));
        EXPECT_EQ(DxfModel, nullptr);
        EXPECT_EQ(dxftest::ReadAll(a), dxftest::ReadAll(b));
      }
    }
  }
  EXPECT_EQ(Snapshot(jww, dir.path()), before);
}

// ---- End to end -------------------------------------------------------------

TEST_F(JwDxfTest, BuiltDrawingsInEveryVersionAndSpaceMode) {
  ScratchDir dir;
  jwdxftest::WriteBmp(dir / "pic.bmp", 4, 4);
  ASSERT_TRUE(jwdxftest::BuildDrawing(jww, 4, qm::U16((dir / "pic.bmp").string())));
  ASSERT_TRUE(jwdxftest::BuildDrawing(jws, 2));
  gDxfPapX = 420;
  gDxfPapY = 297;
  auto outFile = [&](bool part, int sm, int ver) {
    return dir / ("out" + std::to_string(part) + std::to_string(sm) + std::to_string(ver) + ".dxf");
  };
  // Every file first, so that the reader reads them all in one run.
  std::vector<fs::path> files;
  for (bool part : {false, true})
    for (int sm : {0, 1, 2})
      for (int ver : dxftest::kVersions) {
        gDxfSpaceMode = sm;
        files.push_back(outFile(part, sm, ver));
        const std::u16string out = qm::U16(files.back().string());
        ASSERT_TRUE(part ? jws.FileOutDXF(out, ver) : jww.FileOutDXF(out, ver)) << files.back();
      }
  const std::vector<dxftest::EzdxfReport> reports = dxftest::RunEzdxfEach(files);
  size_t next = 0;
  for (bool part : {false, true}) {
    for (int sm : {0, 1, 2}) {
      for (int ver : dxftest::kVersions) {
        SCOPED_TRACE(std::string(part ? "part" : "drawing") + " mode " + std::to_string(sm) + " version " +
                     std::to_string(ver));
        gDxfSpaceMode = sm;
        const fs::path out = outFile(part, sm, ver);
        const dxftest::EzdxfReport& rep = reports[next++];
        ExpectReadable(out, rep);
        // What the export put into the model, against what the reader finds.
        Export(part, ver);
        const std::map<std::string, int> ez = EzCounts(rep);
        int lines = 0, inserts = 0, texts = 0;
        for (const auto& [k, n] : ez) {
          if (k.ends_with("\tLINE")) lines += n;
          if (k.ends_with("\tINSERT")) inserts += n;
          if (k.ends_with("\tTEXT")) texts += n;
        }
        int modelLines = m->deLineN, modelInserts = m->deBlockN, modelTexts = m->deMojiN;
        // Markers are written as inserts of their blocks.
        auto markers = [](const std::vector<TDXF_Ten>& v) {
          return static_cast<int>(std::count_if(v.begin(), v.end(), [](const TDXF_Ten& t) { return t.cod != 0; }));
        };
        modelInserts += markers(m->deTen);
        for (int32_t b = 0; b < m->deBlockDefN; ++b) {
          const TDXF_BlockDef& d = m->deBlockDef[static_cast<size_t>(b)];
          modelLines += d.dmLineN;
          modelInserts += d.dmBlockN + markers(d.dmTen);
          modelTexts += d.dmMojiN;
        }
        if (ver != kDxfVerAC1009 || sm == 0) {
          EXPECT_EQ(lines, modelLines);
          EXPECT_EQ(inserts, modelInserts);
          // A vertical text is written one character a record.
          EXPECT_GE(texts, modelTexts);
        }
        // Per kind against the drawing: in model space, every line and dimension line.
        if (sm == 0) {
          TJwwEntStore& s = part ? static_cast<TJwwEntStore&>(jws) : jww;
          EXPECT_EQ(m->deBlockN, s.EntBlockN);
          EXPECT_EQ(m->deTenN, s.EntTenN);
          EXPECT_EQ(m->deLineN, s.EntLineN + s.EntSunpoN);
        }
        if (!part) {
          EXPECT_EQ(m->deImagN, 1);
        }
        if (!part && ver != kDxfVerAC1009) {  // AC1009 has no images
          // The image's definition names its copy beside the file, never the source.
          const std::vector<std::string> images = rep.All("image");
          ASSERT_EQ(images.size(), 1u);
          EXPECT_NE(images[0], (dir / "pic.bmp").string());
          EXPECT_TRUE(fs::exists(dir / fs::path(images[0]).filename())) << images[0];
        }
      }
    }
  }
}

TEST_F(JwDxfTest, RealDrawingsInEveryVersion) {
  ScratchDir dir;
  for (const auto& f : fs::directory_iterator(fs::path(QM_FIXTURE_DIR) / "jww")) {
    if (f.path().extension() != ".jww") continue;
    TJwwData d;
    ASSERT_TRUE(d.FileIn(qm::U16(f.path().string()))) << f.path();
    d.GetMinMaxZahyo();
    const std::vector<std::string> before = Snapshot(d, dir.path());
    for (int ver : dxftest::kVersions) {
      SCOPED_TRACE(f.path().filename().string() + " version " + std::to_string(ver));
      const fs::path out = dir / (f.path().stem().string() + std::to_string(ver) + ".dxf");
      ASSERT_TRUE(d.FileOutDXF(qm::U16(out.string()), ver));
      ExpectReadable(out);
      // Every insert of the main list reaches the file.
      TJwDxfExport e(d);
      e.BeginExport(ver);
      e.DxfAddEntities(qm::U16(out.string()));
      int inserts = 0;
      for (int32_t k = 0; k < d.Enthd.n1; ++k)
        if (d.EntNo[static_cast<size_t>(k)].EntType == kJwwEntBlock) ++inserts;
      EXPECT_EQ(DxfModel->deBlockN, inserts);
      FreeDxfModel();
    }
    EXPECT_EQ(Snapshot(d, dir.path()), before);
  }
}

// A drawing's texts with characters outside code page 932, in the drawing's
// list and in a block, read back as they are from AC1021, from AC1015 but for
// the character beyond the BMP (the code page's "?" there) and with the code
// page's "?" from AC1009; the block's name is whole in AC1021.
TEST_F(JwDxfTest, TextsOutsideCodePage932ReadBackAsTheyAre) {
  ScratchDir dir;
  const std::u16string text = u"é𠮷～〜−①ｱ";
  jww.AddEntMoji(0, 0, 0, 2, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, u"", text);
  ASSERT_TRUE(jww.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"部品é"));
  ASSERT_TRUE(jww.AddBlkMoji(0, 0, 0, 0, 2, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, u"", u"B" + text));
  ASSERT_TRUE(jww.AddEntBlock(0, 0, 0, 2, 1, 1, 0, 0, 5, 5, 1, 1, 0));
  jww.AddEntPost();
  for (int ver : dxftest::kVersions) {
    SCOPED_TRACE("version " + std::to_string(ver));
    const fs::path out = dir / ("chars" + std::to_string(ver) + ".dxf");
    ASSERT_TRUE(jww.FileOutDXF(qm::U16(out.string()), ver));
    const dxftest::EzdxfReport r = dxftest::RunEzdxf(out);
    ExpectReadable(out, r);
    const std::vector<std::string> texts = r.All("text");
    auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    const std::string want = ver == kDxfVerAC1009 ? "??～??①ｱ" : ver == kDxfVerAC1015 ? "é?～〜−①ｱ" : qm::U8(text);
    EXPECT_TRUE(has(want));
    EXPECT_TRUE(has("B" + want));
    const std::map<std::string, int> ez = EzCounts(r);
    const std::string block = ver == kDxfVerAC1021 ? "部品é" : "部品_";
    EXPECT_EQ(ez.count(block + "\tTEXT"), 1u);
  }
}

// A drawing's ellipse of radius 0 reaches the reader as a circle of radius 0
// in AC1015 and AC1021, where an ELLIPSE with a zero axis would be dropped,
// and as its POLYLINE in AC1009; an arc of radius 0 stays an ARC.
TEST_F(JwDxfTest, ZeroRadiusEllipseIsNotDropped) {
  ScratchDir dir;
  jww.AddEntArc(0, 0, 0, 2, 1, 1, 0, 10, 10, 0, 0.5, 0, 360, 0);
  jww.AddEntArc(0, 0, 0, 2, 1, 1, 0, 10, 10, 1e-14, 0.5, 30, 90, 0);
  jww.AddEntArc(0, 0, 0, 2, 1, 1, 0, 10, 10, 0, 1, 30, 90, 0);
  jww.AddEntPost();
  for (int ver : dxftest::kVersions) {
    SCOPED_TRACE("version " + std::to_string(ver));
    const fs::path out = dir / ("zero" + std::to_string(ver) + ".dxf");
    ASSERT_TRUE(jww.FileOutDXF(qm::U16(out.string()), ver));
    const dxftest::EzdxfReport r = dxftest::RunEzdxf(out);
    ExpectReadable(out, r);
    for (const std::string& f : r.All("recover_fix")) EXPECT_EQ(f.find("ELLIPSE"), std::string::npos) << f;
    EXPECT_EQ(r.All("audit_fix"), std::vector<std::string>{});
    const std::map<std::string, int> ez = EzCounts(r);
    auto count = [&](const std::string& k) { return ez.count(k) ? ez.at(k) : 0; };
    EXPECT_EQ(count("*Model_Space\tCIRCLE"), ver == kDxfVerAC1009 ? 0 : 2);
    EXPECT_EQ(count("*Model_Space\tPOLYLINE"), ver == kDxfVerAC1009 ? 2 : 0);
    EXPECT_EQ(count("*Model_Space\tARC"), 1);
  }
}

}  // namespace

namespace {

// The developer tool takes drawings and parts too.
TEST_F(JwDxfTest, ExportToolTakesDrawingsAndParts) {
  ScratchDir dir;
  const fs::path part = dir / "p.jws";
  ASSERT_TRUE(jwdxftest::BuildDrawing(jws, 2));
  ASSERT_TRUE(jws.FileOut(qm::U16(part.string()), 700));
  const fs::path notDrawing = dir / "x.txt";
  dxftest::WriteAll(notDrawing, "hello");
  const struct {
    fs::path in;
    int status;
  } kCases[] = {
      {fs::path(QM_FIXTURE_DIR) / "jww" / "real-v700-blocks.jww", 0},
      {part, 0},
      {notDrawing, 1},
  };
  for (const auto& c : kCases) {
    const fs::path out = dir / (c.in.stem().string() + ".dxf");
    const std::string cmd = std::string(QM_DXFEXPORT) + " '" + c.in.string() + "' '" + out.string() + "' AC1021 2>/dev/null";
    const int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st)) << c.in;
    EXPECT_EQ(WEXITSTATUS(st), c.status) << c.in;
    if (c.status == 0) ExpectReadable(out);
    else EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace

namespace {

// Variable texts read the memo lines and group scales the driver hands over.
TEST_F(JwDxfTest, TextExpressionsUseTheDrawingsMemoAndScales) {
  jww.Enthd.strMemo = u"最初の行\r\n二行目";
  jww.EntLgrp[2].adScale = 50;
  for (const char16_t* t : {u"%m1", u"%m2", u"%ss"})
    ASSERT_TRUE(jww.AddEntMoji(0, 2, 0, 2, 0, 1, 0, 1, 0, 0, 2, 2, 0, 0, u"", t));
  jww.AddEntPost();
  gDxfMojiExp1 = true;
  Export();
  ASSERT_EQ(m->deMojiN, 3);
  EXPECT_EQ(U8(m->deMoji[0].st), "最初の行");
  EXPECT_EQ(U8(m->deMoji[1].st), "二行目");
  EXPECT_EQ(U8(m->deMoji[2].st), "50");
  gDxfMojiExp1 = false;
  Export();
  EXPECT_EQ(U8(m->deMoji[0].st), "%m1");
}

// Chaining takes grouped lines and circular arcs only.
TEST_F(JwDxfTest, PolylineChainingTakesOnlyGroupedLinesAndCircularArcs) {
  jww.AddEntLine(5, 0, 0, 2, 1, 1, 0, 0, 0, 10, 0);
  jww.AddEntLine(5, 0, 0, 2, 1, 1, 0, 10, 0, 10, 10);
  jww.AddEntArc(5, 0, 0, 2, 1, 1, 0, 10, 15, 5, 1, 270, 180, 0);     // joins at (10, 10)
  jww.AddEntLine(0, 0, 0, 2, 1, 1, 0, 10, 20, 0, 20);                 // group 0: on its own
  jww.AddEntArc(5, 0, 0, 2, 1, 1, 0, 50, 50, 5, 0.5, 0, 90, 0);       // flattened: on its own
  jww.AddEntArc(5, 0, 0, 2, 1, 1, 0, 80, 50, 5, 1, 0, 360, 0);        // full circle: on its own
  jww.AddEntPost();
  gDxfPolyJoin = true;
  Export();
  ASSERT_EQ(m->dePLinN, 1);
  EXPECT_EQ(m->dePLin[0].vn, 4);
  EXPECT_EQ(m->deLineN, 1);
  EXPECT_EQ(m->deElliN, 1);
  EXPECT_EQ(m->deCircN, 1);
  gDxfPolyJoin = false;
  Export();
  EXPECT_EQ(m->dePLinN, 0);
  EXPECT_EQ(m->deLineN, 3);
}

}  // namespace
