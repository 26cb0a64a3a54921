// Numeric, geometry, colour and date helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "core/Func_2.h"

namespace {

// Pi to full double precision, for the helpers that take radians. RotPointDeg works with a shorter
// constant, so its expected value below is not derived from this one.
constexpr double kPi = 3.14159265358979323846;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(Func2Geom, Rounding) {
  EXPECT_TRUE(IsValidFloat(1.0));
  EXPECT_FALSE(IsValidFloat(kNaN));
  EXPECT_FALSE(IsValidFloat(-kInf));
  EXPECT_DOUBLE_EQ(RoundE12(1.0000000000004), 1.0);
  EXPECT_DOUBLE_EQ(RoundE12(1.0000000000006), 1.000000000001);
  EXPECT_DOUBLE_EQ(RoundE12(-1.0000000000006), -1.000000000001);
  EXPECT_DOUBLE_EQ(RoundE14(0.123456789012345678), 0.12345678901235);
  // Mode 0 cuts towards zero (-1.239 gives -1.23), mode 1 goes up when something remains (1.231
  // gives 1.24), and mode 2 rounds halves away from zero. Mode 1 ignores a remainder as small as
  // 1e-13, so a value already at its last digit does not climb to 1.24 through binary noise. A
  // digit count of 10 or -1 acts as 0, while 9 still works.
  struct Case {
    int digits, mode;
    double x, want;
  } cases[] = {
      {2, 0, -1.239, -1.23}, {2, 1, 1.231, 1.24}, {2, 2, 1.235, 1.24}, {0, 2, 2.5, 3},
      {10, 2, 2.5, 3},       {2, 1, 1.23, 1.23},  {2, 1, 1.2300000000001, 1.23},
      {3, 0, 1.9999, 1.999}, {9, 2, 1.0000000006, 1.000000001},      {-1, 0, 7.9, 7},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(RoundKeta(c.digits, c.mode, c.x), c.want) << c.x;
}

// A value that rounds to zero keeps its sign, and rounding the result again
// gives the same bits: a file rewritten through these is stable.
TEST(Func2Geom, RoundingKeepsTheSignOfZero) {
  // The first loop needs values that vanish at six decimals: the largest, 4e-7, is still below the
  // half step of 5e-7. Negative zero compares equal to 0.0, so the sign has to be checked
  // separately with signbit.
  for (double x : {-1e-9, -0.0, 0.0, 1e-9, -4e-7, 4e-7, -1.5e-13}) {
    SCOPED_TRACE(x);
    for (int mode : {0, 2}) {
      const double once = RoundKeta(6, mode, x);
      EXPECT_EQ(once, 0.0);
      EXPECT_EQ(std::signbit(once), std::signbit(x));
      EXPECT_EQ(std::signbit(RoundKeta(6, mode, once)), std::signbit(once));
    }
    for (double (*f)(double) : {&RoundE12, &RoundE14}) {
      // The factor brings the values down to the scale of 12 and 14 decimals. 4e-13 vanishes in
      // RoundE12 but is 40 steps of 1e-14 in RoundE14, so only the sign is checked here and not
      // that the result is zero.
      const double once = f(x * 1e-6);
      EXPECT_EQ(std::signbit(once), std::signbit(x));
      EXPECT_EQ(std::signbit(f(once)), std::signbit(once));
    }
  }
}

TEST(Func2Geom, ExchangeAndSame) {
  int32_t a = 1, b = 2;
  ExchangeInt(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  double x = 1.5, y = -2;
  ExchangeDouble(x, y);
  EXPECT_EQ(x, -2);
  EXPECT_EQ(y, 1.5);
  EXPECT_TRUE(SameValueE12(1, 1 + 1e-13));
  EXPECT_FALSE(SameValueE12(1, 1 + 2e-12));
  // The tolerance applies to each axis and includes the limit: a difference of exactly 1e-12 is
  // still the same point, 1.5e-12 in either direction is not. A NaN coordinate makes the points
  // differ.
  EXPECT_TRUE(SamePointE12(0, 0, 1e-12, 0));
  EXPECT_FALSE(SamePointE12(0, 0, 1.5e-12, 0));
  EXPECT_FALSE(SamePointE12(0, 0, 0, -1.5e-12));
  EXPECT_TRUE(SamePointE12(5, 5, 5, 5));
  EXPECT_FALSE(SamePointE12(0, 0, kNaN, 0));
}

TEST(Func2Geom, Rotation) {
  double rx, ry;
  // With the shorter constant the angle falls about 1.62e-15 short of a right angle, and that is
  // what the cosine returns. With full pi the result would be near 6e-17 and fall outside the
  // narrow tolerance, so changing the constant shows up here.
  RotPointDeg(1, 0, 0, 0, 90, rx, ry);
  EXPECT_NEAR(rx, 1.62e-15, 0.02e-15);  // the factor 3.14159265358979 / 180, not pi / 180
  EXPECT_DOUBLE_EQ(ry, 1);
  // Positive angles turn counter-clockwise: (2, 1) lies one unit right of the centre (1, 1) and
  // ends one unit above it, at (1, 2).
  RotPoint(2, 1, 1, 1, kPi / 2, rx, ry);
  EXPECT_NEAR(rx, 1, 1e-15);
  EXPECT_NEAR(ry, 2, 1e-15);
  EXPECT_NEAR(RotPointX(3, 0, 1, 0, kPi), -1, 1e-15);
  EXPECT_NEAR(RotPointY(1, 3, 1, 0, -kPi / 2), 0, 1e-15);
  // The outputs may alias the inputs' variables.
  double px = 1, py = 0;
  // Both results must be computed before either is stored. If px were overwritten first, py would
  // be built from the new value near 0 and come out as 0 instead of 1.
  RotPoint(px, py, 0, 0, kPi / 2, px, py);
  EXPECT_NEAR(px, 0, 1e-15);
  EXPECT_NEAR(py, 1, 1e-15);
}

TEST(Func2Geom, Angles) {
  // A direction with no length has no angle and gives 0, and components of about 1e-15 count as no
  // length. Other directions are reported from 0 upwards, so straight down is 3 pi / 2 and not -pi
  // / 2.
  EXPECT_EQ(GetAngle(0, 0), 0);
  EXPECT_EQ(GetAngle(1e-15, -1e-15), 0);
  EXPECT_DOUBLE_EQ(GetAngle(0, -1), 3 * kPi / 2);
  EXPECT_DOUBLE_EQ(GetAngle(-1, 0), kPi);
  EXPECT_DOUBLE_EQ(GetAngle(1, 1), kPi / 4);
  EXPECT_EQ(GetAngle(1, -1e-300), 2 * kPi);  // the full 2 pi when the negative angle is below its rounding step
  EXPECT_DOUBLE_EQ(NormDeg360(-90), 270);
  EXPECT_EQ(NormDeg360(720), 0);
  // Values within a small tolerance of a full turn snap to 0 from both sides: 5e-11 below 360 and
  // 1e-11 above 0 both give exactly 0. NaN and infinity give 0 as well.
  EXPECT_EQ(NormDeg360(359.99999999995), 0);
  EXPECT_EQ(NormDeg360(1e-11), 0);
  EXPECT_NEAR(NormDeg360(360.5), 0.5, 1e-12);
  // Whole turns are removed in both directions: -1000 + 3 * 360 = 80, and 1000030 - 2777 * 360 =
  // 310. Taking off 360 step by step could not finish for 1e300, because the subtraction no longer
  // changes the double.
  EXPECT_DOUBLE_EQ(NormDeg360(-1000), 80);
  EXPECT_DOUBLE_EQ(NormDeg360(1e6 + 30), 310);
  EXPECT_EQ(NormDeg360(-1e-20), 0);
  EXPECT_EQ(NormDeg360(1e300), NormDeg360(std::fmod(1e300, 360.0)));  // ends for huge values
  EXPECT_EQ(NormDeg360(kNaN), 0);
  EXPECT_EQ(NormDeg360(kInf), 0);
  // The second argument replaces the built-in tolerance, in degrees: with 1, both 0.5 and 359.5
  // become 0, while 1.5 is returned as it is.
  EXPECT_EQ(NormDeg360Tol(0.5, 1), 0);
  EXPECT_DOUBLE_EQ(NormDeg360Tol(1.5, 1), 1.5);
  EXPECT_EQ(NormDeg360Tol(359.5, 1), 0);
}

TEST(Func2Geom, DistancesAndSegments) {
  EXPECT_DOUBLE_EQ(Distance2P(0, 0, 3, 4), 5);
  EXPECT_NEAR(PointLineDistance(0, 0, 10, 0, 5, 3), 3, 1e-12);
  EXPECT_NEAR(PointLineDistance(0, 0, 1, 1, 0, 2), std::sqrt(2.0), 1e-12);
  double off;
  // True means that the foot of the perpendicular falls within the segment, not that the point
  // touches it: (5, 3) passes although it is 3 away. The caller has to judge the signed distance
  // in off; left of the direction is positive.
  EXPECT_TRUE(PointOnSegment(0, 0, 10, 0, 5, 3, off));
  EXPECT_NEAR(off, 3, 1e-12);
  EXPECT_TRUE(PointOnSegment(0, 0, 10, 0, 5, -2, off));
  EXPECT_NEAR(off, -2, 1e-12);  // right of the direction: negative
  EXPECT_FALSE(PointOnSegment(0, 0, 10, 0, 11, 0, off));
  // The ends have a very small tolerance: 1e-11 before the start is refused, 5e-13 past the end is
  // accepted.
  EXPECT_FALSE(PointOnSegment(0, 0, 10, 0, -1e-11, 0, off));
  EXPECT_TRUE(PointOnSegment(0, 0, 10, 0, 10 + 5e-13, 0, off));
}

TEST(Func2Geom, LineCross) {
  // LineCross returns 0 for parallel lines, 1 for a crossing within both segments and 2 for one
  // outside. The value 99 shows that a return of 0 leaves x and y unwritten, so a caller must look
  // at the result before using them.
  double x = 99, y = 99;
  EXPECT_EQ(LineCross(0, 0, 1, 0, 2, 0, 3, 0, x, y), 0);  // collinear horizontal
  EXPECT_EQ(x, 99);
  EXPECT_EQ(LineCross(0, 0, 0, 1, 1, 0, 1, 1, x, y), 0);  // both vertical
  EXPECT_EQ(y, 99);
  EXPECT_EQ(LineCross(0, 0, 2, 2, 0, 2, 2, 0, x, y), 1);
  EXPECT_DOUBLE_EQ(x, 1);
  EXPECT_DOUBLE_EQ(y, 1);
  // The lines are y = x and y = 3 - x, which meet at (1.5, 1.5), past the first segment's end at
  // (1, 1).
  EXPECT_EQ(LineCross(0, 0, 1, 1, 3, 0, 4, -1, x, y), 2);  // beyond the ends: written all the same
  EXPECT_DOUBLE_EQ(x, 1.5);
  EXPECT_DOUBLE_EQ(y, 1.5);
  EXPECT_EQ(LineCross(1, -1, 1, 1, 0, 0, 2, 0, x, y), 1);  // first vertical
  EXPECT_DOUBLE_EQ(x, 1);
  EXPECT_DOUBLE_EQ(y, 0);
  EXPECT_EQ(LineCross(0, 0, 2, 0, 5, -1, 5, 1, x, y), 2);  // second vertical, beyond the first's end
  EXPECT_DOUBLE_EQ(x, 5);
  EXPECT_DOUBLE_EQ(y, 0);
  // Two steep lines whose slopes differ by more than 1e-10 still cross.
  EXPECT_EQ(LineCross(0, 0, 1e-9, 1, 1, 0, 1 + 1.1e-9, 1, x, y), 2);
}

TEST(Func2Geom, TextPlacement) {
  double ox, oy;
  // The text box is 4 wide and 2 high. Base point 4 is its middle, so the origin lies half a box
  // back at (10 - 2, 10 - 1); base point 8 is the far corner, so a whole box is taken off.
  MojiOriginPoint(4, 10, 10, 4, 2, 0, ox, oy);
  EXPECT_DOUBLE_EQ(ox, 8);
  EXPECT_DOUBLE_EQ(oy, 9);
  MojiOriginPoint(8, 10, 10, 4, 2, 0, ox, oy);
  EXPECT_DOUBLE_EQ(ox, 6);
  EXPECT_DOUBLE_EQ(oy, 8);
  MojiOriginPoint(42, 10, 10, 4, 2, 0, ox, oy);  // unknown base point counts as 0
  EXPECT_DOUBLE_EQ(ox, 10);
  EXPECT_DOUBLE_EQ(oy, 10);
  // From base point 0 to 8 the step is the full box (4, 2), which a turn of 90 degrees makes (-2,
  // 4).
  MojiAnchorPoint(0, 8, 0, 0, 4, 2, 90, ox, oy);
  EXPECT_NEAR(ox, -2, 1e-14);
  EXPECT_NEAR(oy, 4, 1e-14);
  // Equal base points return the start exactly, whatever the angle, so EXPECT_EQ is used here
  // instead of a tolerance.
  MojiAnchorPoint(3, 3, 7, 8, 4, 2, 33, ox, oy);
  EXPECT_EQ(ox, 7);
  EXPECT_EQ(oy, 8);
  MojiAnchorPoint(4, 0, 10, 10, 4, 2, 0, ox, oy);
  EXPECT_DOUBLE_EQ(ox, 8);
  EXPECT_DOUBLE_EQ(oy, 9);
  MojiAnchorPoint(0, 99, 1, 1, 4, 2, 0, ox, oy);  // unknown target: the start point
  EXPECT_DOUBLE_EQ(ox, 1);
  EXPECT_DOUBLE_EQ(oy, 1);
}

TEST(Func2Geom, Extents) {
  double a = 1, b = 2, c = 3, d = 4;
  ExtentInit(a, b, c, d, 6e11, 0, 1);  // outside the limits: ignored
  EXPECT_EQ(a, 1);
  EXPECT_EQ(d, 4);
  // The upper bound is capped at 1e8 but the lower bound is not capped from above, so after this
  // call the lower bound is larger than the upper one.
  ExtentInit(a, b, c, d, 2e8, 0, 1);
  EXPECT_EQ(a, 2e8);
  EXPECT_EQ(c, 1e8);
  // The last argument divides the coordinates: (10, 20) at 2 gives (5, 10), and all four bounds
  // start from that one point.
  ExtentInit(a, b, c, d, 10, 20, 2);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 10);
  EXPECT_EQ(c, 5);
  EXPECT_EQ(d, 10);
  // (-4, 40) divided by 2 is (-2, 20), which moves only the left and top bounds; the others must
  // stay.
  ExtentAdd(a, b, c, d, -4, 40, 2);
  EXPECT_EQ(a, -2);
  EXPECT_EQ(d, 20);
  EXPECT_EQ(c, 5);
  ExtentAdd(a, b, c, d, kNaN, 0, 1);
  ExtentAdd(a, b, c, d, 0, 5e11 + 1, 1);
  EXPECT_EQ(a, -2);
  EXPECT_EQ(d, 20);
  ExtentAdd(a, b, c, d, 5e11, -5e11, 1);  // the limits themselves are accepted, then clamped
  EXPECT_EQ(c, 1e8);
  EXPECT_EQ(b, -1e8);
  a = b = 0;
  c = d = 1;
  // x' = x r1 + ox + y r2, y' = x r3 + oy + y r4, tested before the transform.
  ExtentAddTrans(a, b, c, d, 1, 2, 10, 20, 0, -1, 1, 0, 1);
  // The point (1, 2) goes to x' = 1 * 0 + 10 + 2 * -1 = 8 and y' = 1 * 1 + 20 + 2 * 0 = 21.
  EXPECT_EQ(c, 8);
  EXPECT_EQ(d, 21);
  ExtentAddTrans(a, b, c, d, 6e11, 0, -6e11, 0, 1, 0, 0, 1, 1);
  EXPECT_EQ(c, 8);
}

TEST(Func2Geom, Ellipses) {
  double x, y;
  EllipsePoint(1, 2, 4, 0.5, kPi / 2, 0, x, y);  // tilted by 90 degrees
  EXPECT_NEAR(x, 1, 1e-14);
  EXPECT_NEAR(y, 6, 1e-14);
  EllipsePoint(0, 0, 4, 0.5, 0, kPi / 2, x, y);
  EXPECT_NEAR(x, 0, 1e-14);
  EXPECT_NEAR(y, 2, 1e-14);
  EXPECT_NEAR(EllipseParamAngle(0, 2, 0, 0, 4, 0.5, 0), kPi / 2, 1e-14);
  for (double a : {0.3, 1.0, 2.5, 4.0, 6.0}) {  // the angle of EllipsePoint's point comes back
    EllipsePoint(1, 2, 4, 0.5, 0.7, a, x, y);
    EXPECT_NEAR(EllipseParamAngle(x, y, 1, 2, 4, 0.5, 0.7), a, 1e-13) << a;
  }
  EXPECT_NEAR(EllipseParamAngle(0, -1, 0, 0, 4, 0, 0), 3 * kPi / 2, 1e-14);  // f <= 0 taken as 1
  double sx, sy, ex, ey, tx, ty;
  EllipseArcPoints(5, 5, 2, 1, 0, kPi, 0, sx, sy, ex, ey, tx, ty);  // half circle: parallel tangents
  EXPECT_NEAR(sx, 7, 1e-14);
  EXPECT_NEAR(sy, 5, 1e-14);
  EXPECT_NEAR(ex, 3, 1e-14);
  EXPECT_NEAR(ey, 5, 1e-14);
  // The last two outputs are where the tangents at the two ends meet. Those of a half circle never
  // do, so the centre is returned instead.
  EXPECT_DOUBLE_EQ(tx, 5);
  EXPECT_DOUBLE_EQ(ty, 5);
  EllipseArcPoints(0, 0, 1, 1, 0, kPi / 2, 0, sx, sy, ex, ey, tx, ty);  // quarter circle
  EXPECT_NEAR(tx, 1, 1e-9);
  EXPECT_NEAR(ty, 1, 1e-9);
  EXPECT_NEAR(ex, 0, 1e-14);
  EXPECT_NEAR(ey, 1, 1e-14);
}

TEST(Func2Geom, Colours) {
  // The input holds red in its lowest byte, the result holds it above green and blue: 0x345678 has
  // red 78, green 56 and blue 34. Alpha is set to FF.
  EXPECT_EQ(ColorToAlpha(0x000000FF), 0xFFFF0000u);
  EXPECT_EQ(ColorToAlpha(0x12345678), 0xFF785634u);  // top byte ignored
  EXPECT_EQ(RGBToAlpha(1, 2, 3), 0xFF010203u);
  EXPECT_EQ(RGBToAlpha(0, 0, 256), 0xFF000100u);  // nothing is masked
}

TEST(Func2Geom, DateTimeRoundTrip) {
  EXPECT_EQ(EncodeDateTime(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDateTime(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDateTime(2000, 1, 1), 36526);
  EXPECT_DOUBLE_EQ(EncodeDateTime(2000, 1, 1, 12), 36526.5);
  // Before day 0 the time still counts as a positive part of the day, stored with the sign of the
  // day number: day -1 at 06:00 is -1.25, not -0.75. Decoding must therefore split off the
  // fraction without its sign.
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6), -1.25);
  int y, m, d, hh, mm, ss, ms;
  DecodeDateTime(-1.25, y, m, d, hh, mm, ss, ms);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  EXPECT_EQ(hh, 6);
  // The last millisecond of a leap day is checked because a small rounding error in the fraction
  // could carry it into the next second or day.
  DecodeDateTime(EncodeDateTime(2024, 2, 29, 23, 59, 59, 999), y, m, d, hh, mm, ss, ms);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
  EXPECT_EQ(hh * 10000 + mm * 100 + ss, 235959);
  EXPECT_EQ(ms, 999);
  DecodeDateTime(kNaN, y, m, d, hh, mm, ss, ms);  // no undefined conversion
  EXPECT_EQ(y, 1899);
}

TEST(Func2Geom, LocalTime) {
  const char* old = std::getenv("TZ");
  // The text is copied before setenv runs, since the pointer from getenv may no longer be valid
  // afterwards.
  std::string saved = old ? old : "";
  // POSIX zone strings count westwards, so JST-9 means nine hours ahead of UTC. Day 25569 is
  // 1970-01-01, which puts Unix time 0 at 09:00 on that day.
  setenv("TZ", "JST-9", 1);
  tzset();
  EXPECT_DOUBLE_EQ(UnixToDateTimeLocal(0), 25569 + 9.0 / 24);
  TDateTime now = NowDateTime();
  EXPECT_GT(now, EncodeDateTime(2020, 1, 1));
  // A zone that was not set is removed again instead of being set to an empty text, which the C
  // library treats differently. Without this, later tests in the process would run in Japanese
  // time.
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

TEST(Func2Geom, GetWareki) {
  // The first pair of results stops at 平成 and goes on counting, the second pair knows 令和: 2024 is
  // 平成 36 in one and 令和 6 in the other. Dates before 1868-10-23 have no era and give empty texts.
  struct Case {
    int y, m, d;
    const char16_t *era, *eraYear, *eraR, *eraYearR;
  } cases[] = {
      {1989, 1, 7, u"昭和", u"64", u"昭和", u"64"},
      {1989, 1, 8, u"平成", u"1", u"平成", u"1"},
      {2019, 4, 30, u"平成", u"31", u"平成", u"31"},
      {2019, 5, 1, u"平成", u"31", u"令和", u"1"},
      {2024, 6, 1, u"平成", u"36", u"令和", u"6"},
      {1926, 12, 25, u"昭和", u"1", u"昭和", u"1"},
      {1926, 12, 24, u"大正", u"15", u"大正", u"15"},
      {1912, 7, 29, u"明治", u"45", u"明治", u"45"},
      {1912, 7, 30, u"大正", u"1", u"大正", u"1"},
      {1868, 10, 23, u"明治", u"1", u"明治", u"1"},
      {1868, 10, 22, u"", u"", u"", u""},
      {1868, 1, 1, u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    std::u16string year, era, eraYear, eraR, eraYearR;
    // The time 13:30 makes sure that eras change by whole days: the afternoon of 1989-01-07 still
    // belongs to 昭和 64.
    GetWareki(EncodeDateTime(c.y, c.m, c.d, 13, 30), year, era, eraYear, eraR, eraYearR);
    EXPECT_EQ(year, IntStr(c.y));
    EXPECT_EQ(era, c.era) << c.y << c.m << c.d;
    EXPECT_EQ(eraYear, c.eraYear) << c.y << c.m << c.d;
    EXPECT_EQ(eraR, c.eraR) << c.y << c.m << c.d;
    EXPECT_EQ(eraYearR, c.eraYearR) << c.y << c.m << c.d;
  }
}

}  // namespace
