#include "render/ZelkDraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "core/ByteIO.h"
#include "core/Func_2.h"
#include "core/UnitVal.h"
#include "formats/ZelkUnit.h"
#include "render/GraUnit.h"
#include "render/JwImage.h"

namespace qm {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr uint8_t kAux = 15;
constexpr uint8_t kPenMax = 15;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kLightGray = 0xFFD8D8D8u;
constexpr uint32_t kAuxGray = 0xFF888888u;
constexpr uint32_t kSolid = 0;
// Below this a radius is a point: nothing is divided by it.
constexpr double kTinyRadius = 1e-10;

constexpr std::array<uint32_t, 16> kScreenColors = {
    0xFF000000u, 0xFF009595u, 0xFF000000u, 0xFF00AA37u, 0xFFC0C000u, 0xFFC000C0u, 0xFF0000FFu, 0xFFFF00FFu,
    0xFF00FFFFu, 0xFF00FF00u, 0xFFFFC0CBu, 0xFFB8860Bu, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};

// A count from a file, bounded by what its array holds.
int32_t UsedCount(int32_t n, size_t size) {
  return static_cast<int32_t>(std::min<size_t>(size, static_cast<size_t>(std::max(n, 0))));
}

template <class T>
const T* At(const std::vector<T>& v, int32_t n, int32_t i) {
  return i >= 0 && i < UsedCount(n, v.size()) ? &v[static_cast<size_t>(i)] : nullptr;
}

// One pixel in drawing units; 0 when the view has no scale.
double OnePixel() { return std::isfinite(gViewScale) && gViewScale > 0 ? 1 / gViewScale : 0; }

// Sweep of an arc from a0 to a1, in [0, 2 pi).
double Sweep(double a0, double a1) {
  double s = a1 - a0;
  if (s < 0) s += 2 * kPi;
  return s;
}
bool FullTurn(double sweep) { return std::fabs(sweep) <= 1e-12 || std::fabs(sweep - 2 * kPi) <= 1e-12; }

struct TSymbolArgs {
  TDPoint pos{};
  double len = 0;
  TDPoint o{};
  double r[2] = {};
  double elipang = 0, angle = 0;
  uint8_t style = 0, extype = 0, exattr = 0;
  double param[2] = {};
};

// The symbol fields of one 131-byte edge entry, from its byte 40 on.
TSymbolArgs EdgeSymbol(const TZelkObjectEdge& e, int which) {
  ByteReader r(e.symb.data() + 131 * which + 40, 91);
  TSymbolArgs s;
  s.pos.X = r.f64(), s.pos.Y = r.f64();
  s.len = r.f64();
  s.o.X = r.f64(), s.o.Y = r.f64();
  s.r[0] = r.f64(), s.r[1] = r.f64();
  s.elipang = r.f64(), s.angle = r.f64();
  s.style = r.u8(), s.extype = r.u8(), s.exattr = r.u8();
  s.param[0] = r.f64(), s.param[1] = r.f64();
  return s;
}

TSymbolArgs SymbolOf(const TZelkObjectSymbol& y) {
  return {y.pos, y.len, y.o, {y.r[0], y.r[1]}, y.elipang, y.angle, y.style, y.extype, y.exattr,
          {y.param[0], y.param[1]}};
}

void DrawSymbol(TGraph& g, const TSymbolArgs& s, double sc, uint8_t dir) {
  g.GLSymbol(s.pos.X * sc, s.pos.Y * sc, s.len, s.o.X * sc, s.o.Y * sc, s.r[0] * sc, s.r[1] * sc, s.elipang,
             s.angle, s.param[0], s.param[1], s.style, s.extype, s.exattr, dir);
}

// An ellipse with a radius too small to divide by: the line its arc
// covers along the other axis, or a dot at its centre.
void FlatEllipse(TGraph& g, double cx, double cy, double r0, double r1, double ang, double a0, double sweep) {
  if (std::fabs(r0) <= kTinyRadius && std::fabs(r1) <= kTinyRadius) {
    g.GLLine(cx, cy, cx, cy);
    return;
  }
  const bool major = std::fabs(r0) >= std::fabs(r1);
  const double ux = major ? std::cos(ang) : -std::sin(ang), uy = major ? std::sin(ang) : std::cos(ang);
  auto along = [&](double t) { return major ? r0 * std::cos(t) : r1 * std::sin(t); };
  double lo = std::min(along(a0), along(a0 + sweep)), hi = std::max(along(a0), along(a0 + sweep));
  // The quarter turns inside the sweep (at most five of them).
  const double first = std::ceil(a0 / (kPi / 2));
  for (int k = 0; k < 5; ++k) {
    const double t = (first + k) * (kPi / 2);
    if (!(t <= a0 + sweep)) break;
    const double v = along(t);
    lo = std::min(lo, v), hi = std::max(hi, v);
  }
  g.GLLine2(cx + ux * lo, cy + uy * lo, cx + ux * hi, cy + uy * hi);
}

// Draws an ellipse or its arc; true when it was an arc (it takes edge
// symbols).
bool DrawEllipse(TGraph& g, double cx, double cy, double r0, double r1, double ang, double a0, double a1) {
  double sweep = Sweep(a0, a1);
  const bool full = FullTurn(sweep);
  if (full) a0 = 0, sweep = 2 * kPi;
  if (std::fabs(r0) <= kTinyRadius || std::fabs(r1) <= kTinyRadius) {
    FlatEllipse(g, cx, cy, r0, r1, ang, a0, sweep);
  } else if (full) {
    g.GLEllipse2(cx, cy, r0, r1 / r0, ang);
  } else {
    g.GLEllipseArc2(cx, cy, r0, r1 / r0, ang, a0, sweep);
  }
  return !full;
}

void BoundingBox(std::span<const TDPoint> p, double& x1, double& y1, double& x2, double& y2) {
  x1 = y1 = x2 = y2 = 0;
  if (p.empty()) return;
  x1 = x2 = p[0].X, y1 = y2 = p[0].Y;
  for (const TDPoint& q : p) {
    x1 = std::min(x1, q.X), x2 = std::max(x2, q.X);
    y1 = std::min(y1, q.Y), y2 = std::max(y2, q.Y);
  }
}

// JPEG, PNG, GIF, TIFF, BMP.
bool KnownImageKind(int32_t typ) { return typ == 1 || typ == 2 || typ == 10 || typ == 11 || typ == 12; }

template <class P>
std::span<const TDPoint> Points(const P& o) {
  return {o.pos.data(), static_cast<size_t>(UsedCount(o.cnt, o.pos.size()))};
}

}  // namespace

void SepAttr(uint16_t a, uint8_t& lg, uint8_t& ly, uint8_t& col, uint8_t& typ) {
  ly = static_cast<uint8_t>((a >> 12) & 15);
  lg = static_cast<uint8_t>((a >> 8) & 15);
  col = static_cast<uint8_t>((a >> 4) & 15);
  typ = static_cast<uint8_t>(a & 15);
}

struct TZelkDraw::TObj {
  uint8_t lg, ly, co, ty;
  uint32_t color;
  double sc;
};

TZelkDraw::TZelkDraw(TGraph& g, const TZelkData& m) : DispMode(m.DispMode), g_(g), m_(m) {}

bool TZelkDraw::Gray(uint8_t lg, uint8_t ly) const {
  const TZelkLayerGroupField& gr = m_.li.grp[lg & 15];
  return gr.state == 1 || gr.tab[ly & 15].state == 1;
}

void TZelkDraw::SetColor(uint8_t lg, uint8_t ly, uint8_t co, uint8_t ty, uint32_t col) {
  uint32_t c;
  if (Gray(lg, ly)) {
    c = kLightGray;
  } else if (ty == kAux) {
    c = kAuxGray;
  } else if (DispMode) {
    c = ColorToAlpha(col);
  } else {
    c = co <= kPenMax ? kScreenColors[co] : kBlack;
  }
  g_.GPenSetColor(c);
}

void TZelkDraw::SetWidth(uint8_t co, uint8_t ty) {
  if (ty == kAux || !DispMode || co > kPenMax) {
    g_.GPenSetWidth(1);
    return;
  }
  double w = m_.prnstl.width[co] * 0.01 * gViewScale;
  if (!(w > 1)) w = 1;
  if (w > 400) w = 400;
  g_.GPenSetWidth(static_cast<uint32_t>(std::nearbyint(w)));
}

void TZelkDraw::SetLinePattern(uint8_t co, uint8_t ty) {
  g_.GLSetDT();
  std::vector<double> el;
  double p = 0;
  if (ty == kAux) {
    el = {0.25, 2};
  } else {
    const TZelkLineType& lt = m_.prnstl.ltype[ty & 15];
    switch (lt.kind) {
      case 1: el = {2, 2}; break;
      case 2: el = {0.25, 0.5}; break;
      case 3: el = {12, 1, 1, 1}; break;
      case 4: el = {12, 1, 1, 1, 1, 1}; break;
      case 7:
        for (int32_t i = 0; i < UsedCount(lt.cnt, lt.dash.size()); ++i) el.push_back(lt.dash[i] * 0.01);
        break;
      default: break;
    }
  }
  if (ty == kAux || co > kPenMax)
    p = OnePixel();
  else
    p = m_.prnstl.width[co] * 0.01;
  if (!el.empty() && p * 0.5 > *std::min_element(el.begin(), el.end()))
    for (double& e : el) e += p;
  g_.GLPenSetLtypePat(static_cast<int32_t>(el.size()), el);
}

void TZelkDraw::Pen(const TObj& o) {
  SetColor(o.lg, o.ly, o.co, o.ty, o.color);
  SetWidth(o.co, o.ty);
  SetLinePattern(o.co, o.ty);
}

uint32_t TZelkDraw::FillColor(const TObj& o) {
  const bool saved = DispMode;
  DispMode = true;
  SetColor(o.lg, o.ly, o.co, 0, o.color);
  DispMode = saved;
  return g_.C->Fill().color;
}

void TZelkDraw::GLDrawALL() {
  g_.GPenSet(kBlack, kSolid, 1);
  g_.GLPenSetLtypePat(0, {});
  for (const TZelkEntNo& e : std::span(m_.Ent.data(), static_cast<size_t>(UsedCount(m_.EntN, m_.Ent.size()))))
    DrawOne(e.INo, e.ENo);
}

void TZelkDraw::DrawOne(int32_t kind, int32_t i) {
  const TZelkObjectHeader* h = nullptr;
  auto find = [&](const auto& v, int32_t n) {
    const auto* p = At(v, n, i);
    return p;
  };
  // The header of the object, wherever its kind keeps it.
  switch (kind) {
    case kZelkPoint: if (auto p = find(m_.pt, m_.ptN)) h = &p->obj; break;
    case kZelkLine: if (auto p = find(m_.ln, m_.lnN)) h = &p->obj; break;
    case kZelkLineEx: if (auto p = find(m_.lnx, m_.lnxN)) h = &p->ln.obj; break;
    case kZelkCircle: if (auto p = find(m_.cr, m_.crN)) h = &p->obj; break;
    case kZelkCircleEx: if (auto p = find(m_.crx, m_.crxN)) h = &p->cr.obj; break;
    case kZelkEllipse: if (auto p = find(m_.ep, m_.epN)) h = &p->obj; break;
    case kZelkEllipseEx: if (auto p = find(m_.epx, m_.epxN)) h = &p->ep.obj; break;
    case kZelkText: if (auto p = find(m_.tx, m_.txN)) h = &p->obj; break;
    case kZelkTextEx: if (auto p = find(m_.txx, m_.txxN)) h = &p->tx.obj; break;
    case kZelkPolyline: if (auto p = find(m_.pl, m_.plN)) h = &p->obj; break;
    case kZelkPolylineEx: if (auto p = find(m_.plx, m_.plxN)) h = &p->pl.obj; break;
    case kZelkBezier: if (auto p = find(m_.bz, m_.bzN)) h = &p->obj; break;
    case kZelkBezierEx: if (auto p = find(m_.bzx, m_.bzxN)) h = &p->bz.obj; break;
    case kZelkPolygon: if (auto p = find(m_.pg, m_.pgN)) h = &p->obj; break;
    case kZelkPolygonGrad: if (auto p = find(m_.pgg, m_.pggN)) h = &p->pg.obj; break;
    case kZelkPolygonMapping: if (auto p = find(m_.pgm, m_.pgmN)) h = &p->pg.obj; break;
    case kZelkBitmap: if (auto p = find(m_.bm, m_.bmN)) h = &p->obj; break;
    case kZelkBitmapEx: if (auto p = find(m_.bmx, m_.bmxN)) h = &p->bm.obj; break;
    case kZelkSymbol: if (auto p = find(m_.sy, m_.syN)) h = &p->obj; break;
    default: return;  // groups and unknown kinds
  }
  if (h == nullptr) return;
  TObj o{};
  SepAttr(h->attr, o.lg, o.ly, o.co, o.ty);
  o.color = h->color;
  const TZelkLayerGroupField& grp = m_.li.grp[o.lg];
  if (grp.state == 0 || grp.tab[o.ly].state == 0) return;
  // A group without a scale is drawn at its natural size.
  o.sc = grp.scale == 0 ? 1.0 : grp.scale;
  gCurGroupScale = 1 / o.sc;
  const double sc = o.sc;
  const bool hojoSkip = o.ty == kAux && !m_.HojoMode;

  auto edges = [&](const TZelkObjectEdge& e) {
    for (int k = 0; k < 2; ++k) {
      SetLinePattern(o.co, o.ty);
      DrawSymbol(g_, EdgeSymbol(e, k), sc, static_cast<uint8_t>(k + 1));
    }
  };
  auto line = [&](const TZelkObjectLine& l) {
    Pen(o);
    g_.GLLine2(l.pos[0].X * sc, l.pos[0].Y * sc, l.pos[1].X * sc, l.pos[1].Y * sc);
  };
  auto circle = [&](const TZelkObjectCircle& c) {
    Pen(o);
    const double cx = c.pos.X * sc, cy = c.pos.Y * sc;
    if (std::fabs(c.r * sc) <= kTinyRadius) {
      g_.GLLine(cx, cy, cx, cy);
      return !FullTurn(Sweep(c.arc[0], c.arc[1]));
    }
    return DrawEllipse(g_, cx, cy, c.r * sc, c.r * sc, 0, c.arc[0], c.arc[1]);
  };
  auto ellipse = [&](const TZelkObjectEllipse& c) {
    Pen(o);
    return DrawEllipse(g_, c.pos.X * sc, c.pos.Y * sc, c.r[0] * sc, c.r[1] * sc, c.angle, c.arc[0], c.arc[1]);
  };
  auto text = [&](const TZelkObjectText& t, const TZelkTextStyle& s) {
    SetColor(o.lg, o.ly, s.penno != 0 ? s.penno : o.co, 0, o.color);
    const double th = std::fabs(s.hight);
    double tw = std::fabs(s.width);
    if (th * 0.1 >= tw) tw = th;
    const double sp = s.spce;
    const double len = MojiWidthAnsi(t.text, tw, sp);
    const double x1 = t.pos.X * sc, y1 = t.pos.Y * sc;
    const double x2 = x1 + len * std::cos(t.angle), y2 = y1 + len * std::sin(t.angle);
    const std::u16string font = t.lout == 1 ? u"@" + s.font : s.font;
    g_.GLAText3(x1, y1, x2, y2, th, tw, sp, s.txattr & 3, font, t.text);
  };
  auto polygonEnd = [&](const TZelkObjectPolygon& pg, uint32_t fill) {
    g_.GLPolygon(pg.cnt, Points(pg), sc);
    g_.GPenSet(fill, kSolid, 1);
  };
  auto bitmap = [&](const TZelkObjectBitmap& b) {
    FillColor(o);
    if (Gray(o.lg, o.ly)) {
      g_.GPenSetColor(kLightGray);
      g_.GLPolygon(4, b.pos, sc);
      return;
    }
    if (!KnownImageKind(b.typ) || b.byt < 0 || static_cast<size_t>(b.byt) > b.bmp.size()) return;
    TJwImageSource src;
    src.bytes = std::span<const uint8_t>(b.bmp.data(), static_cast<size_t>(b.byt));
    const double x1 = b.pos[0].X * sc, y1 = b.pos[0].Y * sc;
    const double w = std::hypot(b.pos[1].X - b.pos[0].X, b.pos[1].Y - b.pos[0].Y) * sc;
    const double hh = std::hypot(b.pos[3].X - b.pos[0].X, b.pos[3].Y - b.pos[0].Y) * sc;
    const double dan = std::atan2(b.pos[1].Y - b.pos[0].Y, b.pos[1].X - b.pos[0].X) * 180 / kPi;
    g_.GLImage2(x1, y1, x1 + w, y1 + hh, 0, 0, 1, dan, src);
  };

  switch (kind) {
    case kZelkPoint: {
      const TZelkObjectPoint& p = m_.pt[static_cast<size_t>(i)];
      const TZelkSymbolForm& f = m_.symstl.form[1];
      SetColor(o.lg, o.ly, f.n != 0 ? static_cast<uint8_t>(f.n & 0xFF) : o.co, 0, o.color);
      const double r = f.d[0] / 2, x = p.pos.X * sc, y = p.pos.Y * sc;
      if (std::fabs(r) <= kTinyRadius) {
        g_.GLLine(x, y, x, y);
      } else {
        g_.GLSolidCircle(x, y, r);
        g_.GLEllipse(x, y, r, 1, 0);
      }
      break;
    }
    case kZelkLine:
      if (!hojoSkip) line(m_.ln[static_cast<size_t>(i)]);
      break;
    case kZelkLineEx:
      if (!hojoSkip) {
        line(m_.lnx[static_cast<size_t>(i)].ln);
        edges(m_.lnx[static_cast<size_t>(i)].e);
      }
      break;
    case kZelkCircle:
      if (!hojoSkip) circle(m_.cr[static_cast<size_t>(i)]);
      break;
    case kZelkCircleEx:
      if (!hojoSkip && circle(m_.crx[static_cast<size_t>(i)].cr)) edges(m_.crx[static_cast<size_t>(i)].e);
      break;
    case kZelkEllipse:
      if (!hojoSkip) ellipse(m_.ep[static_cast<size_t>(i)]);
      break;
    case kZelkEllipseEx:
      if (!hojoSkip && ellipse(m_.epx[static_cast<size_t>(i)].ep)) edges(m_.epx[static_cast<size_t>(i)].e);
      break;
    case kZelkText: {
      const TZelkObjectText& t = m_.tx[static_cast<size_t>(i)];
      // A style beyond the drawing's table names no style: the text is left.
      if (t.style < m_.txtstl.size()) text(t, m_.txtstl[t.style]);
      break;
    }
    case kZelkTextEx:
      text(m_.txx[static_cast<size_t>(i)].tx, m_.txx[static_cast<size_t>(i)].ex);
      break;
    case kZelkPolyline:
    case kZelkPolylineEx:
    case kZelkBezier:
    case kZelkBezierEx: {
      if (hojoSkip) break;
      const bool curve = kind == kZelkBezier || kind == kZelkBezierEx;
      const TZelkObjectBezier& b = kind == kZelkPolyline     ? m_.pl[static_cast<size_t>(i)]
                                   : kind == kZelkPolylineEx ? m_.plx[static_cast<size_t>(i)].pl
                                   : kind == kZelkBezier     ? m_.bz[static_cast<size_t>(i)]
                                                             : m_.bzx[static_cast<size_t>(i)].bz;
      Pen(o);
      if (curve)
        g_.GLBezier(b.cnt, Points(b), sc);
      else
        g_.GLPolylin(b.cnt, Points(b), sc);
      if (kind == kZelkPolylineEx) edges(m_.plx[static_cast<size_t>(i)].e);
      if (kind == kZelkBezierEx) edges(m_.bzx[static_cast<size_t>(i)].e);
      break;
    }
    case kZelkPolygon: {
      const TZelkObjectPolygon& pg = m_.pg[static_cast<size_t>(i)];
      const uint32_t fill = FillColor(o);
      g_.GPolygonPattern(pg.ptn, fill);
      polygonEnd(pg, fill);
      break;
    }
    case kZelkPolygonGrad: {
      const TZelkObjectPolygonGrad& pg = m_.pgg[static_cast<size_t>(i)];
      const uint32_t fill = FillColor(o);
      if (Gray(o.lg, o.ly)) {
        g_.GPenSetColor(kLightGray);
      } else {
        double x1, y1, x2, y2;
        BoundingBox(Points(pg.pg), x1, y1, x2, y2);
        g_.GPolygonGrad(pg.e.typ, pg.e.col[0], pg.e.col[1], pg.e.pos[0], pg.e.pos[1], x1, y1, x2, y2, pg.e.angle);
      }
      polygonEnd(pg.pg, fill);
      break;
    }
    case kZelkPolygonMapping: {
      const TZelkObjectPolygonMapping& pg = m_.pgm[static_cast<size_t>(i)];
      const uint32_t fill = FillColor(o);
      g_.GPolygonPattern(pg.pg.ptn, fill);
      if (Gray(o.lg, o.ly))
        g_.GPenSetColor(kLightGray);
      else
        g_.GPolygonBmp(pg.e.size.X, pg.e.size.Y, pg.e.depth, pg.e.bmp);
      polygonEnd(pg.pg, fill);
      break;
    }
    case kZelkBitmap: bitmap(m_.bm[static_cast<size_t>(i)]); break;
    case kZelkBitmapEx: bitmap(m_.bmx[static_cast<size_t>(i)].bm); break;
    case kZelkSymbol:
      Pen(o);
      DrawSymbol(g_, SymbolOf(m_.sy[static_cast<size_t>(i)]), sc, 0);
      break;
    default: break;
  }
}

void GLDrawALL(TGraph& g, const TZelkData& m) { TZelkDraw(g, m).GLDrawALL(); }

}  // namespace qm
