// Placement of the layer groups: one scale in model space, groups side by
// side with a paper-space viewport per scale, or one layout per frame.
#include <algorithm>
#include <cmath>

#include "core/JwwListView.h"
#include "dxf/SaveUnit.h"

namespace {

// deLgp always has its 16 groups while the model lives; a caller's group
// number outside them reads the nearest one.
size_t GroupAt(int32_t g) { return static_cast<size_t>(std::clamp(g, 0, 15)); }

}  // namespace

void TDXFmodel::SetLgp(int32_t base, int32_t nmax) {
  if (deLgp.size() < 16) deLgp.resize(16);
  deVport.clear();
  deVportN = 0;
  const size_t b = GroupAt(base);
  if (Spa == 0) {
    // The base scale is copied before the loop, which overwrites all the groups, the base group's
    // own entry included.
    const double sc = deLgp[b].sc;
    for (TDXF_LGroup& g : deLgp) g = {0, sc, 0, 0};
    return;
  }
  if (Spa == 2) {
    SetLayout(nmax);
    return;
  }
  AddVPort(1, 1.0, 0, 0, 0, 0, papx, papy, papx / 2, papy / 2, papy);
  int32_t count = 0;
  double px = 0;
  for (size_t g = 0; g < 16; ++g) {
    if (g == b) {
      deLgp[g] = {0, 1.0, 0, 0};
      continue;
    }
    bool found = false;
    for (size_t j = 0; j < g; ++j) {
      // The base group's scale has already been replaced by 1.0 when it comes up here, so it is
      // skipped: another group of scale 1 must get its own viewport, not join paper space.
      if (j == b || !SameValueE12(deLgp[j].sc, deLgp[g].sc)) continue;
      deLgp[g].n = deLgp[j].n;
      deLgp[g].dx = deLgp[j].dx;
      deLgp[g].dy = deLgp[j].dy;
      found = true;
      break;
    }
    if (found) continue;
    ++count;
    deLgp[g].n = count;
    deLgp[g].dx = px;
    deLgp[g].dy = 0;
    AddVPort(1, deLgp[g].sc, px, 0, 0, 0, 0, 0, 0, 0, 0);
    // Each new scale moves on by twice the paper width at that scale: with papx 420 and scales
    // 100, 50 and 200, the offsets are 0, 84000 and 126000.
    px += papx * deLgp[g].sc * 2;
  }
}

void TDXFmodel::SetVPortMinMax(int32_t i, double x, double y) {
  if (i < 0 || i >= deVportN || static_cast<size_t>(i) >= deVport.size()) return;
  TDXF_ViewPort& v = deVport[static_cast<size_t>(i)];
  // The first point sets both corners, so the box starts from a real point and not from the stored
  // values.
  if (!v.mf) {
    v.x1 = v.x2 = x;
    v.y1 = v.y2 = y;
    v.mf = true;
    return;
  }
  v.x1 = std::min(v.x1, x);
  v.y1 = std::min(v.y1, y);
  v.x2 = std::max(v.x2, x);
  v.y2 = std::max(v.y2, y);
}

void TDXFmodel::SetVPortArea() {
  const size_t n = UsedCount(deVport, deVportN);
  for (size_t i = 1; i < n; ++i) {
    TDXF_ViewPort& v = deVport[i];
    v.x1 -= 5;
    v.y1 -= 5;
    v.x2 += 5;
    v.y2 += 5;
    v.cx = (v.x1 + v.x2) / 2;
    v.cy = (v.y1 + v.y2) / 2;
    v.w = std::fabs(v.x2 - v.x1);
    v.h = std::fabs(v.y2 - v.y1);
    // Corners are in paper units, the view in model units: x from 10 to 110 with sc 100 and dx
    // 84000 widens to 5 to 115, giving cx 60, w 110 and vx 90000.
    v.vx = (v.x1 + v.x2) * v.sc / 2 + v.dx;
    v.vy = (v.y1 + v.y2) * v.sc / 2 + v.dy;
    v.vh = v.sc * v.h;
  }
}

void TDXFmodel::SetLayout(int32_t nmax) {
  if (Spa != 2) return;
  Ltn = std::max(zw_wn, 2);
  if (deLgp.size() < 16) deLgp.resize(16);
  const double psc = deLgp[GroupAt(nmax)].sc;
  for (int32_t i = 0; i < zw_wn; ++i) {
    const TJwZumenWakuWork& f = zw_w[static_cast<size_t>(i)];
    const double hw = std::fabs(f.x2 - f.x1) / 2, hh = std::fabs(f.y2 - f.y1) / 2;
    AddVPort(i + 1, 1.0, 0, 0, 0, 0, papx, papy, papx / 2, papy / 2, papy);
    // Frame coordinates count from the paper's centre, hence the half paper size: x from 0 to 100
    // with papx 420 and psc 50 puts the view centre at 13000.
    AddVPort(i + 1, psc, 0, 0, hw, hh, 2 * hw, 2 * hh, ((f.x1 + f.x2) / 2 + papx / 2) * psc,
             ((f.y1 + f.y2) / 2 + papy / 2) * psc, std::fabs(f.y2 - f.y1) * psc);
  }
}
