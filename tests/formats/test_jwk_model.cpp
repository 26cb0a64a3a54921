// The JWK model's lifecycle and its text types.
#include <gtest/gtest.h>

#include "formats/JwkUnit.h"
#include "formats/jwctype.h"

namespace {

// The columns are penNo, width, height and dist. Row i is compared with slot i + 1, so row 0
// describes slot 1 and row 9 slot 10.
const uint16_t kJwkTypes[10][4] = {{1, 20, 20, 0},  {1, 25, 25, 5},  {2, 30, 30, 5},
                                   {2, 40, 40, 5},  {3, 50, 50, 10}, {3, 60, 60, 10},
                                   {4, 70, 70, 10}, {4, 80, 80, 10}, {5, 90, 90, 10},
                                   {5, 100, 100, 10}};

// Slots 1 to 10 carry the table's types, while slots 0 and 11 at the two ends stay zero. A failed
// size assertion returns from this helper before an absent slot is indexed, but the calling test
// goes on.
void ExpectDefaultTypes(const TJwkData& m) {
  ASSERT_EQ(m.EntMjtp.size(), 12u);
  for (int i = 0; i < 10; ++i) {
    const TEntJwcMojiType& t = m.EntMjtp[i + 1];
    EXPECT_EQ(t.penNo, kJwkTypes[i][0]) << "slot " << i + 1;
    EXPECT_EQ(t.width, kJwkTypes[i][1]) << "slot " << i + 1;
    EXPECT_EQ(t.height, kJwkTypes[i][2]) << "slot " << i + 1;
    EXPECT_EQ(t.dist, kJwkTypes[i][3]) << "slot " << i + 1;
  }
  for (int s : {0, 11}) {
    const TEntJwcMojiType& t = m.EntMjtp[s];
    EXPECT_EQ(t.penNo + t.width + t.height + t.dist, 0) << "slot " << s;
  }
}

}  // namespace

TEST(JwkModel, CreateTakesTheTextTypesFromTheTypeInitialisation) {
  JwcTypeInit();
  TJwkData m;
  ExpectDefaultTypes(m);
  const TEntJwkHeader& h = m.Enthd;
  EXPECT_TRUE(h.jwID.empty() && h.comment1.empty() && h.comment2.empty() && h.para.empty());
  EXPECT_EQ(h.lineCount + h.arcCount + h.tenCount + h.mojiCount, 0);
  EXPECT_EQ(h.org_x, 0.0f);
  EXPECT_EQ(h.org_y, 0.0f);
  EXPECT_EQ(h.dispScale, 1.0f);
  EXPECT_EQ(h.strSpace, 0);
  EXPECT_EQ(h.scale, 1.0f);
  EXPECT_EQ(m.lineN + m.arcN + m.tenN + m.mojiN, 0);

  // A changed type table shows in the next DataInit: it is copied, not fixed.
  gJwcMojiTypeDef[0].width = 3.25;
  // The table counts from 0 and the slots from 1, so entry 0 lands in slot 1. Its color arrives
  // there as penNo.
  gJwcMojiTypeDef[0].color = 6;
  m.DataInit();
  EXPECT_EQ(m.EntMjtp[1].width, 32);  // 32.5 rounds to even
  EXPECT_EQ(m.EntMjtp[1].penNo, 6);
  // The table is global, so the changed entry has to be put back for the tests that run after this
  // one.
  JwcTypeInit();
}

TEST(JwkModel, BeforeTheTypeInitialisationTheTypesAreZeroUntilDefaultSet) {
  const auto saved = gJwcMojiTypeDef;
  // Clearing the table recreates the state before JwcTypeInit, even when an earlier test has
  // already filled it.
  gJwcMojiTypeDef = {};
  TJwkData m;
  ASSERT_EQ(m.EntMjtp.size(), 12u);
  for (const auto& t : m.EntMjtp) EXPECT_EQ(t.penNo + t.width + t.height + t.dist, 0);
  m.DataDefaultSet();
  ExpectDefaultTypes(m);
  EXPECT_EQ(m.Enthd.jwID, u"jw_cad(c)sym...........................");
  // 12 characters of name and 27 dots make 39.
  EXPECT_EQ(m.Enthd.jwID.size(), 39u);
  gJwcMojiTypeDef = saved;
}

TEST(JwkModel, DataFreeAlsoDropsTheTextTypes) {
  JwcTypeInit();
  TJwkData m;
  ASSERT_TRUE(m.AddEntLine(0, 0, 1, 1, 0, 0, 0, 1, 1));
  m.Enthd.comment2.assign(1, u'x');  // GCC 12 misreads the copy of a literal here (-Wrestrict)
  m.DataFree();
  EXPECT_TRUE(m.EntMjtp.empty());
  EXPECT_TRUE(m.EntLine.empty());
  EXPECT_EQ(m.lineN, 0);
  EXPECT_TRUE(m.Enthd.comment2.empty());
  // DataFree has left no slots at all, so DataInit has to rebuild the twelve of them, not just
  // refill them.
  m.DataInit();
  ExpectDefaultTypes(m);
}

TEST(JwkModel, DefaultSetKeepsEntities) {
  JwcTypeInit();
  TJwkData m;
  ASSERT_TRUE(m.AddEntTen(0, 0, 2, 0, 3, 4));
  m.AddEntPost();
  m.Enthd.scale = 4;
  m.Enthd.para = {u"x"};
  m.DataDefaultSet();
  // The entity and its header count survive, while scale and para go back to their defaults.
  EXPECT_EQ(m.tenN, 1);
  EXPECT_EQ(m.Enthd.tenCount, 1);
  EXPECT_EQ(m.EntTen[0].x, 3.0f);
  EXPECT_EQ(m.Enthd.scale, 1.0f);
  EXPECT_TRUE(m.Enthd.para.empty());
}

TEST(JwkModel, DefaultTypesDifferFromTheDrawingDefaultsInTwoSlots) {
  JwcTypeInit();
  TJwkData k;
  EXPECT_EQ(k.EntMjtp[2].dist, 5);
  EXPECT_EQ(k.EntMjtp[5].dist, 10);
}
