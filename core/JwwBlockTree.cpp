// Expansion of block inserts into the flat placement tree, and the marks of
// the definitions the drawing uses.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "core/JwwUnit.h"
#include "core/JwwListView.h"

TJwwInsertMatrix JwwInsertMatrix(const TEntJwwBlock& b) {
  const double s = std::sin(b.radKaitenKaku);
  const double c = std::cos(b.radKaitenKaku);
  TJwwInsertMatrix m;
  m.c11 = c * b.dBairitsuX;
  m.c12 = -s * b.dBairitsuY;
  m.c21 = s * b.dBairitsuX;
  m.c22 = c * b.dBairitsuY;
  return m;
}

namespace {

// First definition of every number.
class DefIndex {
 public:
  explicit DefIndex(const std::vector<TEntJwwBlockDef>& defs, size_t defN) {
    byNumber_.reserve(defN * 2 + 1);
    for (size_t i = 0; i < defN; ++i) byNumber_.emplace(defs[i].nNumber, static_cast<int32_t>(i));
  }
  int32_t operator()(uint32_t no) const {
    auto it = byNumber_.find(no);
    return it == byNumber_.end() ? -1 : it->second;
  }

 private:
  std::unordered_map<uint32_t, int32_t> byNumber_;
};

// A node as the walk makes it. The attribute is the insert's for level 0 and
// the parent definition's below, so it is kept as where to find it.
struct Work {
  double x, y, r1, r2, r3, r4;
  int32_t parent;  // the parent's index as emit gave it
  int32_t level;
  int32_t defno;
  uint32_t no;
  int32_t attDef;  // definition whose attribute the node has; -1: the insert's
  uint32_t self = 0;  // this node's index as emit gave it
};

std::atomic<uint64_t> gTreeWork{0};

}  // namespace

void TJwwEntStore::MarkUsedBlockDefs() {
  const size_t defN = UsedCount(EntBlockDef.size(), EntBlockDefN);
  for (auto& d : EntBlockDef) {
    d.ref_flag = false;
    d.ref_no = -1;
  }
  EntBlockNum = 0;
  const size_t topN = UsedCount(EntBlock.size(), EntBlockN);
  if (topN == 0) return;
  const DefIndex find(EntBlockDef, defN);
  // Everything reachable from the drawing's own inserts, walked over the
  // definitions themselves, so it never depends on how far a tree was
  // allowed to grow.
  std::vector<int32_t> stack;
  auto reach = [&](uint32_t no) {
    const int32_t d = find(no);
    if (d >= 0 && !EntBlockDef[static_cast<size_t>(d)].ref_flag) {
      EntBlockDef[static_cast<size_t>(d)].ref_flag = true;
      stack.push_back(d);
    }
  };
  for (size_t j = 0; j < topN; ++j) reach(EntBlock[j].nNumber);
  while (!stack.empty()) {
    const TEntJwwBlockDef& D = EntBlockDef[static_cast<size_t>(stack.back())];
    stack.pop_back();
    const size_t n = UsedCount(D.mBlock.size(), D.mBlockN);
    for (size_t l = 0; l < n; ++l) reach(D.mBlock[l].nNumber);
  }
  int32_t counter = 0;
  for (size_t i = 0; i < defN; ++i) {
    if (EntBlockDef[i].ref_flag) EntBlockDef[i].ref_no = counter++;
  }
  EntBlockNum = counter;
}

namespace {

// Creates the nodes of the tree one by one: the drawing's inserts, then
// depth first, all children of a node at once when it is expanded, at most
// kJwwBlockTreeMaxNodes (or the insert count) in all. uint32_t emit(node)
// gives the node its index, which its children carry as their parent; the
// drawing's insert j must be given j, and the children of one node
// consecutive indices. Within one level the nodes come in breadth-first
// order, because the nodes of the level above are expanded in that order.
template <class Emit>
void GrowTree(const TJwwEntStore& st, Emit&& emit) {
  const size_t defN = UsedCount(st.EntBlockDef.size(), st.EntBlockDefN);
  const size_t topN = UsedCount(st.EntBlock.size(), st.EntBlockN);
  if (topN == 0) return;
  const DefIndex find(st.EntBlockDef, defN);

  // Each definition's inserts: matrices and definitions looked up once, not
  // once per node that places them.
  struct Child {
    TJwwInsertMatrix m;
    int32_t defno;
  };
  std::vector<std::vector<Child>> children(defN);
  std::vector<char> childrenMade(defN, 0);
  auto childrenOf = [&](size_t d) -> const std::vector<Child>& {
    if (!childrenMade[d]) {
      childrenMade[d] = 1;
      const TEntJwwBlockDef& D = st.EntBlockDef[d];
      const size_t n = UsedCount(D.mBlock.size(), D.mBlockN);
      children[d].reserve(n);
      for (size_t l = 0; l < n; ++l) children[d].push_back({JwwInsertMatrix(D.mBlock[l]), find(D.mBlock[l].nNumber)});
    }
    return children[d];
  };

  const size_t cap = std::max(topN, static_cast<size_t>(kJwwBlockTreeMaxNodes));
  // The drawing's own inserts, made again when expanded rather than kept.
  auto topNode = [&](size_t j) {
    const TEntJwwBlock& b = st.EntBlock[j];
    const TJwwInsertMatrix m = JwwInsertMatrix(b);
    return Work{b.DPKijunTen_x, b.DPKijunTen_y, m.c11, m.c12, m.c21, m.c22, -1, 0, find(b.nNumber), b.nNumber, -1};
  };
  uint64_t work = 0;
  for (size_t j = 0; j < topN; ++j) emit(topNode(j));
  size_t count = topN;
  bool full = count >= cap;

  // Child l of P, a node of definition d: made when P is expanded and made
  // again when the walk goes down to it, so that no level is kept.
  auto child = [&](const Work& P, int32_t d, size_t l) {
    const TEntJwwBlock& I = st.EntBlockDef[static_cast<size_t>(d)].mBlock[l];
    const Child& c = children[static_cast<size_t>(d)][l];
    const double bx = I.DPKijunTen_x, by = I.DPKijunTen_y;
    Work ch;
    ch.x = (P.r1 * bx + P.x) + P.r2 * by;
    ch.y = (P.r3 * bx + P.y) + P.r4 * by;
    ch.r1 = P.r1 * c.m.c11 + P.r2 * c.m.c21;
    ch.r2 = P.r1 * c.m.c12 + P.r2 * c.m.c22;
    ch.r3 = P.r3 * c.m.c11 + P.r4 * c.m.c21;
    ch.r4 = P.r3 * c.m.c12 + P.r4 * c.m.c22;
    ch.parent = static_cast<int32_t>(P.self);
    ch.level = P.level + 1;
    ch.defno = c.defno;
    ch.no = I.nNumber;
    ch.attDef = d;
    return ch;
  };

  // A frame is one expanded node, its children being walked.
  struct Frame {
    Work node;
    size_t n;          // children made
    size_t next;       // next child to go down to
    uint32_t first;    // index emit gave the first child
  };
  // Depth first, so that "definition already on the path" is one flag per
  // definition.
  std::vector<char> onPath(defN, 0);
  std::vector<Frame> stack;
  // Makes P's children and goes down to them; false when P is not expanded.
  auto expand = [&](const Work& P) -> bool {
    const int32_t d = P.defno;
    if (d < 0 || onPath[static_cast<size_t>(d)] || full) return false;
    size_t n = childrenOf(static_cast<size_t>(d)).size();
    if (n == 0) return false;
    if (count + n > cap) {
      n = cap - count;
      full = true;
    }
    uint32_t first = 0;
    for (size_t l = 0; l < n; ++l) {
      const uint32_t i = emit(child(P, d, l));
      if (l == 0) first = i;
    }
    count += n;
    work += n;
    onPath[static_cast<size_t>(d)] = 1;
    stack.push_back({P, n, 0, first});
    return true;
  };

  for (size_t j = 0; j < topN; ++j) {
    // Most inserts place definitions without inserts of their own.
    const int32_t d = find(st.EntBlock[j].nNumber);
    ++work;
    if (full || d < 0 || childrenOf(static_cast<size_t>(d)).empty()) continue;
    Work top = topNode(j);
    top.self = static_cast<uint32_t>(j);
    if (!expand(top)) continue;
    while (!stack.empty()) {
      ++work;
      Frame& f = stack.back();
      if (f.next >= f.n) {
        onPath[static_cast<size_t>(f.node.defno)] = 0;
        stack.pop_back();
        continue;
      }
      const size_t l = f.next++;
      Work c = child(f.node, f.node.defno, l);
      c.self = f.first + static_cast<uint32_t>(l);
      expand(c);  // f may move
    }
  }
  gTreeWork.fetch_add(work + topN + defN, std::memory_order_relaxed);
}

}  // namespace

void TJwwEntStore::ForEachTreePlacement(
    const std::function<void(int32_t defno, double x, double y, double r1, double r2, double r3, double r4)>& f) const {
  GrowTree(*this, [&](const Work& k) {
    f(k.defno, k.x, k.y, k.r1, k.r2, k.r3, k.r4);
    return 0u;
  });
}

uint64_t JwwBlockTreeWork() { return gTreeWork.load(std::memory_order_relaxed); }

void TJwwEntStore::MakeBlockTree() {
  std::vector<TEntJwwBlockTree>().swap(EntBlockTree);
  EntBlockTreeN = 0;
  MarkUsedBlockDefs();
  const size_t topN = UsedCount(EntBlock.size(), EntBlockN);
  if (topN == 0) return;
  // Breadth-first layout: the walk makes each level's nodes in their final
  // order, so once the levels are counted every node is written straight
  // into its place. next[level]: the level's count, then its next index.
  std::vector<uint32_t> next;
  GrowTree(*this, [&](const Work& k) {
    const size_t l = static_cast<size_t>(k.level);
    if (l >= next.size()) next.resize(l + 1, 0);
    ++next[l];
    return 0u;
  });
  uint32_t total = 0;
  for (uint32_t& n : next) {
    const uint32_t c = n;
    n = total;
    total += c;
  }
  EntBlockTree.resize(total);
  GrowTree(*this, [&](const Work& k) {
    const uint32_t i = next[static_cast<size_t>(k.level)]++;
    TEntJwwBlockTree& t = EntBlockTree[i];
    // Level 0: node i is insert i.
    t.att = k.attDef < 0 ? EntBlock[i].att : EntBlockDef[static_cast<size_t>(k.attDef)].att;
    t.level = k.level;
    t.parent = k.parent;
    t.no = k.no;
    t.defno = k.defno;
    t.x = k.x;
    t.y = k.y;
    t.r1 = k.r1;
    t.r2 = k.r2;
    t.r3 = k.r3;
    t.r4 = k.r4;
    return i;
  });
  EntBlockTreeN = static_cast<int32_t>(total);
}
