// Drawing frames: frame segments closed into rectangles, the frame list and
// its order, and which frame holds an entity.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <new>
#include <numbers>
#include <set>

#include "core/ClipUnit.h"
#include "dxf/DxfPointIndex.h"
#include "dxf/SaveUnit.h"

namespace {

constexpr double kCornerTol = 1e-8;

template <class T>
bool Append(std::vector<T>& list, int32_t& n, const T& r) {
  try {
    list.push_back(r);
  } catch (const std::bad_alloc&) {
    return false;
  }
  n = static_cast<int32_t>(list.size());
  return true;
}

bool Finite4(double a, double b, double c, double d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

}  // namespace

// Boxes of the frames in a uniform grid: a cell lists, in frame order, the
// frames whose box meets it. A frame that holds an item meets the item's
// bounding box, so testing the frames met by that box in list order gives
// the first frame holding the item, as a test of every frame would.
struct TDXFmodel::FrameIndex {
  static constexpr int64_t kMaxCellsPerBox = 64;
  int32_t count = 0;
  double x0 = 0, y0 = 0, cw = 1, ch = 1;
  int64_t nx = 0, ny = 0;
  std::vector<std::vector<int32_t>> cells;
  std::vector<int32_t> always;  // frames in too many cells, or with non-finite corners

  explicit FrameIndex(const std::vector<TJwZumenWakuWork>& w) : count(static_cast<int32_t>(w.size())) {
    bool any = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (const TJwZumenWakuWork& f : w) {
      if (!Finite4(f.x1, f.y1, f.x2, f.y2)) continue;
      if (!any) x1 = f.x1, y1 = f.y1, x2 = f.x2, y2 = f.y2;
      x1 = std::min(x1, f.x1), y1 = std::min(y1, f.y1), x2 = std::max(x2, f.x2), y2 = std::max(y2, f.y2);
      any = true;
    }
    const int64_t g = std::clamp<int64_t>(static_cast<int64_t>(std::sqrt(double(w.size()))), 1, 256);
    nx = ny = g;
    x0 = x1, y0 = y1;
    cw = (x2 - x1) / double(g), ch = (y2 - y1) / double(g);
    if (!(cw > 0) || !std::isfinite(cw)) cw = 1;
    if (!(ch > 0) || !std::isfinite(ch)) ch = 1;
    cells.resize(static_cast<size_t>(nx * ny));
    for (int32_t i = 0; i < count; ++i) {
      const TJwZumenWakuWork& f = w[static_cast<size_t>(i)];
      int64_t a = 0, b = 0, c = 0, d = 0;
      if (Finite4(f.x1, f.y1, f.x2, f.y2)) Range(f.x1, f.y1, f.x2, f.y2, a, b, c, d);
      if (!Finite4(f.x1, f.y1, f.x2, f.y2) || (c - a + 1) * (d - b + 1) > kMaxCellsPerBox) {
        always.push_back(i);
        continue;
      }
      for (int64_t ix = a; ix <= c; ++ix)
        for (int64_t iy = b; iy <= d; ++iy) cells[static_cast<size_t>(ix * ny + iy)].push_back(i);
    }
  }
  int64_t CellX(double x) const {
    return std::clamp<int64_t>(static_cast<int64_t>(std::floor((x - x0) / cw)), 0, nx - 1);
  }
  int64_t CellY(double y) const {
    return std::clamp<int64_t>(static_cast<int64_t>(std::floor((y - y0) / ch)), 0, ny - 1);
  }
  // Cells met by the box.
  void Range(double x1, double y1, double x2, double y2, int64_t& a, int64_t& b, int64_t& c,
             int64_t& d) const {
    a = CellX(x1), b = CellY(y1), c = CellX(x2), d = CellY(y2);
  }
  // Candidate frames, ascending; false when every frame must be tested.
  bool Candidates(double x1, double y1, double x2, double y2, std::vector<int32_t>& out) const {
    out = always;
    if (!Finite4(x1, y1, x2, y2)) return false;
    int64_t a, b, c, d;
    Range(x1, y1, x2, y2, a, b, c, d);
    if ((c - a + 1) * (d - b + 1) > kMaxCellsPerBox) return false;
    for (int64_t ix = a; ix <= c; ++ix)
      for (int64_t iy = b; iy <= d; ++iy) {
        const std::vector<int32_t>& l = cells[static_cast<size_t>(ix * ny + iy)];
        out.insert(out.end(), l.begin(), l.end());
      }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return true;
  }
};

void TDXFmodel::InitZwhv(bool f) {
  std::vector<TJwZumenWakuWork>().swap(zw_h);
  std::vector<TJwZumenWakuWork>().swap(zw_v);
  zw_hn = zw_vn = 0;
  if (f) {
    std::vector<TJwZumenWakuWork>().swap(zw_w);
    zw_wn = 0;
    zwIdx_.reset();
  }
}

void TDXFmodel::Zw_AddH(double x1, double y1, double x2, double y2) {
  Append(zw_h, zw_hn, TJwZumenWakuWork{0, x1, y1, x2, y2});
}

void TDXFmodel::Zw_AddV(double x1, double y1, double x2, double y2) {
  Append(zw_v, zw_vn, TJwZumenWakuWork{0, x1, y1, x2, y2});
}

void TDXFmodel::Zw_AddW(int32_t n, double x1, double x2, double y1, double y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  Append(zw_w, zw_wn, TJwZumenWakuWork{n, x1, y1, x2, y2});
  zwIdx_.reset();
}

namespace {

// The other corner of segment s when one of its ends matches (x, y): its
// start is tried before its end.
bool OtherEnd(const TJwZumenWakuWork& s, double x, double y, double& ox, double& oy) {
  if (qm::dxf::Touch(s.x1, s.y1, x, y, kCornerTol)) {
    ox = s.x2, oy = s.y2;
    return true;
  }
  if (qm::dxf::Touch(s.x2, s.y2, x, y, kCornerTol)) {
    ox = s.x1, oy = s.y1;
    return true;
  }
  return false;
}

qm::dxf::PointIndex EndIndex(const std::vector<TJwZumenWakuWork>& s) {
  std::vector<qm::dxf::PointIndex::Ref> r;
  r.reserve(s.size() * 2);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i].no != 0) continue;
    r.push_back({s[i].x1, s[i].y1, static_cast<int32_t>(i), 0});
    r.push_back({s[i].x2, s[i].y2, static_cast<int32_t>(i), 0});
  }
  return qm::dxf::PointIndex(r, static_cast<int32_t>(s.size()), kCornerTol);
}

}  // namespace

namespace {

// A segment's exact coordinates. Two segments of one geometry answer every
// step of the search alike (either could stand for the other), so a search
// that failed from one fails from the other while no segment has been used.
using SegKey = std::array<uint64_t, 4>;
SegKey KeyOf(const TJwZumenWakuWork& s) {
  return {std::bit_cast<uint64_t>(s.x1), std::bit_cast<uint64_t>(s.y1), std::bit_cast<uint64_t>(s.x2),
          std::bit_cast<uint64_t>(s.y2)};
}

}  // namespace

void TDXFmodel::Zw_SearchBox() {
  qm::dxf::PointIndex hi = EndIndex(zw_h), vi = EndIndex(zw_v);
  // Segments are looked at in list order at every step, as a walk over the
  // lists would; the index only skips those that do not touch the corner, and
  // a segment like one that already led nowhere is not followed again.
  std::set<SegKey> failedH, failedV, failedK;
  for (size_t h = 0; h < zw_h.size(); ++h) {
    if (zw_h[h].no != 0) continue;
    const TJwZumenWakuWork H = zw_h[h];
    if (failedH.contains(KeyOf(H))) continue;
    bool closed = false;
    failedV.clear();
    for (int32_t v = vi.First(H.x2, H.y2, 0, 0); v >= 0 && !closed; v = vi.First(H.x2, H.y2, 0, v + 1)) {
      double bx, by;
      if (!OtherEnd(zw_v[v], H.x2, H.y2, bx, by) || failedV.contains(KeyOf(zw_v[v]))) continue;
      failedK.clear();
      for (int32_t k = hi.First(bx, by, 0, 0); k >= 0 && !closed; k = hi.First(bx, by, 0, k + 1)) {
        double cx, cy;
        if (static_cast<size_t>(k) == h || !OtherEnd(zw_h[k], bx, by, cx, cy) || failedK.contains(KeyOf(zw_h[k])))
          continue;
        for (int32_t w = vi.First(cx, cy, 0, 0); w >= 0 && !closed; w = vi.First(cx, cy, 0, w + 1)) {
          double dx, dy;
          if (w == v || !OtherEnd(zw_v[w], cx, cy, dx, dy)) continue;
          if (!qm::dxf::Touch(dx, dy, H.x1, H.y1, kCornerTol)) continue;
          const int32_t before = zw_wn;
          Zw_AddW(0, H.x1, H.x2, zw_v[v].y1, zw_v[v].y2);
          closed = true;
          if (zw_wn == before) break;  // no room for the frame: the sides stay free
          zw_h[h].no = zw_h[k].no = zw_v[v].no = zw_v[w].no = zw_wn;
          hi.Remove(static_cast<int32_t>(h));
          hi.Remove(k);
          vi.Remove(v);
          vi.Remove(w);
          failedH.clear();
        }
        if (!closed) failedK.insert(KeyOf(zw_h[k]));
      }
      if (!closed) failedV.insert(KeyOf(zw_v[v]));
    }
    if (!closed) failedH.insert(KeyOf(H));
  }
}

void TDXFmodel::Zw_SortN() {
  if (zw_wn > 1 && Ver == kDxfVerAC1009) {
    zw_w.resize(1);
    zw_wn = 1;
  }
  zwIdx_.reset();
  const size_t n = zw_w.size();
  if (n < 2) return;
  // Selection by exchange: position i takes the first of the smallest numbers
  // after it when that is smaller than its own. A tree of (number, position)
  // minima finds it in log time, so many frames do not make it quadratic.
  size_t size = 1;
  while (size < n) size *= 2;
  struct Min {
    int32_t no;
    size_t pos;
  };
  const Min none{INT32_MAX, SIZE_MAX};
  auto better = [](const Min& a, const Min& b) { return a.no < b.no || (a.no == b.no && a.pos < b.pos); };
  std::vector<Min> t(2 * size, none);
  auto set = [&](size_t p) {
    size_t k = p + size;
    t[k] = {zw_w[p].no, p};
    for (k /= 2; k >= 1; k /= 2) t[k] = better(t[2 * k + 1], t[2 * k]) ? t[2 * k + 1] : t[2 * k];
  };
  for (size_t p = 0; p < n; ++p) t[p + size] = {zw_w[p].no, p};
  for (size_t k = size - 1; k >= 1; --k) t[k] = better(t[2 * k + 1], t[2 * k]) ? t[2 * k + 1] : t[2 * k];
  auto query = [&](size_t lo, size_t hi) {  // [lo, hi)
    Min r = none;
    for (size_t a = lo + size, b = hi + size; a < b; a /= 2, b /= 2) {
      if (a & 1) {
        if (better(t[a], r)) r = t[a];
        ++a;
      }
      if (b & 1) {
        --b;
        if (better(t[b], r)) r = t[b];
      }
    }
    return r;
  };
  for (size_t i = 0; i + 1 < n; ++i) {
    const Min m = query(i + 1, n);
    if (m.no < zw_w[i].no) {
      std::swap(zw_w[i], zw_w[m.pos]);
      set(i);
      set(m.pos);
    }
  }
}

template <class Holds>
int32_t TDXFmodel::Zw_First(double minx, double miny, double maxx, double maxy, Holds holds) {
  if (!zwIdx_ || zwIdx_->count != zw_wn) zwIdx_ = std::make_shared<const FrameIndex>(zw_w);
  auto test = [&](int32_t i) {
    const TJwZumenWakuWork& f = zw_w[static_cast<size_t>(i)];
    return holds(f.x1, f.y1, f.x2, f.y2);
  };
  std::vector<int32_t> c;
  if (!zwIdx_->Candidates(minx, miny, maxx, maxy, c)) {
    for (int32_t i = 0; i < zw_wn; ++i)
      if (test(i)) return i;
    return -1;
  }
  for (int32_t i : c)
    if (test(i)) return i;
  return -1;
}

int32_t TDXFmodel::Zw_ClipTen(double px, double py) {
  return Zw_First(px, py, px, py, [&](double x1, double y1, double x2, double y2) {
    return ClipPoint(px, py, x1, y1, x2, y2) == 0;
  });
}

namespace {

// Bounding box of the points (xs[i], ys[i]).
template <size_t N>
void Bounds(const double (&xs)[N], const double (&ys)[N], double& a, double& b, double& c, double& d) {
  a = c = xs[0], b = d = ys[0];
  for (size_t i = 1; i < N; ++i) {
    a = std::min(a, xs[i]), c = std::max(c, xs[i]);
    b = std::min(b, ys[i]), d = std::max(d, ys[i]);
  }
  // NaN stays visible to the index, which then tests every frame.
  for (size_t i = 0; i < N; ++i)
    if (std::isnan(xs[i]) || std::isnan(ys[i])) a = std::nan("");
}

// Whether any edge of the closed polygon (xs, ys) is at least partly inside.
template <size_t N>
bool AnyEdgeIn(const double (&xs)[N], const double (&ys)[N], double x1, double y1, double x2, double y2,
               size_t edges) {
  for (size_t i = 0; i < edges; ++i) {
    const size_t j = (i + 1) % N;
    if (ClipLineTest(xs[i], ys[i], xs[j], ys[j], x1, y1, x2, y2) < 2) return true;
  }
  return false;
}

}  // namespace

int32_t TDXFmodel::Zw_ClipLine(double px1, double py1, double px2, double py2) {
  const double xs[2] = {px1, px2}, ys[2] = {py1, py2};
  double a, b, c, d;
  Bounds(xs, ys, a, b, c, d);
  return Zw_First(a, b, c, d, [&](double x1, double y1, double x2, double y2) {
    return ClipLineTest(px1, py1, px2, py2, x1, y1, x2, y2) < 2;
  });
}

int32_t TDXFmodel::Zw_ClipTriangle(double px1, double py1, double px2, double py2, double px3, double py3) {
  const double xs[3] = {px1, px2, px3}, ys[3] = {py1, py2, py3};
  double a, b, c, d;
  Bounds(xs, ys, a, b, c, d);
  return Zw_First(a, b, c, d, [&](double x1, double y1, double x2, double y2) {
    return AnyEdgeIn(xs, ys, x1, y1, x2, y2, 3);
  });
}

int32_t TDXFmodel::Zw_ClipSquare(double px1, double py1, double px2, double py2, double px3, double py3,
                                 double px4, double py4) {
  const double xs[4] = {px1, px2, px3, px4}, ys[4] = {py1, py2, py3, py4};
  double a, b, c, d;
  Bounds(xs, ys, a, b, c, d);
  return Zw_First(a, b, c, d, [&](double x1, double y1, double x2, double y2) {
    return AnyEdgeIn(xs, ys, x1, y1, x2, y2, 4);
  });
}

int32_t TDXFmodel::Zw_ClipArc(double px, double py, double pr, double ph, double ps, double pd, double pk) {
  constexpr double kDeg = std::numbers::pi / 180;
  const bool whole = std::fabs(pd) <= 1e-10 || std::fabs(pd - 360) <= 1e-10;
  // Five points on the curve; the four chords between them stand for it.
  double xs[6], ys[6];
  for (int i = 0; i <= 4; ++i) {
    const double t = whole ? i * std::numbers::pi / 2 : (ps + pd * i / 4) * kDeg;
    EllipsePoint(px, py, pr, ph, pk * kDeg, t, xs[i], ys[i]);
  }
  xs[5] = px, ys[5] = py;
  double a, b, c, d;
  if (whole) {
    Bounds(xs, ys, a, b, c, d);
  } else {
    const double cx[5] = {xs[0], xs[1], xs[2], xs[3], xs[4]}, cy[5] = {ys[0], ys[1], ys[2], ys[3], ys[4]};
    Bounds(cx, cy, a, b, c, d);
  }
  return Zw_First(a, b, c, d, [&](double x1, double y1, double x2, double y2) {
    if (whole && ClipPoint(px, py, x1, y1, x2, y2) == 0) return true;
    for (int i = 0; i < 4; ++i)
      if (ClipLineTest(xs[i], ys[i], xs[i + 1], ys[i + 1], x1, y1, x2, y2) < 2) return true;
    return false;
  });
}
