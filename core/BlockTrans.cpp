/*
 * Carries block points, markers and text through an insert's transform and writes the value text
 * of a transformed dimension. The marker's turn and, for a non-identity matrix, the text sizes
 * come from probe points sent through BlockTransPoint and measured against the transformed start.
 * BlockTransMojiCenter reworks the result of BlockTransMoji.
 */
#include "core/BlockTrans.h"

#include <cmath>
#include <numbers>

#include "core/Func_2.h"

namespace qm {

namespace {
constexpr double kPi = std::numbers::pi;

double Rounded4(double v, double floor) {
  double r = RoundKeta(4, 2, v);
  return r < floor ? floor : r;
}
}  // namespace

bool BlockTransIsIdentity(const TBlockTrans& t) {
  return std::fabs(t.b1 - 1) <= 1e-14 && std::fabs(t.b2) <= 1e-14 && std::fabs(t.b3) <= 1e-14 &&
         std::fabs(t.b4 - 1) <= 1e-14;
}

void BlockTransLine(double x1, double y1, double x2, double y2, const TBlockTrans& t, double& ox1,
                    double& oy1, double& ox2, double& oy2) {
  BlockTransPoint(x1, y1, t, ox1, oy1);
  BlockTransPoint(x2, y2, t, ox2, oy2);
}

TBlockTen BlockTransTen(int32_t penStyle, uint32_t code, double x, double y, double rot, double scale,
                        const TBlockTrans& t) {
  TBlockTen r;
  BlockTransPoint(x, y, t, r.x, r.y);
  if (penStyle != 100) return r;
  double qx, qy;
  // The direction to a probe 10 units along x gives the turn. With b1 = -1 and b3 = 0 it points at
  // pi, and the added pi completes a full turn.
  BlockTransPoint(x + 10, y, t, qx, qy);
  double phi = GetAngle(qx - r.x, qy - r.y);
  if (t.b1 < 0) phi += kPi;
  r.code = code;
  r.rot = rot + phi;
  r.scale = scale;
  return r;
}

TBlockMoji BlockTransMoji(uint32_t kind, double sx, double sy, double ex, double ey, double w, double h,
                          double sp, const TBlockTrans& t) {
  TBlockMoji r;
  BlockTransPoint(sx, sy, t, r.sx, r.sy);
  BlockTransPoint(ex, ey, t, r.ex, r.ey);
  if (BlockTransIsIdentity(t)) {
    r.w = w / t.sc;
    r.h = h / t.sc;
    r.sp = sp / t.sc;
    r.kind = kind;
  } else {
    const double th = GetAngle(ex - sx, ey - sy);
    const double c = std::cos(th), s = std::sin(th);
    // The probes are measured from the transformed start, so this has to come before the ends are
    // swapped.
    double px, py;
    BlockTransPoint(sx + w * c, sy + w * s, t, px, py);
    r.w = Distance2P(r.sx, r.sy, px, py) / t.sc;
    BlockTransPoint(sx + sp * c, sy + sp * s, t, px, py);
    r.sp = Distance2P(r.sx, r.sy, px, py) / t.sc;
    // A skew can tilt this probe, so its distance to the transformed line counts: with b2 = 1 and
    // sc = 1, a level text of height 4 still measures 4.
    BlockTransPoint(sx + h * std::cos(th + kPi / 2), sy + h * std::sin(th + kPi / 2), t, px, py);
    r.h = PointLineDistance(r.sx, r.sy, r.ex, r.ey, px, py) / t.sc;
    if (t.b1 * t.b4 < 0) {
      ExchangeDouble(r.sx, r.ex);
      ExchangeDouble(r.sy, r.ey);
    }
    // Only the thousands survive: 21003 becomes 21000.
    r.kind = (kind / 1000) * 1000;
  }
  r.rw = Rounded4(r.w, 1e-4);
  r.rh = Rounded4(r.h, 1e-4);
  r.rsp = RoundKeta(4, 2, r.sp);
  return r;
}

TBlockMoji BlockTransMojiCenter(uint32_t kind, const std::u16string& text, double sx, double sy, double ex,
                                double ey, double w, double h, double sp, const TBlockTrans& t) {
  TBlockMoji r = BlockTransMoji(kind, sx, sy, ex, ey, w, h, sp, t);
  if (BlockTransIsIdentity(t)) return r;
  const double th = GetAngle(r.ex - r.sx, r.ey - r.sy);
  // Half the rounded width goes to each side of the middle: width 6 on a base line from 0 to 10
  // gives 2 to 8.
  const double hw = MojiWidthAnsi(text, r.rw, r.rsp) / 2;
  const double mx = (r.sx + r.ex) / 2, my = (r.sy + r.ey) / 2;
  r.sx = mx + hw * std::cos(th + kPi);
  r.sy = my + hw * std::sin(th + kPi);
  r.ex = mx + hw * std::cos(th);
  r.ey = my + hw * std::sin(th);
  return r;
}

std::u16string SunpoValueText(int32_t flags, int32_t symbolFlags, double x1, double y1, double x2, double y2,
                              double factor, const TBlockTrans& t) {
  double ax, ay, bx, by;
  BlockTransLine(x1, y1, x2, y2, t, ax, ay, bx, by);
  // The negated test also turns a NaN factor into 1.
  if (!(factor > 0)) factor = 1.0;
  double value = Distance2P(ax, ay, bx, by) * factor;
  // Dividing before the rounding makes digits count decimals of a metre.
  if (flags & kSunpoMetre) value /= 1000;
  const int digits = (flags / 4096) % 10;
  const bool trunc = flags & kSunpoTruncate, up = flags & kSunpoRoundUp;
  // Both flags together act like neither: mode 2.
  const int mode = (trunc && !up) ? 0 : (up && !trunc) ? 1 : 2;
  value = RoundKeta(digits, mode, value);

  std::u16string num;
  if (flags & kSunpoThousands) {
    num = DblToStrN(value, digits);
    // Without a point nothing is cut, so a whole 1200 keeps its zeros.
    if (!(flags & kSunpoFixed) && num.find(u'.') != std::u16string::npos)
      while (!num.empty() && num.back() == u'0') num.pop_back();
  } else if (flags & kSunpoFixed) {
    num = DblToStrF(value, digits);
  } else {
    num = DblToStr(value);
  }

  const char16_t* sym = (symbolFlags & kSunpoSymRadius) ? u"R" : (symbolFlags & kSunpoSymDiameter) ? u"φ" : u"";
  std::u16string s;
  if (flags & kSunpoSymbolBefore)
    s = sym + num;
  else if (flags & kSunpoSymbolAfter)
    s = num + sym;
  else
    s = num;
  // The unit is added after the widening, so "mm" stays half-width.
  if (flags & kSunpoZenkaku) s = HankakuToZenkaku(s);
  if (flags & kSunpoUnit) s += (flags & kSunpoMetre) ? u"ｍ" : u"mm";
  return s;
}

}  // namespace qm
