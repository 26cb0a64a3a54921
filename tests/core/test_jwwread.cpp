// Reading whole drawings: entity lists, definitions, the text-expression
// context, bound images, the preview, and files that end early.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "core/JwwArchive.h"
#include "core/UnitVal.h"
#include "test_jwwwrite_util.h"

using Bytes = std::vector<uint8_t>;
using namespace jwwtest;

namespace {

// Line i runs from (i, 0) to (i, 1), so a test can tell from start_x alone which line it got back:
// the last of 2500 has start_x 2499.
Bytes Lines(int n, int ver = 700) {
  TJwwData m;
  NewDrawing(m, ver);
  for (int i = 0; i < n; ++i) Add(m.MainList(), Line(i, 0, i, 1));
  return Build(m, ver);
}

void WriteFile(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Bytes ReadAll(const std::string& path) {
  Bytes b;
  qm::ReadFileBytes(path, b);
  return b;
}

// ReadHeader moves pos past the header, so the result is the offset of the 16-bit entity count.
// Tests that replace that count or search the entity list start from here.
size_t HeaderEnd(const Bytes& b) {
  TJwwData m;
  size_t pos = 0;
  EXPECT_TRUE(m.ReadHeader(b, pos));
  return pos;
}

// A v700 drawing with one text naming each image, ending in an image section
// built by hand.
Bytes WithImageSection(const Bytes& section) {
  TJwwData m;
  NewDrawing(m, 700);
  Add(m.MainList(), Moji(u"^@BM%temp%good.bin,10,10"));
  Bytes b = Build(m, 700);  // ends with an image count of 0
  // Takes off the 4-byte image count of 0, so that the section passed in brings its own count and
  // follows the definitions directly.
  b.resize(b.size() - 4);
  b.insert(b.end(), section.begin(), section.end());
  return b;
}

void PutImage(qm::ByteWriter& w, const std::u16string& name, const Bytes& bytes) {
  // Option 0x20 selects the string form that makes the reader set MojiEncode. The name is written
  // this way whatever options the rest of the drawing was built with.
  qm::JwwArcWriter ar(w, 700, 700, 0x20);
  ar.WriteCString(name);
  w.i32(static_cast<int32_t>(bytes.size()));
  w.bytes(bytes.data(), bytes.size());
}

}  // namespace

TEST(JwwRead, EmptyDrawing) {
  TJwwData src;
  NewDrawing(src, 600);
  Bytes b = Build(src, 600);
  EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{0, 0, 0, 0}));  // two counts of 0
  TJwwData m;
  EXPECT_TRUE(Parse(m, b));
  EXPECT_EQ(m.Enthd.n1, 0);
  EXPECT_TRUE(m.EntNo.empty());
  EXPECT_EQ(m.EntBlockDefN, 0);
  EXPECT_EQ(m.EntBlockTreeN, 0);
}

TEST(JwwRead, ArraysHoldExactlyTheirCounts) {
  // Counts on both sides of 1000 and one well beyond would expose an array that grows in steps and
  // is not trimmed to the number read.
  for (int n : {999, 1000, 1001, 2500}) {
    TJwwData m;
    ASSERT_TRUE(Parse(m, Lines(n)));
    EXPECT_EQ(m.EntLineN, n);
    EXPECT_EQ(m.EntLine.size(), static_cast<size_t>(n));
    EXPECT_EQ(m.EntNo.size(), static_cast<size_t>(n));
    EXPECT_EQ(m.EntLine[static_cast<size_t>(n - 1)].start_x, n - 1);
    EXPECT_EQ(m.EntNo[static_cast<size_t>(n - 1)].EntNo, n - 1);
  }
}

TEST(JwwRead, EveryKindAndItsSlots) {
  TJwwData src;
  NewDrawing(src, 700);
  TJwwEntListRef l = src.MainList();
  TEntJwwEnko arc;
  arc.att = Att(1, 2);
  arc.dHankei = 5;
  arc.dHenpeiRitsu = 1;
  TEntJwwTen pt;
  pt.att = Att(100, 2);
  pt.nCode = 3;
  pt.dBairitsu = 2;
  TEntJwwSolid so;
  so.att = Att(1, 10);
  so.Color = 0x00112233;
  TEntJwwSunpo dim;
  dim.att = Att(1, 2);
  dim.Moji = Moji(u"123");
  Add(l, Moji(u"first"));
  Add(l, Line(1, 2, 3, 4));
  Add(l, arc);
  Add(l, pt);
  Add(l, dim);
  Add(l, so);
  Add(l, Insert(9));
  Add(l, Moji(u"second"));
  TJwwData m;
  ASSERT_TRUE(Parse(m, Build(src, 700)));
  const int kinds[] = {4, 1, 2, 3, 5, 6, 7, 4};
  ASSERT_EQ(m.Enthd.n1, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(m.EntNo[static_cast<size_t>(i)].EntType, kinds[i]) << i;
  // EntNo indexes the array of the entity's own kind, not the drawing's list. The eighth entity is
  // the second text, hence slot 1 of EntMoji.
  EXPECT_EQ(m.EntNo[7].EntNo, 1);
  EXPECT_EQ(m.EntMoji[1].str, u"second");
  EXPECT_EQ(m.EntLine[0].end_y, 4);
  EXPECT_EQ(m.EntEnko[0].dHankei, 5);
  EXPECT_EQ(m.EntTen[0].nCode, 3u);
  EXPECT_EQ(m.EntTen[0].dBairitsu, 2);
  EXPECT_EQ(m.EntSunpo[0].Moji.str, u"123");
  EXPECT_EQ(m.EntSolid[0].Color, 0x00112233u);
  // The insert names no definition: written with a number that names none.
  EXPECT_EQ(m.EntBlock[0].nNumber, qm::kJwwNoBlockDef);
  EXPECT_FALSE(m.MojiEncode);
}

TEST(JwwRead, CutInsideAnObjectFailsAndKeepsWhatCameBefore) {
  Bytes b = Lines(10, 700);
  // The image count (4 bytes), the definition count (2) and ten lines of 49
  // bytes (a tag and 47 bytes; the first has a new-class record instead).
  const size_t listEnd = b.size() - 4 - 2;
  const size_t tenthLine = listEnd - 49;
  // Keeps the two-byte tag and 18 of the tenth line's 47 bytes, so the count of ten is still
  // plausible and the failure comes while reading the object.
  Bytes cut(b.begin(), b.begin() + static_cast<long>(tenthLine + 20));
  TJwwData m;
  EXPECT_FALSE(Parse(m, cut));
  // n1 and the size of EntNo follow the count in the file, while EntLineN counts finished lines.
  // The slot of the cut line stays at type 0, so code walking EntNo has to expect empty slots.
  EXPECT_EQ(m.Enthd.n1, 10);
  EXPECT_EQ(m.EntLineN, 9);  // the cut line is not kept with zeros for its missing bytes
  ASSERT_EQ(m.EntNo.size(), 10u);
  EXPECT_EQ(m.EntNo[8].EntType, 1);
  EXPECT_EQ(m.EntNo[9].EntType, 0);
  EXPECT_EQ(m.EntLine[8].start_x, 8);
  // The context was set before the list was read.
  EXPECT_EQ(qm::gZumenPath, u"mem.jww");
}

TEST(JwwRead, CountThatCannotFitFailsBeforeAllocating) {
  Bytes b = Lines(10, 700);
  // Six lines of 49 bytes precede the two closing counts, which makes this the start of the fifth
  // line. After the cut, 61 + 3 * 49 + 20 = 228 bytes remain for ten entities, under 23 each, and
  // the count is refused. The test above leaves 473 bytes, and there reading starts.
  const size_t fifthLine = b.size() - 4 - 2 - 6 * 49;
  Bytes cut(b.begin(), b.begin() + static_cast<long>(fifthLine + 20));
  TJwwData m;
  EXPECT_FALSE(Parse(m, cut));
  EXPECT_EQ(m.Enthd.n1, 0);
  EXPECT_TRUE(m.EntNo.empty());
  EXPECT_EQ(m.EntBlockTreeN, 0);
}

TEST(JwwRead, UnknownSecondClassEndsTheReading) {
  TJwwData src;
  NewDrawing(src, 700);
  Add(src.MainList(), Line(1, 1, 2, 2));
  Add(src.MainList(), Line(3, 3, 4, 4));
  Add(src.MainList(), Moji(u"x"));
  Bytes b = Build(src, 700);
  const size_t at = HeaderEnd(b);
  // The text's class record "CDataMoji" becomes "CDataMojj".
  auto it = std::search(b.begin() + static_cast<long>(at), b.end(), std::begin("CDataMoji"), std::end("CDataMoji") - 1);
  ASSERT_NE(it, b.end());
  // Changing the ninth letter leaves the record's length field correct, so it is the unknown name
  // that has to stop the reading. Without a known class the size of the object is unknown and
  // nothing after it can be located.
  it[8] = 'j';
  TJwwData m;
  EXPECT_FALSE(Parse(m, b));
  EXPECT_EQ(m.EntLineN, 2);
  EXPECT_EQ(m.EntMojiN, 0);
  EXPECT_EQ(m.EntLine[1].end_x, 4);
}

TEST(JwwRead, TextSizesThatAreNotNumbers) {
  TJwwData src;
  NewDrawing(src, 700);
  TEntJwwMoji t = Moji(u"x");
  // A size that is not a number comes back as 3.0 and an infinite spacing as 0.0. Neither makes
  // the reading fail.
  t.dSizeY = std::nan("");
  t.dKankaku = std::numeric_limits<double>::infinity();
  Add(src.MainList(), t);
  TJwwData m;
  ASSERT_TRUE(Parse(m, Build(src, 700)));
  EXPECT_EQ(m.EntMoji[0].dSizeY, 3.0);
  EXPECT_EQ(m.EntMoji[0].dKankaku, 0.0);
}

TEST(JwwRead, DrawingTimeText) {
  struct Case {
    int32_t t;
    const char16_t* text;
  } cases[] = {{0, u"0 : 00"}, {59, u"0 : 00"}, {3600, u"1 : 00"}, {3725, u"1 : 02"}, {36000, u"10 : 00"},
               {3600 * 100 + 60 * 59, u"100 : 59"}};
  // Seconds are dropped, minutes are padded to two digits, and hours are neither padded nor
  // wrapped at 24. 3725 is 1 * 3600 + 2 * 60 + 5, giving "1 : 02"; 363540 gives "100 : 59".
  for (const Case& c : cases) {
    TJwwData src;
    NewDrawing(src, 600);
    src.Enthd.lnDrawTime = c.t;
    TJwwData m;
    ASSERT_TRUE(Parse(m, Build(src, 600)));
    EXPECT_EQ(qm::gDrawTimeText, c.text) << c.t;
  }
}

TEST(JwwRead, MemoLinesAndTitle) {
  struct Case {
    std::u16string memo, m1, m2, title;
  } cases[] = {
      {u"", u"", u"", u""},
      {u"one line", u"one line", u"", u"one line"},
      {u"a\r\nb\r\nc", u"a", u"b\r\nc", u"a\u3000b\r\nc"},
      {u"\r\nx", u"", u"x", u"\u3000x"},
  };
  // The memo is split at its first CR LF, and later breaks stay in gMemo2. In these cases the
  // title equals the memo with that first break replaced by U+3000, even when the first line is
  // empty; a memo without a break gets no such space.
  for (const Case& c : cases) {
    TJwwData src;
    NewDrawing(src, 600);
    src.Enthd.strMemo = c.memo;
    src.Enthd.dPrtBairitsu = 2.5;
    TJwwData m;
    // The limit -1 means a full reading, which sets the global context. A limit of 0 or more is a
    // preview and leaves the context as it was.
    ASSERT_TRUE(qm::JwwReadDrawing(m, Build(src, 600), u"/d/x.jww", -1));
    EXPECT_EQ(qm::gMemo1, c.m1);
    EXPECT_EQ(qm::gMemo2, c.m2);
    EXPECT_EQ(qm::gZumenTitle, c.title);
    EXPECT_EQ(qm::gZumenPath, u"/d/x.jww");
    EXPECT_EQ(qm::gPrtScale, 2.5);
  }
}

TEST(JwwRead, RefusedHeaderLeavesTheContextAlone) {
  qm::gZumenPath = u"before";
  Bytes b = Lines(3);
  // The version is stored at offset 8, low byte first. These two bytes make it 11024, far above
  // 700, so the header is refused before the entity list is reached.
  b[8] = 0x10;  // version 0x2B10
  b[9] = 0x2B;
  TJwwData m;
  EXPECT_FALSE(Parse(m, b));
  EXPECT_EQ(qm::gZumenPath, u"before");
  EXPECT_EQ(m.EntLineN, 0);
}

TEST(JwwRead, MissingFile) {
  TJwwData m;
  // The line added beforehand shows that a failed FileIn also empties the model: the old contents
  // do not survive an unreadable path.
  Add(m.MainList(), Line(0, 0, 1, 1));
  EXPECT_FALSE(m.FileIn(u"/nonexistent/dir/x.jww"));
  EXPECT_EQ(m.EntLineN, 0);
  EXPECT_EQ(m.EntBlockTreeN, 0);
}

TEST(JwwRead, DefinitionsAndTheBlockTree) {
  TJwwData src;
  NewDrawing(src, 700);
  TEntJwwBlockDef& d = AddDef(src, 4, u"door");
  Add(d.List(), Line(0, 0, 1, 0));
  Add(d.List(), Moji(u"in def"));
  Add(src.MainList(), Insert(4, 10, 20));
  TJwwData m;
  ASSERT_TRUE(Parse(m, Build(src, 700)));
  ASSERT_EQ(m.EntBlockDefN, 1);
  EXPECT_EQ(m.Enthd.n2, 1);
  const TEntJwwBlockDef& r = m.EntBlockDef[0];
  EXPECT_EQ(r.strName, u"door");
  EXPECT_EQ(r.nNumber, 0u);  // renumbered from 4 as the first written definition
  EXPECT_EQ(m.EntBlock[0].nNumber, 0u);
  EXPECT_EQ(r.N, 2);
  EXPECT_EQ(r.mLineN, 1);
  EXPECT_EQ(r.mMoji[0].str, u"in def");
  EXPECT_TRUE(r.ref_flag);
  EXPECT_EQ(m.EntBlockTreeN, 1);
  // defno is an index into EntBlockDef, not a definition number. An insert without a definition
  // has -1 there.
  EXPECT_EQ(m.EntBlockTree[0].defno, 0);
}

TEST(JwwRead, PreviewStopsAtTheLimit) {
  TJwwData src;
  NewDrawing(src, 700);
  for (int i = 0; i < 25; ++i) Add(src.MainList(), Line(i, 0, i, 1));
  TEntJwwBlockDef& d = AddDef(src, 0, u"d");
  for (int i = 0; i < 5; ++i) Add(d.List(), Line(100 + i, 0, 0, 0));
  Add(src.MainList(), Insert(0));  // the 26th entity
  Bytes b = Build(src, 700);
  qm::gZumenPath = u"untouched";

  TJwwData m;
  // Stopping at the limit counts as success. n1 still reports the file's 26 entities, the 16 slots
  // not reached keep type 0, and the definitions are not read.
  EXPECT_TRUE(Parse(m, b, 10));
  EXPECT_EQ(m.EntLineN, 10);
  EXPECT_EQ(m.Enthd.n1, 26);
  for (size_t i = 10; i < 26; ++i) EXPECT_EQ(m.EntNo[i].EntType, 0);
  EXPECT_EQ(m.EntBlockDefN, 0);
  EXPECT_EQ(m.EntLine.size(), 10u);

  // Zero is a real limit, unlike -1: the header and the count are read, but no entity. The same
  // model is reused, so this also shows that the ten lines from the previous call are dropped.
  EXPECT_TRUE(Parse(m, b, 0));
  EXPECT_EQ(m.EntLineN, 0);
  EXPECT_EQ(m.Enthd.n1, 26);

  // 26 in the drawing, 2 of the definition's 5.
  EXPECT_TRUE(Parse(m, b, 28));
  EXPECT_EQ(m.EntBlockN, 1);
  ASSERT_EQ(m.EntBlockDefN, 1);
  EXPECT_EQ(m.EntBlockDef[0].mLineN, 2);
  EXPECT_EQ(m.EntBlockDef[0].N, 5);
  EXPECT_EQ(qm::gZumenPath, u"untouched");

  jwwtest::TempDir dir;
  WriteFile(dir.file("p.jww"), b);
  // The limit of 1000 is above the 26 + 5 entities present, so everything is read. It is still a
  // preview, and the context stays untouched.
  EXPECT_TRUE(m.FilePrevIn(dir.u("p.jww"), 1000));
  EXPECT_EQ(m.EntLineN, 25);
  EXPECT_EQ(m.EntBlockDef[0].mLineN, 5);
  EXPECT_EQ(qm::gZumenPath, u"untouched");
}

TEST(JwwRead, ImageSectionOnlyFrom700AndWithTheFlags) {
  qm::ByteWriter w;
  w.i32(1);
  PutImage(w, u"good.bin", Bytes(100, 7));
  Bytes v700 = WithImageSection(w.buffer());

  TJwwData m;
  EXPECT_TRUE(Parse(m, v700));  // both flags off: the section is not read
  EXPECT_EQ(m.BindImageN, 0);
  m.BindImageExr = true;
  EXPECT_TRUE(Parse(m, v700));
  ASSERT_EQ(m.BindImageN, 1);
  EXPECT_EQ(m.BindImage[0].Fname, u"good.bin");
  EXPECT_EQ(m.BindImage[0].Fsize, 100);

  // Version 600 has no image section: trailing bytes are not read as one.
  Bytes v600 = Lines(2, 600);
  v600.insert(v600.end(), w.buffer().begin(), w.buffer().end());
  EXPECT_TRUE(Parse(m, v600));
  EXPECT_EQ(m.BindImageN, 0);

  // A version-700 drawing that ends right after its definitions.
  Bytes bare = v700;
  // w holds the count as well as the image, so the whole section goes. Its absence is accepted as
  // no images, although BindImageExr is still set.
  bare.resize(bare.size() - w.size());
  EXPECT_TRUE(Parse(m, bare));
  EXPECT_EQ(m.BindImageN, 0);
  // Cut inside the count or inside an image: failure.
  for (size_t cut : {size_t(2), w.size() - 1}) {
    Bytes c(v700.begin(), v700.end() - static_cast<long>(w.size() - cut));
    EXPECT_FALSE(Parse(m, c)) << cut;
  }
}

TEST(JwwRead, BoundImageIsStoredInTheFolder) {
  jwwtest::TempDir dir;
  Bytes img(5000);
  // The values wrap at 256 and do not repeat within 256 bytes, so a shifted or reordered block
  // would show in the comparison.
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint8_t>(i * 7);
  qm::ByteWriter w;
  w.i32(1);
  PutImage(w, u"good.bin", img);
  TJwwData m;
  m.BindImageExp = true;
  m.BindImageFolder = dir.u("");
  ASSERT_TRUE(Parse(m, WithImageSection(w.buffer())));
  EXPECT_EQ(ReadAll(dir.file("good.bin")), img);
  // The text was written without option 0x20, so the image name from PutImage is what sets
  // MojiEncode here.
  EXPECT_TRUE(m.MojiEncode);
}

TEST(JwwRead, ImageNamesFromTheDrawingStayInsideTheFolder) {
  jwwtest::TempDir top;
  const std::string folder = top.file("img");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::u16string bad[] = {u"../escape.txt", u"../../escape2.txt", u"sub/x.bin", u"..", u".", u"",
                                u"/tmp/abs-escape.txt", u"a\\..\\..\\b"};
  qm::ByteWriter w;
  w.i32(static_cast<int32_t>(std::size(bad)) + 1);
  for (const auto& n : bad) PutImage(w, n, Bytes(33, 1));
  PutImage(w, u"good.bin", Bytes(10, 2));
  // Other tests create files in /tmp meanwhile, so look for the escapes by name.
  const std::string twoUp = top.path() + "/../escape2.txt";
  auto exists = [](const std::string& p) { return ::access(p.c_str(), F_OK) == 0; };
  // A file left by an earlier run would look like an escape afterwards, so its absence is a
  // precondition.
  ASSERT_FALSE(exists(twoUp));
  ASSERT_FALSE(exists("/tmp/abs-escape.txt"));
  TJwwData m;
  m.BindImageExp = true;
  m.BindImageFolder = qm::FromNative(folder + "/");
  ASSERT_TRUE(Parse(m, WithImageSection(w.buffer())));
  ASSERT_EQ(m.BindImageN, static_cast<int32_t>(std::size(bad)) + 1);
  // The entry after the unusable ones read right.
  EXPECT_EQ(m.BindImage.back().Fname, u"good.bin");
  // The entry keeps its name as the drawing gave it, though no file was stored for it. Code using
  // Fname as a path has to check it itself.
  EXPECT_EQ(m.BindImage[0].Fname, u"../escape.txt");
  EXPECT_EQ(ListDir(folder), (std::vector<std::string>{"good.bin"}));
  EXPECT_EQ(ListDir(top.path()), (std::vector<std::string>{"img"}));
  EXPECT_FALSE(exists(twoUp));
  EXPECT_FALSE(exists("/tmp/abs-escape.txt"));
}

TEST(JwwRead, HugeCountsFailAtOnce) {
  TJwwData m;
  Bytes b = Lines(1, 700);
  const size_t at = HeaderEnd(b);
  struct Case {
    size_t offset;
    Bytes bytes;
  } cases[] = {
      {at, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // 2^32 - 1 entities
      {at, {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}},
      {at, {0xFE, 0xFF}},
  };
  // 0xFFFF announces a 32-bit count. The second case is 2^31, which turns negative in a signed
  // 32-bit integer, and the third is 65534, the largest count that fits the short form.
  for (const Case& c : cases) {
    Bytes h(b.begin(), b.begin() + static_cast<long>(c.offset));
    h.insert(h.end(), c.bytes.begin(), c.bytes.end());
    // The zeros give the reader bytes to go on with, so the failure does not come from the data
    // ending right at the count.
    h.insert(h.end(), 100, 0);
    EXPECT_FALSE(Parse(m, h));
    EXPECT_TRUE(m.EntNo.empty());
  }
  // Definitions and images.
  Bytes d = b;
  // Six bytes are the definition count (2) and the image count (4). The replacement is the long
  // form with 2^31 - 1 definitions.
  d.resize(d.size() - 6);
  d.insert(d.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
  EXPECT_FALSE(Parse(m, d));
  EXPECT_TRUE(m.EntBlockDef.empty());
  Bytes im = b;
  im.resize(im.size() - 4);
  im.insert(im.end(), {0xFF, 0xFF, 0xFF, 0x7F});
  // Without one of the two image flags the section would be skipped and the huge image count never
  // looked at.
  m.BindImageExr = true;
  EXPECT_FALSE(Parse(m, im));
  EXPECT_TRUE(m.BindImage.empty());
}
