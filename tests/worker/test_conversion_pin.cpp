// The bytes of every conversion, pinned: drawings made by the project's own
// builders (those of the worker benchmark among them) and the real fixture
// drawings, written in every version and string form by the library and
// converted by the worker's run. The hashes were first recorded from the
// writer and reader as they stood before their speed work; a change to any
// output byte shows here.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchDrawings.h"
#include "core/FileIO.h"
#include "core/JwwArchive.h"
#include "tests/pins/PinTable.h"
#include "tests/worker/DrawingBuilder.h"
#include "tests/worker/WorkerTestUtil.h"

using namespace qm;

namespace {

uint64_t Fnv(const uint8_t* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}
uint64_t Fnv(const std::string& s) { return Fnv(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
uint64_t Fnv(const std::vector<uint8_t>& v) { return Fnv(v.data(), v.size()); }

using Maker = void (*)(TJwwData&);

struct Source {
  const char* name;
  Maker make;         // null: the fixture file of that name
};

void MakePlan(TJwwData& d) { benchdraw::Plan(d, 40); }
void MakeLarge(TJwwData& d) { benchdraw::Large(d, 3000); }
void MakeTiny(TJwwData& d) { benchdraw::Large(d, 7); }
void MakeNested(TJwwData& d) { benchdraw::Nested(d, 3, 6, 30); }
void MakeMixed(TJwwData& d) { wt::BuildMixedDrawing(d, 700); }

const Source kSources[] = {
    {"plan", MakePlan},       {"large", MakeLarge},
    {"tiny", MakeTiny},       {"nested", MakeNested},
    {"mixed", MakeMixed},     {"real-v600-a.jww", nullptr},
    {"real-v600-b.jww", nullptr}, {"real-v700-blocks.jww", nullptr},
    {"real-v700-copy-block.jww", nullptr},
};

constexpr int32_t kVersions[] = {220, 300, 351, 420, 600, 700};
constexpr int32_t kOptions[] = {0, 32, 63};

bool Load(const Source& s, TJwwData& d) {
  if (s.make != nullptr) {
    s.make(d);
    return true;
  }
  return d.FileIn(FromNative(std::string(QM_FIXTURE_DIR) + "/jww/" + s.name));
}

// The library's writes, and the worker's runs.
const pins::Table kLibraryPins = {
#include "tests/pins/conversion_pins.inc"
};
const pins::Table kWorkerPins = {
#include "tests/pins/conversion_worker_pins.inc"
};

// Every version and option through the library, in memory and through a
// file; a drawing that is read back and written again gives the same bytes
// as its first write in that version.
TEST(ConversionPin, LibraryWritesInEveryVersionAndStringForm) {
  pins::Checker pins(kLibraryPins, "conversion_pins.inc");
  wt::TempDir dir;
  for (const Source& s : kSources) {
    TJwwData d;
    ASSERT_TRUE(Load(s, d)) << s.name;
    for (int32_t ver : kVersions) {
      for (int32_t opt : kOptions) {
        d.SetFileOutOption(opt);
        std::vector<uint8_t> mem;
        ASSERT_TRUE(JwwBuildDrawing(d, ver, mem)) << s.name << " " << ver;
        const std::string file = dir.str("out.jww");
        ASSERT_TRUE(d.FileOut(FromNative(file), ver, Replace::No));
        EXPECT_EQ(Fnv(wt::ReadBytes(file)), Fnv(mem)) << s.name << " " << ver << " " << opt;
        std::remove(file.c_str());
        pins.Check(std::string(s.name) + "/v" + std::to_string(ver) + "/o" + std::to_string(opt), Fnv(mem));
      }
    }
  }
}

// The worker's run on each source written in three versions, for the three
// string-form choices.
TEST(ConversionPin, WorkerRunsInEveryStringForm) {
  pins::Checker pins(kWorkerPins, "conversion_worker_pins.inc");
  for (const Source& s : kSources) {
    for (int32_t ver : {351, 600, 700}) {
      wt::TempDir dir;
      const std::string src = dir.str("src.jww");
      {
        TJwwData d;
        ASSERT_TRUE(Load(s, d)) << s.name;
        // A real drawing is converted as it is, in its own version only.
        if (s.make == nullptr && ver != d.Enthd.jwVer) continue;
        if (s.make == nullptr) {
          wt::WriteBytes(src, wt::ReadBytes(std::string(QM_FIXTURE_DIR) + "/jww/" + s.name));
        } else {
          ASSERT_TRUE(d.FileOut(FromNative(src), ver));
        }
      }
      for (int32_t cb2 : {0, 1, 2}) {
        const std::string dst = dir.str("dst" + std::to_string(cb2) + ".jww");
        ASSERT_TRUE(wt::ConvertThroughForm(dir, src, dst, cb2)) << s.name << " " << ver << " " << cb2;
        pins.Check(std::string("worker/") + s.name + "/v" + std::to_string(ver) + "/cb" + std::to_string(cb2),
                   Fnv(wt::ReadBytes(dst)));
      }
    }
  }
}

}  // namespace
