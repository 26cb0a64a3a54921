// Block tree: placements, transforms, used-definition marks, cycles and size limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "bench/BenchDrawings.h"
#include "core/JwwUnit.h"
#include "tests/AllocMeter.h"
#include "tests/pins/PinTable.h"

namespace {

// The number is matched against a definition's nNumber and is not a position in the list. The
// defaults give the identity placement, so a test needs to spell out only what it moves, scales or
// turns.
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
  // The count has to be taken before the move in the next line, which leaves inserts without its
  // elements.
  d.mBlockN = static_cast<int32_t>(inserts.size());
  d.mBlock = std::move(inserts);
  return d;
}

// The drawing keeps a count beside each array. Setting it from the array after each push keeps the
// two equal; tests that want them to differ overwrite the count afterwards.
void AddTop(TJwwData& m, TEntJwwBlock b) {
  m.EntBlock.push_back(b);
  m.EntBlockN = static_cast<int32_t>(m.EntBlock.size());
}

void AddDef(TJwwData& m, TEntJwwBlockDef d) {
  m.EntBlockDef.push_back(std::move(d));
  m.EntBlockDefN = static_cast<int32_t>(m.EntBlockDef.size());
}

// A node's name: its definition's.
std::u16string NodeName(const TJwwData& m, const TEntJwwBlockTree& t) {
  // defno is a position in the definition list, or -1 when the insert's number matched no
  // definition. Such a node has an empty name.
  return t.defno >= 0 ? m.EntBlockDef[static_cast<size_t>(t.defno)].strName : std::u16string();
}

// Structural invariants every build must meet.
void ExpectWellFormed(const TJwwData& m) {
  // A failed ASSERT leaves only this helper, so the calling test goes on with its own checks.
  ASSERT_EQ(m.EntBlockTreeN, static_cast<int32_t>(m.EntBlockTree.size()));
  ASSERT_GE(m.EntBlockTreeN, m.EntBlockN);
  int32_t lastParent = -1;
  for (int32_t i = 0; i < m.EntBlockTreeN; ++i) {
    const TEntJwwBlockTree& t = m.EntBlockTree[static_cast<size_t>(i)];
    // The drawing's own inserts come first, one node each, and are the roots. Everything after
    // them must have a parent.
    if (i < m.EntBlockN) {
      ASSERT_EQ(t.level, 0) << i;
      ASSERT_EQ(t.parent, -1) << i;
      continue;
    }
    // A parent always stands before its children, so one forward pass over the array can rely on
    // the parent being complete.
    ASSERT_GE(t.parent, 0) << i;
    ASSERT_LT(t.parent, i) << i;
    ASSERT_EQ(t.level, m.EntBlockTree[static_cast<size_t>(t.parent)].level + 1) << i;
    // Parents that never step back mean that the children of one node lie together and that levels
    // follow one another.
    ASSERT_GE(t.parent, lastParent) << "breadth-first order broken at " << i;
    lastParent = t.parent;
  }
  // Used definitions are numbered 0, 1, 2 and so on in list order, with no gaps; unused ones hold
  // -1.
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
  // Marks and a count left over from an earlier build. They must be cleared even though there is
  // no tree to make. B places A, but nothing places B, so neither counts as used.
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
  // No definition has number 7. The insert still gets its node and keeps the number, but has no
  // children and marks nothing as used.
  AddTop(m, Insert(7));
  m.MakeBlockTree();
  ASSERT_EQ(m.EntBlockTreeN, 1);
  EXPECT_EQ(m.EntBlockTree[0].defno, -1);
  EXPECT_EQ(m.EntBlockTree[0].no, 7u);
  EXPECT_TRUE(NodeName(m, m.EntBlockTree[0]).empty());
  EXPECT_FALSE(m.EntBlockDef[0].ref_flag);
  EXPECT_EQ(m.EntBlockNum, 0);
}

// The lookup stops at the first definition with a number, so a later one with the same number
// can't be reached and stays unmarked.
TEST(JwwBlockTree, FirstOfTwoEqualNumbersWins) {
  TJwwData m;
  AddDef(m, Def(4, u"first"));
  AddDef(m, Def(4, u"second"));
  AddTop(m, Insert(4));
  m.MakeBlockTree();
  ASSERT_EQ(m.EntBlockTreeN, 1);
  EXPECT_EQ(m.EntBlockTree[0].defno, 0);
  EXPECT_EQ(NodeName(m, m.EntBlockTree[0]), u"first");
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
  // The insert above went straight into the array, so the count must be raised by hand.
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
  // Zero and negative zero compare equal, so the sign needs a check of its own. It matters because
  // TreeDigest hashes the bytes of these values, where the two differ.
  EXPECT_TRUE(std::signbit(n0.r2));  // -(sin 0) * 3
  EXPECT_EQ(n0.r3, 0);
  EXPECT_EQ(n0.r4, 3);
  EXPECT_EQ(n0.att.nLayer, 9);
  const auto& n1 = m.EntBlockTree[1];
  EXPECT_EQ(n1.level, 1);
  EXPECT_EQ(n1.parent, 0);
  // The child's base point goes through the parent's matrix before the parent's position is added:
  // 10 + 2 * 1 = 12 and 20 + 3 * 1 = 23.
  EXPECT_EQ(n1.x, 12);
  EXPECT_EQ(n1.y, 23);
  EXPECT_EQ(n1.r1, 2);
  EXPECT_EQ(n1.r2, 0);
  EXPECT_EQ(n1.r3, 0);
  EXPECT_EQ(n1.r4, 3);
  EXPECT_EQ(NodeName(m, n1), u"inner");
  // A child shows the attribute of the definition that holds its insert.
  EXPECT_EQ(n1.att.nLayer, 5);
  // The layer is 5 from the outer definition, not 9 from the top insert and not that of the
  // child's own insert.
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
  // Only the parent's rotation moves the child's base point; the child's own angle turns just what
  // it contains. The matrix holds both, so it shows the angle 2a = 1.0. The comparison allows a
  // small error because a product of sines and cosines rounds differently from one call with the
  // doubled angle.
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
    names.push_back(NodeName(m, t));
    parents.push_back(t.parent);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"X", u"Y", u"P", u"Q", u"R", u"R"}));
  // R appears twice because each placement has its own node. The one at index 4 belongs to Y (1)
  // and the one at index 5 to P (2), a level deeper.
  EXPECT_EQ(parents, (std::vector<int32_t>{-1, -1, 0, 0, 1, 2}));
  EXPECT_EQ(m.EntBlockTree[5].level, 2);
}

TEST(JwwBlockTree, InsertWithDeletedSlotStillGetsNode) {
  TJwwData m;
  AddDef(m, Def(1, u"A"));
  AddTop(m, Insert(1));
  // The drawing's entity list marks the insert's slot as deleted. The tree is made from the insert
  // array and does not look at that mark.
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
  // The second build must start from nothing. Leftover nodes or marks would change the size or the
  // count of used definitions.
  m.MakeBlockTree();
  ASSERT_EQ(first.size(), m.EntBlockTree.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].x, m.EntBlockTree[i].x);
    EXPECT_EQ(first[i].r2, m.EntBlockTree[i].r2);
    EXPECT_EQ(first[i].parent, m.EntBlockTree[i].parent);
    EXPECT_EQ(first[i].defno, m.EntBlockTree[i].defno);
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
  // The repeat still knows its definition; it is only not opened again. The definition is counted
  // once.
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
  // A definition is stopped only when it is already open on the path from the root, so A may
  // appear again under the top B. Each top insert gives four nodes, eight together.
  EXPECT_EQ(m.EntBlockNum, 3);
}

TEST(JwwBlockTree, DeepChainTakesLinearWork) {
  TJwwData m;
  const int depth = 20000;
  for (int i = 0; i < depth; ++i) {
    std::vector<TEntJwwBlock> ins;
    if (i + 1 < depth) ins.push_back(Insert(static_cast<uint32_t>(i + 2), 1, 0));
    AddDef(m, Def(static_cast<uint32_t>(i + 1), u"D", ins));
  }
  AddTop(m, Insert(1));
  // The step counter runs on across builds, so only the difference belongs to this one. Looking
  // for cycles by climbing from each node to the root would take about 20000 * 20000 / 2 = 200
  // million steps, against the 160000 allowed below.
  const uint64_t work0 = JwwBlockTreeWork();
  m.MakeBlockTree();
  // Linear in the chain: no walk back over the ancestors of every node.
  EXPECT_LE(JwwBlockTreeWork() - work0, 8u * depth);
  ASSERT_EQ(m.EntBlockTreeN, depth);
  EXPECT_EQ(m.EntBlockTree.back().level, depth - 1);
  // Each of the 19999 nested inserts moves by 1 in x, and the top one sits at 0.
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
    // Two inserts of the next definition double the nodes at each level, so the limit is reached
    // long before the last E. The marks therefore can't come from the nodes alone.
    if (i < levels) ins = {Insert(static_cast<uint32_t>(i + 1)), Insert(static_cast<uint32_t>(i + 1))};
    AddDef(m, Def(static_cast<uint32_t>(i), u"E", ins));
  }
  AddDef(m, Def(2000, u"Y", {Insert(3000)}));
  AddDef(m, Def(3000, u"Z"));
  AddDef(m, Def(4000, u"unused"));
  AddTop(m, Insert(1000));
  const uint64_t work0 = JwwBlockTreeWork();
  m.MakeBlockTree();
  EXPECT_EQ(m.EntBlockTreeN, kJwwBlockTreeMaxNodes);
  // Bounded by the limit, not by the 2^40 placements.
  EXPECT_LE(JwwBlockTreeWork() - work0, 8u * kJwwBlockTreeMaxNodes);
  ExpectWellFormed(m);
  for (const auto& d : m.EntBlockDef) EXPECT_EQ(d.ref_flag, d.strName != u"unused") << std::string(d.strName.begin(), d.strName.end());
  // The 40 E definitions plus R, Y and Z.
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
  // The three counts claim more than their arrays hold. Only the real elements may be visited: the
  // top insert and the self-insert inside A, two nodes.
  m.EntBlockDef[0].mBlockN = 50;  // more than the array holds
  AddTop(m, Insert(1));
  m.EntBlockN = 3;
  m.EntBlockDefN = 4;
  m.MakeBlockTree();
  EXPECT_EQ(m.EntBlockTreeN, 2);
}

// ---- The whole tree pinned: every node's fields in order, and the marks ----

class Digest {
 public:
  template <class T>
  void Add(const T& v) {
    // Hashes the raw bytes of a value, so T must be a plain type without padding, whose content
    // would be undefined. That is why TreeDigest adds the attributes field by field and not as a
    // whole struct.
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    for (unsigned char c : b) h_ = (h_ ^ c) * 1099511628211ull;
  }
  void Add(const std::u16string& s) {
    // With the length in front, two neighbouring strings can't shift characters between them and
    // still give the same digest.
    Add(s.size());
    for (char16_t c : s) Add(c);
  }
  uint64_t value() const { return h_; }

 private:
  // Each byte is mixed in and then multiplied, so order counts. Another start value, or other
  // calls to Add, changes every pinned digest.
  uint64_t h_ = 14695981039346656037ull;
};

// The tree as its readers see it: a node's name is its definition's.
uint64_t TreeDigest(const TJwwData& m) {
  Digest d;
  d.Add(m.EntBlockTreeN);
  d.Add(m.EntBlockTree.size());
  for (const TEntJwwBlockTree& t : m.EntBlockTree) {
    d.Add(t.att.lGroup);
    d.Add(t.att.nPenStyle);
    d.Add(t.att.nPenColor);
    d.Add(t.att.nPenWidth);
    d.Add(t.att.nLayer);
    d.Add(t.att.nGLayer);
    d.Add(t.att.sFlg);
    d.Add(t.level);
    d.Add(t.parent);
    d.Add(t.no);
    d.Add(t.defno);
    d.Add(NodeName(m, t));
    for (double v : {t.x, t.y, t.r1, t.r2, t.r3, t.r4}) d.Add(v);
  }
  d.Add(m.EntBlockNum);
  for (const TEntJwwBlockDef& def : m.EntBlockDef) {
    d.Add(def.ref_flag);
    d.Add(def.ref_no);
  }
  return d.value();
}

// Spreads k over all the fields within small ranges, so a mixed-up attribute shows. For k = 20:
// group 141, style and colour 3, width 2, layer 4, group layer 1, flag 0.
TEntJwwAttr NodeAtt(uint32_t k) {
  TEntJwwAttr a;
  a.lGroup = k * 7 + 1;
  a.nPenStyle = static_cast<uint8_t>(k % 9 + 1);
  a.nPenColor = static_cast<uint16_t>(k % 9 + 1);
  a.nPenWidth = static_cast<uint16_t>(k % 3);
  a.nLayer = static_cast<uint16_t>(k % 16);
  a.nGLayer = static_cast<uint16_t>(k / 16 % 16);
  a.sFlg = static_cast<uint16_t>(k % 5);
  return a;
}

// Random nesting: numbers that miss, repeat or place their own definition,
// mirrors, scales and rotations. Values come from the generator's raw
// output, the same with every standard library.
void RandomTree(TJwwData& m, uint32_t seed, int defs, int maxInserts, int tops) {
  // The standard fixes the sequence of this generator for a given seed but not the results of its
  // distributions, so the helpers below reduce the raw numbers themselves.
  std::mt19937 rng(seed);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  // Gives -15.625 to 15.625 in steps of 1/64, which a double holds exactly.
  auto value = [&] { return static_cast<double>(static_cast<int32_t>(pick(2001)) - 1000) / 64; };
  auto insert = [&] {
    // Numbers run from 1 to defs + 3, so the last three never match a definition. With 12
    // definitions, 13 to 15 always miss.
    TEntJwwBlock b = Insert(pick(static_cast<uint32_t>(defs) + 3) + 1, value(), value(), value() / 8, value() / 8,
                            value());
    b.att = NodeAtt(pick(1000));
    return b;
  };
  for (int i = 0; i < defs; ++i) {
    std::vector<TEntJwwBlock> ins;
    const uint32_t n = pick(static_cast<uint32_t>(maxInserts) + 1);
    for (uint32_t l = 0; l < n; ++l) ins.push_back(insert());
    // Every fifth definition repeats the number of the one before.
    const uint32_t no = static_cast<uint32_t>(i % 5 == 4 ? i : i + 1);
    // For i = 4 the number is 4, the same as for i = 3, so this definition is hidden by the
    // earlier one and number 5 does not exist.
    TEntJwwBlockDef d = Def(no, u"D" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)), std::move(ins));
    d.att = NodeAtt(static_cast<uint32_t>(i) + 500);
    AddDef(m, std::move(d));
  }
  for (int j = 0; j < tops; ++j) AddTop(m, insert());
}

struct PinnedTree {
  const char* name;
  std::function<void(TJwwData&)> build;
  int32_t nodes;
};

// Builders, not finished drawings, so that the large cases are made one at a time and each test
// starts from a fresh one.
std::vector<PinnedTree> PinnedCases() {
  return {
      {"nested, filled to the limit", [](TJwwData& m) { benchdraw::Nested(m, 3, 100, 100); }, 1000000},
      {"nested, small", [](TJwwData& m) { benchdraw::Nested(m, 2, 7, 3); }, 57},
      {"plan", [](TJwwData& m) { benchdraw::Plan(m, 20); }, 140},
      {"explosion from three inserts, cut at the limit",
       [](TJwwData& m) {
         AddDef(m, Def(1000, u"R", {Insert(1, 1, 2), Insert(2000, -3, 4, 2, 1, 0.25)}));
         for (uint32_t i = 1; i <= 30; ++i) {
           std::vector<TEntJwwBlock> ins;
           // Each level doubles the E nodes, up to 2^29 at the bottom, with a mirror, scales and
           // turns on the way. Insert 77 has no definition and adds childless nodes in between.
           if (i < 30) ins = {Insert(i + 1, 0.5, 0, 1, -1, 0.1), Insert(i + 1, 0, 0.5, 0.5, 0.5, -0.2), Insert(77)};
           AddDef(m, Def(i, u"E", ins));
         }
         AddDef(m, Def(2000, u"Y", {Insert(3000)}));
         AddDef(m, Def(3000, u"Z"));
         AddTop(m, Insert(1000, 5, 5, 1, 1, 0.5));
         AddTop(m, Insert(2000, 1, 1));
         AddTop(m, Insert(1000, -5, 5, 3, 3, 1.5));
       },
       1000000},
      {"cycles, missing numbers and short arrays",
       [](TJwwData& m) {
         AddDef(m, Def(1, u"A", {Insert(2, 1, 0, 2, 2, 0.3), Insert(1, 0, 1), Insert(9)}));
         AddDef(m, Def(2, u"B", {Insert(1, 2, 2, -1, 1, 1.0), Insert(3, 0, 0, 1, 1, 2.0), Insert(2)}));
         AddDef(m, Def(3, u"C", {Insert(3), Insert(1, 4, 4)}));
         // Shares number 2 with B and comes later, so no insert ever reaches it.
         AddDef(m, Def(2, u"B2", {Insert(1)}));
         m.EntBlockDef[2].mBlockN = 7;  // more than the array holds
         m.EntBlockDef[0].att = NodeAtt(3);
         m.EntBlockDef[1].att = NodeAtt(4);
         AddTop(m, Insert(3, 1, 1));
         AddTop(m, Insert(9));
         AddTop(m, Insert(2, -1, -1, 1, 2, 0.7));
         AddTop(m, Insert(1));
       },
       31},
      {"random, small", [](TJwwData& m) { RandomTree(m, 7, 12, 2, 6); }, 31},
      {"random, cut at the limit", [](TJwwData& m) { RandomTree(m, 11, 60, 8, 25); }, 1000000},
      {"one definition of nearly as many inserts as the limit",
       [](TJwwData& m) {
         std::vector<TEntJwwBlock> wide;
         // Ten fewer than the limit. The two top inserts and the children of the first make 999992
         // nodes, so the second can place only eight of its own and the cut falls inside one list
         // of inserts.
         for (int l = 0; l < kJwwBlockTreeMaxNodes - 10; ++l) wide.push_back(Insert(2, l % 1000, l / 1000, 1, 1, l * 0.001));
         AddDef(m, Def(1, u"wide", std::move(wide)));
         AddDef(m, Def(2, u"B", {Insert(3, 1, 0), Insert(3, 0, 1), Insert(3, 1, 1)}));
         AddDef(m, Def(3, u"C"));
         AddTop(m, Insert(1, 0, 0, 2, 2, 0.5));
         AddTop(m, Insert(1, 9, 9));
       },
       1000000},
      {"more inserts in the drawing than the limit",
       [](TJwwData& m) {
         AddDef(m, Def(1, u"A", {Insert(2)}));
         AddDef(m, Def(2, u"B"));
         // The drawing's own inserts are all kept, even past the limit. They leave no room for
         // children, so the tree has exactly these 1000002 nodes.
         for (int j = 0; j < kJwwBlockTreeMaxNodes + 2; ++j) AddTop(m, Insert(1, j, 0));
       },
       1000002},
  };
}

// The included lines are the table's initialiser. They hold for the exact order of fields in
// TreeDigest and for the cases as built above.
const pins::Table kTreePins = {
#include "tests/pins/tree_pins.inc"
};

TEST(JwwBlockTree, ContentsArePinned) {
  pins::Checker pins(kTreePins, "tree_pins.inc");
  for (const PinnedTree& c : PinnedCases()) {
    TJwwData m;
    c.build(m);
    m.MakeBlockTree();
    // Structure and node count are checked before the digest, because a digest that differs says
    // only that something changed, not what.
    ExpectWellFormed(m);
    EXPECT_EQ(m.EntBlockTreeN, c.nodes) << c.name;
    pins.Check(c.name, TreeDigest(m));
  }
}

// The walk's steps, the memory it holds at once and its allocations follow
// the input and the tree it makes: the tree is written where it stays, with
// no copy of it and nothing per node besides.
TEST(JwwBlockTree, WorkAndMemoryFollowTheTree) {
  for (const PinnedTree& c : PinnedCases()) {
    TJwwData m;
    c.build(m);
    // Swapping with an empty vector gives back the memory, which clear would keep. The measured
    // build then has to allocate the tree in full.
    std::vector<TEntJwwBlockTree>().swap(m.EntBlockTree);
    size_t inserts = 0;
    // Counts what the arrays really hold, since one case gives a definition a larger mBlockN.
    for (const TEntJwwBlockDef& d : m.EntBlockDef) inserts += d.mBlock.size();
    const size_t input = m.EntBlock.size() + m.EntBlockDef.size() + inserts;
    const uint64_t work0 = JwwBlockTreeWork();
    const qmtest::Measure took = qmtest::Measured([&] {
      m.MakeBlockTree();
      return true;
    });
    const size_t peak = took.peak;
    const uint64_t work = JwwBlockTreeWork() - work0;
    const size_t nodes = m.EntBlockTree.size();
    // No spare room after the build, so the array was sized to the tree and not left at a larger
    // size by growing.
    EXPECT_EQ(m.EntBlockTree.capacity(), nodes) << c.name;
    EXPECT_LE(work, 8 * (nodes + input)) << c.name;
    // A little memory per input item is allowed besides the tree. The explosion case has 3 top
    // inserts, 33 definitions and 90 inserts inside them, 126 items, so it may hold 48 * 126 +
    // 65536 = 71584 bytes beyond its million nodes. A second copy of the tree would break this at
    // once.
    EXPECT_LE(peak, nodes * sizeof(TEntJwwBlockTree) + 48 * input + 65536) << c.name;
    // Allocations follow the definitions, not the nodes: a node, visited or
    // kept, asks for none of its own, whatever the step counter says.
    EXPECT_LE(took.takes, 8 * m.EntBlockDef.size() + 64) << c.name;
    // So does the walk that keeps no tree.
    const qmtest::Measure walked = qmtest::Measured([&] {
      // The callback does nothing, so the allocations counted are those of the walk itself.
      m.ForEachTreePlacement([](int32_t, double, double, double, double, double, double) {});
      return true;
    });
    // For the explosion case the bound is 8 * 33 + 64 = 328 allocations, so even one for each
    // thousand nodes would fail.
    EXPECT_LE(walked.takes, 8 * m.EntBlockDef.size() + 64) << c.name;
  }
}

}  // namespace
