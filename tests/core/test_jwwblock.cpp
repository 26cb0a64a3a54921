// Block tree: placements, transforms, used-definition marks, cycles and size limits.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "core/JwwUnit.h"

namespace {

TEntJwwBlock Insert(uint32_t number, double x = 0, double y = 0, double sx = 1, double sy = 1, double rot = 0) {
  TEntJwwBlock b;
  b.nNumber = number;
  b.DPKijunTen_x = x;
  b.DPKijunTen_y = y;
  b.dBairitsuX = sx;
  b.dBairitsuY = sy;
  b.radKaitenKaku = rot;
  return b;
}

TEntJwwBlockDef Def(uint32_t number, const std::u16string& name, std::vector<TEntJwwBlock> inserts = {}) {
  TEntJwwBlockDef d;
  d.nNumber = number;
  d.strName = name;
  d.mBlockN = static_cast<int32_t>(inserts.size());
  d.mBlock = std::move(inserts);
  return d;
}

void AddTop(TJwwData& m, TEntJwwBlock b) {
  m.EntBlock.push_back(b);
  m.EntBlockN = static_cast<int32_t>(m.EntBlock.size());
}

void AddDef(TJwwData& m, TEntJwwBlockDef d) {
  m.EntBlockDef.push_back(std::move(d));
  m.EntBlockDefN = static_cast<int32_t>(m.EntBlockDef.size());
}

// Structural invariants every build must meet.
void ExpectWellFormed(const TJwwData& m) {
  ASSERT_EQ(m.EntBlockTreeN, static_cast<int32_t>(m.EntBlockTree.size()));
  ASSERT_GE(m.EntBlockTreeN, m.EntBlockN);
  int32_t lastParent = -1;
  for (int32_t i = 0; i < m.EntBlockTreeN; ++i) {
    const TEntJwwBlockTree& t = m.EntBlockTree[static_cast<size_t>(i)];
    if (i < m.EntBlockN) {
      ASSERT_EQ(t.level, 0) << i;
      ASSERT_EQ(t.parent, -1) << i;
      continue;
    }
    ASSERT_GE(t.parent, 0) << i;
    ASSERT_LT(t.parent, i) << i;
    ASSERT_EQ(t.level, m.EntBlockTree[static_cast<size_t>(t.parent)].level + 1) << i;
    ASSERT_GE(t.parent, lastParent) << "breadth-first order broken at " << i;
    lastParent = t.parent;
  }
  int32_t used = 0;
  for (const auto& d : m.EntBlockDef) {
    if (d.ref_flag) {
      EXPECT_EQ(d.ref_no, used);
      ++used;
    } else {
      EXPECT_EQ(d.ref_no, -1);
    }
  }
  EXPECT_EQ(m.EntBlockNum, used);
}

TEST(JwwBlockTree, NoInsertsMeansNothingUsed) {
  TJwwData m;
  AddDef(m, Def(1, u"A"));
  AddDef(m, Def(2, u"B", {Insert(1)}));
  m.EntBlockDef[0].ref_flag = true;
  m.EntBlockDef[0].ref_no = 5;
  m.EntBlockNum = 9;
  m.MakeBlockTree();
  EXPECT_EQ(m.EntBlockTreeN, 0);
  EXPECT_TRUE(m.EntBlockTree.empty());
  EXPECT_EQ(m.EntBlockNum, 0);
  for (const auto& d : m.EntBlockDef) {
    EXPECT_FALSE(d.ref_flag);
    EXPECT_EQ(d.ref_no, -1);
  }
}

TEST(JwwBlockTree, MissingNumberGivesChildlessNode) {
  TJwwData m;
  AddDef(m, Def(1, u"A", {Insert(1)}));
  AddTop(m, Insert(7));
  m.MakeBlockTree();
  ASSERT_EQ(m.EntBlockTreeN, 1);
  EXPECT_EQ(m.EntBlockTree[0].defno, -1);
  EXPECT_EQ(m.EntBlockTree[0].no, 7u);
  EXPECT_TRUE(m.EntBlockTree[0].name.empty());
  EXPECT_FALSE(m.EntBlockDef[0].ref_flag);
  EXPECT_EQ(m.EntBlockNum, 0);
}

TEST(JwwBlockTree, FirstOfTwoEqualNumbersWins) {
  TJwwData m;
  AddDef(m, Def(4, u"first"));
  AddDef(m, Def(4, u"second"));
  AddTop(m, Insert(4));
  m.MakeBlockTree();
  ASSERT_EQ(m.EntBlockTreeN, 1);
  EXPECT_EQ(m.EntBlockTree[0].defno, 0);
  EXPECT_EQ(m.EntBlockTree[0].name, u"first");
  EXPECT_TRUE(m.EntBlockDef[0].ref_flag);
  EXPECT_FALSE(m.EntBlockDef[1].ref_flag);
  EXPECT_EQ(m.EntBlockDef[1].ref_no, -1);
}

TEST(JwwBlockTree, UsedDefinitionsNumberedInListOrder) {
  TJwwData m;
  AddDef(m, Def(10, u"A"));
  AddDef(m, Def(20, u"B"));
  AddDef(m, Def(30, u"C"));
  AddTop(m, Insert(20));
  m.MakeBlockTree();
  EXPECT_EQ(m.EntBlockDef[0].ref_no, -1);
  EXPECT_EQ(m.EntBlockDef[1].ref_no, 0);
  EXPECT_EQ(m.EntBlockDef[2].ref_no, -1);
  EXPECT_EQ(m.EntBlockNum, 1);

  // C placed before B in the drawing: the numbering still follows the list.
  m.EntBlock.insert(m.EntBlock.begin(), Insert(30));
  m.EntBlockN = 2;
  m.MakeBlockTree();
  EXPECT_EQ(m.EntBlockDef[0].ref_no, -1);
  EXPECT_EQ(m.EntBlockDef[1].ref_no, 0);
  EXPECT_EQ(m.EntBlockDef[2].ref_no, 1);
  EXPECT_EQ(m.EntBlockNum, 2);
  ExpectWellFormed(m);
}

TEST(JwwBlockTree, ComposesTransforms) {
  TJwwData m;
  TEntJwwBlockDef outer = Def(1, u"outer", {Insert(2, 1, 1)});
  outer.att.nLayer = 5;
  outer.att.nGLayer = 3;
  AddDef(m, outer);
  AddDef(m, Def(2, u"inner"));
  TEntJwwBlock top = Insert(1, 10, 20, 2, 3);
  top.att.nLayer = 9;
  AddTop(m, top);
  m.MakeBlockTree();
  ASSERT_EQ(m.EntBlockTreeN, 2);
  const auto& n0 = m.EntBlockTree[0];
  EXPECT_EQ(n0.x, 10);
  EXPECT_EQ(n0.y, 20);
  EXPECT_EQ(n0.r1, 2);
  EXPECT_EQ(n0.r2, 0);
  EXPECT_TRUE(std::signbit(n0.r2));  // -(sin 0) * 3
  EXPECT_EQ(n0.r3, 0);
  EXPECT_EQ(n0.r4, 3);
  EXPECT_EQ(n0.att.nLayer, 9);
  const auto& n1 = m.EntBlockTree[1];
  EXPECT_EQ(n1.level, 1);
  EXPECT_EQ(n1.parent, 0);
  EXPECT_EQ(n1.x, 12);
  EXPECT_EQ(n1.y, 23);
  EXPECT_EQ(n1.r1, 2);
  EXPECT_EQ(n1.r2, 0);
  EXPECT_EQ(n1.r3, 0);
  EXPECT_EQ(n1.r4, 3);
  EXPECT_EQ(n1.name, u"inner");
  // A child shows the attribute of the definition that holds its insert.
  EXPECT_EQ(n1.att.nLayer, 5);
  EXPECT_EQ(n1.att.nGLayer, 3);
}

TEST(JwwBlockTree, RotationComposesAsMatrixProduct) {
  TJwwData m;
  const double a = 0.5;
  AddDef(m, Def(1, u"outer", {Insert(2, 3, 0, 1, 1, a)}));
  AddDef(m, Def(2, u"inner"));
  AddTop(m, Insert(1, 0, 0, 1, 1, a));
  m.MakeBlockTree();
  ASSERT_EQ(m.EntBlockTreeN, 2);
  const auto& n1 = m.EntBlockTree[1];
  EXPECT_NEAR(n1.x, 3 * std::cos(a), 1e-12);
  EXPECT_NEAR(n1.y, 3 * std::sin(a), 1e-12);
  EXPECT_NEAR(n1.r1, std::cos(2 * a), 1e-12);
  EXPECT_NEAR(n1.r2, -std::sin(2 * a), 1e-12);
  EXPECT_NEAR(n1.r3, std::sin(2 * a), 1e-12);
  EXPECT_NEAR(n1.r4, std::cos(2 * a), 1e-12);
}

TEST(JwwBlockTree, BreadthFirstOrder) {
  // Top: X, Y. X holds P, Q; Y holds R; P holds R.
  TJwwData m;
  AddDef(m, Def(1, u"X", {Insert(3), Insert(4)}));
  AddDef(m, Def(2, u"Y", {Insert(5)}));
  AddDef(m, Def(3, u"P", {Insert(5)}));
  AddDef(m, Def(4, u"Q"));
  AddDef(m, Def(5, u"R"));
  AddTop(m, Insert(1));
  AddTop(m, Insert(2));
  m.MakeBlockTree();
  ExpectWellFormed(m);
  std::vector<std::u16string> names;
  std::vector<int32_t> parents;
  for (const auto& t : m.EntBlockTree) {
    names.push_back(t.name);
    parents.push_back(t.parent);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"X", u"Y", u"P", u"Q", u"R", u"R"}));
  EXPECT_EQ(parents, (std::vector<int32_t>{-1, -1, 0, 0, 1, 2}));
  EXPECT_EQ(m.EntBlockTree[5].level, 2);
}

TEST(JwwBlockTree, InsertWithDeletedSlotStillGetsNode) {
  TJwwData m;
  AddDef(m, Def(1, u"A"));
  AddTop(m, Insert(1));
  m.EntNo = {{kJwwEntDeleted, 0}};
  m.Enthd.n1 = 1;
  m.MakeBlockTree();
  EXPECT_EQ(m.EntBlockTreeN, 1);
  EXPECT_TRUE(m.EntBlockDef[0].ref_flag);
}

TEST(JwwBlockTree, RebuildIsIdentical) {
  TJwwData m;
  AddDef(m, Def(1, u"X", {Insert(2, 1, 2, 2, 2, 0.3), Insert(2, -1, 0)}));
  AddDef(m, Def(2, u"Y"));
  AddTop(m, Insert(1, 5, 5, 1, 1, 1.0));
  m.MakeBlockTree();
  auto first = m.EntBlockTree;
  m.MakeBlockTree();
  ASSERT_EQ(first.size(), m.EntBlockTree.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].x, m.EntBlockTree[i].x);
    EXPECT_EQ(first[i].r2, m.EntBlockTree[i].r2);
    EXPECT_EQ(first[i].parent, m.EntBlockTree[i].parent);
    EXPECT_EQ(first[i].name, m.EntBlockTree[i].name);
  }
  EXPECT_EQ(m.EntBlockNum, 2);
}

TEST(JwwBlockTree, SelfInsertStops) {
  TJwwData m;
  AddDef(m, Def(1, u"A", {Insert(1)}));
  AddTop(m, Insert(1));
  m.MakeBlockTree();
  ExpectWellFormed(m);
  // The repeat stays as a childless node.
  ASSERT_EQ(m.EntBlockTreeN, 2);
  EXPECT_EQ(m.EntBlockTree[1].defno, 0);
  EXPECT_EQ(m.EntBlockNum, 1);
}

TEST(JwwBlockTree, MutualCycleStops) {
  TJwwData m;
  AddDef(m, Def(1, u"A", {Insert(2)}));
  AddDef(m, Def(2, u"B", {Insert(1), Insert(3)}));
  AddDef(m, Def(3, u"C"));
  AddTop(m, Insert(1));
  AddTop(m, Insert(2));
  m.MakeBlockTree();
  ExpectWellFormed(m);
  // Top A: A > B > (A repeat, C). Top B: B > (A > B repeat, C).
  EXPECT_EQ(m.EntBlockTreeN, 2 + 1 + 2 + 1 + 1 + 1);
  EXPECT_EQ(m.EntBlockNum, 3);
}

TEST(JwwBlockTree, DeepChainFinishesFast) {
  TJwwData m;
  const int depth = 20000;
  for (int i = 0; i < depth; ++i) {
    std::vector<TEntJwwBlock> ins;
    if (i + 1 < depth) ins.push_back(Insert(static_cast<uint32_t>(i + 2), 1, 0));
    AddDef(m, Def(static_cast<uint32_t>(i + 1), u"D", ins));
  }
  AddTop(m, Insert(1));
  auto t0 = std::chrono::steady_clock::now();
  m.MakeBlockTree();
  auto secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(secs, 5.0);
  ASSERT_EQ(m.EntBlockTreeN, depth);
  EXPECT_EQ(m.EntBlockTree.back().level, depth - 1);
  EXPECT_EQ(m.EntBlockTree.back().x, depth - 1);
  EXPECT_EQ(m.EntBlockNum, depth);
  ExpectWellFormed(m);
}

TEST(JwwBlockTree, ExplosionIsCappedWithoutLosingDefinitions) {
  // R holds E1 then Y; Ei holds E(i+1) twice (2^40 placements); Y holds Z.
  // The tree stops at its node limit; Y and Z must still count as used.
  TJwwData m;
  const int levels = 40;
  AddDef(m, Def(1000, u"R", {Insert(1), Insert(2000)}));
  for (int i = 1; i <= levels; ++i) {
    std::vector<TEntJwwBlock> ins;
    if (i < levels) ins = {Insert(static_cast<uint32_t>(i + 1)), Insert(static_cast<uint32_t>(i + 1))};
    AddDef(m, Def(static_cast<uint32_t>(i), u"E", ins));
  }
  AddDef(m, Def(2000, u"Y", {Insert(3000)}));
  AddDef(m, Def(3000, u"Z"));
  AddDef(m, Def(4000, u"unused"));
  AddTop(m, Insert(1000));
  auto t0 = std::chrono::steady_clock::now();
  m.MakeBlockTree();
  auto secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(secs, 30.0);
  EXPECT_LE(m.EntBlockTreeN, kJwwBlockTreeMaxNodes);
  ExpectWellFormed(m);
  for (const auto& d : m.EntBlockDef) EXPECT_EQ(d.ref_flag, d.strName != u"unused") << std::string(d.strName.begin(), d.strName.end());
  EXPECT_EQ(m.EntBlockNum, levels + 3);
  EXPECT_EQ(m.EntBlockDef.back().ref_no, -1);
}

TEST(JwwBlockTree, ManyTopLevelInsertsAreAllKept) {
  TJwwData m;
  AddDef(m, Def(1, u"A"));
  for (int i = 0; i < 1000; ++i) AddTop(m, Insert(1, i, 0));
  m.MakeBlockTree();
  EXPECT_EQ(m.EntBlockTreeN, 1000);
  EXPECT_EQ(m.EntBlockTree[999].x, 999);
}

TEST(JwwBlockTree, CountsBeyondArraysAreNotTrusted) {
  TJwwData m;
  AddDef(m, Def(1, u"A", {Insert(1)}));
  m.EntBlockDef[0].mBlockN = 50;  // more than the array holds
  AddTop(m, Insert(1));
  m.EntBlockN = 3;
  m.EntBlockDefN = 4;
  m.MakeBlockTree();
  EXPECT_EQ(m.EntBlockTreeN, 2);
}

}  // namespace
