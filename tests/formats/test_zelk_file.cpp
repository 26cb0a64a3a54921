// Zelk writer and reader: chunk lists and sizes, round trips, field layouts,
// the reading rules of the two passes and the writer's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tests/formats/test_zelk_util.h"

using namespace zt;

namespace {

// One expected chunk: size counts the data alone. The header in front of it takes 8 more bytes,
// two each for id and version and four for the size.
struct SettingsChunk {
  int16_t id;
  uint16_t ver;
  int32_t size;
};
// The rows stand in file order, because the first test compares them by position. Id 1060 occurs
// twice, with versions 30 and 40, so a chunk is identified by id and version together.
const SettingsChunk kSettings[] = {
    {1000, 10, 256},  {1010, 20, 89521}, {1020, 20, 34},   {1030, 10, 140},  {1040, 10, 180},
    {1050, 30, 2310}, {1060, 30, 1460},  {1060, 40, 234},  {1070, 20, 1154}, {1080, 20, 832},
    {1085, 10, 84},   {1090, 20, 1088},  {1100, 20, 10400}};
// Thirteen headers of 8 bytes make 104, and the data adds 107693, which gives 107797 bytes for a
// file without objects. Changing a size in the table above means changing it here too.
constexpr size_t kSettingsBytes = 13 * 8 + 256 + 89521 + 34 + 140 + 180 + 2310 + 1460 + 234 + 1154 + 832 + 84 +
                                  1088 + 10400;

// Writes the model and returns the bytes of the file. The file stays in the folder, so a test can
// read it back afterwards under the same name, which is out.zlk unless it passes another.
Bytes Written(TZelkData& z, const TempDir& t, const std::string& name = "out.zlk") {
  EXPECT_TRUE(z.FileOut(t.upath(name)));
  return ReadAll(t.path(name));
}

// The bytes of the chunk with the given id and version (the first one).
Bytes ChunkData(const Bytes& file, int16_t id, uint16_t ver) {
  // The copy starts at the chunk's data, behind its header. Offsets used on the result therefore
  // count from the first data byte, as in li[0] for the current group.
  for (const auto& c : Chunks(file))
    if (c.id == id && c.ver == ver) return Bytes(file.begin() + c.at, file.begin() + c.at + c.size);
  ADD_FAILURE() << "no chunk " << id << "/" << ver;
  return {};
}

// The fields are packed without padding, so a double can start at an odd offset such as 16805.
// Going through the byte reader avoids a cast to a misaligned pointer.
double F64At(const Bytes& b, size_t at) {
  qm::ByteReader r(b.data(), b.size());
  r.seek(at);
  return r.f64();
}
int32_t I32At(const Bytes& b, size_t at) {
  qm::ByteReader r(b.data(), b.size());
  r.seek(at);
  return r.i32();
}

// The settings chunks of an empty model, followed by `objects`.
Bytes WithObjects(const Bytes& objects) {
  // Object chunks get a complete set of default settings in front of them, so a test that uses
  // this helper depends on the object pass alone and not on how missing settings are treated.
  TZelkData z;
  TempDir t;
  Bytes f = Written(z, t);
  f.insert(f.end(), objects.begin(), objects.end());
  return f;
}

// The model is passed in and not created here, so a caller can preset fields and see which of them
// the read leaves alone, or read twice into one model.
bool ReadFile(TZelkData& z, const TempDir& t, const Bytes& b, const std::string& name = "in.zlk") {
  WriteAll(t.path(name), b);
  return z.FileIn(t.upath(name));
}

}  // namespace

// ---- Writer: chunk list and sizes -------------------------------------------

TEST(ZelkWrite, EmptyModelWritesTheThirteenSettingsChunksAndReadsBackToDefaults) {
  TempDir t;
  TZelkData fresh;
  const Bytes f = Written(fresh, t);
  ASSERT_EQ(f.size(), kSettingsBytes);
  const auto cs = Chunks(f);
  ASSERT_EQ(cs.size(), 13u);
  for (size_t i = 0; i < 13; ++i) {
    EXPECT_EQ(cs[i].id, kSettings[i].id) << i;
    EXPECT_EQ(cs[i].ver, kSettings[i].ver) << i;
    EXPECT_EQ(cs[i].size, kSettings[i].size) << i;
  }
  EXPECT_TRUE(fresh.FileCheck(t.upath("out.zlk")));

  // Reading must overwrite every settings field: start from a model whose
  // every field differs from the defaults.
  TZelkData z;
  FillSettings(z, 5);
  // Guards the premise of the test: if the filled model looked like a fresh one, the comparison
  // after reading would prove nothing.
  ASSERT_NE(DumpSettings(z), DumpSettings(fresh));
  ASSERT_TRUE(z.FileIn(t.upath("out.zlk")));
  TZelkData ref;
  EXPECT_EQ(DumpModel(z), DumpModel(ref));
  EXPECT_EQ(z.EntN, 0);
  EXPECT_TRUE(z.FileHeaderIn(t.upath("out.zlk")));
}

TEST(ZelkWrite, EverySettingsFieldRoundTrips) {
  TempDir t;
  TZelkData a;
  FillSettings(a, 11);
  const Bytes f1 = Written(a, t, "a.zlk");
  TZelkData b;
  ASSERT_TRUE(b.FileIn(t.upath("a.zlk")));
  EXPECT_EQ(DumpSettings(b), DumpSettings(a));
  // Comparing the two files also covers what the settings dump might not show, such as padding and
  // chunk order.
  EXPECT_EQ(Written(b, t, "b.zlk"), f1);
}

TEST(ZelkWrite, SettingsFieldsStandAtTheirOffsets) {
  TempDir t;
  TZelkData z;
  z.li.current = 9;
  z.li.grp[3].scale = 2.5;
  z.li.grp[3].tab[16].text = u"L17";
  z.li.grp[15].tab[0].comid = -77;
  z.psz.lout = 1;
  z.psz.size[3] = 841;
  z.gi.top = 42;
  z.txtstl[20].count = 123;
  z.dimstl[19].elen = 6.5;
  z.dimstlex[2].value = 8;
  z.symstl.form[1].n = 4;
  z.prnstl.width[15] = 70;
  z.prnstl.ltype[15].dash[9] = 33;
  z.pri.pos.Y = -3;
  z.coltbl[271] = 0x00ABCDEF;
  z.viewinfo[31].zoom = 4;
  z.viewinfo[31].ltype = 5;
  const Bytes f = Written(z, t);
  const Bytes li = ChunkData(f, 1010, 20);
  EXPECT_EQ(li[0], 9);
  // The layer chunk is one byte followed by 16 groups of 5595 bytes, 89521 in total. Group 3
  // starts at 1 + 16785 = 16786 and its scale lies 19 bytes further on, at 16805.
  EXPECT_EQ(F64At(li, 1 + 5595 * 3 + 19), 2.5);
  // A group has 155 bytes of its own and then 17 layers of 320 bytes, which makes 5595. Layer 16
  // is the last one, and its text begins 10 bytes into it.
  EXPECT_EQ(li[1 + 5595 * 3 + 155 + 320 * 16 + 10], 'L');
  EXPECT_EQ(I32At(li, 1 + 5595 * 15 + 155 + 284), -77);
  const Bytes ps = ChunkData(f, 1020, 20);
  EXPECT_EQ(ps[1], 1);
  // Two single bytes come before four doubles, so size[3] starts at 2 + 3 * 8 = 26 and ends with
  // the chunk at 34.
  EXPECT_EQ(F64At(ps, 26), 841.0);
  EXPECT_EQ(I32At(ChunkData(f, 1040, 10), 68), 42);
  // 21 styles of 110 bytes fill the 2310 bytes. The count is the last four bytes of a style, so
  // for style 20 it is also the end of the chunk.
  EXPECT_EQ(I32At(ChunkData(f, 1050, 30), 110 * 20 + 106), 123);
  EXPECT_EQ(F64At(ChunkData(f, 1060, 30), 73 * 19 + 49), 6.5);
  // Three entries of 78 bytes make 234, so entry 2 starts at 156 and its value is the first field.
  EXPECT_EQ(F64At(ChunkData(f, 1060, 40), 156), 8.0);
  EXPECT_EQ(I32At(ChunkData(f, 1070, 20), 10 + 52 + 16), 4);
  const Bytes pr = ChunkData(f, 1080, 20);
  // Sixteen line types of 48 bytes take the first 768 bytes, and sixteen widths of 4 bytes follow.
  // Width 15 is at 828, the last four bytes of the 832.
  EXPECT_EQ(I32At(pr, 768 + 60), 70);
  // Within a line type the dashes start at byte 8, so dash 9 is at 8 + 36 = 44. For line type 15
  // that is offset 764, right before the first width.
  EXPECT_EQ(I32At(pr, 48 * 15 + 8 + 36), 33);
  EXPECT_EQ(F64At(ChunkData(f, 1085, 10), 12), -3.0);
  EXPECT_EQ(static_cast<uint32_t>(I32At(ChunkData(f, 1090, 20), 4 * 271)), 0x00ABCDEFu);
  const Bytes vi = ChunkData(f, 1100, 20);
  // 32 views of 325 bytes make 10400. View 31 starts at 10075, so its zoom is at 10092.
  EXPECT_EQ(F64At(vi, 325 * 31 + 17), 4.0);
  EXPECT_EQ(I32At(vi, 325 * 31 + 41), 5);
}

TEST(ZelkWrite, FixedTextFieldsAreCutToTheirWidthWithoutSplittingACharacter) {
  TempDir t;
  TZelkData z;
  z.li.grp[0].text = u"ABCDEFGHIJKLMNOPQ";   // 17 bytes: whole, no NUL
  z.li.grp[1].text = u"ABCDEFGHIJKLMNOPQR";  // 18 bytes: cut to 17
  z.li.grp[2].text = u"ABCDEFGHIJKLMNOP漢";  // the 17th byte would start a kanji
  z.dimstl[0].style = u"0123456789ABCDEF";    // 16 bytes
  z.dimstl[1].style = u"0123456789ABCDEFG";   // 17 bytes: cut to 16
  z.Title = std::u16string(150, u'題');        // 300 bytes
  const Bytes f = Written(z, t);
  EXPECT_EQ(Chunks(f)[0].size, 256);
  const Bytes li = ChunkData(f, 1010, 20);
  // The name field starts at offset 3 and is 17 bytes wide, so its last byte is at 19. A name that
  // fills it has no terminating NUL, and the scale begins at 20.
  EXPECT_EQ(li[1 + 2 + 16], 'Q');
  EXPECT_EQ(F64At(li, 1 + 19), 1.0) << "the scale follows right after the name";

  TZelkData r;
  ASSERT_TRUE(r.FileCheck(t.upath("out.zlk")));
  // A kanji takes two bytes in the file, so the 256 bytes of the title hold 128 of the 150
  // characters.
  EXPECT_EQ(r.Title, std::u16string(128, u'題'));
  ASSERT_TRUE(r.FileIn(t.upath("out.zlk")));
  EXPECT_EQ(r.li.grp[0].text, u"ABCDEFGHIJKLMNOPQ");
  EXPECT_EQ(r.li.grp[1].text, u"ABCDEFGHIJKLMNOPQ");
  // Sixteen letters leave one byte of the field, but the kanji needs two. It is dropped whole,
  // since half of it would read back as a different character.
  EXPECT_EQ(r.li.grp[2].text, u"ABCDEFGHIJKLMNOP");
  EXPECT_EQ(r.dimstl[0].style, u"0123456789ABCDEF");
  EXPECT_EQ(r.dimstl[1].style, u"0123456789ABCDEF");
}

TEST(ZelkWrite, GroupScalesAreStoredToSixDecimals) {
  const struct {
    // The pairs cover rounding up (0.1234567), rounding a negative value back to a whole number, a
    // last decimal that only appears through rounding (3.0000006), and values that must pass
    // through unchanged.
    double in, out;
  } cases[] = {{0.1234567, 0.123457}, {-2.0000004, -2.0}, {1.0, 1.0}, {3.0000006, 3.000001}, {-0.25, -0.25}};
  TempDir t;
  TZelkData z;
  for (size_t i = 0; i < std::size(cases); ++i) z.li.grp[i].scale = cases[i].in;
  Written(z, t);
  TZelkData r;
  ASSERT_TRUE(r.FileIn(t.upath("out.zlk")));
  // The expected decimals have no exact binary form, so the comparison allows the few units in the
  // last place that EXPECT_DOUBLE_EQ tolerates.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_DOUBLE_EQ(r.li.grp[i].scale, cases[i].out) << i;
  EXPECT_EQ(z.li.grp[0].scale, 0.1234567) << "the model itself is not changed";
}

// A scale that rounds to zero keeps its sign through every rewrite, and a
// fixed text holding U+0080 keeps the character after it.
TEST(ZelkWrite, RewritingWhatWasReadGivesTheSameBytes) {
  TempDir t;
  TZelkData z;
  z.li.grp[0].scale = -1e-9;
  z.li.grp[1].scale = -0.0;
  z.li.grp[2].scale = 1e-9;
  z.li.grp[3].text = u"A\u0080B";
  const Bytes first = Written(z, t, "1.zlk");
  TZelkData r;
  ASSERT_TRUE(r.FileIn(t.upath("1.zlk")));
  // Negative zero compares equal to zero, so a plain comparison would not notice a lost sign. The
  // byte comparison below would, because the sign is a bit of the stored double.
  EXPECT_TRUE(std::signbit(r.li.grp[0].scale));
  EXPECT_TRUE(std::signbit(r.li.grp[1].scale));
  EXPECT_FALSE(std::signbit(r.li.grp[2].scale));
  EXPECT_EQ(r.li.grp[3].text, u"A\u0080B");
  EXPECT_EQ(Written(r, t, "2.zlk"), first);
}

// ---- Objects ----------------------------------------------------------------

TEST(ZelkWrite, ObjectChunkSizesFollowTheirContents) {
  TempDir t;
  TZelkData z;
  // The order of these calls fixes the order of the object chunks, and the table of expected sizes
  // is matched by position. A kind added here needs its row at the same place there.
  AddObject(z, z.pt, z.ptN, kZelkPoint);
  AddObject(z, z.ln, z.lnN, kZelkLine);
  AddObject(z, z.lnx, z.lnxN, kZelkLineEx);
  AddObject(z, z.cr, z.crN, kZelkCircle);
  AddObject(z, z.crx, z.crxN, kZelkCircleEx);
  AddObject(z, z.ep, z.epN, kZelkEllipse);
  AddObject(z, z.epx, z.epxN, kZelkEllipseEx);
  AddObject(z, z.sy, z.syN, kZelkSymbol);
  AddObject(z, z.tx, z.txN, kZelkText).text = u"abc";
  AddObject(z, z.txx, z.txxN, kZelkTextEx).tx.text = u"漢字";
  auto& p = AddObject(z, z.pl, z.plN, kZelkPolyline);
  p.cnt = 3;
  p.pos.resize(3);
  auto& px = AddObject(z, z.plx, z.plxN, kZelkPolylineEx);
  px.pl.cnt = 2;
  px.pl.pos.resize(2);
  auto& b = AddObject(z, z.bz, z.bzN, kZelkBezier);
  b.cnt = 1;
  b.pos.resize(1);
  auto& bx = AddObject(z, z.bzx, z.bzxN, kZelkBezierEx);
  bx.bz.cnt = 4;
  bx.bz.pos.resize(4);
  auto& g = AddObject(z, z.pg, z.pgN, kZelkPolygon);
  g.cnt = 2;
  g.pos.resize(2);
  auto& gg = AddObject(z, z.pgg, z.pggN, kZelkPolygonGrad);
  gg.pg.cnt = 2;
  gg.pg.pos.resize(2);
  auto& gm = AddObject(z, z.pgm, z.pgmN, kZelkPolygonMapping);
  gm.pg.cnt = 2;
  gm.pg.pos.resize(2);
  gm.e.bmp.resize(100);
  auto& im = AddObject(z, z.bm, z.bmN, kZelkBitmap);
  // This image is finished before the next one goes into the same array, because growing the array
  // can move its elements and leave the reference im dangling.
  im.byt = -1;
  auto& im2 = AddObject(z, z.bm, z.bmN, kZelkBitmap);
  im2.byt = 5;
  im2.bmp.resize(5);
  auto& ix = AddObject(z, z.bmx, z.bmxN, kZelkBitmapEx);
  ix.bm.byt = 3;
  ix.bm.bmp.resize(3);
  ix.exdata.resize(7);
  AddObject(z, z.gr, z.grN, kZelkGroup).gname = u"ab";
  AddObject(z, z.grdim, z.grdimN, kZelkGroupDim).gr.gname = u"abc";
  AddObject(z, z.grqle, z.grqleN, kZelkGroupQle);
  AddObject(z, z.grbar, z.grbarN, kZelkGroupBar).gr.gname = u"図";

  const Bytes f = Written(z, t);
  const auto cs = Chunks(f);
  ASSERT_EQ(cs.size(), 13u + 24u);
  // The sizes are sums of the parts, starting with an 11-byte object header. A point is 11 + 16 =
  // 27, and the polyline with 3 points is 11 + 1 + 2 + 48 = 62. The text "abc" needs 38 + 3 + 1 =
  // 42. The images are 83 bytes plus their pixels, so 5 pixels give 88, and the extended one with
  // 3 pixels and 7 extra bytes gives 93.
  const struct {
    int16_t id;
    uint16_t ver;
    int32_t size;
  } want[] = {{2001, 20, 27},  {2002, 20, 43},   {2002, 30, 305},          {2003, 20, 51},  {2003, 30, 313},
              {2005, 20, 67},  {2005, 30, 329},  {2020, 20, 102},          {2007, 20, 42},  {2007, 30, 149 + 4},
              {2008, 20, 62},  {2008, 30, 308},  {2017, 20, 30},           {2017, 30, 340}, {2009, 40, 49},
              {2009, 50, 105}, {2009, 60, 1221}, {2018, 90, 83},           {2018, 90, 88},  {2018, 91, 93},
              {2032, 20, 66},  {2032, 30, 439},  {2032, 40, 346},          {2032, 50, 226}};
  for (size_t i = 0; i < std::size(want); ++i) {
    // The first 13 chunks are the settings, so object i is chunk 13 + i.
    const auto& c = cs[13 + i];
    EXPECT_EQ(c.id, want[i].id) << i;
    EXPECT_EQ(c.ver, want[i].ver) << i;
    EXPECT_EQ(c.size, want[i].size) << i;
  }
  // The three letters of the text end with one NUL.
  const auto& text = cs[13 + 8];
  EXPECT_EQ(f[text.at + 38], 'a');
  EXPECT_EQ(f[text.at + 41], 0);
  // The image with no bytes keeps its byte count of -1.
  EXPECT_EQ(I32At(f, cs[13 + 17].at + 11), -1);
}

TEST(ZelkWrite, EveryKindRoundTripsByteForByte) {
  TempDir t;
  TZelkData m;
  Fill f(3);
  FillSettings(m, 100);
  AddEveryKind(m, f);
  const Bytes w1 = Written(m, t, "1.zlk");

  TZelkData r;
  ASSERT_TRUE(r.FileIn(t.upath("1.zlk")));
  EXPECT_EQ(r.EntN, m.EntN);
  const Bytes w2 = Written(r, t, "2.zlk");
  EXPECT_EQ(w2, w1);

  // The objects themselves came back, not only their bytes.
  for (int32_t i = 0; i < m.EntN; ++i) {
    // The reader works out the group fields while it reads, and the hand-built model does not have
    // them. They are copied over so that the dumps can be compared on everything else. This test
    // therefore says nothing about them; GroupMembersCarryTheirGroupsNumbers does.
    m.Ent[static_cast<size_t>(i)].grpid = r.Ent[static_cast<size_t>(i)].grpid;
    m.Ent[static_cast<size_t>(i)].grpen = r.Ent[static_cast<size_t>(i)].grpen;
    m.Ent[static_cast<size_t>(i)].grpno = r.Ent[static_cast<size_t>(i)].grpno;
  }
  EXPECT_EQ(DumpModel(r), DumpModel(m));

  TZelkData r2;
  ASSERT_TRUE(r2.FileIn(t.upath("2.zlk")));
  // A second reading must give the same model including the group fields, which are compared here
  // without any copying.
  EXPECT_EQ(DumpModel(r2), DumpModel(r));
}

TEST(ZelkRead, GroupMembersCarryTheirGroupsNumbers) {
  TempDir t;
  TZelkData m;
  // Group of 2 and three lines; then a group of 3 that is closed by a group
  // of 1; then a group of 0 that still takes the next object.
  AddObject(m, m.gr, m.grN, kZelkGroup).cnt = 2;
  for (int i = 0; i < 3; ++i) AddObject(m, m.ln, m.lnN, kZelkLine);
  AddObject(m, m.gr, m.grN, kZelkGroup).cnt = 3;
  AddObject(m, m.ln, m.lnN, kZelkLine);
  AddObject(m, m.grdim, m.grdimN, kZelkGroupDim).gr.cnt = 1;
  AddObject(m, m.cr, m.crN, kZelkCircle);
  AddObject(m, m.grbar, m.grbarN, kZelkGroupBar).gr.cnt = 0;
  AddObject(m, m.pt, m.ptN, kZelkPoint);
  AddObject(m, m.pt, m.ptN, kZelkPoint);
  Written(m, t);

  TZelkData r;
  ASSERT_TRUE(r.FileIn(t.upath("out.zlk")));
  // A row shows the kind, the index within that kind, the kind and index of the group the object
  // belongs to, and an end mark. The second line ends the group of 2, so it has the mark and the
  // third line has no group. The nested group ends the group of 3 early and gets the mark itself.
  // The single members of the groups of 1 and 0 are listed without it.
  EXPECT_EQ(DumpEnt(r),
            "203220 0 0 0 0\n"
            "200220 0 203220 0 0\n"
            "200220 1 203220 0 1\n"
            "200220 2 0 0 0\n"
            "203220 1 0 0 0\n"
            "200220 3 203220 1 0\n"
            "203230 0 203220 1 1\n"
            "200320 0 203230 0 0\n"
            "203250 0 0 0 0\n"
            "200120 0 203250 0 0\n"
            "200120 1 0 0 0\n");
}

TEST(ZelkWrite, UnknownKindsInTheIndexWriteNothing) {
  TempDir t;
  TZelkData z;
  AddObject(z, z.pt, z.ptN, kZelkPoint);
  z.Ent.push_back({200420, 0, 0, 0, 0});
  z.Ent.push_back({0, 0, 0, 0, 0});
  // The two entries were pushed straight into the index, so the count has to be raised by hand.
  // Otherwise the line added next would not be counted correctly.
  z.EntN += 2;
  AddObject(z, z.ln, z.lnN, kZelkLine);
  const Bytes f = Written(z, t);
  const auto cs = Chunks(f);
  ASSERT_EQ(cs.size(), 15u);
  EXPECT_EQ(cs[13].id, 2001);
  EXPECT_EQ(cs[14].id, 2002);
  // Only the point and the line add to the settings, each with its 8-byte header: 35 and 51 bytes.
  EXPECT_EQ(f.size(), kSettingsBytes + 8 + 27 + 8 + 43);
}

// ---- Writer refusals --------------------------------------------------------

TEST(ZelkWrite, InconsistentModelsAreRefusedAndLeaveNoFile) {
  const struct {
    const char* what;
    void (*make)(TZelkData&);
  } cases[] = {
      {"index past its kind's count",
       [](TZelkData& z) {
         AddObject(z, z.pt, z.ptN, kZelkPoint);
         // With one point the valid index is 0, so 1 is the smallest index that must be refused.
         z.Ent[0].ENo = 1;
       }},
      {"negative index",
       [](TZelkData& z) {
         AddObject(z, z.pt, z.ptN, kZelkPoint);
         z.Ent[0].ENo = -1;
       }},
      {"count beyond the array",
       [](TZelkData& z) {
         AddObject(z, z.ln, z.lnN, kZelkLine);
         // The index 4 is below the claimed count of 5, so checking it against the count is not
         // enough. The writer also has to compare with the real length of the array.
         z.lnN = 5;
         z.Ent[0].ENo = 4;
       }},
      {"EntN beyond Ent",
       [](TZelkData& z) {
         AddObject(z, z.pt, z.ptN, kZelkPoint);
         z.EntN = 2;
       }},
      {"image shorter than its byte count",
       [](TZelkData& z) {
         auto& b = AddObject(z, z.bm, z.bmN, kZelkBitmap);
         b.byt = 10;
         // One byte short is the tightest case: writing 10 bytes from this array would read past
         // its end.
         b.bmp.resize(9);
       }},
      {"point list shorter than its count",
       [](TZelkData& z) {
         auto& p = AddObject(z, z.pl, z.plN, kZelkPolyline);
         p.cnt = 3;
         p.pos.resize(2);
       }},
      {"point list with no point",
       [](TZelkData& z) {
         auto& p = AddObject(z, z.pg, z.pgN, kZelkPolygon);
         p.cnt = 0;
       }},
  };
  for (const auto& c : cases) {
    // A new folder for each case keeps a file left by one case from hiding or causing a failure in
    // the next.
    TempDir t;
    TZelkData z;
    c.make(z);
    EXPECT_FALSE(z.FileOut(t.upath("x.zlk"))) << c.what;
    EXPECT_FALSE(std::filesystem::exists(t.path("x.zlk"))) << c.what;
    // An earlier file of that name stays as it was.
    WriteAll(t.path("y.zlk"), Bytes{1, 2, 3});
    // The refusal has to come before the target is touched. A writer that emptied the file first
    // and then found the fault would return false but fail the next check.
    EXPECT_FALSE(z.FileOut(t.upath("y.zlk"))) << c.what;
    EXPECT_EQ(ReadAll(t.path("y.zlk")), (Bytes{1, 2, 3})) << c.what;
  }
}

TEST(ZelkWrite, AFileThatCannotBeCreatedIsReportedAndTouchesNothing) {
  TempDir t;
  TZelkData z;
  EXPECT_FALSE(z.FileOut(t.upath("missing/dir/x.zlk")));
  EXPECT_FALSE(std::filesystem::exists(t.path("missing")));
}

TEST(ZelkWrite, ATextIsStoredUpToAnEmbeddedNul) {
  TempDir t;
  TZelkData z;
  // The explicit length is needed, because a string built from the literal alone would already end
  // at the NUL and the test would show nothing.
  AddObject(z, z.tx, z.txN, kZelkText).text = std::u16string(u"ab\0cd", 5);
  AddObject(z, z.gr, z.grN, kZelkGroup).gname = std::u16string(u"g\0h", 3);
  AddObject(z, z.pt, z.ptN, kZelkPoint);
  const Bytes f = Written(z, t);
  const auto cs = Chunks(f);
  ASSERT_EQ(cs.size(), 16u);
  // 38 fixed bytes, the two letters before the NUL and one terminator make 41. The "cd" behind the
  // embedded NUL is not stored.
  EXPECT_EQ(cs[13].size, 39 + 2);
  EXPECT_EQ(cs[14].size, 64 + 1);
  TZelkData r;
  ASSERT_TRUE(r.FileIn(t.upath("out.zlk")));
  EXPECT_EQ(r.tx[0].text, u"ab");
  EXPECT_EQ(r.gr[0].gname, u"g");
  // The point comes after both shortened texts, so finding it shows that their chunk sizes agree
  // with the bytes written.
  EXPECT_EQ(r.ptN, 1);
}

TEST(ZelkWrite, ReplacesAnExistingFile) {
  TempDir t;
  WriteAll(t.path("out.zlk"), Bytes(5, 9));
  TZelkData z;
  EXPECT_EQ(Written(z, t).size(), kSettingsBytes);
}

// ---- Reader: signature and passes -------------------------------------------

TEST(ZelkRead, FileCheckAcceptsOnlyAReadableTitleChunk) {
  TempDir t;
  // The cases sit on the limits of the rule: 7 bytes is one less than a header, and 256 is the
  // largest title accepted. A title may be empty, but its id, its version and the presence of its
  // data must be right.
  const struct {
    const char* what;
    Bytes file;
    bool check;
  } cases[] = {
      {"empty", {}, false},
      {"7 bytes", Bytes{0xE8, 0x03, 10, 0, 0, 0, 0}, false},
      {"title size 0", FileBuilder().chunk(1000, 10, {}).bytes(), true},
      {"title size 256", FileBuilder().chunk(1000, 10, Bytes(256, 'a')).bytes(), true},
      {"title size 257", FileBuilder().chunk(1000, 10, Bytes(257, 'a')).bytes(), false},
      {"title version 20", FileBuilder().chunk(1000, 20, Bytes(4, 'a')).bytes(), false},
      {"layer chunk first", FileBuilder().chunk(1010, 20, Bytes(10, 0)).bytes(), false},
      {"title cut short", FileBuilder().header(1000, 10, 100).raw(Bytes(50, 'a')).bytes(), false},
      {"negative title size", FileBuilder().header(1000, 10, -1).bytes(), false},
  };
  for (const auto& c : cases) {
    WriteAll(t.path("c.zlk"), c.file);
    TZelkData z;
    EXPECT_EQ(z.FileCheck(t.upath("c.zlk")), c.check) << c.what;
  }
  TZelkData z;
  EXPECT_FALSE(z.FileCheck(t.upath("none.zlk")));
  WriteAll(t.path("c.zlk"), FileBuilder().chunk(1000, 10, {'A', 'B', 0, 'C'}).bytes());
  ASSERT_TRUE(z.FileCheck(t.upath("c.zlk")));
  // The title ends at the first NUL, so the C behind it is dropped.
  EXPECT_EQ(z.Title, u"AB");
  // The same model still holds "AB" here, so an empty title chunk must clear the old title and not
  // just leave it alone.
  WriteAll(t.path("c.zlk"), FileBuilder().chunk(1000, 10, {}).bytes());
  ASSERT_TRUE(z.FileCheck(t.upath("c.zlk")));
  EXPECT_EQ(z.Title, u"");
}

TEST(ZelkRead, PassRules) {
  TempDir t;
  Bytes paper;
  {
    // Builds a complete paper chunk of 2 + 4 * 8 = 34 bytes for the cases below.
    qm::ByteWriter w;
    w.u8(5);
    w.u8(1);
    for (double v : {1.0, 2.0, 3.0, 4.0}) w.f64(v);
    paper = w.buffer();
  }
  // header is the expected result of the settings pass alone, in that of the full read. An
  // unlisted chunk is skipped once a known one has come before it, but it may not open the
  // settings or the objects. That is why chunk 2004 fails the full read directly after the title
  // and passes after a point. A header that is cut short fails the pass that meets it.
  const struct {
    const char* what;
    Bytes file;
    bool header, in;
  } cases[] = {
      {"empty file", {}, false, false},
      {"layer chunk first", FileBuilder().chunk(1010, 20, Bytes(100, 0)).bytes(), true, true},
      {"unlisted first chunk", FileBuilder().chunk(1005, 10, {}).title().bytes(), false, false},
      {"known version missing", FileBuilder().chunk(1020, 30, paper).bytes(), false, false},
      {"unlisted chunk between known ones", FileBuilder().title().chunk(1005, 10, {1, 2}).chunk(1020, 20, paper).bytes(),
       true, true},
      {"id 0xFFFF is an unlisted settings chunk",
       FileBuilder().title().chunk(0xFFFF, 1, {1}).chunk(1020, 20, paper).bytes(), true, true},
      {"unlisted object chunk first", FileBuilder().title().chunk(2004, 20, {1, 2}).bytes(), true, false},
      {"object chunk 2000 first", FileBuilder().title().chunk(2000, 20, PointData(1, 2)).bytes(), true, false},
      {"unlisted object chunk after a known one",
       FileBuilder().title().chunk(2001, 20, PointData(1, 2)).chunk(2004, 20, {1, 2}).bytes(), true, true},
      {"settings only, ending with an unlisted chunk", FileBuilder().title().chunk(1006, 1, Bytes(9, 1)).bytes(), true,
       true},
      {"header cut short", FileBuilder().title().raw({0xF4, 0x03, 20}).bytes(), false, false},
      {"object header cut short", FileBuilder().title().chunk(2001, 20, PointData(1, 2)).raw({0xD1, 0x07}).bytes(),
       true, false},
  };
  for (const auto& c : cases) {
    WriteAll(t.path("c.zlk"), c.file);
    // Two models are used so that nothing the first call leaves behind can affect the second.
    TZelkData a, b;
    EXPECT_EQ(a.FileHeaderIn(t.upath("c.zlk")), c.header) << c.what;
    EXPECT_EQ(b.FileIn(t.upath("c.zlk")), c.in) << c.what;
  }
}

TEST(ZelkRead, SettingsReadersKeepToTheirChunk) {
  TempDir t;
  // A paper chunk of 40 bytes: the next chunk starts 48 bytes after its start.
  Bytes paper(40, 0);
  paper[0] = 7;
  // The reader knows 34 bytes of paper, so this byte lies in the part it must step over. If it
  // carried on right after the last known field, it would take the remaining 6 bytes for a chunk
  // header and lose the axis chunk.
  paper[39] = 0xEE;
  Bytes axis(140, 0);
  axis[0] = 3;
  TZelkData z;
  ASSERT_TRUE(ReadFile(z, t, FileBuilder().title().chunk(1020, 20, paper).chunk(1030, 10, axis).bytes()));
  EXPECT_EQ(z.psz.typ, 7);
  EXPECT_EQ(z.ai.mode, 3);

  // A grid chunk of 60 bytes fills org .. angle; the rest keeps its values.
  qm::ByteWriter g;
  // Four doubles and seven integers are 32 + 28 = 60 bytes, which stop exactly before ind.
  for (double v : {1.0, 2.0, 3.0, 4.0}) g.f64(v);
  for (int32_t v : {11, 12, 13, 14, 15, 16, 17}) g.i32(v);
  ASSERT_EQ(g.size(), 60u);
  TZelkData z2;
  // The preset values are chosen to differ from anything in the chunk, so it shows if a field
  // beyond its end is overwritten, be it with zero or with foreign bytes.
  z2.gi.ind = 91;
  z2.gi.abs = 92;
  z2.gi.top = 93;
  z2.gi.reserved[0] = 94;
  ASSERT_TRUE(ReadFile(z2, t, FileBuilder().title().chunk(1040, 10, g.buffer()).bytes()));
  EXPECT_EQ(z2.gi.org.X, 1.0);
  EXPECT_EQ(z2.gi.spc.Y, 4.0);
  EXPECT_EQ(z2.gi.dv.X, 11);
  EXPECT_EQ(z2.gi.angle, 17);
  EXPECT_EQ(z2.gi.ind, 91);
  EXPECT_EQ(z2.gi.abs, 92);
  EXPECT_EQ(z2.gi.top, 93);
  EXPECT_EQ(z2.gi.reserved[0], 94);

  // A paper chunk of 10 bytes, followed by a chunk whose bytes must not be
  // taken for the paper's: only typ, lout and x1 come from the file.
  qm::ByteWriter p;
  p.u8(4);
  p.u8(1);
  p.f64(-5);
  TZelkData z3;
  ASSERT_TRUE(ReadFile(z3, t, FileBuilder().title().chunk(1020, 20, p.buffer()).chunk(1030, 10, axis).bytes()));
  EXPECT_EQ(z3.psz.typ, 4);
  EXPECT_EQ(z3.psz.lout, 1);
  EXPECT_EQ(z3.psz.size[0], -5.0);
  EXPECT_EQ(z3.psz.size[1], 0.0);
  // The fields the chunk does not reach keep the values the new model had, here the default paper
  // size.
  EXPECT_EQ(z3.psz.size[2], 420.0);
  EXPECT_EQ(z3.psz.size[3], 297.0);

  // A colour table larger than the table: its first 1088 bytes, the rest skipped.
  qm::ByteWriter c;
  // 300 colours are 1200 bytes, 112 more than the table of 272 holds. Entry i carries i + 1, so
  // the last one kept must be 272, and the axis chunk behind it shows that the surplus was
  // skipped.
  for (uint32_t i = 0; i < 300; ++i) c.u32(i + 1);
  TZelkData z4;
  ASSERT_TRUE(ReadFile(z4, t, FileBuilder().title().chunk(1090, 20, c.buffer()).chunk(1030, 10, axis).bytes()));
  EXPECT_EQ(z4.coltbl[0], 1u);
  EXPECT_EQ(z4.coltbl[271], 272u);
  EXPECT_EQ(z4.ai.mode, 3);

  // A layer chunk that covers the first group only: layer names of the
  // other groups become empty only where their bytes are missing.
  TZelkData big;
  big.li.grp[0].text = u"G0";
  big.li.grp[0].tab[16].text = u"last";
  big.li.grp[1].text = u"G1";
  const Bytes full = Written(big, t, "big.zlk");
  Bytes li = ChunkData(full, 1010, 20);
  // Keeps the leading byte and group 0 with its 17 layers, and cuts exactly where group 1 would
  // begin.
  li.resize(1 + 5595);
  TZelkData z5;
  z5.li.grp[1].scale = 7;
  z5.li.grp[1].tab[0].color = 9;
  ASSERT_TRUE(ReadFile(z5, t, FileBuilder().title().chunk(1010, 20, li).bytes()));
  EXPECT_EQ(z5.li.grp[0].text, u"G0");
  EXPECT_EQ(z5.li.grp[0].tab[16].text, u"last");
  // The scale and the colour of group 1 have no bytes in the chunk, so the preset numbers remain.
  EXPECT_EQ(z5.li.grp[1].scale, 7.0);
  EXPECT_EQ(z5.li.grp[1].tab[0].color, 9u);
}

TEST(ZelkRead, SettingsChunksAmongTheObjectsAreSkipped) {
  TempDir t;
  Bytes paper(34, 0);
  paper[0] = 9;
  const Bytes f = WithObjects(
      FileBuilder().chunk(2001, 20, PointData(1, 2)).chunk(1020, 20, paper).chunk(2002, 20, LineData()).bytes());
  TZelkData z;
  ASSERT_TRUE(ReadFile(z, t, f));
  // The value is the one from the settings in front of the objects, not the 9 of the late paper
  // chunk. The line after that chunk is still read, so it is skipped and does not end the pass.
  EXPECT_EQ(z.psz.typ, 3);
  EXPECT_EQ(z.ptN, 1);
  EXPECT_EQ(z.lnN, 1);
  EXPECT_EQ(z.EntN, 2);
}

TEST(ZelkRead, ReadingAppendsToWhatTheModelHolds) {
  TempDir t;
  const Bytes f = WithObjects(FileBuilder().chunk(2001, 20, PointData(1, 2)).bytes());
  TZelkData z;
  ASSERT_TRUE(ReadFile(z, t, f));
  ASSERT_TRUE(ReadFile(z, t, f));
  EXPECT_EQ(z.ptN, 2);
  EXPECT_EQ(z.EntN, 2);
  // The index continues after the point that was already there. Restarting at 0 would make both
  // entries refer to the same point.
  EXPECT_EQ(z.Ent[1].ENo, 1);
}

TEST(ZelkRead, ArraysGrowInStepsOfAHundredAndKeepTheirSpareRoom) {
  TempDir t;
  FileBuilder b;
  // 101 is the first number that does not fit into one step of a hundred, so both arrays grow a
  // second time, to 200.
  for (int i = 0; i < 101; ++i) b.chunk(2001, 20, PointData(i, -i));
  TZelkData z;
  ASSERT_TRUE(ReadFile(z, t, WithObjects(b.bytes())));
  EXPECT_EQ(z.ptN, 101);
  EXPECT_EQ(z.pt.size(), 200u);
  EXPECT_EQ(z.EntN, 101);
  EXPECT_EQ(z.Ent.size(), 200u);
  EXPECT_EQ(z.pt[100].pos.X, 100.0);
  // The spare elements hold default values and are not objects. Loops over the points must
  // therefore stop at ptN and not at the size of the array.
  EXPECT_EQ(z.pt[150].pos.X, 0.0);
  EXPECT_EQ(z.Ent[100].ENo, 100);
}

TEST(ZelkRead, CopiedObjectsTakeWhatTheirChunkHolds) {
  TempDir t;
  Bytes p19 = PointData(3, 4);
  // 11 bytes of header and 8 for X make 19, so Y is missing completely and reads as 0.
  p19.resize(19);
  Bytes p40 = PointData(5, 6);
  // The full 27 bytes are followed by 13 bytes of filler, which must affect neither this point nor
  // the start of the line behind it.
  p40.resize(40, 0xAB);
  const Bytes f = WithObjects(FileBuilder()
                                  .chunk(2001, 20, PointData(1, 2))
                                  .chunk(2001, 20, p19)
                                  .chunk(2001, 20, p40)
                                  .chunk(2002, 20, LineData(7, 8, 9, 10))
                                  .bytes());
  TZelkData z;
  ASSERT_TRUE(ReadFile(z, t, f));
  ASSERT_EQ(z.ptN, 3);
  EXPECT_EQ(z.pt[0].obj.id, 7);
  EXPECT_EQ(z.pt[0].obj.attr, 0x1234);
  EXPECT_EQ(z.pt[0].obj.color, 0x00FF00u);
  EXPECT_EQ(z.pt[0].pos.X, 1.0);
  EXPECT_EQ(z.pt[0].pos.Y, 2.0);
  EXPECT_EQ(z.pt[1].pos.X, 3.0);
  EXPECT_EQ(z.pt[1].pos.Y, 0.0);
  EXPECT_EQ(z.pt[2].pos.Y, 6.0);
  ASSERT_EQ(z.lnN, 1);
  EXPECT_EQ(z.ln[0].pos[1].Y, 10.0);
}

TEST(ZelkRead, PointListsHoldAtLeastOnePointAndNeverMoreThanTheChunk) {
  TempDir t;
  // The stated count and the number of points really written are separate arguments, so a chunk
  // can claim more or fewer than it holds. The X values count up from 1, which tells a point that
  // was read from a default one at 0.
  auto poly = [](int16_t cnt, int points) {
    qm::ByteWriter w;
    ObjHeader(w);
    w.u8(2);
    w.i16(cnt);
    for (int i = 0; i < points; ++i) {
      w.f64(i + 1);
      w.f64(-(i + 1));
    }
    return w.buffer();
  };
  // The result is limited from both sides. 32767 with two points in the chunk gives 2, and 0 or -4
  // gives 1. With no point in the chunk there is still one, at the origin.
  const struct {
    int16_t cnt;
    int points;
    int16_t wantCnt;
    double firstX;
  } cases[] = {{0, 1, 1, 1.0}, {-4, 1, 1, 1.0}, {0, 0, 1, 0.0}, {3, 3, 3, 1.0}, {32767, 2, 2, 1.0}, {5, 2, 2, 1.0}};
  for (const auto& c : cases) {
    TZelkData z;
    ASSERT_TRUE(ReadFile(z, t, WithObjects(FileBuilder().chunk(2008, 20, poly(c.cnt, c.points)).bytes())));
    ASSERT_EQ(z.plN, 1);
    EXPECT_EQ(z.pl[0].cnt, c.wantCnt) << c.cnt;
    EXPECT_EQ(z.pl[0].pos.size(), static_cast<size_t>(c.wantCnt)) << c.cnt;
    EXPECT_EQ(z.pl[0].pos[0].X, c.firstX) << c.cnt;
    EXPECT_EQ(z.pl[0].typ, 2);
  }
}

TEST(ZelkRead, TextsTakeTheirBytesFromTheChunkSize) {
  TempDir t;
  // cut shortens the finished data to that many bytes. At 20 the chunk holds the header, the whole
  // of X and one byte of Y, so X is read and Y stays 0.
  auto text = [](const std::string& s, size_t cut = std::string::npos) {
    qm::ByteWriter w;
    ObjHeader(w);
    w.f64(1);
    w.f64(2);
    w.f64(0.5);
    w.u8(3);
    w.u8(4);
    w.u8(1);
    w.bytes(s.data(), s.size());
    Bytes b = w.buffer();
    if (cut != std::string::npos) b.resize(cut);
    return b;
  };
  TZelkData z;
  ASSERT_TRUE(ReadFile(z, t,
                       WithObjects(FileBuilder()
                                       .chunk(2007, 20, text(""))
                                       .chunk(2007, 20, text("abc"))
                                       .chunk(2007, 20, text(std::string("ab\0cd", 5)))
                                       .chunk(2007, 20, text("", 20))
                                       .chunk(2007, 20, text("\x8a\xbf\x8e\x9a"))
                                       .bytes())));
  ASSERT_EQ(z.txN, 5);
  EXPECT_EQ(z.tx[0].text, u"");
  EXPECT_EQ(z.tx[0].lout, 1);
  EXPECT_EQ(z.tx[1].text, u"abc");
  EXPECT_EQ(z.tx[2].text, u"ab");
  EXPECT_EQ(z.tx[3].text, u"");
  EXPECT_EQ(z.tx[3].pos.X, 1.0);
  EXPECT_EQ(z.tx[3].pos.Y, 0.0);
  // The four bytes are two Shift_JIS characters, so the text is decoded and not widened byte by
  // byte.
  EXPECT_EQ(z.tx[4].text, u"漢字");

  // Text with its own style: the style block is the chunk's last 110 bytes.
  for (const std::string s : {"", "x", "a longer text"}) {
    TZelkData z2;
    TZelkTextStyle st;
    st.style = u"MyStyle";
    st.hight = 3.5;
    st.count = 9;
    qm::ByteWriter w;
    // The text length has to come from the chunk size. With "x" the chunk is 38 + 2 + 110 = 150
    // bytes, and taking off the fixed part and the style leaves the letter and its NUL.
    w.bytes(text(s + '\0'));
    zelk::ChunkOut out(w);
    // The style is written with the same codec the program uses, so its field layout need not be
    // repeated here.
    zelk::Codec(out, st);
    ASSERT_TRUE(ReadFile(z2, t, WithObjects(FileBuilder().chunk(2007, 30, w.buffer()).bytes())));
    ASSERT_EQ(z2.txxN, 1);
    EXPECT_EQ(z2.txx[0].tx.text, qm::U16(s));
    EXPECT_EQ(z2.txx[0].ex.style, u"MyStyle");
    EXPECT_EQ(z2.txx[0].ex.hight, 3.5);
    EXPECT_EQ(z2.txx[0].ex.count, 9);
  }
}

TEST(ZelkRead, SecondTextStyleOfDimensionAndAnnotationGroupsMustNameADrawingStyle) {
  TempDir t;
  const struct {
    // The name has to match a style of the drawing exactly, including upper and lower case:
    // "style20" is rejected where "Style20" is kept.
    std::u16string name;
    bool kept;
  } cases[] = {{u"Style20", true}, {u"style20", false}, {u"Other", false}, {u"", false}};
  for (const auto& c : cases) {
    TZelkData m;
    m.txtstl[20].style = u"Style20";
    auto& d = AddObject(m, m.grdim, m.grdimN, kZelkGroupDim);
    d.dim.epsstl.style = c.name;
    d.dim.epsstl.hight = 2;
    // The first text style is not looked up, so a name the drawing does not have survives. The
    // same goes for the balloon group's style below.
    d.dim.txtstl.style = u"never compared";
    auto& q = AddObject(m, m.grqle, m.grqleN, kZelkGroupQle);
    q.qle.epsstl.style = c.name;
    q.qle.epsstl.count = 4;
    auto& b = AddObject(m, m.grbar, m.grbarN, kZelkGroupBar);
    b.bar.txtstl.style = u"balloon";
    Written(m, t);
    TZelkData r;
    ASSERT_TRUE(r.FileIn(t.upath("out.zlk")));
    EXPECT_EQ(r.grdim[0].dim.txtstl.style, u"never compared");
    EXPECT_EQ(r.grbar[0].bar.txtstl.style, u"balloon");
    if (c.kept) {
      EXPECT_EQ(r.grdim[0].dim.epsstl.style, c.name);
      EXPECT_EQ(r.grdim[0].dim.epsstl.hight, 2.0);
      EXPECT_EQ(r.grqle[0].qle.epsstl.count, 4);
    } else {
      // Comparing dumps checks every field the codec covers, so a style that is not found must be
      // blank as a whole. Losing the name but keeping the height of 2 would fail.
      Dump a, e;
      TZelkTextStyle blank;
      zelk::Codec(a, r.grdim[0].dim.epsstl);
      zelk::Codec(e, blank);
      EXPECT_EQ(a.out, e.out) << qm::U8(c.name);
      EXPECT_EQ(r.grqle[0].qle.epsstl.count, 0);
      EXPECT_EQ(r.grqle[0].qle.epsstl.style, u"");
    }
  }
}

TEST(ZelkRead, ImageBytesFollowTheByteCountAndStayInTheChunk) {
  TempDir t;
  // byt is the claimed count and bytes the real one. The pixels count up from 1, so the last pixel
  // equals the number of pixels, and the extension bytes are 0xE0 to tell them apart.
  auto image = [](int32_t byt, size_t bytes, size_t extra) {
    qm::ByteWriter w;
    ObjHeader(w);
    w.i32(byt);
    w.i32(2);
    for (int i = 0; i < 8; ++i) w.f64(i);
    for (size_t i = 0; i < bytes; ++i) w.u8(static_cast<uint8_t>(i + 1));
    for (size_t i = 0; i < extra; ++i) w.u8(0xE0);
    return w.buffer();
  };
  const struct {
    const char* what;
    int ver;
    int32_t byt;
    size_t bytes, extra;
    int32_t wantByt;
    size_t wantBmp, wantEx;
  } cases[] = {
      {"plain", 90, 5, 5, 0, 5, 5, 0},
      {"negative count", 90, -5, 0, 0, -5, 0, 0},
      {"count past the chunk", 90, 0x7FFFFFFF, 6, 0, 6, 6, 0},
      {"extension data", 91, 4, 4, 3, 4, 4, 3},
      {"no extension data", 91, 4, 4, 0, 4, 4, 0},
      {"negative count with extension data", 91, -5, 0, 3, -5, 0, 3},
      {"count past the chunk with extension", 91, 1000, 10, 0, 10, 10, 0},
  };
  for (const auto& c : cases) {
    TZelkData z;
    ASSERT_TRUE(ReadFile(z, t, WithObjects(FileBuilder().chunk(2018, c.ver, image(c.byt, c.bytes, c.extra)).bytes())))
        << c.what;
    const TZelkObjectBitmap& b = c.ver == 90 ? z.bm[0] : z.bmx[0].bm;
    EXPECT_EQ(b.byt, c.wantByt) << c.what;
    EXPECT_EQ(b.bmp.size(), c.wantBmp) << c.what;
    EXPECT_EQ(b.typ, 2) << c.what;
    EXPECT_EQ(b.pos[3].Y, 7.0) << c.what;
    if (c.wantBmp > 0) {
      EXPECT_EQ(b.bmp.back(), c.wantBmp) << c.what;
    }
    if (c.ver == 91) {
      EXPECT_EQ(z.bmx[0].exdata.size(), c.wantEx) << c.what;
    }
  }
  // A round trip of an image with a negative count does not grow its chunk.
  TZelkData m;
  auto& x = AddObject(m, m.bmx, m.bmxN, kZelkBitmapEx);
  x.bm.byt = -5;
  x.exdata = {1, 2, 3};
  const Bytes w1 = Written(m, t, "a.zlk");
  TZelkData r;
  // The equal files show that the negative count and the extension bytes come back in the same
  // places.
  ASSERT_TRUE(r.FileIn(t.upath("a.zlk")));
  EXPECT_EQ(r.bmx[0].exdata, (Bytes{1, 2, 3}));
  EXPECT_EQ(Written(r, t, "b.zlk"), w1);
}

TEST(ZelkRead, MappedPolygonTakesTheRestOfItsChunkAsPixels) {
  TempDir t;
  qm::ByteWriter w;
  ObjHeader(w);
  w.i32(6);
  w.i16(2);
  for (int i = 0; i < 4; ++i) w.f64(i);
  w.i32(0);
  w.fill(0, 32);
  w.i32(10);
  w.i32(10);
  w.i32(8);
  w.fill(0, 1024);
  for (int i = 0; i < 100; ++i) w.u8(static_cast<uint8_t>(i));
  // The part before the pixels is 49 bytes for the polygon with two points and 1072 for the
  // mapping, 1121 in all. The assertion guards this hand-made layout, because the reader takes
  // what is left after it as pixels.
  ASSERT_EQ(w.size(), 1121u + 100u);
  TZelkData z;
  ASSERT_TRUE(ReadFile(z, t, WithObjects(FileBuilder().chunk(2009, 60, w.buffer()).bytes())));
  ASSERT_EQ(z.pgmN, 1);
  EXPECT_EQ(z.pgm[0].pg.ptn, 6);
  EXPECT_EQ(z.pgm[0].pg.cnt, 2);
  EXPECT_EQ(z.pgm[0].e.size.X, 10);
  EXPECT_EQ(z.pgm[0].e.depth, 8);
  ASSERT_EQ(z.pgm[0].e.bmp.size(), 100u);
  EXPECT_EQ(z.pgm[0].e.bmp[99], 99);
}

TEST(ZelkRead, ShortTextAndGroupChunksReadAsFarAsTheyGo) {
  TempDir t;
  // Cut to 40 bytes, the group ends before its count, which therefore reads as 0.
  Bytes g = GroupData(1, "");
  g.resize(40);
  Bytes d = GroupData(2, "dim", 372);
  // 100 bytes are fewer than the 372-byte dimension block alone, so no bytes remain for the name.
  // The count lies far enough forward to be read.
  d.resize(100);
  const Bytes f = WithObjects(FileBuilder()
                                  .chunk(2032, 20, g)
                                  .chunk(2001, 20, PointData(1, 1))
                                  .chunk(2032, 30, d)
                                  .chunk(2007, 30, Bytes(120, 0))
                                  .chunk(2001, 20, PointData(2, 2))
                                  .bytes());
  TZelkData z;
  ASSERT_TRUE(ReadFile(z, t, f));
  EXPECT_EQ(z.grN, 1);
  EXPECT_EQ(z.gr[0].cnt, 0);
  EXPECT_EQ(z.grdimN, 1);
  EXPECT_EQ(z.grdim[0].gr.cnt, 2);
  EXPECT_EQ(z.grdim[0].gr.gname, u"");
  EXPECT_EQ(z.txxN, 1);
  // The two points stand behind shortened chunks, so both are found only if the reader moves on by
  // the declared size and not by what it expected to read.
  EXPECT_EQ(z.ptN, 2);
  EXPECT_EQ(z.EntN, 5);
}

TEST(ZelkRead, MissingFilesAndFoldersAreNotDrawings) {
  TempDir t;
  // A folder with a drawing's name exists, so asking whether the path exists is not enough to
  // reject it.
  std::filesystem::create_directory(t.path("dir.zlk"));
  for (const std::string name : {"none.zlk", "dir.zlk"}) {
    TZelkData z;
    EXPECT_FALSE(z.FileCheck(t.upath(name))) << name;
    EXPECT_FALSE(z.FileHeaderIn(t.upath(name))) << name;
    EXPECT_FALSE(z.FileIn(t.upath(name))) << name;
  }
  TZelkData z;
  // Writing over a folder has to fail too, and the folder must still be there afterwards.
  EXPECT_FALSE(z.FileOut(t.upath("dir.zlk")));
  EXPECT_TRUE(std::filesystem::is_directory(t.path("dir.zlk")));
}
