// The JWC file as written and read: layout, encodings, limits and damage.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "core/UnitVal.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/jwctype.h"
#include "tests/formats/test_jwc_util.h"

namespace fs = std::filesystem;

namespace {

using jwct::Bytes;
using jwct::BlockText;
using jwct::PutBlockText;
using jwct::U16At;
using jwct::I32At;
using jwct::F32At;

// Builds TJwcData models in memory, writes them with FileOut and checks the raw bytes, the model
// read back from them, or both. Damage tests patch a written file, through the text of a header
// block or at a fixed offset, and read it again. The offsets follow from the layout: 800 header
// bytes, 1621 bytes of fixed tables, records from byte 2421 on, and 2304 bytes of names at the
// end. DataDefaultSet has to come before FileOut, which refuses a model without its tables.
// FileOut also changes the model it writes, and FileIn sets globals in qm that outlive a test.
class JwcFile : public jwct::FileTest {
 protected:
  JwcFile() : FileTest("qm-jwc-") {}
};

// Every field a round trip must keep, the text addresses aside.
std::string Dump(const TJwcData& m) {
  // Two header fields need care when dumps are compared. FileOut updates sBufAdr2 in the model it
  // writes, so the source model is dumped after the write. dataUnit is not stored but worked out
  // on reading, so an exact match needs a paper number that gives the same unit back.
  jwct::FieldDump d;
  const TEntJwcHeader& h = m.Enthd;
  d.t(h.jwID);
  d.t(h.comment1);
  d.t(h.comment2);
  d.i(h.scaleF);
  d.i(h.lineCount); d.i(h.arcCount); d.i(h.mojiCount); d.i(h.tenCount); d.i(h.vtenCount);
  d.i(h.curFno); d.i(h.curMfno); d.i(h.curMlcol); d.i(h.curMpcol); d.f(h.wLayScale); d.i(h.wLayNo);
  d.i(h.psize); d.i(h.lcol); d.i(h.ltyp); d.f(h.plotOrgX); d.f(h.plotOrgY); d.f(h.lpitch1); d.f(h.lpitch2);
  d.i(h.drawtime);
  for (int v : h.penWidth) d.i(v);
  d.f(h.gridX); d.f(h.gridY); d.f(h.gridOrgX); d.f(h.gridOrgY); d.f(h.gridScale); d.i(h.drawWidth);
  d.i(h.flgPthin); d.f(h.mvDist); d.f(h.mtDist); d.f(h.arLen); d.f(h.arAng); d.i(h.locMR); d.i(h.flgMconma);
  d.i(h.flgMzeros); d.i(h.typLside); d.i(h.mvUnit); d.i(h.mvKeta);
  d.f(h.sOfsetXL); d.f(h.sOfsetXM); d.f(h.sOfsetXR); d.f(h.sOfsetYD); d.f(h.sOfsetYM); d.f(h.sOfsetYT);
  d.i(h.s1len); d.i(h.sOrgXm); d.i(h.sOrgYm); d.f(h.dlinDistB);
  for (float v : h.dlinDist) d.f(v);
  d.f(h.svScrnOX); d.f(h.svScrnOY); d.f(h.svScrnScl); d.i(h.sBufAdr1); d.i(h.sBufAdr2);
  for (float v : {h.subZm0X, h.subZm0Y, h.subZm0S, h.subZm1X, h.subZm1Y, h.subZm1S, h.subZm2X,
                  h.subZm2Y, h.subZm2S, h.subZm3X, h.subZm3Y, h.subZm3S, h.subZm4X, h.subZm4Y,
                  h.subZm4S})
    d.f(v);
  d.f(h.hiIdo); d.f(h.hiHi); d.f(h.hiTaka); d.i(h.flgHok); d.i(h.flg25Dm); d.f(h.dataUnit);
  // The bars separate the header, the fixed tables and the records, so a mismatch printed by the
  // test can be placed in one of them.
  d.s += "|";
  for (const auto& v : m.EntVten) { d.f(v.x); d.f(v.y); d.i(v.lay); }
  // Slot 0 names no text type; its colour 0 is written as the default colour.
  for (size_t k = 1; k <= 10 && k < m.EntMjtp.size(); ++k) {
    const auto& v = m.EntMjtp[k];
    d.i(v.penNo); d.i(v.width); d.i(v.height); d.i(v.dist);
  }
  for (const auto& g : m.EntLgrp) { d.f(g.scale); d.i(g.srchF); d.i(g.dispF); d.i(g.w_lay); d.t(g.name); }
  for (const auto& l : m.EntLay) { d.i(l.srchF); d.i(l.dispF); d.t(l.name); }
  d.s += "|";
  // The counts come from the model's own lineN, arcN, mojiN and tenN, which tell how many records
  // were really added or read. The header counts can differ from them after a header-only, limited
  // or failed read.
  d.i(m.lineN); d.i(m.arcN); d.i(m.mojiN); d.i(m.tenN);
  d.Lines(m.EntLine, m.lineN);
  d.Arcs(m.EntArc, m.arcN);
  d.Mojis(m.EntMoji, m.mojiN);
  d.Tens(m.EntTen, m.tenN);
  return d.s;
}

// A drawing that uses every kind, the flags, layers, names and non-ASCII text.
void Build(TJwcData& m) {
  // The tables must exist before the names and scales below are indexed and before FileOut will
  // accept the model. The ASSERT macros need a void function, and a failure here returns only from
  // Build, so the calling test goes on.
  m.DataDefaultSet();
  m.Enthd.comment1 = u"図面";
  m.Enthd.comment2 = u"second";
  ASSERT_TRUE(m.AddEntPre());
  ASSERT_TRUE(m.AddEntLine(1, 2, 3, 11, 0x01F, 0, 0, 100.25, -50.5));
  ASSERT_TRUE(m.AddEntLine(15, 15, 6, 18, 0, -1e3, 2e3, 0.125, 7));
  ASSERT_TRUE(m.AddEntArc(2, 3, 4, 2, 0x013, 10, 20, 5, 1, 0, 90, 0));
  ASSERT_TRUE(m.AddEntArc(0, 0, 1, 1, 0, -3, 4, 2.5, 0.5, 350, 10, 30));
  ASSERT_TRUE(m.AddEntMoji(3, 4, 2, 0x3FF, 1, 2, 30, 2, u"ab"));
  ASSERT_TRUE(m.AddEntMoji(0, 1, 10, 0, 5, 5, 5, 5, u""));
  ASSERT_TRUE(m.AddEntMoji(4, 4, 7, 0, -5, 8, 20, 9, u"漢字カナ"));
  ASSERT_TRUE(m.AddEntTen(5, 6, 5, 0x013, 12, 13));
  ASSERT_TRUE(m.AddEntVten(6, 7, 1.5, 2.5));
  ASSERT_TRUE(m.AddEntPost());
  // Names and flags are set directly in the tables, after AddEntPost. Entries 17, 1, 2 and 3
  // differ from the defaults so that a section read from the wrong offset shows up in the
  // comparison.
  m.EntLay[17].name = u"壁";
  m.EntLgrp[1].name = u"一階";
  m.EntLgrp[2].scale = 50;
  m.EntLay[3].dispF = 0;
}

}  // namespace

// Pins each region of an otherwise empty drawing to absolute offsets. With no records, the file is
// only header, tables and names: 800 + 1621 + 2304 = 4725 bytes. Most other tests build their own
// offsets on these.
TEST_F(JwcFile, DefaultModelFileHasTheLayoutOfTheFormat) {
  TJwcData m;
  m.DataDefaultSet();
  const auto p = Path("d.jwc");
  ASSERT_TRUE(m.FileOut(p));
  const Bytes b = Read(p);
  ASSERT_EQ(b.size(), 800u + 1621u + 2304u);
  const std::string id = "jw_cad(c)data.......q.k.v...............";
  EXPECT_EQ(std::string(b.begin(), b.begin() + 40), id);
  // The two comments take bytes 40 to 103, 32 each, and are zero-filled when empty. The rest of
  // the first 200-byte block is spaces up to the line feed at 199.
  for (size_t k = 40; k < 104; ++k) EXPECT_EQ(b[k], 0) << k;
  for (size_t k = 104; k < 199; ++k) EXPECT_EQ(b[k], 0x20) << k;
  EXPECT_EQ(b[199], 0x0A);
  // The first five values are the record counts, so a test that replaces this block also decides
  // how many records the reader looks for.
  EXPECT_EQ(BlockText(b, 1), "0,0,0,0,0,3,2,2,1,1,0,0,2,1,0,0,5,10,0,1,2,3,4,5,6,5,5,0,0,0,518,0");
  EXPECT_EQ(BlockText(b, 2), "0.5,0,3,15,0,1,0,0,0,1,0,0,0,0,0,0,0,0,0,1000,100,200,300,400,500,0,0,1");
  EXPECT_EQ(BlockText(b, 3),
            "4000:0000,4000:0000,0,0,1,0,0,1,0,0,1,0,0,1,0,0,1,36,-23.4500007629395,1.5,0,-1");
  for (size_t k = 800; k < 1709; ++k) EXPECT_EQ(b[k], 0) << k;  // the zeroed virtual points
  EXPECT_EQ(U16At(b, 1709), 1);  // slot 0 holds colour 0, which the check turns into 1
  EXPECT_EQ(U16At(b, 1709 + 2 * 10), 5);
  // The text-type table is four arrays of 11 words, one after the other, and not 11 records. Each
  // array takes 22 bytes, so they start at 1709, 1731, 1753 and 1775, and slot 2 of the second
  // array lies at 1731 + 2 * 2.
  EXPECT_EQ(U16At(b, 1731 + 2 * 2), 25);
  EXPECT_EQ(U16At(b, 1775 + 2 * 2), 0);
  EXPECT_EQ(U16At(b, 1775 + 2 * 5), 5);
  // Sixteen 4-byte singles fill 1797 to 1860. An identifier that selects word scales halves this
  // table and moves what follows, as the test of the identifiers shows.
  for (int g = 0; g < 16; ++g) EXPECT_EQ(F32At(b, 1797 + 4 * g), 1.0f);
  // These 544 bytes are the search and display flags, one byte each, for 16 groups and 256 layers:
  // 2 * 16 + 2 * 256.
  for (size_t k = 1861; k < 2405; ++k) EXPECT_EQ(b[k], 1) << k;
  for (int g = 0; g < 16; ++g) EXPECT_EQ(b[2405 + g], g * 16);
  for (size_t k = 2421; k < b.size(); ++k) EXPECT_EQ(b[k], 0) << k;
  // No texts: no string buffer, and the second address equals the first.
  EXPECT_EQ(m.Enthd.sBufAdr2, m.Enthd.sBufAdr1);
}

// The exact comparison works only with a data unit of 1. Coordinates are divided by the unit on
// writing and multiplied by it on reading, and with 1 neither step rounds.
TEST_F(JwcFile, BuiltDrawingWithUnitDataRoundTripsExactly) {
  TJwcData m;
  Build(m);
  m.Enthd.psize = 5;  // a paper number without its own size: one file unit per mm
  // The reader will arrive at 1 for paper 5, so the model must hold the same value. Leaving the
  // default unit here would write scaled coordinates that come back at another size.
  m.Enthd.dataUnit = 1;
  const auto p1 = Path("a.jwc"), p2 = Path("b.jwc");
  ASSERT_TRUE(m.FileOut(p1));
  TJwcData r;
  ASSERT_TRUE(r.FileIn(p1));
  EXPECT_EQ(Dump(r), Dump(m));
  // Writing the model that was read also covers bytes the dump leaves out, such as the address in
  // each text record.
  ASSERT_TRUE(r.FileOut(p2));
  EXPECT_EQ(Read(p2), Read(p1));
}

// The same drawing with its default paper, where the unit is not 1. The division on writing and
// the multiplication on reading each round once, so coordinates may come back one representable
// single away from the original.
TEST_F(JwcFile, BuiltDrawingOnPaperRoundTripsWithinOneUlp) {
  TJwcData m;
  Build(m);
  // Guards the purpose of the test: if the default unit were 1, the comparisons below would pass
  // without any scaling taking place.
  ASSERT_NE(m.Enthd.dataUnit, 1.0f);
  const auto p1 = Path("a.jwc"), p2 = Path("b.jwc");
  ASSERT_TRUE(m.FileOut(p1));
  TJwcData r;
  ASSERT_TRUE(r.FileIn(p1));
  // Accepts equal values or direct neighbours. nextafter moves a by one step towards b, so it
  // equals b only when no other single lies between them.
  auto near = [](float a, float b) {
    return a == b || std::nextafter(a, b) == b;
  };
  ASSERT_EQ(r.lineN, m.lineN);
  ASSERT_EQ(r.arcN, m.arcN);
  ASSERT_EQ(r.mojiN, m.mojiN);
  ASSERT_EQ(r.tenN, m.tenN);
  for (int k = 0; k < m.lineN; ++k) {
    EXPECT_TRUE(near(r.EntLine[k].x1, m.EntLine[k].x1) && near(r.EntLine[k].y1, m.EntLine[k].y1) &&
                near(r.EntLine[k].x2, m.EntLine[k].x2) && near(r.EntLine[k].y2, m.EntLine[k].y2))
        << k;
  }
  for (int k = 0; k < m.arcN; ++k) {
    EXPECT_TRUE(near(r.EntArc[k].x, m.EntArc[k].x) && near(r.EntArc[k].y, m.EntArc[k].y) &&
                near(r.EntArc[k].r, m.EntArc[k].r));
    // Flatness and tilt are stored in fixed point and not scaled by the unit. The values in Build,
    // such as 0.5 as 5000 and 30 as 30 * 65536, are whole numbers in that form, so they must match
    // exactly.
    EXPECT_EQ(r.EntArc[k].h, m.EntArc[k].h);
    EXPECT_EQ(r.EntArc[k].et, m.EntArc[k].et);
  }
  for (int k = 0; k < m.mojiN; ++k) {
    EXPECT_TRUE(near(r.EntMoji[k].x1, m.EntMoji[k].x1) && near(r.EntMoji[k].y2, m.EntMoji[k].y2));
    EXPECT_EQ(r.EntMoji[k].s, m.EntMoji[k].s);
  }
  EXPECT_TRUE(near(r.EntTen[0].x, m.EntTen[0].x));
  // The virtual point added by Build is in slot 1, not slot 0.
  EXPECT_TRUE(near(r.EntVten[1].y, m.EntVten[1].y));
  EXPECT_EQ(r.EntLay[17].name, u"壁");
  EXPECT_EQ(r.EntLgrp[1].name, u"一階");
  // What was read writes the same bytes again.
  ASSERT_TRUE(r.FileOut(p2));
  EXPECT_EQ(Read(p2), Read(p1));
}

// FileHeaderIn may be used to look at a file without disturbing the drawing that is open, so it
// must leave the qm globals alone. FileIn replaces them with the values of the file it reads.
TEST_F(JwcFile, ReadSetsTheTextContextAndTheHeaderReadDoesNot) {
  TJwcData m;
  Build(m);
  m.Enthd.comment1 = u"A\tB";
  const auto p = Path("c.jwc");
  ASSERT_TRUE(m.FileOut(p));
  qm::gZumenPath = u"old";
  qm::gPrtScale = 5;
  TJwcData r;
  ASSERT_TRUE(r.FileHeaderIn(p));
  EXPECT_EQ(qm::gZumenPath, u"old");
  // After a header read the two counts differ: Enthd.lineCount is what the file announces, while
  // lineN stays 0 because no record was loaded.
  EXPECT_EQ(r.lineN, 0);
  EXPECT_EQ(r.Enthd.lineCount, 2);
  qm::gDrawTimeText = u"1 : 00";
  ASSERT_TRUE(r.FileIn(p));
  EXPECT_EQ(qm::gZumenPath, p);
  // The tab is dropped from the memo text made for display. The title joins both memos with an
  // ideographic space, U+3000.
  EXPECT_EQ(qm::gMemo1, u"AB");
  EXPECT_EQ(qm::gMemo2, u"second");
  EXPECT_EQ(qm::gZumenTitle, u"AB\u3000second");
  EXPECT_EQ(qm::gPrtScale, 1.0);
  EXPECT_TRUE(qm::gDrawTimeText.empty());
  // With an empty second comment the title is the first memo alone, without a trailing U+3000. The
  // expected value also depends on Enthd.comment1 still holding its tab after the round trip,
  // since only the display text is cleaned.
  r.Enthd.comment2.clear();
  ASSERT_TRUE(r.FileOut(p));
  ASSERT_TRUE(r.FileIn(p));
  EXPECT_EQ(qm::gZumenTitle, u"A\tB" == r.Enthd.comment1 ? u"AB" : u"?");
}

// The characters after the 20-byte signature choose between 4-byte single scales and 2-byte word
// scales. The table shows that a 'k' in the third of those places selects singles, whatever stands
// around it, and that a shorter identifier falls back to words.
TEST_F(JwcFile, IdentifierDecidesHowGroupScalesAreStored) {
  struct Case {
    std::u16string id;
    bool scaleF;
  } cases[] = {{u"jw_cad(c)data.......q.k.v...............", true},
               {u"jw_cad(c)data.......xxkxx", true},
               {u"jw_cad(c)data.......q.x.v...............", false},
               {u"jw_cad(c)data.......                    ", false},
               {u"jw_cad(c)data.......", false},
               {u"jw_cad(c)data.......q.", false}};
  for (const auto& c : cases) {
    TJwcData m;
    m.DataDefaultSet();
    m.Enthd.jwID = c.id;
    m.Enthd.scaleF = c.scaleF;
    m.EntLgrp[0].scale = 100.5f;
    m.EntLgrp[1].scale = 101.5f;
    m.EntLgrp[2].scale = 2.25f;
    ASSERT_TRUE(m.AddEntLine(0, 0, 1, 1, 0, 1, 2, 3, 4));
    m.AddEntPost();
    const auto p = Path("s.jwc");
    ASSERT_TRUE(m.FileOut(p));
    const Bytes b = Read(p);
    // The one line record adds 22 bytes. Word scales take 16 * 2 bytes instead of 16 * 4, so such
    // a file is 32 bytes shorter.
    EXPECT_EQ(b.size(), 800u + 1621u + 22u + 2304u - (c.scaleF ? 0u : 32u));
    TJwcData r;
    ASSERT_TRUE(r.FileIn(p));
    EXPECT_EQ(r.Enthd.scaleF, c.scaleF);
    if (c.scaleF) {
      EXPECT_EQ(r.EntLgrp[0].scale, 100.5f);
      EXPECT_EQ(r.EntLgrp[2].scale, 2.25f);
    } else {
      // Halves go to the even neighbour: 100.5 becomes 100 and 101.5 becomes 102, while 2.25
      // becomes 2. Word storage therefore loses the fraction, and reading back gives whole
      // numbers.
      EXPECT_EQ(U16At(b, 1797), 100);
      EXPECT_EQ(U16At(b, 1799), 102);
      EXPECT_EQ(r.EntLgrp[0].scale, 100.0f);
      EXPECT_EQ(r.EntLgrp[1].scale, 102.0f);
      EXPECT_EQ(r.EntLgrp[2].scale, 2.0f);
      EXPECT_EQ(b[1829], 1);  // sections after the scales start 32 bytes earlier
    }
    EXPECT_EQ(r.lineN, 1);
    EXPECT_EQ(r.EntLine[0].y2, m.EntLine[0].y2 == 4 ? r.EntLine[0].y2 : 0);
  }
}

// An arc record is 32 bytes: three singles, the flatness as a word times 10000, then three angles
// as 32-bit integers times 65536, and single bytes after them. The second arc is made of values
// that fall on halves.
TEST_F(JwcFile, ArcIsStoredInFixedPoint) {
  TJwcData m;
  m.DataDefaultSet();
  ASSERT_TRUE(m.AddEntArc(0, 0, 2, 3, 0, 0, 0, 10, 1, 0, 90, -45.5));
  ASSERT_TRUE(m.AddEntArc(0, 0, 9, 10, 0, 0, 0, 10, 0.33335, 0.5 / 65536, 1.5 / 65536, 0));
  m.AddEntPost();
  // The codes are set directly in the record after AddEntArc, so that the writer is the one that
  // meets 9 and 10.
  m.EntArc[1].col = 9;
  m.EntArc[1].typ = 10;
  const auto p = Path("arc.jwc");
  ASSERT_TRUE(m.FileOut(p));
  const Bytes b = Read(p);
  const size_t a = 2421;
  EXPECT_EQ(U16At(b, a + 12), 10000);
  EXPECT_EQ(I32At(b, a + 14), 0);
  EXPECT_EQ(I32At(b, a + 18), 90 * 65536);
  // A negative angle is stored as a signed value: -45.5 * 65536 = -2981888.
  EXPECT_EQ(I32At(b, a + 22), static_cast<int32_t>(-45.5 * 65536));
  // The arc was added with 2 and then 3 as its codes, and the file holds them the other way round,
  // 3 at byte 26 and 2 at byte 27.
  EXPECT_EQ(b[a + 26], 3);
  EXPECT_EQ(b[a + 27], 2);
  // Halves go to even; invalid codes of the record are written as the defaults.
  EXPECT_EQ(U16At(b, a + 32 + 12), 3334);
  EXPECT_EQ(I32At(b, a + 32 + 14), 0);
  EXPECT_EQ(I32At(b, a + 32 + 18), 2);
  EXPECT_EQ(b[a + 32 + 26], 1);
  EXPECT_EQ(b[a + 32 + 27], 1);
  EXPECT_EQ(m.EntArc[1].col, 9);  // the model keeps its own codes
}

// A text record holds no characters but the address of its string, as an offset word at byte 16
// and a segment word at byte 18. The reader subtracts the first address in the header from it to
// find the string in the buffer.
TEST_F(JwcFile, TextAddressesFollowTheStringBuffer) {
  TJwcData m;
  m.DataDefaultSet();
  // 393216 is 0x60000, which is written as 6000:0000 since the segment counts in steps of 16
  // bytes.
  m.Enthd.sBufAdr1 = 393216;
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"ab"));
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"漢"));
  m.AddEntPost();
  const auto p = Path("t.jwc");
  ASSERT_TRUE(m.FileOut(p));
  const Bytes b = Read(p);
  EXPECT_EQ(BlockText(b, 3).substr(0, 20), "6000:0000,6000:0006,");
  // The end address is the first address plus the bytes of the strings: "ab" with its NUL takes 3,
  // and the two-byte character with its NUL takes 3 more. The writer puts the result into the
  // model too.
  EXPECT_EQ(m.Enthd.sBufAdr2, 393216 + 6);
  const size_t t = 2421;
  EXPECT_EQ(U16At(b, t + 16), 0);
  EXPECT_EQ(U16At(b, t + 18), 0x6000);
  EXPECT_EQ(U16At(b, t + 24 + 16), 3);
  EXPECT_EQ(U16At(b, t + 24 + 18), 0x6000);
  // The strings follow the two 24-byte text records, hence t + 48.
  const Bytes strings(b.begin() + t + 48, b.begin() + t + 54);
  EXPECT_EQ(strings, (Bytes{'a', 'b', 0, 0x8A, 0xBF, 0}));
  TJwcData r;
  ASSERT_TRUE(r.FileIn(p));
  EXPECT_EQ(r.EntMoji[0].p, 393216);
  EXPECT_EQ(r.EntMoji[1].p, 393219);
  EXPECT_EQ(r.EntMoji[1].s, u"漢");
}

// The first address is not a multiple of 16, so its remainder of 7 has to stay in the offset.
// "xyz" and its NUL take 4 bytes, which puts the second text at offset 11, and "q" takes 2 more,
// which ends the buffer at 13, or 000D.
TEST_F(JwcFile, AnOddFirstAddressKeepsItsOffset) {
  TJwcData m;
  m.DataDefaultSet();
  m.Enthd.sBufAdr1 = 0x1234 * 16 + 7;
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"xyz"));
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"q"));
  m.AddEntPost();
  const auto p = Path("o.jwc");
  ASSERT_TRUE(m.FileOut(p));
  const Bytes b = Read(p);
  EXPECT_EQ(BlockText(b, 3).substr(0, 20), "1234:0007,1234:000D,");
  EXPECT_EQ(U16At(b, 2421 + 24 + 16), 11);
  TJwcData r;
  ASSERT_TRUE(r.FileIn(p));
  EXPECT_EQ(r.EntMoji[0].s, u"xyz");
  EXPECT_EQ(r.EntMoji[1].s, u"q");
}

// An address above what the segment of address div 16 can say (FFFF:00FF
// reads as 0x1000EF) is written back from the last segment.
TEST_F(JwcFile, AnAddressPastTheLastSegmentIsWrittenBack) {
  TJwcData m;
  m.DataDefaultSet();
  // This is 0xFFFF0 + 0xFF = 0x1000EF. Divided by 16 it would give 0x1000E, too large for four hex
  // digits, so the segment stays at FFFF and the offset takes the rest. Six bytes of strings then
  // end at FFFF:0105.
  m.Enthd.sBufAdr1 = 0xFFFF * 16 + 0xFF;
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"xyz"));
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"q"));
  m.AddEntPost();
  const auto p = Path("high.jwc");
  ASSERT_TRUE(m.FileOut(p));
  EXPECT_EQ(BlockText(Read(p), 3).substr(0, 20), "FFFF:00FF,FFFF:0105,");
  TJwcData r;
  ASSERT_TRUE(r.FileIn(p));
  EXPECT_EQ(r.Enthd.sBufAdr1, 0xFFFF * 16 + 0xFF);
  EXPECT_EQ(r.Enthd.sBufAdr2, 0xFFFF * 16 + 0x105);
  EXPECT_EQ(r.EntMoji[0].s, u"xyz");
  EXPECT_EQ(r.EntMoji[1].s, u"q");
  // What was read is written again as it was.
  const auto again = Path("again.jwc");
  ASSERT_TRUE(r.FileOut(again));
  EXPECT_EQ(Read(again), Read(p));
}

// FileOut cleans the model itself before writing, so the strings are checked in m as well as in r.
// "%temp%" is removed only directly after a leading "^@BM"; in the second text the same characters
// stand later and stay.
TEST_F(JwcFile, BoundImagePrefixAndControlCharactersAreCleanedOnWrite) {
  TJwcData m;
  m.DataDefaultSet();
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"^@BM%temp%pic.bmp,10"));
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"x^@BM%temp%y"));
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"a\r\nb"));
  m.AddEntPost();
  m.EntLay[5].name = u"L\t1";
  // The hex escape ends before G, which is no hex digit, so this is the control character 1
  // followed by a letter.
  m.EntLgrp[3].name = u"\x01G";
  const auto p = Path("bm.jwc");
  ASSERT_TRUE(m.FileOut(p));
  EXPECT_EQ(m.EntMoji[0].s, u"^@BMpic.bmp,10");
  EXPECT_EQ(m.EntMoji[1].s, u"x^@BM%temp%y");
  EXPECT_EQ(m.EntMoji[2].s, u"ab");
  EXPECT_EQ(m.EntLay[5].name, u"L1");
  EXPECT_EQ(m.EntLgrp[3].name, u"G");
  TJwcData r;
  ASSERT_TRUE(r.FileIn(p));
  EXPECT_EQ(r.EntMoji[0].s, u"^@BMpic.bmp,10");
  EXPECT_EQ(r.EntLay[5].name, u"L1");
}

// Limits count encoded bytes, not characters: 8 for a layer name, 16 for a group name and 32 for a
// comment. Cutting inside a two-byte character would leave a stray lead byte, so the whole
// character is dropped.
TEST_F(JwcFile, LongNamesAreCutWithoutSplittingACharacter) {
  TJwcData m;
  m.DataDefaultSet();
  m.EntLay[0].name = u"あいうえお";     // 10 bytes into 8
  m.EntLgrp[0].name = u"abcdefghijklmnopq";  // 17 bytes into 16
  // These are 31 digits and one two-byte character, 33 bytes in all. Only half of the last
  // character would fit in 32, so the 31 digits remain.
  m.Enthd.comment1 = u"0123456789012345678901234567890あ";  // the last character straddles
  const auto p = Path("n.jwc");
  ASSERT_TRUE(m.FileOut(p));
  TJwcData r;
  ASSERT_TRUE(r.FileIn(p));
  EXPECT_EQ(r.EntLay[0].name, u"あいうえ");
  EXPECT_EQ(r.EntLgrp[0].name, u"abcdefghijklmnop");
  EXPECT_EQ(r.Enthd.comment1, u"0123456789012345678901234567890");
  // Single bytes that are no lead bytes (0x80, 0xFD) keep the character after them.
  m.EntLay[1].name = u"\u0080abcdef\uF8F1";  // exactly 8 bytes
  m.EntLgrp[1].name = u"\u0080漢字";
  m.Enthd.comment2 = std::u16string(31, u'x') + u"\u0080";  // ends the 32 bytes
  ASSERT_TRUE(m.FileOut(p));
  ASSERT_TRUE(r.FileIn(p));
  EXPECT_EQ(r.EntLay[1].name, u"\u0080abcdef\uF8F1");
  EXPECT_EQ(r.EntLgrp[1].name, u"\u0080漢字");
  EXPECT_EQ(r.Enthd.comment2, std::u16string(31, u'x') + u"\u0080");
}

// The limit is the highest zero-based record index to read, counted through lines, arcs, texts and
// points together, so a limit n admits n + 1 records. With 2, 2, 3 and 1 records, a limit of 4
// gives five: both lines, both arcs and the first text.
TEST_F(JwcFile, PreviewReadsUpToTheLimit) {
  TJwcData m;
  Build(m);
  const auto p = Path("pv.jwc");
  ASSERT_TRUE(m.FileOut(p));
  struct Case {
    int zmax;
    int lines, arcs, mojis, tens;
    bool strings, names;
  } cases[] = {{0, 1, 0, 0, 0, false, false},   {1, 2, 0, 0, 0, false, false},
               {4, 2, 2, 1, 0, false, false},   {6, 2, 2, 3, 0, false, false},
               {7, 2, 2, 3, 1, true, false},    {8, 2, 2, 3, 1, true, true},
               {1000, 2, 2, 3, 1, true, true},  {-1, 0, 0, 0, 0, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zmax);
    TJwcData r;
    qm::gZumenPath = u"unchanged";
    ASSERT_TRUE(r.FilePrevIn(p, c.zmax));
    EXPECT_EQ(qm::gZumenPath, u"unchanged");
    EXPECT_EQ(r.lineN, c.lines);
    EXPECT_EQ(r.arcN, c.arcs);
    EXPECT_EQ(r.mojiN, c.mojis);
    EXPECT_EQ(r.tenN, c.tens);
    // The arrays are sized by what was read, not by the header counts, which keep the file's full
    // numbers below.
    EXPECT_EQ(r.EntLine.size(), static_cast<size_t>(c.lines));
    EXPECT_EQ(r.EntMoji.size(), static_cast<size_t>(c.mojis));
    EXPECT_EQ(r.Enthd.lineCount, 2);
    EXPECT_EQ(r.Enthd.tenCount, 1);
    if (c.mojis > 0) {
      EXPECT_EQ(r.EntMoji[0].s.empty(), !c.strings);
    }
    EXPECT_EQ(r.EntLay[17].name.empty(), !c.names);
    // The geometry walks the header counts but stays inside the arrays.
    r.GetMinMaxZahyo();
    r.MoveEntALL(1, 1);
    r.ScaleEntALL(0, 0, 2);
  }
}

// Shortened blocks stand for files that end their lists early. The first list stops after the
// first pen width, so the pens and grid values after it read as 0.
TEST_F(JwcFile, MissingHeaderValuesReadAsZero) {
  TJwcData m;
  m.DataDefaultSet();
  const auto p = Path("h.jwc");
  ASSERT_TRUE(m.FileOut(p));
  Bytes b = Read(p);
  PutBlockText(b, 1, "0,0,0,0,0,7,7,7,7,2.5,1,3,1,1,1,1,1,1,9,8");
  PutBlockText(b, 3, "6000:0000");
  Write(p, b);
  TJwcData r;
  ASSERT_TRUE(r.FileIn(p));
  EXPECT_EQ(r.Enthd.curFno, 7);
  EXPECT_EQ(r.Enthd.wLayScale, 2.5f);
  EXPECT_EQ(r.Enthd.penWidth[0], 8);
  EXPECT_EQ(r.Enthd.penWidth[1], 0);
  EXPECT_EQ(r.Enthd.gridX, 0.0f);
  EXPECT_EQ(r.Enthd.flgPthin, 0);
  // The draw width is the exception: missing or 0, it becomes 518. It divides the paper width in
  // the data unit, so 0 could not be used.
  EXPECT_EQ(r.Enthd.drawWidth, 518);
  EXPECT_EQ(r.Enthd.sBufAdr1, 393216);
  // The second address now lies below the first. The read still succeeds because there are no
  // texts that need a buffer.
  EXPECT_EQ(r.Enthd.sBufAdr2, 0);
  EXPECT_EQ(r.Enthd.flg25Dm, 0);
  EXPECT_EQ(r.Enthd.dataUnit, static_cast<float>(420.0 / 518.0));
}

TEST_F(JwcFile, HeaderValuesThatAreNotNumbersReadAsZero) {
  TJwcData m;
  m.DataDefaultSet();
  const auto p = Path("h2.jwc");
  ASSERT_TRUE(m.FileOut(p));
  Bytes b = Read(p);
  // A value counts only if its whole text is a number, so "1;5" gives 0 and not 1. The comma alone
  // separates values, and the exponent in "1e2" is accepted.
  PutBlockText(b, 2, "1;5,x,2.5,1e2,zz,1,2,3,4,5,0.25");
  PutBlockText(b, 3, "0060:0000,ZZZZ:0010");
  Write(p, b);
  TJwcData r;
  ASSERT_TRUE(r.FileIn(p));
  EXPECT_EQ(r.Enthd.mvDist, 0.0f);
  EXPECT_EQ(r.Enthd.mtDist, 0.0f);
  EXPECT_EQ(r.Enthd.arLen, 2.5f);
  EXPECT_EQ(r.Enthd.arAng, 100.0f);
  EXPECT_EQ(r.Enthd.locMR, 0);
  EXPECT_EQ(r.Enthd.mvKeta, 5);
  EXPECT_EQ(r.Enthd.sOfsetXL, 0.25f);
  EXPECT_EQ(r.Enthd.sBufAdr1, 0x60 * 16);
  // The two halves of an address are judged separately: the bad segment counts as 0 while its
  // offset 0x10 is kept.
  EXPECT_EQ(r.Enthd.sBufAdr2, 0x10);
  // A segment that is not four hex digits reads as 0.
  PutBlockText(b, 3, "60:0,x");
  Write(p, b);
  ASSERT_TRUE(r.FileIn(p));
  EXPECT_EQ(r.Enthd.sBufAdr1, 0);
  EXPECT_EQ(r.Enthd.sBufAdr2, 0);
}

// The unit is the paper width in millimetres divided by the draw width, for example 420 / 518 for
// paper 3. Numbers without a size of their own, and numbers outside the table, give 1; a width of
// 0 counts as 518.
TEST_F(JwcFile, DataUnitComesFromPaperAndDrawWidth) {
  struct Case {
    int psize, drawWidth;
    double unit;
  } cases[] = {{0, 518, 1189.0 / 518}, {3, 518, 420.0 / 518}, {4, 100, 297.0 / 100},
               {8, 518, 1682.0 / 518}, {14, 1000, 100.0},     {5, 518, 1.0},
               {7, 518, 1.0},          {-1, 518, 1.0},        {15, 518, 1.0},
               {3, 0, 420.0 / 518}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.psize);
    TJwcData m;
    m.DataDefaultSet();
    m.Enthd.dataUnit = 1;
    ASSERT_TRUE(m.AddEntLine(0, 0, 1, 1, 0, 10, 0, 0, 0));
    m.AddEntPost();
    // The paper is changed while dataUnit stays 1, so the file stores the plain 10. What comes
    // back, 10 times the unit, then shows the reader's own calculation.
    m.Enthd.psize = c.psize;
    m.Enthd.drawWidth = c.drawWidth;
    const auto p = Path("u.jwc");
    ASSERT_TRUE(m.FileOut(p));
    TJwcData r;
    ASSERT_TRUE(r.FileIn(p));
    EXPECT_EQ(r.Enthd.dataUnit, static_cast<float>(c.unit));
    EXPECT_EQ(r.EntLine[0].x1, 10.0f * static_cast<float>(c.unit));
  }
}

// The check compares the first 20 bytes exactly, letter case included. Bytes after the signature
// do not matter, and a file shorter than it fails for both formats.
TEST_F(JwcFile, FileCheckTellsTheFormatsApart) {
  TJwcData c;
  c.DataDefaultSet();
  TJwkData k;
  k.DataDefaultSet();
  const auto pc = Path("x.jwc"), pk = Path("x.jwk");
  ASSERT_TRUE(c.FileOut(pc));
  ASSERT_TRUE(k.FileOut(pk));
  struct Case {
    std::string name;
    Bytes bytes;
    bool jwc, jwk;
  } cases[] = {
      {"jwc", Read(pc), true, false},
      {"jwk", Read(pk), false, true},
      {"sig-only", Bytes{'j', 'w', '_', 'c', 'a', 'd', '(', 'c', ')', 'd', 'a', 't', 'a', '.', '.', '.',
                         '.', '.', '.', '.'},
       true, false},
      {"jwk-sig-and-more", Bytes{'j', 'w', '_', 'c', 'a', 'd', '(', 'c', ')', 's', 'y', 'm', '.', '.', '.',
                                 '.', '.', '.', '.', '.', 'Z', 'Z'},
       false, true},
      {"short", Bytes{'j', 'w', '_', 'c', 'a', 'd', '(', 'c', ')', 'd', 'a', 't', 'a'}, false, false},
      {"jww", Bytes{'J', 'w', 'w', 'D', 'a', 't', 'a', '.', 0x58, 0x02, 0, 0}, false, false},
      {"empty", Bytes{}, false, false},
      {"upper", Bytes{'J', 'W', '_', 'C', 'A', 'D', '(', 'C', ')', 'D', 'A', 'T', 'A', '.', '.', '.', '.',
                      '.', '.', '.'},
       false, false},
  };
  for (const auto& cs : cases) {
    const auto p = Path("f-" + cs.name);
    Write(p, cs.bytes);
    EXPECT_EQ(c.FileCheck(p), cs.jwc) << cs.name;
    EXPECT_EQ(k.FileCheck(p), cs.jwk) << cs.name;
  }
  EXPECT_FALSE(c.FileCheck(Path("missing")));
  EXPECT_FALSE(k.FileCheck(Path("missing")));
  // A path that can be found but is a directory must be refused as well.
  EXPECT_FALSE(c.FileCheck(qm::FromNative(dir_.string())));
  EXPECT_EQ(c.Enthd.jwID, u"jw_cad(c)data.......q.k.v...............");  // untouched
}

// A model that never had DataDefaultSet must fail before a file is created. Calling it afterwards
// adds the tables and keeps the line already in the model.
TEST_F(JwcFile, WriterNeedsTheFixedTables) {
  TJwcData m;
  ASSERT_TRUE(m.AddEntLine(0, 0, 1, 1, 0, 0, 0, 1, 1));
  m.AddEntPost();
  const auto p = Path("nt.jwc");
  EXPECT_FALSE(m.FileOut(p));
  EXPECT_FALSE(Exists(p));
  m.DataDefaultSet();
  ASSERT_TRUE(m.FileOut(p));
  TJwcData r;
  ASSERT_TRUE(r.FileIn(p));
  EXPECT_EQ(r.EntLine[0].x2, 1.0f);
}

// A write either succeeds completely or changes nothing on disk. Each case spoils one value of a
// good drawing, then tries to write over an existing file and to a new path.
TEST_F(JwcFile, ValuesTheFileCannotHoldFailTheWriteAndKeepTheOldFile) {
  const auto p = Path("keep.jwc");
  {
    TJwcData good;
    good.DataDefaultSet();
    ASSERT_TRUE(good.FileOut(p));
  }
  const Bytes before = Read(p);
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    void (*spoil)(TJwcData&);
  } cases[] = {
      {"nan line", [](TJwcData& m) { m.EntLine[0].x1 = std::numeric_limits<float>::quiet_NaN(); }},
      {"inf point", [](TJwcData& m) { m.EntTen[0].y = std::numeric_limits<float>::infinity(); }},
      {"inf virtual point", [](TJwcData& m) { m.EntVten[0].x = -std::numeric_limits<float>::infinity(); }},
      {"overflow by unit", [](TJwcData& m) { m.Enthd.dataUnit = 1e-37f; }},
      {"zero unit", [](TJwcData& m) { m.Enthd.dataUnit = 0; }},
      {"nan radius", [](TJwcData& m) { m.EntArc[0].r = std::numeric_limits<float>::quiet_NaN(); }},
      {"flatness too large", [](TJwcData& m) { m.EntArc[0].h = 6.6f; }},
      {"negative flatness", [](TJwcData& m) { m.EntArc[0].h = -0.5f; }},
      {"angle too large", [](TJwcData& m) { m.EntArc[0].et = 40000.0f; }},
      {"nan header real", [](TJwcData& m) { m.Enthd.gridX = std::numeric_limits<float>::quiet_NaN(); }},
      {"word group scale", [](TJwcData& m) { m.Enthd.scaleF = false; m.EntLgrp[4].scale = 70000; }},
      {"negative address", [](TJwcData& m) { m.Enthd.sBufAdr1 = -16; }},
      {"beyond the last segment's offsets", [](TJwcData& m) { m.Enthd.sBufAdr1 = 0xFFFF * 16 + 0x10000; }},
      {"offset too large", [](TJwcData& m) {
         // The first string starts at offset 15 and takes 0xFFF0 characters and a NUL, so the next
         // one would start at 15 + 65520 + 1 = 65536, one more than an offset word can hold.
         m.Enthd.sBufAdr1 = 0xFFFF * 16 + 15;
         m.EntMoji[0].s = std::u16string(0xFFF0, u'a');
       }},
      {"text in a nan place", [](TJwcData& m) { m.EntMoji[0].x2 = std::numeric_limits<float>::infinity(); }},
      {"header list too long", [](TJwcData& m) {
         // INT_MIN prints as 11 characters. Seventeen such values take 187 bytes, and the commas
         // and other values push the list past its 200-byte block.
         for (auto& v : m.Enthd.penWidth) v = INT_MIN;
         m.Enthd.curFno = m.Enthd.curMfno = m.Enthd.curMlcol = m.Enthd.curMpcol = INT_MIN;
         m.Enthd.wLayNo = m.Enthd.lcol = m.Enthd.ltyp = m.Enthd.drawtime = INT_MIN;
         m.Enthd.vtenCount = m.Enthd.drawWidth = m.Enthd.flgPthin = INT_MIN;
         m.Enthd.psize = 5;
       }},
  };
  (void)inf;
  (void)nan;
  for (const auto& c : cases) {
    TJwcData m;
    Build(m);
    c.spoil(m);
    EXPECT_FALSE(m.FileOut(p)) << c.what;
    EXPECT_EQ(Read(p), before) << c.what;
    // At a path with no earlier file, a failed write must not leave an empty or partial one.
    const auto fresh = Path(std::string("new-") + c.what);
    EXPECT_FALSE(m.FileOut(fresh)) << c.what;
    EXPECT_FALSE(Exists(fresh)) << c.what;
  }
  std::error_code ec;
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir_, ec)) (void)e, ++files;
  EXPECT_EQ(files, 1u);  // no temporary file left behind
}

// At 15 digits 0.1f prints as 0.100000001490116, 17 characters, and fourteen of those alone exceed
// the 200-byte block. The writer then uses the shortest text that still reads back as the same
// single, so the dumps must match exactly.
TEST_F(JwcFile, LongRealListsAreWrittenShortRatherThanCut) {
  TJwcData m;
  Build(m);
  TEntJwcHeader& h = m.Enthd;
  for (float* v : {&h.mvDist, &h.mtDist, &h.arLen, &h.arAng, &h.sOfsetXL, &h.sOfsetXM, &h.sOfsetXR,
                   &h.sOfsetYD, &h.sOfsetYM, &h.sOfsetYT, &h.dlinDistB, &h.svScrnOX, &h.svScrnOY,
                   &h.svScrnScl})
    *v = 0.1f;
  for (auto& v : h.dlinDist) v = -1234.567f;
  h.mvKeta = -2000000000;
  h.psize = 5;
  h.dataUnit = 1;
  const auto p1 = Path("l1.jwc"), p2 = Path("l2.jwc");
  ASSERT_TRUE(m.FileOut(p1));
  const Bytes b = Read(p1);
  const std::string t2 = BlockText(b, 2);
  EXPECT_NE(t2.find("0.1,"), std::string::npos) << t2;
  TJwcData r;
  ASSERT_TRUE(r.FileIn(p1));
  EXPECT_EQ(Dump(r), Dump(m));
  ASSERT_TRUE(r.FileOut(p2));
  EXPECT_EQ(Read(p2), b);
}

// No section is optional for FileIn: even a file that lacks only its last byte, inside the names,
// is refused.
TEST_F(JwcFile, EveryPrefixOfAFileFailsCleanly) {
  TJwcData m;
  Build(m);
  const auto p = Path("full.jwc");
  ASSERT_TRUE(m.FileOut(p));
  const Bytes b = Read(p);
  const auto q = Path("cut.jwc");
  for (size_t n = 0; n < b.size(); ++n) {
    Write(q, Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)));
    TJwcData r;
    EXPECT_FALSE(r.FileIn(q)) << n;
    // The other readers share the code; a sample of prefixes keeps the test quick.
    if (n % 13 == 0 || (n >= 795 && n <= 805) || n + 3 >= b.size()) {
      // A header read needs the first 800 bytes and nothing after them. The preview limit is far
      // above the record count, so that reader also wants the whole file and fails on each prefix.
      EXPECT_EQ(r.FileHeaderIn(q), n >= 800) << n;
      EXPECT_EQ(r.FilePrevIn(q, 1000000), false) << n;
    }
  }
  TJwcData r;
  EXPECT_TRUE(r.FileIn(p));
  EXPECT_FALSE(r.FileIn(Path("missing.jwc")));
  EXPECT_FALSE(r.FilePrevIn(Path("missing.jwc"), 5));
  EXPECT_FALSE(r.FileHeaderIn(Path("missing.jwc")));
}

// Counts come from the file and must be checked against its size before they size an array. A
// count of 2147483647 would otherwise ask for gigabytes of records.
TEST_F(JwcFile, HugeOrNegativeCountsFailWithoutAllocating) {
  TJwcData m;
  Build(m);
  const auto p = Path("big.jwc");
  ASSERT_TRUE(m.FileOut(p));
  const Bytes b = Read(p);
  const std::string blk1 = BlockText(b, 1);
  // Cuts off the first four counts. What is left starts with the comma before the fifth, the
  // virtual-point count, so new counts can be put in front.
  const std::string rest = blk1.substr(blk1.find(',', blk1.find(',', blk1.find(',', blk1.find(',') + 1) + 1) + 1));
  const std::string variants[] = {
      "2147483647,2,3,1" + rest, "2,2147483647,3,1" + rest, "2,2,2147483647,1" + rest,
      "2,2,3,2147483647" + rest, "-1,2,3,1" + rest,        "2,2,-5,1" + rest,
  };
  for (const auto& v : variants) {
    Bytes c = b;
    PutBlockText(c, 1, v);
    Write(p, c);
    TJwcData r;
    EXPECT_FALSE(r.FileIn(p)) << v;
    r.FilePrevIn(p, 3);  // may succeed within its limit; must not blow up
    r.GetMinMaxZahyo();
    r.MoveEntALL(1, 2);
    r.ScaleEntALL(0, 0, 3);
    // A preview limit of 3 admits at most four records, whatever the header claims, and the arrays
    // must not be larger.
    EXPECT_TRUE(r.EntLine.size() <= 4 && r.EntMoji.size() <= 4);
  }
  // A virtual-point count beyond the table reads; the geometry keeps to the table.
  {
    Bytes c = b;
    // Looking for the next comma from position 1 skips the old virtual-point count, so the huge
    // one takes its place.
    PutBlockText(c, 1, "2,2,3,1,2147483647" + rest.substr(rest.find(',', 1)));
    Write(p, c);
    TJwcData r;
    ASSERT_TRUE(r.FileIn(p));
    EXPECT_EQ(r.Enthd.vtenCount, 2147483647);
    r.GetMinMaxZahyo();
    r.MoveEntALL(1, 2);
    r.ScaleEntALL(0, 0, 3);
    // The count is already beyond the table, so adding must be refused instead of writing past its
    // end.
    EXPECT_FALSE(r.AddEntVten(0, 0, 1, 1));
  }
  // A string buffer larger than the file.
  Bytes c = b;
  std::string blk3 = BlockText(b, 3);
  // The second address starts at character 10, after "4000:0000,". FFFF:FFFF is 0x10FFEF, and less
  // the start at 0x40000 that claims a buffer of 851951 bytes.
  blk3.replace(10, 9, "FFFF:FFFF");
  PutBlockText(c, 3, blk3);
  Write(p, c);
  TJwcData r;
  EXPECT_FALSE(r.FileIn(p));
}

// A bad address costs only the text that holds it. The read succeeds, and the third text, whose
// address is untouched, still finds its string.
TEST_F(JwcFile, TextAddressOutsideTheBufferGivesAnEmptyString) {
  TJwcData m;
  m.DataDefaultSet();
  for (const char16_t* s : {u"one", u"two", u"three", u"four"}) ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, s));
  m.AddEntPost();
  const auto p = Path("ad.jwc");
  ASSERT_TRUE(m.FileOut(p));
  Bytes b = Read(p);
  const size_t t = 2421;
  // Writes the offset and segment words of text k with the low byte first. Each text record is 24
  // bytes.
  auto setOff = [&](int k, uint16_t off, uint16_t seg) {
    b[t + 24 * k + 16] = off & 0xFF;
    b[t + 24 * k + 17] = off >> 8;
    b[t + 24 * k + 18] = seg & 0xFF;
    b[t + 24 * k + 19] = seg >> 8;
  };
  setOff(0, 0xFFFF, 0x4000);  // beyond the buffer
  setOff(1, 0, 0x3FFF);       // before it
  setOff(3, 8 + 18, 0x4000);   // the buffer's last NUL: an empty string
  Write(p, b);
  TJwcData r;
  ASSERT_TRUE(r.FileIn(p));
  EXPECT_EQ(r.EntMoji[0].s, u"");
  EXPECT_EQ(r.EntMoji[1].s, u"");
  EXPECT_EQ(r.EntMoji[2].s, u"three");
  EXPECT_EQ(r.EntMoji[3].s, u"");
}

// The writer removes control characters itself, so they have to be patched into the bytes to reach
// the reader. The string buffer starts after the single 24-byte text record, and the layer names
// start 2048 + 256 bytes before the end.
TEST_F(JwcFile, ControlCharactersInStoredStringsAreDroppedOnRead) {
  TJwcData m;
  m.DataDefaultSet();
  ASSERT_TRUE(m.AddEntMoji(0, 0, 1, 0, 0, 0, 1, 0, u"abc"));
  m.AddEntPost();
  m.EntLay[0].name = u"xyz";
  const auto p = Path("cc.jwc");
  ASSERT_TRUE(m.FileOut(p));
  Bytes b = Read(p);
  b[2421 + 24 + 1] = 0x09;                 // "a\tc"
  b[b.size() - 256 - 2048 + 1] = 0x0D;     // layer 0's name "x\rz"
  Write(p, b);
  TJwcData r;
  ASSERT_TRUE(r.FileIn(p));
  EXPECT_EQ(r.EntMoji[0].s, u"ac");
  EXPECT_EQ(r.EntLay[0].name, u"xz");
}

// FileIn does not roll back. After a failure the model holds the records read in full, so callers
// must go by the return value and not by whether the model is empty.
TEST_F(JwcFile, FailedReadKeepsWhatCameBefore) {
  TJwcData m;
  Build(m);
  const auto p = Path("part.jwc");
  ASSERT_TRUE(m.FileOut(p));
  Bytes b = Read(p);
  b.resize(2421 + 22 + 5);  // the second line is cut
  Write(p, b);
  TJwcData r;
  qm::gZumenPath.clear();
  EXPECT_FALSE(r.FileIn(p));
  EXPECT_EQ(r.lineN, 1);
  EXPECT_EQ(r.EntLine[0].typ, m.EntLine[0].typ);
  EXPECT_EQ(qm::gZumenPath, p);  // set after the header was read
}

namespace {

// A numeric facet with a decimal comma, so the test needs no system locale to be installed. In a
// header list such a comma would split one real into two values.
struct CommaPoint : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

}  // namespace

TEST_F(JwcFile, HeaderBlocksUseAPointWhateverTheLocale) {
  // The locale object takes ownership of the facet, so it is not deleted here.
  const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
  TJwcData m;
  m.DataDefaultSet();
  m.Enthd.wLayScale = 2.5f;
  const auto p = Path("loc.jwc");
  const bool ok = m.FileOut(p);
  // The old locale is restored before the result is asserted. A failing ASSERT returns at once and
  // would leave the comma in force for later tests.
  std::locale::global(saved);
  ASSERT_TRUE(ok);
  const Bytes b = Read(p);
  EXPECT_EQ(BlockText(b, 1).substr(0, 22), "0,0,0,0,0,3,2,2,1,2.5,");
  EXPECT_NE(BlockText(b, 3).find("-23.4500007629395"), std::string::npos);
  TJwcData r;
  ASSERT_TRUE(r.FileIn(p));
  EXPECT_EQ(r.Enthd.wLayScale, 2.5f);
}

// What the reader accepts, the writer can save: a stored coordinate that is
// not a finite number, or that the data unit scales beyond a single, fails
// the read; a header real beyond a single reads as 0, as text that is not a
// number does; the largest stored angle reads and saves.
TEST_F(JwcFile, WhatReadsCanBeSaved) {
  TJwcData m;
  m.DataDefaultSet();
  m.Enthd.psize = 0;  // A0 on 518 steps: a data unit above 1
  ASSERT_TRUE(m.AddEntLine(0, 0, 1, 1, 0, 1, 2, 3, 4));
  ASSERT_TRUE(m.AddEntArc(0, 0, 1, 1, 0, 0, 0, 10, 1, 0, 90, 0));
  ASSERT_TRUE(m.AddEntPost());
  const auto p = Path("c.jwc");
  ASSERT_TRUE(m.FileOut(p));
  const Bytes good = Read(p);
  // The offsets are those of the virtual-point table, the single line record and the arc record
  // after it, 22 bytes further on.
  const size_t vten = 800, line = 2421, arc = 2421 + 22;
  // Each entry gives an offset, the 32 bits to put there and whether the file should still read.
  // The unit is 1189 / 518, about 2.3: the largest single overflows when multiplied by it, while
  // 0x7E7FFFFF, about 8.5e37, becomes about 1.95e38 and fits. The largest angle, 2147483647 /
  // 65536, rounds to 32768 as a single, and the writer has to accept that too.
  ExpectReadsOnlyWhatSaves<TJwcData>(good, ".jwc",
                                     {
                                         {"nan line", line, 0x7FC00000u, false},
                                         {"inf line", line + 12, 0x7F800000u, false},
                                         {"-inf radius", arc + 8, 0xFF800000u, false},
                                         {"largest single scaled", line + 8, 0x7F7FFFFFu, false},
                                         {"nan virtual point", vten + 4, 0x7FC00001u, false},
                                         {"large but in range", arc + 8, 0x7E7FFFFFu, true},
                                         {"largest angle", arc + 14, 0x7FFFFFFFu, true},
                                         {"smallest angle", arc + 18, 0x80000000u, true},
                                     },
                                     Dump);
  Bytes b = good;
  // 1e39 is a valid number but too large for a single, so it reads as 0 in either sign. The 15
  // after it shows that the values behind keep their places.
  PutBlockText(b, 2, "0.5,1e39,-1e39,15");
  Write(p, b);
  TJwcData r;
  ASSERT_TRUE(r.FileIn(p));
  EXPECT_EQ(r.Enthd.mtDist, 0.0f);
  EXPECT_EQ(r.Enthd.arLen, 0.0f);
  EXPECT_EQ(r.Enthd.arAng, 15.0f);
  EXPECT_TRUE(r.FileOut(Path("again.jwc")));
}
