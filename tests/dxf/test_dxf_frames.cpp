// Drawing frames: rectangles closed from frame segments, the frame order,
// and which frame holds an entity.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "core/ClipUnit.h"
#include "dxf/DxfFrameSetup.h"
#include "dxf/DxfPointIndex.h"
#define QM_ALLOC_METER_SHARED  // the chain tests own the allocation functions
#include "tests/AllocMeter.h"
#include "tests/dxf/test_dxf_util.h"

namespace {

using FrameTest = DxfModelTest;

struct Seg {
  double x1, y1, x2, y2;
};

void AddSeg(TDXFmodel* m, const Seg& s) {
  if (s.y1 == s.y2)
    m->Zw_AddH(s.x1, s.y1, s.x2, s.y2);
  else
    m->Zw_AddV(s.x1, s.y1, s.x2, s.y2);
}

TEST_F(FrameTest, RectangleClosesWhicheverWayItsSidesRun) {
  // Each side of (0,0)-(40,30) drawn forwards or backwards: 16 combinations.
  const Seg fwd[4] = {{0, 0, 40, 0}, {40, 0, 40, 30}, {40, 30, 0, 30}, {0, 30, 0, 0}};
  for (int mask = 0; mask < 16; ++mask) {
    SCOPED_TRACE(mask);
    m->InitZwhv(true);
    for (int i = 0; i < 4; ++i) {
      Seg s = fwd[i];
      if (mask & (1 << i)) s = {s.x2, s.y2, s.x1, s.y1};
      AddSeg(m, s);
    }
    m->Zw_SearchBox();
    ASSERT_EQ(m->zw_wn, 1);
    const TJwZumenWakuWork& w = m->zw_w[0];
    EXPECT_EQ(w.no, 0);
    EXPECT_EQ(w.x1, 0);
    EXPECT_EQ(w.y1, 0);
    EXPECT_EQ(w.x2, 40);
    EXPECT_EQ(w.y2, 30);
    for (const auto& s : m->zw_h) EXPECT_EQ(s.no, 1);
    for (const auto& s : m->zw_v) EXPECT_EQ(s.no, 1);
  }
}

TEST_F(FrameTest, CornersMeetWithinTheToleranceOnly) {
  for (double gap : {5e-9, 2e-8}) {
    SCOPED_TRACE(gap);
    m->InitZwhv(true);
    m->Zw_AddH(0, 0, 40, 0);
    m->Zw_AddV(40 + gap, 0, 40 + gap, 30);
    m->Zw_AddH(40, 30, 0, 30);
    m->Zw_AddV(0, 30, 0, 0);
    m->Zw_SearchBox();
    EXPECT_EQ(m->zw_wn, gap <= 1e-8 ? 1 : 0);
  }
}

TEST_F(FrameTest, SharedSideServesOneFrameOnly) {
  m->Zw_AddH(0, 0, 10, 0);
  m->Zw_AddH(10, 10, 0, 10);
  m->Zw_AddH(10, 0, 20, 0);
  m->Zw_AddH(20, 10, 10, 10);
  m->Zw_AddV(0, 10, 0, 0);
  m->Zw_AddV(10, 0, 10, 10);  // shared by both squares
  m->Zw_AddV(20, 0, 20, 10);
  m->Zw_SearchBox();
  ASSERT_EQ(m->zw_wn, 1);
  EXPECT_EQ(m->zw_w[0].x2, 10);
  EXPECT_EQ(m->zw_h[2].no, 0);
  EXPECT_EQ(m->zw_v[2].no, 0);
}

TEST_F(FrameTest, FrameTakesTheFirstCandidateThatCloses) {
  // Two verticals start at h's end; the first leads nowhere, the second closes.
  m->Zw_AddH(0, 0, 10, 0);
  m->Zw_AddH(10, 20, 0, 20);
  m->Zw_AddV(10, 0, 10, 50);  // dead end
  m->Zw_AddV(10, 0, 10, 20);
  m->Zw_AddV(0, 20, 0, 0);
  m->Zw_SearchBox();
  ASSERT_EQ(m->zw_wn, 1);
  EXPECT_EQ(m->zw_w[0].y2, 20);
  EXPECT_EQ(m->zw_v[0].no, 0);
  EXPECT_EQ(m->zw_v[1].no, 1);
  // The extent comes from h and v as stored; AddW orders it.
  m->InitZwhv(false);
  EXPECT_EQ(m->zw_hn, 0);
  EXPECT_EQ(m->zw_wn, 1);
  m->Zw_AddW(5, 9, 1, 8, 2);
  EXPECT_EQ(m->zw_w[1].x1, 1);
  EXPECT_EQ(m->zw_w[1].y1, 2);
  EXPECT_EQ(m->zw_w[1].x2, 9);
  EXPECT_EQ(m->zw_w[1].y2, 8);
}

// The closing as a walk over the lists at every step, for comparing.
std::vector<TJwZumenWakuWork> ReferenceBoxes(std::vector<TJwZumenWakuWork> hs, std::vector<TJwZumenWakuWork> vs) {
  auto touch = [](double x1, double y1, double x2, double y2) {
    return std::fabs(x1 - x2) <= 1e-8 && std::fabs(y1 - y2) <= 1e-8;
  };
  auto other = [&](const TJwZumenWakuWork& s, double x, double y, double& ox, double& oy) {
    if (touch(s.x1, s.y1, x, y)) return ox = s.x2, oy = s.y2, true;
    if (touch(s.x2, s.y2, x, y)) return ox = s.x1, oy = s.y1, true;
    return false;
  };
  std::vector<TJwZumenWakuWork> out;
  for (size_t h = 0; h < hs.size(); ++h) {
    if (hs[h].no) continue;
    bool done = false;
    for (size_t v = 0; v < vs.size() && !done; ++v) {
      double bx, by, cx, cy, dx, dy;
      if (vs[v].no || !other(vs[v], hs[h].x2, hs[h].y2, bx, by)) continue;
      for (size_t k = 0; k < hs.size() && !done; ++k) {
        if (k == h || hs[k].no || !other(hs[k], bx, by, cx, cy)) continue;
        for (size_t w = 0; w < vs.size() && !done; ++w) {
          if (w == v || vs[w].no || !other(vs[w], cx, cy, dx, dy) || !touch(dx, dy, hs[h].x1, hs[h].y1)) continue;
          out.push_back({0, std::min(hs[h].x1, hs[h].x2), std::min(vs[v].y1, vs[v].y2), std::max(hs[h].x1, hs[h].x2),
                         std::max(vs[v].y1, vs[v].y2)});
          hs[h].no = hs[k].no = vs[v].no = vs[w].no = static_cast<int32_t>(out.size());
          done = true;
        }
      }
    }
  }
  return out;
}

// Many segments on a small lattice, repeated and drawn either way: the same
// frames as the walk, and duplicates do not make the search slow.
TEST_F(FrameTest, SameFramesAsTheWalkOnCrowdedLattices) {
  std::mt19937 rng(99);
  for (int round = 0; round < 60; ++round) {
    m->InitZwhv(true);
    std::uniform_int_distribution<int> c(0, 3), dir(0, 1), len(1, 2);
    std::vector<TJwZumenWakuWork> hs, vs;
    for (int i = 0; i < 10 + round; ++i) {
      const double x = c(rng) * 10, y = c(rng) * 10, l = len(rng) * 10;
      TJwZumenWakuWork s{0, x, y, x + l, y + (i % 9 == 0 ? 1e-9 : 0)};
      if (dir(rng)) s = {0, s.x2, s.y2, s.x1, s.y1};
      hs.push_back(s);
      m->Zw_AddH(s.x1, s.y1, s.x2, s.y2);
      TJwZumenWakuWork t{0, x, y, x, y + l};
      if (dir(rng)) t = {0, t.x2, t.y2, t.x1, t.y1};
      vs.push_back(t);
      m->Zw_AddV(t.x1, t.y1, t.x2, t.y2);
    }
    const std::vector<TJwZumenWakuWork> want = ReferenceBoxes(hs, vs);
    m->Zw_SearchBox();
    ASSERT_EQ(m->zw_wn, static_cast<int32_t>(want.size())) << round;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(m->zw_w[i].x1, want[i].x1) << round;
      EXPECT_EQ(m->zw_w[i].y1, want[i].y1) << round;
      EXPECT_EQ(m->zw_w[i].x2, want[i].x2) << round;
      EXPECT_EQ(m->zw_w[i].y2, want[i].y2) << round;
    }
  }
  // Copies of three sides of a square: every corner leads on, none closes.
  // A search is not repeated for a copy of a side that led nowhere; repeated,
  // it would look at every copy from every copy. The work is compared at 50
  // and 100 copies first, so that such a search fails there instead of running
  // for minutes at 3,000; there the work stays within a bound of the sides'
  // count, and a fourth side then closes one frame.
  size_t allocs = 0;  // of the last search
  auto openSearch = [&](int copies) {
    m->InitZwhv(true);
    for (int i = 0; i < copies; ++i) {
      m->Zw_AddH(0, 0, 10, 0);
      m->Zw_AddV(10, 0, 10, 10);
      m->Zw_AddH(10, 10, 0, 10);
    }
    const uint64_t before = qm::dxf::gPointIndexSteps;
    const size_t takes = qmtest::gTakes.load();
    m->Zw_SearchBox();
    EXPECT_EQ(m->zw_wn, 0) << copies;
    // A search repeated outside the counted steps would still allocate.
    allocs = qmtest::gTakes.load() - takes;
    return qm::dxf::gPointIndexSteps - before;
  };
  const uint64_t small = openSearch(50);
  const size_t smallAllocs = allocs;
  const uint64_t twice = openSearch(100);
  ASSERT_LT(twice, 3 * small);
  ASSERT_LT(allocs, 3 * smallAllocs + 16);
  EXPECT_LT(openSearch(3000), 100u * 3 * 3000);
  EXPECT_LT(allocs, 3u * 3000);
  m->Zw_AddV(0, 10, 0, 0);  // the fourth side: one frame
  m->Zw_SearchBox();
  EXPECT_EQ(m->zw_wn, 1);
}

TEST_F(FrameTest, SortByNumberAndAC1009KeepsTheFirst) {
  struct Case {
    int32_t ver;
    std::vector<int32_t> in, out;
  };
  const Case cases[] = {
      {kDxfVerAC1015, {99999999, 2, 0, 5, 0}, {0, 0, 2, 5, 99999999}},
      {kDxfVerAC1021, {3, 1, 2}, {1, 2, 3}},
      {kDxfVerAC1009, {7, 0, 1}, {7}},
  };
  for (const Case& c : cases) {
    m->InitZwhv(true);
    m->Ver = c.ver;
    for (size_t i = 0; i < c.in.size(); ++i) m->Zw_AddW(c.in[i], double(i), double(i) + 1, 0, 1);
    m->Zw_SortN();
    std::vector<int32_t> got;
    for (const auto& w : m->zw_w) got.push_back(w.no);
    EXPECT_EQ(got, c.out);
    EXPECT_EQ(m->zw_wn, static_cast<int32_t>(c.out.size()));
  }
}

TEST_F(FrameTest, SortExchangesLikeASelectionAndMayReorderEqualNumbers) {
  // Positions 0..3 hold numbers 5, 1a, 1b, 0 (told apart by x1). Selection by
  // exchange: i=0 swaps with 0 (pos 3) -> 0, 1a, 1b, 5; the rest stays.
  // Then 2, 1a, 1b: i=0 swaps with 1a -> 1a, 2, 1b; i=1 swaps with 1b.
  struct Case {
    std::vector<int32_t> no;
    std::vector<double> x1;
  };
  const Case in[] = {{{5, 1, 1, 0}, {0, 1, 2, 3}}, {{2, 1, 1}, {0, 1, 2}}};
  const std::vector<double> want[] = {{3, 1, 2, 0}, {1, 2, 0}};
  for (int c = 0; c < 2; ++c) {
    m->InitZwhv(true);
    m->Ver = kDxfVerAC1015;
    for (size_t i = 0; i < in[c].no.size(); ++i) m->Zw_AddW(in[c].no[i], in[c].x1[i], 100, 0, 1);
    m->Zw_SortN();
    std::vector<double> got;
    for (const auto& w : m->zw_w) got.push_back(w.x1);
    EXPECT_EQ(got, want[c]) << c;
  }
}

TEST_F(FrameTest, ContainmentCases) {
  m->Zw_AddW(0, 0, 100, 0, 100);
  m->Zw_AddW(0, 200, 300, 0, 100);
  m->Zw_AddW(0, 50, 250, 0, 100);  // overlaps both: never first
  EXPECT_EQ(m->Zw_ClipTen(10, 10), 0);
  EXPECT_EQ(m->Zw_ClipTen(100, 50), 2);  // on frame 0's edge: not in it
  EXPECT_EQ(m->Zw_ClipTen(150, 50), 2);
  EXPECT_EQ(m->Zw_ClipTen(500, 50), -1);
  EXPECT_EQ(m->Zw_ClipLine(-50, 50, 10, 50), 0);  // partly inside
  EXPECT_EQ(m->Zw_ClipLine(-50, 50, -10, 50), -1);
  EXPECT_EQ(m->Zw_ClipLine(-50, 50, 400, 50), 0);  // crosses all
  EXPECT_EQ(m->Zw_ClipSquare(110, 10, 120, 10, 120, 20, 110, 20), 2);
  EXPECT_EQ(m->Zw_ClipTriangle(210, 10, 220, 10, 215, 20), 1);
  // A huge circle centred inside frame 1 is in it; an arc only by its chords.
  EXPECT_EQ(m->Zw_ClipArc(280, 50, 1e6, 1, 0, 0, 0), 1);
  EXPECT_EQ(m->Zw_ClipArc(280, 50, 1e6, 1, 0, 360, 0), 1);
  // Arc centred at (-30, 50), radius 31, sampled at 260, 300, 340, 20 and 60
  // degrees: it bulges to x = 1 inside frame 0 between the samples at 340 and
  // 20, whose chord stays at x = -0.87. Sampled at 0 degrees it is found.
  EXPECT_EQ(m->Zw_ClipArc(-30, 50, 31, 1, 260, 160, 0), -1);
  EXPECT_EQ(m->Zw_ClipArc(-30, 50, 31, 1, -20, 40, 0), 0);
}

// Same first frame as testing every frame, on many frames and items.
TEST_F(FrameTest, IndexedContainmentEqualsTheLinearTests) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(-500, 1500), size(1, 300);
  for (int i = 0; i < 400; ++i) {
    const double x = pos(rng), y = pos(rng);
    m->Zw_AddW(i, x, x + size(rng), y, y + size(rng));
  }
  m->Zw_AddW(0, -1e9, 1e9, -1e9, 1e9);  // one frame over everything, last
  auto linear = [&](auto holds) {
    for (int32_t i = 0; i < m->zw_wn; ++i) {
      const auto& f = m->zw_w[i];
      if (holds(f.x1, f.y1, f.x2, f.y2)) return i;
    }
    return -1;
  };
  std::uniform_real_distribution<double> big(-2e9, 2e9);
  constexpr double kDeg = std::numbers::pi / 180;
  for (int k = 0; k < 3000; ++k) {
    const bool far = k % 10 == 0;
    const double x1 = far ? big(rng) : pos(rng), y1 = far ? big(rng) : pos(rng);
    const double x2 = x1 + size(rng) * (k % 3 - 1), y2 = y1 + size(rng) * (k % 5 - 2);
    EXPECT_EQ(m->Zw_ClipTen(x1, y1),
              linear([&](double a, double b, double c, double d) { return ClipPoint(x1, y1, a, b, c, d) == 0; }));
    EXPECT_EQ(m->Zw_ClipLine(x1, y1, x2, y2), linear([&](double a, double b, double c, double d) {
                return ClipLineTest(x1, y1, x2, y2, a, b, c, d) < 2;
              }));
    const double qx[4] = {x1, x2, x2 + 3, x1 - 7}, qy[4] = {y1, y1 + 2, y2, y2 + 1};
    EXPECT_EQ(m->Zw_ClipSquare(qx[0], qy[0], qx[1], qy[1], qx[2], qy[2], qx[3], qy[3]),
              linear([&](double a, double b, double c, double d) {
                for (int e = 0; e < 4; ++e)
                  if (ClipLineTest(qx[e], qy[e], qx[(e + 1) % 4], qy[(e + 1) % 4], a, b, c, d) < 2) return true;
                return false;
              }));
    // Arcs and whole ellipses, by their chords (and a whole one by its centre).
    const double r = size(rng), ps = k * 37.0, pd = k % 4 == 0 ? 0 : (k % 7) * 50.0 + 1;
    const bool whole = pd == 0;
    double ex[5], ey[5];
    for (int e = 0; e <= 4; ++e)
      EllipsePoint(x1, y1, r, 0.5, 20 * kDeg, whole ? e * std::numbers::pi / 2 : (ps + pd * e / 4) * kDeg, ex[e],
                   ey[e]);
    EXPECT_EQ(m->Zw_ClipArc(x1, y1, r, 0.5, ps, pd, 20),
              linear([&](double a, double b, double c, double d) {
                if (whole && ClipPoint(x1, y1, a, b, c, d) == 0) return true;
                for (int e = 0; e < 4; ++e)
                  if (ClipLineTest(ex[e], ey[e], ex[e + 1], ey[e + 1], a, b, c, d) < 2) return true;
                return false;
              }));
  }
  // Frames exactly side by side: an item on the shared edge.
  m->InitZwhv(true);
  for (int i = 0; i < 50; ++i) m->Zw_AddW(i, i * 10.0, i * 10.0 + 10, 0, 10);
  for (int i = 1; i < 50; ++i) {
    EXPECT_EQ(m->Zw_ClipTen(i * 10.0, 5), -1);
    EXPECT_EQ(m->Zw_ClipLine(i * 10.0, 1, i * 10.0, 9), -1);
    EXPECT_EQ(m->Zw_ClipLine(i * 10.0 - 1, 1, i * 10.0, 9), i - 1);
  }
  const double nan = std::nan("");
  EXPECT_EQ(m->Zw_ClipTen(nan, 5),
            linear([&](double a, double b, double c, double d) { return ClipPoint(nan, 5, a, b, c, d) == 0; }));
}

}  // namespace

// ---- Frame set-up from a drawing's lines and texts ----

namespace {

class FrameSetupTest : public DxfModelTest {
 protected:
  void SetUp() override {
    DxfModelTest::SetUp();
    ResetUnitVal();
    gDxfSpaceMode = 2;
    gDxfFramePapX = 420;
    gDxfFramePapY = 297;
    m->Ver = kDxfVerAC1015;
  }
  void TearDown() override {
    ResetUnitVal();
    DxfModelTest::TearDown();
  }
  static TEntJwwLine Line(double x1, double y1, double x2, double y2, int col = 9, int style = 16,
                          int width = 200, int g = 0) {
    TEntJwwLine l;
    l.att.nPenColor = static_cast<uint16_t>(col);
    l.att.nPenStyle = static_cast<uint8_t>(style);
    l.att.nPenWidth = static_cast<uint16_t>(width);
    l.att.nGLayer = static_cast<uint16_t>(g);
    l.start_x = x1, l.start_y = y1, l.end_x = x2, l.end_y = y2;
    return l;
  }
  static TEntJwwMoji Text(const std::u16string& s, double x, double y, int col = 9, uint32_t shu = 0) {
    TEntJwwMoji t;
    t.att.nPenColor = static_cast<uint16_t>(col);
    t.nMojiShu = shu;
    t.str = s;
    t.start_x = x, t.start_y = y;
    return t;
  }
  static std::vector<TEntJwwLine> Square(double x, double y, double s, int col = 9, int width = 200) {
    return {Line(x, y, x + s, y, col, 16, width), Line(x + s, y, x + s, y + s, col, 16, width),
            Line(x + s, y + s, x, y + s, col, 16, width), Line(x, y + s, x, y, col, 16, width)};
  }
};

TEST_F(FrameSetupTest, PrintOriginTexts) {
  struct Case {
    std::u16string s;
    int32_t p;
    bool frame;
    int32_t no;
    double x1, y1, x2, y2;  // text at (1000, 2000)
  };
  const Case cases[] = {
      {u"【印刷原点】50% 回転 N=2", 4, true, 2, 1000 - 297, 2000 - 420, 1000 + 297, 2000 + 420},
      {u"【印刷原点】50%N=2回転", 4, true, 0, 1000 - 297, 2000 - 420, 1000 + 297, 2000 + 420},
      {u"【印刷原点】", 4, true, 99999999, 1000 - 210, 2000 - 148.5, 1000 + 210, 2000 + 148.5},
      {u"【印刷原点】200％ ｎ：7", 4, true, 7, 1000 - 105, 2000 - 74.25, 1000 + 105, 2000 + 74.25},
      {u"【印刷原点】abc% n=12345678901", 4, true, 12345678, 1000 - 210, 2000 - 148.5, 1000 + 210, 2000 + 148.5},
      {u"【印刷原点】0.0001% 逆転", 4, true, 99999999, 1000 - 148.5, 2000 - 210, 1000 + 148.5, 2000 + 210},
      {u"【印刷原点】N=3", 0, true, 3, 1000, 2000, 1420, 2297},
      {u"【印刷原点】N=3", 8, true, 3, 580, 1703, 1000, 2000},
      {u"【印刷原点】N=3", 5, true, 3, 580, 2000 - 148.5, 1000, 2000 + 148.5},
      {u"【印刷原点】N=3", 9, true, 3, 1000 - 210, 2000 - 148.5, 1000 + 210, 2000 + 148.5},
      {u"^@BM【印刷原点】", 4, false, 0, 0, 0, 0, 0},
      {u"印刷原点", 4, false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.s) + " p=" + std::to_string(c.p));
    m->InitZwhv(true);
    EXPECT_EQ(DxfZwPrintOrigin(c.s, 1000, 2000, c.p), c.frame);
    ASSERT_EQ(m->zw_wn, c.frame ? 1 : 0);
    if (!c.frame) continue;
    const TJwZumenWakuWork& w = m->zw_w[0];
    EXPECT_EQ(w.no, c.no);
    EXPECT_DOUBLE_EQ(w.x1, c.x1);
    EXPECT_DOUBLE_EQ(w.y1, c.y1);
    EXPECT_DOUBLE_EQ(w.x2, c.x2);
    EXPECT_DOUBLE_EQ(w.y2, c.y2);
  }
}

TEST_F(FrameSetupTest, LinesAndTextsGiveFramesInNumberOrder) {
  std::vector<TEntJwwLine> lines = Square(0, 0, 100);
  for (const TEntJwwLine& l : Square(500, 0, 100, 8)) lines.push_back(l);       // other colour
  for (const TEntJwwLine& l : Square(1000, 0, 100, 9, 199)) lines.push_back(l);  // width 199
  for (const TEntJwwLine& l : Square(2000, 0, 100, 9, 200)) {
    TEntJwwLine h = l;
    h.att.nGLayer = 3;  // hidden group
    lines.push_back(h);
  }
  lines.push_back(Line(0, 0, 0.5, 0));  // shorter than 1: ignored
  const std::vector<TEntJwwMoji> texts = {
      Text(u"【印刷原点】", 5000, 0),
      Text(u"【印刷原点】N=4", 6000, 0),
      Text(u"【印刷原点】N=1", 7000, 0, 9, 150),  // text type not a multiple of 100
      Text(u"【印刷原点】N=1", 8000, 0, 5),       // other colour
      Text(u"【印刷原点】N=2", 9000, 0, 9, 200),
  };
  DxfZwSetupJw(lines, texts, [](int32_t g, int32_t) { return g != 3; }, 4);
  std::vector<int32_t> got;
  for (const auto& w : m->zw_w) got.push_back(w.no);
  EXPECT_EQ(got, (std::vector<int32_t>{0, 2, 4, 99999999}));
  EXPECT_EQ(m->zw_hn, 0);  // segment lists dropped, frames kept
  EXPECT_EQ(m->zw_w[0].x2, 100);
}

TEST_F(FrameSetupTest, NoFrameGivesTheExportPaperAndOtherModesNothing) {
  gDxfPapX = 400;
  gDxfPapY = 300;
  DxfZwSetupJw({}, {}, nullptr, 4);
  ASSERT_EQ(m->zw_wn, 1);
  EXPECT_EQ(m->zw_w[0].x1, -200);
  EXPECT_EQ(m->zw_w[0].y2, 150);
  // AC1009 keeps only the first frame found, whatever its number.
  m->Ver = kDxfVerAC1009;
  const std::vector<TEntJwwMoji> texts = {Text(u"【印刷原点】N=9", 0, 0), Text(u"【印刷原点】N=1", 5000, 0)};
  DxfZwSetupJw({}, texts, nullptr, 4);
  ASSERT_EQ(m->zw_wn, 1);
  EXPECT_EQ(m->zw_w[0].no, 9);
  gDxfSpaceMode = 1;
  m->InitZwhv(true);
  DxfZwSetupJw({}, texts, nullptr, 4);
  EXPECT_EQ(m->zw_wn, 0);
}

}  // namespace
