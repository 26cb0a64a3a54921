// Expansion of block inserts into the flat placement tree, and the marks of
// the definitions the drawing uses.
#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "core/JwwUnit.h"

namespace {

struct Local {
  double c11, c12, c21, c22;
};

Local LocalMatrix(const TEntJwwBlock& b) {
  const double s = std::sin(b.radKaitenKaku);
  const double c = std::cos(b.radKaitenKaku);
  Local m;
  m.c11 = c * b.dBairitsuX;
  m.c12 = -s * b.dBairitsuY;
  m.c21 = s * b.dBairitsuX;
  m.c22 = c * b.dBairitsuY;
  return m;
}

size_t Used(size_t arraySize, int32_t count) {
  return count <= 0 ? 0 : std::min(arraySize, static_cast<size_t>(count));
}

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

// Work node: placement, definition and the range of its children, which are
// always created together and so lie side by side. The attribute is the
// insert's for level 0 and the parent definition's below, so it is kept as
// where to find it.
struct Work {
  double x, y, r1, r2, r3, r4;
  int32_t parent;
  int32_t level;
  int32_t defno;
  uint32_t no;
  int32_t attDef;  // definition whose attribute the node has; -1: the insert's
  uint32_t firstChild = 0;
  uint32_t childN = 0;
};

}  // namespace

void TJwwEntStore::MarkUsedBlockDefs() {
  const size_t defN = Used(EntBlockDef.size(), EntBlockDefN);
  for (auto& d : EntBlockDef) {
    d.ref_flag = false;
    d.ref_no = -1;
  }
  EntBlockNum = 0;
  const size_t topN = Used(EntBlock.size(), EntBlockN);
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
    const size_t n = Used(D.mBlock.size(), D.mBlockN);
    for (size_t l = 0; l < n; ++l) reach(D.mBlock[l].nNumber);
  }
  int32_t counter = 0;
  for (size_t i = 0; i < defN; ++i) {
    if (EntBlockDef[i].ref_flag) EntBlockDef[i].ref_no = counter++;
  }
  EntBlockNum = counter;
}

namespace {

// Creates the nodes of the tree one by one in the order the build lays them
// down before its breadth-first layout: the drawing's inserts, then depth
// first, all children of a node at once when it is expanded, at most
// kJwwBlockTreeMaxNodes (or the insert count) in all. emit(node, index):
// index counts the nodes from 0; node.parent is its parent's index.
template <class Emit>
void GrowTree(const TJwwEntStore& st, Emit&& emit) {
  const size_t defN = Used(st.EntBlockDef.size(), st.EntBlockDefN);
  const size_t topN = Used(st.EntBlock.size(), st.EntBlockN);
  if (topN == 0) return;
  const DefIndex find(st.EntBlockDef, defN);

  // Each definition's inserts: matrices and definitions looked up once, not
  // once per node that places them.
  struct Child {
    Local m;
    int32_t defno;
  };
  std::vector<std::vector<Child>> children(defN);
  std::vector<char> childrenMade(defN, 0);
  auto childrenOf = [&](size_t d) -> const std::vector<Child>& {
    if (!childrenMade[d]) {
      childrenMade[d] = 1;
      const TEntJwwBlockDef& D = st.EntBlockDef[d];
      const size_t n = Used(D.mBlock.size(), D.mBlockN);
      children[d].reserve(n);
      for (size_t l = 0; l < n; ++l) children[d].push_back({LocalMatrix(D.mBlock[l]), find(D.mBlock[l].nNumber)});
    }
    return children[d];
  };

  const size_t cap = std::max(topN, static_cast<size_t>(kJwwBlockTreeMaxNodes));
  // The drawing's own inserts, made again when expanded rather than kept.
  auto topNode = [&](size_t j) {
    const TEntJwwBlock& b = st.EntBlock[j];
    const Local m = LocalMatrix(b);
    return Work{b.DPKijunTen_x, b.DPKijunTen_y, m.c11, m.c12, m.c21, m.c22, -1, 0, find(b.nNumber), b.nNumber, -1};
  };
  for (size_t j = 0; j < topN; ++j) emit(topNode(j), static_cast<uint32_t>(j));
  size_t count = topN;
  bool full = count >= cap;

  // Depth first, so that "definition already on the path" is one flag per
  // definition.
  std::vector<char> onPath(defN, 0);
  // The children of P (node index p) into kids; false when P is not expanded.
  auto expand = [&](const Work& P, uint32_t p, std::vector<Work>& kids) -> bool {
    kids.clear();
    const int32_t d = P.defno;
    if (d < 0 || onPath[static_cast<size_t>(d)] || full) return false;
    const TEntJwwBlockDef& D = st.EntBlockDef[static_cast<size_t>(d)];
    const std::vector<Child>& cs = childrenOf(static_cast<size_t>(d));
    size_t n = cs.size();
    if (n == 0) return false;
    if (count + n > cap) {
      n = cap - count;
      full = true;
    }
    for (size_t l = 0; l < n; ++l) {
      const TEntJwwBlock& I = D.mBlock[l];
      const Local& c = cs[l].m;
      const double bx = I.DPKijunTen_x, by = I.DPKijunTen_y;
      Work ch;
      ch.x = (P.r1 * bx + P.x) + P.r2 * by;
      ch.y = (P.r3 * bx + P.y) + P.r4 * by;
      ch.r1 = P.r1 * c.c11 + P.r2 * c.c21;
      ch.r2 = P.r1 * c.c12 + P.r2 * c.c22;
      ch.r3 = P.r3 * c.c11 + P.r4 * c.c21;
      ch.r4 = P.r3 * c.c12 + P.r4 * c.c22;
      ch.parent = static_cast<int32_t>(p);
      ch.level = P.level + 1;
      ch.defno = cs[l].defno;
      ch.no = I.nNumber;
      ch.attDef = d;
      kids.push_back(ch);
      emit(kids.back(), static_cast<uint32_t>(count++));
    }
    return true;
  };

  // A frame holds the children of one expanded node.
  struct Frame {
    std::vector<Work> kids;
    uint32_t first;  // index of kids[0]
    size_t next = 0;
    int32_t def;     // definition put on the path by this frame
  };
  std::vector<Frame> stack;
  std::vector<Work> kids;
  for (size_t j = 0; j < topN; ++j) {
    // Most inserts place definitions without inserts of their own.
    const int32_t d = find(st.EntBlock[j].nNumber);
    if (full || d < 0 || childrenOf(static_cast<size_t>(d)).empty()) continue;
    const uint32_t first = static_cast<uint32_t>(count);
    const Work top = topNode(j);
    if (!expand(top, static_cast<uint32_t>(j), kids)) continue;
    onPath[static_cast<size_t>(top.defno)] = 1;
    stack.push_back({std::move(kids), first, 0, top.defno});
    kids = {};
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.next >= f.kids.size()) {
        onPath[static_cast<size_t>(f.def)] = 0;
        stack.pop_back();
        continue;
      }
      const Work c = f.kids[f.next];
      const uint32_t ci = f.first + static_cast<uint32_t>(f.next++);
      const uint32_t cfirst = static_cast<uint32_t>(count);
      if (expand(c, ci, kids)) {
        onPath[static_cast<size_t>(c.defno)] = 1;
        stack.push_back({std::move(kids), cfirst, 0, c.defno});
        kids = {};
      }
    }
  }
}

}  // namespace

void TJwwEntStore::ForEachTreePlacement(
    const std::function<void(int32_t defno, double x, double y, double r1, double r2, double r3, double r4)>& f) const {
  GrowTree(*this, [&](const Work& k, uint32_t) { f(k.defno, k.x, k.y, k.r1, k.r2, k.r3, k.r4); });
}

void TJwwEntStore::MakeBlockTree() {
  std::vector<TEntJwwBlockTree>().swap(EntBlockTree);
  EntBlockTreeN = 0;
  MarkUsedBlockDefs();
  const size_t topN = Used(EntBlock.size(), EntBlockN);
  if (topN == 0) return;
  std::vector<Work> w;
  w.reserve(std::min(static_cast<size_t>(kJwwBlockTreeMaxNodes), topN * 4 + 16));
  GrowTree(*this, [&](const Work& k, uint32_t index) {
    (void)index;  // always w.size()
    w.push_back(k);
    if (k.parent >= 0) {
      Work& P = w[static_cast<size_t>(k.parent)];
      if (P.childN == 0) P.firstChild = static_cast<uint32_t>(w.size() - 1);
      ++P.childN;
    }
  });

  // Breadth-first layout: level 0 in array order, then the children of each
  // node in turn, each group in the order of its definition's inserts.
  std::vector<uint32_t> order;
  order.reserve(w.size());
  std::vector<int32_t> newIndex(w.size(), -1);
  for (size_t j = 0; j < topN; ++j) {
    newIndex[j] = static_cast<int32_t>(order.size());
    order.push_back(static_cast<uint32_t>(j));
  }
  for (size_t i = 0; i < order.size(); ++i) {
    const Work& k = w[order[i]];
    for (uint32_t c = 0; c < k.childN; ++c) {
      newIndex[k.firstChild + c] = static_cast<int32_t>(order.size());
      order.push_back(k.firstChild + c);
    }
  }
  EntBlockTree.resize(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const Work& k = w[order[i]];
    TEntJwwBlockTree& t = EntBlockTree[i];
    t.att = k.attDef < 0 ? EntBlock[order[i]].att : EntBlockDef[static_cast<size_t>(k.attDef)].att;
    t.level = k.level;
    t.parent = k.parent < 0 ? -1 : newIndex[static_cast<size_t>(k.parent)];
    t.no = k.no;
    t.defno = k.defno;
    if (k.defno >= 0) t.name = EntBlockDef[static_cast<size_t>(k.defno)].strName;
    t.x = k.x;
    t.y = k.y;
    t.r1 = k.r1;
    t.r2 = k.r2;
    t.r3 = k.r3;
    t.r4 = k.r4;
  }
  EntBlockTreeN = static_cast<int32_t>(EntBlockTree.size());
}
