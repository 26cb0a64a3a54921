// The bytes of every DXF export, pinned: built drawings of every entity
// kind, the benchmarks' drawings at a small size, the real fixture drawings,
// a JWS part, a JWC drawing and a JWK symbol, each read as the export tool
// reads it and written in the three versions, the three space modes and
// with each family of settings switched on.
//
// What would vary from run to run is fixed: the drawing's path names no
// file (so its dates read as 0), the export's moment and the source dates
// are given, and the scratch folder's name, which the image entries carry,
// is blanked before hashing. JWC and JWK texts hold no date codes, since
// their export takes the clock's moment.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "bench/BenchDrawings.h"
#include "core/JwsUnit.h"
#include "core/JwwUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "dxf/JwDxfExport.h"
#include "dxf/SaveUnit.h"
#include "formats/ExportSetup.h"
#include "formats/JwcUnit.h"
#include "formats/JwcUnitIO.h"
#include "formats/JwkUnit.h"
#include "formats/jwctype.h"
#include "tests/dxf/JwDxfDrawing.h"
#include "tests/dxf/JwDxfTestUtil.h"
#include "tests/pins/PinTable.h"
#include "tests/worker/DrawingBuilder.h"
#include "tests/worker/WorkerTestUtil.h"

namespace {

namespace fs = std::filesystem;

const pins::Table kDxfPins = {
#include "tests/pins/dxf_pins.inc"
};

constexpr TDateTime kNow = 46372.4375;     // 16 December 2026, 10:30
constexpr TDateTime kCreated = 45000.25;   // 16 March 2023, 06:00
constexpr TDateTime kWritten = 46000.5;    // 9 December 2025, 12:00

// The export settings at their start values, then one family switched on.
void StartSettings() {
  gDxfAppName.clear();
  gDxfPapX = gDxfPapY = 0;
  gDxfLayerNameType = 0;
  gDxfSpaceMode = 0;
  gDxfScaleGroup = 0;
  gDxfMaxGroup = 0;
  gDxfTenType = 0;
  gDxfTenRadius = 0;
  gDxfMojiExp1 = gDxfMojiExp2 = false;
  gDxfMojiStyle = 0;
  gDxfPolyJoin = false;
  gDxfGroupDim = false;
  gDxfFramePapX = gDxfFramePapY = 0;
}

struct Family {
  const char* name;
  void (*apply)();
};

const Family kFamilies[] = {
    {"base", [] {}},
    {"chain", [] { gDxfPolyJoin = true; }},
    {"groupdim", [] { gDxfGroupDim = true; }},
    {"expr1", [] { gDxfMojiExp1 = true; }},
    {"expr12", [] { gDxfMojiExp1 = gDxfMojiExp2 = true; }},
    {"ten1", [] { gDxfTenType = 1; gDxfTenRadius = 0.4; }},
    {"ten2", [] { gDxfTenType = 2; gDxfTenRadius = 0.4; }},
    {"ten4", [] { gDxfTenType = 4; gDxfTenRadius = 0.4; }},
    {"ten6", [] { gDxfTenType = 6; gDxfTenRadius = 0.4; }},
    {"layname1", [] { gDxfLayerNameType = 1; }},
    {"layname2", [] { gDxfLayerNameType = 2; }},
    {"style1", [] { gDxfMojiStyle = 1; }},
    {"style2", [] { gDxfMojiStyle = 2; }},
    {"paper", [] {
       gDxfAppName = u"PINS";
       gDxfPapX = 420;
       gDxfPapY = 297;
       gDxfFramePapX = 420;
       gDxfFramePapY = 297;
       gDxfScaleGroup = 1;
     }},
    {"all", [] {
       gDxfPolyJoin = gDxfGroupDim = gDxfMojiExp1 = gDxfMojiExp2 = true;
       gDxfTenType = 3;
       gDxfTenRadius = 0.25;
       gDxfLayerNameType = 2;
       gDxfMojiStyle = 2;
       gDxfPapX = 841;
       gDxfPapY = 594;
     }},
};

const std::pair<int32_t, const char*> kVersions[] = {
    {kDxfVerAC1009, "AC1009"}, {kDxfVerAC1015, "AC1015"}, {kDxfVerAC1021, "AC1021"}};

// A model read for export; Export writes it to a file and gives false when
// the export failed.
struct Loaded {
  TgraAttribute attr;
  std::unique_ptr<TJwwData> jww;
  std::unique_ptr<TJwsData> jws;
  std::unique_ptr<TJwcData> jwc;
  std::unique_ptr<TJwkData> jwk;

  bool Export(const std::u16string& out, int32_t ver) {
    if (jww || jws) {
      TJwDxfExport ex = jww ? TJwDxfExport(*jww) : TJwDxfExport(*jws);
      ex.now = kNow;
      ex.saveOptions.createDate = kCreated;
      ex.saveOptions.writeDate = kWritten;
      return ex.FileOutDXF(out, ver);
    }
    if (jwc) return jwc->FileOutDXF(out, ver);
    return jwk->FileOutDXF(out, ver);
  }
};

// ---- The drawings ----------------------------------------------------------

// Texts that are text-expression codes: paths, dates now and of the file,
// memo lines, scales.
void CodesDrawing(TJwwData& d) {
  d.DataInit();
  d.DataDefaultSet();
  d.Enthd.strMemo = u"first memo line\r\nsecond";
  d.AddEntPre();
  const char16_t* codes[] = {u"$f", u"&f", u"%f5", u"=F", u"_F", u"=f", u"$j", u"%J", u"_J", u"%y",
                             u"&y", u"=y", u"$Y", u"&m", u"%m", u"_m", u"%H", u"$M", u"%%memo", u"%%"};
  double y = 0;
  for (const char16_t* c : codes) {
    d.AddEntMoji(0, 0, 1, 2, 1, 1, 0, 2, 0, y, 3, 3, 0, 0, u"ＭＳ ゴシック", c);
    y -= 5;
  }
  d.AddEntLine(0, 1, 0, 2, 1, 1, 0, 0, 0, 100, 0);
  d.AddEntTen(0, 0, 0, 2, 1, 1, 0, 50, 50, 0, 1);
  d.AddEntPost();
}

void EveryKind(TJwwData& d) {
  d.DataInit();
  d.DataDefaultSet();
  ASSERT_TRUE(jwdxftest::BuildDrawing(d, 3, u"pin-image.bmp"));
}

// A JWC drawing of every kind: lines of the chain flags, circles, arcs and
// ellipses, texts of several types (one vertical), points and virtual
// points, a hidden layer, a group of another scale and an image.
void JwcDrawing(TJwcData& d) {
  d.DataDefaultSet();
  d.Enthd.psize = 3;
  d.Enthd.dataUnit = jwcio::JwcDataUnit(3, d.Enthd.drawWidth);
  d.Enthd.comment1 = u"図面";
  d.Enthd.comment2 = u"pins";
  d.EntLay[5].dispF = 0;
  d.EntLgrp[2].scale = 50;
  d.EntLgrp[2].name = u"詳細";
  d.EntLay[2 * 16 + 1].name = u"壁";
  d.AddEntPre();
  d.AddEntLine(0, 0, 1, 1, 0, 20, 50, 200, 50);
  d.AddEntLine(0, 1, 2, 3, 0, 20, 80, 200, 80);
  d.AddEntLine(0, 2, 5, 6, 0, 20, 110, 200, 110);
  d.AddEntLine(0, 5, 1, 1, 0, 20, 140, 200, 140);
  d.AddEntLine(2, 1, 3, 2, 0x004, 0, 0, 10, 0);
  d.AddEntLine(2, 1, 3, 2, 0x00C, 10, 0, 10, 10);
  d.AddEntLine(2, 1, 3, 9, 0, 10, 10, 30, 10);
  d.AddEntArc(0, 0, 3, 1, 0, 300, 200, 40, 1, 0, 0, 0);
  d.AddEntArc(0, 0, 4, 1, 0, 300, 80, 40, 0.5, 0, 360, 0);
  d.AddEntArc(0, 0, 6, 1, 0, 380, 260, 20, 1, 0, 90, 0);
  d.AddEntArc(2, 3, 5, 1, 0, 50, 50, 20, 0.5, 10, 200, 15);
  d.AddEntMoji(0, 0, 2, 0, 30, 200, 60, 200, u"AAAA");
  d.AddEntMoji(0, 0, 8, 0, 30, 230, 90, 230, u"日本語の文字");
  d.AddEntMoji(0, 0, 5, 4, 150, 260, 150, 200, u"縦書");
  d.AddEntMoji(2, 1, 4, 0x004, 0, 90, 0, 120, u"縦");
  d.AddEntMoji(0, 1, 1, 0, 200, 0, 201, 0, u"^@BMpin-image.bmp,20,0,0,0,1,10");
  d.AddEntTen(0, 0, 4, 0, 100, 170);
  d.AddEntTen(2, 0, 2, 0, 5, 5);
  d.AddEntVten(0, 0, 200, 170);
  d.AddEntPost();
}

void JwkSymbol(TJwkData& d) {
  d.DataDefaultSet();
  d.Enthd.scale = 10;
  d.AddEntPre();
  d.AddEntLine(0, 0, 1, 1, 0, 100, 100, 900, 100);
  d.AddEntLine(0, 1, 2, 3, 0, 100, 150, 900, 150);
  d.AddEntArc(0, 0, 3, 1, 0, 500, 500, 200, 1, 0, 0, 0);
  d.AddEntArc(1, 2, 3, 2, 0, 5, 5, 4, 1, 0, 90, 0);
  d.AddEntArc(0, 0, 3, 1, 0, 300, 300, 100, 0.5, 20, 300, 30);
  d.AddEntMoji(0, 0, 5, 0, 100, 800, 400, 800, u"AB");
  d.AddEntMoji(0, 0, 1, 0, 0, 10, 10, 10, u"記号");
  d.AddEntTen(0, 0, 4, 0, 800, 800);
  d.AddEntTen(15, 15, 2, 0, 1, 1);
  d.AddEntPost();
}

struct Source {
  const char* name;
  // Writes the drawing as file `at` (or names the fixture); the loader reads it.
  std::function<void(const std::string& at)> write;
  const char* ext;
};

std::string Fixture(const char* name) { return std::string(QM_FIXTURE_DIR) + "/jww/" + name; }

template <class Build>
std::function<void(const std::string&)> WriteJww(Build build) {
  return [build](const std::string& at) {
    TJwwData d;
    build(d);
    ASSERT_TRUE(d.FileOut(qm::FromNative(at), 700)) << at;
  };
}

std::function<void(const std::string&)> CopyFixture(const char* name) {
  return [name](const std::string& at) { wt::WriteBytes(at, wt::ReadBytes(Fixture(name))); };
}

const Source kSources[] = {
    {"every", WriteJww(EveryKind), "jww"},
    {"codes", WriteJww(CodesDrawing), "jww"},
    {"plan", WriteJww([](TJwwData& d) { benchdraw::Plan(d, 6); }), "jww"},
    {"large", WriteJww([](TJwwData& d) { benchdraw::Large(d, 140); }), "jww"},
    {"nested", WriteJww([](TJwwData& d) { benchdraw::Nested(d, 2, 4, 12); }), "jww"},
    {"mixed", WriteJww([](TJwwData& d) { wt::BuildMixedDrawing(d, 700); }), "jww"},
    {"real-v600-a", CopyFixture("real-v600-a.jww"), "jww"},
    {"real-v600-b", CopyFixture("real-v600-b.jww"), "jww"},
    {"real-v700-blocks", CopyFixture("real-v700-blocks.jww"), "jww"},
    {"real-v700-copy-block", CopyFixture("real-v700-copy-block.jww"), "jww"},
    {"part",
     [](const std::string& at) {
       TJwsData s;
       s.DataInit();
       s.DataDefaultSet();
       ASSERT_TRUE(jwdxftest::BuildDrawing(s, 2));
       ASSERT_TRUE(s.FileOut(qm::FromNative(at), 700));
     },
     "jws"},
    {"jwc",
     [](const std::string& at) {
       TJwcData c;
       JwcDrawing(c);
       ASSERT_TRUE(c.FileOut(qm::FromNative(at)));
     },
     "jwc"},
    {"jwk",
     [](const std::string& at) {
       TJwkData k;
       JwkSymbol(k);
       ASSERT_TRUE(k.FileOut(qm::FromNative(at)));
     },
     "jwk"},
};

bool Read(Loaded& m, const std::string& ext, const std::u16string& file) {
  if (ext == "jww") return qm::ReadForExport(*(m.jww = std::make_unique<TJwwData>()), file, m.attr);
  if (ext == "jws") return qm::ReadForExport(*(m.jws = std::make_unique<TJwsData>()), file, m.attr);
  if (ext == "jwc") return qm::ReadForExport(*(m.jwc = std::make_unique<TJwcData>()), file, m.attr);
  return qm::ReadForExport(*(m.jwk = std::make_unique<TJwkData>()), file, m.attr);
}

class DxfPins : public ::testing::Test {
 protected:
  void SetUp() override {
    JwwTypeInit();
    qm::ResetUnitVal();
  }
  void TearDown() override {
    FreeDxfModel();
    qm::ResetUnitVal();
  }
};

TEST_F(DxfPins, EveryDrawingInEveryVersionSpaceModeAndSettingFamily) {
  wt::TempDir dir;
  const std::string root = dir.str();
  jwdxftest::WriteBmp(dir.path() / "pin-image.bmp", 6, 4);
  pins::Checker pins(kDxfPins);
  for (const Source& s : kSources) {
    SCOPED_TRACE(s.name);
    const std::string src = dir.str(std::string("src.") + s.ext);
    s.write(src);
    Loaded m;
    qm::ResetUnitVal();
    ASSERT_TRUE(Read(m, s.ext, qm::FromNative(src)));
    fs::remove(src);
    // A path with no file behind it: the drawing's dates read as 0, while
    // its folder still holds the image.
    gZumenPath = dir.u16(std::string("drawing.") + s.ext);
    for (const Family& f : kFamilies) {
      for (int32_t space : {0, 1, 2}) {
        for (const auto& [ver, vname] : kVersions) {
          StartSettings();
          f.apply();
          gDxfSpaceMode = space;
          const fs::path out = dir.path() / "out" / "export.dxf";
          fs::create_directories(out.parent_path());
          const std::string name = std::string(s.name) + "/" + f.name + "/s" + std::to_string(space) + "/" + vname;
          ASSERT_TRUE(m.Export(qm::FromNative(out.string()), ver)) << name;
          const std::string bytes = wt::ReadBytes(out.string());
          fs::remove_all(out.parent_path());
          pins.Check(name, pins::Hash(pins::ReplaceAll(bytes, root, "@DIR@")));
        }
      }
    }
  }
}

}  // namespace
