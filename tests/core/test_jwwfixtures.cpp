// The real drawings saved by the drafting program: recognised, read with the
// counts established by an independent decode, and written back in their own
// version and string form with only the differences the writer's rules make.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

#include "core/JwwArchive.h"
#include "tests/FixtureFile.h"
#include "test_jwwwrite_util.h"

using Bytes = std::vector<uint8_t>;

namespace {

// What one file must give. In each row slots is the sum of the entity counts, for example 38 + 4 +
// 6 + 23 = 71, and defSlots is defLines plus defArcs, for example 4 + 2 = 6. A new row should keep
// both sums.
struct Fixture {
  const char* file;
  int32_t ver;
  // Compared with MojiEncode after reading, which in turn selects the string form of the copy.
  bool utf16;
  size_t headerEnd;  // offset of the entity list
  int32_t slots, lines, arcs, points, texts, inserts;
  // Texts whose start and end points are equal; the count test also wants each of them at y =
  // -1000.
  int32_t zeroTexts;
  // The last three describe the first definition only and are not looked at when defs is 0.
  int32_t defs, defSlots, defLines, defArcs;
  double firstLine[4];  // first line of the drawing, or of the definition when the drawing has none
  int32_t nZumen;
  const char16_t* memo;
  // Index into the flat EntLay array.
  int layer;
  const char16_t* layerName;
};

// Counts, offsets and values from a separate hand decode of the files (a
// small script written from the byte layout, not this library).
const Fixture kFixtures[] = {
    {"real-v600-a.jww", 600, false, 0x38ce, 1686, 1642, 4, 4, 36, 0, 0, 0, 0, 0, 0,
     {-96.32432432432432, -150.10038951741222, 63.675647514667276, -150.10038951741222}, 2,
     u"日影図　ＴＥＳＴ用データ\r\n（陸屋根）", 0, u"　敷地"},
    {"real-v600-b.jww", 600, false, 0x38c8, 71, 38, 4, 6, 23, 0, 0, 0, 0, 0, 0,
     {-246.54440154440155, -114.82239382239383, -274.0656370656371, -192.7992277992278}, 2,
     u"日影図　ＴＥＳＴ用データ\r\n（切妻屋根）", 5, u"切妻屋根"},
    {"real-v700-blocks.jww", 700, true, 0x40ca, 7, 0, 0, 0, 6, 1, 6, 1, 6, 4, 2,
     {-79.45391061452514, 37.83519553072626, -15.046089385474836, 37.83519553072626}, 3, u"", 128, u"通り芯"},
    {"real-v700-copy-block.jww", 700, true, 0x40ca, 7, 0, 0, 0, 6, 1, 6, 1, 8, 8, 0,
     {-26.3312693498452, 5.851393188854491, -7.4767801857585106, 5.851393188854491}, 3, u"", 128, u"通り芯"},
};

std::string Path(const Fixture& f) { return qmfixture::Path(f.file); }

// ASSERT macros need a void function, so a failed read is only recorded here and the caller goes
// on with whatever b holds.
Bytes ReadAll(const std::string& path) {
  Bytes b;
  EXPECT_TRUE(qm::ReadFileBytes(path, b)) << path;
  return b;
}

// A name need not be empty to be blank: one made up of control codes and spaces counts too.
bool Blank(const std::u16string& s) { return qm::DeleteSpaces(qm::DeleteCtrlCodes(s)).empty(); }

// Offsets of header rows 6 (filler), 8 (filler) and 31 (SXF colour names),
// found by walking the fixed rows and skipping the strings.
struct Rows {
  size_t filler6, filler8, sxfNames;
};

// The header is walked by hand and not with ReadHeader, so the offsets do not depend on the code
// under test. Fixed rows are skipped as sums of their byte sizes. The reader is set to 700 for the
// 600 files as well, since it is used here for nothing but ReadCString.
Rows FindRows(const Bytes& b) {
  qm::ByteReader in(b.data(), b.size());
  qm::JwwArcReader ar(in, 700);
  in.skip(12);
  // The length of this string differs from file to file, so no offset after it can be a constant.
  ar.ReadCString();
  in.skip(8 + 16 * (20 + 16 * 8));
  Rows r{};
  r.filler6 = in.pos();
  // 56 bytes of filler, then 20 bytes that the copy must keep, so filler8 is always filler6 + 76.
  in.skip(56 + 20);
  r.filler8 = in.pos();
  // The first 4 of these 80 bytes are the second filler itself.
  in.skip(4 + 4 + 24 + 8 + 40);
  for (int i = 0; i < 272; ++i) ar.ReadCString();
  // 3196 bytes in all. The last term has 8 bytes for each of the 257 SXF colours that the
  // write-back test compares, and their names follow directly.
  in.skip(28 + 16 + 52 + 280 + 88 + 80 + 160 + 128 + 100 + 64 + 40 + 4 + 60 + 32 + 8 + 257 * 8);
  r.sxfNames = in.pos();
  return r;
}

// One round trip: the file's bytes, the bytes written from it, and the model that was read in
// between.
struct Copy {
  Bytes src, out;
  TJwwData model;
};

// Returns nothing so that ASSERT can be used. A failed ASSERT leaves only this function, so
// callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
void ReadAndWriteBack(const Fixture& f, Copy& c) {
  ASSERT_TRUE(qmfixture::Read(f.file, c.src));
  c.model.BindImageExr = true;
  ASSERT_TRUE(c.model.FileCheck(qm::FromNative(Path(f))));
  ASSERT_TRUE(c.model.FileIn(qm::FromNative(Path(f))));
  // The worker keeps the string form of the source.
  c.model.SetFileOutOption(c.model.MojiEncode ? 0x20 : 0);
  // The copy is written in the version the source declares, and its bytes are taken while the
  // directory object is still in scope.
  jwwtest::TempDir dir;
  ASSERT_TRUE(c.model.FileOut(dir.u("copy.jww"), c.model.Enthd.jwVer));
  c.out = ReadAll(dir.file("copy.jww"));
}

}  // namespace

TEST(JwwFixtures, RecognisedAndHeadersRead) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.file);
    ASSERT_TRUE(qmfixture::Have(f.file));
    TJwwData m;
    EXPECT_TRUE(m.FileCheck(qm::FromNative(Path(f))));
    ASSERT_TRUE(m.FileHeaderIn(qm::FromNative(Path(f))));
    EXPECT_EQ(m.Enthd.jwVer, f.ver);
    EXPECT_EQ(m.Enthd.nZumen, f.nZumen);
    EXPECT_EQ(m.Enthd.strMemo, f.memo);
    EXPECT_EQ(m.EntLay[static_cast<size_t>(f.layer)].aStrLayName, f.layerName);
    EXPECT_EQ(m.MojiEncode, f.utf16);
    Bytes b = ReadAll(Path(f));
    size_t pos = 0;
    // pos goes in as 0 and comes back as the end of the header. A row read too long or too short
    // would move it, even where the values checked above still match.
    ASSERT_TRUE(m.ReadHeader(b, pos));
    EXPECT_EQ(pos, f.headerEnd);
  }
}

TEST(JwwFixtures, ReadWithTheIndependentCounts) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.file);
    ASSERT_TRUE(qmfixture::Have(f.file));
    TJwwData m;
    m.BindImageExr = true;
    ASSERT_TRUE(m.FileIn(qm::FromNative(Path(f))));
    EXPECT_EQ(m.Enthd.n1, f.slots);
    EXPECT_EQ(m.EntLineN, f.lines);
    EXPECT_EQ(m.EntEnkoN, f.arcs);
    EXPECT_EQ(m.EntTenN, f.points);
    EXPECT_EQ(m.EntMojiN, f.texts);
    EXPECT_EQ(m.EntBlockN, f.inserts);
    EXPECT_EQ(m.EntSunpoN, 0);
    EXPECT_EQ(m.EntSolidN, 0);
    EXPECT_EQ(m.EntBlockDefN, f.defs);
    EXPECT_EQ(m.BindImageN, 0);
    int zero = 0;
    for (int i = 0; i < m.EntMojiN; ++i) {
      const TEntJwwMoji& t = m.EntMoji[static_cast<size_t>(i)];
      if (t.start_x == t.end_x && t.start_y == t.end_y) {
        ++zero;
        // The drawings' zero-length texts lie far below the rest, which is why the extents must
        // leave them out.
        EXPECT_EQ(t.start_y, -1000);
      }
    }
    EXPECT_EQ(zero, f.zeroTexts);
    const TEntJwwLine* first = nullptr;
    if (f.defs > 0) {
      const TEntJwwBlockDef& d = m.EntBlockDef[0];
      EXPECT_EQ(d.N, f.defSlots);
      EXPECT_EQ(d.mLineN, f.defLines);
      EXPECT_EQ(d.mEnkoN, f.defArcs);
      EXPECT_TRUE(d.ref_flag);
      // One insert, and a definition made up of lines and arcs alone, give a tree of a single
      // node.
      EXPECT_EQ(m.EntBlockTreeN, 1);
      // The fixtures with a definition have no lines of their own, so EntLine[0] does not exist
      // for them.
      first = &d.mLine[0];
    } else {
      first = &m.EntLine[0];
    }
    // Doubles bit for bit.
    EXPECT_EQ(first->start_x, f.firstLine[0]);
    EXPECT_EQ(first->start_y, f.firstLine[1]);
    EXPECT_EQ(first->end_x, f.firstLine[2]);
    EXPECT_EQ(first->end_y, f.firstLine[3]);
    // The 700 drawings hold six texts, so the sixth from the end is the first one, index 6 - 6 =
    // 0.
    if (f.ver >= 700) {
      EXPECT_EQ(m.EntMoji[static_cast<size_t>(m.EntMojiN - 6)].str, u"Printer_Orientation = 0");
    }
  }
  // This name belongs to the blocks drawing alone, picked by its place in the table: a row
  // inserted before index 2 would shift the check to another file.
  TJwwData m;
  ASSERT_TRUE(qmfixture::Have(kFixtures[2].file));
  ASSERT_TRUE(m.FileIn(qm::FromNative(Path(kFixtures[2]))));
  EXPECT_EQ(m.EntBlockDef[0].strName, u"3-blocks@@SfigorgFlag@@4");
}

// The copy is not byte-identical: the header rows the writer resets differ.
// Everything else (the entity list, the definitions, the image section, and
// the header outside those rows) is identical.
TEST(JwwFixtures, WrittenBackDiffersOnlyByTheWritersRules) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.file);
    Copy c;
    // Without the wrapper a failed read would leave c.out empty and the offsets below would point
    // past its end.
    ASSERT_NO_FATAL_FAILURE(ReadAndWriteBack(f, c));
    const Bytes& src = c.src;
    const Bytes& out = c.out;
    const Rows rs = FindRows(src);
    const Rows ro = FindRows(out);
    // Equal offsets mean that the header did not change length before the SXF names, so the ranges
    // below can use the source's offsets in both buffers.
    ASSERT_EQ(rs.sxfNames, ro.sxfNames);
    // If a fixture already held everything the writer sets, the comparison would show nothing
    // about the writer's rules.
    EXPECT_NE(src, out);
    // Up to the first filler, between the fillers and up to the SXF names:
    // identical. The fillers: 56 spaces and 4 zeros.
    EXPECT_TRUE(std::equal(src.begin(), src.begin() + static_cast<long>(rs.filler6), out.begin()));
    EXPECT_EQ(Bytes(out.begin() + static_cast<long>(rs.filler6), out.begin() + static_cast<long>(rs.filler6 + 56)),
              Bytes(56, 0x20));
    EXPECT_TRUE(std::equal(src.begin() + static_cast<long>(rs.filler6 + 56), src.begin() + static_cast<long>(rs.filler8),
                           out.begin() + static_cast<long>(rs.filler6 + 56)));
    EXPECT_EQ(Bytes(out.begin() + static_cast<long>(rs.filler8), out.begin() + static_cast<long>(rs.filler8 + 4)),
              Bytes(4, 0));
    EXPECT_TRUE(std::equal(src.begin() + static_cast<long>(rs.filler8 + 4), src.begin() + static_cast<long>(rs.sxfNames),
                           out.begin() + static_cast<long>(rs.filler8 + 4)));
    // After the header: byte for byte.
    TJwwData h;
    // Names filled in by the writer are longer than blank ones, so the copy's entity list can
    // start later than the source's. Its offset is therefore taken from a parse and not from the
    // table.
    size_t outEnd = 0;
    ASSERT_TRUE(h.ReadHeader(out, outEnd));
    EXPECT_EQ(Bytes(src.begin() + static_cast<long>(f.headerEnd), src.end()),
              Bytes(out.begin() + static_cast<long>(outEnd), out.end()));

    // The SXF rows, value by value: only the writer's rules change them.
    TJwwData a, b;
    ASSERT_TRUE(jwwtest::Parse(a, src));
    ASSERT_TRUE(jwwtest::Parse(b, out));
    // These counters only feed the line printed at the end; the checks themselves are the EXPECT
    // calls.
    int names = 0, prt = 0, ltypeReset = 0, pattern = 0;
    for (int i = 0; i < 257; ++i) {
      const TEntJwwColorExNo& x = a.EntColS[static_cast<size_t>(i)];
      const TEntJwwColorExNo& y = b.EntColS[static_cast<size_t>(i)];
      // A blank name is expected to come back numbered by its index, so row 17 gives Color_17;
      // other names stay.
      const std::u16string name = Blank(x.astrUDColorName) ? u"Color_" + qm::IntStr(i) : x.astrUDColorName;
      names += name != x.astrUDColorName;
      EXPECT_EQ(y.astrUDColorName, name) << i;
      // From row 17 on, the print colour is expected to equal the screen colour; rows 0 to 16 keep
      // their own.
      const int32_t p = i >= 17 ? x.aPenColor : x.aPrtPenColor;
      prt += p != x.aPrtPenColor;
      EXPECT_EQ(y.aPrtPenColor, p) << i;
      EXPECT_EQ(y.aPenColor, x.aPenColor);
      EXPECT_EQ(y.anPenWidth, x.anPenWidth);
      EXPECT_EQ(y.anPrtPenWidth, x.anPrtPenWidth);
      EXPECT_EQ(y.adPrtTenHankei, x.adPrtTenHankei);
    }
    for (int i = 0; i < 33; ++i) {
      const TEntJwwLineTypeExNo& x = a.EntLtpS[static_cast<size_t>(i)];
      const TEntJwwLineTypeExNo& y = b.EntLtpS[static_cast<size_t>(i)];
      const int s = x.anUDLTypeSegment;
      // From row 17 on, a line type survives only with 2, 4, 6 or 8 segments. Row 20 with 3
      // segments is reset, while row 5 with 3 segments is kept.
      const bool reset = i >= 17 && s != 2 && s != 4 && s != 6 && s != 8;
      ltypeReset += reset;
      if (reset) {
        // Compared as unsigned because the pattern has its top bit set and is negative as an
        // int32_t.
        EXPECT_EQ(static_cast<uint32_t>(y.alLType), 0xC3C3C3C3u);
        EXPECT_EQ(y.anUDLTypeSegment, 2);
        // A reset row loses its name even when that was not blank.
        EXPECT_EQ(y.astrUDLTypeName, u"LType_" + qm::IntStr(i));
        EXPECT_EQ(y.aadUDLTypePitch[1], 1.0);
        continue;
      }
      // An empty pattern comes back as -1, which has all bits set.
      const int32_t pat = x.alLType == 0 ? -1 : x.alLType;
      pattern += pat != x.alLType;
      EXPECT_EQ(y.alLType, pat) << i;
      EXPECT_EQ(y.astrUDLTypeName, Blank(x.astrUDLTypeName) ? u"LType_" + qm::IntStr(i) : x.astrUDLTypeName);
      EXPECT_EQ(y.anTokushuSenUintDot, x.anTokushuSenUintDot);
      EXPECT_EQ(y.anUDLTypeSegment, x.anUDLTypeSegment);
      // The pitches are counted from 1, so element 0 is left out of the comparison.
      for (int k = 1; k <= 10; ++k) EXPECT_EQ(y.aadUDLTypePitch[k], x.aadUDLTypePitch[k]);
    }
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(b.EntMoj[static_cast<size_t>(i)].adMojiX, a.EntMoj[static_cast<size_t>(i)].adMojiX);
      EXPECT_EQ(b.EntMoj[static_cast<size_t>(i)].anMojiCol, a.EntMoj[static_cast<size_t>(i)].anMojiCol);
    }
    EXPECT_EQ(b.Enthd.dMojiSizeX, a.Enthd.dMojiSizeX);
    EXPECT_EQ(b.Enthd.adMojiKijunZureY2, a.Enthd.adMojiKijunZureY2);
    std::cout << "[ copy     ] " << f.file << ": " << src.size() << " -> " << out.size()
              << " bytes; fillers reset; blank SXF colour names filled: " << names
              << "; SXF print colours 17..256 from the screen colour: " << prt
              << "; SXF line types 17..32 reset: " << ltypeReset << "; line-type pattern 0 written as -1: " << pattern
              << "\n";
  }
}

// The first pass may change what the writer's rules touch; a second pass must find nothing left to
// change, so the rules have to accept their own output.
TEST(JwwFixtures, ConvertingTheCopyAgainGivesTheSameBytes) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.file);
    Copy c;
    ASSERT_NO_FATAL_FAILURE(ReadAndWriteBack(f, c));
    jwwtest::TempDir dir;
    const std::string p1 = dir.file("1.jww");
    {
      FILE* fp = std::fopen(p1.c_str(), "wb");
      ASSERT_TRUE(fp);
      std::fwrite(c.out.data(), 1, c.out.size(), fp);
      // Closed before FileIn opens the path, so that buffered bytes are on file by then.
      std::fclose(fp);
    }
    TJwwData m;
    m.BindImageExr = true;
    ASSERT_TRUE(m.FileIn(qm::FromNative(p1)));
    EXPECT_EQ(m.MojiEncode, f.utf16);
    m.SetFileOutOption(m.MojiEncode ? 0x20 : 0);
    ASSERT_TRUE(m.FileOut(dir.u("2.jww"), m.Enthd.jwVer));
    EXPECT_EQ(ReadAll(dir.file("2.jww")), c.out);
  }
}

TEST(JwwFixtures, EveryOtherVersionReadsBack) {
  for (const Fixture& f : kFixtures) {
    ASSERT_TRUE(qmfixture::Have(f.file));
    TJwwData m;
    ASSERT_TRUE(m.FileIn(qm::FromNative(Path(f))));
    // Each version is built from the same source model, so a loss in one version cannot carry over
    // to the next.
    for (int ver : {220, 230, 231, 300, 350, 351, 420, 600, 700}) {
      std::vector<uint8_t> b;
      ASSERT_TRUE(qm::JwwBuildDrawing(m, ver, b));
      TJwwData back;
      ASSERT_TRUE(jwwtest::Parse(back, b)) << f.file << " " << ver;
      EXPECT_EQ(back.EntLineN, f.lines);
      EXPECT_EQ(back.EntMojiN, f.texts);
      EXPECT_EQ(back.EntBlockDefN, f.defs);
      EXPECT_EQ(back.EntMoji[0].str, m.EntMoji[0].str);
      std::vector<uint8_t> again;
      ASSERT_TRUE(qm::JwwBuildDrawing(back, ver, again));
      // Compared with the first build and not with the fixture, since another version need not
      // give the source's bytes.
      EXPECT_EQ(again, b) << f.file << " " << ver;
    }
  }
}

// A fixture that is missing or empty fails the test that wants it with the
// file's path, before any reader sees an empty buffer.
TEST(JwwFixtures, AMissingOrEmptyFixtureIsNamed) {
  const std::string name = "no-such-drawing.jww";
  const ::testing::AssertionResult have = qmfixture::Have(name);
  EXPECT_FALSE(have);
  EXPECT_NE(std::string(have.message()).find(qmfixture::Path(name)), std::string::npos) << have.message();
  // Filled beforehand, so that the check for an empty buffer proves that a failed Read clears it.
  Bytes b{1, 2, 3};
  const ::testing::AssertionResult read = qmfixture::Read(name, b);
  EXPECT_FALSE(read);
  EXPECT_TRUE(b.empty());
  EXPECT_NE(std::string(read.message()).find(name), std::string::npos);
  for (const Fixture& f : kFixtures) EXPECT_TRUE(qmfixture::Have(f.file));
}
