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

// Work node: the tree node plus the range of its children, which are always
// created together and so lie side by side.
struct Work {
  TEntJwwBlockTree n;
  size_t firstChild = 0;
  size_t childN = 0;
};

}  // namespace

void TJwwEntStore::MakeBlockTree() {
  std::vector<TEntJwwBlockTree>().swap(EntBlockTree);
  EntBlockTreeN = 0;
  const size_t defN = Used(EntBlockDef.size(), EntBlockDefN);
  for (auto& d : EntBlockDef) {
    d.ref_flag = false;
    d.ref_no = -1;
  }
  EntBlockNum = 0;
  const size_t topN = Used(EntBlock.size(), EntBlockN);
  if (topN == 0) return;

  // First definition of every number.
  std::unordered_map<uint32_t, int32_t> byNumber;
  byNumber.reserve(defN * 2 + 1);
  for (size_t i = 0; i < defN; ++i) byNumber.emplace(EntBlockDef[i].nNumber, static_cast<int32_t>(i));
  auto find = [&](uint32_t no) -> int32_t {
    auto it = byNumber.find(no);
    return it == byNumber.end() ? -1 : it->second;
  };

  // Used definitions: everything reachable from the drawing's own inserts.
  // Walked over the definitions themselves, so it never depends on how far
  // the tree below was allowed to grow.
  {
    std::vector<int32_t> stack;
    for (size_t j = 0; j < topN; ++j) {
      int32_t d = find(EntBlock[j].nNumber);
      if (d >= 0 && !EntBlockDef[static_cast<size_t>(d)].ref_flag) {
        EntBlockDef[static_cast<size_t>(d)].ref_flag = true;
        stack.push_back(d);
      }
    }
    while (!stack.empty()) {
      const TEntJwwBlockDef& D = EntBlockDef[static_cast<size_t>(stack.back())];
      stack.pop_back();
      const size_t n = Used(D.mBlock.size(), D.mBlockN);
      for (size_t l = 0; l < n; ++l) {
        int32_t c = find(D.mBlock[l].nNumber);
        if (c >= 0 && !EntBlockDef[static_cast<size_t>(c)].ref_flag) {
          EntBlockDef[static_cast<size_t>(c)].ref_flag = true;
          stack.push_back(c);
        }
      }
    }
  }

  auto setDef = [&](TEntJwwBlockTree& t) {
    t.defno = find(t.no);
    if (t.defno >= 0) t.name = EntBlockDef[static_cast<size_t>(t.defno)].strName;
  };

  // Build depth first, so that "definition already on the path" is one flag
  // per definition; the result is laid out breadth first afterwards.
  const size_t cap = std::max(topN, static_cast<size_t>(kJwwBlockTreeMaxNodes));
  std::vector<Work> w;
  w.reserve(std::min(cap, topN * 4 + 16));
  for (size_t j = 0; j < topN; ++j) {
    const TEntJwwBlock& b = EntBlock[j];
    const Local m = LocalMatrix(b);
    Work k;
    k.n.att = b.att;
    k.n.level = 0;
    k.n.parent = -1;
    k.n.no = b.nNumber;
    k.n.x = b.DPKijunTen_x;
    k.n.y = b.DPKijunTen_y;
    k.n.r1 = m.c11;
    k.n.r2 = m.c12;
    k.n.r3 = m.c21;
    k.n.r4 = m.c22;
    setDef(k.n);
    w.push_back(std::move(k));
  }

  std::vector<char> onPath(defN, 0);
  struct Frame {
    size_t node;
    size_t next;  // next child to visit
    int32_t def;  // definition put on the path by this frame, -1 when none
  };
  std::vector<Frame> stack;
  bool full = w.size() >= cap;

  // Creates the children of node k; false when k is not expanded.
  auto expand = [&](size_t k) -> bool {
    const int32_t d = w[k].n.defno;
    if (d < 0 || onPath[static_cast<size_t>(d)] || full) return false;
    const TEntJwwBlockDef& D = EntBlockDef[static_cast<size_t>(d)];
    size_t n = Used(D.mBlock.size(), D.mBlockN);
    if (n == 0) return false;
    if (w.size() + n > cap) {
      n = cap - w.size();
      full = true;
    }
    const TEntJwwBlockTree P = w[k].n;
    w[k].firstChild = w.size();
    w[k].childN = n;
    for (size_t l = 0; l < n; ++l) {
      const TEntJwwBlock& I = D.mBlock[l];
      const Local c = LocalMatrix(I);
      const double bx = I.DPKijunTen_x, by = I.DPKijunTen_y;
      Work ch;
      ch.n.att = D.att;
      ch.n.level = P.level + 1;
      ch.n.parent = static_cast<int32_t>(k);  // work index; remapped below
      ch.n.no = I.nNumber;
      ch.n.x = (P.r1 * bx + P.x) + P.r2 * by;
      ch.n.y = (P.r3 * bx + P.y) + P.r4 * by;
      ch.n.r1 = P.r1 * c.c11 + P.r2 * c.c21;
      ch.n.r2 = P.r1 * c.c12 + P.r2 * c.c22;
      ch.n.r3 = P.r3 * c.c11 + P.r4 * c.c21;
      ch.n.r4 = P.r3 * c.c12 + P.r4 * c.c22;
      setDef(ch.n);
      w.push_back(std::move(ch));
    }
    return true;
  };

  for (size_t j = 0; j < topN; ++j) {
    if (!expand(j)) continue;
    int32_t d = w[j].n.defno;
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
        int32_t cd = w[c].n.defno;
        onPath[static_cast<size_t>(cd)] = 1;
        stack.push_back({c, 0, cd});
      }
    }
  }

  // Breadth-first layout: level 0 in array order, then the children of each
  // node in turn, each group in the order of its definition's inserts.
  std::vector<size_t> order;
  order.reserve(w.size());
  std::vector<int32_t> newIndex(w.size(), -1);
  for (size_t j = 0; j < topN; ++j) {
    newIndex[j] = static_cast<int32_t>(order.size());
    order.push_back(j);
  }
  for (size_t i = 0; i < order.size(); ++i) {
    const Work& k = w[order[i]];
    for (size_t c = 0; c < k.childN; ++c) {
      newIndex[k.firstChild + c] = static_cast<int32_t>(order.size());
      order.push_back(k.firstChild + c);
    }
  }
  EntBlockTree.reserve(order.size());
  for (size_t o : order) {
    TEntJwwBlockTree t = std::move(w[o].n);
    if (t.parent >= 0) t.parent = newIndex[static_cast<size_t>(t.parent)];
    EntBlockTree.push_back(std::move(t));
  }
  EntBlockTreeN = static_cast<int32_t>(EntBlockTree.size());

  int32_t counter = 0;
  for (size_t i = 0; i < defN; ++i) {
    if (EntBlockDef[i].ref_flag) EntBlockDef[i].ref_no = counter++;
  }
  EntBlockNum = counter;
}
