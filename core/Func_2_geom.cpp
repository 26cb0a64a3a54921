// Numbers, plane geometry, extents, colours and Japanese era dates.
// Intermediate results are computed in extended
// precision (long double, the x87 80-bit format on x86-64) and stored as
// Doubles; -ffp-contract=off keeps the stated order of operations.
#include <cmath>
#include <ctime>

#include "core/Func_2.h"

namespace qm {

using LD = long double;
// Everything computed in LD takes pi from here; RotPointDeg and the double callers are the
// exceptions, so results near a full turn depend on these digits.
static constexpr LD kPiL = 3.141592653589793238462643383279502884L;
static constexpr LD kTwoPiL = 2 * kPiL;

// ---- Numbers -----------------------------------------------------------------

bool IsValidFloat(double x) { return std::isfinite(x); }

// Works on the magnitude: adds half a step, truncates, then restores the sign, so halves go away
// from zero. With step 1e-12, 2.7e-12 becomes 2.7 + 0.5 = 3.2, then 3, giving 3e-12. NaN and
// infinities come through unchanged.
static double RoundStep(double x, LD step) {
  LD v = std::trunc(std::fabs(static_cast<LD>(x)) / step + 0.5L) * step;
  // copysign, not x < 0: a zero keeps its sign, so rounding again changes nothing.
  return std::copysign(static_cast<double>(v), x);
}
double RoundE12(double x) { return RoundStep(x, 1e-12L); }
double RoundE14(double x) { return RoundStep(x, 1e-14L); }

double RoundKeta(int digits, int mode, double x) {
  LD factor = 1;
  if (digits >= 1 && digits <= 9)
    for (int i = 0; i < digits; ++i) factor *= 10;
  LD v = std::fabs(static_cast<LD>(x)) * factor;
  // Mode 1 adds slightly less than one so that binary noise does not push a value up a step: 0.07
  // with 2 digits scales to about 7.0000000000000007 and must stay 7, not become 8.
  if (mode == 0) v = std::trunc(v);
  else if (mode == 1) v = std::trunc(v + 0.9999999999L);
  else v = std::trunc(v + 0.5L);
  return std::copysign(static_cast<double>(v / factor), x);
}

void ExchangeInt(int32_t& a, int32_t& b) {
  int32_t t = a;
  a = b;
  b = t;
}
void ExchangeDouble(double& a, double& b) {
  double t = a;
  a = b;
  b = t;
}

// The tolerance is absolute and inclusive, whatever the size of the values. A NaN, or two equal
// infinities, compares as different because the difference is NaN.
bool SameValueE12(double a, double b) { return std::fabs(static_cast<LD>(a) - b) <= 1e-12L; }
// Each axis is tested alone, so the accepted area is a square around the point, not a circle.
bool SamePointE12(double x1, double y1, double x2, double y2) {
  return std::fabs(static_cast<LD>(x2) - x1) <= 1e-12L && std::fabs(static_cast<LD>(y2) - y1) <= 1e-12L;
}

// ---- Points and angles ---------------------------------------------------------

double RotPointX(double x, double y, double cx, double cy, double a) {
  // The offset from the centre is turned by a radians, counterclockwise with y upward. Turning (2,
  // 1) about (1, 1) by pi/2 has offset (1, 0), so x becomes 1 and RotPointY gives 2.
  LD c = std::cos(static_cast<LD>(a)), s = std::sin(static_cast<LD>(a));
  return static_cast<double>(cx + c * (static_cast<LD>(x) - cx) - s * (static_cast<LD>(y) - cy));
}
double RotPointY(double x, double y, double cx, double cy, double a) {
  LD c = std::cos(static_cast<LD>(a)), s = std::sin(static_cast<LD>(a));
  return static_cast<double>(cy + s * (static_cast<LD>(x) - cx) + c * (static_cast<LD>(y) - cy));
}
// The inputs are taken by value, so a caller may pass its own x and y variables as rx and ry.
void RotPoint(double x, double y, double cx, double cy, double a, double& rx, double& ry) {
  double ox = RotPointX(x, y, cx, cy, a);
  double oy = RotPointY(x, y, cx, cy, a);
  rx = ox;
  ry = oy;
}
void RotPointDeg(double x, double y, double cx, double cy, double d, double& rx, double& ry) {
  // This pi has fewer digits than kPiL. Swapping one for the other changes the last bits of
  // rotated text positions.
  LD a = static_cast<LD>(d) * (3.14159265358979L / 180.0L);
  double ox, oy;
  LD c = std::cos(a), s = std::sin(a);
  ox = static_cast<double>(cx + c * (static_cast<LD>(x) - cx) - s * (static_cast<LD>(y) - cy));
  oy = static_cast<double>(cy + s * (static_cast<LD>(x) - cx) + c * (static_cast<LD>(y) - cy));
  rx = ox;
  ry = oy;
}

// Direction in radians, shifted from atan2's signed range to start at 0: (0, -1) gives 3*pi/2. A
// vector shorter than 1e-14 on both axes has no direction and gives 0. A tiny negative dy beside a
// positive dx rounds to a full turn, not to 0.
double GetAngle(double dx, double dy) {
  if (std::fabs(dx) < 1e-14 && std::fabs(dy) < 1e-14) return 0;
  LD a = std::atan2(static_cast<LD>(dy), static_cast<LD>(dx));
  if (a < 0) a += kTwoPiL;
  return static_cast<double>(a);
}

// Brings an angle in degrees into 0 up to 360: -725 leaves -5 after fmod, then one step gives 355.
// The upward loop must run first, since adding 360 to a tiny negative value can round to exactly
// 360, which the second loop turns into 0.
double NormDeg360Tol(double d, double tol) {
  if (!std::isfinite(d)) return 0;  // left to the implementer: a result that ends
  // Stepping by 360 is exact while the value shrinks toward the range, so the
  // remainder gives the same value as the steps; the two loops below then do
  // the final steps (at most one or two).
  if (std::fabs(d) >= 720) d = std::fmod(d, 360.0);
  while (d < 0) d += 360;
  while (d >= 360) d -= 360;
  // Both ends of the range are the same direction, so values within tol of either become 0. With
  // NormDeg360's tolerance, 359.99999999995 gives 0.
  if (std::fabs(d) <= tol || std::fabs(d - 360) <= tol) return 0;
  return d;
}
double NormDeg360(double d) { return NormDeg360Tol(d, 1e-10); }

double Distance2P(double x1, double y1, double x2, double y2) {
  LD dx = static_cast<LD>(x2) - x1, dy = static_cast<LD>(y2) - y1;
  return static_cast<double>(std::sqrt(dx * dx + dy * dy));
}

// Turns the plane about the first point until the line is horizontal; the distance is then a
// difference in y. It measures to the endless line, not the segment. For (0, 0)-(0, 5) and point
// (3, 1), the turned y is -3 and the result 3. If both line points coincide, the angle is 0 and
// only the y difference counts.
double PointLineDistance(double x1, double y1, double x2, double y2, double px, double py) {
  double a = GetAngle(x2 - x1, y2 - y1);
  double ry = RotPointY(px, py, x1, y1, -a);
  return std::fabs(ry - y1);
}

// The result says only whether the point lies between the ends along the line, with 1e-12 of
// slack. How far it lies to the side goes to offset, positive on the left of the direction, and
// callers must judge that themselves. After the turn the second end is never left of the first, so
// one ordered comparison is enough.
bool PointOnSegment(double x1, double y1, double x2, double y2, double px, double py, double& offset) {
  double a = GetAngle(x2 - x1, y2 - y1);
  double ppx, ppy, qx, qy;
  RotPoint(px, py, x1, y1, -a, ppx, ppy);
  RotPoint(x2, y2, x1, y1, -a, qx, qy);
  offset = ppy - y1;
  return x1 - 1e-12 <= ppx && ppx <= qx + 1e-12;
}

// Returns 0 for parallel lines, leaving x and y untouched, 1 when the crossing lies within both
// segments, and 2 when it lies on an extension. (0, 0)-(2, 2) and (0, 2)-(2, 0) have slopes 1 and
// -1 and intercepts 0 and 2, so they cross at (1, 1) with result 1.
int LineCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
              double& x, double& y) {
  // Lines this close to vertical take their own branches, because their slope would divide by
  // almost zero.
  bool va = std::fabs(x1 - x2) <= 1e-10;
  bool vb = std::fabs(x3 - x4) <= 1e-10;
  double cx, cy;
  if (va && vb) return 0;
  if (va) {
    double mb = static_cast<double>((static_cast<LD>(y4) - y3) / (static_cast<LD>(x4) - x3));
    cx = x1;
    cy = static_cast<double>(y3 + (static_cast<LD>(x1) - x3) * mb);
  } else if (vb) {
    double ma = static_cast<double>((static_cast<LD>(y2) - y1) / (static_cast<LD>(x2) - x1));
    cx = x3;
    cy = static_cast<double>(y1 + (static_cast<LD>(x3) - x1) * ma);
  } else {
    double ma = static_cast<double>((static_cast<LD>(y2) - y1) / (static_cast<LD>(x2) - x1));
    double mb = static_cast<double>((static_cast<LD>(y4) - y3) / (static_cast<LD>(x4) - x3));
    double ba = static_cast<double>(y1 - static_cast<LD>(ma) * x1);
    double bb = static_cast<double>(y3 - static_cast<LD>(mb) * x3);
    // Must come before the division by the slope difference below. Overlapping lines also end
    // here, as they have no single crossing.
    if (std::fabs(static_cast<LD>(ma) - mb) <= 1e-10L) return 0;
    cx = static_cast<double>((static_cast<LD>(bb) - ba) / (static_cast<LD>(ma) - mb));
    cy = static_cast<double>(static_cast<LD>(ma) * cx + ba);
  }
  x = cx;
  y = cy;
  double off;
  // The crossing is on both lines by construction, so the side offset is ignored and only the
  // range along each segment matters.
  if (PointOnSegment(x1, y1, x2, y2, cx, cy, off) && PointOnSegment(x3, y3, x4, y4, cx, cy, off)) return 1;
  return 2;
}

// ---- Text placement -----------------------------------------------------------

static void BaseOffset(int k, double w, double h, double& dx, double& dy) {
  // Codes 0 to 8 form a grid of three columns and three rows; others count as 0. The offset leads
  // from the anchor to the box origin: k = 5 is column 2, row 1, giving (-w, -h/2).
  if (k < 0 || k > 8) k = 0;
  int col = k % 3, row = k / 3;
  dx = col == 0 ? 0.0 : (col == 1 ? -w / 2 : -w);
  dy = row == 0 ? 0.0 : (row == 1 ? -h / 2 : -h);
}

// Shifts in the unrotated box first, then turns about the anchor, which stays fixed. For k = 8, w
// = 10, h = 4, d = 90 and anchor (0, 0), the offset (-10, -4) turns into (4, -10).
void MojiOriginPoint(int k, double x, double y, double w, double h, double d, double& ox, double& oy) {
  double dx, dy;
  BaseOffset(k, w, h, dx, dy);
  double rx, ry;
  RotPointDeg(x + dx, y + dy, x, y, d, rx, ry);
  ox = rx;
  oy = ry;
}

// Goes from the old anchor to the box origin, then adds the turned offset to the new anchor. Equal
// codes return early so the point is not altered by rounding.
void MojiAnchorPoint(int kFrom, int kTo, double x, double y, double w, double h, double d, double& ox,
                     double& oy) {
  if (kFrom == kTo) {
    ox = x;
    oy = y;
    return;
  }
  double sx, sy;
  MojiOriginPoint(kFrom, x, y, w, h, d, sx, sy);
  double dx = 0, dy = 0;
  // A kTo outside the grid leaves a zero offset, so the result is the box origin, as for code 0.
  if (kTo >= 0 && kTo <= 8) {
    BaseOffset(kTo, w, h, dx, dy);
    dx = -dx;
    dy = -dy;
    if (dx == 0) dx = 0;  // no negative zero
    if (dy == 0) dy = 0;
  }
  double rx, ry;
  RotPointDeg(dx, dy, 0, 0, d, rx, ry);
  ox = sx + rx;
  oy = sy + ry;
}

// ---- Extents ---------------------------------------------------------------------

static bool ExtentAccepts(double x, double y) {
  return x >= -5e11 && x <= 5e11 && y >= -5e11 && y <= 5e11;  // NaN fails every comparison
}
// ExtentAccepts tests raw coordinates, while this limits the box after division by s. With s = 1,
// a point at x = -3e8 is accepted, but the left edge stops at -1e8.
static void ExtentClamp(double& minx, double& miny, double& maxx, double& maxy) {
  if (minx < -1e8) minx = -1e8;
  if (miny < -1e8) miny = -1e8;
  if (maxx > 1e8) maxx = 1e8;
  if (maxy > 1e8) maxy = 1e8;
}

// Starts the box as a single point. If the point is rejected, the values the caller passed in
// remain, so they must already be set. The scale s divides and must not be zero.
void ExtentInit(double& minx, double& miny, double& maxx, double& maxy, double x, double y, double s) {
  if (ExtentAccepts(x, y)) {
    minx = maxx = x / s;
    miny = maxy = y / s;
  }
  ExtentClamp(minx, miny, maxx, maxy);
}

// Separate tests, not else branches, let one point set both the lower and the upper bound of a box
// that starts inverted.
static void ExtentGrow(double& minx, double& miny, double& maxx, double& maxy, double px, double py) {
  if (px < minx) minx = px;
  if (px > maxx) maxx = px;
  if (py < miny) miny = py;
  if (py > maxy) maxy = py;
}

void ExtentAdd(double& minx, double& miny, double& maxx, double& maxy, double x, double y, double s) {
  if (ExtentAccepts(x, y)) ExtentGrow(minx, miny, maxx, maxy, x / s, y / s);
  ExtentClamp(minx, miny, maxx, maxy);
}

// r1 and r2 form the x row, r3 and r4 the y row, then the offset is added and the sum scaled. With
// r = (0, -1, 1, 0), offset (10, 0) and s = 1, point (3, 4) lands at (6, 3). The range test
// applies to the point before this transform.
void ExtentAddTrans(double& minx, double& miny, double& maxx, double& maxy, double x, double y, double ox,
                    double oy, double r1, double r2, double r3, double r4, double s) {
  if (ExtentAccepts(x, y)) {
    double tx = static_cast<double>(static_cast<LD>(x) * r1 + ox + static_cast<LD>(y) * r2);
    double ty = static_cast<double>(static_cast<LD>(x) * r3 + oy + static_cast<LD>(y) * r4);
    ExtentGrow(minx, miny, maxx, maxy, tx / s, ty / s);
  }
  ExtentClamp(minx, miny, maxx, maxy);
}

// ---- Ellipses ------------------------------------------------------------------------

void EllipsePoint(double cx, double cy, double r, double f, double t, double a, double& x, double& y) {
  // The angle a is the ellipse parameter, not the direction seen from the centre. With r = 10, f =
  // 0.5, t = 0 and a = pi/4 the point is about (7.07, 3.54), seen at about 26.6 degrees.
  LD lx = static_cast<LD>(r) * std::cos(static_cast<LD>(a));
  LD ly = static_cast<LD>(r) * f * std::sin(static_cast<LD>(a));
  LD ct = std::cos(static_cast<LD>(t)), st = std::sin(static_cast<LD>(t));
  x = static_cast<double>(cx + (ct * lx - st * ly));
  y = static_cast<double>(cy + (st * lx + ct * ly));
}

// Inverse of EllipsePoint: undoes the tilt, then stretches y by 1/f so the ellipse becomes a
// circle, where direction and parameter agree. (7.07, 3.54) with f = 0.5 becomes (7.07, 7.07),
// giving pi/4. The radius cancels out in the ratio.
double EllipseParamAngle(double px, double py, double cx, double cy, double r, double f, double t) {
  (void)r;
  double rx, ry;
  RotPoint(px, py, cx, cy, -t, rx, ry);
  // A ratio of zero or less is handled as a circle, which also avoids dividing by zero.
  if (f <= 0) f = 1;
  return GetAngle(rx - cx, (ry - cy) / f);
}

// Finds the arc's two ends and the point where their tangents meet, first around the origin
// without tilt, then turned by t and moved to the centre. A quarter circle from 0 has ends (r, 0)
// and (0, r) and tangent point (r, r).
void EllipseArcPoints(double cx, double cy, double r, double f, double start, double span, double t,
                      double& sx, double& sy, double& ex, double& ey, double& tx, double& ty) {
  const LD e = static_cast<LD>(start) + span;
  const LD s = start;
  const LD halfPi = kPiL / 2;
  double Sx = static_cast<double>(r * std::cos(s));
  double Sy = static_cast<double>(static_cast<LD>(r) * f * std::sin(s));
  double Ex = static_cast<double>(r * std::cos(e));
  double Ey = static_cast<double>(static_cast<LD>(r) * f * std::sin(e));
  // The derivative of the ellipse at an angle is the ellipse vector a quarter turn further on, so
  // adding it gives a second point on the tangent. The end uses minus a quarter turn, pointing
  // back along the arc.
  double S2x = static_cast<double>(Sx + r * std::cos(s + halfPi));
  double S2y = static_cast<double>(Sy + static_cast<LD>(r) * f * std::sin(s + halfPi));
  double E2x = static_cast<double>(Ex + r * std::cos(e - halfPi));
  double E2y = static_cast<double>(Ey + static_cast<LD>(r) * f * std::sin(e - halfPi));
  double Tx = 0, Ty = 0;
  // Only parallel tangents fall back to the centre, as with start 0 and span pi. Result 2 is
  // accepted, since the tangents may meet beyond the short pieces built here.
  if (LineCross(Sx, Sy, S2x, S2y, Ex, Ey, E2x, E2y, Tx, Ty) == 0) {
    Tx = 0;
    Ty = 0;
  }
  double ax, ay;
  RotPoint(Sx, Sy, 0, 0, t, ax, ay);
  sx = ax + cx;
  sy = ay + cy;
  RotPoint(Ex, Ey, 0, 0, t, ax, ay);
  ex = ax + cx;
  ey = ay + cy;
  RotPoint(Tx, Ty, 0, 0, t, ax, ay);
  tx = ax + cx;
  ty = ay + cy;
}

// ---- Colours --------------------------------------------------------------------------

uint32_t RGBToAlpha(int32_t r, int32_t g, int32_t b) {
  // Opaque alpha on top, then red, green and blue: (255, 128, 0) gives 0xFFFF8000. Channels must
  // be 0 to 255, because a larger one carries into its neighbour.
  return 0xFF000000u + static_cast<uint32_t>(r) * 65536u + static_cast<uint32_t>(g) * 256u +
         static_cast<uint32_t>(b);
}
// The input holds red in its lowest byte, so red and blue trade places; its top byte is dropped.
// 0x000080FF gives 0xFFFF8000.
uint32_t ColorToAlpha(uint32_t c) {
  return RGBToAlpha(static_cast<int32_t>(c % 256), static_cast<int32_t>((c / 256) % 256),
                    static_cast<int32_t>((c / 65536) % 256));
}

// ---- Dates ------------------------------------------------------------------------------

// Days from 1899-12-30 to the civil date (proleptic Gregorian).
static int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so January and February belong to the previous year and the leap
  // day comes last.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Gives the days before each March-based month without a table: April is (153 + 2) / 5 = 31, May
  // is (306 + 2) / 5 = 61.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days. For 1970-01-01, era 4 gives 584388 and the day of the era is
  // 135080; their sum, 719468, cancels and leaves 25569.
  return era * 146097 + doe - 719468 + 25569;  // 25569 = days from 1899-12-30 to 1970-01-01
}
// Exact inverse of DaysFromCivil, using the same eras and March-based years.
static void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z -= 25569;
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. Day 1460 of an era is a 29 February: 1460 - 1
  // = 1459 gives year 3, where a plain division would give 4.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t yy = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February were counted with the previous year, so they get it back here.
  y = static_cast<int>(yy + (m <= 2));
}

// Nothing is range-checked: day 32 of January counts on to 1 February. 1900-01-01 at 12:00 gives
// 2.5.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  double days = static_cast<double>(DaysFromCivil(year, month, day));
  double frac = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
  // The platform's convention: before 1899-12-30 the time of day still counts forward
  // from the (negative) day number, so -1.25 is 29 December 1899, 06:00.
  return days >= 0 ? days + frac : days - frac;
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& msec) {
  year = month = day = hour = minute = second = msec = 0;
  // Values that are not finite or too far out give day zero at midnight, keeping the casts below
  // in range.
  if (!std::isfinite(dt) || std::fabs(dt) > 3e6) {
    year = 1899;
    month = 12;
    day = 30;
    return;
  }
  // Truncation toward zero with a positive fraction matches EncodeDateTime: -1.25 splits into day
  // -1 and 0.25, which is 06:00.
  double whole = std::trunc(dt);
  double frac = std::fabs(dt - whole);
  int64_t ms = static_cast<int64_t>(std::llround(frac * 86400000.0));
  int64_t days = static_cast<int64_t>(whole);
  // Rounding to milliseconds can fill a whole day, which would otherwise show as hour 24:
  // 1.9999999999 becomes day 2, 00:00.
  if (ms >= 86400000) {
    ms -= 86400000;
    days += dt >= 0 ? 1 : -1;
  }
  CivilFromDays(days, year, month, day);
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

// Uses the process's local time zone with the offset valid at that instant. A time that cannot be
// converted gives 0, which is also the value of 1899-12-30.
TDateTime UnixToDateTimeLocal(int64_t sec, int64_t nsec) {
  time_t t = static_cast<time_t>(sec);
  struct tm lt {};
  if (!localtime_r(&t, &lt)) return 0;
  double days = static_cast<double>(DaysFromCivil(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday));
  double frac = (lt.tm_hour * 3600.0 + lt.tm_min * 60.0 + lt.tm_sec + static_cast<double>(nsec) / 1e9) / 86400.0;
  return days >= 0 ? days + frac : days - frac;
}

TDateTime NowDateTime() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  return UnixToDateTimeLocal(ts.tv_sec, ts.tv_nsec);
}

// Fills two sets of results: era and eraYear stop at 平成, while eraR and eraYearR also know 令和. For
// 2020-05-01 they give 平成 32 and 令和 2. Dates up to 1868-10-22 get empty eras, but year is still
// filled.
void GetWareki(TDateTime date, std::u16string& year, std::u16string& era, std::u16string& eraYear,
               std::u16string& eraR, std::u16string& eraYearR) {
  int y, m, d, hh, mm, ss, ms;
  DecodeDateTime(date, y, m, d, hh, mm, ss, ms);
  // Packing the date as yyyymmdd makes numeric order equal date order: 1989-01-07 is 19890107,
  // just below the first limit, so it is 昭和 64.
  const int64_t ymd = static_cast<int64_t>(y) * 10000 + m * 100 + d;
  year = IntStr(y);
  era.clear();
  eraYear.clear();
  if (ymd >= 19890108) {
    era = u"平成";
    eraYear = IntStr(y - 1988);
  } else if (ymd >= 19261225) {
    era = u"昭和";
    eraYear = IntStr(y - 1925);
  } else if (ymd > 19120729) {
    era = u"大正";
    eraYear = IntStr(y - 1911);
  } else if (ymd > 18681022) {
    era = u"明治";
    eraYear = IntStr(y - 1867);
  }
  eraR = era;
  eraYearR = eraYear;
  // No date has this number: 20190430 lies below it and 20190501 above, so the era starts on 1 May
  // 2019.
  if (ymd > 20190500) {
    eraR = u"令和";
    eraYearR = IntStr(y - 2018);
  }
}

}  // namespace qm
