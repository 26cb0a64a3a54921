// Expansion of block inserts into the flat placement tree, and the marks of
// the definitions the drawing uses.
#include <algorithm>
#include <cmath>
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

void TJwwEntStore::MakeBlockTree() {
  std::vector<TEntJwwBlockTree>().swap(EntBlockTree);
  EntBlockTreeN = 0;
  MarkUsedBlockDefs();
  const size_t defN = Used(EntBlockDef.size(), EntBlockDefN);
  const size_t topN = Used(EntBlock.size(), EntBlockN);
  if (topN == 0) return;
  const DefIndex find(EntBlockDef, defN);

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
      const TEntJwwBlockDef& D = EntBlockDef[d];
      const size_t n = Used(D.mBlock.size(), D.mBlockN);
      children[d].reserve(n);
      for (size_t l = 0; l < n; ++l) children[d].push_back({LocalMatrix(D.mBlock[l]), find(D.mBlock[l].nNumber)});
    }
    return children[d];
  };

  // Build depth first, so that "definition already on the path" is one flag
  // per definition; the result is laid out breadth first afterwards.
  const size_t cap = std::max(topN, static_cast<size_t>(kJwwBlockTreeMaxNodes));
  std::vector<Work> w;
  w.reserve(std::min(cap, topN * 4 + 16));
  for (size_t j = 0; j < topN; ++j) {
    const TEntJwwBlock& b = EntBlock[j];
    const Local m = LocalMatrix(b);
    w.push_back({b.DPKijunTen_x, b.DPKijunTen_y, m.c11, m.c12, m.c21, m.c22, -1, 0, find(b.nNumber), b.nNumber, -1});
  }

  std::vector<char> onPath(defN, 0);
  struct Frame {
    size_t node;
    size_t next;  // next child to visit
    int32_t def;  // definition put on the path by this frame
  };
  std::vector<Frame> stack;
  bool full = w.size() >= cap;

  // Creates the children of node k; false when k is not expanded.
  auto expand = [&](size_t k) -> bool {
    const int32_t d = w[k].defno;
    if (d < 0 || onPath[static_cast<size_t>(d)] || full) return false;
    const TEntJwwBlockDef& D = EntBlockDef[static_cast<size_t>(d)];
    const std::vector<Child>& cs = childrenOf(static_cast<size_t>(d));
    size_t n = cs.size();
    if (n == 0) return false;
    if (w.size() + n > cap) {
      n = cap - w.size();
      full = true;
    }
    if (w.size() + n > w.capacity()) w.reserve(std::min(cap, std::max(w.capacity() * 2, w.size() + n)));
    const Work P = w[k];
    w[k].firstChild = static_cast<uint32_t>(w.size());
    w[k].childN = static_cast<uint32_t>(n);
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
      ch.parent = static_cast<int32_t>(k);  // work index; remapped below
      ch.level = P.level + 1;
      ch.defno = cs[l].defno;
      ch.no = I.nNumber;
      ch.attDef = d;
      w.push_back(ch);
    }
    return true;
  };

  for (size_t j = 0; j < topN; ++j) {
    if (!expand(j)) continue;
    int32_t d = w[j].defno;
    onPath[static_cast<size_t>(d)] = 1;
    stack.push_back({j, 0, d});
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.next >= w[f.node].childN) {
        onPath[static_cast<size_t>(f.def)] = 0;
        stack.pop_back();
        continue;
      }
      const size_t c = w[f.node].firstChild + f.next++;
      if (expand(c)) {
        int32_t cd = w[c].defno;
        onPath[static_cast<size_t>(cd)] = 1;
        stack.push_back({c, 0, cd});
      }
    }
  }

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
