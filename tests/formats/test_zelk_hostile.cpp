// Hostile Zelk files: broken sizes and lengths, and prefixes of a written
// file. Each must end with work and memory bounded by the file's size.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "tests/AllocMeter.h"
#include "tests/PrefixLengths.h"
#include "tests/formats/test_zelk_util.h"

using namespace zt;
using qmtest::Measure;
using qmtest::Measured;

namespace {

// Allocations a read may ask for: one for every eight bytes of the file (a
// chunk header is eight), and a fixed allowance for the model's own tables.
size_t TakeBudget(size_t fileSize) { return fileSize / 8 + 4096; }

// Writes an untouched model and hands back its bytes: a valid file with settings and no objects.
// The object cases append their broken chunk to it, so a failure comes from that chunk and not
// from the settings before it. The bytes are in memory before the folder is removed at the return.
Bytes SettingsOnly() {
  TZelkData z;
  TempDir t;
  EXPECT_TRUE(z.FileOut(t.upath("s.zlk")));
  return ReadAll(t.path("s.zlk"));
}

// Takes the first part by value, so one settings file can start many cases and stay unchanged.
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A file that lives in memory only, cut shorter step by step.
class MemFile {
 public:
  // The path leads through /proc/self/fd, so a model can open the file by name although no folder
  // holds it. An open by that path starts at offset 0, whatever position the write left in fd_.
  // The path works only while this object keeps the descriptor open.
  explicit MemFile(const Bytes& b) {
    fd_ = memfd_create("zelk", 0);
    if (fd_ < 0) throw std::runtime_error("memfd_create");
    if (write(fd_, b.data(), b.size()) != static_cast<ssize_t>(b.size())) throw std::runtime_error("write");
    path_ = U("/proc/self/fd/" + std::to_string(fd_));
  }
  ~MemFile() { close(fd_); }
  // Cuts must go from long to short: the bytes behind a cut are lost, and a larger n would grow
  // the file again with zeros.
  void cut(size_t n) {
    if (ftruncate(fd_, static_cast<off_t>(n)) != 0) throw std::runtime_error("ftruncate");
  }
  const std::u16string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::u16string path_;
};

}  // namespace

TEST(ZelkHostile, BrokenSizesAndLengthsFailOrStayInsideTheFile) {
  TempDir t;
  const Bytes s = SettingsOnly();
  // Leaves 16 bytes after the count, which is one point of two doubles. A count of 32767 would
  // need 524272 bytes, and a negative count must not turn into a huge size.
  auto poly = [](int16_t cnt) {
    qm::ByteWriter w;
    ObjHeader(w);
    w.u8(0);
    w.i16(cnt);
    w.f64(1);
    w.f64(2);
    return w.buffer();
  };
  // The first i32 is the image's byte count. The next i32 and 64 bytes are other fields, so 16
  // bytes are left for the image, whatever the count claims.
  auto image = [](int32_t byt, int ver) {
    qm::ByteWriter w;
    ObjHeader(w);
    w.i32(byt);
    w.i32(1);
    w.fill(0, 64 + 16);
    (void)ver;
    return w.buffer();
  };
  auto mapping = [](int16_t cnt) {
    qm::ByteWriter w;
    ObjHeader(w);
    w.i32(0);
    w.i16(cnt);
    w.fill(0, 40);
    return w.buffer();
  };
  // The flag in is the result FileIn must give. Cases with a false chunk size, made with header(),
  // must fail, because the next chunk can't be located. Where chunk() writes the true size and
  // only the content is wrong, the damage stays inside the chunk and the read must succeed.
  const struct {
    const char* what;
    Bytes file;
    bool in;
  } cases[] = {
      {"settings chunk pointing back at itself", FileBuilder().title().header(1005, 1, -8).bytes(), false},
      {"settings chunk size -1", FileBuilder().title().header(1005, 1, -1).raw(Bytes(64, 0)).bytes(), false},
      {"settings chunk size INT32_MIN", FileBuilder().title().header(1020, 20, INT32_MIN).bytes(), false},
      {"known settings chunk past the end", FileBuilder().title().header(1010, 20, 0x7FFFFFFF).raw(Bytes(100, 0)).bytes(),
       false},
      {"title past the end", FileBuilder().header(1000, 10, 0x7FFFFFFF).raw(Bytes(10, 'a')).bytes(), false},
      {"object chunk pointing back at itself", Cat(s, FileBuilder().header(2001, 20, -8).bytes()), false},
      {"second object chunk with negative size",
       Cat(s, FileBuilder().chunk(2001, 20, PointData(1, 1)).header(2002, 20, -43).raw(LineData()).bytes()), false},
      {"unlisted object chunk with negative size",
       Cat(s, FileBuilder().chunk(2001, 20, PointData(1, 1)).header(2004, 20, -16).bytes()), false},
      {"object chunk past the end", Cat(s, FileBuilder().header(2018, 90, 0x7FFFFFFF).raw(image(5, 90)).bytes()), false},
      {"point count far beyond the chunk", Cat(s, FileBuilder().chunk(2008, 20, poly(32767)).bytes()), true},
      {"negative point count", Cat(s, FileBuilder().chunk(2017, 30, poly(-32768)).bytes()), true},
      {"mapped polygon with a huge count", Cat(s, FileBuilder().chunk(2009, 60, mapping(32767)).bytes()), true},
      {"image byte count far beyond the chunk", Cat(s, FileBuilder().chunk(2018, 90, image(0x7FFFFFFF, 90)).bytes()),
       true},
      {"image with extension data, huge count", Cat(s, FileBuilder().chunk(2018, 91, image(0x7FFFFFFF, 91)).bytes()),
       true},
      {"image with the most negative count", Cat(s, FileBuilder().chunk(2018, 91, image(INT32_MIN, 91)).bytes()), true},
      {"group taking two billion members",
       Cat(s, FileBuilder().chunk(2032, 20, GroupData(0x7FFFFFFF)).chunk(2001, 20, PointData(1, 1)).bytes()), true},
      {"group with no room for its name", Cat(s, FileBuilder().chunk(2032, 50, Bytes(30, 0xFF)).bytes()), true},
      {"text style chunk of one byte", FileBuilder().title().chunk(1050, 30, {0x41}).bytes(), true},
  };
  for (const auto& c : cases) {
    WriteAll(t.path("h.zlk"), c.file);
    TZelkData z;
    // For an 18-byte file the budget is 18 / 8 + 4096 = 4098 allocations. It follows the real
    // length of the file and not a size the file claims.
    const size_t budget = TakeBudget(c.file.size());
    const Measure m = Measured([&] { return z.FileIn(t.upath("h.zlk")); }, budget);
    EXPECT_EQ(m.result, c.in) << c.what;
    EXPECT_LE(m.takes, budget) << c.what;
    // Four times the file plus 1 MiB leaves room for the bytes and the records made from them. A
    // buffer sized by a claimed 0x7FFFFFFF would be close to 2 GiB and break this limit.
    EXPECT_LT(m.peak, 4 * c.file.size() + (size_t(1) << 20)) << c.what;
    TZelkData h;
    EXPECT_LE(Measured([&] { return h.FileHeaderIn(t.upath("h.zlk")); }, budget).takes, budget) << c.what;
    // The signature check gets a fixed limit of 1 MiB that does not grow with the file. Its
    // result, like that of FileHeaderIn, is left open here; just the cost counts.
    TZelkData k;
    EXPECT_LT(Measured([&] { return k.FileCheck(t.upath("h.zlk")); }).peak, size_t(1) << 20) << c.what;
  }
}

TEST(ZelkHostile, ClampedObjectsStayConsistentAndWriteBack) {
  TempDir t;
  qm::ByteWriter poly;
  ObjHeader(poly);
  poly.u8(0);
  // Three doubles follow, 24 bytes, so one whole point of 16 fits and the last 8 bytes are half a
  // point. The count must drop from 32767 to 1.
  poly.i16(32767);
  poly.f64(1);
  poly.f64(2);
  poly.f64(3);
  qm::ByteWriter img;
  ObjHeader(img);
  img.i32(0x7FFFFFFF);
  img.i32(1);
  img.fill(0, 64);
  // Nine bytes are all that is left for the image, so its count must become 9 and nothing remains
  // for the extension data.
  img.fill(0xCC, 9);
  WriteAll(t.path("h.zlk"), Cat(SettingsOnly(), FileBuilder()
                                                    .chunk(2008, 20, poly.buffer())
                                                    .chunk(2018, 91, img.buffer())
                                                    .bytes()));
  TZelkData z;
  ASSERT_TRUE(z.FileIn(t.upath("h.zlk")));
  EXPECT_EQ(z.pl[0].cnt, 1);
  EXPECT_EQ(z.pl[0].pos.size(), 1u);
  EXPECT_EQ(z.pl[0].pos[0].Y, 2.0);
  EXPECT_EQ(z.bmx[0].bm.byt, 9);
  EXPECT_EQ(z.bmx[0].bm.bmp.size(), 9u);
  EXPECT_TRUE(z.bmx[0].exdata.empty());
  // Writing and reading once more shows that the lowered image count still agrees with the bytes
  // it describes.
  EXPECT_TRUE(z.FileOut(t.upath("o.zlk")));
  TZelkData r;
  EXPECT_TRUE(r.FileIn(t.upath("o.zlk")));
  EXPECT_EQ(r.bmx[0].bm.bmp, z.bmx[0].bm.bmp);
}

TEST(ZelkHostile, ManyTinyChunksUseMemoryInProportionToTheFile) {
  TempDir t;
  const struct {
    int id, ver;
  } kinds[] = {{2001, 20}, {2002, 30}, {2032, 30}, {2009, 60}, {2007, 30}};
  for (const auto& k : kinds) {
    FileBuilder b;
    b.raw(SettingsOnly());
    // A header with size 0 still makes one object, for 8 bytes of file. The 20000 headers add
    // 160000 bytes and so 20000 allocations to the budget, about one per object.
    for (int i = 0; i < 20000; ++i) b.header(k.id, k.ver, 0);
    WriteAll(t.path("m.zlk"), b.bytes());
    TZelkData z;
    const Bytes file = ReadAll(t.path("m.zlk"));
    const size_t budget = TakeBudget(file.size());
    const Measure m = Measured([&] { return z.FileIn(t.upath("m.zlk")); }, budget);
    EXPECT_TRUE(m.result) << k.id;
    EXPECT_LE(m.takes, budget) << k.id;
    EXPECT_EQ(z.EntN, 20000) << k.id;
    // The largest in-memory record (a mapped polygon) is about 1.1 KB.
    EXPECT_LT(m.peak, 20000u * 4000u) << k.id;
  }
}

TEST(ZelkHostile, EveryPrefixOfAWrittenFileFailsOrReadsWholeChunks) {
  TempDir t;
  TZelkData m;
  m.Title = u"prefix";
  Fill f(9);
  AddEveryKind(m, f);
  ASSERT_TRUE(m.FileOut(t.upath("full.zlk")));
  const Bytes full = ReadAll(t.path("full.zlk"));
  const auto chunks = Chunks(full);
  std::vector<size_t> ends;  // prefix lengths that end at a chunk's end
  size_t settingsEnd = 0;
  for (const auto& c : chunks) {
    ends.push_back(c.at + static_cast<size_t>(c.size));
    // Ids below 2000 are settings, so after the loop this is the end of the last settings chunk,
    // where the objects begin.
    if (c.id < 2000) settingsEnd = ends.back();
  }
  // Cuts around each chunk's header, data and end, and where the checks turn.
  std::vector<size_t> bounds = {264};
  for (const auto& c : chunks) {
    bounds.push_back(c.at - 8);
    bounds.push_back(c.at - 4);
    bounds.push_back(c.at);
    bounds.push_back(c.at + static_cast<size_t>(c.size));
  }
  // A chunk header takes 8 bytes, so these steps cut before the first object's header, at each
  // byte inside it, right after it and one byte into its data.
  for (size_t k = 0; k <= 9; ++k) bounds.push_back(settingsEnd + k);
  const std::vector<size_t> lengths = qmtest::PrefixLengths(full.size(), bounds);
  ASSERT_LT(lengths.size(), full.size() / 2);  // the file is larger than the sweep

  MemFile mf(full);
  size_t fails = 0;
  // One model for all prefixes: reading overwrites the settings and appends
  // objects, so it is emptied only after objects were read into it.
  TZelkData z;
  // Runs from the longest prefix down, because cut() can't bring bytes back. This relies on the
  // lengths being in rising order.
  for (auto it = lengths.rbegin(); it != lengths.rend(); ++it) {
    const size_t n = *it;
    mf.cut(n);
    if (z.EntN != 0) z.DataFree();
    const bool ok = z.FileIn(mf.path());
    const size_t whole = static_cast<size_t>(std::count_if(ends.begin(), ends.end(), [&](size_t e) { return e <= n; }));
    // A read must succeed just when the cut falls on the end of a chunk; one byte of a following
    // header is enough to make it fail.
    const bool atEnd = std::find(ends.begin(), ends.end(), n) != ends.end();
    ASSERT_EQ(ok, atEnd) << "prefix " << n;
    if (ok) {
      // The first 13 chunks add no objects, so 15 whole chunks must give 2. With fewer than 13 the
      // unsigned difference would wrap, hence the 0.
      const size_t objects = whole > 13 ? whole - 13 : 0;
      ASSERT_EQ(z.EntN, static_cast<int32_t>(objects)) << "prefix " << n;
    } else {
      ++fails;
    }
    // The signature and the header pass on a sample of the prefixes.
    if (n % 61 == 0 || atEnd || (n >= settingsEnd && n <= settingsEnd + 9) || (n >= 263 && n <= 265)) {
      TZelkData c, h;
      ASSERT_EQ(c.FileCheck(mf.path()), n >= 264) << "prefix " << n;
      // Past the settings, the header read needs the 8 header bytes of the first object chunk but
      // none of its data. So settingsEnd + 7 fails and settingsEnd + 8 passes, although FileIn
      // fails at both. Up to settingsEnd, only a cut at a chunk's end passes.
      const bool header = n >= settingsEnd + 8 || (n <= settingsEnd && atEnd);
      ASSERT_EQ(h.FileHeaderIn(mf.path()), header) << "prefix " << n;
    }
  }
  EXPECT_GT(fails, 0u);
}
