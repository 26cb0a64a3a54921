// Viewport boxes of the block inserts (paper-space mode 1): every node of
// the block tree widens the viewports of its definition's layer groups by
// the definition's sample points, moved by the node's transform.
#include <vector>

#include "core/UnitVal.h"
#include "dxf/JwDxfExport.h"
#include "dxf/JwDxfSamples.h"

using namespace jwdxf;

void TJwDxfExport::DxfBlockTreeExtents() {
  TDXFmodel& m = *DxfModel;
  const size_t nodes = UsedCount(store_.EntBlockTree, store_.EntBlockTreeN);
  const double ox = gDxfPapX / 2, oy = gDxfPapY / 2;
  // A definition's sample points are the same at every node that places it:
  // they are gathered once, and a node only moves them. Definitions beyond
  // what is kept are gathered again at every node.
  struct Sample {
    int32_t vp;
    double x, y;
  };
  constexpr size_t kSamplesPerSlot = 34;  // an arc solid's centre or corner and 33 arc points
  size_t room = size_t{1} << 20;          // samples kept, all definitions together
  auto gather = [&](int32_t defno, auto&& take) {
    const TJwDxfList L = List(defno);
    auto addTo = [&](const TEntJwwAttr& at) {
      const int32_t vp = m.deLgp[static_cast<size_t>(GroupOf(at))].n;
      return [&take, vp](double px, double py) { take(vp, px, py); };
    };
    auto lineS = [](const TEntJwwLine& l, auto add) { LineSamples(l, NoShift{}, add); };
    auto textS = [](const TEntJwwMoji& r, auto add) {
      if (!IsImageMoji(r.str)) TextSamples(TextBoxOf(r, NoShift{}), add);
    };
    for (int32_t j = 0; j < static_cast<int32_t>(L.no.size()); ++j) {
      if (Consumed(defno, j)) continue;
      const TEntJwwNo& s = L.no[static_cast<size_t>(j)];
      switch (s.EntType) {
        case kJwwEntLine:
          if (auto* r = TJwDxfList::At(L.line, s.EntNo)) lineS(*r, addTo(r->att));
          break;
        case kJwwEntEnko:
          if (auto* r = TJwDxfList::At(L.enko, s.EntNo)) {
            ArcSamples(*r, ArcOf(*r), NoShift{}, addTo(r->att));
          }
          break;
        case kJwwEntTen:
          if (auto* r = TJwDxfList::At(L.ten, s.EntNo)) addTo(r->att)(r->start_x, r->start_y);
          break;
        case kJwwEntMoji:
          if (auto* r = TJwDxfList::At(L.moji, s.EntNo)) textS(*r, addTo(r->att));
          break;
        case kJwwEntSunpo:
          if (auto* r = TJwDxfList::At(L.sunpo, s.EntNo)) {
            lineS(r->Sen, addTo(r->Sen.att));
            if (r->bSxfMode != 0) {
              lineS(r->Ho1, addTo(r->Ho1.att));
              lineS(r->Ho2, addTo(r->Ho2.att));
            }
            textS(r->Moji, addTo(r->Moji.att));
          }
          break;
        case kJwwEntSolid:
          if (auto* r = TJwDxfList::At(L.solid, s.EntNo)) {
            auto add = addTo(r->att);
            if (r->att.nPenStyle < 101) {
              SolidSamples(*r, SolidCorners(*r), NoShift{}, add);
              break;
            }
            const Pt P1{r->start_x, r->start_y};
            ArcVals a = ArcOf(r->end_y, r->DPoint2_y, r->DPoint3_x, r->DPoint2_x);
            const double kind = r->DPoint3_y;
            const int32_t st = r->att.nPenStyle;
            const bool full = std::fabs(kind - 100) <= 1e-10;
            if ((st == 101 || st == 111) && full) a.sweep = 0;
            if (st == 101) {
              if (std::fabs(kind) <= 1e-10 || full) {
                add(P1.x, P1.y);
              } else if (std::fabs(kind - 5) > 1e-10) {
                double sx, sy, ex, ey, tx, ty;
                EllipseArcPoints(P1.x, P1.y, r->end_x, a.f, Rad(a.start), Rad(a.sweep), Rad(a.tilt), sx, sy, ex, ey,
                                 tx, ty);
                add(tx, ty);
              }
            }
            ArcSamples(P1.x, P1.y, r->end_x, a.f, a.tilt, a.start, a.sweep, add);
          }
          break;
        default:
          break;
      }
    }
  };
  std::vector<std::vector<Sample>> samples(static_cast<size_t>(std::max(n2_, 0)));
  std::vector<char> state(samples.size(), 0);  // 1 kept, 2 gathered at every node
  for (size_t k = 0; k < nodes; ++k) {
    const TEntJwwBlockTree& t = store_.EntBlockTree[k];
    if (t.defno < 0 || t.defno >= n2_) continue;
    auto place = [&](int32_t vp, double px, double py) {
      m.SetVPortMinMax(vp, t.r1 * px + t.r2 * py + t.x + ox, t.r3 * px + t.r4 * py + t.y + oy);
    };
    const size_t d = static_cast<size_t>(t.defno);
    if (state[d] == 0) {
      const size_t most = List(t.defno).no.size() * kSamplesPerSlot;
      state[d] = most <= room ? 1 : 2;
      if (state[d] == 1) {
        room -= most;
        gather(t.defno, [&](int32_t vp, double px, double py) { samples[d].push_back({vp, px, py}); });
      }
    }
    if (state[d] == 2) {
      gather(t.defno, place);
      continue;
    }
    for (const Sample& p : samples[d]) place(p.vp, p.x, p.y);
  }
}
