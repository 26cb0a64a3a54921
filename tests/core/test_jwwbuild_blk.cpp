// Block definitions: unique names with the figure suffix, unique numbers,
// lookups and the trimming of one definition.
#include <gtest/gtest.h>

#include <set>

#include "core/JwsUnit.h"

namespace {

// Runs each check on both TJwwData and TJwsData, so the two models must agree on how block
// definitions are named, numbered, found and trimmed. SetUp prepares the types and defaults, Def
// adds a definition in which just the name and bf vary, and LastDef reads the newest record
// through EntBlockDefN. LastDef needs at least one definition, because it indexes EntBlockDefN -
// 1. Take its reference again after each Def, since adding may grow the list.
template <class M>
class BlkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JwwTypeInit();
    m.DataDefaultSet();
  }
  bool Def(const std::u16string& name, int32_t bf = 1) { return m.AddBlkDef(0, 0, 0, 1, 1, 0, 0, bf, name); }
  const TEntJwwBlockDef& LastDef() { return m.EntBlockDef[static_cast<size_t>(m.EntBlockDefN - 1)]; }
  M m;
};

using Models = ::testing::Types<TJwwData, TJwsData>;
TYPED_TEST_SUITE(BlkTest, Models);

TYPED_TEST(BlkTest, NamesGetTheSuffixAndACounter) {
  auto& m = this->m;
  ASSERT_TRUE(this->Def(u"N", 0));
  // The digit after the last @@ comes from bf: 1, 2 and 3 stay as they are, while 0 here and 7
  // below both end as 4.
  EXPECT_EQ(this->LastDef().strName, u"N@@SfigorgFlag@@4");
  EXPECT_EQ(this->LastDef().nNumber, 0u);
  ASSERT_TRUE(this->Def(u"N", 2));
  // The clash is found on the part before the suffix: N@@...4 and N@@...2 count as the same name,
  // so the counter goes in front of the suffix.
  EXPECT_EQ(this->LastDef().strName, u"N~1@@SfigorgFlag@@2");
  EXPECT_EQ(this->LastDef().nNumber, 1u);
  // Keys compare with letter case.
  ASSERT_TRUE(this->Def(u"n", 7));
  EXPECT_EQ(this->LastDef().strName, u"n@@SfigorgFlag@@4");
  EXPECT_EQ(this->LastDef().nNumber, 2u);
  EXPECT_EQ(m.EntBlockDefN, 3);
  EXPECT_EQ(m.Enthd.n2, 3);
  ASSERT_TRUE(this->Def(u"N", 3));
  EXPECT_EQ(this->LastDef().strName, u"N~2@@SfigorgFlag@@3");
}

TYPED_TEST(BlkTest, SuffixGivenByTheCaller) {
  ASSERT_TRUE(this->Def(u"K@@sfigX"));
  EXPECT_EQ(this->LastDef().strName, u"K@@sfigX");
  ASSERT_TRUE(this->Def(u"K@@SFIGorg"));
  // A suffix from the caller is kept as written and none is appended, yet it takes no part in the
  // comparison, so this K meets the K above.
  EXPECT_EQ(this->LastDef().strName, u"K~1@@SFIGorg");
  ASSERT_TRUE(this->Def(u"部品@@Sfig"));
  EXPECT_EQ(this->LastDef().strName, u"部品@@Sfig");
  ASSERT_TRUE(this->Def(u"部品"));
  EXPECT_EQ(this->LastDef().strName, u"部品~1@@SfigorgFlag@@1");
}

TYPED_TEST(BlkTest, Lookups) {
  auto& m = this->m;
  EXPECT_EQ(m.GetBlkNo(u"K"), -1);
  EXPECT_EQ(m.GetBlkNo(u""), -1);
  EXPECT_EQ(m.GetBlkName(u"K"), u"K");
  ASSERT_TRUE(this->Def(u"K"));
  ASSERT_TRUE(this->Def(u"K"));
  ASSERT_EQ(this->LastDef().strName, u"K~1@@SfigorgFlag@@1");
  // K and K~1 are taken, so the next free name is K~2. The call just answers; it adds no
  // definition.
  EXPECT_EQ(m.GetBlkName(u"K"), u"K~2");
  EXPECT_EQ(m.GetBlkName(u"K@@SFIG9"), u"K~2@@SFIG9");
  EXPECT_EQ(m.GetBlkName(u"L"), u"L");
  EXPECT_EQ(m.GetBlkNo(u"K@@SFIG"), 0);
  EXPECT_EQ(m.GetBlkNo(u"K"), 0);
  EXPECT_EQ(m.GetBlkNo(u"K~1@@sfigWhatever"), 1);
  // Only a suffix starting with @@sfig, in either case, is cut off. This one stays part of the key
  // and matches nothing.
  EXPECT_EQ(m.GetBlkNo(u"K~1@@whatever"), -1);
  EXPECT_EQ(m.GetBlkNo(u"k"), -1);
  EXPECT_EQ(m.GetBlkNo(u""), -1);
  EXPECT_EQ(m.GetBlkNumber(-1), -1);
  EXPECT_EQ(m.GetBlkNumber(m.EntBlockDefN), -1);
  EXPECT_EQ(m.GetBlkNumber(1), 1);
  ASSERT_TRUE(this->Def(u"@@SFIGonly"));
  // With its suffix cut this definition has an empty key, so the empty name now finds index 2.
  EXPECT_EQ(m.GetBlkNo(u""), 2);
}

TYPED_TEST(BlkTest, NumbersAreOneAboveTheHighest) {
  auto& m = this->m;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(this->Def(u"D"));
  m.EntBlockDef[1].nNumber = 5;
  m.EntBlockDef[2].nNumber = 2;
  ASSERT_TRUE(this->Def(u"D"));
  // The numbers are 0, 5 and 2, so the result is 5 + 1, not the count and not the last number plus
  // one.
  EXPECT_EQ(this->LastDef().nNumber, 6u);
  // Numbers compare as unsigned values.
  m.EntBlockDef[0].nNumber = 0x80000000u;
  ASSERT_TRUE(this->Def(u"D"));
  EXPECT_EQ(this->LastDef().nNumber, 0x80000001u);
}

TYPED_TEST(BlkTest, NumbersStayUniqueWhenTheLargestIsInUse) {
  auto& m = this->m;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(this->Def(u"D"));
  m.EntBlockDef[0].nNumber = 0xFFFFFFFFu;
  m.EntBlockDef[1].nNumber = 0;
  m.EntBlockDef[2].nNumber = 1;
  m.EntBlockDef[3].nNumber = 3;
  ASSERT_TRUE(this->Def(u"D"));
  // One above 0xFFFFFFFF would wrap to 0, which is taken. The lowest free number is used instead:
  // 0, 1 and 3 are in use, so 2, and then 4.
  EXPECT_EQ(this->LastDef().nNumber, 2u);
  ASSERT_TRUE(this->Def(u"D"));
  EXPECT_EQ(this->LastDef().nNumber, 4u);
  std::set<uint32_t> seen;
  for (const auto& d : m.EntBlockDef) EXPECT_TRUE(seen.insert(d.nNumber).second) << d.nNumber;
}

TYPED_TEST(BlkTest, FieldsOfANewDefinition) {
  auto& m = this->m;
  ASSERT_TRUE(m.AddBlkDef(77, 16, 15, 65536 + 3, 256 + 10, 9, 1 | 2 | 4 | 8 | 16, 2, u"F"));
  const TEntJwwBlockDef& d = this->LastDef();
  EXPECT_EQ(d.att.lGroup, 77u);
  // Group 16 is out of range and becomes 0, while layer 15 is the last valid one and stays.
  EXPECT_EQ(d.att.nGLayer, 0);
  EXPECT_EQ(d.att.nLayer, 15);
  EXPECT_EQ(d.att.nPenColor, 3);
  EXPECT_EQ(d.att.nPenStyle, 1);
  EXPECT_EQ(d.att.nPenWidth, 9);
  EXPECT_EQ(d.att.sFlg, 0x0020 | 0x2000 | 0x0800 | 0x1000);
  EXPECT_EQ(d.bRefferd, 0u);
  EXPECT_EQ(d.dtime, 0u);
  EXPECT_EQ(d.N, 0);
  EXPECT_TRUE(d.mNo.empty());
  EXPECT_EQ(d.mLineN + d.mEnkoN + d.mTenN + d.mMojiN + d.mSunpoN + d.mSolidN + d.mBlockN, 0);
  EXPECT_FALSE(d.ref_flag);
  EXPECT_EQ(d.ref_no, -1);
  EXPECT_EQ(m.EntBlockDef.size(), 1u);
}

TYPED_TEST(BlkTest, PostTrimsOneDefinition) {
  auto& m = this->m;
  ASSERT_TRUE(this->Def(u"A"));
  ASSERT_TRUE(this->Def(u"B"));
  for (int k = 0; k < 2; ++k) {
    ASSERT_TRUE(m.AddBlkLine(k, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1));
    ASSERT_TRUE(m.AddBlkTen(k, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1));
  }
  m.AddBlkDefPost(-1);
  m.AddBlkDefPost(2);
  // The first line gave the list 500 slots, and the two calls with an index outside 0 to 1 left it
  // alone.
  EXPECT_EQ(m.EntBlockDef[0].mLine.size(), 500u);
  m.AddBlkDefPost(0);
  const TEntJwwBlockDef& a = m.EntBlockDef[0];
  EXPECT_EQ(a.mLine.size(), 1u);
  EXPECT_EQ(a.mTen.size(), 1u);
  EXPECT_EQ(a.mNo.size(), 2u);
  EXPECT_EQ(a.mEnko.size(), 0u);
  EXPECT_EQ(m.EntBlockDef[1].mLine.size(), 500u);
  // Filling continues after the trim.
  ASSERT_TRUE(m.AddBlkLine(0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1));
  EXPECT_EQ(m.EntBlockDef[0].mLineN, 2);
  // The third entry of mNo points to the second line, index 1 in mLine.
  EXPECT_EQ(m.EntBlockDef[0].mNo[2].EntNo, 1);
}

TYPED_TEST(BlkTest, FullDefinitionListAnswersFalse) {
  auto& m = this->m;
  ASSERT_TRUE(this->Def(u"A"));
  // Only the count is raised, not the list, so Def must refuse before it touches a slot. The count
  // is put back before the sizes are checked.
  m.EntBlockDefN = INT32_MAX;
  EXPECT_FALSE(this->Def(u"B"));
  m.EntBlockDefN = 1;
  EXPECT_EQ(m.EntBlockDef.size(), 1u);
  EXPECT_EQ(m.Enthd.n2, 1);
}

}  // namespace
