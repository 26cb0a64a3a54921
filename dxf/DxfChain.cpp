// Polyline chaining: lines and arcs of one group and one pen joined end to
// end into polylines whose arc segments carry their sweep.
#include <cmath>
#include <map>
#include <new>
#include <numbers>
#include <tuple>

#include "dxf/DxfPointIndex.h"
#include "dxf/SaveUnit.h"

namespace {

constexpr double kChainTol = 1e-8;

double NormSweep(double a) {
  constexpr double k2Pi = 2 * std::numbers::pi;
  if (a >= 0) return a - std::trunc(a / k2Pi) * k2Pi;
  const double m = std::fabs(a);
  return -(m - std::trunc(m / k2Pi) * k2Pi);
}

struct Attached {
  double x, y, a;
};

// The chain grown from piece i of group g: the pieces attached at its head
// and at its tail, in the order attached. Pieces are taken exactly as a
// repeated walk over the group in list order would take them: within a walk
// the next piece is the first one after the last taken that touches the
// current head or tail; a walk that takes nothing ends the search.
void GrowChain(std::vector<TDXF_PolyWorkEntity>& e, int32_t i, qm::dxf::PointIndex& idx, int32_t cls,
               std::vector<Attached>& head, std::vector<Attached>& tail) {
  double hx = e[i].x1, hy = e[i].y1, tx = e[i].x2, ty = e[i].y2;
  const int32_t n = static_cast<int32_t>(e.size());
  for (int32_t pass = 0; pass < n; ++pass) {
    bool took = false;
    int32_t from = 0;
    for (;;) {
      const int32_t lh = idx.First(hx, hy, cls, from);
      const int32_t lt = idx.First(tx, ty, cls, from);
      const int32_t l = lh < 0 ? lt : (lt < 0 ? lh : std::min(lh, lt));
      if (l < 0) break;
      TDXF_PolyWorkEntity& p = e[l];
      if (qm::dxf::Touch(p.x1, p.y1, hx, hy, kChainTol)) {
        head.push_back({p.x2, p.y2, p.da});
        hx = p.x2, hy = p.y2;
      } else if (qm::dxf::Touch(p.x2, p.y2, hx, hy, kChainTol)) {
        head.push_back({p.x1, p.y1, -p.da});
        hx = p.x1, hy = p.y1;
      } else if (qm::dxf::Touch(p.x1, p.y1, tx, ty, kChainTol)) {
        tail.push_back({p.x2, p.y2, p.da});
        tx = p.x2, ty = p.y2;
      } else {
        tail.push_back({p.x1, p.y1, -p.da});
        tx = p.x1, ty = p.y1;
      }
      p.etp = 0;
      idx.Remove(l);
      took = true;
      from = l + 1;
    }
    if (!took) break;
  }
}

// Chains every unchained piece of one group into polylines appended to out.
void ChainGroup(std::vector<TDXF_PolyWorkEntity>& e, std::vector<TDXF_PolyWorkSub>& out) {
  const int32_t n = static_cast<int32_t>(e.size());
  // Pieces of one pen share a class; a chained piece is not in the index.
  std::map<std::tuple<int32_t, int32_t, int32_t, int32_t>, int32_t> pens;
  std::vector<int32_t> cls(static_cast<size_t>(n));
  std::vector<qm::dxf::PointIndex::Ref> ends;
  ends.reserve(static_cast<size_t>(n) * 2);
  for (int32_t k = 0; k < n; ++k) {
    const TDXF_PolyWorkEntity& p = e[k];
    cls[k] = pens.try_emplace({p.lay, p.col, p.ltp, p.wid}, static_cast<int32_t>(pens.size())).first->second;
    if (p.etp == 0) continue;
    ends.push_back({p.x1, p.y1, k, cls[k]});
    ends.push_back({p.x2, p.y2, k, cls[k]});
  }
  qm::dxf::PointIndex idx(ends, n, kChainTol);
  std::vector<Attached> head, tail;
  for (int32_t i = 0; i < n; ++i) {
    if (e[i].etp == 0) continue;
    TDXF_PolyWorkSub s;
    s.lay = e[i].lay;
    s.col = e[i].col;
    s.ltp = e[i].ltp;
    s.wid = e[i].wid;
    try {
      out.push_back(s);
    } catch (const std::bad_alloc&) {
      continue;  // i stays unchained for a later polyline
    }
    e[i].etp = 0;
    idx.Remove(i);
    head.clear();
    tail.clear();
    GrowChain(e, i, idx, cls[i], head, tail);

    std::vector<TDXF_PLinePoint> v;
    v.reserve(head.size() + tail.size() + 2);
    for (auto it = head.rbegin(); it != head.rend(); ++it) v.push_back({it->x, it->y, -it->a});
    v.push_back({e[i].x1, e[i].y1, e[i].da});
    v.push_back({e[i].x2, e[i].y2, e[i].da});
    for (const Attached& t : tail) {
      v.back().a = t.a;
      v.push_back({t.x, t.y, -t.a});
    }
    out.back().n = static_cast<int32_t>(v.size());
    out.back().v = std::move(v);
  }
}

}  // namespace

void TDXFmodel::Pw_Init() {
  std::vector<TDXF_PolyWorkMain>().swap(dpw1);
  std::vector<TDXF_PolyWorkSub>().swap(dpw2);
  dpw1n = 0;
  dpw2n = 0;
  pwIdx_.clear();
}

int32_t TDXFmodel::Pw_GetIdx(int32_t n) {
  const auto it = pwIdx_.find(n);
  return it == pwIdx_.end() ? -1 : it->second;
}

void TDXFmodel::Pw_AddEnt(int32_t n, int32_t no, int32_t tp, int32_t la, int32_t co, int32_t lt, int32_t wd,
                          double pa1, double pa2, double pa3, double pa4, double pa5) {
  TDXF_PolyWorkEntity p;
  p.eno = no;
  p.etp = tp;
  p.lay = la;
  p.col = co;
  p.ltp = lt;
  p.wid = wd;
  p.x1 = pa1;
  p.y1 = pa2;
  p.x2 = pa3;
  p.y2 = pa4;
  p.da = NormSweep(pa5);
  try {
    int32_t g = Pw_GetIdx(n);
    if (g < 0) {
      dpw1.emplace_back();
      g = static_cast<int32_t>(dpw1.size()) - 1;
      dpw1n = g + 1;
      dpw1[g].no = n;
      try {
        pwIdx_.emplace(n, g);
      } catch (...) {
        dpw1.pop_back();
        dpw1n = g;
        throw;
      }
    }
    TDXF_PolyWorkMain& m = dpw1[g];
    m.e.push_back(p);
    m.en = static_cast<int32_t>(m.e.size());
  } catch (const std::bad_alloc&) {
    // The piece is dropped; the lists keep what they held.
  }
}

void TDXFmodel::Pw_Sort() {
  dpw2.clear();
  dpw2n = 0;
  for (TDXF_PolyWorkMain& g : dpw1) {
    try {
      ChainGroup(g.e, dpw2);
    } catch (const std::bad_alloc&) {
      // Pieces not reached stay unchained.
    }
    dpw2n = static_cast<int32_t>(dpw2.size());
  }
}
