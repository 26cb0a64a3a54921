// Hostile input: cut, inflated and scrambled drawings must fail cleanly, fast
// and without taking memory the file could not justify.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <random>

#include "core/JwwArchive.h"
#include "tests/FixtureFile.h"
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

}  // namespace

TEST(JwwHostile, EveryPrefixOfARealDrawingFails) {
  for (const char* name : {"real-v700-blocks.jww", "real-v600-b.jww"}) {
    SCOPED_TRACE(name);
    Bytes full;
    ASSERT_TRUE(qmfixture::Read(name, full));
    const bool v700 = full[8] == 0xBC;
    const long rss = MaxRssKb();
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t n = 0; n < full.size(); ++n) {
      Bytes cut(full.begin(), full.begin() + static_cast<long>(n));
      // A version-700 drawing may end cleanly before its image count.
      const bool want = v700 && n == full.size() - 4;
      ASSERT_EQ(Parse(cut), want) << "prefix of " << n << " bytes";
    }
    EXPECT_TRUE(Parse(full));
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(secs, 120.0);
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
  for (const Case& c : cases) {
    Bytes b(full.begin(), full.begin() + static_cast<long>(c.at));
    b.insert(b.end(), c.with.begin(), c.with.end());
    b.insert(b.end(), full.begin() + static_cast<long>(c.at + c.len), full.end());
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(Parse(b)) << "at " << c.at;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 2.0);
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
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<uint8_t> out;
  ASSERT_TRUE(qm::JwwBuildDrawing(m, 700, out));
  TJwwData back;
  ASSERT_TRUE(qm::JwwReadDrawing(back, out, u"x", -1));
  EXPECT_EQ(back.EntBlockDefN, depth);
  EXPECT_LE(back.EntBlockTreeN, kJwwBlockTreeMaxNodes);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 60.0);
}
