// The bytes of every conversion, pinned: drawings made by the project's own
// builders (those of the worker benchmark among them) and the real fixture
// drawings, written in every version and string form by the library and
// converted by the worker's run. The expected hashes were recorded from the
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

// Expected hash by case name; a case missing here fails and is printed.
const std::map<std::string, uint64_t> kExpected = {
    {"plan/v220/o0", 0xb1d75e50c7e46037ull},
    {"plan/v220/o32", 0x69f0adcfffe21d24ull},
    {"plan/v220/o63", 0x69f0adcfffe21d24ull},
    {"plan/v300/o0", 0x95a426cd2a4e9cc4ull},
    {"plan/v300/o32", 0x5df2b0072d9b3ca7ull},
    {"plan/v300/o63", 0x5df2b0072d9b3ca7ull},
    {"plan/v351/o0", 0x5d7ad8ce38b2caf9ull},
    {"plan/v351/o32", 0x59025a70205e91feull},
    {"plan/v351/o63", 0x59025a70205e91feull},
    {"plan/v420/o0", 0x478a337ce1c8fb57ull},
    {"plan/v420/o32", 0x63eb93e2f42c87eaull},
    {"plan/v420/o63", 0x63eb93e2f42c87eaull},
    {"plan/v600/o0", 0x5162cba053ca56f6ull},
    {"plan/v600/o32", 0x38c620579e6c1e53ull},
    {"plan/v600/o63", 0x38c620579e6c1e53ull},
    {"plan/v700/o0", 0xf2cc98cb6b4dd0faull},
    {"plan/v700/o32", 0xf41788192ab00267ull},
    {"plan/v700/o63", 0xf41788192ab00267ull},
    {"large/v220/o0", 0xbac2c9dec7e38b67ull},
    {"large/v220/o32", 0x599e1cd7b37ef7adull},
    {"large/v220/o63", 0x599e1cd7b37ef7adull},
    {"large/v300/o0", 0x1884ec65f5533f36ull},
    {"large/v300/o32", 0xc0a4e2af25053dbcull},
    {"large/v300/o63", 0xc0a4e2af25053dbcull},
    {"large/v351/o0", 0xc60e15adc8aa0f8dull},
    {"large/v351/o32", 0x56b5b62e9b1774e3ull},
    {"large/v351/o63", 0x56b5b62e9b1774e3ull},
    {"large/v420/o0", 0x53f1a7795b98d8bdull},
    {"large/v420/o32", 0x98cebc21a015a869ull},
    {"large/v420/o63", 0x98cebc21a015a869ull},
    {"large/v600/o0", 0x4f920cafdc49e44aull},
    {"large/v600/o32", 0x7e32e3baec964fbeull},
    {"large/v600/o63", 0x7e32e3baec964fbeull},
    {"large/v700/o0", 0x425e2c2c247dbb0eull},
    {"large/v700/o32", 0xc0105f1062945b82ull},
    {"large/v700/o63", 0xc0105f1062945b82ull},
    {"tiny/v220/o0", 0x18690d517f4a60b6ull},
    {"tiny/v220/o32", 0x4eefdd772075a65cull},
    {"tiny/v220/o63", 0x4eefdd772075a65cull},
    {"tiny/v300/o0", 0x35e24dc3e0b3e1f5ull},
    {"tiny/v300/o32", 0xf32adca304ed3b3full},
    {"tiny/v300/o63", 0xf32adca304ed3b3full},
    {"tiny/v351/o0", 0x43984e89eabf1918ull},
    {"tiny/v351/o32", 0x71afd077543edd02ull},
    {"tiny/v351/o63", 0x71afd077543edd02ull},
    {"tiny/v420/o0", 0x8a830b1df3d91bccull},
    {"tiny/v420/o32", 0x3bd96300aa86b34aull},
    {"tiny/v420/o63", 0x3bd96300aa86b34aull},
    {"tiny/v600/o0", 0x2fefb1df8d5f0879ull},
    {"tiny/v600/o32", 0x347148f0bc8bc907ull},
    {"tiny/v600/o63", 0x347148f0bc8bc907ull},
    {"tiny/v700/o0", 0x2d021da4254c2dc5ull},
    {"tiny/v700/o32", 0x34ee1f025181cf7bull},
    {"tiny/v700/o63", 0x34ee1f025181cf7bull},
    {"nested/v220/o0", 0x50e00957f7020684ull},
    {"nested/v220/o32", 0x3ef9386a8b68b1a4ull},
    {"nested/v220/o63", 0x3ef9386a8b68b1a4ull},
    {"nested/v300/o0", 0xba524bea89fe0adeull},
    {"nested/v300/o32", 0x2a3562c5b82640feull},
    {"nested/v300/o63", 0x2a3562c5b82640feull},
    {"nested/v351/o0", 0x88ea31bb501d6196ull},
    {"nested/v351/o32", 0x094c9fc134951432ull},
    {"nested/v351/o63", 0x094c9fc134951432ull},
    {"nested/v420/o0", 0xb132372adb708b19ull},
    {"nested/v420/o32", 0xbd12fdee9d4c95cfull},
    {"nested/v420/o63", 0xbd12fdee9d4c95cfull},
    {"nested/v600/o0", 0x7d12d939e6e96903ull},
    {"nested/v600/o32", 0x86efcaab4ccd22c5ull},
    {"nested/v600/o63", 0x86efcaab4ccd22c5ull},
    {"nested/v700/o0", 0x062313359368f72bull},
    {"nested/v700/o32", 0x01e48f6608b9d04dull},
    {"nested/v700/o63", 0x01e48f6608b9d04dull},
    {"mixed/v220/o0", 0xd43409e7809b2b5bull},
    {"mixed/v220/o32", 0x26a5a31f3a47c901ull},
    {"mixed/v220/o63", 0x26a5a31f3a47c901ull},
    {"mixed/v300/o0", 0x6232c625dbbec8a6ull},
    {"mixed/v300/o32", 0xb0e6c75667eb6618ull},
    {"mixed/v300/o63", 0xb0e6c75667eb6618ull},
    {"mixed/v351/o0", 0x74da71dbb78aef09ull},
    {"mixed/v351/o32", 0x5eebdb17aef0c52bull},
    {"mixed/v351/o63", 0x5eebdb17aef0c52bull},
    {"mixed/v420/o0", 0xdd3a5ad9a9f70debull},
    {"mixed/v420/o32", 0x98f20ff89849e1dbull},
    {"mixed/v420/o63", 0x98f20ff89849e1dbull},
    {"mixed/v600/o0", 0x67a4d1f7be1e8864ull},
    {"mixed/v600/o32", 0x17e53d8f1eed9740ull},
    {"mixed/v600/o63", 0x17e53d8f1eed9740ull},
    {"mixed/v700/o0", 0x339a5acf3d999b38ull},
    {"mixed/v700/o32", 0x2d8a656afa445d84ull},
    {"mixed/v700/o63", 0x2d8a656afa445d84ull},
    {"real-v600-a.jww/v220/o0", 0x32735c3a5b5179f9ull},
    {"real-v600-a.jww/v220/o32", 0x5ad21d98b7a71687ull},
    {"real-v600-a.jww/v220/o63", 0x5ad21d98b7a71687ull},
    {"real-v600-a.jww/v300/o0", 0x3c7db4720df44c47ull},
    {"real-v600-a.jww/v300/o32", 0xd37cfaf3643fa12bull},
    {"real-v600-a.jww/v300/o63", 0xd37cfaf3643fa12bull},
    {"real-v600-a.jww/v351/o0", 0x2f1ee6f49b66fdc0ull},
    {"real-v600-a.jww/v351/o32", 0xda66fe9d1554016aull},
    {"real-v600-a.jww/v351/o63", 0xda66fe9d1554016aull},
    {"real-v600-a.jww/v420/o0", 0xcceb71a91a73fb38ull},
    {"real-v600-a.jww/v420/o32", 0x11bd2b1166c07e7eull},
    {"real-v600-a.jww/v420/o63", 0x11bd2b1166c07e7eull},
    {"real-v600-a.jww/v600/o0", 0xa45f64b0751fd5f7ull},
    {"real-v600-a.jww/v600/o32", 0x2e23983ac6a8b71bull},
    {"real-v600-a.jww/v600/o63", 0x2e23983ac6a8b71bull},
    {"real-v600-a.jww/v700/o0", 0x97316c2473c48913ull},
    {"real-v600-a.jww/v700/o32", 0x3a7bd7592baab2c7ull},
    {"real-v600-a.jww/v700/o63", 0x3a7bd7592baab2c7ull},
    {"real-v600-b.jww/v220/o0", 0x32626ea0ff5a172full},
    {"real-v600-b.jww/v220/o32", 0xd8c160e26272ebd2ull},
    {"real-v600-b.jww/v220/o63", 0xd8c160e26272ebd2ull},
    {"real-v600-b.jww/v300/o0", 0xe232f69e5f02cbb1ull},
    {"real-v600-b.jww/v300/o32", 0x1cf17d29b03f6ceeull},
    {"real-v600-b.jww/v300/o63", 0x1cf17d29b03f6ceeull},
    {"real-v600-b.jww/v351/o0", 0x49a34813d3eaf3daull},
    {"real-v600-b.jww/v351/o32", 0x46b0ce8daf14a6bbull},
    {"real-v600-b.jww/v351/o63", 0x46b0ce8daf14a6bbull},
    {"real-v600-b.jww/v420/o0", 0x2a80b95133fea614ull},
    {"real-v600-b.jww/v420/o32", 0x9dbfcb03c528faadull},
    {"real-v600-b.jww/v420/o63", 0x9dbfcb03c528faadull},
    {"real-v600-b.jww/v600/o0", 0x41f1d254114f65efull},
    {"real-v600-b.jww/v600/o32", 0xd9c4985f37dce328ull},
    {"real-v600-b.jww/v600/o63", 0xd9c4985f37dce328ull},
    {"real-v600-b.jww/v700/o0", 0x0cec5da730ee9833ull},
    {"real-v600-b.jww/v700/o32", 0xf222148f3d811124ull},
    {"real-v600-b.jww/v700/o63", 0xf222148f3d811124ull},
    {"real-v700-blocks.jww/v220/o0", 0xbe1a16719787adedull},
    {"real-v700-blocks.jww/v220/o32", 0x6da5fa8b8d361451ull},
    {"real-v700-blocks.jww/v220/o63", 0x6da5fa8b8d361451ull},
    {"real-v700-blocks.jww/v300/o0", 0xe133a53ffd66c445ull},
    {"real-v700-blocks.jww/v300/o32", 0x765e61749f161291ull},
    {"real-v700-blocks.jww/v300/o63", 0x765e61749f161291ull},
    {"real-v700-blocks.jww/v351/o0", 0xb564e94e08911177ull},
    {"real-v700-blocks.jww/v351/o32", 0xa89b0c95655d558full},
    {"real-v700-blocks.jww/v351/o63", 0xa89b0c95655d558full},
    {"real-v700-blocks.jww/v420/o0", 0xc42ef775a097aeaaull},
    {"real-v700-blocks.jww/v420/o32", 0xcffad60cdade6252ull},
    {"real-v700-blocks.jww/v420/o63", 0xcffad60cdade6252ull},
    {"real-v700-blocks.jww/v600/o0", 0xb5e606a3a1246012ull},
    {"real-v700-blocks.jww/v600/o32", 0x5e5180dba6ceadd2ull},
    {"real-v700-blocks.jww/v600/o63", 0x5e5180dba6ceadd2ull},
    {"real-v700-blocks.jww/v700/o0", 0x7dad58b8a73abfd2ull},
    {"real-v700-blocks.jww/v700/o32", 0xff9cb910742defbaull},
    {"real-v700-blocks.jww/v700/o63", 0xff9cb910742defbaull},
    {"real-v700-copy-block.jww/v220/o0", 0x1e800af48e9e06eaull},
    {"real-v700-copy-block.jww/v220/o32", 0xf04fff1a12368656ull},
    {"real-v700-copy-block.jww/v220/o63", 0xf04fff1a12368656ull},
    {"real-v700-copy-block.jww/v300/o0", 0x97a87eec24bd7429ull},
    {"real-v700-copy-block.jww/v300/o32", 0x508c8ddf1c40e12dull},
    {"real-v700-copy-block.jww/v300/o63", 0x508c8ddf1c40e12dull},
    {"real-v700-copy-block.jww/v351/o0", 0x37acbea2e36f550cull},
    {"real-v700-copy-block.jww/v351/o32", 0x9e4ad574e3841ddcull},
    {"real-v700-copy-block.jww/v351/o63", 0x9e4ad574e3841ddcull},
    {"real-v700-copy-block.jww/v420/o0", 0x1e838107f26ecad0ull},
    {"real-v700-copy-block.jww/v420/o32", 0x7c447c8f86d58f68ull},
    {"real-v700-copy-block.jww/v420/o63", 0x7c447c8f86d58f68ull},
    {"real-v700-copy-block.jww/v600/o0", 0xe7ff460d813e9c5dull},
    {"real-v700-copy-block.jww/v600/o32", 0xfabef3040f0f68b5ull},
    {"real-v700-copy-block.jww/v600/o63", 0xfabef3040f0f68b5ull},
    {"real-v700-copy-block.jww/v700/o0", 0xf0b4ff25f6cf44d1ull},
    {"real-v700-copy-block.jww/v700/o32", 0x86268138ceb1ceb1ull},
    {"real-v700-copy-block.jww/v700/o63", 0x86268138ceb1ceb1ull},
    {"worker/plan/v351/cb0", 0xe6e0fb75e40dd202ull},
    {"worker/plan/v351/cb1", 0xe6e0fb75e40dd202ull},
    {"worker/plan/v351/cb2", 0x0288a17126571d53ull},
    {"worker/plan/v600/cb0", 0xb6fd05d2bde1da95ull},
    {"worker/plan/v600/cb1", 0xb6fd05d2bde1da95ull},
    {"worker/plan/v600/cb2", 0xc4f42951364db652ull},
    {"worker/plan/v700/cb0", 0xc038d6dc6da23019ull},
    {"worker/plan/v700/cb1", 0xc038d6dc6da23019ull},
    {"worker/plan/v700/cb2", 0xd59c8a23f20ca15eull},
    {"worker/large/v351/cb0", 0xd0e0c8f889f979cfull},
    {"worker/large/v351/cb1", 0xd0e0c8f889f979cfull},
    {"worker/large/v351/cb2", 0x2436a8bddb6c234bull},
    {"worker/large/v600/cb0", 0x80832ffd81ac19aeull},
    {"worker/large/v600/cb1", 0x80832ffd81ac19aeull},
    {"worker/large/v600/cb2", 0xd4c8f7bfad841166ull},
    {"worker/large/v700/cb0", 0x28f836c7edeb72c2ull},
    {"worker/large/v700/cb1", 0x28f836c7edeb72c2ull},
    {"worker/large/v700/cb2", 0xc17080e955a49ea2ull},
    {"worker/tiny/v351/cb0", 0x9e698829404c8825ull},
    {"worker/tiny/v351/cb1", 0x9e698829404c8825ull},
    {"worker/tiny/v351/cb2", 0x432c55cd79a93a8full},
    {"worker/tiny/v600/cb0", 0x55558ca0427dc328ull},
    {"worker/tiny/v600/cb1", 0x55558ca0427dc328ull},
    {"worker/tiny/v600/cb2", 0x375ac526b07bb4dcull},
    {"worker/tiny/v700/cb0", 0x73c71f865555795cull},
    {"worker/tiny/v700/cb1", 0x73c71f865555795cull},
    {"worker/tiny/v700/cb2", 0xcc7965f6347bca38ull},
    {"worker/nested/v351/cb0", 0x88ea31bb501d6196ull},
    {"worker/nested/v351/cb1", 0x88ea31bb501d6196ull},
    {"worker/nested/v351/cb2", 0x094c9fc134951432ull},
    {"worker/nested/v600/cb0", 0x7d12d939e6e96903ull},
    {"worker/nested/v600/cb1", 0x7d12d939e6e96903ull},
    {"worker/nested/v600/cb2", 0x86efcaab4ccd22c5ull},
    {"worker/nested/v700/cb0", 0x062313359368f72bull},
    {"worker/nested/v700/cb1", 0x062313359368f72bull},
    {"worker/nested/v700/cb2", 0x01e48f6608b9d04dull},
    {"worker/mixed/v351/cb0", 0xf4369785ad006d44ull},
    {"worker/mixed/v351/cb1", 0xf4369785ad006d44ull},
    {"worker/mixed/v351/cb2", 0xe45fc700cf2e4048ull},
    {"worker/mixed/v600/cb0", 0xa15053bb3df7b825ull},
    {"worker/mixed/v600/cb1", 0xa15053bb3df7b825ull},
    {"worker/mixed/v600/cb2", 0xbe011cc145a59bf7ull},
    {"worker/mixed/v700/cb0", 0x730c80e570f21cf1ull},
    {"worker/mixed/v700/cb1", 0x730c80e570f21cf1ull},
    {"worker/mixed/v700/cb2", 0xcaf90a3553e6f043ull},
    {"worker/real-v600-a.jww/v600/cb0", 0xa45f64b0751fd5f7ull},
    {"worker/real-v600-a.jww/v600/cb1", 0xa45f64b0751fd5f7ull},
    {"worker/real-v600-a.jww/v600/cb2", 0x2e23983ac6a8b71bull},
    {"worker/real-v600-b.jww/v600/cb0", 0x41f1d254114f65efull},
    {"worker/real-v600-b.jww/v600/cb1", 0x41f1d254114f65efull},
    {"worker/real-v600-b.jww/v600/cb2", 0xd9c4985f37dce328ull},
    {"worker/real-v700-blocks.jww/v700/cb0", 0x00fc158d78ac7cf8ull},
    {"worker/real-v700-blocks.jww/v700/cb1", 0x228a9121355d13deull},
    {"worker/real-v700-blocks.jww/v700/cb2", 0x00fc158d78ac7cf8ull},
    {"worker/real-v700-copy-block.jww/v700/cb0", 0xa11d0c76d1560120ull},
    {"worker/real-v700-copy-block.jww/v700/cb1", 0x404f236888b0c686ull},
    {"worker/real-v700-copy-block.jww/v700/cb2", 0xa11d0c76d1560120ull},
};

class Pins {
 public:
  void Check(const std::string& name, uint64_t h) {
    auto it = kExpected.find(name);
    if (it == kExpected.end() || it->second != h) {
      ADD_FAILURE() << name << ": " << (it == kExpected.end() ? "not pinned" : "changed");
      std::snprintf(buf_, sizeof buf_, "    {\"%s\", 0x%016llxull},\n", name.c_str(), static_cast<unsigned long long>(h));
      missing_ += buf_;
    }
  }
  ~Pins() {
    if (!missing_.empty()) std::fprintf(stderr, "%s", missing_.c_str());
  }

 private:
  char buf_[256];
  std::string missing_;
};

// Every version and option through the library, in memory and through a
// file; a drawing that is read back and written again gives the same bytes
// as its first write in that version.
TEST(ConversionPin, LibraryWritesInEveryVersionAndStringForm) {
  wt::TempDir dir;
  Pins pins;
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
  Pins pins;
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
