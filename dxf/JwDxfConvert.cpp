// Conversion of one JWW or JWS entity into DxfModel: the space, layer, pen
// and transform of its layer group, then the model's entity operation.
#include <array>
#include <cmath>
#include <numbers>

#include "core/JwwUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "dxf/JwDxfExport.h"
#include "dxf/JwDxfSamples.h"
#include "render/JwImage.h"

namespace {

using jwdxf::ArcOf;
using jwdxf::ArcVals;
using jwdxf::Deg;
using jwdxf::kPi;
using jwdxf::Pt;
using jwdxf::Rad;
using jwdxf::Shift;

// Such pens send an entity to the auxiliary layer kDxfLayerHojo. Points and texts test the colour
// alone, because their nPenStyle holds something else: 100 marks a coded point, and in a text it
// is the base-point code.
bool AuxPen(const TEntJwwAttr& a) { return a.nPenStyle == 9 || a.nPenColor == 9; }

}  // namespace

// The common frame: layer-group transform, then the space rule.
template <class Samples, class Clip>
TJwDxfExport::Place TJwDxfExport::PlaceOf(int32_t g, int32_t bn, double ox, double oy, Samples samples, Clip clip) {
  // The two callbacks use different coordinates: samples yields points already shifted by ox, oy,
  // while clip tests the entity at its stored position.
  TDXFmodel& m = *DxfModel;
  const TDXF_LGroup& lg = m.deLgp[static_cast<size_t>(g)];
  Place p;
  p.sc = lg.sc;
  p.dx = lg.dx;
  p.dy = lg.dy;
  // Content of a definition (bn other than -1) takes the group's scale but not its offset. The
  // offset goes to the INSERT, so adding it here would apply it twice.
  if (bn != -1) p.dx = p.dy = 0;
  if (gDxfSpaceMode == 1) {
    // The samples go in before any scaling and widen the box of the viewport that shows this
    // group. Definition content is left out, as its coordinates are not positions on the sheet.
    if (bn == -1) samples([&](double x, double y) { m.SetVPortMinMax(lg.n, x, y); });
    if (g == gDxfScaleGroup) p.sp = 1;
  } else if (gDxfSpaceMode == 2) {
    // In this mode one scale, that of gDxfMaxGroup, replaces the group's own, so groups of
    // different scales keep their relative sizes.
    p.sc = GroupScale(gDxfMaxGroup);
    p.dx = p.dy = 0;
    // A definition's content stays in its block, which holds one space only.
    if (g == gDxfScaleGroup && bn == -1) {
      const int32_t k = clip();
      // Window k becomes space k + 1: window 0 is the first paper space, and a result of -1 gives
      // 0, model space.
      p.sp = k + 1;
      if (k >= 0 && static_cast<size_t>(k) < m.zw_w.size()) {
        p.sc = 1.0;
        // The window's corner becomes the origin of its paper space. The corner is in stored
        // coordinates but the entity is already shifted, so ox is taken off too: with x1 = 100 and
        // ox = 10, a stored x of 150 arrives as 160 and lands at 160 - 110 = 50.
        p.dx = -(m.zw_w[static_cast<size_t>(k)].x1 + ox);
        p.dy = -(m.zw_w[static_cast<size_t>(k)].y1 + oy);
      }
    }
  }
  return p;
}

void TJwDxfExport::DxfAddLine(const TEntJwwLine& r, int32_t bn, double ox, double oy) {
  // A line without length is dropped before PlaceOf, so it cannot widen a viewport box either.
  if (SamePointE12(r.start_x, r.start_y, r.end_x, r.end_y)) return;
  TDXFmodel& m = *DxfModel;
  const double x1 = r.start_x + ox, y1 = r.start_y + oy, x2 = r.end_x + ox, y2 = r.end_y + oy;
  const Place p = PlaceOf(
      GroupOf(r.att), bn, ox, oy, [&](auto add) { jwdxf::LineSamples(r, Shift{ox, oy}, add); },
      [&] { return m.Zw_ClipLine(r.start_x, r.start_y, r.end_x, r.end_y); });
  const int32_t la = AuxPen(r.att) ? kDxfLayerHojo : LayerIndex(r.att);
  const int32_t co = Aci(r.att.nPenColor), lt = JwwLtypeToDxf(r.att.nPenStyle), wd = WidthToLineWeight(r.att.nPenWidth);
  m.LineTo(m.Target(bn), p.sp, la, co, lt, wd, p.X(x1), p.Y(y1), p.X(x2), p.Y(y2));
}

void TJwDxfExport::DxfAddArc(const TEntJwwEnko& r, int32_t bn, double ox, double oy) {
  TDXFmodel& m = *DxfModel;
  const double cx = r.start_x + ox, cy = r.start_y + oy, rr = r.dHankei;
  const ArcVals a = ArcOf(r);
  const Place p = PlaceOf(
      GroupOf(r.att), bn, ox, oy, [&](auto add) { jwdxf::ArcSamples(r, a, Shift{ox, oy}, add); },
      [&] { return m.Zw_ClipArc(r.start_x, r.start_y, rr, a.f, a.start, a.sweep, a.tilt); });
  const int32_t la = AuxPen(r.att) ? kDxfLayerHojo : LayerIndex(r.att);
  const int32_t co = Aci(r.att.nPenColor), lt = JwwLtypeToDxf(r.att.nPenStyle), wd = WidthToLineWeight(r.att.nPenWidth);
  // Only the centre and radius are transformed. The scale is the same in x and y, so the flatness
  // and the angles stay as they are.
  m.ArcTo(m.Target(bn), p.sp, la, co, lt, wd, p.X(cx), p.Y(cy), rr * p.sc, a.f, a.start, a.sweep, a.tilt);
}

void TJwDxfExport::DxfAddTen(const TEntJwwTen& r, int32_t bn, double ox, double oy) {
  TDXFmodel& m = *DxfModel;
  const double x = r.start_x + ox, y = r.start_y + oy;
  const Place p = PlaceOf(
      GroupOf(r.att), bn, ox, oy, [&](auto add) { add(x, y); }, [&] { return m.Zw_ClipTen(r.start_x, r.start_y); });
  const int32_t la = r.att.nPenColor == 9 ? kDxfLayerHojo : LayerIndex(r.att);
  const int32_t co = Aci(r.att.nPenColor);
  int32_t wd = WidthToLineWeight(r.att.nPenWidth);
  const TDXF_EntLists t = m.Target(bn);
  const double px = p.X(x), py = p.Y(y);
  if (r.bKariten == 1) {
    // A temporary point: a circle on the auxiliary layer.
    m.ArcTo(t, p.sp, kDxfLayerHojo, 0, 0, wd, px, py, gDxfTenRadius * p.sc, 1.0, 0.0, 0.0, 0.0);
    return;
  }
  int32_t cd = 0;
  double pa = 0.0, pb = 1.0;
  // Only style 100 carries a code, an angle and a factor of its own; otherwise cd stays 0 and the
  // size comes from the pen below.
  if (r.att.nPenStyle == 100) {
    cd = static_cast<int32_t>(r.nCode);
    pa = NormDeg360(Deg(r.radKaitenKaku));
    pb = r.dBairitsu;
  }
  if (cd == 0) {
    // A plain point takes the size set for its colour plus half the pen width: size 2 and width 3
    // give 3.5, then times the group's scale. The lineweight is fixed at 5, which is 0.05 mm. A
    // style 100 point whose code is 0 comes here too and keeps its angle.
    pb = attr_->GetAttrColten(r.att.nPenColor) + r.att.nPenWidth * 0.5;
    wd = 5;
  }
  m.TenTo(t, p.sp, la, co, wd, cd, px, py, pa, pb * p.sc);
}

void TJwDxfExport::DxfAddMoji(const TEntJwwMoji& r, int32_t bn, double ox, double oy) {
  // The exact counterpart of the first test in DxfAddImage: a text record becomes either a text or
  // an image, never both.
  if (IsImageMoji(r.str)) return;
  if (SamePointE12(r.start_x, r.start_y, r.end_x, r.end_y)) return;
  TDXFmodel& m = *DxfModel;
  const jwdxf::TextBox box = jwdxf::TextBoxOf(r, Shift{ox, oy});
  // Copies, because a vertical text moves them below while the samples and the window test keep
  // the unmoved box.
  Pt s = box.s, e = box.e;
  const double a = box.a, ux = box.ux, uy = box.uy, hx = box.hx, hy = box.hy;
  const Place p = PlaceOf(
      GroupOf(r.att), bn, ox, oy, [&](auto add) { jwdxf::TextSamples(box, add); },
      [&] {
        return m.Zw_ClipSquare(r.start_x, r.start_y, r.end_x, r.end_y, r.end_x + hx, r.end_y + hy, r.start_x + hx,
                               r.start_y + hy);
      });
  const int32_t la = r.att.nPenColor == 9 ? kDxfLayerHojo : LayerIndex(r.att);
  const int32_t co = Aci(r.att.nPenColor);
  const int32_t type = static_cast<int32_t>(r.nMojiShu % 100);
  // Each text type has two neighbouring styles, the even one horizontal and the odd one vertical:
  // type 3 gives 8 or 9. Style 0 is left for the default.
  int32_t tp = 2 * type + 2;
  // nMojiShu packs the type in its last two digits and a flag in the ten-thousands: 10003 is type
  // 3 with the flag, so fl starts at 2, while 20003 gives 0. A vertical text adds 1.
  int32_t fl = ((r.nMojiShu / 10000) % 2 == 1) ? 2 : 0;
  double pw = r.dSizeX, ph = r.dSizeY, pd = r.dKankaku;
  std::u16string font = r.strFontName;
  if (r.att.sFlg & 0x0020) {
    tp += 1;
    fl += 1;
    // Width and height change places for a vertical text, and the leading @ selects the Windows
    // font face with turned glyphs. The swap must precede the shift below, which uses the new ph:
    // a dSizeX of 4 moves both ends by 2.
    std::swap(pw, ph);
    font = u"@" + font;
    if (gDxfMojiStyle < 2) {
      s.x += ux * ph / 2;
      s.y += uy * ph / 2;
      e.x += ux * ph / 2;
      e.y += uy * ph / 2;
    }
  }
  // The per-type styles cover the text types 0 to 10; any other type has no
  // style of its own and takes the default one.
  if (gDxfMojiStyle != 1 && gDxfMojiStyle != 2 && type > 10) tp = 0;
  // Scaled only now, because the shift above works in unscaled units and p.X and p.Y scale its
  // result.
  pw *= p.sc;
  ph *= p.sc;
  pd *= p.sc;
  const double pa = Deg(a);
  const int32_t bs = r.att.nPenStyle;
  m.MojiTo(m.Target(bn), p.sp, la, co, tp, bs, fl, p.X(s.x), p.Y(s.y), p.X(e.x), p.Y(e.y), pw, ph, pd, pa, font,
           r.str);
}

bool TJwDxfExport::ResolveImage(const std::u16string& name, std::u16string& path) const {
  qm::TJwImageSource src;
  if (name.compare(0, 6, u"%temp%") == 0) {
    // A bound image: one plain file name inside the bound-image folder.
    if (store_.BindImageFolder.empty()) return false;
    if (!qm::JwImageResolveBound(store_.BindImageFolder, name.substr(6), src)) return false;
    path = src.boundFolder + src.boundName;
  } else {
    // Without the prefix a name must not lead to a bound image; one that does is refused.
    if (!qm::JwImageResolve(name, src) || src.bound) return false;
    path = src.path;
  }
  // The type test covers both branches, so path may already be filled when the result is false.
  // Callers must go by the result.
  return qm::JwImageTypeAccepted(path);
}

void TJwDxfExport::DxfAddImage(const TEntJwwMoji& r, int32_t bn, double ox, double oy, const std::u16string& FName) {
  if (!IsImageMoji(r.str)) return;
  std::u16string name;
  double d1, d2, d3, d4, d5, d6;
  int32_t i1, i2, i3;
  ParseImageMoji(r.str, name, d1, d2, d3, d4, d5, d6, i1, i2, i3);
  if (name.empty()) return;
  std::u16string path;
  if (!ResolveImage(name, path)) return;
  double ix = 0, iy = 0;
  // Written as !(ix > 0) so that a NaN is refused as well; ix is the divisor in the next step.
  if (!qm::JwImageFileSize(path, ix, iy) || !(ix > 0)) return;
  // The height follows the file's pixel proportions: a width of 100 for an 800 by 600 image gives
  // 75.
  const double h = d1 * iy / ix;
  TDXFmodel& m = *DxfModel;
  const double a = Rad(d6);
  const double wx = std::cos(a) * d1, wy = std::sin(a) * d1;
  const double hx = std::cos(a + kPi / 2) * h, hy = std::sin(a + kPi / 2) * h;
  const double x = r.start_x + ox, y = r.start_y + oy;
  const Place p = PlaceOf(
      GroupOf(r.att), bn, ox, oy,
      [&](auto add) {
        add(x, y);
        add(x + wx, y + wy);
        add(x + wx + hx, y + wy + hy);
        add(x + hx, y + hy);
      },
      [&] {
        const double X = r.start_x, Y = r.start_y;
        return m.Zw_ClipSquare(X, Y, X + wx, Y + wy, X + wx + hx, Y + wy + hy, X + hx, Y + hy);
      });
  const int32_t la = LayerIndex(r.att);
  // The file list and the IMAGE get the same path, since the image is matched to its definition by
  // that name. The sizes are scaled in both.
  m.AddFList(path, ExtractDir(FName), ix, iy, d1 * p.sc, h * p.sc, 0);
  m.ImageTo(m.Target(bn), p.sp, la, p.X(x), p.Y(y), ix, iy, d1 * p.sc, h * p.sc, d6, path);
}

void TJwDxfExport::DxfAddSolid(const TEntJwwSolid& r, int32_t bn, double ox, double oy) {
  TDXFmodel& m = *DxfModel;
  const int32_t g = GroupOf(r.att);
  const int32_t la = AuxPen(r.att) ? kDxfLayerHojo : LayerIndex(r.att);
  // Pen colour 10 means the solid carries its own RGB value, which is mapped to an ACI number.
  const int32_t co = r.att.nPenColor == 10 ? RgbToAci(ColorToAlpha(r.Color)) : Aci(r.att.nPenColor);
  const int32_t wd = WidthToLineWeight(r.att.nPenWidth);
  const TDXF_EntLists t = m.Target(bn);
  const Pt P1{r.start_x, r.start_y}, P2{r.end_x, r.end_y}, P3{r.DPoint2_x, r.DPoint2_y}, P4{r.DPoint3_x, r.DPoint3_y};
  auto sh = [&](Pt q) { return Pt{q.x + ox, q.y + oy}; };

  if (r.att.nPenStyle < 101) {
    const Pt q1 = sh(P1), q2 = sh(P2), q3 = sh(P3), q4 = sh(P4);
    // Coinciding corners reduce the shape: 2 gives a line, 3 a triangle, anything else a
    // quadrilateral. The line gets the fixed line type 1, as nPenStyle describes the solid's shape
    // here.
    const int kind = jwdxf::SolidCorners(r);
    const Place p = PlaceOf(
        g, bn, ox, oy, [&](auto add) { jwdxf::SolidSamples(r, kind, Shift{ox, oy}, add); },
        [&] { return m.Zw_ClipSquare(P1.x, P1.y, P2.x, P2.y, P3.x, P3.y, P4.x, P4.y); });
    auto X = [&](Pt q) { return p.X(q.x); };
    auto Y = [&](Pt q) { return p.Y(q.y); };
    if (kind == 2)
      m.LineTo(t, p.sp, la, co, 1, wd, X(q1), Y(q1), X(q2), Y(q2));
    else if (kind == 3)
      m.Solid3To(t, p.sp, la, co, X(q1), Y(q1), X(q2), Y(q2), X(q3), Y(q3));
    else
      m.Solid4To(t, p.sp, la, co, X(q1), Y(q1), X(q2), Y(q2), X(q3), Y(q3), X(q4), Y(q4));
    return;
  }

  // Arc solids.
  const int32_t style = r.att.nPenStyle;
  if (style != 101 && style != 105 && style != 106 && style != 111) return;
  const Pt C = sh(P1);
  // Arc solids reuse the corner fields: the start point is the centre, end_x the radius, and the
  // others hold the flatness and angles.
  const double rr = r.end_x;
  const ArcVals a0 = ArcOf(r.end_y, r.DPoint2_y, r.DPoint3_x, r.DPoint2_x);
  const double kind = r.DPoint3_y;
  // DPoint3_y is a shape code for styles 101 and 111 but the inner radius for 105 and 106. The
  // style test below therefore matters: a ring with an inner radius of 100 must keep its sweep.
  const bool full = std::fabs(kind - 100) <= 1e-10;
  ArcVals a = a0;
  if ((style == 111 || style == 101) && full) a.sweep = 0;
  auto clip = [&] { return m.Zw_ClipArc(P1.x, P1.y, rr, a0.f, a0.start, a0.sweep, a0.tilt); };

  if (style == 111) {
    const Place p = PlaceOf(
        g, bn, ox, oy, [&](auto add) { jwdxf::ArcSamples(C.x, C.y, rr, a.f, a.tilt, a.start, a.sweep, add); }, clip);
    m.ArcTo(t, p.sp, la, co, 1, wd, p.X(C.x), p.Y(C.y), rr * p.sc, a.f, a.start, a.sweep, a.tilt);
    return;
  }

  // A sweep of 0 stands for the full turn, in steps of 5 degrees; a sweep of 90 gives steps of
  // 1.25. A negative sweep steps backwards.
  const double step = std::fabs(a.sweep) <= 1e-10 ? 360.0 / 72 : a.sweep / 72;
  auto ring = [&](double rad, double f) {
    // 72 steps need 73 points; on a full turn the last falls on the first and closes the ring.
    std::array<Pt, 73> q;
    for (int i = 0; i <= 72; ++i) EllipsePoint(C.x, C.y, rad, f, Rad(a.tilt), Rad(a.start + i * step), q[i].x, q[i].y);
    return q;
  };
  const std::array<Pt, 73> Q = ring(rr, a.f);
  auto samplesQ = [&](auto add) {
    for (const Pt& q : Q) add(q.x, q.y);
  };

  if (style == 105 || style == 106) {
    const double r2 = r.DPoint3_y;
    // An inner radius of 0 is the centre whatever the flatness; dividing by it
    // would give no point at all.
    const double f2 = (style == 105 || r2 == 0) ? a.f : (rr * a.f - rr) / r2 + 1;
    const std::array<Pt, 73> R = ring(r2, f2);
    const Place p = PlaceOf(g, bn, ox, oy, samplesQ, clip);
    auto X = [&](Pt q) { return p.X(q.x); };
    auto Y = [&](Pt q) { return p.Y(q.y); };
    for (int i = 1; i <= 72; ++i) {
      // The corners run round the cell, outward edge first and then back along the inner one, so
      // its outline does not cross itself.
      const Pt &A = Q[i - 1], &B = Q[i], &Cc = R[i], &D = R[i - 1];
      m.Solid4To(t, p.sp, la, co, X(A), Y(A), X(B), Y(B), X(Cc), Y(Cc), X(D), Y(D));
    }
    return;
  }

  // Style 101: triangles from one apex.
  Pt apex = C;
  bool apexSample = true;
  // Code 0 and the whole ellipse fan out from the centre, which gives a sector.
  if (std::fabs(kind) <= 1e-10 || full) {
    apex = C;
  } else if (std::fabs(kind - 5) <= 1e-10) {
    Pt e;
    EllipsePoint(C.x, C.y, rr, a.f, Rad(a.tilt), Rad(a.start + a.sweep), e.x, e.y);
    // Code 5 fans out from the middle of the chord, which fills the area between chord and arc.
    // That point lies between two ring points and cannot widen a box, so it is not sampled.
    apex = {(Q[0].x + e.x) / 2, (Q[0].y + e.y) / 2};
    apexSample = false;
  } else {
    double sx, sy, ex, ey;
    EllipseArcPoints(C.x, C.y, rr, a.f, Rad(a.start), Rad(a.sweep), Rad(a.tilt), sx, sy, ex, ey, apex.x, apex.y);
  }
  const Place p = PlaceOf(
      g, bn, ox, oy,
      [&](auto add) {
        if (apexSample) add(apex.x, apex.y);
        samplesQ(add);
      },
      clip);
  auto X = [&](Pt q) { return p.X(q.x); };
  auto Y = [&](Pt q) { return p.Y(q.y); };
  for (int i = 1; i <= 72; ++i) {
    const Pt &A = Q[i - 1], &B = Q[i];
    m.Solid3To(t, p.sp, la, co, X(apex), Y(apex), X(A), Y(A), X(B), Y(B));
  }
}

void TJwDxfExport::DxfAddBlock(const TEntJwwBlock& r, int32_t bn, double ox, double oy) {
  TDXFmodel& m = *DxfModel;
  const double x = r.DPKijunTen_x + ox, y = r.DPKijunTen_y + oy;
  // An insert yields no samples, so it leaves the viewport boxes alone; its insertion point alone
  // decides the window.
  const Place p = PlaceOf(
      GroupOf(r.att), bn, ox, oy, [](auto) {}, [&] { return m.Zw_ClipTen(r.DPKijunTen_x, r.DPKijunTen_y); });
  const int32_t la = AuxPen(r.att) ? kDxfLayerHojo : LayerIndex(r.att);
  const int32_t block = BlockOfNumber(r.nNumber);
  // A number without a definition writes no INSERT.
  if (block == -1) return;
  const int32_t co = Aci(r.att.nPenColor), lt = JwwLtypeToDxf(r.att.nPenStyle), wd = WidthToLineWeight(r.att.nPenWidth);
  const double pa = Deg(r.radKaitenKaku);
  // The factors go out without p.sc, because the definition's content was already scaled by
  // PlaceOf when it was added.
  m.BlockTo(m.Target(bn), p.sp, la, co, lt, wd, block, p.X(x), p.Y(y), pa, r.dBairitsuX, r.dBairitsuY);
}

void TJwDxfExport::DxfAddPLine(TDXF_PolyWorkSub& r, int32_t bn, double ox, double oy) {
  TDXFmodel& m = *DxfModel;
  const size_t n = UsedCount(r.v, r.n);
  if (n == 0) return;
  // The box is taken before the shift below, because the windows are tested in stored coordinates.
  // It spans the vertices only, not the bulge of arcs between them.
  double x1 = r.v[0].x, y1 = r.v[0].y, x2 = x1, y2 = y1;
  for (size_t i = 0; i < n; ++i) {
    x1 = std::min(x1, r.v[i].x);
    y1 = std::min(y1, r.v[i].y);
    x2 = std::max(x2, r.v[i].x);
    y2 = std::max(y2, r.v[i].y);
  }
  // The vertices are changed in place, here and again below, so the caller's r is used up and must
  // not be added a second time.
  for (size_t i = 0; i < n; ++i) {
    r.v[i].x += ox;
    r.v[i].y += oy;
  }
  const int32_t lay = (r.lay < 0 || r.lay > 255) ? 0 : r.lay;
  // lay counts 16 layers to a group: 37 is layer 5 of group 2. A value outside 0 to 255 was set to
  // 0 above.
  const int32_t g = lay / 16;
  const Place p = PlaceOf(
      g, bn, ox, oy,
      [&](auto add) {
        for (size_t i = 0; i < n; ++i) add(r.v[i].x, r.v[i].y);
      },
      [&] { return m.Zw_ClipSquare(x1, y1, x2, y1, x2, y2, x1, y2); });
  const int32_t la = (r.ltp == 9 || r.col == 9) ? kDxfLayerHojo : kDxfLayerFirst + lay;
  const int32_t co = Aci(r.col), lt = JwwLtypeToDxf(r.ltp), wd = WidthToLineWeight(r.wid);
  // Must follow PlaceOf, whose samples read these vertices while they are shifted but not yet
  // scaled. The arc angles need no change.
  for (size_t i = 0; i < n; ++i) {
    r.v[i].x = p.X(r.v[i].x);
    r.v[i].y = p.Y(r.v[i].y);
  }
  const std::span<const TDXF_PLinePoint> v(r.v.data(), n);
  m.PLineTo(m.Target(bn), p.sp, la, co, lt, wd, 0.0, 0.0, r.clf, static_cast<int32_t>(n), v);
}

TJwDxfExport::Place TJwDxfExport::PlaceOfLine(int32_t g, int32_t bn, double ox, double oy,
                                              std::span<const TDPoint> samples, const TDPoint& a, const TDPoint& b) {
  // Gives callers a plain signature for the PlaceOf template. The samples must already include ox,
  // oy, while a and b must not; the shift is not added to either here.
  return PlaceOf(
      g, bn, ox, oy,
      [&](auto add) {
        for (const TDPoint& q : samples) add(q.X, q.Y);
      },
      [&] { return DxfModel->Zw_ClipLine(a.X, a.Y, b.X, b.Y); });
}
