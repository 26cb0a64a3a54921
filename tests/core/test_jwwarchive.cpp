// Byte forms of the archive primitives, in both directions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/JwwArchive.h"
#include "test_jwwwrite_util.h"

using qm::ByteReader;
using qm::ByteWriter;
using qm::JwwArcReader;
using qm::JwwArcWriter;
using Bytes = std::vector<uint8_t>;

namespace {

// The fourth writer argument picks the form: with 0x20 set the string goes out as UTF-16, with 0
// as ANSI. Both version arguments stay at 700, so nothing but the flag differs between the two.
Bytes WriteStr(const std::u16string& s, bool utf16) {
  ByteWriter w;
  JwwArcWriter ar(w, 700, 700, utf16 ? 0x20 : 0);
  ar.WriteCString(s);
  return w.buffer();
}

// The reader reports through moji whether the string it met was UTF-16, and used receives the
// position after the whole stored string, including anything behind a NUL. If ReadCString throws,
// used keeps its old value, so it means something only after a successful read.
std::u16string ReadStr(const Bytes& b, bool* moji = nullptr, size_t* used = nullptr) {
  ByteReader r(b.data(), b.size());
  JwwArcReader ar(r, 700, moji);
  std::u16string s = ar.ReadCString();
  if (used) *used = r.pos();
  return s;
}

// Clamping n to the size means that a buffer which is too short gives a shorter head and a failed
// comparison, not a read past its end.
Bytes Head(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(std::min(n, b.size()))); }

}  // namespace

// The lengths sit on both sides of each change of form. An ANSI length up to 254 takes one byte;
// from 255 it takes 0xFF and a little-endian word, so 255 characters need 1 + 2 + 255 = 258 bytes.
// UTF-16 starts with 0xFF 0xFE 0xFF and then follows the same rule with a length in 16-bit units,
// so 255 characters need 3 + 3 + 510 = 516 bytes.
TEST(JwwArchiveString, FormsAndLengths) {
  struct Case {
    size_t len;
    bool utf16;
    // Holds just the leading bytes, enough to fix the length form and the first character; total
    // covers the rest.
    Bytes head;
    size_t total;
  } cases[] = {
      {0, false, {0x00}, 1},
      {3, false, {0x03, 'x', 'x', 'x'}, 4},
      {254, false, {0xFE, 'x'}, 255},
      {255, false, {0xFF, 0xFF, 0x00, 'x'}, 258},
      {65533, false, {0xFF, 0xFD, 0xFF, 'x'}, 65536},
      {0, true, {0xFF, 0xFE, 0xFF, 0x00}, 4},
      {254, true, {0xFF, 0xFE, 0xFF, 0xFE, 'x', 0x00}, 4 + 508},
      {255, true, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 'x', 0x00}, 6 + 510},
      {65535, true, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 'x', 0x00}, 6 + 131070},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "len " << c.len << " utf16 " << c.utf16);
    std::u16string s(c.len, u'x');
    Bytes b = WriteStr(s, c.utf16);
    EXPECT_EQ(b.size(), c.total);
    EXPECT_EQ(Head(b, c.head.size()), c.head);
    // Starts as false, so the UTF-16 cases pass only if the reader really sets it.
    bool moji = false;
    size_t used = 0;
    EXPECT_EQ(ReadStr(b, &moji, &used), s);
    EXPECT_EQ(used, b.size());
    EXPECT_EQ(moji, c.utf16);
  }
}

TEST(JwwArchiveString, Utf16OfAbc) {
  // The length byte is 3 for six bytes of text, because the UTF-16 form counts units and not
  // bytes. Each unit is stored low byte first.
  EXPECT_EQ(WriteStr(u"ABC", true), (Bytes{0xFF, 0xFE, 0xFF, 0x03, 0x41, 0x00, 0x42, 0x00, 0x43, 0x00}));
}

TEST(JwwArchiveString, ShiftJisBytesAndLengthInBytes) {
  // Two characters of two bytes each: the length counts bytes.
  Bytes b = WriteStr(u"日本", false);
  EXPECT_EQ(b, (Bytes{0x04, 0x93, 0xFA, 0x96, 0x7B}));
  EXPECT_EQ(ReadStr(b), u"日本");
  // The backslash byte and the tilde keep their code page 932 meaning.
  EXPECT_EQ(ReadStr(Bytes{0x03, 'a', 0x5C, 0x7E}), u"a\\~");
}

TEST(JwwArchiveString, TooLongForItsFormFailsTheWrite) {
  // 65534 is 0xFFFE and would be stored as 0xFF 0xFE 0xFF, the same three bytes that announce
  // UTF-16. The ANSI form therefore ends at 65533, while UTF-16 can use its length word up to
  // 65535.
  EXPECT_THROW(WriteStr(std::u16string(65534, u'x'), false), qm::IoError);
  EXPECT_THROW(WriteStr(std::u16string(65536, u'x'), true), qm::IoError);
  // 32767 double-byte characters are 65534 bytes: too long for ANSI.
  EXPECT_THROW(WriteStr(std::u16string(32767, u'日'), false), qm::IoError);
  // 32766 characters are 65532 bytes, just inside the ANSI limit of 65533.
  EXPECT_NO_THROW(WriteStr(std::u16string(32766, u'日'), false));
}

TEST(JwwArchiveString, ReadingStopsAtNulAndConsumesTheRest) {
  size_t used = 0;
  // The stored length, not the NUL, decides how far the reader moves: 1 length byte and 4 text
  // bytes make 5. Stopping at the NUL would leave 'c' to be taken as the start of the next field.
  // The 0x99 stays unread.
  EXPECT_EQ(ReadStr(Bytes{0x04, 'a', 'b', 0x00, 'c', 0x99}, nullptr, &used), u"ab");
  EXPECT_EQ(used, 5u);
  // The same rule in UTF-16: 4 bytes of prefix and length plus 2 units of 2 bytes make 8, and 'z'
  // is left over.
  EXPECT_EQ(ReadStr(Bytes{0xFF, 0xFE, 0xFF, 0x02, 'a', 0x00, 0x00, 0x00, 'z'}, nullptr, &used), u"a");
  EXPECT_EQ(used, 8u);
  // The writer's ANSI length stops at the first NUL too.
  EXPECT_EQ(WriteStr(std::u16string(u"ab\0cd", 5), false), (Bytes{0x02, 'a', 'b'}));
}

TEST(JwwArchiveString, LengthFfffIsAnAnsiLength) {
  // After the 0xFF escape the word 0xFFFF is a plain length of 65535, and only 0xFFFE there leads
  // to UTF-16. The bytes are built by hand because the writer refuses ANSI strings longer than
  // 65533.
  Bytes b = {0xFF, 0xFF, 0xFF};
  b.insert(b.end(), 65535, 'q');
  size_t used = 0;
  EXPECT_EQ(ReadStr(b, nullptr, &used), std::u16string(65535, u'q'));
  EXPECT_EQ(used, b.size());
}

TEST(JwwArchiveString, CutShortIsAnError) {
  // One short and one long string in each form, so that the cuts also fall inside the escaped
  // length word and the UTF-16 prefix, not just inside the text.
  const Bytes forms[] = {WriteStr(u"hello", false), WriteStr(std::u16string(300, u'x'), false),
                         WriteStr(u"hello", true), WriteStr(std::u16string(300, u'x'), true)};
  for (const Bytes& full : forms) {
    // Runs over each proper prefix, from the empty buffer to one byte short. None may come back as
    // a shorter string.
    for (size_t n = 0; n < full.size(); ++n) {
      Bytes cut = Head(full, n);
      EXPECT_THROW(ReadStr(cut), qm::IoError) << "prefix " << n;
    }
  }
}

TEST(JwwArchiveString, CleanReadDropsControlCharacters) {
  Bytes b = {0x05, 'a', 0x0D, 0x0A, 'b', 0x09};
  ByteReader r(b.data(), b.size());
  JwwArcReader ar(r, 700);
  EXPECT_EQ(ar.ReadCStringClean(), u"ab");
}

// A count below 65535 is one word. 0xFFFF is the escape for a 32-bit count that follows, so 65535
// itself must already take the long form of six bytes.
TEST(JwwArchiveCount, WordOrEscapedDword) {
  struct Case {
    int32_t n;
    Bytes bytes;
  } cases[] = {
      {0, {0x00, 0x00}},
      {1, {0x01, 0x00}},
      {65534, {0xFE, 0xFF}},
      {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {65536, {0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
      {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
  };
  for (const Case& c : cases) {
    ByteWriter w;
    JwwArcWriter ar(w, 700, 700, 0);
    ar.WriteCount(c.n);
    EXPECT_EQ(w.buffer(), c.bytes) << c.n;
    // The reader gets the table's bytes and not the writer's output, so a mistake shared by both
    // sides can't cancel out.
    ByteReader r(c.bytes.data(), c.bytes.size());
    JwwArcReader in(r, 700);
    EXPECT_EQ(in.ReadCount(), static_cast<uint32_t>(c.n));
    EXPECT_TRUE(r.atEnd());
  }
}

// A short tag is the index with 0x8000 added. Index 32767 would give 0xFFFF, which marks a new
// class, so from there on the tag is 0x7FFF and a 32-bit index with the top bit set: 70000 is
// 0x00011170 and is stored as 0x80011170.
TEST(JwwArchiveClassTag, ShortAndLongReferences) {
  struct Case {
    int32_t idx;
    Bytes bytes;
  } cases[] = {
      {1, {0x01, 0x80}},
      {32766, {0xFE, 0xFF}},
      {32767, {0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x80}},
      {70000, {0xFF, 0x7F, 0x70, 0x11, 0x01, 0x80}},
  };
  for (const Case& c : cases) {
    ByteWriter w;
    JwwArcWriter ar(w, 700, 700, 0);
    ar.WriteClassTag(c.idx);
    EXPECT_EQ(w.buffer(), c.bytes) << c.idx;
  }
}

TEST(JwwArchiveClassTag, NewClassRecordsAndRunningIndex) {
  // line, line, arc, arc: "CDataSen" = 1, objects 2 and 3, "CDataEnko" = 4,
  // objects 5 and 6.
  ByteWriter w;
  JwwArcWriter ar(w, 600, 600, 0);
  // Classes and objects share one running index, which is why NextObject must follow each class
  // part. Without it the second arc would not refer to index 4.
  for (int cls : {1, 1, 2, 2}) {
    size_t at = w.size();
    ar.WriteClassPart(cls);
    ar.NextObject();
    Bytes tag(w.buffer().begin() + static_cast<long>(at), w.buffer().end());
    if (cls == 1 && at == 0) {
      // A new class record is 0xFFFF, the version (600 is 0x0258), the length of the name and the
      // name without a terminator.
      Bytes want = {0xFF, 0xFF, 0x58, 0x02, 0x08, 0x00};
      want.insert(want.end(), {'C', 'D', 'a', 't', 'a', 'S', 'e', 'n'});
      EXPECT_EQ(tag, want);
    }
  }
  const Bytes& b = w.buffer();
  // Second line references class 1; the second arc references class 4.
  EXPECT_EQ(b[14], 0x01);
  // The first record takes 2 + 2 + 2 + 8 = 14 bytes, so the second tag is the word at offsets 14
  // and 15.
  EXPECT_EQ(b[15], 0x80);
  EXPECT_EQ(Bytes(b.end() - 2, b.end()), (Bytes{0x04, 0x80}));

  // The reader gives the same kinds back from those tags.
  ByteReader r(b.data(), b.size());
  JwwArcReader in(r, 600);
  // The reader keeps the same running index and needs the same NextObject calls, otherwise its
  // class numbers drift away from those in the tags.
  for (int want : {1, 1, 2, 2}) {
    EXPECT_EQ(in.ReadEntityTag(), want);
    in.NextObject();
  }
}

TEST(JwwArchiveClassTag, LongReferenceWithTopBitReadsTheIndex) {
  // Class "CDataTen" takes index 1; a long reference to 0x80000001 names it.
  Bytes b = {0xFF, 0xFF, 0xBC, 0x02, 0x08, 0x00, 'C', 'D', 'a', 't', 'a', 'T', 'e', 'n', 0xFF, 0x7F, 0x01, 0x00, 0x00, 0x80};
  // The bytes hold a point class at version 700 and then 0x7FFF with the long index. The top bit
  // only marks a class reference and has to be masked off before the lookup.
  ByteReader r(b.data(), b.size());
  JwwArcReader in(r, 700);
  EXPECT_EQ(in.ReadEntityTag(), 3);
  in.NextObject();
  EXPECT_EQ(in.ReadEntityTag(), 3);
}

TEST(JwwArchiveClassTag, UnknownClassOrReferenceIsAnError) {
  Bytes unknown = {0xFF, 0xFF, 0xBC, 0x02, 0x05, 0x00, 'C', 'D', 'a', 't', 'a'};
  ByteReader r1(unknown.data(), unknown.size());
  JwwArcReader a1(r1, 700);
  EXPECT_THROW(a1.ReadEntityTag(), qm::IoError);
  // A reference to a class never read, and an object reference (below 0x8000).
  for (Bytes b : {Bytes{0x05, 0x80}, Bytes{0x01, 0x00}, Bytes{0x00, 0x80}}) {
    // Each reference gets a reader of its own that has met no class, so index 5 can't be found.
    // 0x8000 names index 0, which no class has because numbering starts at 1.
    ByteReader r(b.data(), b.size());
    JwwArcReader a(r, 700);
    EXPECT_THROW(a.ReadEntityTag(), qm::IoError);
  }
}

// The attribute is 4 + 1 + 2 + 2 + 2 + 2 = 13 bytes. From version 351 the pen width adds a word
// between the colour and the layer, which moves everything behind it by two bytes.
TEST(JwwArchiveAttr, ThirteenBytesUpTo350FifteenFrom351) {
  TEntJwwAttr a;
  a.lGroup = 0x01020304;
  a.nPenStyle = 5;
  a.nPenColor = 6;
  a.nPenWidth = 7;
  a.nLayer = 8;
  a.nGLayer = 9;
  a.sFlg = 0x0A0B;
  for (int ver : {350, 351}) {
    ByteWriter w;
    JwwArcWriter ar(w, ver, ver, 0);
    ar.WriteAttr(a, 1);
    Bytes want = {0x04, 0x03, 0x02, 0x01, 5, 6, 0};
    if (ver >= 351) want.insert(want.end(), {7, 0});
    want.insert(want.end(), {8, 0, 9, 0, 0x0B, 0x0A});
    EXPECT_EQ(w.buffer(), want) << ver;
    ByteReader r(want.data(), want.size());
    JwwArcReader in(r, ver);
    TEntJwwAttr back = in.ReadAttr();
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(back.lGroup, a.lGroup);
    // Version 350 has no place for the width, so the 7 is lost on writing and comes back as 0.
    EXPECT_EQ(back.nPenWidth, ver >= 351 ? 7 : 0);
    EXPECT_EQ(back.nLayer, 8);
    EXPECT_EQ(back.nGLayer, 9);
    EXPECT_EQ(back.sFlg, 0x0A0B);
  }
}

// The third writer argument is 700 in all cases, so what changes between 350 and 420 follows from
// the second one. The kind decides which values are allowed: colour 10 survives in a solid but
// becomes 1 in a line.
TEST(JwwArchiveAttr, ConversionByVersionAndKind) {
  JwwTypeInit();
  struct Case {
    int ver;
    int kind;
    uint8_t style;
    uint16_t color;
    uint8_t wantStyle;
    uint16_t wantColor;
  } cases[] = {
      {350, 1, 32, 103, 4, 3},      // SXF style and colour fall back below 420
      {420, 1, 32, 103, 32, 103},   // kept from 420
      {300, 1, 44, 150, 17, 1},     // 44 -> 17; colours above 116 take the default
      {300, 2, 31, 116, 1, 2},
      {300, 1, 50, 101, 1, 2},      // 46..62 take the default style
      {700, 3, 5, 2, 1, 2},         // points keep only 1 and 100
      {700, 3, 100, 2, 100, 2},
      {700, 4, 12, 2, 1, 2},        // texts keep 1..9
      {700, 6, 1, 10, 1, 10},       // a solid keeps colour 10
      {700, 1, 1, 10, 1, 1},        // a line does not
      {700, 1, 10, 0, 1, 1},
      {300, 7, 44, 150, 44, 150},   // inserts are not converted
      {300, 8, 0, 0, 0, 0},         // nor definitions
      {300, 5, 44, 150, 44, 1},     // dimensions: colour only
  };
  for (const Case& c : cases) {
    TEntJwwAttr a = jwwtest::Att(c.style, c.color);
    ByteWriter w;
    JwwArcWriter ar(w, c.ver, 700, 0);
    ar.WriteAttr(a, c.kind);
    const Bytes& b = w.buffer();
    SCOPED_TRACE(testing::Message() << "ver " << c.ver << " kind " << c.kind << " style " << int(c.style));
    // Style is the byte after the four-byte group and colour the word behind it. The width comes
    // later, so these offsets hold for each version in the table.
    EXPECT_EQ(b[4], c.wantStyle);
    EXPECT_EQ(b[5] | (b[6] << 8), c.wantColor);
  }
}

TEST(JwwArchiveAttr, LayersAndWidthOutOfRange) {
  // Layers run from 0 to 15 and the width up to 30000. A value beyond that becomes 0 and not the
  // nearest limit: 16, 17 and 30001 all read back as 0.
  TEntJwwAttr a = jwwtest::Att(1, 2, 16, 17);
  a.nPenWidth = 30001;
  ByteWriter w;
  JwwArcWriter ar(w, 700, 700, 0);
  ar.WriteAttr(a, 1);
  ByteReader r(w.buffer().data(), w.size());
  JwwArcReader in(r, 700);
  TEntJwwAttr b = in.ReadAttr();
  EXPECT_EQ(b.nLayer, 0);
  EXPECT_EQ(b.nGLayer, 0);
  EXPECT_EQ(b.nPenWidth, 0);
  a.nPenWidth = 30000;
  a.nLayer = 15;
  ByteWriter w2;
  JwwArcWriter ar2(w2, 700, 700, 0);
  ar2.WriteAttr(a, 1);
  ByteReader r2(w2.buffer().data(), w2.size());
  JwwArcReader in2(r2, 700);
  b = in2.ReadAttr();
  EXPECT_EQ(b.nPenWidth, 30000);
  EXPECT_EQ(b.nLayer, 15);
}

// The step from 350 to 351 is the two bytes of pen width, so each record grows by exactly that and
// its own part stays the same: a line is 13 + 32 and then 15 + 32 bytes.
TEST(JwwArchivePayload, SizesByVersion) {
  struct Case {
    int ver;
    size_t line, enko, ten, tenSym, moji, solid, solidCol, block;
  } cases[] = {
      {350, 45, 73, 33, 53, 81 + 2, 77, 81, 57},
      {351, 47, 75, 35, 55, 83 + 2, 79, 83, 59},
      {420, 47, 75, 35, 55, 83 + 2, 79, 83, 59},
  };
  for (const Case& c : cases) {
    // A fresh writer for each record keeps the sizes apart, and no class tag is written, so the
    // numbers cover the record alone.
    auto size = [&](auto&& write) {
      ByteWriter w;
      JwwArcWriter ar(w, c.ver, c.ver, 0);
      write(ar);
      return w.size();
    };
    TEntJwwTen t;
    t.att = jwwtest::Att(1, 2);
    TEntJwwTen ts = t;
    // Style 100 makes a point carry its symbol fields, 20 bytes more.
    ts.att.nPenStyle = 100;
    TEntJwwMoji m;
    m.att = jwwtest::Att(1, 2);
    TEntJwwSolid s;
    s.att = jwwtest::Att(1, 2);
    TEntJwwSolid sc = s;
    // Colour 10 makes a solid store its own colour value, four bytes more.
    sc.att.nPenColor = 10;
    EXPECT_EQ(size([](JwwArcWriter& a) { a.WriteLine(TEntJwwLine{}); }), c.line);
    EXPECT_EQ(size([](JwwArcWriter& a) { a.WriteEnko(TEntJwwEnko{}); }), c.enko);
    EXPECT_EQ(size([&](JwwArcWriter& a) { a.WriteTen(t); }), c.ten);
    EXPECT_EQ(size([&](JwwArcWriter& a) { a.WriteTen(ts); }), c.tenSym);
    EXPECT_EQ(size([&](JwwArcWriter& a) { a.WriteMoji(m); }), c.moji);
    EXPECT_EQ(size([&](JwwArcWriter& a) { a.WriteSolid(s); }), c.solid);
    EXPECT_EQ(size([&](JwwArcWriter& a) { a.WriteSolid(sc); }), c.solidCol);
    EXPECT_EQ(size([](JwwArcWriter& a) { a.WriteBlock(TEntJwwBlock{}, 0); }), c.block);
  }
}

TEST(JwwArchivePayload, DimensionBeforeAndFrom420) {
  TEntJwwSunpo d;
  d.att = jwwtest::Att(1, 3, 4, 5);
  d.Sen = jwwtest::Line(0, 0, 10, 0);
  d.Moji = jwwtest::Moji(u"10");
  d.bSxfMode = 2;
  d.Ho1 = jwwtest::Line(0, 0, 0, 5);
  // Style 100 is needed here, or the code and scale set below would not be stored at all.
  d.Te1.att = jwwtest::Att(100, 2);
  d.Te1.nCode = 7;
  d.Te1.dBairitsu = 2;
  for (int ver : {351, 420}) {
    ByteWriter w;
    JwwArcWriter ar(w, ver, 700, 0);
    ar.WriteSunpo(d);
    ByteReader r(w.buffer().data(), w.size());
    JwwArcReader in(r, ver);
    TEntJwwSunpo back;
    in.ReadSunpo(back);
    EXPECT_TRUE(r.atEnd()) << ver;
    EXPECT_EQ(back.Moji.str, u"10");
    EXPECT_EQ(back.Sen.end_x, 10);
    if (ver >= 420) {
      EXPECT_EQ(back.bSxfMode, 2);
      EXPECT_EQ(back.Ho1.end_y, 5);
      EXPECT_EQ(back.Te1.nCode, 7u);
      EXPECT_EQ(back.Te1.dBairitsu, 2);
      // A sub-point without a symbol has zero symbol fields, scale included.
      EXPECT_EQ(back.Te2.dBairitsu, 0);
    } else {
      // An older file: the sub-records carry the dimension's attribute, the
      // points with style 0, and nothing else.
      EXPECT_EQ(back.bSxfMode, 0);
      // The layer 4 and group layer 5 come from the dimension's own attribute, since version 351
      // stores none for the sub-records.
      EXPECT_EQ(back.Ho1.att.nLayer, 4);
      EXPECT_EQ(back.Ho1.end_y, 0);
      EXPECT_EQ(back.Kt2.att.nGLayer, 5);
      EXPECT_EQ(back.Kt2.att.nPenStyle, 0);
      EXPECT_EQ(back.Kt2.dBairitsu, 0);
    }
  }
}

// A point on its own falls back to scale 1, unlike a dimension's sub-points, which get 0. Code
// that shares the reading must keep the two apart.
TEST(JwwArchivePayload, PointWithoutSymbolReadsScaleOne) {
  TEntJwwTen t;
  t.att = jwwtest::Att(1, 2);
  t.start_x = 1.5;
  t.nCode = 9;  // not stored without style 100
  ByteWriter w;
  JwwArcWriter ar(w, 700, 700, 0);
  ar.WriteTen(t);
  ByteReader r(w.buffer().data(), w.size());
  JwwArcReader in(r, 700);
  TEntJwwTen back;
  in.ReadTen(back);
  EXPECT_EQ(back.start_x, 1.5);
  EXPECT_EQ(back.nCode, 0u);
  EXPECT_EQ(back.radKaitenKaku, 0);
  EXPECT_EQ(back.dBairitsu, 1.0);
}

TEST(JwwArchivePayload, TextSizesAsWrittenAndAsRead) {
  // The size is made positive and then held between 1e-10 and 1e10, so a text never goes out with
  // size zero. NaN is passed on, and needs isnan here because it equals nothing, itself included.
  EXPECT_EQ(qm::JwwOutSize(0), 1e-10);
  EXPECT_EQ(qm::JwwOutSize(-5), 5);
  EXPECT_EQ(qm::JwwOutSize(1e12), 1e10);
  EXPECT_TRUE(std::isnan(qm::JwwOutSize(std::nan(""))));
  TEntJwwMoji m = jwwtest::Moji(u"x");
  m.dSizeX = std::numeric_limits<double>::infinity();
  m.dSizeY = std::nan("");
  m.dKankaku = std::nan("");
  ByteWriter w;
  JwwArcWriter ar(w, 700, 700, 0);
  ar.WriteMoji(m);
  ByteReader r(w.buffer().data(), w.size());
  JwwArcReader in(r, 700);
  TEntJwwMoji back;
  in.ReadMoji(back);
  EXPECT_EQ(back.dSizeX, 1e10);  // written clamped
  EXPECT_EQ(back.dSizeY, 3.0);   // NaN passes the writer, the reader makes it 3
  EXPECT_EQ(back.dKankaku, 0.0);
}

// Option 0x08 takes out the %temp% mark and 0x01 the folder in front of an image name; both need
// the comma that ends the name. Ordinary text loses control characters and the marks ^m and \n. If
// nothing is left of a non-empty text it becomes one space, while an empty text stays empty.
TEST(JwwArchiveText, OutputOptions) {
  const std::u16string tmp = u"^@BM%temp%pic.png,120,80";
  const std::u16string path = u"^@BMC:\\img\\pic.png,120,80";
  const std::u16string plain = u"^@BMpic.png,120,80";
  struct Case {
    std::u16string in;
    int opt;
    std::u16string out;
  } cases[] = {
      {tmp, 0, tmp},
      {tmp, 0x08, plain},
      {path, 0x01, plain},
      {u"^@BM/a/b/pic.png,120,80", 0x01, plain},
      {path, 0, path},
      {tmp, 0x09, plain},
      {u"^@BMno-comma", 0x01, u"^@BMno-comma"},
      {u"a^mb\\nc\x01", 0, u"abc"},
      {u"\r\n", 0, u" "},
      {u"", 0x21, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(qm::JwwOutText(c.in, c.opt), c.out) << qm::U8(c.in) << " opt " << c.opt;
}

TEST(JwwArchiveBlockDef, LongTimeStampIsSkipped) {
  // One definition whose dtime has its top bit set: 8 more bytes follow.
  ByteWriter w;
  w.u16(1);  // count
  w.u16(0xFFFF);
  w.u16(700);
  w.u16(9);
  w.bytes("CDataList", 9);
  w.fill(0, 15);  // attribute
  w.u32(5);       // nNumber
  w.u32(1);       // bRefferd
  w.u32(0x80000001u);
  // If these bytes weren't skipped, the first 0xEE would be taken as a name length of 238 and the
  // read would run off the end.
  w.fill(0xEE, 8);
  w.u8(1);
  w.u8('B');
  w.u16(0);  // no entities
  TJwwData m;
  ByteReader r(w.buffer().data(), w.size());
  JwwArcReader ar(r, 700);
  int32_t n2 = 0;
  qm::JwwReadBlockDefList(ar, m, n2);
  EXPECT_TRUE(r.atEnd());
  ASSERT_EQ(m.EntBlockDefN, 1);
  EXPECT_EQ(n2, 1);
  // The top bit only announces the extra bytes and is removed from the stored time.
  EXPECT_EQ(m.EntBlockDef[0].dtime, 1u);
  EXPECT_EQ(m.EntBlockDef[0].nNumber, 5u);
  EXPECT_EQ(m.EntBlockDef[0].strName, u"B");
}
