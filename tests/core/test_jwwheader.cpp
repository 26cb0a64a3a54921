// The JWW header: recognition, version gates, the reader's derivations and
// the writer's value rules.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "core/JwwArchive.h"
#include "test_jwwwrite_util.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Writes only the header, so the buffer's size is the header's length, which the size and cut
// tests rely on. The target version and the model's own jwVer go to the writer separately: one
// model set up as 700 can be written at any gate without being changed first.
Bytes HeaderBytes(TJwwData& m, int32_t ver, int32_t opt = 0) {
  qm::ByteWriter w;
  qm::JwwArcWriter ar(w, ver, m.Enthd.jwVer, opt);
  qm::JwwWriteHeader(ar, m);
  return w.buffer();
}

// DataInit runs before each read, so a model can be reused and a field the version lacks shows its
// default rather than a value from the previous read. The position goes to `end` even when the
// read fails.
bool ReadBack(const Bytes& b, TJwwData& out, size_t* end = nullptr) {
  out.DataInit();
  size_t pos = 0;
  bool ok = out.ReadHeader(b, pos);
  if (end) *end = pos;
  return ok;
}

// Every scalar of the header with the first version that stores it.
struct IntField {
  const char* name;
  // 0 marks a field stored in every version these tests write.
  int gate;
  int32_t TEntJwwHeader::*p;
};
struct DblField {
  const char* name;
  int gate;
  double TEntJwwHeader::*p;
};

// The field name is also turned into a string, so a failed comparison inside the table loops can
// say which field differed.
#define I(f, g) IntField{#f, g, &TEntJwwHeader::f}
#define D(f, g) DblField{#f, g, &TEntJwwHeader::f}
// nPrtDpi and nPrtDispOnlyNonDraw are left out on purpose: they share one stored word and do not
// follow a plain "stored from version N" rule, so the tests check them by hand.
const IntField kInts[] = {
    I(nZumen, 0), I(nWriteGLay, 0), I(lnSunpou1, 0), I(lnSunpou2, 0), I(lnSunpou3, 0), I(lnSunpou4, 0),
    I(lnSunpou5, 0), I(nMaxDrawWid, 0), I(nPrtSet, 0), I(nMemoriMode, 0), I(nKage9_15JiFlg, 0), I(nMMTani3D, 0),
    I(lnDm1, 231), I(nMojiBG, 231), I(nDrawGamenTen, 0), I(nDrawPrtTen, 0), I(nBitMapFirstDraw, 0),
    I(nGyakuDraw, 0), I(nGyakuSearch, 0), I(nColorPrint, 0), I(nLayJunPrint, 0), I(nColJunPrint, 0),
    I(nPrtRenzoku, 0), I(nPrtKyoutsuuGray, 0), I(lnDrawTime, 223), I(nEyeInit, 223), I(dEye_H_Ichi_1, 223),
    I(dEye_H_Ichi_2, 223), I(dEye_H_Ichi_3, 223), I(nSolidNinniColor, 230), I(SolidColor, 230), I(nMojiColor, 0),
    I(nMojiShu, 0), I(nMojiKijunZureOn, 0),
};
const DblField kDbls[] = {
    D(DPPrtGenten_x, 0), D(DPPrtGenten_y, 0), D(dPrtBairitsu, 0), D(dMemoriHyoujiMin, 0), D(dMemoriX, 0),
    D(dMemoriY, 0), D(DpMemoriKjTen_x, 0), D(DpMemoriKjTen_y, 0), D(dKageLevel, 0), D(dKageIdo, 0),
    D(dKabeKageLevel, 0), D(dTenkuuZuLevel, 300), D(dTenkuuZuEnkoR, 300), D(dBairitsu, 0), D(DPGenten_x, 0),
    D(DPGenten_y, 0), D(dHanniBairitsu, 0), D(DPHanniGenten_x, 0), D(DPHanniGenten_y, 0), D(dDm11, 231),
    D(dDm12, 231), D(dDm13, 231), D(dDm21, 231), D(dDm22, 231), D(dMojiBG, 231), D(dRyougawaFukusenTomeDe, 0),
    D(dEye_Z_Ichi_1, 223), D(dEye_Y_Ichi_1, 223), D(dEye_Z_Ichi_2, 223), D(dEye_Y_Ichi_2, 223),
    D(dEye_V_Ichi_3, 223), D(dSenNagasaSnpou, 225), D(dBoxSunpouX, 225), D(dBoxSunpouY, 225),
    D(dEnHankeiSnpou, 225), D(dMojiSizeX, 0), D(dMojiSizeY, 0), D(dMojiKankaku, 0), D(dMojiSeiriGyouKan, 0),
    D(dMojiSeiriSuu, 0), D(adMojiKijunZureX0, 0), D(adMojiKijunZureX1, 0), D(adMojiKijunZureX2, 0),
    D(adMojiKijunZureY0, 0), D(adMojiKijunZureY1, 0), D(adMojiKijunZureY2, 0),
};
#undef I
#undef D

// A drawing whose header values are all distinct and within the writer's ranges.
void Distinct(TJwwData& m) {
  // Everything is set on top of a version 700 drawing, so rows a test does not touch hold whatever
  // NewDrawing gives.
  jwwtest::NewDrawing(m, 700);
  TEntJwwHeader& h = m.Enthd;
  // The counter runs on through both tables, so no two fields share a value and a swapped pair of
  // reads cannot go unnoticed. The 34 integers get 1000 to 1033, then the doubles start at 34.25;
  // quarters are exact in binary, so the tests can compare with EXPECT_EQ.
  int k = 0;
  for (const IntField& f : kInts) h.*f.p = 1000 + k++;
  // Must follow the loop, which has just put 1007 here. -50 comes back unchanged at every version,
  // whereas a value such as -150 is altered when written at 420.
  h.nMaxDrawWid = -50;
  for (const DblField& f : kDbls) h.*f.p = 0.25 + k++;
  h.strMemo = u"一行目\r\n二行目";
  for (int i = 1; i <= 8; ++i) {
    h.dZoomJumpBairitsu[i] = 10.0 + i;
    h.DPZoomJumpGenten_x[i] = 20.0 + i;
    h.DPZoomJumpGenten_y[i] = 30.0 + i;
    h.nZoomJumpGLay[i] = i;
  }
  for (int i = 0; i < 10; ++i) h.adFukusenSuuchi[i] = 7.5 * i;
  h.nPrtDpi = 360;
  h.nPrtDispOnlyNonDraw = 4;
  m.EntLay[37].aStrLayName = u"柱";
  m.EntLay[37].aanLay = 1;
  m.EntLgrp[5].aStrGLayName = u"group five";
  m.EntLgrp[5].adScale = 50;
  m.EntCol[3].aPenColor = 0x123456;
  m.EntCol[3].anPrtPenWidth = 33;
  m.EntLtp2[4].anPrtTokushuSenPich = 77;
  m.EntMoj[9].adMojiX = 12.5;
  m.EntColS[100].aPenColor = 0x00ABCDEF;
  m.EntColS[100].astrUDColorName = u"mine";
  // The segment count matters: with 4 this row survives the round trip, while a count of 3 at the
  // same index makes the writer replace the whole row (see SxfTablesAsWritten).
  m.EntLtpS[20].anUDLTypeSegment = 4;
  m.EntLtpS[20].aadUDLTypePitch[3] = 0.75;
}

// Binary mode keeps the bytes exact, and the stream closes on return, so the file is complete
// before a test opens it.
void WriteFile(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The shortest input FileCheck accepts: eight signature bytes and the version as four
// little-endian bytes, so 600 (0x258) becomes 58 02 00 00. The cast to unsigned gives a negative
// version its two's complement bytes.
Bytes Signature(int32_t ver) {
  Bytes b = {'J', 'w', 'w', 'D', 'a', 't', 'a', '.'};
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(ver) >> (8 * i)));
  return b;
}

}  // namespace

TEST(JwwHeader, RoundTripAtEveryVersionGate) {
  TJwwData src;
  Distinct(src);
  TJwwData fresh;  // what an absent field reads as
  // The list takes both sides of the gates, such as 222 and 223 or 419 and 420, so a gate that is
  // off by one fails here.
  for (int ver : {220, 222, 223, 225, 229, 230, 231, 299, 300, 351, 419, 420, 599, 600, 700}) {
    SCOPED_TRACE(ver);
    Bytes b = HeaderBytes(src, ver);
    TJwwData back;
    size_t end = 0;
    ASSERT_TRUE(ReadBack(b, back, &end));
    // Reader and writer must agree on the length as well as the values; a field that only one of
    // them gates would shift this position.
    EXPECT_EQ(end, b.size());
    EXPECT_EQ(back.Enthd.jwVer, ver);
    EXPECT_EQ(back.Enthd.jwID, u"JwwData.");
    EXPECT_EQ(back.Enthd.strMemo, src.Enthd.strMemo);
    for (const IntField& f : kInts)
      EXPECT_EQ(back.Enthd.*f.p, ver >= f.gate ? src.Enthd.*f.p : fresh.Enthd.*f.p) << f.name;
    for (const DblField& f : kDbls)
      EXPECT_EQ(back.Enthd.*f.p, ver >= f.gate ? src.Enthd.*f.p : fresh.Enthd.*f.p) << f.name;
    for (int i = 1; i <= 8; ++i) {
      // Views 1 to 4 are in every version and 5 to 8 start at 231. The layer groups differ: all
      // eight start at 231, so views 1 to 4 have no stored group before then.
      const bool stored = i <= 4 || ver > 230;
      EXPECT_EQ(back.Enthd.dZoomJumpBairitsu[i], stored ? src.Enthd.dZoomJumpBairitsu[i] : fresh.Enthd.dZoomJumpBairitsu[i]);
      EXPECT_EQ(back.Enthd.DPZoomJumpGenten_y[i], stored ? src.Enthd.DPZoomJumpGenten_y[i] : fresh.Enthd.DPZoomJumpGenten_y[i]);
      EXPECT_EQ(back.Enthd.nZoomJumpGLay[i], ver > 230 ? i : fresh.Enthd.nZoomJumpGLay[i]);
    }
    EXPECT_EQ(back.Enthd.adFukusenSuuchi[9], 67.5);
    EXPECT_EQ(back.Enthd.nPrtDispOnlyNonDraw, 4);
    // Below 600 only the switch is written, and splitting a stored 4 gives resolution 0 and switch
    // 4.
    EXPECT_EQ(back.Enthd.nPrtDpi, ver >= 600 ? 360 : 0);
    EXPECT_EQ(back.EntLay[37].aStrLayName, u"柱");
    EXPECT_EQ(back.EntLay[37].aanLay, 1);
    EXPECT_EQ(back.EntLgrp[5].aStrGLayName, u"group five");
    EXPECT_EQ(back.EntLgrp[5].adScale, 50);
    EXPECT_EQ(back.EntCol[3].aPenColor, 0x123456);
    EXPECT_EQ(back.EntCol[3].anPrtPenWidth, 33);
    EXPECT_EQ(back.EntLtp2[4].anPrtTokushuSenPich, 77);
    EXPECT_EQ(back.EntMoj[9].adMojiX, 12.5);
    EXPECT_EQ(back.EntColS[100].astrUDColorName, ver >= 420 ? u"mine" : u"");
    EXPECT_EQ(back.EntColS[100].aPenColor, ver >= 420 ? 0x00ABCDEF : 0);
    EXPECT_EQ(back.EntLtpS[20].aadUDLTypePitch[3], ver >= 420 ? 0.75 : 0.0);
    // The line type table has 33 entries even below 420, where none of them is stored, so code may
    // index it without asking for the version.
    ASSERT_EQ(back.EntLtpS.size(), 33u);
    // Writing what was read gives the same bytes.
    EXPECT_EQ(HeaderBytes(back, ver), b);
  }
}

TEST(JwwHeader, SizesOfTheGatedRows) {
  TJwwData m;
  Distinct(m);
  // The same model is written each time, so a difference in size comes from the version alone.
  auto size = [&](int v) { return static_cast<long>(HeaderBytes(m, v).size()); };
  EXPECT_EQ(size(223) - size(222), 60);   // drawing time and eye point
  EXPECT_EQ(size(225) - size(224), 32);   // dimension defaults
  EXPECT_EQ(size(230) - size(229), 8);    // solid colour
  // The sum: 4 views of 3 doubles make 96, 8 layer groups 32, two integers 8 and six doubles 48,
  // together 184.
  EXPECT_EQ(size(231) - size(230), 184);  // views 5..8 and the layer groups of all, dDm11 .. nMojiBG
  EXPECT_EQ(size(300) - size(299), 16);   // sky view
  EXPECT_EQ(size(351), size(350));
  // A lower bound of 9758 bytes rather than an exact size, because these rows include names, whose
  // length varies.
  EXPECT_GT(size(420) - size(419), 257 * 8 + 257 * 17 + 33 * 16 + 33 * 85);
  // The print resolution that starts at 600 adds no bytes: it is joined into the word that already
  // held the switch.
  EXPECT_EQ(size(700), size(420));
}

// FileCheck looks at the signature and version alone: twelve bytes with no header after them pass,
// and one byte fewer fails.
TEST(JwwHeader, FileCheckAcceptsOnlyVersions220To700) {
  jwwtest::TempDir dir;
  Bytes comma = Signature(600);
  comma[7] = ',';
  Bytes nul = Signature(600);
  nul[7] = 0;
  Bytes eleven = Signature(600);
  eleven.pop_back();
  struct Case {
    const char* name;
    Bytes bytes;
    bool ok;
  } cases[] = {
      {"v219", Signature(219), false},
      {"v220", Signature(220), true},
      {"v700", Signature(700), true},
      {"v701", Signature(701), false},
      {"negative", Signature(-600), false},
      {"comma", comma, false},
      {"nul", nul, false},
      {"signature only", Bytes{'J', 'w', 'w', 'D', 'a', 't', 'a', '.'}, false},
      {"eleven bytes", eleven, false},
      {"empty", Bytes{}, false},
  };
  TJwwData m;
  for (const Case& c : cases) {
    WriteFile(dir.file(c.name), c.bytes);
    EXPECT_EQ(m.FileCheck(dir.u(c.name)), c.ok) << c.name;
  }
  EXPECT_FALSE(m.FileCheck(dir.u("missing")));
  EXPECT_FALSE(m.FileCheck(dir.u("")));  // a folder
  // The model is not touched.
  EXPECT_EQ(m.Enthd.jwVer, 0);
  EXPECT_TRUE(m.EntLay.empty());
}

TEST(JwwHeader, WrongSignatureOrVersionIsRefused) {
  TJwwData src;
  Distinct(src);
  Bytes good = HeaderBytes(src, 600);
  TJwwData back;
  // Shows that the unmodified bytes read, so each refusal below comes from the bytes changed
  // there.
  EXPECT_TRUE(ReadBack(good, back));
  Bytes sig = good;
  sig[7] = '!';
  EXPECT_FALSE(ReadBack(sig, back));
  EXPECT_EQ(back.Enthd.jwID, u"JwwData!");  // the signature as read stays
  for (int32_t v : {219, 701, 0}) {
    Bytes ver = good;
    // The version sits right after the eight signature bytes, at offsets 8 to 11, and is replaced
    // in place; the rest of the header stays valid for 600.
    for (int i = 0; i < 4; ++i) ver[8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    EXPECT_FALSE(ReadBack(ver, back)) << v;
  }
}

TEST(JwwHeader, CutAnywhereFails) {
  TJwwData src;
  Distinct(src);
  for (int ver : {220, 420, 700}) {
    Bytes b = HeaderBytes(src, ver);
    TJwwData back;
    // Starts with empty input and tries every length through the signature, the version and the
    // first fields, then every seventh to keep the number of reads down.
    for (size_t n = 0; n < b.size(); n += (n < 64 ? 1 : 7)) {
      Bytes cut(b.begin(), b.begin() + static_cast<long>(n));
      EXPECT_FALSE(ReadBack(cut, back)) << "version " << ver << " cut at " << n;
    }
    // The stride of seven can step over the length that lacks just the last byte, so that cut gets
    // its own check.
    Bytes cut(b.begin(), b.end() - 1);
    EXPECT_FALSE(ReadBack(cut, back));
  }
}

// The raw value is kept and two others are derived from it. In the table -201 gives 1 and -300
// gives 100, which fits -v - 200; -401 gives -1 and -500 gives -100, which fits v + 400. The
// remaining values below -100 give -100, and values from -100 up are copied with the flag off.
TEST(JwwHeader, MaxDrawWidthDerivation) {
  struct Case {
    int32_t v;
    bool b100;
    int32_t bak;
  } cases[] = {{-100, false, -100}, {-101, true, -100}, {-201, true, 1},     {-300, true, 100},
               {-350, true, -100},  {-401, true, -1},   {-500, true, -100},  {-501, true, -100},
               {5, false, 5}};
  TJwwData src;
  Distinct(src);
  for (const Case& c : cases) {
    src.Enthd.nMaxDrawWid = c.v;
    TJwwData back;
    // Written at 600 because a version as old as 420 would alter some of these values before the
    // reader saw them.
    ASSERT_TRUE(ReadBack(HeaderBytes(src, 600), back));
    EXPECT_EQ(back.Enthd.nMaxDrawWid, c.v);
    EXPECT_EQ(back.Enthd.bSenHaba100, c.b100) << c.v;
    EXPECT_EQ(back.Enthd.nMaxDrawWidBak, c.bak) << c.v;
  }
}

// Version 420 is the last to get the replacement value -101; from 421 the number is written as
// held.
TEST(JwwHeader, MaxDrawWidthWrittenByVersion) {
  TJwwData src;
  Distinct(src);
  src.Enthd.nMaxDrawWid = -150;
  TJwwData back;
  ASSERT_TRUE(ReadBack(HeaderBytes(src, 420), back));
  EXPECT_EQ(back.Enthd.nMaxDrawWid, -101);
  ASSERT_TRUE(ReadBack(HeaderBytes(src, 421), back));
  EXPECT_EQ(back.Enthd.nMaxDrawWid, -150);
  EXPECT_EQ(src.Enthd.nMaxDrawWid, -150);  // the model keeps its value
}

// From 600 the word is resolution * 10 + switch, with a resolution of 0 counted as 1. Hence 0 and
// 1 come back as 1 and 1 at 600 but stay 0 and 1 at 420, where the switch is stored alone.
TEST(JwwHeader, PrintResolutionJoinedWithTheSwitch) {
  TJwwData src;
  Distinct(src);
  struct W {
    int ver;
    int32_t dpi, sw, back_dpi, back_sw;
  } writes[] = {
      {600, 0, 1, 1, 1},      // stored 11
      {420, 0, 1, 0, 1},      // stored 1
      {600, 360, 4, 360, 4},  // stored 3604
      {599, 360, 4, 0, 4},
  };
  for (const W& c : writes) {
    src.Enthd.nPrtDpi = c.dpi;
    src.Enthd.nPrtDispOnlyNonDraw = c.sw;
    TJwwData back;
    ASSERT_TRUE(ReadBack(HeaderBytes(src, c.ver), back));
    EXPECT_EQ(back.Enthd.nPrtDpi, c.back_dpi) << c.ver << " " << c.dpi;
    EXPECT_EQ(back.Enthd.nPrtDispOnlyNonDraw, c.back_sw);
  }
  // A stored -13 reads as -1 and -3 (truncating division).
  src.Enthd.nPrtDpi = 0;
  // Version 420 writes the switch unchanged, which makes it a way to put any word in front of the
  // reader.
  src.Enthd.nPrtDispOnlyNonDraw = -13;
  TJwwData back;
  ASSERT_TRUE(ReadBack(HeaderBytes(src, 420), back));
  EXPECT_EQ(back.Enthd.nPrtDpi, -1);
  EXPECT_EQ(back.Enthd.nPrtDispOnlyNonDraw, -3);
}

// From version 600 the word is written joined: rewriting what was read changes
// the header at most once, and a negative word is written back as it was.
TEST(JwwHeader, PrintWordRewritesStably) {
  for (int ver : {600, 700}) {
    for (int32_t word : {-13, -1, -10, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() + 5, 0,
                         7, 11, 3604, std::numeric_limits<int32_t>::max()}) {
      SCOPED_TRACE(std::to_string(ver) + " " + std::to_string(word));
      TJwwData src;
      Distinct(src);
      // A header whose joined word is exactly `word`.
      src.Enthd.nPrtDpi = 0;
      // With resolution 0 the writer adds 10, so 10 is taken off first: for 3604 the switch is
      // 3594. The subtraction is unsigned because the smallest int32_t minus 10 would overflow,
      // which is undefined for signed values.
      src.Enthd.nPrtDispOnlyNonDraw = static_cast<int32_t>(static_cast<uint32_t>(word) - 10u);
      const std::vector<uint8_t> first = HeaderBytes(src, ver);
      TJwwData once;
      ASSERT_TRUE(ReadBack(first, once));
      // A stored 7 splits into 0 and 7 and is written as 17; that splits into 1 and 7 and gives 17
      // again, so the second rewrite must match the first.
      const std::vector<uint8_t> rewritten = HeaderBytes(once, ver);
      TJwwData twice;
      ASSERT_TRUE(ReadBack(rewritten, twice));
      // A word without a resolution (0..9) gets the writer's 1 once; from then on, no change.
      EXPECT_EQ(HeaderBytes(twice, ver), rewritten);
      // From 600 a negative word is not split as version 420 splits -13: the resolution stays 0,
      // and the very first rewrite already gives identical bytes.
      if (word < 0) {
        EXPECT_EQ(once.Enthd.nPrtDpi, 0);
        EXPECT_EQ(rewritten, first);
        EXPECT_EQ(twice.Enthd.nPrtDispOnlyNonDraw, once.Enthd.nPrtDispOnlyNonDraw);
      }
    }
  }
}

TEST(JwwHeader, TextSizesAndPensAsWritten) {
  TJwwData src;
  Distinct(src);
  // Sizes are written as magnitudes held between 1e-10 and 1e10: -5 becomes 5, 0 becomes the lower
  // limit, and infinity the upper one.
  src.EntMoj[0].adMojiX = 0;
  src.EntMoj[0].adMojiY = -5;
  src.EntMoj[1].adMojiX = 1e12;
  src.EntMoj[2].adMojiX = std::numeric_limits<double>::infinity();
  src.EntMoj[2].adMojiD = std::nan("");
  src.Enthd.dMojiSizeX = -2;
  // Pen 0 prints as 0xFFFFFF even though 0x123 is a valid colour. On other pens a colour outside 0
  // to 0xFFFFFF becomes 0, while widths and the point radius move to the nearest limit: 17 to 16,
  // 501 to 500, 0.05 to 0.1.
  src.EntCol[0].aPrtPenColor = 0x123;
  src.EntCol[1].aPenColor = -1;
  src.EntCol[2].anPenWidth = 0;
  src.EntCol[3].anPenWidth = 17;
  src.EntCol[4].aPrtPenColor = 0x1000000;
  src.EntCol[5].anPrtPenWidth = 501;
  src.EntCol[6].adPrtTenHankei = 0.05;
  src.EntCol[7].adPrtTenHankei = 11;
  TJwwData back;
  ASSERT_TRUE(ReadBack(HeaderBytes(src, 700), back));
  EXPECT_EQ(back.EntMoj[0].adMojiX, 1e-10);
  EXPECT_EQ(back.EntMoj[0].adMojiY, 5);
  EXPECT_EQ(back.EntMoj[1].adMojiX, 1e10);
  EXPECT_EQ(back.EntMoj[2].adMojiX, 1e10);
  EXPECT_EQ(back.EntMoj[2].adMojiD, 0);  // a NaN spacing passes the writer and reads as 0
  EXPECT_EQ(back.Enthd.dMojiSizeX, 2);
  EXPECT_EQ(back.EntCol[0].aPrtPenColor, 0xFFFFFF);
  EXPECT_EQ(back.EntCol[1].aPenColor, 0);
  EXPECT_EQ(back.EntCol[2].anPenWidth, 1);
  EXPECT_EQ(back.EntCol[3].anPenWidth, 16);
  EXPECT_EQ(back.EntCol[4].aPrtPenColor, 0);
  EXPECT_EQ(back.EntCol[5].anPrtPenWidth, 500);
  EXPECT_EQ(back.EntCol[6].adPrtTenHankei, 0.1);
  EXPECT_EQ(back.EntCol[7].adPrtTenHankei, 10);
}

TEST(JwwHeader, SxfTablesAsWritten) {
  TJwwData src;
  Distinct(src);
  // A count of 3 makes the writer drop this row and put a default in its place, so the pattern,
  // name and pitches set here are all expected to be lost. Index 16 gets the same count to show
  // that the rule does not reach it.
  src.EntLtpS[20].anUDLTypeSegment = 3;
  src.EntLtpS[20].alLType = 0x1234;
  src.EntLtpS[20].astrUDLTypeName = u"mine";
  src.EntLtpS[20].aadUDLTypePitch[5] = 9;
  src.EntLtpS[16].anUDLTypeSegment = 3;
  src.EntLtpS[16].alLType = 0x5678;
  src.EntLtpS[3].alLType = 0;
  // An ideographic space and a plain one: a name made only of blanks counts as empty and gets a
  // numbered default, while a space between letters, as in "a b", stays.
  src.EntLtpS[4].astrUDLTypeName = u"\u3000 ";
  src.EntColS[5].astrUDColorName = u"  ";
  src.EntColS[6].astrUDColorName = u"a b";
  src.EntColS[200].aPenColor = 0x010203;
  src.EntColS[200].aPrtPenColor = 0x040506;
  src.EntColS[16].aPenColor = 0x010203;
  src.EntColS[16].aPrtPenColor = 0x040506;
  TJwwData back;
  ASSERT_TRUE(ReadBack(HeaderBytes(src, 700), back));
  const TEntJwwLineTypeExNo& t = back.EntLtpS[20];
  // alLType is signed and this pattern has its top bit set, so it is compared as unsigned.
  EXPECT_EQ(static_cast<uint32_t>(t.alLType), 0xC3C3C3C3u);
  EXPECT_EQ(t.anTokushuSenUintDot, 8);
  EXPECT_EQ(t.anTokushuSenPich, 1);
  EXPECT_EQ(t.anPrtTokushuSenPich, 8);
  EXPECT_EQ(t.astrUDLTypeName, u"LType_20");
  EXPECT_EQ(t.anUDLTypeSegment, 2);
  EXPECT_EQ(t.aadUDLTypePitch[1], 1.0);
  EXPECT_EQ(t.aadUDLTypePitch[2], 1.0);
  for (int k = 3; k <= 10; ++k) EXPECT_EQ(t.aadUDLTypePitch[k], 0.0);
  EXPECT_EQ(back.EntLtpS[16].alLType, 0x5678);  // index 16 is written as held
  EXPECT_EQ(back.EntLtpS[16].anUDLTypeSegment, 3);
  // A pattern of 0 is written with all bits set, which reads back as -1.
  EXPECT_EQ(back.EntLtpS[3].alLType, -1);
  EXPECT_EQ(back.EntLtpS[4].astrUDLTypeName, u"LType_4");
  EXPECT_EQ(back.EntColS[5].astrUDColorName, u"Color_5");
  EXPECT_EQ(back.EntColS[6].astrUDColorName, u"a b");
  EXPECT_EQ(back.EntColS[200].aPrtPenColor, 0x010203);  // 17..256 print with the screen colour
  EXPECT_EQ(back.EntColS[16].aPrtPenColor, 0x040506);
  // The model keeps its own values.
  EXPECT_EQ(src.EntLtpS[20].astrUDLTypeName, u"mine");
  EXPECT_EQ(src.EntColS[5].astrUDColorName, u"  ");
}

TEST(JwwHeader, NamesLoseControlCharacters) {
  TJwwData src;
  Distinct(src);
  // "^m" goes as a pair; dropping only the caret would leave "ambc". The tab goes too.
  src.EntLay[0].aStrLayName = u"a^mb\tc";
  // Nothing is left of this name, and the writer stores a single space rather than an empty
  // string. The memo is exempt and keeps its line breaks and tab.
  src.EntLgrp[0].aStrGLayName = u"\r\n";
  src.Enthd.strMemo = u"memo\r\nkept\t";
  TJwwData back;
  ASSERT_TRUE(ReadBack(HeaderBytes(src, 700), back));
  EXPECT_EQ(back.EntLay[0].aStrLayName, u"abc");
  EXPECT_EQ(back.EntLgrp[0].aStrGLayName, u" ");
  EXPECT_EQ(back.Enthd.strMemo, u"memo\r\nkept\t");
}

TEST(JwwHeader, Utf16FormSetsMojiEncode) {
  TJwwData src;
  Distinct(src);
  TJwwData back;
  ASSERT_TRUE(ReadBack(HeaderBytes(src, 700, 0), back));
  EXPECT_FALSE(back.MojiEncode);
  // Option 0x20 selects the UTF-16 form. The reader recognises it from the bytes, since ReadBack
  // passes no option, and the layer name decodes to the same text.
  ASSERT_TRUE(ReadBack(HeaderBytes(src, 700, 0x20), back));
  EXPECT_TRUE(back.MojiEncode);
  EXPECT_EQ(back.EntLay[37].aStrLayName, u"柱");
}

TEST(JwwHeader, FileHeaderInLoadsOnlyTheHeader) {
  jwwtest::TempDir dir;
  TJwwData src;
  Distinct(src);
  jwwtest::Add(src.MainList(), jwwtest::Line(0, 0, 1, 1));
  ASSERT_TRUE(src.FileOut(dir.u("a.jww"), 600));
  TJwwData m;
  // Gives the model an entity of its own, so that the zero count below shows the old list was
  // dropped, not just that the file's line was skipped.
  jwwtest::Add(m.MainList(), jwwtest::Line(0, 0, 1, 1));
  EXPECT_TRUE(m.FileHeaderIn(dir.u("a.jww")));
  EXPECT_EQ(m.Enthd.jwVer, 600);
  EXPECT_EQ(m.EntLineN, 0);
  EXPECT_EQ(m.EntLay[37].aStrLayName, u"柱");
  EXPECT_FALSE(m.FileHeaderIn(dir.u("missing.jww")));
  // A failed call also clears the header loaded just before, unlike FileCheck, which leaves the
  // model as it was.
  EXPECT_TRUE(m.EntLay.empty());
}
