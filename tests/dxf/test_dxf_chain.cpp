// Polyline chaining: lines and arcs of a group joined end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "dxf/DxfPointIndex.h"
#include "tests/AllocMeter.h"
#include "tests/dxf/test_dxf_util.h"

namespace {

constexpr double kPi = std::numbers::pi;

// A vertex with the signed sweep held at it. Reference also uses it for a chained piece: its far
// end, and its sweep when walked outward from the chain.
struct V {
  double x, y, a;
};

std::vector<V> Verts(const TDXF_PolyWorkSub& s) {
  std::vector<V> r;
  for (const TDXF_PLinePoint& p : s.v) r.push_back({p.x, p.y, p.a});
  return r;
}

// The sizes are asserted first so the indexing below stays in bounds. A failed ASSERT leaves only
// this helper, and the calling test goes on.
void ExpectVerts(const TDXF_PolyWorkSub& s, const std::vector<V>& want) {
  ASSERT_EQ(s.n, static_cast<int32_t>(want.size()));
  ASSERT_EQ(s.v.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_DOUBLE_EQ(s.v[i].x, want[i].x) << i;
    EXPECT_DOUBLE_EQ(s.v[i].y, want[i].y) << i;
    EXPECT_NEAR(s.v[i].a, want[i].a, 1e-15) << i;
  }
}

// The chaining as a walk over every piece in every pass, for comparing.
std::vector<TDXF_PolyWorkSub> Reference(std::vector<TDXF_PolyWorkMain> groups) {
  // The tolerance holds per axis and includes its limit. A NaN difference compares false, so such
  // an end touches nothing.
  auto touch = [](double x1, double y1, double x2, double y2) {
    return std::fabs(x1 - x2) <= 1e-8 && std::fabs(y1 - y2) <= 1e-8;
  };
  std::vector<TDXF_PolyWorkSub> out;
  // Used pieces are struck out with etp = 0 in the by-value copy, which leaves the caller's groups
  // whole for Pw_Sort.
  for (TDXF_PolyWorkMain& g : groups) {
    auto& e = g.e;
    for (size_t i = 0; i < e.size(); ++i) {
      if (e[i].etp == 0) continue;
      TDXF_PolyWorkSub s{e[i].lay, e[i].col, e[i].ltp, e[i].wid, false, 0, {}};
      e[i].etp = 0;
      // The two free ends of the growing chain; only these can take another piece.
      double hx = e[i].x1, hy = e[i].y1, tx = e[i].x2, ty = e[i].y2;
      std::vector<V> head, tail;
      // One pass can miss pieces listed before the one they hang on. Each useful pass attaches at
      // least one, so e.size() passes are enough even if the order is fully reversed.
      for (size_t pass = 0; pass < e.size(); ++pass)
        for (size_t l = 0; l < e.size(); ++l) {
          auto& p = e[l];
          if (l == i || p.etp == 0 || p.lay != e[i].lay || p.col != e[i].col || p.ltp != e[i].ltp ||
              p.wid != e[i].wid)
            continue;
          // The order of these four tests decides where a piece goes that fits both ends: head
          // before tail, then start before end. Changing it changes the expected vertices.
          if (touch(p.x1, p.y1, hx, hy)) {
            head.push_back({p.x2, p.y2, p.da}), hx = p.x2, hy = p.y2, p.etp = 0;
          } else if (touch(p.x2, p.y2, hx, hy)) {
            // The piece is walked from its end to its start, so its sweep changes sign.
            head.push_back({p.x1, p.y1, -p.da}), hx = p.x1, hy = p.y1, p.etp = 0;
          } else if (touch(p.x1, p.y1, tx, ty)) {
            tail.push_back({p.x2, p.y2, p.da}), tx = p.x2, ty = p.y2, p.etp = 0;
          } else if (touch(p.x2, p.y2, tx, ty)) {
            tail.push_back({p.x1, p.y1, -p.da}), tx = p.x1, ty = p.y1, p.etp = 0;
          }
        }
      // Head pieces were gathered outward, so they are written backwards with the sweep turned
      // round. An arc (0,1)-(1,0) of 0.5 joining at (1,0) is stored as (0,1,-0.5) and comes out as
      // (0,1,0.5).
      for (auto it = head.rbegin(); it != head.rend(); ++it) s.v.push_back({it->x, it->y, -it->a});
      s.v.push_back({e[i].x1, e[i].y1, e[i].da});
      s.v.push_back({e[i].x2, e[i].y2, e[i].da});
      for (const V& t : tail) {
        // A sweep belongs to the vertex where its segment starts, so the former last vertex takes
        // it over. After a line to (1,0), an arc of pi/2 to (2,1) gives pi/2 at (1,0) and -pi/2 at
        // (2,1).
        s.v.back().a = t.a;
        s.v.push_back({t.x, t.y, -t.a});
      }
      s.n = static_cast<int32_t>(s.v.size());
      out.push_back(s);
    }
  }
  return out;
}

using ChainTest = DxfModelTest;

TEST_F(ChainTest, LinesAddedOutOfOrderMakeOnePolylineInWalkOrder) {
  // B-C, A-B, C-D
  m->Pw_AddEnt(1, 0, 1, 4, 1, 1, 0, 1, 0, 2, 0, 0);
  // B-C was added first and starts the chain, so this piece must go on at the head and the next
  // one at the tail.
  m->Pw_AddEnt(1, 1, 1, 4, 1, 1, 0, 0, 0, 1, 0, 0);
  m->Pw_AddEnt(1, 2, 1, 4, 1, 1, 0, 2, 0, 3, 0, 0);
  m->Pw_Sort();
  ASSERT_EQ(m->dpw2n, 1);
  ExpectVerts(m->dpw2[0], {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  EXPECT_FALSE(m->dpw2[0].clf);
  EXPECT_EQ(m->dpw2[0].lay, 4);
}

TEST_F(ChainTest, ArcSweepStandsAtTheVertexWhereItsSegmentStarts) {
  // A line A-B, then an arc B-C of +pi/2, or the same arc given from C to B.
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    m->Pw_Init();
    m->Pw_AddEnt(7, 0, 1, 4, 1, 1, 0, 0, 0, 1, 0, 0);
    if (reversed)
      m->Pw_AddEnt(7, 1, 2, 4, 1, 1, 0, 2, 1, 1, 0, -kPi / 2);
    else
      m->Pw_AddEnt(7, 1, 2, 4, 1, 1, 0, 1, 0, 2, 1, kPi / 2);
    m->Pw_Sort();
    ASSERT_EQ(m->dpw2n, 1);
    ExpectVerts(m->dpw2[0], {{0, 0, 0}, {1, 0, kPi / 2}, {2, 1, -kPi / 2}});
  }
}

TEST_F(ChainTest, PieceAttachedAtTheHeadIsWalkedTowardsTheOldHead) {
  // Start piece 0: (1,0)-(2,0); the arc ends at its head, the line at its tail.
  m->Pw_AddEnt(1, 0, 1, 4, 1, 1, 0, 1, 0, 2, 0, 0);
  m->Pw_AddEnt(1, 1, 2, 4, 1, 1, 0, 0, 1, 1, 0, 0.5);
  m->Pw_AddEnt(1, 2, 1, 4, 1, 1, 0, 3, 0, 2, 0, 0);
  m->Pw_Sort();
  ASSERT_EQ(m->dpw2n, 1);
  ExpectVerts(m->dpw2[0], {{0, 1, 0.5}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
}

TEST_F(ChainTest, ClosedSquareKeepsFiveVerticesAndStaysOpen) {
  const double p[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (int i = 0; i < 4; ++i) m->Pw_AddEnt(3, i, 1, 4, 1, 1, 0, p[i][0], p[i][1], p[i + 1][0], p[i + 1][1], 0);
  m->Pw_Sort();
  ASSERT_EQ(m->dpw2n, 1);
  const auto& v = m->dpw2[0].v;
  ASSERT_EQ(v.size(), 5u);
  // The last side touches both ends and goes to the head, as in Reference: (0,1), (0,0), (1,0),
  // (1,1), (0,1). Closure shows only in the repeated vertex, not in clf.
  EXPECT_EQ(v.front().x, v.back().x);
  EXPECT_EQ(v.front().y, v.back().y);
  EXPECT_FALSE(m->dpw2[0].clf);
}

TEST_F(ChainTest, OnlyAlikePiecesOfOneGroupWithinToleranceJoin) {
  struct Case {
    const char* what;
    int32_t group2, lay2, col2, ltp2, wid2;
    double gap;
    int32_t polylines;
  };
  const Case cases[] = {
      {"alike and touching", 1, 4, 1, 1, 0, 0, 1},
      {"within 1e-8", 1, 4, 1, 1, 0, 1e-8, 1},
      {"2e-8 apart", 1, 4, 1, 1, 0, 2e-8, 2},
      {"other group", 2, 4, 1, 1, 0, 0, 2},
      {"other layer", 1, 5, 1, 1, 0, 0, 2},
      {"other colour", 1, 4, 2, 1, 0, 0, 2},
      {"other line type", 1, 4, 1, 2, 0, 0, 2},
      {"other width", 1, 4, 1, 1, 5, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m->Pw_Init();
    m->Pw_AddEnt(1, 0, 1, 4, 1, 1, 0, 0, 0, 1, 0, 0);
    // The gap shifts both x and y. With 1e-8 the y distance equals the tolerance exactly, so the
    // limit itself has to count as touching.
    m->Pw_AddEnt(c.group2, 1, 1, c.lay2, c.col2, c.ltp2, c.wid2, 1 + c.gap, c.gap, 2, 0, 0);
    m->Pw_Sort();
    EXPECT_EQ(m->dpw2n, c.polylines);
  }
}

TEST_F(ChainTest, PieceTouchingInsideTheChainStartsItsOwnPolyline) {
  m->Pw_AddEnt(1, 0, 1, 4, 1, 1, 0, 0, 0, 1, 0, 0);
  m->Pw_AddEnt(1, 1, 1, 4, 1, 1, 0, 1, 0, 2, 0, 0);
  // By now the tail has moved on to (2, 0), so (1, 0) is no longer a free end. Added before the
  // second piece, this one would have joined instead.
  m->Pw_AddEnt(1, 2, 1, 4, 1, 1, 0, 1, 0, 1, 5, 0);  // branches at (1, 0)
  m->Pw_Sort();
  ASSERT_EQ(m->dpw2n, 2);
  EXPECT_EQ(m->dpw2[0].n, 3);
  ExpectVerts(m->dpw2[1], {{1, 0, 0}, {1, 5, 0}});
}

TEST_F(ChainTest, SweepsAreBroughtIntoOneTurnKeepingTheirSign) {
  const double in[] = {3 * kPi, -5 * kPi / 2, 2 * kPi, 0.25, -0.25};
  const double want[] = {kPi, -kPi / 2, 0, 0.25, -0.25};
  // A group of its own for each sweep puts it at e[0]. Pw_Sort is not called, so the reduction
  // must happen on adding: 3 pi less one turn gives pi, -5 pi / 2 plus one turn gives -pi / 2.
  for (int i = 0; i < 5; ++i) m->Pw_AddEnt(i, i, 2, 4, 1, 1, 0, 0, 0, 1, 1, in[i]);
  ASSERT_EQ(m->dpw1n, 5);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(m->dpw1[i].e[0].da, want[i], 1e-12) << i;
}

TEST_F(ChainTest, GroupsInOrderOfFirstPieceAndASecondSortMakesNothing) {
  m->Pw_AddEnt(9, 0, 1, 4, 1, 1, 0, 0, 0, 1, 0, 0);
  m->Pw_AddEnt(3, 1, 1, 4, 1, 1, 0, 5, 5, 6, 5, 0);
  // This joins group 9 although group 3 came in between, so both polylines of group 9 precede that
  // of group 3 in dpw2.
  m->Pw_AddEnt(9, 2, 1, 4, 1, 1, 0, 7, 7, 8, 8, 0);
  ASSERT_EQ(m->dpw1n, 2);
  EXPECT_EQ(m->Pw_GetIdx(9), 0);
  EXPECT_EQ(m->Pw_GetIdx(3), 1);
  EXPECT_EQ(m->Pw_GetIdx(4), -1);
  EXPECT_EQ(m->dpw1[0].en, 2);
  m->Pw_Sort();
  ASSERT_EQ(m->dpw2n, 3);
  ExpectVerts(m->dpw2[0], {{0, 0, 0}, {1, 0, 0}});  // a single piece: two vertices
  ExpectVerts(m->dpw2[2], {{5, 5, 0}, {6, 5, 0}});
  // The first sort used up the pieces, so nothing is left to chain.
  m->Pw_Sort();
  EXPECT_EQ(m->dpw2n, 0);
  m->Pw_Init();
  EXPECT_EQ(m->dpw1n, 0);
  EXPECT_EQ(m->Pw_GetIdx(9), -1);
}

// The indexed chaining gives the walk's polylines on crowded random pieces:
// few distinct points (many pieces meet at each), two pens, lines and arcs,
// and ends nudged within and beyond the tolerance.
TEST_F(ChainTest, SameChainsAsTheWalkOnCrowdedRandomPieces) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 40; ++round) {
    m->Pw_Init();
    const int n = 5 + round * 3;
    std::uniform_int_distribution<int> pt(0, 6 + round / 4), pen(0, 1), grp(0, 2), kind(0, 2);
    // Touching is not transitive here: 5e-9 and -1e-8 each touch an end without nudge but lie
    // 1.5e-8 apart, so the outcome depends on which end is currently free.
    const double nudge[] = {0, 0, 0, 5e-9, -1e-8, 3e-8};
    std::uniform_int_distribution<int> nu(0, 5);
    for (int k = 0; k < n; ++k) {
      const double x1 = pt(rng) + nudge[nu(rng)], y1 = pt(rng) % 3 + nudge[nu(rng)];
      const double x2 = pt(rng) + nudge[nu(rng)], y2 = pt(rng) % 3;
      const int tp = kind(rng) == 0 ? 2 : 1;
      m->Pw_AddEnt(grp(rng), k, tp, 4, 1 + pen(rng), 1, 0, x1, y1, x2, y2, tp == 2 ? 0.3 * k - 4 : 0);
    }
    // Must be taken before Pw_Sort, which uses up the pieces in dpw1.
    const std::vector<TDXF_PolyWorkSub> want = Reference(m->dpw1);
    m->Pw_Sort();
    ASSERT_EQ(m->dpw2n, static_cast<int32_t>(want.size())) << round;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(m->dpw2[i].col, want[i].col);
      ASSERT_EQ(Verts(m->dpw2[i]).size(), want[i].v.size()) << round << " " << i;
      for (size_t j = 0; j < want[i].v.size(); ++j) {
        // Exact comparison works because chaining copies coordinates and at most flips the sign of
        // a sweep.
        EXPECT_EQ(m->dpw2[i].v[j].x, want[i].v[j].x);
        EXPECT_EQ(m->dpw2[i].v[j].y, want[i].v[j].y);
        EXPECT_EQ(m->dpw2[i].v[j].a, want[i].v[j].a);
      }
    }
  }
}

TEST_F(ChainTest, NonFiniteEndsTouchNothing) {
  const double nan = std::nan("");
  m->Pw_AddEnt(1, 0, 1, 4, 1, 1, 0, 0, 0, nan, 0, 0);
  m->Pw_AddEnt(1, 1, 1, 4, 1, 1, 0, nan, 0, 5, 0, 0);
  m->Pw_AddEnt(1, 2, 1, 4, 1, 1, 0, 1e300, -1e300, 0, 0, 0);
  m->Pw_Sort();
  ASSERT_EQ(m->dpw2n, 2);
  EXPECT_EQ(m->dpw2[0].n, 3);  // the huge piece joins at (0, 0)
  EXPECT_EQ(m->dpw2[1].n, 2);
}

}  // namespace

namespace {

// Many pieces meeting at one point pair up there; finding them must not look
// at every chained piece again (a plain walk looks at n * n / 2 here).
TEST_F(ChainTest, CrowdedPointStaysFast) {
  const int n = 40000;
  // All pieces start at (0, 0) and end on a spiral at radius k + 1, so no two far ends touch. Once
  // a second piece is attached, both free ends are far ends and the chain stops, which gives n / 2
  // polylines of three vertices.
  for (int k = 0; k < n; ++k) m->Pw_AddEnt(1, k, 1, 4, 1, 1, 0, 0, 0, std::cos(k * 1e-4) * (k + 1), std::sin(k * 1e-4) * (k + 1), 0);
  // The counter is global and keeps running, so only the difference counts.
  const uint64_t before = qm::dxf::gPointIndexSteps;
  const qmtest::Measure took = qmtest::Measured([&] {
    m->Pw_Sort();
    return true;
  });
  const uint64_t steps = qm::dxf::gPointIndexSteps - before;
  ASSERT_EQ(m->dpw2n, n / 2);
  EXPECT_EQ(m->dpw2[0].n, 3);
  // That allows 4,000,000 steps, where the plain walk would need 800,000,000.
  EXPECT_LT(steps, 100u * n);
  // Work outside the counted search would still show in what it allocates.
  EXPECT_LT(took.takes, static_cast<size_t>(n));
}

}  // namespace
