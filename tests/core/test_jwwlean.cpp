// The lean read and copy against the whole read and write: the same bytes
// for every source, version and string form, with and without deleted
// slots; bit-for-bit the same extents on random drawings; the same answer on
// damaged files; and a model that no longer matches its file is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>

#include "bench/BenchDrawings.h"
#include "core/JwwLean.h"
#include "core/UnitVal.h"
#include "test_jwwwrite_util.h"
#include "tests/worker/DrawingBuilder.h"

using namespace jwwtest;
namespace fs = std::filesystem;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEntJwwEnko Arc(double x, double y, double r, double flat, double tilt, double a0, double span, bool full) {
  TEntJwwEnko e;
  e.att = Att(2, 3);
  e.start_x = x;
  e.start_y = y;
  e.dHankei = r;
  e.dHenpeiRitsu = flat;
  e.radKatamukiKaku = tilt;
  e.radKaishiKaku = a0;
  e.radEnkoKaku = span;
  e.bZenEnFlg = full ? 1 : 0;
  return e;
}

TEntJwwTen Point(double x, double y, bool symbol) {
  TEntJwwTen p;
  p.att = Att(symbol ? 100 : 1);
  p.start_x = x;
  p.start_y = y;
  p.nCode = symbol ? 3 : 0;
  p.dBairitsu = 1;
  return p;
}

TEntJwwSunpo Dim(double x, double y, bool sxf, const std::u16string& text) {
  TEntJwwSunpo d;
  d.att = Att(1, 2);
  d.Sen = Line(x, y, x + 40, y);
  d.Moji = Moji(text, x + 20, y + 1, x + 24, y + 1);
  d.bSxfMode = sxf ? 1 : 0;
  if (sxf) {
    d.Ho1 = Line(x, y - 5, x, y);
    d.Ho2 = Line(x + 40, y - 5, x + 40, y);
    d.Te1 = Point(x, y, false);
    d.Te2 = Point(x + 40, y, false);
    d.Kt1 = Point(x, y - 5, true);
    d.Kt2 = Point(x + 40, y - 5, true);
  }
  return d;
}

TEntJwwSolid Solid(double x, double y, int style) {
  TEntJwwSolid s;
  s.att = Att(static_cast<uint8_t>(style), 10);
  s.Color = 0x123456;
  s.start_x = x;
  s.start_y = y;
  if (style <= 100) {
    s.end_x = x + 3;
    s.end_y = y;
    s.DPoint2_x = x + 3;
    s.DPoint2_y = y + 2;
    s.DPoint3_x = x;
    s.DPoint3_y = y + 2;
  } else {
    s.end_x = 4;  // radius, flatness, tilt, start, span, kind
    s.end_y = 0.5;
    s.DPoint2_x = 0.3;
    s.DPoint2_y = 0.2;
    s.DPoint3_x = 2;
    s.DPoint3_y = style == 101 ? -1 : 100;
  }
  return s;
}

// Every kind in a random order, with coordinates past the clamp, past the
// accepted range and not numbers; texts of zero length among them, image
// texts, SXF dimensions, solid arcs, and inserts of nested definitions.
void RandomDrawing(TJwwData& m, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  NewDrawing(m, seed % 3 == 0 ? 600 : 700);
  const double far[] = {1, 50, 1e7, 3e8, 7e11, kNaN, kInf};
  auto c = [&] { return u(rng) * far[rng() % (seed % 2 ? 7 : 3)]; };
  for (int d = 0; d < 3; ++d) {
    TEntJwwBlockDef& D = AddDef(m, static_cast<uint32_t>(10 + d), u"def" + qm::IntStr(d));
    Add(D.List(), Line(c(), c(), c(), c()));
    Add(D.List(), Arc(c(), c(), 5 * u(rng), 1, u(rng), 0, 6, rng() % 2));
    Add(D.List(), Moji(u"zero in block", 3, 3, 3, 3));
    if (d > 0) Add(D.List(), Insert(static_cast<uint32_t>(9 + d), c(), c()));
  }
  const int n = 20 + static_cast<int>(rng() % 200);
  for (int i = 0; i < n; ++i) {
    switch (rng() % 10) {
      case 0: Add(m.MainList(), Line(c(), c(), c(), c())); break;
      case 1:
      case 2: {
        const double r = far[rng() % 4] * u(rng);
        Add(m.MainList(), Arc(c(), c(), r, rng() % 3 ? 1 : 0.4, 3 * u(rng), 3 * u(rng), 6 * u(rng), rng() % 4 == 0));
        break;
      }
      case 3: Add(m.MainList(), Point(c(), c(), rng() % 2)); break;
      case 4: {
        const double x = c(), y = c();
        const bool zero = rng() % 3 == 0;
        Add(m.MainList(), Moji(zero ? u"zero" : u"text " + qm::IntStr(i), x, y, zero ? x : x + 5, y));
        break;
      }
      case 5: Add(m.MainList(), Moji(u"^@BMpic.png,40,30", c(), c(), c(), c())); break;
      case 6: Add(m.MainList(), Dim(c(), c(), rng() % 2, u"40")); break;
      case 7: {
        const int styles[] = {1, 100, 101, 111};
        Add(m.MainList(), Solid(c(), c(), styles[rng() % 4]));
        break;
      }
      default: {
        TEntJwwBlock b = Insert(static_cast<uint32_t>(10 + rng() % 4), c(), c());
        b.radKaitenKaku = u(rng);
        Add(m.MainList(), b);
        break;
      }
    }
  }
}

using Maker = std::function<void(TJwwData&)>;

struct Source {
  const char* name;
  Maker make;  // empty: the fixture drawing of that name
};

const std::vector<Source>& Sources() {
  static const std::vector<Source> s = {
      {"plan", [](TJwwData& d) { benchdraw::Plan(d, 12); }},
      {"large", [](TJwwData& d) { benchdraw::Large(d, 2000); }},
      {"nested", [](TJwwData& d) { benchdraw::Nested(d, 3, 4, 10); }},
      {"mixed", [](TJwwData& d) { wt::BuildMixedDrawing(d, 700); }},
      {"mixed-351", [](TJwwData& d) { wt::BuildMixedDrawing(d, 351); }},
      {"random-1", [](TJwwData& d) { RandomDrawing(d, 1); }},
      {"random-2", [](TJwwData& d) { RandomDrawing(d, 2); }},
      {"random-3", [](TJwwData& d) { RandomDrawing(d, 3); }},
      {"real-v600-a.jww", {}},
      {"real-v600-b.jww", {}},
      {"real-v700-blocks.jww", {}},
      {"real-v700-copy-block.jww", {}},
  };
  return s;
}

// The source as a file in dir; its own version.
std::string SourceFile(const Source& s, const TempDir& dir) {
  if (!s.make) return std::string(QM_FIXTURE_DIR) + "/jww/" + s.name;
  TJwwData m;
  s.make(m);
  const std::string path = dir.file(std::string(s.name) + ".jww");
  EXPECT_TRUE(m.FileOut(qm::FromNative(path), m.Enthd.jwVer)) << s.name;
  return path;
}

// Zero-length texts out, as the conversion does; `lines` also every other
// line and dimension of the drawing's own list.
void DeleteSlots(TJwwData& m, bool lines) {
  auto clean = [](TJwwEntListRef l) {
    for (int32_t i = 0; i < l.NoN && static_cast<size_t>(i) < l.No.size(); ++i) {
      TEntJwwNo& s = l.No[static_cast<size_t>(i)];
      if (s.EntType != kJwwEntMoji || s.EntNo < 0 || s.EntNo >= l.MojiN) continue;
      const TEntJwwMoji& t = l.Moji[static_cast<size_t>(s.EntNo)];
      if (qm::SamePointE12(t.start_x, t.start_y, t.end_x, t.end_y)) s.EntType = kJwwEntDeleted;
    }
  };
  clean(m.MainList());
  for (int32_t k = 0; k < m.EntBlockDefN; ++k) clean(m.EntBlockDef[static_cast<size_t>(k)].List());
  if (!lines) return;
  int turn = 0;
  for (int32_t i = 0; i < m.Enthd.n1; ++i) {
    int32_t& kind = m.EntNo[static_cast<size_t>(i)].EntType;
    if ((kind == 1 || kind == 5) && turn++ % 2 == 0) kind = 0;
  }
}

// Pieces of one object, of a few, and of the default size.
constexpr uint32_t kPieces[] = {1, 7, 8192};

class JwwLean : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(JwwLean, CopiesAreTheBytesOfTheWholeModel) {
  int compared = 0;
  for (const Source& s : Sources()) {
    const std::string file = SourceFile(s, dir);
    if (!fs::exists(file)) {
      ADD_FAILURE() << "missing fixture " << file;
      continue;
    }
    for (int del = 0; del < 3; ++del) {
      TJwwData whole, lean;
      qm::JwwLeanCopy copy(kPieces[del]);
      ASSERT_TRUE(whole.FileIn(qm::FromNative(file))) << s.name;
      ASSERT_TRUE(copy.FileIn(lean, qm::FromNative(file))) << s.name;
      if (del > 0) {
        DeleteSlots(whole, del == 2);
        DeleteSlots(lean, del == 2);
      }
      for (const int32_t ver : {220, 351, 420, 600, 700}) {
        for (const int32_t opt : {0, 32, 63}) {
          SCOPED_TRACE(std::string(s.name) + " deletions " + std::to_string(del) + " version " +
                       std::to_string(ver) + " options " + std::to_string(opt));
          whole.SetFileOutOption(opt);
          lean.SetFileOutOption(opt);
          std::vector<uint8_t> a, b;
          ASSERT_TRUE(qm::JwwBuildDrawing(whole, ver, a));
          ASSERT_TRUE(copy.Build(lean, ver, b));
          ASSERT_EQ(a.size(), b.size());
          EXPECT_TRUE(a == b);
          ++compared;
        }
      }
      // And through the file, as the conversion writes it.
      const std::string out = dir.file(std::string(s.name) + "-" + std::to_string(del) + ".out");
      ASSERT_TRUE(copy.FileOut(lean, qm::FromNative(out), lean.Enthd.jwVer, qm::Replace::No));
      std::vector<uint8_t> a, b;
      ASSERT_TRUE(qm::JwwBuildDrawing(whole, whole.Enthd.jwVer, a));
      ASSERT_TRUE(qm::ReadFileBytes(out, b));
      EXPECT_TRUE(a == b) << s.name;
    }
  }
  EXPECT_GE(compared, 12 * 3 * 15);
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Texts whose strings hold what looks like class references, so guessed
// object starts land on false ones; and a list whose texts and inserts come
// only late, so the classes known at its start do not cover the rest.
void TagLikeStrings(TJwwData& m) {
  NewDrawing(m, 700);
  for (int i = 0; i < 600; ++i) {
    if (i % 3 == 0) Add(m.MainList(), Line(i, 0, i + 1, 1));
    std::u16string t;
    for (int k = 0; k < 12; ++k) t += static_cast<char16_t>(0x8001 + (i + k) % 7);
    Add(m.MainList(), Moji(t, i, 2, i % 5 ? i + 3 : i, 2));
  }
}
void LateClasses(TJwwData& m) {
  NewDrawing(m, 600);
  TEntJwwBlockDef& D = AddDef(m, 10, u"late");
  Add(D.List(), Line(0, 0, 1, 1));
  for (int i = 0; i < 900; ++i) Add(m.MainList(), Line(i, 0, i, 1));
  for (int i = 0; i < 300; ++i) {
    Add(m.MainList(), Moji(i % 2 ? u"late" : u"zero", i, 5, i % 2 ? i + 1 : i, 5));
    Add(m.MainList(), Insert(10, i, 7));
    Add(m.MainList(), Point(i, 9, i % 2));
  }
}

// The pieces of a list found by walkers side by side make the same copy as
// one walk from the start, whatever the pieces and however many walkers.
TEST_F(JwwLean, WalkingSideBySideFindsWhatOneWalkFinds) {
  std::vector<Source> sources = Sources();
  sources.push_back({"tag-like", TagLikeStrings});
  sources.push_back({"late-classes", LateClasses});
  for (const Source& s : sources) {
    const std::string file = SourceFile(s, dir);
    if (!fs::exists(file)) continue;  // reported by the test above
    TJwwData whole;
    ASSERT_TRUE(whole.FileIn(qm::FromNative(file))) << s.name;
    DeleteSlots(whole, false);
    std::vector<uint8_t> expect;
    ASSERT_TRUE(qm::JwwBuildDrawing(whole, whole.Enthd.jwVer, expect));
    for (const uint32_t pieces : {1u, 3u, 7u, 64u}) {
      for (const unsigned walkers : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE(std::string(s.name) + " pieces of " + std::to_string(pieces) + ", " + std::to_string(walkers) +
                     " walkers");
        TJwwData lean;
        qm::JwwLeanCopy copy(pieces, walkers);
        ASSERT_TRUE(copy.FileIn(lean, qm::FromNative(file)));
        DeleteSlots(lean, false);
        whole.GetMinMaxZahyo();
        const double e[4] = {qm::gExtMinX, qm::gExtMinY, qm::gExtMaxX, qm::gExtMaxY};
        copy.GetMinMaxZahyo(lean);
        const double l[4] = {qm::gExtMinX, qm::gExtMinY, qm::gExtMaxX, qm::gExtMaxY};
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(SameBits(e[k], l[k])) << "bound " << k;
        std::vector<uint8_t> got;
        ASSERT_TRUE(copy.Build(lean, lean.Enthd.jwVer, got));
        EXPECT_TRUE(got == expect);
      }
    }
  }
}



// A list long enough that its slots and texts take their fresh memory on
// the threads, with the default pieces and walkers: the copy is still the
// whole model's, and the slots read are the file's.
TEST_F(JwwLean, ALongListTakesItsMemoryOnTheThreadsAndCopiesTheSame) {
  const std::string file = SourceFile({"long", [](TJwwData& d) { benchdraw::Large(d, 280000); }}, dir);
  TJwwData whole, lean;
  ASSERT_TRUE(whole.FileIn(qm::FromNative(file)));
  qm::JwwLeanCopy copy;
  ASSERT_TRUE(copy.FileIn(lean, qm::FromNative(file)));
  ASSERT_GE(lean.EntMojiN * sizeof(TEntJwwMoji), size_t(4) << 20);  // several pieces of touched memory
  ASSERT_EQ(lean.EntNo.size(), whole.EntNo.size());
  for (size_t i = 0; i < whole.EntNo.size(); ++i) {
    ASSERT_EQ(lean.EntNo[i].EntType, whole.EntNo[i].EntType) << i;
    ASSERT_EQ(lean.EntNo[i].EntNo, whole.EntNo[i].EntNo) << i;
  }
  DeleteSlots(whole, true);
  DeleteSlots(lean, true);
  std::vector<uint8_t> expect, got;
  ASSERT_TRUE(qm::JwwBuildDrawing(whole, whole.Enthd.jwVer, expect));
  const std::string out = dir.file("long.out");
  ASSERT_TRUE(copy.FileOut(lean, qm::FromNative(out), lean.Enthd.jwVer, qm::Replace::No));
  ASSERT_TRUE(qm::ReadFileBytes(out, got));
  EXPECT_TRUE(got == expect);
}

TEST_F(JwwLean, ExtentsAreBitForBitThoseOfTheWholeModel) {
  std::vector<Source> sources = Sources();
  // Sixty seeds: ten of each version and range choice the seed makes.
  for (uint32_t seed = 10; seed < 70; ++seed)
    sources.push_back({"random", [seed](TJwwData& d) { RandomDrawing(d, seed); }});
  // Only arcs, only texts of zero length, nothing at all.
  sources.push_back({"arcs", [](TJwwData& d) {
                       NewDrawing(d);
                       for (int i = 0; i < 50; ++i) Add(d.MainList(), Arc(i, i % 7, 3, 1, 0.1 * i, 0, 6.2, i % 5 == 0));
                     }});
  sources.push_back({"zero-texts", [](TJwwData& d) {
                       NewDrawing(d);
                       Add(d.MainList(), Moji(u"z", 4, 4, 4, 4));
                       Add(d.MainList(), Line(1, 2, 3, 4));
                     }});
  sources.push_back({"empty", [](TJwwData& d) { NewDrawing(d); }});
  // A tree past its node limit: the limit cuts an expansion short.
  sources.push_back({"capped-tree", [](TJwwData& d) { benchdraw::Nested(d, 3, 101, 3); }});
  // Past the clamp, with no insert to clamp the bounds again.
  sources.push_back({"beyond-clamp", [](TJwwData& d) {
                       NewDrawing(d);
                       Add(d.MainList(), Moji(u"t", 1, 1, 2, 1));
                       Add(d.MainList(), Line(-3e8, 2e8, 5, 5));
                       Add(d.MainList(), Arc(0, 0, 4e8, 1, 0, 0, 1, false));
                     }});
  size_t turn = 0;
  for (const Source& s : sources) {
    const std::string file = SourceFile(s, dir);
    TJwwData whole, lean;
    qm::JwwLeanCopy copy(kPieces[turn++ % 3]);
    ASSERT_TRUE(whole.FileIn(qm::FromNative(file))) << s.name;
    ASSERT_TRUE(copy.FileIn(lean, qm::FromNative(file))) << s.name;
    for (double* g : {&qm::gExtMinX, &qm::gExtMinY, &qm::gExtMaxX, &qm::gExtMaxY}) *g = 12345;
    whole.GetMinMaxZahyo();
    const double e[4] = {qm::gExtMinX, qm::gExtMinY, qm::gExtMaxX, qm::gExtMaxY};
    for (double* g : {&qm::gExtMinX, &qm::gExtMinY, &qm::gExtMaxX, &qm::gExtMaxY}) *g = 12345;
    copy.GetMinMaxZahyo(lean);
    const double l[4] = {qm::gExtMinX, qm::gExtMinY, qm::gExtMaxX, qm::gExtMaxY};
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(SameBits(e[k], l[k])) << s.name << " bound " << k << ": " << e[k] << " vs " << l[k];
  }
}

// The placements made afresh are the nodes of the tree, also where the node
// limit cuts an expansion short.
TEST_F(JwwLean, TreePlacementsAreTheNodesOfTheTree) {
  using Node = std::array<uint64_t, 7>;
  auto bits = [](double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  std::vector<Source> sources = {{"capped-tree", [](TJwwData& d) { benchdraw::Nested(d, 3, 101, 3); }},
                                 {"nested", [](TJwwData& d) { benchdraw::Nested(d, 3, 7, 5); }}};
  for (uint32_t seed = 300; seed < 330; ++seed)
    sources.push_back({"random", [seed](TJwwData& d) { RandomDrawing(d, seed); }});
  for (const Source& s : sources) {
    TJwwData m;
    s.make(m);
    m.MakeBlockTree();
    std::vector<Node> tree, walked;
    for (int32_t k = 0; k < m.EntBlockTreeN; ++k) {
      const TEntJwwBlockTree& t = m.EntBlockTree[static_cast<size_t>(k)];
      tree.push_back({static_cast<uint64_t>(t.defno), bits(t.x), bits(t.y), bits(t.r1), bits(t.r2), bits(t.r3), bits(t.r4)});
    }
    m.ForEachTreePlacement([&](int32_t defno, double x, double y, double r1, double r2, double r3, double r4) {
      walked.push_back({static_cast<uint64_t>(defno), bits(x), bits(y), bits(r1), bits(r2), bits(r3), bits(r4)});
    });
    std::sort(tree.begin(), tree.end());
    std::sort(walked.begin(), walked.end());
    EXPECT_EQ(tree.size(), walked.size()) << s.name;
    EXPECT_TRUE(tree == walked) << s.name;
    if (std::string(s.name) == "capped-tree") {
      EXPECT_EQ(tree.size(), static_cast<size_t>(kJwwBlockTreeMaxNodes));
    }
  }
}

// ---- The block tree against a walk of the definitions made here ----

// A node as the walk below makes it, with where it was made: the index of
// its parent among the nodes made and its place in the parent's definition.
struct Placed {
  TEntJwwAttr att;
  int32_t level = 0, defno = -1;
  uint32_t no = 0;
  double x = 0, y = 0, r1 = 0, r2 = 0, r3 = 0, r4 = 0;
  size_t parentMade = SIZE_MAX;  // none: an insert of the drawing's own list
  size_t at = 0;                 // place in the drawing's list or the parent's definition
};

// The tree by its rules, walked recursively over the definitions. The
// drawing's inserts first, each with its own matrix (scale along the
// definition's axes, then turn); then each node's children, made together
// when it is expanded, depth first, each placed by the parent's matrix times
// its insert's own. A node whose number names no definition, or whose
// definition already stands above it, keeps no children. The first
// definition of a number wins; counts past the end of an array are not
// trusted. The expansion that meets the node limit keeps its first children
// only, and nothing is expanded after it. The tree lists the nodes level by
// level, a level's nodes in the order of their parents, children in
// definition order. Marked: every definition the drawing's inserts reach,
// also past the limit, numbered in list order.
class TreeByRules {
 public:
  explicit TreeByRules(const TJwwData& m) : m_(m) {
    defN_ = std::min(m.EntBlockDef.size(), static_cast<size_t>(std::max(m.EntBlockDefN, 0)));
    const size_t tops = std::min(m.EntBlock.size(), static_cast<size_t>(std::max(m.EntBlockN, 0)));
    cap_ = std::max(tops, static_cast<size_t>(kJwwBlockTreeMaxNodes));
    onPath_.assign(defN_, false);
    for (size_t j = 0; j < tops; ++j) {
      const TEntJwwBlock& b = m.EntBlock[j];
      Placed p;
      p.att = b.att;
      p.no = b.nNumber;
      p.defno = Find(b.nNumber);
      p.x = b.DPKijunTen_x;
      p.y = b.DPKijunTen_y;
      Own(b, p.r1, p.r2, p.r3, p.r4);
      p.at = j;
      made_.push_back(p);
    }
    for (size_t j = 0; j < tops; ++j) Expand(j);
    Lay(tops);
    Mark(tops);
  }

  std::vector<TEntJwwBlockTree> tree;
  std::vector<bool> used;
  std::vector<int32_t> newNo;
  int32_t usedN = 0;

 private:
  static void Own(const TEntJwwBlock& b, double& c11, double& c12, double& c21, double& c22) {
    const double a = b.radKaitenKaku;
    c11 = std::cos(a) * b.dBairitsuX;
    c12 = -std::sin(a) * b.dBairitsuY;
    c21 = std::sin(a) * b.dBairitsuX;
    c22 = std::cos(a) * b.dBairitsuY;
  }
  int32_t Find(uint32_t no) const {
    for (size_t i = 0; i < defN_; ++i)
      if (m_.EntBlockDef[i].nNumber == no) return static_cast<int32_t>(i);
    return -1;
  }
  size_t Inserts(const TEntJwwBlockDef& d) const {
    return std::min(d.mBlock.size(), static_cast<size_t>(std::max(d.mBlockN, 0)));
  }

  void Expand(size_t k) {
    const Placed P = made_[k];
    if (full_ || P.defno < 0 || onPath_[static_cast<size_t>(P.defno)]) return;
    const TEntJwwBlockDef& D = m_.EntBlockDef[static_cast<size_t>(P.defno)];
    size_t n = Inserts(D);
    if (n == 0) return;
    if (made_.size() + n > cap_) {
      n = cap_ - made_.size();
      full_ = true;
    }
    const size_t first = made_.size();
    for (size_t l = 0; l < n; ++l) {
      const TEntJwwBlock& I = D.mBlock[l];
      double c11, c12, c21, c22;
      Own(I, c11, c12, c21, c22);
      Placed c;
      c.att = D.att;
      c.level = P.level + 1;
      c.no = I.nNumber;
      c.defno = Find(I.nNumber);
      c.x = (P.r1 * I.DPKijunTen_x + P.x) + P.r2 * I.DPKijunTen_y;
      c.y = (P.r3 * I.DPKijunTen_x + P.y) + P.r4 * I.DPKijunTen_y;
      c.r1 = P.r1 * c11 + P.r2 * c21;
      c.r2 = P.r1 * c12 + P.r2 * c22;
      c.r3 = P.r3 * c11 + P.r4 * c21;
      c.r4 = P.r3 * c12 + P.r4 * c22;
      c.parentMade = k;
      c.at = l;
      made_.push_back(c);
    }
    onPath_[static_cast<size_t>(P.defno)] = true;
    for (size_t l = 0; l < n; ++l) Expand(first + l);
    onPath_[static_cast<size_t>(P.defno)] = false;
  }

  void Lay(size_t tops) {
    std::vector<std::vector<size_t>> levels;
    for (size_t i = 0; i < made_.size(); ++i) {
      const size_t l = static_cast<size_t>(made_[i].level);
      if (l >= levels.size()) levels.resize(l + 1);
      levels[l].push_back(i);
    }
    std::vector<size_t> index(made_.size());
    size_t next = 0;
    for (size_t l = 0; l < levels.size(); ++l) {
      std::vector<size_t>& v = levels[l];
      auto key = [&](size_t i) {
        return std::pair(made_[i].parentMade == SIZE_MAX ? 0 : index[made_[i].parentMade], made_[i].at);
      };
      std::sort(v.begin(), v.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
      for (size_t i : v) index[i] = next++;
    }
    EXPECT_TRUE(levels.empty() || levels[0].size() == tops);
    tree.resize(made_.size());
    for (size_t i = 0; i < made_.size(); ++i) {
      const Placed& p = made_[i];
      TEntJwwBlockTree& t = tree[index[i]];
      t.att = p.att;
      t.level = p.level;
      t.parent = p.parentMade == SIZE_MAX ? -1 : static_cast<int32_t>(index[p.parentMade]);
      t.no = p.no;
      t.defno = p.defno;
      t.x = p.x;
      t.y = p.y;
      t.r1 = p.r1;
      t.r2 = p.r2;
      t.r3 = p.r3;
      t.r4 = p.r4;
    }
  }

  void Mark(size_t tops) {
    used.assign(m_.EntBlockDef.size(), false);
    std::vector<int32_t> todo;
    auto reach = [&](uint32_t no) {
      const int32_t d = Find(no);
      if (d >= 0 && !used[static_cast<size_t>(d)]) {
        used[static_cast<size_t>(d)] = true;
        todo.push_back(d);
      }
    };
    for (size_t j = 0; j < tops; ++j) reach(m_.EntBlock[j].nNumber);
    while (!todo.empty()) {
      const TEntJwwBlockDef& D = m_.EntBlockDef[static_cast<size_t>(todo.back())];
      todo.pop_back();
      for (size_t l = 0; l < Inserts(D); ++l) reach(D.mBlock[l].nNumber);
    }
    newNo.assign(m_.EntBlockDef.size(), -1);
    for (size_t i = 0; i < used.size(); ++i)
      if (used[i]) newNo[i] = usedN++;
  }

  const TJwwData& m_;
  size_t defN_ = 0, cap_ = 0;
  bool full_ = false;
  std::vector<bool> onPath_;
  std::vector<Placed> made_;
};

// A value's bits; every NaN alike, as which operand's NaN an operation
// passes on is the compiler's choice.
uint64_t Bits(double v) {
  if (std::isnan(v)) v = kNaN;
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// What a node differs in from the expected one; empty when nothing.
std::string NodeDiff(const TEntJwwBlockTree& got, const TEntJwwBlockTree& want) {
  std::string d;
  auto field = [&](const char* name, bool same, double g, double w) {
    if (!same) d += std::string(" ") + name + " " + std::to_string(g) + " (want " + std::to_string(w) + ")";
  };
  const TEntJwwAttr &a = got.att, &b = want.att;
  field("att", a.lGroup == b.lGroup && a.nPenStyle == b.nPenStyle && a.nPenColor == b.nPenColor &&
                   a.nPenWidth == b.nPenWidth && a.nLayer == b.nLayer && a.nGLayer == b.nGLayer && a.sFlg == b.sFlg,
        a.lGroup, b.lGroup);
  field("level", got.level == want.level, got.level, want.level);
  field("parent", got.parent == want.parent, got.parent, want.parent);
  field("no", got.no == want.no, got.no, want.no);
  field("defno", got.defno == want.defno, got.defno, want.defno);
  field("x", Bits(got.x) == Bits(want.x), got.x, want.x);
  field("y", Bits(got.y) == Bits(want.y), got.y, want.y);
  field("r1", Bits(got.r1) == Bits(want.r1), got.r1, want.r1);
  field("r2", Bits(got.r2) == Bits(want.r2), got.r2, want.r2);
  field("r3", Bits(got.r3) == Bits(want.r3), got.r3, want.r3);
  field("r4", Bits(got.r4) == Bits(want.r4), got.r4, want.r4);
  return d;
}

TEntJwwAttr TreeAtt(uint32_t k) {
  TEntJwwAttr a = Att(static_cast<uint8_t>(1 + k % 9), static_cast<uint16_t>(1 + k % 8), static_cast<uint16_t>(k % 16),
                      static_cast<uint16_t>(k / 16 % 16));
  a.lGroup = k;
  return a;
}

TEntJwwBlock Placing(uint32_t no, double x, double y, double sx, double sy, double turn, uint32_t att = 0) {
  TEntJwwBlock b = Insert(no, x, y);
  b.dBairitsuX = sx;
  b.dBairitsuY = sy;
  b.radKaitenKaku = turn;
  b.att = TreeAtt(att);
  return b;
}

// A definition of number no holding inserts; its attribute tells it apart.
void Holding(TJwwData& m, uint32_t no, std::vector<TEntJwwBlock> inserts) {
  TEntJwwBlockDef& d = AddDef(m, no, u"D" + qm::IntStr(static_cast<int32_t>(no)));
  d.att = TreeAtt(1000 + no);
  for (const TEntJwwBlock& b : inserts) Add(d.List(), b);
}

void Top(TJwwData& m, const TEntJwwBlock& b) { Add(m.MainList(), b); }

// The drawing's inserts, as the tree's callers build them.
const std::vector<Source>& TreeSources() {
  static const std::vector<Source> s = {
      {"turns, mirrors and uneven scales composed over three levels",
       [](TJwwData& m) {
         NewDrawing(m, 700);
         Holding(m, 1, {Placing(2, 1, 2, 2, 0.5, 0.3, 1), Placing(3, -4, 0.5, 1, 1, 2.5, 2)});
         Holding(m, 2, {Placing(3, 3, -1, -1, 3, -1.1, 3)});
         Holding(m, 3, {Placing(4, 0.25, 7, 0.125, -2, 4.0, 4)});
         Holding(m, 4, {});
         Top(m, Placing(1, 10, 20, 1.5, 0.25, 0.7, 5));
         Top(m, Placing(2, -3, 8, -2, 2, -0.4, 6));
       }},
      {"breadth first over several parents and levels",
       [](TJwwData& m) {
         NewDrawing(m, 700);
         Holding(m, 1, {Placing(2, 1, 0, 1, 1, 0), Placing(3, 2, 0, 1, 1, 0), Placing(2, 3, 0, 1, 1, 0)});
         Holding(m, 2, {Placing(3, 0, 1, 1, 1, 0), Placing(3, 0, 2, 1, 1, 0)});
         Holding(m, 3, {Placing(4, 5, 5, 1, 1, 0)});
         Holding(m, 4, {});
         Top(m, Placing(1, 0, 0, 1, 1, 0));
         Top(m, Placing(2, 100, 0, 1, 1, 0));
         Top(m, Placing(1, 200, 0, 1, 1, 0));
         Top(m, Placing(3, 300, 0, 1, 1, 0));
       }},
      {"definitions that place themselves, directly and in a ring",
       [](TJwwData& m) {
         NewDrawing(m, 700);
         Holding(m, 1, {Placing(1, 1, 0, 1, 1, 0.1), Placing(2, 0, 1, 2, 2, 0)});
         Holding(m, 2, {Placing(3, 1, 1, 1, 1, 0.2), Placing(2, 2, 2, 1, 1, 0)});
         Holding(m, 3, {Placing(1, 3, 3, 0.5, 0.5, 0.3), Placing(4, 0, 0, 1, 1, 0)});
         Holding(m, 4, {});
         Top(m, Placing(1, 0, 0, 1, 1, 0));
         Top(m, Placing(3, 10, 10, 1, 1, 1));
         Top(m, Placing(2, 20, 20, 1, 1, 2));
       }},
      {"missing and repeated numbers, counts past the arrays, a deleted slot",
       [](TJwwData& m) {
         NewDrawing(m, 700);
         Holding(m, 5, {Placing(99, 1, 1, 1, 1, 0), Placing(6, 2, 2, 1, 1, 0.5)});
         Holding(m, 5, {Placing(6, 7, 7, 1, 1, 0)});  // a second 5: never used
         Holding(m, 6, {Placing(7, 1, 0, 1, 1, 0)});
         Holding(m, 7, {Placing(6, 0, 1, 1, 1, 0)});
         Holding(m, 8, {Placing(6, 0, 0, 1, 1, 0)});  // past the definition count
         m.EntBlockDef[2].mBlockN = 9;                // more than the array holds
         m.EntBlockDefN = 4;
         Top(m, Placing(5, 0, 0, 1, 1, 0));
         Top(m, Placing(99, 1, 1, 1, 1, 0));
         Top(m, Placing(8, 2, 2, 1, 1, 0));
         Top(m, Placing(6, 3, 3, 1, 1, 0));
         m.EntNo[static_cast<size_t>(m.Enthd.n1 - 1)].EntType = kJwwEntDeleted;  // the last insert's slot
         m.EntBlockN = static_cast<int32_t>(m.EntBlock.size()) + 3;            // more than the array holds
       }},
      {"cut at the node limit in the middle of an expansion",
       [](TJwwData& m) {
         // 1 + 1000 + 1000 x 999 placements from the first insert: the
         // limit falls inside the last expansion of definition 2.
         NewDrawing(m, 700);
         std::vector<TEntJwwBlock> many, more;
         for (int k = 0; k < 1000; ++k) many.push_back(Placing(2, k, k % 7, 1 + k % 3, 1, k * 0.01));
         for (int k = 0; k < 999; ++k) more.push_back(Placing(3, k % 37, k / 37, 1, -1, k * 0.02));
         Holding(m, 1, many);
         Holding(m, 2, more);
         Holding(m, 3, {});
         Holding(m, 4, {Placing(5, 1, 1, 1, 1, 0)});  // reached, past the limit
         Holding(m, 5, {});
         Top(m, Placing(1, 0, 0, 2, 2, 0.5));
         Top(m, Placing(4, 9, 9, 1, 1, 0));
       }},
      {"nested", [](TJwwData& d) { benchdraw::Nested(d, 3, 7, 5); }},
      {"random-1", [](TJwwData& d) { RandomDrawing(d, 301); }},
      {"random-2", [](TJwwData& d) { RandomDrawing(d, 302); }},
      {"random-3", [](TJwwData& d) { RandomDrawing(d, 303); }},
  };
  return s;
}

// The tree, the placements walked without one and the marks, against the
// walk above; and that walk against a tree worked out by hand.
TEST_F(JwwLean, TheTreeIsThePlacementsItsRulesGive) {
  {
    TJwwData m;
    NewDrawing(m, 700);
    Holding(m, 1, {Placing(2, 1, 1, 1, 1, 0)});
    Holding(m, 2, {});
    Top(m, Placing(1, 10, 20, 2, 3, 0));
    const TreeByRules want(m);
    ASSERT_EQ(want.tree.size(), 2u);
    const TEntJwwBlockTree& t = want.tree[1];
    EXPECT_EQ(t.level, 1);
    EXPECT_EQ(t.parent, 0);
    EXPECT_EQ(std::vector<double>({t.x, t.y, t.r1, t.r2, t.r3, t.r4}), std::vector<double>({12, 23, 2, -0.0, 0, 3}));
    EXPECT_TRUE(std::signbit(t.r2));
  }
  using Node = std::array<uint64_t, 7>;
  auto node = [](int32_t defno, double x, double y, double r1, double r2, double r3, double r4) {
    return Node{static_cast<uint64_t>(defno), Bits(x), Bits(y), Bits(r1), Bits(r2), Bits(r3), Bits(r4)};
  };
  for (const Source& s : TreeSources()) {
    SCOPED_TRACE(s.name);
    TJwwData m;
    s.make(m);
    m.MakeBlockTree();
    const TreeByRules want(m);
    ASSERT_EQ(m.EntBlockTreeN, static_cast<int32_t>(want.tree.size()));
    ASSERT_EQ(m.EntBlockTree.size(), want.tree.size());
    for (size_t i = 0; i < want.tree.size(); ++i) {
      const std::string d = NodeDiff(m.EntBlockTree[i], want.tree[i]);
      if (!d.empty()) {
        ADD_FAILURE() << "node " << i << ":" << d;
        break;
      }
    }
    for (size_t i = 0; i < m.EntBlockDef.size(); ++i) {
      EXPECT_EQ(m.EntBlockDef[i].ref_flag, want.used[i]) << "definition " << i;
      EXPECT_EQ(m.EntBlockDef[i].ref_no, want.newNo[i]) << "definition " << i;
    }
    EXPECT_EQ(m.EntBlockNum, want.usedN);
    std::vector<Node> walked, expected;
    m.ForEachTreePlacement([&](int32_t defno, double x, double y, double r1, double r2, double r3, double r4) {
      walked.push_back(node(defno, x, y, r1, r2, r3, r4));
    });
    for (const TEntJwwBlockTree& t : want.tree) expected.push_back(node(t.defno, t.x, t.y, t.r1, t.r2, t.r3, t.r4));
    std::sort(walked.begin(), walked.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(walked == expected) << walked.size() << " placements walked, " << expected.size() << " expected";
    if (std::string(s.name).find("node limit") != std::string::npos) {
      // The case means what it says: cut, and a definition reached past the cut.
      EXPECT_EQ(want.tree.size(), static_cast<size_t>(kJwwBlockTreeMaxNodes));
      EXPECT_TRUE(want.used[4]);
      EXPECT_EQ(m.EntBlockDef[4].ref_no, 4);
    }
  }
}

// Texts and inserts are kept whole; the other kinds only as slots; no block
// tree.
TEST_F(JwwLean, TheModelKeepsTextsInsertsAndEverySlot) {
  const std::string file = SourceFile(Sources()[3], dir);  // mixed
  TJwwData whole, lean;
  qm::JwwLeanCopy copy;
  ASSERT_TRUE(whole.FileIn(qm::FromNative(file)));
  ASSERT_TRUE(copy.FileIn(lean, qm::FromNative(file)));
  EXPECT_EQ(lean.Enthd.n1, whole.Enthd.n1);
  ASSERT_EQ(lean.EntNo.size(), whole.EntNo.size());
  for (size_t i = 0; i < lean.EntNo.size(); ++i) {
    EXPECT_EQ(lean.EntNo[i].EntType, whole.EntNo[i].EntType);
    EXPECT_EQ(lean.EntNo[i].EntNo, whole.EntNo[i].EntNo);
  }
  EXPECT_EQ(lean.EntMojiN, whole.EntMojiN);
  EXPECT_EQ(lean.EntMoji[1].str, whole.EntMoji[1].str);
  EXPECT_EQ(lean.EntBlockN, whole.EntBlockN);
  // No tree, but the same used-definition marks.
  EXPECT_GT(whole.EntBlockTreeN, 0);
  EXPECT_EQ(lean.EntBlockTreeN, 0);
  EXPECT_TRUE(lean.EntBlockTree.empty());
  ASSERT_EQ(lean.EntBlockDefN, whole.EntBlockDefN);
  EXPECT_EQ(lean.EntBlockNum, whole.EntBlockNum);
  for (int32_t k = 0; k < lean.EntBlockDefN; ++k) {
    EXPECT_EQ(lean.EntBlockDef[k].ref_flag, whole.EntBlockDef[k].ref_flag);
    EXPECT_EQ(lean.EntBlockDef[k].ref_no, whole.EntBlockDef[k].ref_no);
  }
  EXPECT_EQ(lean.MojiEncode, whole.MojiEncode);
  for (int32_t n : {lean.EntLineN, lean.EntEnkoN, lean.EntTenN, lean.EntSunpoN, lean.EntSolidN}) EXPECT_EQ(n, 0);
  EXPECT_TRUE(lean.EntLine.empty());
  EXPECT_TRUE(lean.EntSunpo.empty());
}

// Whether the drawing holds UTF-16 strings decides the copy's string form in
// the conversion; texts read on other threads count too.
TEST_F(JwwLean, StringsInUtf16AreNoticedInEveryPiece) {
  for (const int32_t opt : {0, 32}) {
    TJwwData m;
    wt::BuildMixedDrawing(m, 700);
    m.SetFileOutOption(opt);
    const std::string file = dir.file("form-" + std::to_string(opt) + ".jww");
    ASSERT_TRUE(m.FileOut(qm::FromNative(file), 700));
    for (const uint32_t pieces : kPieces) {
      TJwwData whole, lean;
      qm::JwwLeanCopy copy(pieces);
      ASSERT_TRUE(whole.FileIn(qm::FromNative(file)));
      ASSERT_TRUE(copy.FileIn(lean, qm::FromNative(file)));
      EXPECT_EQ(whole.MojiEncode, opt != 0);
      EXPECT_EQ(lean.MojiEncode, whole.MojiEncode) << "options " << opt << ", pieces of " << pieces;
    }
  }
}

// The same for a list whose texts alone are in UTF-16: only the threads
// reading the pieces see those strings.
TEST_F(JwwLean, Utf16TextsReadOnOtherThreadsAreNoticed) {
  TJwwData m;
  NewDrawing(m);
  for (int i = 0; i < 40; ++i) {
    Add(m.MainList(), Line(i, 0, i, 1));
    Add(m.MainList(), Moji(u"text " + qm::IntStr(i), i, 2, i + 1, 2));
  }
  for (const int32_t opt : {0, 32}) {
    qm::ByteWriter w;
    qm::JwwArcWriter aw(w, 700, 700, opt);
    aw.WriteEntityList(m.MainList(), [](uint32_t no) { return no; });
    for (const uint32_t pieces : kPieces) {
      TJwwData into;
      into.DataDefaultSet();
      bool utf16 = false;
      qm::ByteReader in(w.buffer());
      qm::JwwArcReader ar(in, 700, &utf16);
      qm::JwwLeanCopy copy(pieces);
      copy.ReadMainList(ar, into.MainList());
      EXPECT_EQ(utf16, opt != 0) << "options " << opt << ", pieces of " << pieces;
      EXPECT_TRUE(in.atEnd());
      ASSERT_EQ(into.EntMojiN, 40);
      EXPECT_EQ(into.EntMoji[39].str, u"text 39");
      EXPECT_EQ(into.Enthd.n1, 80);
    }
  }
}

TEST_F(JwwLean, DamagedFilesFailAsTheWholeReadFails) {
  const std::string file = SourceFile(Sources()[5], dir);  // random-1
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(qm::ReadFileBytes(file, bytes));
  // Every cut, then a wrong class reference inside the list.
  std::vector<std::vector<uint8_t>> damaged;
  for (size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 40) damaged.emplace_back(bytes.begin(), bytes.begin() + cut);
  for (size_t at = bytes.size() / 3; at < bytes.size(); at += bytes.size() / 7) {
    std::vector<uint8_t> b = bytes;
    b[at] ^= 0x5A;
    damaged.push_back(b);
  }
  int failed = 0;
  for (size_t k = 0; k < damaged.size(); ++k) {
    const std::string path = dir.file("damaged.jww");
    ASSERT_TRUE(qm::WriteFileAtomic(path, damaged[k], qm::Replace::Yes));
    TJwwData whole, lean;
    qm::JwwLeanCopy copy(kPieces[k % 3]);
    const bool a = whole.FileIn(qm::FromNative(path));
    const bool b = copy.FileIn(lean, qm::FromNative(path));
    EXPECT_EQ(a, b) << "case " << k << " of " << damaged[k].size() << " bytes";
    failed += a ? 0 : 1;
    if (!b) {
      // Nothing is written from a failed read.
      EXPECT_FALSE(copy.FileOut(lean, qm::FromNative(dir.file("from-damaged.jww")), 700, qm::Replace::No));
      EXPECT_FALSE(fs::exists(dir.file("from-damaged.jww")));
    }
  }
  EXPECT_GT(failed, 10);
}

TEST_F(JwwLean, AModelThatNoLongerMatchesItsFileIsNotWritten) {
  const std::string file = SourceFile(Sources()[3], dir);  // mixed
  const std::vector<std::function<void(TJwwData&)>> changes = {
      [](TJwwData& m) { --m.Enthd.n1; },
      [](TJwwData& m) { m.EntNo.push_back({kJwwEntLine, 0}), ++m.Enthd.n1; },
      [](TJwwData& m) {
        for (auto& s : m.EntNo)
          if (s.EntType == kJwwEntLine) s.EntType = kJwwEntTen;
      },
      [](TJwwData& m) {
        for (auto& s : m.EntNo)
          if (s.EntType == kJwwEntDeleted) s.EntType = kJwwEntEnko;
      },
  };
  for (size_t k = 0; k < changes.size(); ++k) {
    TJwwData lean;
    qm::JwwLeanCopy copy(kPieces[k % 2]);
    ASSERT_TRUE(copy.FileIn(lean, qm::FromNative(file)));
    DeleteSlots(lean, false);
    changes[k](lean);
    std::vector<uint8_t> out;
    EXPECT_FALSE(copy.Build(lean, 700, out)) << "change " << k;
    const std::string dst = dir.file("changed.jww");
    EXPECT_FALSE(copy.FileOut(lean, qm::FromNative(dst), 700, qm::Replace::No)) << "change " << k;
    EXPECT_FALSE(fs::exists(dst));
  }
  // Never read: nothing to copy.
  TJwwData empty;
  qm::JwwLeanCopy none;
  empty.DataDefaultSet();
  std::vector<uint8_t> out;
  EXPECT_FALSE(none.Build(empty, 700, out));
  EXPECT_FALSE(none.FileIn(empty, qm::FromNative(dir.file("missing.jww"))));
  EXPECT_FALSE(none.Build(empty, 700, out));
  const std::string never = dir.file("never.jww");
  EXPECT_FALSE(none.FileOut(empty, qm::FromNative(never), 700, qm::Replace::No));
  EXPECT_FALSE(fs::exists(never));
  // A version the reader would refuse is refused before any file is made.
  TJwwData read;
  qm::JwwLeanCopy copy;
  ASSERT_TRUE(copy.FileIn(read, qm::FromNative(file)));
  for (const int32_t ver : {100, 219, 701}) {
    EXPECT_FALSE(copy.FileOut(read, qm::FromNative(never), ver, qm::Replace::No)) << ver;
    EXPECT_FALSE(fs::exists(never)) << ver;
  }
}

}  // namespace
