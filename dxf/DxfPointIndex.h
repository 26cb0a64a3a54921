#pragma once
// End points of numbered items in a grid of square cells, for finding the
// first item whose end touches a point (both coordinates within a
// tolerance) without looking at every item. Cells are at least twice the
// tolerance, so a touching point lies in the query point's cell or one of its
// eight neighbours; the touch itself is always tested exactly on the
// coordinates. Items carry a class (only items of the asked class are
// found) and can be removed; removed entries are skipped in near constant
// time, so a crowded point does not make every later query slow.
// Non-finite points touch nothing and are not stored.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qm::dxf {

// Steps taken by First over every index so far (one a call, one for each
// entry looked at or removed entry stepped over): the search's work, which
// tests bound by the input's size.
inline std::atomic<uint64_t> gPointIndexSteps{0};

inline bool Touch(double x1, double y1, double x2, double y2, double tol) {
  return std::fabs(x1 - x2) <= tol && std::fabs(y1 - y2) <= tol;
}

class PointIndex {
 public:
  struct Ref {
    double x = 0, y = 0;
    int32_t item = 0;  // the caller's number, 0 to items - 1
    int32_t cls = 0;
  };

  PointIndex(const std::vector<Ref>& pts, int32_t items, double tol) : tol_(tol) {
    double m = 0;
    for (const Ref& p : pts)
      if (Finite(p)) m = std::max({m, std::fabs(p.x), std::fabs(p.y)});
    // Cell numbers stay well inside 64 bits, however large the coordinates.
    cell_ = std::max(2 * tol, m * 0x1p-40);
    e_.reserve(pts.size());
    for (const Ref& p : pts)
      if (Finite(p)) e_.push_back({{Cell(p.x), Cell(p.y), p.cls, p.item}, p.x, p.y});
    std::sort(e_.begin(), e_.end(), [](const Entry& a, const Entry& b) { return a.k < b.k; });
    skip_.resize(e_.size() + 1);
    for (size_t i = 0; i < skip_.size(); ++i) skip_[i] = static_cast<int32_t>(i);
    first_.assign(static_cast<size_t>(std::max(items, 0)) + 1, 0);
    for (const Entry& e : e_)
      if (e.k.item >= 0 && e.k.item < items) ++first_[static_cast<size_t>(e.k.item) + 1];
    for (size_t i = 1; i < first_.size(); ++i) first_[i] += first_[i - 1];
    at_.resize(e_.size());
    std::vector<int32_t> fill(first_.begin(), first_.end() - 1);
    for (size_t i = 0; i < e_.size(); ++i) {
      const int32_t it = e_[i].k.item;
      if (it >= 0 && it < items) at_[static_cast<size_t>(fill[static_cast<size_t>(it)]++)] =
          static_cast<int32_t>(i);
    }
  }

  // The smallest item number >= from of class cls with an end touching (x, y);
  // -1 when there is none.
  int32_t First(double x, double y, int32_t cls, int32_t from) {
    if (!std::isfinite(x) || !std::isfinite(y)) return -1;
    const int64_t cx = Cell(x), cy = Cell(y);
    int32_t best = -1;
    uint64_t steps = 1;
    for (int64_t i = cx - 1; i <= cx + 1; ++i)
      for (int64_t j = cy - 1; j <= cy + 1; ++j) {
        const Key lo{i, j, cls, from};
        auto it = std::lower_bound(e_.begin(), e_.end(), lo, [](const Entry& e, const Key& k) { return e.k < k; });
        for (int32_t n = Next(static_cast<int32_t>(it - e_.begin()), steps); n < static_cast<int32_t>(e_.size());
             n = Next(n + 1, steps)) {
          ++steps;
          const Entry& e = e_[static_cast<size_t>(n)];
          if (e.k.cx != i || e.k.cy != j || e.k.cls != cls) break;
          if (best >= 0 && e.k.item >= best) break;
          if (Touch(e.x, e.y, x, y, tol_)) {
            best = e.k.item;
            break;
          }
        }
      }
    gPointIndexSteps.fetch_add(steps, std::memory_order_relaxed);
    return best;
  }

  // The item is found no more.
  void Remove(int32_t item) {
    if (item < 0 || static_cast<size_t>(item) + 1 >= first_.size()) return;
    for (int32_t k = first_[static_cast<size_t>(item)]; k < first_[static_cast<size_t>(item) + 1]; ++k) {
      const int32_t n = at_[static_cast<size_t>(k)];
      skip_[static_cast<size_t>(n)] = n + 1;
    }
  }

 private:
  struct Key {
    int64_t cx, cy;
    int32_t cls, item;
    auto operator<=>(const Key&) const = default;
  };
  struct Entry {
    Key k;
    double x, y;
  };
  static bool Finite(const Ref& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
  int64_t Cell(double v) const { return static_cast<int64_t>(std::floor(v / cell_)); }
  // The first entry at or after n that is not removed (path halving).
  int32_t Next(int32_t n, uint64_t& steps) {
    while (skip_[static_cast<size_t>(n)] != n) {
      ++steps;
      skip_[static_cast<size_t>(n)] = skip_[static_cast<size_t>(skip_[static_cast<size_t>(n)])];
      n = skip_[static_cast<size_t>(n)];
    }
    return n;
  }

  double tol_;
  double cell_ = 1;
  std::vector<Entry> e_;
  std::vector<int32_t> skip_;   // removed entries point further on; the last is the end
  std::vector<int32_t> first_;  // entries of item i: at_[first_[i] .. first_[i + 1])
  std::vector<int32_t> at_;
};

}  // namespace qm::dxf
