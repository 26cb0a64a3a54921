// Hostile input: cut, inflated and scrambled drawings must fail cleanly, with
// work and memory the file could justify.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <random>

#include "core/JwwArchive.h"
#include "tests/AllocMeter.h"
#include "tests/FixtureFile.h"
#include "tests/PrefixLengths.h"
#include "test_jwwwrite_util.h"

using Bytes = std::vector<uint8_t>;

namespace {

// ASan keeps freed blocks in its quarantine, so the resident size says
// nothing there; the leak checker covers that build instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRssMeaningful = false;
#else
constexpr bool kRssMeaningful = true;
#endif

long MaxRssKb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void ExpectRssGrowthBelow(long before, long limitKb) {
  if (kRssMeaningful) {
    EXPECT_LT(MaxRssKb() - before, limitKb) << "kilobytes";
  }
}

bool Parse(const Bytes& b, bool images = true) {
  TJwwData m;
  m.BindImageExr = images;
  return qm::JwwReadDrawing(m, b, u"hostile.jww", -1);
}

size_t HeaderEnd(const Bytes& b) {
  TJwwData m;
  size_t pos = 0;
  EXPECT_TRUE(m.ReadHeader(b, pos));
  return pos;
}

// Where the header ends, where each object of the drawing's entity list
// ends, where each class record (a new class name) begins and ends, every
// word that may be a reference to a class, where the objects of the
// definitions begin, and every UTF-16 string's mark (a word that only looks
// like one costs a few more cuts).
std::vector<size_t> Boundaries(const Bytes& b) {
  std::vector<size_t> out;
  TJwwData m;
  size_t pos = 0;
  if (!m.ReadHeader(b, pos)) return out;
  out.push_back(pos);
  qm::ByteReader in(b.data(), b.size());
  in.seek(pos);
  qm::JwwArcReader ar(in, m.Enthd.jwVer);
  try {
    const uint32_t n = ar.ReadCount();
    out.push_back(in.pos());
    for (uint32_t i = 0; i < n; ++i) {
      ar.SkipPayload(ar.ReadEntityTag());
      ar.NextObject();
      out.push_back(in.pos());
    }
  } catch (const qm::IoError&) {
    ADD_FAILURE() << "the entity list does not read";
  }
  // A class record: 0xFFFF, a schema word, the name's length and the name.
  for (size_t at = 6; at + 5 <= b.size(); ++at) {
    if (std::memcmp(b.data() + at, "CData", 5) != 0 || b[at - 6] != 0xFF || b[at - 5] != 0xFF) continue;
    out.push_back(at - 6);
    out.push_back(at + b[at - 2]);
  }
  const size_t objects = b.size() / qm::kJwwMinEntityBytes;
  for (size_t at = 0; at + 2 < b.size(); ++at) {
    const size_t w = qm::LoadLe<uint16_t>(b.data() + at);
    if (at >= pos && w > 0x8000 && w <= 0x8000 + objects) out.push_back(at);
    if (b[at] == 0xFF && b[at + 1] == 0xFE && b[at + 2] == 0xFF) out.push_back(at);
  }
  return out;
}

}  // namespace

TEST(JwwHostile, EveryPrefixOfARealDrawingFails) {
  for (const char* name : {"real-v700-blocks.jww", "real-v600-b.jww"}) {
    SCOPED_TRACE(name);
    Bytes full;
    ASSERT_TRUE(qmfixture::Read(name, full));
    const bool v700 = full[8] == 0xBC;
    const std::vector<size_t> bounds = Boundaries(full);
    ASSERT_GT(bounds.size(), 20u);
    const std::vector<size_t> lengths = qmtest::PrefixLengths(full.size(), bounds);
    ASSERT_EQ(lengths.back(), full.size());
    const long rss = MaxRssKb();
    for (size_t n : lengths) {
      if (n == full.size()) break;
      Bytes cut(full.begin(), full.begin() + static_cast<long>(n));
      // A version-700 drawing may end cleanly before its image count.
      const bool want = v700 && n == full.size() - 4;
      ASSERT_EQ(Parse(cut), want) << "prefix of " << n << " bytes";
    }
    EXPECT_TRUE(Parse(full));
    ExpectRssGrowthBelow(rss, 64 * 1024);
  }
}

TEST(JwwHostile, HugeCountsFailAtOnce) {
  // The v700 fixture with each count replaced by the largest value its form
  // holds: the drawing's entity count, the definition count, the
  // definition's own entity count, the image count.
  Bytes full;
  ASSERT_TRUE(qmfixture::Read("real-v700-blocks.jww", full));
  const size_t list = HeaderEnd(full);
  const auto find = [&](const Bytes& s) {
    auto it = std::search(full.begin(), full.end(), s.begin(), s.end());
    return static_cast<size_t>(it - full.begin());
  };
  const size_t defCount = find(Bytes{'C', 'D', 'a', 't', 'a', 'L', 'i', 's', 't'}) - 8;
  const size_t defList = find(Bytes{'@', 0, '@', 0, '4', 0}) + 6;  // after the definition's UTF-16 name
  ASSERT_EQ(full[defCount], 1);
  ASSERT_EQ(full[defList], 6);
  struct Case {
    size_t at, len;
    Bytes with;
  } cases[] = {
      {list, 2, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {list, 2, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {list, 2, {0xFE, 0xFF}},
      {defCount, 2, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {defList, 2, {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}},
      {full.size() - 4, 4, {0xFF, 0xFF, 0xFF, 0x7F}},
      {full.size() - 4, 4, {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x7F}},  // one image of 2 GB
      {full.size() - 4, 4, {0x01, 0x00, 0x00, 0x00, 0x01, 'a', 0xFF, 0xFF, 0xFF, 0xFF}},  // negative size
  };
  const long rss = MaxRssKb();
  // The whole fixture reads in a few dozen allocations, well within the
  // budget below.
  const qmtest::Measure whole = qmtest::Measured([&] { return Parse(full); });
  ASSERT_TRUE(whole.result);
  EXPECT_LT(whole.takes, full.size() / 8);
  for (const Case& c : cases) {
    Bytes b(full.begin(), full.begin() + static_cast<long>(c.at));
    b.insert(b.end(), c.with.begin(), c.with.end());
    b.insert(b.end(), full.begin() + static_cast<long>(c.at + c.len), full.end());
    // A count taken at its word would ask for an allocation an object, or a
    // huge one at once.
    const size_t budget = b.size() / 8;
    const qmtest::Measure m = qmtest::Measured([&] { return Parse(b); }, budget);
    EXPECT_FALSE(m.result) << "at " << c.at;
    EXPECT_LE(m.takes, budget) << "at " << c.at;
    EXPECT_LT(m.peak, 16 * b.size() + (size_t(1) << 20)) << "at " << c.at;
  }
  ExpectRssGrowthBelow(rss, 16 * 1024);
}

TEST(JwwHostile, ScrambledBytesNeverCrash) {
  Bytes full;
  ASSERT_TRUE(qmfixture::Read("real-v700-blocks.jww", full));
  const size_t list = HeaderEnd(full);
  std::mt19937 rng(20261215);
  const long rss = MaxRssKb();
  int ok = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes b = full;
    const int flips = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < flips; ++k) {
      // Mostly in the lists and definitions, sometimes in the header.
      const size_t at = rng() % 4 ? list + rng() % (b.size() - list) : rng() % b.size();
      b[at] = static_cast<uint8_t>(rng());
    }
    if (Parse(b)) ++ok;
    // A scrambled drawing that reads must also write and read back.
    TJwwData m;
    m.BindImageExr = true;
    if (qm::JwwReadDrawing(m, b, u"x", -1)) {
      std::vector<uint8_t> out;
      if (qm::JwwBuildDrawing(m, m.Enthd.jwVer, out)) {
        TJwwData back;
        EXPECT_TRUE(qm::JwwReadDrawing(back, out, u"y", -1)) << "round " << round;
      }
    }
  }
  EXPECT_GT(ok, 0);
  ExpectRssGrowthBelow(rss, 64 * 1024);
}

TEST(JwwHostile, DeeplyNestedInsertsFinish) {
  // Definition i places definition i + 1, 200 levels deep, each twice, and
  // the last places the first: the tree is bounded and the write still has
  // every definition.
  TJwwData m;
  jwwtest::NewDrawing(m, 700);
  const int depth = 200;
  for (int i = 0; i < depth; ++i) {
    TEntJwwBlockDef& d = jwwtest::AddDef(m, static_cast<uint32_t>(i), u"d" + qm::IntStr(i));
    jwwtest::Add(d.List(), jwwtest::Insert(static_cast<uint32_t>((i + 1) % depth)));
    jwwtest::Add(d.List(), jwwtest::Insert(static_cast<uint32_t>((i + 1) % depth), 1, 1));
  }
  jwwtest::Add(m.MainList(), jwwtest::Insert(0));
  std::vector<uint8_t> out;
  ASSERT_TRUE(qm::JwwBuildDrawing(m, 700, out));
  TJwwData back;
  ASSERT_TRUE(qm::JwwReadDrawing(back, out, u"x", -1));
  EXPECT_EQ(back.EntBlockDefN, depth);
  EXPECT_LE(back.EntBlockTreeN, kJwwBlockTreeMaxNodes);
}
