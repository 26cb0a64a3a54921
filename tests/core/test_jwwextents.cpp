// Drawing extents over placed block definitions: the same values as placing
// every point of every definition at every node, on random nestings with
// rotations, mirrors, huge and non-finite placements; and a small drawing
// whose block tree is a million nodes takes work and memory of its tree.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "bench/BenchDrawings.h"
#include "core/Func_2.h"
#include "core/UnitVal.h"
#include "test_jwwwrite_util.h"
#include "tests/AllocMeter.h"

using namespace jwwtest;

namespace {

struct Ext {
  double x0, y0, x1, y1;
};

// Every node, every point of its definition: only lines and points, whose
// extent points are their own coordinates.
Ext BruteForce(const TJwwData& m) {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  const TEntJwwLine& first = m.EntLine[0];
  qm::ExtentInit(x0, y0, x1, y1, first.start_x, first.start_y, 1);
  for (int32_t i = 0; i < m.EntLineN; ++i) {
    qm::ExtentAdd(x0, y0, x1, y1, m.EntLine[i].start_x, m.EntLine[i].start_y, 1);
    qm::ExtentAdd(x0, y0, x1, y1, m.EntLine[i].end_x, m.EntLine[i].end_y, 1);
  }
  for (int32_t k = 0; k < m.EntBlockTreeN; ++k) {
    const TEntJwwBlockTree& t = m.EntBlockTree[k];
    if (t.defno < 0) continue;
    const TEntJwwBlockDef& d = m.EntBlockDef[static_cast<size_t>(t.defno)];
    auto add = [&](double x, double y) { qm::ExtentAddTrans(x0, y0, x1, y1, x, y, t.x, t.y, t.r1, t.r2, t.r3, t.r4, 1); };
    for (int32_t i = 0; i < d.mLineN; ++i) {
      add(d.mLine[i].start_x, d.mLine[i].start_y);
      add(d.mLine[i].end_x, d.mLine[i].end_y);
    }
    for (int32_t i = 0; i < d.mTenN; ++i) add(d.mTen[i].start_x, d.mTen[i].start_y);
  }
  if (qm::SamePointE12(x0, y0, x1, y1)) {
    x0 -= 10;
    y0 -= 10;
    x1 += 10;
    y1 += 10;
  }
  return {x0, y0, x1, y1};
}

TEntJwwTen Point(double x, double y) {
  TEntJwwTen p;
  p.att = Att();
  p.start_x = x;
  p.start_y = y;
  p.dBairitsu = 1;
  return p;
}

TEntJwwBlock Placed(uint32_t no, double x, double y, double sx, double sy, double a) {
  TEntJwwBlock b = Insert(no, x, y);
  b.dBairitsuX = sx;
  b.dBairitsuY = sy;
  b.radKaitenKaku = a;
  return b;
}

// A random drawing: definitions of point clouds, circles of points, runs of
// collinear points and lines, nested up to three deep, placed at random.
void RandomDrawing(TJwwData& m, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  const double inf = std::numeric_limits<double>::infinity();
  NewDrawing(m, 700);
  Add(m.MainList(), Line(u(rng), u(rng), u(rng), u(rng)));
  // Own lines past the clamp, past the accepted range, and not a number.
  const double own[] = {3, -2e8, 4e11, -6e11, std::nan("")};
  for (int i = 0; i < 3; ++i) Add(m.MainList(), Line(own[rng() % 5], own[rng() % 5], own[rng() % 5], own[rng() % 5]));
  const int defs = 4;
  for (int d = 0; d < defs; ++d) {
    TEntJwwBlockDef& D = AddDef(m, static_cast<uint32_t>(d), u"d" + qm::IntStr(d));
    const int shape = static_cast<int>(rng() % 4);
    const int n = 1 + static_cast<int>(rng() % 300);
    const double r = std::ldexp(1.0, static_cast<int>(rng() % 40) - 20);
    for (int i = 0; i < n; ++i) {
      const double t = 2 * M_PI * i / n;
      switch (shape) {
        case 0: Add(D.List(), Point(r * u(rng), r * u(rng))); break;
        case 1: Add(D.List(), Point(r * std::cos(t), r * std::sin(t))); break;
        case 2: Add(D.List(), Point(r * i, 0.5 * r * i)); break;
        default: Add(D.List(), Line(r * u(rng), r * u(rng), r * std::cos(t), r * std::sin(t))); break;
      }
    }
    if (rng() % 5 == 0) Add(D.List(), Point(1e12, 0));  // never counted
    // Definition d places some of the later ones.
    for (int c = d + 1; c < defs; ++c) {
      const int k = static_cast<int>(rng() % 4);
      for (int i = 0; i < k; ++i) {
        const double angles[] = {0, M_PI / 2, M_PI, 3 * u(rng), 1e-9};
        const double scales[] = {1, -1, 2.5, 1e-6, 0};
        Add(D.List(), Placed(static_cast<uint32_t>(c), 10 * u(rng), 10 * u(rng), scales[rng() % 5],
                             scales[rng() % 5], angles[rng() % 5]));
      }
    }
  }
  const double far[] = {0, 1, 1e7, 3e8, -2e9};
  const double odd[] = {1, -1, 1e300, 1.7e308, inf, -inf, std::nan("")};
  for (int i = 0; i < 12; ++i) {
    const uint32_t no = static_cast<uint32_t>(rng() % defs);
    const double sx = i < 9 ? 1 + u(rng) : odd[rng() % 7], sy = i < 9 ? -1 + u(rng) : odd[rng() % 7];
    Add(m.MainList(), Placed(no, far[rng() % 5] * u(rng), far[rng() % 5] * u(rng), sx, sy, 6 * u(rng)));
  }
  m.MakeBlockTree();
}

TEST(JwwExtents, PlacedDefinitionsGiveThePointByPointValues) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    TJwwData m;
    RandomDrawing(m, seed);
    const Ext want = BruteForce(m);
    m.GetMinMaxZahyo();
    EXPECT_EQ(qm::gExtMinX, want.x0) << "seed " << seed;
    EXPECT_EQ(qm::gExtMinY, want.y0) << "seed " << seed;
    EXPECT_EQ(qm::gExtMaxX, want.x1) << "seed " << seed;
    EXPECT_EQ(qm::gExtMaxY, want.y1) << "seed " << seed;
  }
}

// Each ellipse alone is walked point by point (its own centre starts the
// extents, so nothing holds it); drawn among lines that hold most of them,
// the drawing's extents are still the union of all.
TEST(JwwExtents, EllipsesHeldByTheExtentsChangeNothing) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int round = 0; round < 20; ++round) {
    std::vector<TEntJwwEnko> arcs;
    for (int i = 0; i < 60; ++i) {
      TEntJwwEnko e;
      e.att = Att();
      e.start_x = 50 * u(rng);
      e.start_y = 50 * u(rng);
      e.dHankei = 0.5 + 20 * std::fabs(u(rng));
      e.dHenpeiRitsu = i % 3 == 0 ? 1 : 2 * u(rng);
      e.radKatamukiKaku = 4 * u(rng);
      e.radKaishiKaku = 7 * u(rng);
      e.radEnkoKaku = 7 * u(rng);
      e.bZenEnFlg = i % 4 == 0 ? 1 : 0;
      arcs.push_back(e);
    }
    const double box = 30 + 20 * std::fabs(u(rng));
    double x0 = -box, y0 = -box, x1 = box, y1 = box;
    for (const TEntJwwEnko& e : arcs) {
      TJwwData one;
      NewDrawing(one, 700);
      Add(one.MainList(), e);
      one.GetMinMaxZahyo();
      x0 = std::min(x0, qm::gExtMinX);
      y0 = std::min(y0, qm::gExtMinY);
      x1 = std::max(x1, qm::gExtMaxX);
      y1 = std::max(y1, qm::gExtMaxY);
    }
    TJwwData m;
    NewDrawing(m, 700);
    Add(m.MainList(), Line(-box, -box, box, box));
    for (const TEntJwwEnko& e : arcs) Add(m.MainList(), e);
    m.GetMinMaxZahyo();
    EXPECT_EQ(qm::gExtMinX, x0) << round;
    EXPECT_EQ(qm::gExtMinY, y0) << round;
    EXPECT_EQ(qm::gExtMaxX, x1) << round;
    EXPECT_EQ(qm::gExtMaxY, y1) << round;
  }
}

// Scales near the largest double over a definition of tiny points: the
// placed points are ordinary numbers, the placement's parts add up past
// the range of a double.
TEST(JwwExtents, HugePlacementsOfTinyDefinitions) {
  for (double angle : {0.3, 2.0, 4.0, 5.5}) {
    TJwwData m;
    NewDrawing(m, 700);
    Add(m.MainList(), Line(0, 0, 1, 1));
    TEntJwwBlockDef& d = AddDef(m, 1, u"tiny");
    for (int i = 0; i < 200; ++i) {
      const double t = 2 * M_PI * i / 200;
      Add(d.List(), Point(3e-301 * std::cos(t), 2e-301 * std::sin(t)));
    }
    Add(m.MainList(), Placed(1, 5, 5, 1.7e308, 1.6e308, angle));
    m.MakeBlockTree();
    const Ext want = BruteForce(m);
    m.GetMinMaxZahyo();
    EXPECT_EQ(qm::gExtMinX, want.x0) << angle;
    EXPECT_EQ(qm::gExtMinY, want.y0) << angle;
    EXPECT_EQ(qm::gExtMaxX, want.x1) << angle;
    EXPECT_EQ(qm::gExtMaxY, want.y1) << angle;
  }
}

TEST(JwwExtents, AMillionNodeTreeOfASmallDrawingTakesWorkOfItsTree) {
  // 41 KB as a file: three levels of 100 inserts over 100 points.
  TJwwData m;
  benchdraw::Nested(m, 3, 100, 100);
  std::vector<uint8_t> file;
  ASSERT_TRUE(qm::JwwBuildDrawing(m, 700, file));
  ASSERT_LT(file.size(), 1u << 20);
  m.DataFree();
  TJwwData back;
  const uint64_t work0 = JwwBlockTreeWork();
  const qmtest::PeakMeter read;
  ASSERT_TRUE(Parse(back, file));
  const size_t readPeak = read.Peak();
  const uint64_t readWork = JwwBlockTreeWork() - work0;
  const qmtest::PeakMeter rest;
  back.GetMinMaxZahyo();
  std::vector<uint8_t> out;
  ASSERT_TRUE(qm::JwwBuildDrawing(back, 700, out));
  const size_t restPeak = rest.Peak();
  EXPECT_EQ(back.EntBlockTreeN, kJwwBlockTreeMaxNodes);
  EXPECT_EQ(out, file);
  // The read holds the tree and little beyond it; the extents and the write
  // hold nothing per node.
  const size_t tree = static_cast<size_t>(kJwwBlockTreeMaxNodes) * sizeof(TEntJwwBlockTree);
  EXPECT_LE(readWork, 8u * kJwwBlockTreeMaxNodes);
  EXPECT_LE(readPeak, tree + 64 * file.size());
  EXPECT_LE(restPeak, 64 * file.size());
  // The corners of the definition's sheared grid of points, placed at every
  // node that shows it, and the start point (the first insert's).
  const TJwwData& b = back;
  const TEntJwwBlockDef& grid = b.EntBlockDef[0];
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int32_t k = 0; k < b.EntBlockTreeN; ++k) {
    const TEntJwwBlockTree& t = b.EntBlockTree[k];
    if (t.defno != 0) continue;
    for (int corner : {0, 49, 50, 99}) {
      const double px = grid.mTen[corner].start_x, py = grid.mTen[corner].start_y;
      const double x = t.x + t.r1 * px + t.r2 * py, y = t.y + t.r3 * px + t.r4 * py;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  EXPECT_NEAR(qm::gExtMinX, x0, 1e-9);
  EXPECT_NEAR(qm::gExtMaxX, x1, 1e-9);
  EXPECT_NEAR(qm::gExtMinY, y0, 1e-9);
  EXPECT_NEAR(qm::gExtMaxY, y1, 1e-9);
}

}  // namespace
