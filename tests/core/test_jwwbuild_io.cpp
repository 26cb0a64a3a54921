// A drawing and a part made only with the builders survive the writers and
// readers: field for field where the version holds every field, byte for
// byte when what was read is written again.
#include <gtest/gtest.h>

#include "core/JwsUnit.h"
#include "test_jwwbuild_util.h"
#include "test_jwwwrite_util.h"

namespace {

using jwwtest::TempDir;

// One of every builder on the main list and in two definitions, the second
// inserting the first.
template <class M>
void BuildSample(M& m) {
  JwwTypeInit();
  m.DataInit();
  m.DataDefaultSet();
  ASSERT_TRUE(m.AddEntPre());
  ASSERT_TRUE(m.AddBlkDef(1, 2, 3, 4, 1, 0, 1, 1, u"扉"));
  ASSERT_TRUE(m.AddBlkDef(0, 0, 0, 2, 2, 0, 0, 2, u"窓@@SFIGorgFlag@@2"));

  ASSERT_TRUE(m.AddEntLine(5, 1, 2, 3, 2, 10, 1 | 8, 0, 0, 100, 0));
  ASSERT_TRUE(m.AddEntLine(0, 15, 15, 101, 31, 0, 2, -5, -5, 5, 5));
  ASSERT_TRUE(m.AddEntLine(0, 0, 0, 356, 62, 0, 4 | 16, 1, 1, 2, 2));
  ASSERT_TRUE(m.AddEntArc(0, 0, 1, 4, 3, 0, 8, 50, 50, 20, 1, 0, 0, 0));
  ASSERT_TRUE(m.AddEntArc(0, 0, 1, 4, 3, 0, 1 | 2, 50, 50, 20, 0.5, 30, 120, 15));
  ASSERT_TRUE(m.AddEntTen(0, 0, 0, 5, 4, 0, 16, 10, 10, 45, 2));
  ASSERT_TRUE(m.AddEntTen(0, 0, 0, 5, 0, 0, 0, 11, 11, 0, 1));
  ASSERT_TRUE(m.AddEntTen(0, 0, 0, 5, 0, 0, 8, 12, 12, 0, 1));
  ASSERT_TRUE(m.AddEntMoji(0, 0, 0, 2, 1, 0, 2 | 4, 3, 0, 30, 20, 30, 0, 0, 0, 10, u"ＭＳ ゴシック", u"図面の文字"));
  ASSERT_TRUE(m.AddEntMoji(0, 0, 0, 3, 5, 0, 0, 0, 60, 60, 4, 5, 0.5, 30, u"Arial", u"Centre"));
  ASSERT_TRUE(m.AddEntSolid(0, 0, 0, 10, 1, 0, 1, 0x00FF8040, 0, 0, 10, 0, 10, 10, 0, 10));
  ASSERT_TRUE(m.AddEntSolid(0, 0, 0, 2, 1, 0, 0, 0, 20, 20, 30, 30));
  ASSERT_TRUE(m.AddEntSolid(0, 0, 0, 2, 1, 0, 0, 0, 20, 20, 30, 30, 20, 30));
  ASSERT_TRUE(m.AddEntSolidA(0, 0, 0, 10, 0, 0, 0x123456, 70, 70, 5, 0.5, 30));
  ASSERT_TRUE(m.AddEntSolidA(0, 0, 0, 2, 0, 0, 0, 70, 70, 5, 1, 0, 10, 80));
  ASSERT_TRUE(m.AddEntSolidC(0, 0, 0, 2, 2, 0, 0, 0, 80, 80, 6, 1, 0, 0, 90));
  ASSERT_TRUE(m.AddEntSolidD(0, 0, 0, 2, 2, 0, 0, 0, 90, 90, 8, 4, 1, 0, 0, 180));

  // Dimensions: plain, by base point, with every SXF part, computed.
  ASSERT_TRUE(m.AddEntSunpo(0, 0, 0, 2, 1, 0, 0, 0, -20, 100, -20, 2, 1, 0, 0, 0, 45, -19, 55, -19, 3, 3, 0.5, 0,
                            u"ＭＳ ゴシック", u"100"));
  ASSERT_TRUE(m.AddEntSunpo(0, 0, 0, 2, 1, 0, 0, 0, -30, 100, -30, 2, 2, 0, 0, 2, 50, -29, 0, 0, 0, 0,
                            u"ＭＳ ゴシック", u"100"));
  ASSERT_TRUE(m.AddEntSunpo(0, 0, 0, 2, 1, 0, 0, 0, -40, 100, -40, 2, 1, 0, 0, 0, 45, -39, 55, -39, 3, 3, 0.5, 0,
                            u"", u"100",                      //
                            1, 3, 1, 0, 0, 0, -2, 0, -41,     // extension lines
                            1, 3, 1, 0, 0, 100, -2, 100, -41,  //
                            1, 4, 5, 0, 0, 1.5,               // end markers
                            2, 4, 6, 0, 0, 1.5,               //
                            1, 5, -1, 0, 0, 0, 0, 1.0,        // measured points
                            1, 5, -2, 0, 0, 100, 0, 2.0));
  ASSERT_TRUE(m.AddEntSunpo(0, 0, 0, 2, 1, 0, 0, 0, -50, 100, -50, 2, 2, 0, 0, 0, 50, -49, 3, 3, 0.5, 0, u"", u"100",
                            2.0, 3.0, 1, 3, 1, 0, 0, 1, 3, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 5, -3, 0,
                            0, 0, 0, 1, 1, 5, -3, 0, 0, 100, 0, 1));

  // Definition 0: a few kinds of its own. Definition 1: a solid and an
  // insert of definition 0.
  ASSERT_TRUE(m.AddBlkLine(0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 10, 0));
  ASSERT_TRUE(m.AddBlkArc(0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 10, 1, 0, 90, 0));
  ASSERT_TRUE(m.AddBlkTen(0, 0, 0, 0, 2, 3, 0, 0, 5, 5, 0, 1));
  ASSERT_TRUE(m.AddBlkMoji(0, 0, 0, 0, 2, 1, 0, 0, 2, 0, 12, 0, 0, 0, 0, u"", u"扉"));
  ASSERT_TRUE(m.AddBlkSunpo(0, 0, 0, 0, 2, 1, 0, 0, 0, -5, 10, -5, 2, 2, 0, 0, 1, 5, -4, 0, 0, 0, 0, u"", u"10"));
  ASSERT_TRUE(m.AddBlkSolid(1, 0, 0, 0, 10, 1, 0, 0, 0xABCDEF, 0, 0, 4, 4));
  ASSERT_TRUE(m.AddBlkSolidC(1, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 3, 1, 0, 0, 90));
  ASSERT_TRUE(m.AddBlkBlock(1, 0, 0, 0, 2, 1, 0, 0, 0, 5, 5, 0.5, 0.5, 90));

  ASSERT_TRUE(m.AddEntBlock(0, 0, 0, 2, 1, 0, 0, 0, 200, 0, 1, 1, 0));
  ASSERT_TRUE(m.AddEntBlock(0, 0, 0, 2, 1, 0, 16, 1, 300, 0, -2, 2, 45));
  ASSERT_TRUE(m.AddEntPost());
}

// Points of a dimension that were not given are kept with pen style 0 in
// memory; a file holds a point's style as 1 or 100.
template <class M>
M FileForm(const M& built) {
  M m = built;
  auto fix = [](std::vector<TEntJwwSunpo>& v, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
      for (TEntJwwTen* t : {&v[i].Te1, &v[i].Te2, &v[i].Kt1, &v[i].Kt2})
        if (t->att.nPenStyle == 0) t->att.nPenStyle = 1;
  };
  fix(m.EntSunpo, m.EntSunpoN);
  for (auto& d : m.EntBlockDef) fix(d.mSunpo, d.mSunpoN);
  return m;
}

std::vector<uint8_t> Write(TJwwData& m, int32_t ver, TempDir&) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(qm::JwwBuildDrawing(m, ver, out));
  return out;
}
bool Read(TJwwData& m, const std::vector<uint8_t>& b, TempDir&) { return qm::JwwReadDrawing(m, b, u"m.jww", -1); }

std::vector<uint8_t> Write(TJwsData& m, int32_t ver, TempDir&) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(JwsBuildPart(m, ver, out));
  return out;
}
bool Read(TJwsData& m, const std::vector<uint8_t>& b, TempDir& dir) {
  std::vector<uint8_t> copy = b;
  if (!qm::WriteFileAtomic(dir.file("m.jws"), copy, qm::Replace::Yes)) return false;
  return m.FileIn(dir.u("m.jws"));
}

template <class M>
class BuiltIo : public ::testing::Test {
 protected:
  TempDir dir;
};

using Models = ::testing::Types<TJwwData, TJwsData>;
TYPED_TEST_SUITE(BuiltIo, Models);

TYPED_TEST(BuiltIo, SampleIsWhatItWasBuiltAs) {
  TypeParam m;
  BuildSample(m);
  EXPECT_EQ(m.Enthd.n1, 23);
  EXPECT_EQ(m.EntBlockDefN, 2);
  EXPECT_EQ(m.EntBlockDef[0].N, 5);
  EXPECT_EQ(m.EntBlockDef[1].N, 3);
  // Both definitions are used; the tree holds the nesting.
  EXPECT_TRUE(m.EntBlockDef[0].ref_flag);
  EXPECT_TRUE(m.EntBlockDef[1].ref_flag);
  EXPECT_EQ(m.EntBlockTreeN, 3);
  EXPECT_EQ(m.EntLine.size(), 3u);
}

TYPED_TEST(BuiltIo, ReadBackEqualsTheBuiltModel) {
  TypeParam m;
  BuildSample(m);
  TypeParam want = FileForm(m);
  for (int32_t ver : {420, 600, 700}) {
    SCOPED_TRACE(ver);
    const std::vector<uint8_t> b = Write(m, ver, this->dir);
    TypeParam r;
    ASSERT_TRUE(Read(r, b, this->dir));
    EXPECT_EQ(r.Enthd.jwVer, ver);
    const auto got = buildtest::Dump(r, r.Enthd.n1);
    const auto exp = buildtest::Dump(want, want.Enthd.n1);
    ASSERT_EQ(got.size(), exp.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], exp[i]) << "line " << i;
    EXPECT_EQ(r.EntBlockTreeN, m.EntBlockTreeN);
  }
}

TYPED_TEST(BuiltIo, WritingWhatWasReadGivesTheSameBytes) {
  TypeParam m;
  BuildSample(m);
  for (int32_t ver : {351, 420, 700}) {
    SCOPED_TRACE(ver);
    const std::vector<uint8_t> first = Write(m, ver, this->dir);
    TypeParam r;
    ASSERT_TRUE(Read(r, first, this->dir));
    const std::vector<uint8_t> second = Write(r, ver, this->dir);
    ASSERT_EQ(second.size(), first.size());
    EXPECT_TRUE(second == first);
    // A third round changes nothing either.
    TypeParam s;
    ASSERT_TRUE(Read(s, second, this->dir));
    EXPECT_TRUE(Write(s, ver, this->dir) == first);
  }
}

TYPED_TEST(BuiltIo, OlderVersionsSpreadTheSxfDimension) {
  TypeParam m;
  BuildSample(m);
  const std::vector<uint8_t> b = Write(m, 351, this->dir);
  TypeParam r;
  ASSERT_TRUE(Read(r, b, this->dir));
  // Two SXF dimensions in the main list, six objects more for each.
  EXPECT_EQ(r.Enthd.n1, 23 + 12);
  EXPECT_EQ(r.EntSunpoN, 4);
  for (int32_t i = 0; i < r.EntSunpoN; ++i) EXPECT_EQ(r.EntSunpo[i].bSxfMode, 0);
}

TEST(BuiltIoBoth, PartAndDrawingCarryTheSameEntities) {
  TJwwData d;
  BuildSample(d);
  TJwsData p;
  BuildSample(p);
  EXPECT_EQ(buildtest::Dump(d, d.Enthd.n1), buildtest::Dump(p, p.Enthd.n1));
  // The archive after the part's header is the drawing's archive.
  std::vector<uint8_t> db, pb;
  ASSERT_TRUE(qm::JwwBuildDrawing(d, 700, db));
  ASSERT_TRUE(JwsBuildPart(p, 700, pb));
  const size_t tail = pb.size() - kJwsHeaderSize;
  ASSERT_LT(tail, db.size());
  // The drawing ends with its (empty) bound-image count.
  EXPECT_TRUE(std::equal(pb.begin() + kJwsHeaderSize, pb.end(), db.end() - 4 - static_cast<long>(tail)));
}

}  // namespace
