// The files written from the pinned drawings where the conversion hashes
// test does not reach: the built JWW drawings of PinDrawings.h through the
// library in every version and string form and through the worker's run,
// the JWS part in every version, and the JWC, JWK and Zelk files as their
// writers make them. The benchmarks' JWW drawings and the real fixtures are
// pinned there already.
#include <set>

#include "core/JwwArchive.h"
#include "core/UnitVal.h"
#include "formats/jwctype.h"
#include "tests/pins/PinDrawings.h"
#include "tests/pins/PinTable.h"
#include "tests/worker/WorkerTestUtil.h"

namespace {

using pindraw::kSources;
using pindraw::Source;

const pins::Table kFilePins = {
#include "tests/pins/file_pins.inc"
};
const pins::Table kWorkerPins = {
#include "tests/pins/worker_pins.inc"
};

const std::set<std::string> kPinnedElsewhere = {
    "plan", "large", "nested", "mixed", "real-v600-a", "real-v600-b", "real-v700-blocks", "real-v700-copy-block"};

std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

class FilePins : public ::testing::Test {
 protected:
  void SetUp() override {
    // The type tables as the worker starts with them: the JWC writer and
    // the readers take their defaults from them.
    JwwTypeInit();
    JwcTypeInit();
    qm::ResetUnitVal();
  }
  void TearDown() override { qm::ResetUnitVal(); }
};

TEST_F(FilePins, EveryWriterInEveryVersionAndStringForm) {
  wt::TempDir dir;
  pins::Checker pins(kFilePins, "file_pins.inc");
  for (const Source& s : kSources) {
    if (kPinnedElsewhere.count(s.name)) continue;
    SCOPED_TRACE(s.name);
    const std::string file = dir.str(std::string("drawing.") + s.ext);
    s.write(file);
    const std::string written = wt::ReadBytes(file);
    ASSERT_FALSE(written.empty());
    const std::string ext = s.ext;
    if (ext == "jww") {
      TJwwData d;
      ASSERT_TRUE(d.FileIn(qm::FromNative(file)));
      for (int32_t ver : {220, 300, 351, 420, 600, 700}) {
        for (int32_t opt : {0, 32, 63}) {
          d.SetFileOutOption(opt);
          std::vector<uint8_t> mem;
          ASSERT_TRUE(qm::JwwBuildDrawing(d, ver, mem)) << ver;
          pins.Check(std::string(s.name) + "/v" + std::to_string(ver) + "/o" + std::to_string(opt), pins::Hash(Str(mem)));
        }
      }
    } else if (ext == "jws") {
      TJwsData p;
      ASSERT_TRUE(p.FileIn(qm::FromNative(file)));
      for (int32_t ver : {230, 300, 351, 420, 600, 700}) {
        std::vector<uint8_t> mem;
        ASSERT_TRUE(JwsBuildPart(p, ver, mem)) << ver;
        pins.Check(std::string(s.name) + "/v" + std::to_string(ver), pins::Hash(Str(mem)));
      }
    } else {
      pins.Check(std::string(s.name) + "/written", pins::Hash(written));
    }
    std::remove(file.c_str());
  }
}

// The worker's run on each built JWW drawing written in three versions, for
// the three string-form choices.
TEST_F(FilePins, WorkerRunsOnTheBuiltDrawings) {
  pins::Checker pins(kWorkerPins, "worker_pins.inc");
  for (const Source& s : kSources) {
    if (kPinnedElsewhere.count(s.name) || std::string(s.ext) != "jww") continue;
    SCOPED_TRACE(s.name);
    for (int32_t ver : {351, 600, 700}) {
      wt::TempDir dir;
      const std::string src = dir.str("src.jww");
      {
        s.write(dir.str("built.jww"));
        TJwwData d;
        ASSERT_TRUE(d.FileIn(dir.u16("built.jww")));
        ASSERT_TRUE(d.FileOut(qm::FromNative(src), ver));
      }
      for (int32_t cb2 : {0, 1, 2}) {
        const std::string dst = dir.str("dst" + std::to_string(cb2) + ".jww");
        ASSERT_TRUE(wt::ConvertThroughForm(dir, src, dst, cb2)) << ver << " " << cb2;
        pins.Check(std::string("worker/") + s.name + "/v" + std::to_string(ver) + "/cb" + std::to_string(cb2),
                   pins::Hash(wt::ReadBytes(dst)));
      }
    }
  }
}

}  // namespace
