// The JWK symbol file as written and read.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "core/UnitVal.h"
#include "formats/JwkUnit.h"
#include "formats/jwctype.h"
#include "tests/formats/test_jwc_util.h"

namespace {

using jwct::Bytes;
using jwct::BlockText;
using jwct::PutBlockText;
using jwct::U16At;

// Saves TJwkData symbols, checks the bytes, and checks what the full, header-only and preview
// readers make of good and damaged files. Build makes the symbol that many of the tests share, and
// Dump turns a model into text so that two can be compared. A file is two 200-byte header blocks,
// then lines of 22 bytes, arcs of 32, points of 12 and texts of 24, then the strings. Tests patch
// files at offsets worked out from these sizes, so a change to a record's size or order means
// changing those sums.
class JwkFile : public jwct::FileTest {
 protected:
  JwkFile() : FileTest("qm-jwk-") {}
};

// The header counts and the model's own counts are both included, so a reader that sets one and
// not the other shows up. Entities are taken up to the model's counts, which leaves unused slots
// out.
std::string Dump(const TJwkData& m) {
  jwct::FieldDump d;
  const TEntJwkHeader& h = m.Enthd;
  d.t(h.jwID); d.t(h.comment1); d.t(h.comment2);
  d.i(h.lineCount); d.i(h.arcCount); d.i(h.tenCount); d.i(h.mojiCount);
  d.f(h.org_x); d.f(h.org_y); d.f(h.dispScale); d.i(h.strSpace); d.f(h.scale);
  for (const auto& v : m.EntMjtp) { d.i(v.penNo); d.i(v.width); d.i(v.height); d.i(v.dist); }
  d.i(m.lineN); d.i(m.arcN); d.i(m.tenN); d.i(m.mojiN);
  d.Lines(m.EntLine, m.lineN);
  d.Arcs(m.EntArc, m.arcN);
  d.Tens(m.EntTen, m.tenN);
  d.Mojis(m.EntMoji, m.mojiN);
  return d.s;
}

// The defaults come first so that they cannot overwrite the header values set after them.
// ASSERT_TRUE needs a function returning void, and a failure leaves Build but not the calling
// test.
void Build(TJwkData& m) {
  m.DataDefaultSet();
  m.Enthd.comment1 = u"記号";
  m.Enthd.org_x = 1.5f;
  m.Enthd.org_y = -2.25f;
  m.Enthd.scale = 0.5f;
  ASSERT_TRUE(m.AddEntPre());
  ASSERT_TRUE(m.AddEntLine(1, 2, 3, 11, 0x3F, 0, 0, 10.5, -5));
  ASSERT_TRUE(m.AddEntArc(2, 3, 4, 2, 0x013, 1, 2, 3, 0.5, 45, 300, 10));
  ASSERT_TRUE(m.AddEntTen(5, 6, 7, 0x013, 12, 13));
  ASSERT_TRUE(m.AddEntTen(0, 0, 2, 0, -1, -1));
  ASSERT_TRUE(m.AddEntMoji(3, 4, 2, 0x3FF, 1, 2, 30, 2, u"ab"));
  // Two characters of two bytes each plus a NUL take 5 bytes, after the 3 of the first string. The
  // text has no length, and it must still be written and read.
  ASSERT_TRUE(m.AddEntMoji(0, 1, 10, 0, 4, 4, 4, 4, u"漢字"));
  ASSERT_TRUE(m.AddEntPost());
}

}  // namespace

TEST_F(JwkFile, DefaultModelFileHasTheLayoutOfTheFormat) {
  TJwkData m;
  m.DataDefaultSet();
  const auto p = Path("d.jwk");
  ASSERT_TRUE(m.FileOut(p));
  const Bytes b = Read(p);
  ASSERT_EQ(b.size(), 400u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 39), "jw_cad(c)sym...........................");
  for (size_t k = 39; k < 104; ++k) EXPECT_EQ(b[k], 0) << k;
  for (size_t k = 104; k < 199; ++k) EXPECT_EQ(b[k], 0x20) << k;
  EXPECT_EQ(b[199], 0x0A);
  // The second block is a comma-separated list: the four entity counts come first, the origin is
  // fifth and sixth, the string space eighth and the scale ninth. Other tests replace this list to
  // damage a file.
  EXPECT_EQ(BlockText(b, 1), "0,0,0,0,0,0,1,0,1");
}

TEST_F(JwkFile, BuiltSymbolRoundTrips) {
  TJwkData m;
  Build(m);
  const auto p1 = Path("a.jwk"), p2 = Path("b.jwk");
  ASSERT_TRUE(m.FileOut(p1));
  const Bytes b = Read(p1);
  // Headers, one line, one arc, two points, two texts, then the strings of 3 and 5 bytes with
  // their NULs: 534 bytes in all.
  EXPECT_EQ(b.size(), 400u + 22 + 32 + 2 * 12 + 2 * 24 + 3 + 5);
  TJwkData r;
  ASSERT_TRUE(r.FileIn(p1));
  EXPECT_EQ(Dump(r), Dump(m));
  ASSERT_TRUE(r.FileOut(p2));
  // Dump rounds reals to six decimals, so comparing the bytes of the second file catches smaller
  // losses.
  EXPECT_EQ(Read(p2), b);
}

TEST_F(JwkFile, TextOffsetsCountFromTheStringSpace) {
  TJwkData m;
  Build(m);
  const auto p = Path("t.jwk");
  ASSERT_TRUE(m.FileOut(p));
  const Bytes b = Read(p);
  // Start of the text records, after one line, one arc and two points. In each record the string
  // offset has its low word at 16 and its high word at 18.
  const size_t t = 400 + 22 + 32 + 24;
  EXPECT_EQ(U16At(b, t + 16), 0);
  EXPECT_EQ(U16At(b, t + 18), 0);
  EXPECT_EQ(U16At(b, t + 24 + 16), 3);
  EXPECT_EQ(U16At(b, t + 24 + 18), 0);
  EXPECT_EQ(m.Enthd.strSpace, 3 + 5);
  EXPECT_EQ(BlockText(b, 1).substr(0, 8), "1,1,2,2,");
  const Bytes strings(b.begin() + t + 48, b.end());
  EXPECT_EQ(strings, (Bytes{'a', 'b', 0, 0x8A, 0xBF, 0x8E, 0x9A, 0}));
  TJwkData r;
  ASSERT_TRUE(r.FileIn(p));
  EXPECT_EQ(r.EntMoji[1].p, 3);
  EXPECT_EQ(r.EntMoji[1].s, u"漢字");
}

TEST_F(JwkFile, ScaleAtOrBelowTheLimitReadsAsOne) {
  struct Case {
    const char* text;
    // Text that is no number counts as 0 and so gives 1 as well. 1e-15 is positive but still too
    // small to be used as a scale.
    float scale;
  } cases[] = {{"0", 1}, {"0.5", 0.5f}, {"-2", 1}, {"1e-15", 1}, {"x", 1}, {"3", 3}};
  for (const auto& c : cases) {
    TJwkData m;
    m.DataDefaultSet();
    const auto p = Path("s.jwk");
    ASSERT_TRUE(m.FileOut(p));
    Bytes b = Read(p);
    PutBlockText(b, 1, std::string("0,0,0,0,0,0,1,0,") + c.text);
    Write(p, b);
    TJwkData r;
    ASSERT_TRUE(r.FileIn(p));
    EXPECT_EQ(r.Enthd.scale, c.scale) << c.text;
    // The header-only read has to apply the same rule as the full read.
    ASSERT_TRUE(r.FileHeaderIn(p));
    EXPECT_EQ(r.Enthd.scale, c.scale) << c.text;
  }
}

TEST_F(JwkFile, NoStringSpaceGivesEmptyStringsAndOffsetsOutsideItToo) {
  TJwkData m;
  Build(m);
  const auto p = Path("e.jwk");
  ASSERT_TRUE(m.FileOut(p));
  Bytes b = Read(p);
  {
    // Dropping the 8 string bytes and declaring a string space of 0 keeps the file consistent, so
    // the read succeeds and only the strings are empty.
    Bytes c(b.begin(), b.end() - 8);
    PutBlockText(c, 1, "1,1,2,2,1.5,-2.25,1,0,0.5");
    Write(p, c);
    TJwkData r;
    ASSERT_TRUE(r.FileIn(p));
    EXPECT_EQ(r.mojiN, 2);
    EXPECT_TRUE(r.EntMoji[0].s.empty() && r.EntMoji[1].s.empty());
  }
  {
    Bytes c = b;
    const size_t t = 400 + 22 + 32 + 24;
    c[t + 16] = 8;  // one past the space
    c[t + 17] = 0;
    c[t + 24 + 16] = 0xFF;
    c[t + 24 + 17] = 0xFF;
    c[t + 24 + 18] = 0x01;  // the high word is ignored by the reader
    Write(p, c);
    TJwkData r;
    ASSERT_TRUE(r.FileIn(p));
    EXPECT_EQ(r.EntMoji[0].s, u"");
    // The stored offset is kept as read even though it leads to no string. Had the high word
    // counted, it would be 0x1FFFF.
    EXPECT_EQ(r.EntMoji[1].p, 0xFFFF);
    EXPECT_EQ(r.EntMoji[1].s, u"");
  }
}

TEST_F(JwkFile, PreviewReadsUpToTheLimit) {
  TJwkData m;
  m.DataDefaultSet();
  ASSERT_TRUE(m.AddEntLine(0, 0, 1, 1, 0, 0, 0, 1, 1));
  ASSERT_TRUE(m.AddEntLine(0, 0, 1, 1, 0, 0, 0, 2, 2));
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(m.AddEntTen(0, 0, 1, 0, k, k));
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"s"));
  ASSERT_TRUE(m.AddEntPost());
  const auto p = Path("pv.jwk");
  ASSERT_TRUE(m.FileOut(p));
  struct Case {
    // The file holds 2 lines, 3 points and 1 text. Reading stops with the entity that takes the
    // total past zmax, so a limit of 2 gives 2 lines and 1 point. With 5 the text is the sixth
    // entity and ends the read before the strings; with 6 the limit is never passed and the
    // strings are read. A negative limit reads no entities.
    int zmax, lines, tens, mojis;
    bool strings;
  } cases[] = {{2, 2, 1, 0, false}, {0, 1, 0, 0, false}, {4, 2, 3, 0, false},
               {5, 2, 3, 1, false}, {6, 2, 3, 1, true}, {-5, 0, 0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zmax);
    TJwkData r;
    // A marker for the path of the open drawing, which a preview must not replace.
    qm::gZumenPath = u"same";
    ASSERT_TRUE(r.FilePrevIn(p, c.zmax));
    EXPECT_EQ(qm::gZumenPath, u"same");
    EXPECT_EQ(r.lineN, c.lines);
    EXPECT_EQ(r.tenN, c.tens);
    EXPECT_EQ(r.mojiN, c.mojis);
    EXPECT_EQ(r.EntTen.size(), static_cast<size_t>(c.tens));
    // The header still says 3 when fewer points were read, so loops over a preview must go by
    // tenN.
    EXPECT_EQ(r.Enthd.tenCount, 3);
    if (c.mojis > 0) {
      EXPECT_EQ(r.EntMoji[0].s.empty(), !c.strings);
    }
    // These run on the shortened model, where looping by the header counts would go past the ends
    // of the arrays.
    r.GetMinMaxZahyo();
    r.MoveEntALL(1, 1);
    r.ScaleEntALL(0, 0, 2);
  }
}

TEST_F(JwkFile, ReadRestoresTheDefaultTextTypesAndSetsTheTextContext) {
  TJwkData m;
  Build(m);
  m.Enthd.comment2 = u"two";
  const auto p = Path("ctx.jwk");
  ASSERT_TRUE(m.FileOut(p));
  TJwkData r;
  // Empties the text type table, so the 12 slots found later must come from FileIn.
  r.DataFree();
  ASSERT_TRUE(r.EntMjtp.empty());
  ASSERT_TRUE(r.FileIn(p));
  ASSERT_EQ(r.EntMjtp.size(), 12u);
  EXPECT_EQ(r.EntMjtp[2].dist, 5);
  EXPECT_EQ(r.EntMjtp[10].width, 100);
  // Unlike a preview, a full read sets the globals for the current drawing: its path, the two
  // comments and a title that joins them with a full-width space.
  EXPECT_EQ(qm::gZumenPath, p);
  EXPECT_EQ(qm::gMemo1, u"記号");
  EXPECT_EQ(qm::gMemo2, u"two");
  EXPECT_EQ(qm::gZumenTitle, u"記号\u3000two");
  EXPECT_EQ(qm::gPrtScale, 1.0);
  EXPECT_TRUE(qm::gDrawTimeText.empty());
}

TEST_F(JwkFile, FileCheckWantsTheSymbolSignature) {
  TJwkData k;
  k.DataDefaultSet();
  // The signature is the first 20 characters, up to the eighth dot; what follows is free.
  k.Enthd.jwID = u"jw_cad(c)sym........anything";
  const auto p = Path("sig.jwk");
  ASSERT_TRUE(k.FileOut(p));
  EXPECT_TRUE(k.FileCheck(p));
  k.Enthd.jwID = u"jw_cad(c)data.......q.k.v...............";
  ASSERT_TRUE(k.FileOut(p));
  EXPECT_FALSE(k.FileCheck(p));
  k.Enthd.jwID = u"jw_cad(c)sym.......";  // one dot short
  ASSERT_TRUE(k.FileOut(p));
  EXPECT_FALSE(k.FileCheck(p));
}

TEST_F(JwkFile, OffsetsBeyondOneWordFailTheWrite) {
  const auto p = Path("big.jwk");
  TJwkData m;
  m.DataDefaultSet();
  // 0xFFFE characters and the NUL take 0xFFFF bytes, which puts the next string at the largest
  // offset a 16-bit word can hold.
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, std::u16string(0xFFFE, u'a')));
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"last"));  // starts at 0xFFFF: still fits
  ASSERT_TRUE(m.AddEntPost());
  ASSERT_TRUE(m.FileOut(p));
  TJwkData r;
  ASSERT_TRUE(r.FileIn(p));
  EXPECT_EQ(r.EntMoji[1].s, u"last");
  const Bytes before = Read(p);
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"x"));  // would start at 0x10004
  ASSERT_TRUE(m.AddEntPost());
  EXPECT_FALSE(m.FileOut(p));
  // The failed save must leave the earlier file byte for byte as it was.
  EXPECT_EQ(Read(p), before);
}

TEST_F(JwkFile, NonFiniteValuesFailTheWrite) {
  struct Case {
    const char* what;
    // Puts one non-finite value into an otherwise good symbol, so the failure can only come from
    // that field.
    void (*spoil)(TJwkData&);
  } cases[] = {
      {"line", [](TJwkData& m) { m.EntLine[0].y2 = std::numeric_limits<float>::infinity(); }},
      {"arc", [](TJwkData& m) { m.EntArc[0].x = std::numeric_limits<float>::quiet_NaN(); }},
      {"arc angle", [](TJwkData& m) { m.EntArc[0].st = std::numeric_limits<float>::quiet_NaN(); }},
      {"point", [](TJwkData& m) { m.EntTen[1].x = -std::numeric_limits<float>::infinity(); }},
      {"text", [](TJwkData& m) { m.EntMoji[0].x1 = std::numeric_limits<float>::quiet_NaN(); }},
      {"scale", [](TJwkData& m) { m.Enthd.scale = std::numeric_limits<float>::infinity(); }},
  };
  for (const auto& c : cases) {
    TJwkData m;
    Build(m);
    c.spoil(m);
    const auto p = Path(std::string("nf-") + c.what);
    EXPECT_FALSE(m.FileOut(p)) << c.what;
    // The path is named after the case, so a file found here would be one that this refused write
    // left behind.
    EXPECT_FALSE(Exists(p)) << c.what;
  }
}

TEST_F(JwkFile, EveryPrefixAndHugeCountsFailCleanly) {
  TJwkData m;
  Build(m);
  const auto p = Path("full.jwk");
  ASSERT_TRUE(m.FileOut(p));
  const Bytes b = Read(p);
  const auto q = Path("cut.jwk");
  // n stops short of the full size, so each file lacks at least its last byte. The header-only
  // read needs just the first 400 bytes and succeeds from there on.
  for (size_t n = 0; n < b.size(); ++n) {
    Write(q, Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)));
    TJwkData r;
    EXPECT_FALSE(r.FileIn(q)) << n;
    EXPECT_EQ(r.FileHeaderIn(q), n >= 400) << n;
    // 1000 is above the number of entities, so the preview has to go on to the end of the file and
    // notices the cut as well.
    EXPECT_FALSE(r.FilePrevIn(q, 1000)) << n;
  }
  // Each count and the string space in turn is far too large, then a count is negative, and last
  // the string space claims 9 bytes where 8 are present.
  const std::string variants[] = {"2147483647,1,2,2,0,0,1,8,1", "1,2147483647,2,2,0,0,1,8,1",
                                  "1,1,2147483647,2,0,0,1,8,1", "1,1,2,2147483647,0,0,1,8,1",
                                  "1,1,2,2,0,0,1,2147483647,1", "-1,1,2,2,0,0,1,8,1",
                                  "1,1,2,2,0,0,1,9,1"};
  for (const auto& v : variants) {
    Bytes c = b;
    PutBlockText(c, 1, v);
    Write(q, c);
    TJwkData r;
    EXPECT_FALSE(r.FileIn(q)) << v;
    // The result is left open, since a preview may reach its limit before it meets the bad number.
    // What matters is that the line array is not sized from the huge count: a limit of 2 allows at
    // most 3 entities.
    r.FilePrevIn(q, 2);
    r.GetMinMaxZahyo();
    EXPECT_LE(r.EntLine.size(), 3u);
  }
  TJwkData r;
  EXPECT_FALSE(r.FileIn(Path("missing.jwk")));
}

// What the reader accepts, the writer can save: a stored coordinate that is
// not a finite number fails the read; a header real beyond a single reads as
// 0, as text that is not a number does.
TEST_F(JwkFile, WhatReadsCanBeSaved) {
  TJwkData m;
  Build(m);
  const auto p = Path("c.jwk");
  ASSERT_TRUE(m.FileOut(p));
  const Bytes good = Read(p);
  // Offsets of the first record of each kind. Within a record the reals come first, 4 bytes each,
  // so arc + 8 is the radius and moji + 12 the text's y2.
  const size_t line = 400, arc = 422, ten = 454, moji = 478;
  ExpectReadsOnlyWhatSaves<TJwkData>(good, ".jwk",
                                     {
                                         {"nan line", line, 0x7FC00000u, false},
                                         {"inf radius", arc + 8, 0x7F800000u, false},
                                         {"-inf point", ten + 4, 0xFF800000u, false},
                                         {"nan text", moji + 12, 0x7FC00000u, false},
                                         {"largest single", line + 4, 0x7F7FFFFFu, true},
                                     },
                                     Dump);
  Bytes b = good;
  // 1e39 is beyond the largest single, about 3.4e38. Kept as infinity it would make the save at
  // the end fail.
  PutBlockText(b, 1, "1,1,2,2,1e39,-2.25,1,8,0.5");
  Write(p, b);
  TJwkData r;
  ASSERT_TRUE(r.FileIn(p));
  EXPECT_EQ(r.Enthd.org_x, 0.0f);
  EXPECT_EQ(r.Enthd.org_y, -2.25f);
  EXPECT_TRUE(r.FileOut(Path("again.jwk")));
}
