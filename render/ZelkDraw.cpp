/*
 * Walks the drawing's entity list in order and turns each entry, a kind and an index into that
 * kind's array, into calls on a TGraph. For each shown object the attribute word is split into
 * group, layer, pen and line type, which pick the colour, width and dash pattern before its shape
 * is drawn at the group's scale. The pen and brush of the graph, gViewScale and gCurGroupScale are
 * state shared between these steps, so pen or brush setup has to come before the shape. One budget
 * covers the whole walk, and the objects it leaves out or cuts short are counted in the result.
 */
#include "render/ZelkDraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "core/ByteIO.h"
#include "core/Func_2.h"
#include "core/JwwListView.h"
#include "core/UnitVal.h"
#include "formats/ZelkUnit.h"
#include "render/DrawBudget.h"
#include "render/GraUnit.h"
#include "render/JwImage.h"

namespace qm {

namespace {

constexpr double kPi = std::numbers::pi;
// A line type, the highest its four bits can hold. kPenMax has the same number but bounds pen
// numbers, so the two are not interchangeable.
constexpr uint8_t kAux = 15;
constexpr uint8_t kPenMax = 15;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kLightGray = 0xFFD8D8D8u;
constexpr uint32_t kAuxGray = 0xFF888888u;
constexpr uint32_t kSolid = 0;
// Below this a radius is a point: nothing is divided by it.
constexpr double kTinyRadius = 1e-10;
// Fixed units of each object walked, as for an entity of a JWW drawing.
constexpr double kObjectWork = 150;

// Screen colours by pen number, used when DispMode is off. The index must be checked against
// kPenMax first, since a text style or the point symbol can name a higher pen.
constexpr std::array<uint32_t, 16> kScreenColors = {
    0xFF000000u, 0xFF009595u, 0xFF000000u, 0xFF00AA37u, 0xFFC0C000u, 0xFFC000C0u, 0xFF0000FFu, 0xFFFF00FFu,
    0xFF00FFFFu, 0xFF00FF00u, 0xFFFFC0CBu, 0xFFB8860Bu, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};

// A count from a file, bounded by what its array holds.
int32_t UsedOf(int32_t n, size_t size) { return static_cast<int32_t>(UsedCount(size, n)); }

// The object at index i, or null when i is negative or past the used part of the array, so a bad
// index in the entity list draws nothing.
template <class T>
const T* At(const std::vector<T>& v, int32_t n, int32_t i) {
  return i >= 0 && i < UsedOf(n, v.size()) ? &v[static_cast<size_t>(i)] : nullptr;
}

// One pixel in drawing units; 0 when the view has no scale.
double OnePixel() { return std::isfinite(gViewScale) && gViewScale > 0 ? 1 / gViewScale : 0; }

// Sweep of an arc from a0 to a1, in [0, 2 pi).
double Sweep(double a0, double a1) {
  // At most one turn is added, so the range holds for angles less than a turn apart: from 3/2 pi
  // to 1/2 pi the difference is -pi, which becomes pi.
  double s = a1 - a0;
  if (s < 0) s += 2 * kPi;
  return s;
}
// Equal start and end angles count as a whole turn, not as an empty arc; a circle stored with 0
// and 0 is drawn closed.
bool FullTurn(double sweep) { return std::fabs(sweep) <= 1e-12 || std::fabs(sweep - 2 * kPi) <= 1e-12; }

// The common form of an object's two edge symbols and of a symbol that stands alone, so that both
// go through DrawSymbol. SymbolOf fills it by position: a change in the order of the fields must
// be made there too.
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
  // The 91 bytes are the rest of the entry: nine doubles (72), three single bytes and two more
  // doubles (16). Entry 1 is thus read from byte 171. The reads must stay in this order, as each
  // one advances the reader.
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

// The group scale sc applies to positions and radii only; the length, the angles and the
// parameters are passed as they are. dir is 0 for a symbol of its own, and 1 or 2 for the first or
// second edge symbol of an object.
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
  // The line lies along the larger radius: in direction ang when that is r0, at a right angle to
  // it when it is r1. along() gives the position on that axis for an angle of the ellipse.
  const bool major = std::fabs(r0) >= std::fabs(r1);
  const double ux = major ? std::cos(ang) : -std::sin(ang), uy = major ? std::sin(ang) : std::cos(ang);
  auto along = [&](double t) { return major ? r0 * std::cos(t) : r1 * std::sin(t); };
  // The ends of the arc need not be the ends of the line, since the arc may turn back in between.
  // With r0 = 10, a start of pi/4 and a sweep of pi the ends lie at 7.07 and -7.07, but the
  // quarter turn at pi reaches -10, so the line runs from -10 to 7.07.
  double lo = std::min(along(a0), along(a0 + sweep)), hi = std::max(along(a0), along(a0 + sweep));
  // The quarter turns inside the sweep (at most five of them).
  const double first = std::ceil(a0 / (kPi / 2));
  for (int k = 0; k < 5; ++k) {
    const double t = (first + k) * (kPi / 2);
    // Written as a negation so that a NaN angle ends the loop as well.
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
  // Equal angles give a sweep of 0, so the whole turn is set explicitly; otherwise FlatEllipse
  // would see only a single point of the axis.
  if (full) a0 = 0, sweep = 2 * kPi;
  // Tested before the calls below, which divide by r0 for the ratio of the axes.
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
  // An empty list gives a box of zeros, so the outputs are set in every case.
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

// The header at the front of any object record.
template <class T>
const TZelkObjectHeader& HeaderOf(const T& o) {
  // Chosen at compile time by the name of the member: a basic record holds obj itself, an extended
  // one holds its basic record, which holds obj. A new record type that wraps its header under
  // another name needs a branch here, or the last line fails to compile.
  if constexpr (requires { o.obj; }) return o.obj;
  else if constexpr (requires { o.ln; }) return o.ln.obj;
  else if constexpr (requires { o.cr; }) return o.cr.obj;
  else if constexpr (requires { o.ep; }) return o.ep.obj;
  else if constexpr (requires { o.tx; }) return o.tx.obj;
  else if constexpr (requires { o.pl; }) return o.pl.obj;
  else if constexpr (requires { o.bz; }) return o.bz.obj;
  else if constexpr (requires { o.pg; }) return o.pg.obj;
  else return o.bm.obj;
}

// A view into the object's own points, not a copy, with the count from the file bounded by what
// the array holds.
template <class P>
std::span<const TDPoint> Points(const P& o) {
  return {o.pos.data(), static_cast<size_t>(UsedOf(o.cnt, o.pos.size()))};
}

}  // namespace

// Splits the attribute word into four fields of four bits, from the top: layer, group, colour,
// line type. 0x3A21 gives layer 3, group 10, colour 2 and type 1. No result exceeds 15, which is
// what lets DrawOne index the groups and layers with them directly.
void SepAttr(uint16_t a, uint8_t& lg, uint8_t& ly, uint8_t& col, uint8_t& typ) {
  ly = static_cast<uint8_t>((a >> 12) & 15);
  lg = static_cast<uint8_t>((a >> 8) & 15);
  col = static_cast<uint8_t>((a >> 4) & 15);
  typ = static_cast<uint8_t>(a & 15);
}

// The attributes of one object as DrawOne unpacks them; sc is the factor its coordinates are
// multiplied by before they reach the graph.
struct TZelkDraw::TObj {
  uint8_t lg, ly, co, ty;
  uint32_t color;
  double sc;
};

TZelkDraw::TZelkDraw(TGraph& g, const TZelkData& m) : DispMode(m.DispMode), g_(g), m_(m) {}

// State 1 of either the group or the layer is enough for gray. State 0 hides the object, and
// DrawOne has returned before this is asked.
bool TZelkDraw::Gray(uint8_t lg, uint8_t ly) const {
  const TZelkLayerGroupField& gr = m_.li.grp[lg & 15];
  return gr.state == 1 || gr.tab[ly & 15].state == 1;
}

// The first case that applies wins: a gray layer, then the auxiliary type, then the object's own
// colour in DispMode, then the pen table. Callers that want no auxiliary gray, such as texts and
// fills, pass 0 as ty.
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
  // Table widths are hundredths of a drawing unit: 30 at a view scale of 10 gives 3 pixels. The
  // negated test also turns NaN into 1, and the upper limit keeps the conversion to an integer in
  // range.
  double w = m_.prnstl.width[co] * 0.01 * gViewScale;
  if (!(w > 1)) w = 1;
  if (w > 400) w = 400;
  g_.GPenSetWidth(static_cast<uint32_t>(std::nearbyint(w)));
}

// Builds the dash pattern as a list of piece lengths. It stays empty for line kinds not listed
// here and for types beyond the table, and is then handed on with a count of 0.
void TZelkDraw::SetLinePattern(uint8_t co, uint8_t ty) {
  g_.GLSetDT();
  std::vector<double> el;
  double p = 0;
  if (ty == kAux) {
    el = {0.25, 2};
  } else if (ty < m_.prnstl.ltype.size()) {
    const TZelkLineType& lt = m_.prnstl.ltype[ty];
    switch (lt.kind) {
      case 1: el = {2, 2}; break;
      case 2: el = {0.25, 0.5}; break;
      case 3: el = {12, 1, 1, 1}; break;
      case 4: el = {12, 1, 1, 1, 1, 1}; break;
      case 7:
        for (int32_t i = 0; i < UsedOf(lt.cnt, lt.dash.size()); ++i) el.push_back(lt.dash[i] * 0.01);
        break;
      default: break;
    }
  }
  if (ty == kAux || co > kPenMax)
    p = OnePixel();
  else
    p = m_.prnstl.width[co] * 0.01;
  // A pen wide against the shortest piece would blur the pattern, so each piece grows by the pen's
  // width. With a width of 0.6, half of it exceeds 0.25, and {0.25, 0.5} becomes {0.85, 1.1}. The
  // test for an empty list must come first, as there is no smallest element to read then.
  if (!el.empty() && p * 0.5 > *std::min_element(el.begin(), el.end()))
    for (double& e : el) e += p;
  g_.GLPenSetLtypePat(static_cast<int32_t>(el.size()), el);
}

// The full setup for outlines and symbols. Points, texts, fills and pictures set only a colour
// instead.
void TZelkDraw::Pen(const TObj& o) {
  SetColor(o.lg, o.ly, o.co, o.ty, o.color);
  SetWidth(o.co, o.ty);
  SetLinePattern(o.co, o.ty);
}

// The object's own colour whatever the display mode, though a gray layer still wins. DispMode is
// switched on just for the SetColor call and put back, because SetWidth and later colours depend
// on it. The pen colour changes as a side effect, and the result is read back from the canvas's
// fill.
uint32_t TZelkDraw::FillColor(const TObj& o) {
  const bool saved = DispMode;
  DispMode = true;
  SetColor(o.lg, o.ly, o.co, 0, o.color);
  DispMode = saved;
  return g_.C->Fill().color;
}

// The records of the drawing: its objects and the points of their point
// lists, which a polyline walks one by one.
uint64_t TZelkDraw::Records() const {
  uint64_t n = static_cast<uint64_t>(UsedOf(m_.EntN, m_.Ent.size()));
  // Adds the points of one array's used records; of() reaches the record that holds them when it
  // is nested in an extended one. It counts the points held, not each record's own cnt.
  auto points = [&n](const auto& v, int32_t count, auto&& of) {
    for (const auto& o : std::span(v.data(), static_cast<size_t>(UsedOf(count, v.size())))) n += of(o).pos.size();
  };
  auto self = [](const TZelkObjectBezier& b) -> const TZelkObjectBezier& { return b; };
  points(m_.bz, m_.bzN, self);
  points(m_.pl, m_.plN, self);
  points(m_.bzx, m_.bzxN, [](const TZelkObjectBezierEx& b) -> const TZelkObjectBezier& { return b.bz; });
  points(m_.plx, m_.plxN, [](const TZelkObjectPolylineEx& b) -> const TZelkObjectBezier& { return b.pl; });
  points(m_.pg, m_.pgN, [](const TZelkObjectPolygon& b) -> const TZelkObjectPolygon& { return b; });
  points(m_.pgg, m_.pggN, [](const TZelkObjectPolygonGrad& b) -> const TZelkObjectPolygon& { return b.pg; });
  points(m_.pgm, m_.pgmN, [](const TZelkObjectPolygonMapping& b) -> const TZelkObjectPolygon& { return b.pg; });
  return n;
}

TJwwDrawCut TZelkDraw::GLDrawALL() {
  g_.GPenSet(kBlack, kSolid, 1);
  const auto objects = std::span(m_.Ent.data(), static_cast<size_t>(UsedOf(m_.EntN, m_.Ent.size())));
  TJwwDrawCut cut;
  cut.ownAll = objects.size();
  // All the drawing's work within one budget: past it the rest of the
  // objects are left out, and a polyline stops between its segments.
  TDrawBudget budget(g_, Records());
  cut.budget = budget.Budget();
  for (const TZelkEntNo& e : objects) {
    // The loop goes on without drawing once the budget is spent, so that every remaining object is
    // counted as left out.
    if (budget.Over()) {
      ++cut.ownLeft;
      continue;
    }
    // Charged before the object is looked up, so hidden objects and bad indexes cost their share
    // too.
    budget.Walk(kObjectWork);
    DrawOne(e.INo, e.ENo);
    // The object the budget ran out in was drawn only in part.
    const bool stopped = g_.TakeStopped();
    if (budget.TakeCutShort() || stopped) ++cut.ownLeft;
  }
  cut.work = budget.Work();
  budget.Report(cut);
  return cut;
}

// Finds one object, checks that it is visible and draws it by its kind. The lambdas for line,
// circle, ellipse and curve return whether edge symbols may follow, which the extended kinds rely
// on.
void TZelkDraw::DrawOne(int32_t kind, int32_t i) {
  // The object i of its kind's array, when it is there and its group and
  // layer are shown: draw(object, its attributes).
  auto with = [&](const auto& v, int32_t n, auto&& draw) {
    const auto* p = At(v, n, i);
    if (p == nullptr) return;
    const TZelkObjectHeader& h = HeaderOf(*p);
    TObj o{};
    SepAttr(h.attr, o.lg, o.ly, o.co, o.ty);
    o.color = h.color;
    const TZelkLayerGroupField& grp = m_.li.grp[o.lg];
    if (grp.state == 0 || grp.tab[o.ly].state == 0) return;
    // A group without a scale is drawn at its natural size.
    o.sc = grp.scale == 0 ? 1.0 : grp.scale;
    // The inverse of the factor just chosen, 0.02 for a scale of 50. It is a global, so it has to
    // be set for each object before anything of it is drawn.
    gCurGroupScale = 1 / o.sc;
    draw(*p, o);
  };
  // Lines, arcs and curves of the auxiliary line type show only in Hojo mode.
  auto shown = [&](const TObj& o) { return o.ty != kAux || m_.HojoMode; };

  // Draws the symbols at both ends. The pattern is set again before each one, so neither relies on
  // the pattern left by the drawing before it.
  auto edges = [&](const TZelkObjectEdge& e, const TObj& o) {
    for (int k = 0; k < 2; ++k) {
      SetLinePattern(o.co, o.ty);
      DrawSymbol(g_, EdgeSymbol(e, k), o.sc, static_cast<uint8_t>(k + 1));
    }
  };
  auto line = [&](const TZelkObjectLine& l, const TObj& o) {
    if (!shown(o)) return false;
    Pen(o);
    g_.GLLine2(l.pos[0].X * o.sc, l.pos[0].Y * o.sc, l.pos[1].X * o.sc, l.pos[1].Y * o.sc);
    return true;
  };
  // Circles and ellipses: true when an arc was drawn (it takes edge symbols).
  auto circle = [&](const TZelkObjectCircle& c, const TObj& o) {
    if (!shown(o)) return false;
    Pen(o);
    const double cx = c.pos.X * o.sc, cy = c.pos.Y * o.sc, r = c.r * o.sc;
    // The radius decides only how the circle is drawn. Whether edge symbols follow still depends
    // on the angles, so a point-sized arc gets them.
    if (std::fabs(r) <= kTinyRadius) {
      g_.GLLine(cx, cy, cx, cy);
      return !FullTurn(Sweep(c.arc[0], c.arc[1]));
    }
    return DrawEllipse(g_, cx, cy, r, r, 0, c.arc[0], c.arc[1]);
  };
  auto ellipse = [&](const TZelkObjectEllipse& c, const TObj& o) {
    if (!shown(o)) return false;
    Pen(o);
    return DrawEllipse(g_, c.pos.X * o.sc, c.pos.Y * o.sc, c.r[0] * o.sc, c.r[1] * o.sc, c.angle, c.arc[0],
                       c.arc[1]);
  };
  auto curve = [&](const TZelkObjectBezier& b, const TObj& o, bool bezier) {
    if (!shown(o)) return false;
    Pen(o);
    if (bezier)
      g_.GLBezier(b.cnt, Points(b), o.sc);
    else
      g_.GLPolylin(b.cnt, Points(b), o.sc);
    return true;
  };
  auto text = [&](const TZelkObjectText& t, const TZelkTextStyle& s, const TObj& o) {
    // A style without a pen of its own (0) takes the object's colour number.
    SetColor(o.lg, o.ly, s.penno != 0 ? s.penno : o.co, 0, o.color);
    const double th = std::fabs(s.hight);
    double tw = std::fabs(s.width);
    // A width of a tenth of the height or less is treated as not given: height 3 with width 0.2 is
    // set as 3 wide.
    if (th * 0.1 >= tw) tw = th;
    const double sp = s.spce;
    const double len = MojiWidthAnsi(t.text, tw, sp);
    const double x1 = t.pos.X * o.sc, y1 = t.pos.Y * o.sc;
    // The end of the text's base line, found from its measured length and its angle. Only the
    // anchor is multiplied by the group scale; the height, width, spacing and length are not.
    const double x2 = x1 + len * std::cos(t.angle), y2 = y1 + len * std::sin(t.angle);
    // On Windows a font name with a leading @ selects the font's form for vertical writing.
    const std::u16string font = t.lout == 1 ? u"@" + s.font : s.font;
    g_.GLAText3(x1, y1, x2, y2, th, tw, sp, s.txattr & 3, font, t.text);
  };
  // Shared end of the three polygon kinds. The brush must already be set when this is called; the
  // solid pen in the fill colour is put back only after the polygon is drawn.
  auto polygonEnd = [&](const TZelkObjectPolygon& pg, const TObj& o, uint32_t fill) {
    g_.GLPolygon(pg.cnt, Points(pg), o.sc);
    g_.GPenSet(fill, kSolid, 1);
  };
  auto bitmap = [&](const TZelkObjectBitmap& b, const TObj& o) {
    // Called for its effect on the pen colour; the result is not needed here.
    FillColor(o);
    // On a gray layer the four corners are filled as a plain box. This comes before the checks on
    // the picture's bytes, so even a picture of an unknown kind shows its box.
    if (Gray(o.lg, o.ly)) {
      g_.GPenSetColor(kLightGray);
      g_.GLPolygon(4, b.pos, o.sc);
      return;
    }
    // Decoded from the drawing's own bytes: no file is written for it.
    if (!KnownImageKind(b.typ) || b.byt < 0 || static_cast<size_t>(b.byt) > b.bmp.size()) return;
    TJwImageSource src;
    // A view of the object's bytes, valid because the size was checked just above; the object must
    // outlive the drawing call.
    src.bytes = std::span<const uint8_t>(b.bmp.data(), static_cast<size_t>(b.byt));
    const double x1 = b.pos[0].X * o.sc, y1 = b.pos[0].Y * o.sc;
    // The size and the turn come from three corners: 0 to 1 gives the width and the angle, 0 to 3
    // the height. Corners (0,0), (3,4) and (-8,6) at a factor of 2 give 10 by 20, turned by about
    // 53.13 degrees. The box is passed unturned, with the angle beside it.
    const double w = std::hypot(b.pos[1].X - b.pos[0].X, b.pos[1].Y - b.pos[0].Y) * o.sc;
    const double h = std::hypot(b.pos[3].X - b.pos[0].X, b.pos[3].Y - b.pos[0].Y) * o.sc;
    const double dan = std::atan2(b.pos[1].Y - b.pos[0].Y, b.pos[1].X - b.pos[0].X) * 180 / kPi;
    g_.GLImage2(x1, y1, x1 + w, y1 + h, 0, 0, 1, dan, src);
  };

  switch (kind) {
    case kZelkPoint:
      with(m_.pt, m_.ptN, [&](const TZelkObjectPoint& p, const TObj& o) {
        // All points share this one form of the symbol table. A non-zero n replaces the object's
        // colour number, and d[0] is a diameter that, unlike the position, is not multiplied by
        // the group scale.
        const TZelkSymbolForm& f = m_.symstl.form[1];
        SetColor(o.lg, o.ly, f.n != 0 ? static_cast<uint8_t>(f.n & 0xFF) : o.co, 0, o.color);
        const double r = f.d[0] / 2, x = p.pos.X * o.sc, y = p.pos.Y * o.sc;
        if (std::fabs(r) <= kTinyRadius) {
          g_.GLLine(x, y, x, y);
        } else {
          g_.GLSolidCircle(x, y, r);
          g_.GLEllipse(x, y, r, 1, 0);
        }
      });
      break;
    case kZelkLine: with(m_.ln, m_.lnN, line); break;
    case kZelkLineEx:
      with(m_.lnx, m_.lnxN, [&](const TZelkObjectLineEx& l, const TObj& o) {
        // When the line is of a hidden auxiliary type, line() returns false and its edge symbols
        // stay away with it.
        if (line(l.ln, o)) edges(l.e, o);
      });
      break;
    case kZelkCircle: with(m_.cr, m_.crN, circle); break;
    case kZelkCircleEx:
      with(m_.crx, m_.crxN, [&](const TZelkObjectCircleEx& c, const TObj& o) {
        // Edge symbols are drawn for arcs only; a closed circle has no ends to put them on.
        if (circle(c.cr, o)) edges(c.e, o);
      });
      break;
    case kZelkEllipse: with(m_.ep, m_.epN, ellipse); break;
    case kZelkEllipseEx:
      with(m_.epx, m_.epxN, [&](const TZelkObjectEllipseEx& c, const TObj& o) {
        if (ellipse(c.ep, o)) edges(c.e, o);
      });
      break;
    case kZelkText:
      with(m_.tx, m_.txN, [&](const TZelkObjectText& t, const TObj& o) {
        // A style beyond the drawing's table names no style: the text is left.
        if (t.style < m_.txtstl.size()) text(t, m_.txtstl[t.style], o);
      });
      break;
    case kZelkTextEx:
      // An extended text carries its own style, so there is no table index to check.
      with(m_.txx, m_.txxN, [&](const TZelkObjectTextEx& t, const TObj& o) { text(t.tx, t.ex, o); });
      break;
    case kZelkPolyline:
      with(m_.pl, m_.plN, [&](const TZelkObjectBezier& b, const TObj& o) { curve(b, o, false); });
      break;
    case kZelkPolylineEx:
      with(m_.plx, m_.plxN, [&](const TZelkObjectPolylineEx& b, const TObj& o) {
        if (curve(b.pl, o, false)) edges(b.e, o);
      });
      break;
    case kZelkBezier:
      with(m_.bz, m_.bzN, [&](const TZelkObjectBezier& b, const TObj& o) { curve(b, o, true); });
      break;
    case kZelkBezierEx:
      with(m_.bzx, m_.bzxN, [&](const TZelkObjectBezierEx& b, const TObj& o) {
        if (curve(b.bz, o, true)) edges(b.e, o);
      });
      break;
    case kZelkPolygon:
      with(m_.pg, m_.pgN, [&](const TZelkObjectPolygon& pg, const TObj& o) {
        // Taken first because the pattern needs the colour, and polygonEnd needs it again to
        // restore the pen.
        const uint32_t fill = FillColor(o);
        g_.GPolygonPattern(pg.ptn, fill);
        polygonEnd(pg, o, fill);
      });
      break;
    case kZelkPolygonGrad:
      with(m_.pgg, m_.pggN, [&](const TZelkObjectPolygonGrad& pg, const TObj& o) {
        const uint32_t fill = FillColor(o);
        if (Gray(o.lg, o.ly)) {
          g_.GPenSetColor(kLightGray);
        } else {
          double x1, y1, x2, y2;
          // The box of the used points alone gives the gradient its extent. A gray layer skips the
          // gradient and fills with plain gray.
          BoundingBox(Points(pg.pg), x1, y1, x2, y2);
          g_.GPolygonGrad(pg.e.typ, pg.e.col[0], pg.e.col[1], pg.e.pos[0], pg.e.pos[1], x1, y1, x2, y2,
                          pg.e.angle);
        }
        polygonEnd(pg.pg, o, fill);
      });
      break;
    case kZelkPolygonMapping:
      with(m_.pgm, m_.pgmN, [&](const TZelkObjectPolygonMapping& pg, const TObj& o) {
        const uint32_t fill = FillColor(o);
        // Set first as the base; the gray or the bitmap chosen below is applied after it.
        g_.GPolygonPattern(pg.pg.ptn, fill);
        if (Gray(o.lg, o.ly))
          g_.GPenSetColor(kLightGray);
        else
          g_.GPolygonBmp(pg.e.size.X, pg.e.size.Y, pg.e.depth, pg.e.bmp);
        polygonEnd(pg.pg, o, fill);
      });
      break;
    case kZelkBitmap: with(m_.bm, m_.bmN, bitmap); break;
    case kZelkBitmapEx:
      with(m_.bmx, m_.bmxN, [&](const TZelkObjectBitmapEx& b, const TObj& o) { bitmap(b.bm, o); });
      break;
    case kZelkSymbol:
      with(m_.sy, m_.syN, [&](const TZelkObjectSymbol& y, const TObj& o) {
        // No test for the auxiliary type here: such a symbol is drawn in its gray even outside
        // Hojo mode.
        Pen(o);
        DrawSymbol(g_, SymbolOf(y), o.sc, 0);
      });
      break;
    default: break;  // groups and unknown kinds draw nothing
  }
}

// Runs the whole drawing inside the canvas's RunDrawing. The result is carried out through the
// captured cut, which keeps its default values until the walk has returned.
TJwwDrawCut GLDrawALL(TGraph& g, const TZelkData& m) {
  TJwwDrawCut cut;
  g.C->RunDrawing([&] { cut = TZelkDraw(g, m).GLDrawALL(); });
  return cut;
}

}  // namespace qm
