// Point and segment classification and clipping against the window
// 0..10 x 0..10.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "core/ClipUnit.h"

namespace {

constexpr double X0 = 0, Y0 = 0, X1 = 10, Y1 = 10;

}  // namespace

TEST(Clip, OutCodes) {
  struct Case {
    double x, y;
    int32_t code;
  };
  const Case cases[] = {
      {0, 5, 1},        {5, 5, 0},          {10, 10, 10},      {-1, -1, 5},
      {10, 5, 2},       {5, 0, 4},          {5, 10, 8},        {11, -1, 6},
      {-3, 12, 9},      {1e-15, 5, 1},      {1e-13, 5, 0},     {10 - 1e-15, 5, 2},
      {5, 10 - 1e-13, 0}, {0, 0, 5},      {5, 1e-15, 4},     {5, 10 - 1e-15, 8},
      {-1e-300, 5, 1},  {5, 1e-13, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClipOutCode(c.x, c.y, X0, Y0, X1, Y1), c.code) << c.x << "," << c.y;
    EXPECT_EQ(ClipPoint(c.x, c.y, X0, Y0, X1, Y1), c.code == 0 ? 0 : 2) << c.x << "," << c.y;
  }
  // A window narrower than the tolerance: left and right at once.
  EXPECT_EQ(ClipOutCode(0, 5, 0, 0, 1e-15, 10), 3);
}

TEST(Clip, Lines) {
  struct Case {
    const char* what;
    double x1, y1, x2, y2;
    int32_t result;
    double ex1, ey1, ex2, ey2;
  };
  const Case cases[] = {
      {"inside", 1, 1, 9, 9, 0, 1, 1, 9, 9},
      {"both left", -5, -5, -1, 20, 2, -5, -5, -1, 20},
      {"both above", -5, 11, 20, 15, 2, -5, 11, 20, 15},
      {"across", -5, 5, 15, 5, 1, 0, 5, 10, 5},
      {"across reversed", 15, 5, -5, 5, 1, 10, 5, 0, 5},
      {"left then top", -1, 5, 5, 12, 1, 0, 5 + 7.0 / 6.0, -1 + 30.0 / 7.0, 10},
      {"misses the top-left corner", -5, 8, 3, 16, 2, -3, 10, -3, 10},
      {"ends on the bottom and top edges", 5, 0, 5, 10, 1, 5, 0, 5, 10},
      {"one end inside", 5, 5, 5, 20, 1, 5, 5, 5, 10},
      {"diagonal through corners", -1, -1, 11, 11, 1, 0, 0, 10, 10},
      {"vertical through", 3, -4, 3, 14, 1, 3, 0, 3, 10},
      // Beyond an edge by less than the tolerance, with no direction to cut along.
      {"near-vertical on the right edge", 10 - 5e-15, 5, 10 - 1.2e-14, 6, 1, 10 - 5e-15, 5,
       10 - 1.2e-14, 6},
      {"near-horizontal on the top edge", 5, 10 - 5e-15, 6, 10 - 1.2e-14, 1, 5, 10 - 5e-15, 6,
       10 - 1.2e-14},
  };
  for (const Case& c : cases) {
    double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    EXPECT_EQ(ClipLineTest(x1, y1, x2, y2, X0, Y0, X1, Y1), c.result) << c.what;
    EXPECT_EQ(x1, c.x1) << c.what;
    EXPECT_EQ(y2, c.y2) << c.what;
    EXPECT_EQ(ClipLine(x1, y1, x2, y2, X0, Y0, X1, Y1), c.result) << c.what;
    EXPECT_NEAR(x1, c.ex1, 1e-12) << c.what;
    EXPECT_NEAR(y1, c.ey1, 1e-12) << c.what;
    EXPECT_NEAR(x2, c.ex2, 1e-12) << c.what;
    EXPECT_NEAR(y2, c.ey2, 1e-12) << c.what;
  }
}

TEST(Clip, BothEndsAreCutFromTheSegmentAsPassed) {
  // Values from the cut formulas on the passed points; cutting the second end
  // from the already cut first one would round differently.
  const double ox = -4, oy = 1, ex = 1, ey = 10.5;
  const double dx = ex - ox, dy = ey - oy;
  double x1 = ox, y1 = oy, x2 = ex, y2 = ey;
  ASSERT_EQ(ClipLine(x1, y1, x2, y2, X0, Y0, X1, Y1), 1);
  EXPECT_EQ(x1, 0.0);
  EXPECT_EQ(y1, oy + (0.0 - ox) * dy / dx);
  EXPECT_EQ(y2, 10.0);
  EXPECT_EQ(x2, ox + (10.0 - oy) * dx / dy);
}

TEST(Clip, DegenerateDirectionSkipsTheCut) {
  // A point segment outside on the left: its only cut needs a direction.
  double x1 = -1, y1 = 5, x2 = -1, y2 = 5;
  EXPECT_EQ(ClipLine(x1, y1, x2, y2, X0, Y0, X1, Y1), 2);  // both left
  // Horizontal segment lying on the bottom edge: below on both ends.
  x1 = -2, y1 = 0, x2 = 12, y2 = 0;
  EXPECT_EQ(ClipLine(x1, y1, x2, y2, X0, Y0, X1, Y1), 2);
  // Horizontal just above the bottom edge: the below cut would need dy.
  x1 = -2, y1 = 1, x2 = 12, y2 = 1;
  EXPECT_EQ(ClipLine(x1, y1, x2, y2, X0, Y0, X1, Y1), 1);
  EXPECT_EQ(x1, 0.0);
  EXPECT_EQ(x2, 10.0);
  EXPECT_EQ(y1, 1.0);
  EXPECT_EQ(y2, 1.0);
}

TEST(Clip, RandomTestVariantAgreesAndLeavesArguments) {
  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> any(-20.0, 30.0);
  std::uniform_int_distribution<int> grid(-3, 13);  // hits edges and corners
  for (int i = 0; i < 20000; ++i) {
    double p[4];
    for (double& v : p) v = (i % 3 == 0) ? static_cast<double>(grid(rng)) : any(rng);
    const double x1 = p[0], y1 = p[1], x2 = p[2], y2 = p[3];
    double a = x1, b = y1, c = x2, d = y2;
    const int32_t t = ClipLineTest(a, b, c, d, X0, Y0, X1, Y1);
    ASSERT_TRUE(a == x1 && b == y1 && c == x2 && d == y2);
    const int32_t r = ClipLine(a, b, c, d, X0, Y0, X1, Y1);
    ASSERT_EQ(t, r) << x1 << "," << y1 << " - " << x2 << "," << y2;
    if (r != 1) {
      // 0 and 2 leave the points as passed unless both ends were cut onto one point.
      if (r == 0 || (ClipOutCode(x1, y1, X0, Y0, X1, Y1) & ClipOutCode(x2, y2, X0, Y0, X1, Y1))) {
        ASSERT_TRUE(a == x1 && b == y1 && c == x2 && d == y2);
      }
    }
  }
}

// For segments that really cross the window's inside, the clipped ends must
// be where an independent parametric clipper puts them.
TEST(Clip, RandomCrossingSegmentsMatchParametricClipping) {
  std::mt19937_64 rng(77);
  std::uniform_real_distribution<double> any(-15.0, 25.0);
  int crossing = 0;
  for (int i = 0; i < 20000; ++i) {
    const double x1 = any(rng), y1 = any(rng), x2 = any(rng), y2 = any(rng);
    const double dx = x2 - x1, dy = y2 - y1;
    double t0 = 0, t1 = 1;
    bool reject = false;
    auto edge = [&](double p, double q) {
      if (p == 0) {
        if (q < 0) reject = true;
        return;
      }
      const double r = q / p;
      if (p < 0) t0 = std::max(t0, r);
      else t1 = std::min(t1, r);
    };
    edge(-dx, x1 - X0);
    edge(dx, X1 - x1);
    edge(-dy, y1 - Y0);
    edge(dy, Y1 - y1);
    if (reject || t1 - t0 < 1e-6) continue;
    // Keep clear of the edge tolerance.
    auto nearEdge = [](double x, double y) {
      return std::fabs(x - X0) < 1e-9 || std::fabs(x - X1) < 1e-9 || std::fabs(y - Y0) < 1e-9 ||
             std::fabs(y - Y1) < 1e-9;
    };
    if (nearEdge(x1, y1) || nearEdge(x2, y2)) continue;
    ++crossing;
    double a = x1, b = y1, c = x2, d = y2;
    const int32_t r = ClipLine(a, b, c, d, X0, Y0, X1, Y1);
    const bool inside = t0 == 0 && t1 == 1;
    ASSERT_EQ(r, inside ? 0 : 1);
    ASSERT_NEAR(a, x1 + t0 * dx, 1e-9);
    ASSERT_NEAR(b, y1 + t0 * dy, 1e-9);
    ASSERT_NEAR(c, x1 + t1 * dx, 1e-9);
    ASSERT_NEAR(d, y1 + t1 * dy, 1e-9);
  }
  EXPECT_GT(crossing, 1000);
}
