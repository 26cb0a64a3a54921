// The bytes of every DXF export, pinned: built drawings of every entity
// kind, the benchmarks' drawings at a small size, the real fixture drawings,
// a JWS part, a JWC drawing, a JWK symbol and a drawing on which every
// setting shows, each read as the export tool reads it and written in the
// three versions, the three space modes and with each family of settings
// switched on.
//
// What would vary from run to run is fixed: the drawing's path names no
// file (so its dates read as 0), the export's moment and the source dates
// are given, and the scratch folder's path and name, which texts of the
// file's folder carry, are blanked before hashing. JWC and JWK texts hold
// no date codes, since their export takes the clock's moment.
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/JwsUnit.h"
#include "core/JwwUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "dxf/JwDxfExport.h"
#include "dxf/SaveUnit.h"
#include "formats/ExportSetup.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/jwctype.h"
#include "tests/dxf/JwDxfTestUtil.h"
#include "tests/pins/PinDrawings.h"
#include "tests/pins/PinTable.h"
#include "tests/worker/WorkerTestUtil.h"

namespace {

namespace fs = std::filesystem;
using pindraw::kSources;
using pindraw::Source;

const pins::Table kDxfPins = {
#include "tests/pins/dxf_pins.inc"
};

constexpr TDateTime kNow = 46372.4375;     // 16 December 2026, 10:30
constexpr TDateTime kCreated = 45000.25;   // 15 March 2023, 06:00
constexpr TDateTime kWritten = 46000.5;    // 9 December 2025, 12:00

// The export settings at their start values, then one family switched on.
void StartSettings() { ResetDxfSettings(); }

// A family of settings switched on over their start values; its own effect
// is the difference from the exports of `against`.
struct Family {
  const char* name;
  void (*apply)();
  const char* against = "base";
};

const Family kFamilies[] = {
    {"base", [] {}},
    {"chain", [] { gDxfPolyJoin = true; }},
    {"groupdim", [] { gDxfGroupDim = true; }},
    {"expr1", [] { gDxfMojiExp1 = true; }},
    {"expr12", [] { gDxfMojiExp1 = gDxfMojiExp2 = true; }, "expr1"},
    {"ten1", [] { gDxfTenType = 1; gDxfTenRadius = 0.4; }},
    {"ten2", [] { gDxfTenType = 2; gDxfTenRadius = 0.4; }},
    {"ten3", [] { gDxfTenType = 3; gDxfTenRadius = 0.4; }},
    {"ten4", [] { gDxfTenType = 4; gDxfTenRadius = 0.4; }},
    {"ten5", [] { gDxfTenType = 5; gDxfTenRadius = 0.4; }},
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
    // The settings of "paper", each on its own.
    {"appname", [] { gDxfAppName = u"PINS"; }},
    {"papersize", [] {
       gDxfPapX = 420;
       gDxfPapY = 297;
     }},
    {"framepaper", [] {
       gDxfFramePapX = 420;
       gDxfFramePapY = 297;
     }},
    {"scalegroup", [] { gDxfScaleGroup = 1; }},
    {"tenradius", [] { gDxfTenRadius = 0.4; }},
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

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::string s(static_cast<size_t>(fs::file_size(p)), '\0');
  f.read(s.data(), static_cast<std::streamsize>(s.size()));
  return s;
}

bool Read(Loaded& m, const std::string& ext, const std::u16string& file) {
  if (ext == "jww") return qm::ReadForExport(*(m.jww = std::make_unique<TJwwData>()), file, m.attr);
  if (ext == "jws") return qm::ReadForExport(*(m.jws = std::make_unique<TJwsData>()), file, m.attr);
  if (ext == "jwc") return qm::ReadForExport(*(m.jwc = std::make_unique<TJwcData>()), file, m.attr);
  return qm::ReadForExport(*(m.jwk = std::make_unique<TJwkData>()), file, m.attr);
}

class DxfPins : public ::testing::Test {
 protected:
  void SetUp() override {
    // The type tables as the worker starts with them: the JWC writer and
    // the readers take their defaults from them.
    JwwTypeInit();
    JwcTypeInit();
    qm::ResetUnitVal();
  }
  void TearDown() override {
    FreeDxfModel();
    qm::ResetUnitVal();
  }
};

TEST_F(DxfPins, EveryDrawingInEveryVersionSpaceModeAndSettingFamily) {
  wt::TempDir dir;
  const std::string root = dir.str(), leaf = dir.path().filename().string();
  jwdxftest::WriteBmp(dir.path() / "pin-image.bmp", 6, 4);
  pins::Checker pins(kDxfPins, "dxf_pins.inc");
  for (const Source& s : kSources) {
    if (!s.exported) continue;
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
    const fs::path out = dir.path() / "out" / "export.dxf";
    fs::create_directories(out.parent_path());
    for (const Family& f : kFamilies) {
      for (int32_t space : {0, 1, 2}) {
        for (const auto& [ver, vname] : kVersions) {
          StartSettings();
          f.apply();
          gDxfSpaceMode = space;
          const std::string name = std::string(s.name) + "/" + f.name + "/s" + std::to_string(space) + "/" + vname;
          ASSERT_TRUE(m.Export(qm::FromNative(out.string()), ver)) << name;
          const std::string bytes = ReadFile(out);
          // Image copies go beside the file: each export starts in an empty folder.
          for (const auto& e : fs::directory_iterator(out.parent_path())) fs::remove(e.path());
          pins.Check(name, pins::Hash(pins::ReplaceAll(pins::ReplaceAll(bytes, root, "@DIR@"), leaf, "@LEAF@")));
        }
      }
    }
  }
}

// A family whose exports equal those of the family it is measured against
// on every pinned drawing pins nothing of its own: some drawing must show it.
TEST(DxfPinFamilies, EachChangesSomePinnedExport) {
  if (pins::Recording()) GTEST_SKIP() << "checked on the recorded table, once it is compiled in";
  for (const Family& f : kFamilies) {
    if (std::string(f.name) == "base") continue;
    int compared = 0, moved = 0;
    for (const auto& [key, h] : kDxfPins) {
      // drawing/family/space/version
      const size_t a = key.find('/'), b = key.find('/', a + 1);
      if (key.compare(a + 1, b - a - 1, f.name) != 0) continue;
      const auto other = kDxfPins.find(key.substr(0, a + 1) + f.against + key.substr(b));
      ASSERT_NE(other, kDxfPins.end()) << key << ": no " << f.against << " export to compare with";
      ++compared;
      if (h != other->second) ++moved;
    }
    EXPECT_GT(compared, 0) << f.name << ": no pinned export";
    EXPECT_GT(moved, 0) << f.name << ": its exports equal those of " << f.against << " on every pinned drawing";
  }
}

}  // namespace
