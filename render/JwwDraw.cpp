#include "render/JwwDraw.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/BlockTrans.h"
#include "core/ClipUnit.h"
#include "core/Func_2.h"
#include "core/JwsUnit.h"
#include "core/JwwListView.h"
#include "core/JwwUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "render/GraUnit2.h"
#include "render/JwImage.h"
#include "render/TextDraw.h"
#include "render/TextExpr.h"
#include "render/WorkMeter.h"

namespace qm {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kAuxColor = 9;
constexpr int kAuxStyle = 9;
constexpr int kOwnColor = 10;
constexpr uint8_t kOwnGroupScale = 0x40;
constexpr uint16_t kVertical = 0x20;

int LayerNo(const TEntJwwAttr& a) { return a.nGLayer * 16 + a.nLayer; }

bool gCulling = true;
bool gInsertDots = true;
uint64_t gInsertCap = kJwwDrawInsertCap;

// Fixed units of each entity walked (190-280 ns with its dot; dimensions
// count each of their parts as one) and each node drawn (130 ns); what
// reaches the canvas is weighed by WorkUnits.
constexpr double kEntityWork = 150, kNodeWork = 150;
// A picture's file looked up (a few calls to the file system).
constexpr double kLookupWork = 20000;
constexpr uint64_t kSunpoParts = 6;


// Entities wholly beyond one edge of the view draw nothing: they are left
// before their pen is chosen.
int ViewCode(double x, double y) { return ClipOutCode(x, y, gViewMinX, gViewMinY, gViewMaxX, gViewMaxY); }
bool PointBeyond(double x, double y, double m) {
  return gCulling && (x + m < gViewMinX || x - m > gViewMaxX || y + m < gViewMinY || y - m > gViewMaxY);
}
// Dots, small discs and temporary-point circles reach a few pixels beyond
// the geometry they stand for.
double PixelMargin() { return 50 / gViewScale; }

uint32_t FontType(uint32_t kind) {
  if (kind >= 30000) return 3;
  if (kind >= 20000) return 1;
  if (kind >= 10000) return 2;
  return 0;
}

using ListView = TJwwListView;

// Which records a slot still names: a slot cleared to kind 0 deletes its
// record, which stays in its array.
struct LiveMask {
  std::vector<uint8_t> kind[8];
  void Build(const ListView& l) {
    for (int k = kJwwEntLine; k <= kJwwEntSolid; ++k) kind[k].assign(static_cast<size_t>(l.Count(k)), 0);
    for (const TEntJwwNo& s : l.no)
      if (s.EntType >= kJwwEntLine && s.EntType <= kJwwEntSolid && l.Holds(s))
        kind[s.EntType][static_cast<size_t>(s.EntNo)] = 1;
  }
  bool Live(int k, size_t i) const { return i < kind[k].size() && kind[k][i]; }
};

// A rectangle in drawing units.
struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  bool bad = false;  // a value that is no finite number came in: no box holds it
  void Add(double x, double y, double m = 0) {
    if (!std::isfinite(x - m) || !std::isfinite(y - m) || !std::isfinite(x + m) || !std::isfinite(y + m)) {
      bad = true;
      return;
    }
    x0 = std::min(x0, x - m), y0 = std::min(y0, y - m);
    x1 = std::max(x1, x + m), y1 = std::max(y1, y + m);
  }
  void Add(const Box& b) {
    bad = bad || b.bad;
    if (!b.Empty()) Add(b.x0, b.y0), Add(b.x1, b.y1);
  }
  bool Empty() const { return !(x0 <= x1 && y0 <= y1); }
  bool Beyond(double m) const {
    return x1 + m < gViewMinX || x0 - m > gViewMaxX || y1 + m < gViewMinY || y0 - m > gViewMaxY;
  }
};

// A block point (u, v) lands at (x + r1 u + r2 v, y + r3 u + r4 v).
struct Place {
  double x, y, r1, r2, r3, r4;
  // Bounds the factor by which the placement stretches any length.
  double Norm() const { return std::sqrt(r1 * r1 + r2 * r2 + r3 * r3 + r4 * r4); }
  void MapPoint(double& u, double& v) const {
    const double px = x + r1 * u + r2 * v, py = y + r3 * u + r4 * v;
    u = px, v = py;
  }
  Box Map(const Box& b) const {
    Box o;
    o.bad = b.bad;
    if (b.Empty()) return o;
    for (double u : {b.x0, b.x1})
      for (double v : {b.y0, b.y1}) o.Add(x + r1 * u + r2 * v, y + r3 * u + r4 * v);
    return o;
  }
};

// Where an insert places its definition, as the block tree composes it.
Place InsertPlace(const TEntJwwBlock& b) {
  const TJwwInsertMatrix m = JwwInsertMatrix(b);
  return {b.DPKijunTen_x, b.DPKijunTen_y, m.c11, m.c12, m.c21, m.c22};
}

// Where the drawing of a list can reach, in the list's own coordinates,
// split by how each part follows an insert's transform.
struct Reach {
  Box geo;            // shapes whose every point goes through the transform
  Box sized;          // base points of texts and images, whose sizes follow the transform's scale ...
  double sizedR = 0;  // ... and how far those reach from them, untransformed
  Box marks;          // marker points, drawn at their own size in any insert ...
  double marksR = 0;  // ... and how far those reach, in drawing units
  bool unbounded = false;  // can reach anywhere (text expressions, sizes that are no numbers)

  bool Unbounded() const { return unbounded || geo.bad || sized.bad || marks.bad; }
  bool Empty() const { return !Unbounded() && geo.Empty() && sized.Empty() && marks.Empty(); }
  void Sized(double x, double y, double r) {
    if (!std::isfinite(r)) unbounded = true;
    sized.Add(x, y);
    sizedR = std::max(sizedR, r);
  }
  void Mark(double x, double y, double r) {
    if (!std::isfinite(r)) unbounded = true;
    marks.Add(x, y);
    marksR = std::max(marksR, r);
  }
  // The reach of a list placed by p, added to this one.
  void AddPlaced(const Reach& c, const Place& p) {
    unbounded = unbounded || c.unbounded;
    geo.Add(p.Map(c.geo));
    if (!c.sized.Empty()) {
      sized.Add(p.Map(c.sized));
      sizedR = std::max(sizedR, c.sizedR * p.Norm());
    }
    if (!c.marks.Empty()) {
      marks.Add(p.Map(c.marks));
      marksR = std::max(marksR, c.marksR);
    }
  }
  // In drawing coordinates when the list is drawn through p.
  Box World(const Place& p) const {
    Box b = p.Map(geo);
    const Box s = p.Map(sized), k = p.Map(marks);
    const double sr = sizedR * p.Norm();
    b.bad = b.bad || s.bad || k.bad;
    if (!s.Empty()) b.Add(s.x0, s.y0, sr), b.Add(s.x1, s.y1, sr);
    if (!k.Empty()) b.Add(k.x0, k.y0, marksR), b.Add(k.x1, k.y1, marksR);
    return b;
  }
};

// How far a text's glyphs can reach from its start and end points: it is
// laid out from one of them along its direction, character by character,
// whatever the distance between them. Unbounded for a text expression,
// whose value is only known when it is drawn.
double TextReach(const std::u16string& str, double w, double h, double sp, size_t minChars = 0) {
  if (!str.empty() && CanStartTextExpr(str[0])) return std::numeric_limits<double>::infinity();
  const double n = static_cast<double>(std::max(str.size(), minChars));
  return (n + 4) * (std::fabs(w) + std::fabs(h) + std::fabs(sp));
}

// A dimension's value text made anew under a transform is at most this
// long, whatever its number.
constexpr size_t kSunpoValueMax = 450;

// How far a point can reach from its position, in drawing units: a
// marker is drawn at its own scale, also inside inserts; a plain point is
// a disc of its pen and point radius.
double MarkerReach(bool marker, uint32_t code, double scale, int32_t penWidth, int32_t col) {
  const TgraAttribute& at = *gJwAttr;
  const double s = scale <= 1e-8 ? 1.0 : scale;
  const double colWid = std::fabs(at.GetAttrColwid(col));
  const double w = penWidth != 0 ? std::fabs(penWidth * 0.01) : colWid;
  const int32_t pc = marker ? static_cast<int32_t>(code) : 0;
  if (pc == 0) return w / 2 + std::fabs(at.GetAttrColten(col));
  if (pc == -3) return s * colWid;
  return s * 7.7;
}

void AddLine(Reach& r, const TEntJwwLine& e) {
  r.geo.Add(e.start_x, e.start_y);
  r.geo.Add(e.end_x, e.end_y);
}
void AddTen(Reach& r, const TEntJwwTen& e) {
  const bool marker = e.att.nPenStyle == 100;
  r.Mark(e.start_x, e.start_y, MarkerReach(marker, e.nCode, marker ? e.dBairitsu : 1.0, e.att.nPenWidth, e.att.nPenColor));
}
void AddMoji(Reach& r, const TEntJwwMoji& e, size_t minChars = 0) {
  double rad = TextReach(e.str, e.dSizeX, e.dSizeY, e.dKankaku, minChars);
  if (e.str.compare(0, 4, u"^@BM") == 0) {
    double w, h, drx, dry, drr, dan;
    int32_t i1, i2, i3;
    std::u16string name;
    ParseImageMoji(e.str, name, w, h, drx, dry, drr, dan, i1, i2, i3);
    rad = std::max(rad, std::fabs(w) + std::fabs(h));
    if (!std::isfinite(w + h)) rad = std::numeric_limits<double>::infinity();
  }
  r.Sized(e.start_x, e.start_y, rad);
  r.Sized(e.end_x, e.end_y, rad);
}
void AddSolid(Reach& r, const TEntJwwSolid& e) {
  const int sty = e.att.nPenStyle;
  if (sty <= 100) {
    r.geo.Add(e.start_x, e.start_y);
    r.geo.Add(e.end_x, e.end_y);
    r.geo.Add(e.DPoint2_x, e.DPoint2_y);
    r.geo.Add(e.DPoint3_x, e.DPoint3_y);
    return;
  }
  // The shapes of a solid arc: its ellipse, the point where the tangents at
  // its ends meet, the inner ellipse of a band.
  const double cx = e.start_x, cy = e.start_y, rad = e.end_x, h = e.end_y, a = e.DPoint2_x, sa = e.DPoint2_y,
               da = e.DPoint3_x, zf = e.DPoint3_y;
  if (!AllFinite(cx, cy, rad, h, a, sa, da, zf)) return;  // drawn as nothing
  r.geo.Add(cx, cy, std::fabs(rad) * std::max(1.0, std::fabs(h)));
  if (sty == 101) {
    double sx, sy, ex, ey, px, py;
    EllipseArcPoints(cx, cy, rad, h, sa, da, a, sx, sy, ex, ey, px, py);
    if (std::isfinite(px) && std::isfinite(py)) r.geo.Add(px, py);
  } else if (sty == 105 || sty == 106) {
    double h2 = h;
    if (sty == 106 && std::fabs(zf) > 1e-14) h2 = (h * rad - rad) / zf + 1;
    const double m = std::fabs(zf) * std::max(1.0, std::fabs(h2));
    if (!std::isfinite(m)) r.unbounded = true;
    r.geo.Add(cx, cy, m);
  }
}

// The reach of a list's own entities (inserts aside).
void AddOwn(Reach& r, const ListView& l, const LiveMask& live) {
  auto each = [&](int kind, const auto& used, auto&& fn) {
    for (size_t i = 0; i < used.size(); ++i)
      if (live.Live(kind, i)) fn(used[i]);
  };
  each(kJwwEntLine, l.line, [&](const TEntJwwLine& e) { AddLine(r, e); });
  each(kJwwEntEnko, l.enko, [&](const TEntJwwEnko& e) {
    const double m = std::fabs(e.dHankei) * std::max(1.0, std::fabs(e.dHenpeiRitsu));
    if (!std::isfinite(m)) r.unbounded = true;
    r.geo.Add(e.start_x, e.start_y, m);
  });
  each(kJwwEntTen, l.ten, [&](const TEntJwwTen& e) { AddTen(r, e); });
  each(kJwwEntMoji, l.moji, [&](const TEntJwwMoji& e) { AddMoji(r, e); });
  each(kJwwEntSunpo, l.sunpo, [&](const TEntJwwSunpo& e) {
    AddLine(r, e.Sen);
    AddLine(r, e.Ho1);
    AddLine(r, e.Ho2);
    AddTen(r, e.Te1);
    AddTen(r, e.Te2);
    // A value made anew is centred on the text's base line; its rounded
    // sizes are never below 0.0001.
    const bool anew = e.Moji.att.nPenWidth & kSunpoRecompute;
    AddMoji(r, e.Moji, anew ? kSunpoValueMax : 0);
    if (anew) {
      r.Mark(e.Moji.start_x, e.Moji.start_y, (kSunpoValueMax + 4) * 3e-4);
      r.Mark(e.Moji.end_x, e.Moji.end_y, (kSunpoValueMax + 4) * 3e-4);
    }
  });
  each(kJwwEntSolid, l.solid, [&](const TEntJwwSolid& e) { AddSolid(r, e); });
}

// A colour and the point where it would be drawn as a dot.
struct Dot {
  uint32_t c = 0;
  double x = 0, y = 0;
};

struct DefInfo {
  bool built = false;
  LiveMask live;
  Reach own;   // its own entities
  Reach full;  // with every definition it places, however deep
  int8_t fullState = 0;  // 0 not yet, 1 being made, 2 made
  uint64_t entities = 0;  // records its own list holds: the work of drawing it once
  int8_t lastState = 0;   // 0 not yet looked for, 1 none, 2 found
  Dot last;  // the dot its own list would leave last under a pixel
};

// The point of an elliptic arc at parameter t.
void ArcPoint(double cx, double cy, double r, double h, double a, double t, double& x, double& y) {
  const double u = r * std::cos(t), v = r * h * std::sin(t);
  x = cx + std::cos(a) * u - std::sin(a) * v;
  y = cy + std::sin(a) * u + std::cos(a) * v;
}

class Drawer {
 public:
  Drawer(TGraph2& g, const TJwwEntStore& st, const std::vector<TEntJwwLayerGroup>& lgrp)
      : g_(g), st_(st), lgrp_(lgrp), at_(*gJwAttr) {
    disp_ = at_.GetDisplayMode();
    aux_ = at_.GetDispHojo() != 0;
  }

  void DrawAll(int32_t slots);
  // The records of the file: entities of the own list and of every
  // definition (the block tree is made from them, not read).
  uint64_t Records(int32_t slots) const;

 private:
  double GroupScale(int grp) const {
    // A group number from a file above 15 has no scale of its own.
    if (grp < 0 || grp > 15 || static_cast<size_t>(grp) >= lgrp_.size()) return 1.0;
    return lgrp_[static_cast<size_t>(grp)].adScale;
  }
  bool Hidden(const TEntJwwAttr& a) const { return at_.GetAttrLayerState(LayerNo(a)) == 3; }
  bool AuxOffColor(const TEntJwwAttr& a) const { return !aux_ && a.nPenColor == kAuxColor; }
  bool AuxOffLine(const TEntJwwAttr& a) const {
    return !aux_ && (a.nPenStyle == kAuxStyle || a.nPenColor == kAuxColor);
  }
  void OnePixelPen(const TEntJwwAttr& a, uint32_t dcol) { g_.GLPenSet(LayerNo(a), a.nPenColor, 1, 0.0, dcol); }
  void LinePen(const TEntJwwAttr& a, uint32_t dcol) {
    if (disp_) g_.GLSetDT();
    const double w = a.nPenWidth != 0 ? a.nPenWidth * 0.01 : at_.GetAttrColwid(a.nPenColor);
    g_.GLPenSet(LayerNo(a), a.nPenColor, a.nPenStyle, w, dcol);
  }

  void DrawList(const ListView& l, const LiveMask& live, const TBlockTrans* t, bool lf);
  DefInfo& Def(int32_t defno);
  int32_t FindDef(uint32_t number);
  const Reach& FullReach(int32_t defno);
  bool OwnLastDot(const DefInfo& d, const ListView& l, Dot& dot) const;
  // The dot a definition's own list leaves last; null for none.
  const Dot* OwnLast(int32_t defno);
  void MakeLastNodes();
  // The one dot that stands for node i and all it places.
  void NodeDot(size_t i);
  uint32_t PenColour(const TEntJwwAttr& a) const;

 public:
  // The entity operations; t is null for the drawing's own list.
  void Image(const TEntJwwMoji& e, uint32_t dcol, const TBlockTrans* t);
  void Solid(const TEntJwwSolid& e, uint32_t dcol, const TBlockTrans* t);
  void Line(const TEntJwwLine& e, uint32_t dcol, const TBlockTrans* t);
  void Enko(const TEntJwwEnko& e, uint32_t dcol, const TBlockTrans* t);
  void Ten(const TEntJwwTen& e, uint32_t dcol, const TBlockTrans* t);
  void Moji(const TEntJwwMoji& e, uint32_t dcol, const TBlockTrans* t, bool lf);
  void Moji3(const std::u16string& sm, const TEntJwwMoji& e, uint32_t dcol, const TBlockTrans& t, bool lf);
  void Sunpo(const TEntJwwSunpo& e, bool hojof, uint32_t dcol, const TBlockTrans* t, bool lf);

 private:
  TGraph2& g_;
  const TJwwEntStore& st_;
  const std::vector<TEntJwwLayerGroup>& lgrp_;
  const TgraAttribute& at_;
  bool disp_ = false;
  bool aux_ = false;
  std::vector<DefInfo> defs_;
  std::unordered_map<uint32_t, int32_t> byNumber_;
  bool byNumberMade_ = false;
  std::span<const TEntJwwBlockTree> tree_;
  int32_t defN_ = 0;
  bool viewOk_ = false;
  // Per tree node, the last node of its subtree whose own list leaves a
  // dot (-1: none); made when the first dot is wanted.
  std::vector<int32_t> lastNode_;
  bool lastNodeMade_ = false;
  TDrawBudget* budget_ = nullptr;
  // Pictures by the name a text gives: where found, or not found.
  std::unordered_map<std::u16string, std::optional<TJwImageSource>> pictures_;

 public:
  TJwwDrawCut cut;
};

void Drawer::Image(const TEntJwwMoji& e, uint32_t dcol, const TBlockTrans* t) {
  if (e.str.compare(0, 4, u"^@BM") != 0) return;
  std::u16string name;
  double w, h, drx, dry, drr, dan;
  int32_t i1, i2, i3;
  const bool shortForm = ParseImageMoji(e.str, name, w, h, drx, dry, drr, dan, i1, i2, i3);
  if (name.empty()) return;
  // A bound image is one plain name inside the bound-image folder, read
  // only through that folder.

  double x1 = e.start_x, y1 = e.start_y, x2, y2, ang = dan;
  if (t) {
    double px, py;
    BlockTransPoint(e.start_x, e.start_y, *t, x1, y1);
    const double th = GetAngle(e.end_x - e.start_x, e.end_y - e.start_y);
    BlockTransPoint(e.start_x + w * std::cos(th), e.start_y + w * std::sin(th), *t, px, py);
    const double w2 = Distance2P(x1, y1, px, py);
    BlockTransPoint(e.start_x - h * std::sin(th), e.start_y + h * std::cos(th), *t, px, py);
    const double h2 = Distance2P(x1, y1, px, py);
    const double da = dan * kPi / 180;
    BlockTransPoint(e.start_x + w * std::cos(da), e.start_y + w * std::sin(da), *t, px, py);
    ang = NormDeg360(GetAngle(px - x1, py - y1) * 180 / kPi);
    x2 = x1 + w2;
    y2 = y1 + h2;
  } else {
    x2 = x1 + w;
    y2 = y1 + h;
  }
  if (!disp_) {
    OnePixelPen(e.att, dcol);
    g_.GLBoxA(x1, y1, x2, y2, ang * kPi / 180);
    return;
  }
  // The type is told by the name alone, before the file system is asked.
  if (!JwImageTypeAccepted(name)) return;
  // A bound image is one plain name inside the bound-image folder, read
  // only through that folder.
  // Each name is looked up once a drawing, found or not, however many
  // inserts place it; what it decodes to is kept by the image cache.
  auto [it, fresh] = pictures_.try_emplace(name);
  if (fresh) {
    if (budget_ != nullptr) budget_->Walk(kLookupWork);
    TJwImageSource src;
    static constexpr std::u16string_view kTemp = u"%temp%";
    const bool found = name.compare(0, kTemp.size(), kTemp) == 0
                           ? JwImageResolveBound(st_.BindImageFolder, name.substr(kTemp.size()), src)
                           : JwImageResolve(name, src);
    if (found) it->second = std::move(src);
  }
  if (!it->second) return;
  const TJwImageSource& src = *it->second;
  if (shortForm && !t)
    g_.GLImage(x1, y1, x2, y2, 1, src);
  else
    g_.GLImage2(x1, y1, x2, y2, drx, dry, drr, ang, src);
}

void Drawer::Solid(const TEntJwwSolid& e, uint32_t dcol, const TBlockTrans* t) {
  const TEntJwwAttr& a = e.att;
  if (gCulling && !t && a.nPenStyle <= 100 &&
      (ViewCode(e.start_x, e.start_y) & ViewCode(e.end_x, e.end_y) & ViewCode(e.DPoint2_x, e.DPoint2_y) &
       ViewCode(e.DPoint3_x, e.DPoint3_y)))
    return;
  if (a.nPenColor == kOwnColor) {
    const int st = at_.GetAttrLayerState(LayerNo(a));
    uint32_t c = st == 2 ? at_.GetGrayColor() : st == 3 ? at_.GetBackColor() : ColorToAlpha(e.Color);
    if (dcol != 0) c = dcol;
    if (at_.GetAll1ColorState()) c = at_.GetAll1Color();
    g_.GPenSet(c, 0, 1);
  } else {
    OnePixelPen(a, dcol);
  }
  if (a.nPenStyle > 100) {
    if (t)
      g_.GLSolidArcBL(a.nPenStyle, e.start_x, e.start_y, e.end_x, e.end_y, e.DPoint2_x, e.DPoint2_y, e.DPoint3_x,
                      e.DPoint3_y, t->bx, t->by, t->b1, t->b2, t->b3, t->b4, t->sc);
    else
      g_.GLSolidArc(a.nPenStyle, e.start_x, e.start_y, e.end_x, e.end_y, e.DPoint2_x, e.DPoint2_y, e.DPoint3_x,
                    e.DPoint3_y);
    return;
  }
  const double xs[4] = {e.start_x, e.end_x, e.DPoint2_x, e.DPoint3_x};
  const double ys[4] = {e.start_y, e.end_y, e.DPoint2_y, e.DPoint3_y};
  SetWorldPntN(4);
  for (int i = 0; i < 4; ++i) {
    if (t)
      BlockTransPoint(xs[i], ys[i], *t, gWorldPnt[i].X, gWorldPnt[i].Y);
    else
      gWorldPnt[i] = {xs[i], ys[i]};
  }
  g_.GLSolid();
  ClearWorldPnt();
}

void Drawer::Line(const TEntJwwLine& e, uint32_t dcol, const TBlockTrans* t) {
  double x1 = e.start_x, y1 = e.start_y, x2 = e.end_x, y2 = e.end_y;
  if (t) BlockTransLine(e.start_x, e.start_y, e.end_x, e.end_y, *t, x1, y1, x2, y2);
  if (gCulling && (ViewCode(x1, y1) & ViewCode(x2, y2))) return;
  LinePen(e.att, dcol);
  if (disp_)
    g_.GLLineDT(LayerNo(e.att), e.att.nPenStyle, x1, y1, x2, y2);
  else
    g_.GLLine(x1, y1, x2, y2);
}

void Drawer::Enko(const TEntJwwEnko& e, uint32_t dcol, const TBlockTrans* t) {
  // Curves are cut into chords before they are clipped: one wholly beyond
  // the view is not cut at all.
  if (!t && PointBeyond(e.start_x, e.start_y,
                         std::fabs(e.dHankei) * std::max(1.0, std::fabs(e.dHenpeiRitsu)) + PixelMargin()))
    return;
  LinePen(e.att, dcol);
  const int lay = LayerNo(e.att), typ = e.att.nPenStyle;
  const bool whole = e.bZenEnFlg != 0;
  const double sa = whole ? 0 : e.radKaishiKaku, da = whole ? 2 * kPi : e.radEnkoKaku;
  const double cx = e.start_x, cy = e.start_y, r = e.dHankei, h = e.dHenpeiRitsu, a = e.radKatamukiKaku;
  if (t) {
    if (disp_)
      g_.GLEllipseArcBLDT(lay, typ, cx, cy, r, h, a, sa, da, t->bx, t->by, t->b1, t->b2, t->b3, t->b4, t->sc);
    else if (whole)
      g_.GLEllipseBL(cx, cy, r, h, a, t->bx, t->by, t->b1, t->b2, t->b3, t->b4, t->sc);
    else
      g_.GLEllipseArcBL(cx, cy, r, h, a, sa, da, t->bx, t->by, t->b1, t->b2, t->b3, t->b4, t->sc);
  } else {
    if (disp_)
      g_.GLEllipseArcDT(lay, typ, cx, cy, r, h, a, sa, da);
    else if (whole)
      g_.GLEllipse(cx, cy, r, h, a);
    else
      g_.GLEllipseArc(cx, cy, r, h, a, sa, da);
  }
}

void Drawer::Ten(const TEntJwwTen& e, uint32_t dcol, const TBlockTrans* t) {
  const TEntJwwAttr& a = e.att;
  TBlockTen p;
  if (t) {
    p = BlockTransTen(a.nPenStyle, e.nCode, e.start_x, e.start_y, e.radKaitenKaku, e.dBairitsu, *t);
  } else {
    p.x = e.start_x, p.y = e.start_y;
    if (a.nPenStyle == 100) p.code = e.nCode, p.rot = e.radKaitenKaku, p.scale = e.dBairitsu;
  }
  if (PointBeyond(p.x, p.y, MarkerReach(true, p.code, p.scale, a.nPenWidth, a.nPenColor) + PixelMargin())) return;
  g_.GLTenMarker(p.x, p.y, static_cast<int32_t>(e.bKariten), static_cast<int32_t>(p.code), p.rot, p.scale,
                 LayerNo(a), a.nPenColor, a.nPenWidth, dcol);
}

// Sizes of a text as drawn: vertical writing exchanges width and height.
struct MojiSize {
  double w, h, sp;
  std::u16string font;
};
MojiSize SizesOf(const TEntJwwMoji& e) {
  MojiSize s{std::fabs(e.dSizeX), std::fabs(e.dSizeY), e.dKankaku, e.strFontName};
  if (e.att.sFlg & kVertical) {
    std::swap(s.w, s.h);
    s.font = u"@" + s.font;
  }
  return s;
}

// A text wholly beyond the view draws nothing, and its layout is costly.
bool TextOffView(const std::u16string& str, double x1, double y1, double x2, double y2, double w, double h,
                 double sp) {
  if (!gCulling) return false;
  const double m = TextReach(str, w, h, sp) + PixelMargin();
  if (!std::isfinite(m)) return false;
  return std::max(x1, x2) + m < gViewMinX || std::min(x1, x2) - m > gViewMaxX || std::max(y1, y2) + m < gViewMinY ||
         std::min(y1, y2) - m > gViewMaxY;
}

void Drawer::Moji(const TEntJwwMoji& e, uint32_t dcol, const TBlockTrans* t, bool lf) {
  if (IsImageMoji(e.str)) return;
  if (!t || lf) gCurGroupScale = GroupScale(e.att.nGLayer);
  const MojiSize s = SizesOf(e);
  if (!t) {
    if (TextOffView(e.str, e.start_x, e.start_y, e.end_x, e.end_y, s.w, s.h, s.sp)) return;
    OnePixelPen(e.att, dcol);
    g_.GLAText3(e.start_x, e.start_y, e.end_x, e.end_y, s.h, s.w, s.sp, FontType(e.nMojiShu), s.font, e.str);
    return;
  }
  const TBlockMoji m = BlockTransMoji(e.nMojiShu, e.start_x, e.start_y, e.end_x, e.end_y, s.w, s.h, s.sp, *t);
  if (TextOffView(e.str, m.sx, m.sy, m.ex, m.ey, m.w, m.h, m.sp)) return;
  OnePixelPen(e.att, dcol);
  g_.GLAText3(m.sx, m.sy, m.ex, m.ey, m.h, m.w, m.sp, FontType(e.nMojiShu), s.font, e.str);
}

void Drawer::Moji3(const std::u16string& sm, const TEntJwwMoji& e, uint32_t dcol, const TBlockTrans& t, bool lf) {
  if (IsImageMoji(e.str)) return;
  if (lf) gCurGroupScale = GroupScale(e.att.nGLayer);
  const MojiSize s = SizesOf(e);
  const TBlockMoji m =
      BlockTransMojiCenter(e.nMojiShu, sm, e.start_x, e.start_y, e.end_x, e.end_y, s.w, s.h, s.sp, t);
  if (TextOffView(sm, m.sx, m.sy, m.ex, m.ey, m.rw, m.rh, m.rsp)) return;
  OnePixelPen(e.att, dcol);
  g_.GLAText3(m.sx, m.sy, m.ex, m.ey, m.rh, m.rw, m.rsp, FontType(e.nMojiShu), s.font, sm);
}

void Drawer::Sunpo(const TEntJwwSunpo& e, bool hojof, uint32_t dcol, const TBlockTrans* t, bool lf) {
  auto lineOut = [hojof](const TEntJwwAttr& a) {
    return hojof && (a.nPenStyle == kAuxStyle || a.nPenColor == kAuxColor);
  };
  auto colOut = [hojof](const TEntJwwAttr& a) { return hojof && a.nPenColor == kAuxColor; };
  if (e.bSxfMode != 0) {
    if (!lineOut(e.Ho1.att)) Line(e.Ho1, dcol, t);
    if (!lineOut(e.Ho2.att)) Line(e.Ho2, dcol, t);
    if (!colOut(e.Te1.att)) Ten(e.Te1, dcol, t);
    if (!colOut(e.Te2.att)) Ten(e.Te2, dcol, t);
  }
  if (!lineOut(e.Sen.att)) Line(e.Sen, dcol, t);
  if (colOut(e.Moji.att)) return;
  if (t && !BlockTransIsIdentity(*t) && (e.Moji.att.nPenWidth & kSunpoRecompute)) {
    const std::u16string v = SunpoValueText(e.Moji.att.nPenWidth, e.Moji.att.sFlg, e.Sen.start_x, e.Sen.start_y,
                                            e.Sen.end_x, e.Sen.end_y, GroupScale(e.Sen.att.nGLayer), *t);
    Moji3(v, e.Moji, dcol, *t, lf);
  } else {
    Moji(e.Moji, dcol, t, lf);
  }
}

void Drawer::DrawList(const ListView& l, const LiveMask& live, const TBlockTrans* t, bool lf) {
  // Every entity is weighed before it is drawn, in the drawing's own list
  // and in every insert: past the budget the rest of them are left out.
  // Texts are met twice, pictures first: each pass weighs only the texts it
  // draws, and a text either pass can draw is counted by the second.
  uint64_t& left = t == nullptr ? cut.ownLeft : cut.insideLeft;
  enum Role { kSkip, kWeigh, kCount };
  auto each = [&](int kind, const auto& used, auto&& fn, auto&& role) {
    for (size_t i = 0; i < used.size(); ++i) {
      if (!live.Live(kind, i)) continue;
      const Role r = role(used[i]);
      if (r == kSkip) continue;
      if (budget_ != nullptr) {
        if (budget_->Over()) {
          if (r == kCount) ++left;
          continue;
        }
        budget_->Walk(kind == kJwwEntSunpo ? kEntityWork * kSunpoParts : kEntityWork);
      }
      if (!Hidden(used[i].att)) fn(used[i]);
      // The entity the budget ran out in was drawn only in part; a text
      // only weighed here is counted by the pass that draws it.
      if (budget_ != nullptr && budget_->TakeCutShort() && r == kCount) ++left;
    }
  };
  auto counted = [](const auto&) { return kCount; };
  each(kJwwEntMoji, l.moji, [&](const TEntJwwMoji& e) {
    if (!AuxOffColor(e.att)) Image(e, 0, t);
  }, [](const TEntJwwMoji& e) {
    return e.str.compare(0, 4, u"^@BM") != 0 ? kSkip : IsImageMoji(e.str) ? kCount : kWeigh;
  });
  each(kJwwEntSolid, l.solid, [&](const TEntJwwSolid& e) {
    if (!AuxOffColor(e.att)) Solid(e, 0, t);
  }, counted);
  each(kJwwEntLine, l.line, [&](const TEntJwwLine& e) {
    if (!AuxOffLine(e.att)) Line(e, 0, t);
  }, counted);
  each(kJwwEntEnko, l.enko, [&](const TEntJwwEnko& e) {
    if (!AuxOffLine(e.att)) Enko(e, 0, t);
  }, counted);
  each(kJwwEntTen, l.ten, [&](const TEntJwwTen& e) {
    if (!AuxOffColor(e.att)) Ten(e, 0, t);
  }, counted);
  each(kJwwEntMoji, l.moji, [&](const TEntJwwMoji& e) {
    if (!AuxOffColor(e.att)) Moji(e, 0, t, lf);
  }, [](const TEntJwwMoji& e) { return IsImageMoji(e.str) ? kSkip : kCount; });
  each(kJwwEntSunpo, l.sunpo, [&](const TEntJwwSunpo& e) { Sunpo(e, !aux_, 0, t, lf); }, counted);
}

DefInfo& Drawer::Def(int32_t defno) {
  if (defs_.empty()) defs_.resize(UsedCount(st_.EntBlockDef.size(), st_.EntBlockDefN));
  DefInfo& d = defs_[static_cast<size_t>(defno)];
  if (!d.built) {
    d.built = true;
    const ListView l = DefListView(st_.EntBlockDef[static_cast<size_t>(defno)]);
    d.live.Build(l);
    AddOwn(d.own, l, d.live);
    d.entities = l.line.size() + l.enko.size() + l.ten.size() + l.moji.size() + l.sunpo.size() + l.solid.size();
  }
  return d;
}

// As the block tree finds a definition: the first of that number.
int32_t Drawer::FindDef(uint32_t number) {
  if (!byNumberMade_) {
    byNumberMade_ = true;
    const size_t n = UsedCount(st_.EntBlockDef.size(), st_.EntBlockDefN);
    byNumber_.reserve(n * 2 + 1);
    for (size_t i = 0; i < n; ++i) byNumber_.emplace(st_.EntBlockDef[i].nNumber, static_cast<int32_t>(i));
  }
  const auto it = byNumber_.find(number);
  return it == byNumber_.end() ? -1 : it->second;
}

// Made depth first without recursion: a definition placed inside itself,
// however far down, can reach anywhere.
const Reach& Drawer::FullReach(int32_t root) {
  DefInfo& r = Def(root);
  if (r.fullState == 2) return r.full;
  struct Frame {
    int32_t def;
    size_t next;
  };
  std::vector<Frame> stack{{root, 0}};
  Def(root).fullState = 1;
  Def(root).full = Def(root).own;
  while (!stack.empty()) {
    Frame& f = stack.back();
    const TEntJwwBlockDef& D = st_.EntBlockDef[static_cast<size_t>(f.def)];
    const auto inserts = UsedPart(D.mBlock, D.mBlockN);
    if (f.next >= inserts.size()) {
      Def(f.def).fullState = 2;
      stack.pop_back();
      if (!stack.empty()) {
        const Frame& p = stack.back();
        const TEntJwwBlockDef& P = st_.EntBlockDef[static_cast<size_t>(p.def)];
        const TEntJwwBlock& ins = P.mBlock[p.next - 1];
        Def(p.def).full.AddPlaced(Def(f.def).full, InsertPlace(ins));
      }
      continue;
    }
    const TEntJwwBlock& ins = inserts[f.next++];
    const int32_t c = FindDef(ins.nNumber);
    if (c < 0) continue;
    DefInfo& cd = Def(c);
    if (cd.fullState == 1) {
      Def(f.def).full.unbounded = true;
    } else if (cd.fullState == 2) {
      Def(f.def).full.AddPlaced(cd.full, InsertPlace(ins));
    } else {
      cd.fullState = 1;
      cd.full = cd.own;
      stack.push_back({c, 0});
    }
  }
  return Def(root).full;
}

uint32_t Drawer::PenColour(const TEntJwwAttr& a) const {
  uint32_t c = at_.GetAttrLayerState(LayerNo(a)) == 2 ? at_.GetGrayColor() : at_.GetAttrColcol(a.nPenColor);
  if (at_.GetAll1ColorState()) c = at_.GetAll1Color();
  return c;
}

// Under a pixel, texts and pictures draw nothing; outlines of pictures
// (display mode off), solids, lines, arcs, points and the parts of
// dimensions draw a dot each, where its first or last point falls. The
// pixel keeps the last of them in the order the list is drawn.
bool Drawer::OwnLastDot(const DefInfo& d, const ListView& l, Dot& dot) const {
  auto last = [&](int kind, const auto& used, auto&& drawn) {
    for (size_t i = used.size(); i-- > 0;)
      if (d.live.Live(kind, i) && !Hidden(used[i].att) && drawn(used[i])) return true;
    return false;
  };
  auto at = [&](const TEntJwwAttr& a, double x, double y) {
    dot = {PenColour(a), x, y};
    return true;
  };
  auto lineIn = [&](const TEntJwwLine& k) { return !AuxOffLine(k.att); };
  if (last(kJwwEntSunpo, l.sunpo, [&](const TEntJwwSunpo& e) {
        if (lineIn(e.Sen)) return at(e.Sen.att, e.Sen.start_x, e.Sen.start_y);
        if (e.bSxfMode == 0) return false;
        for (const TEntJwwTen* k : {&e.Te2, &e.Te1})
          if (!AuxOffColor(k->att)) return at(k->att, k->start_x, k->start_y);
        for (const TEntJwwLine* k : {&e.Ho2, &e.Ho1})
          if (lineIn(*k)) return at(k->att, k->start_x, k->start_y);
        return false;
      }))
    return true;
  if (last(kJwwEntTen, l.ten,
           [&](const TEntJwwTen& e) { return !AuxOffColor(e.att) && at(e.att, e.start_x, e.start_y); }))
    return true;
  if (last(kJwwEntEnko, l.enko, [&](const TEntJwwEnko& e) {
        if (AuxOffLine(e.att)) return false;
        const bool whole = e.bZenEnFlg != 0;
        const double t = whole ? 0 : disp_ ? e.radKaishiKaku : e.radKaishiKaku + e.radEnkoKaku;
        double x, y;
        ArcPoint(e.start_x, e.start_y, e.dHankei, e.dHenpeiRitsu, e.radKatamukiKaku, t, x, y);
        return at(e.att, x, y);
      }))
    return true;
  if (last(kJwwEntLine, l.line, [&](const TEntJwwLine& e) { return lineIn(e) && at(e.att, e.start_x, e.start_y); }))
    return true;
  if (last(kJwwEntSolid, l.solid, [&](const TEntJwwSolid& e) {
        const int sty = e.att.nPenStyle;
        if (AuxOffColor(e.att) || (sty > 100 && sty != 101 && sty != 105 && sty != 106 && sty != 111)) return false;
        double x = e.start_x, y = e.start_y;
        if (sty > 100) {
          const bool whole = std::fabs(e.DPoint3_y - 100) <= 1e-14 && (sty == 101 || sty == 111);
          const double t = whole ? 0 : sty == 111 ? e.DPoint2_y + e.DPoint3_x : e.DPoint2_y;
          ArcPoint(e.start_x, e.start_y, e.end_x, e.end_y, e.DPoint2_x, t, x, y);
        }
        at(e.att, x, y);
        if (e.att.nPenColor == kOwnColor) {
          dot.c = at_.GetAttrLayerState(LayerNo(e.att)) == 2 ? at_.GetGrayColor() : ColorToAlpha(e.Color);
          if (at_.GetAll1ColorState()) dot.c = at_.GetAll1Color();
        }
        return true;
      }))
    return true;
  return !disp_ && last(kJwwEntMoji, l.moji, [&](const TEntJwwMoji& e) {
    std::u16string name;
    double w, h, drx, dry, drr, dan;
    int32_t i1, i2, i3;
    if (AuxOffColor(e.att) || e.str.compare(0, 4, u"^@BM") != 0) return false;
    ParseImageMoji(e.str, name, w, h, drx, dry, drr, dan, i1, i2, i3);
    return !name.empty() && at(e.att, e.start_x, e.start_y);
  });
}

const Dot* Drawer::OwnLast(int32_t defno) {
  DefInfo& d = Def(defno);
  if (d.lastState == 0)
    d.lastState = OwnLastDot(d, DefListView(st_.EntBlockDef[static_cast<size_t>(defno)]), d.last) ? 2 : 1;
  return d.lastState == 2 ? &d.last : nullptr;
}

// The tree lists its nodes in the order they are drawn, every node after
// its parent: one pass from the end finds, for each node, the last one
// below it (or itself) that leaves a dot.
void Drawer::MakeLastNodes() {
  lastNodeMade_ = true;
  lastNode_.assign(tree_.size(), -1);
  for (size_t i = tree_.size(); i-- > 0;) {
    const TEntJwwBlockTree& n = tree_[i];
    int32_t& v = lastNode_[i];
    if (v < 0 && n.defno >= 0 && n.defno < defN_ && OwnLast(n.defno)) v = static_cast<int32_t>(i);
    if (n.parent >= 0 && static_cast<size_t>(n.parent) < i) {
      int32_t& p = lastNode_[static_cast<size_t>(n.parent)];
      p = std::max(p, v);
    }
  }
}

// What drawing node i and all it places leaves on the pixel they share:
// the last dot drawn, at the point where that entity falls.
void Drawer::NodeDot(size_t i) {
  // A view the primitives refuse draws no dots either.
  if (!viewOk_) return;
  if (!lastNodeMade_) MakeLastNodes();
  const int32_t j = lastNode_[i];
  if (j < 0) return;
  const TEntJwwBlockTree& n = tree_[static_cast<size_t>(j)];
  Dot dot = *OwnLast(n.defno);
  Place{n.x, n.y, n.r1, n.r2, n.r3, n.r4}.MapPoint(dot.x, dot.y);
  if (ViewCode(dot.x, dot.y) != 0) return;
  double sx, sy;
  g_.GLTransPt(dot.x, dot.y, sx, sy);
  g_.GPenSet(dot.c, 0, 1);
  g_.GTen(sx, sy);
}

uint64_t Drawer::Records(int32_t slots) const {
  uint64_t n = MainListView(st_, slots).no.size();
  for (const TEntJwwBlockDef& d : UsedPart(st_.EntBlockDef, st_.EntBlockDefN)) n += UsedPart(d.mNo, d.N).size();
  return n;
}

void Drawer::DrawAll(int32_t slots) {
  if (disp_) g_.GLSetDT();
  // All the drawing's work is metered where it is spent, its own list
  // first, and read before every entity and every node.
  TDrawBudget budget(g_, Records(slots));
  budget_ = &budget;
  struct Unset {
    TDrawBudget*& b;
    ~Unset() { b = nullptr; }
  } unset{budget_};
  cut.budget = budget.Budget();
  {
    const ListView main = MainListView(st_, slots);
    cut.ownAll = main.line.size() + main.enko.size() + main.ten.size() + main.moji.size() + main.sunpo.size() +
                 main.solid.size();
    LiveMask live;
    live.Build(main);
    DrawList(main, live, nullptr, false);
  }
  defN_ = static_cast<int32_t>(UsedCount(st_.EntBlockDef.size(), st_.EntBlockDefN));
  tree_ = UsedPart(st_.EntBlockTree, st_.EntBlockTreeN);
  viewOk_ = std::isfinite(gViewScale) && gViewScale > 0 && AllFinite(gViewMinX, gViewMinY, gViewMaxX, gViewMaxY);
  // Nodes whose placements draw nothing more: shown as one dot, or wholly
  // beyond the view (kSettled), or past the budget or the cap (kCut). Every node comes
  // after its parent.
  enum : uint8_t { kOpen, kSettled, kCut };
  std::vector<uint8_t> done(tree_.size(), kOpen);
  if (tree_.empty()) {
    cut.work = budget.Work();
    budget.Report(cut);
    return;
  }
  const double margin = PixelMargin();
  const uint64_t cap = gInsertCap;
  for (size_t i = 0; i < tree_.size(); ++i) {
    const TEntJwwBlockTree& n = tree_[i];
    const bool lf = n.att.nPenStyle & kOwnGroupScale;
    gCurGroupScale = GroupScale(n.att.nGLayer);
    const bool valid = n.defno >= 0 && n.defno < defN_;
    if (n.parent >= 0 && static_cast<size_t>(n.parent) < i && done[static_cast<size_t>(n.parent)] != kOpen) {
      done[i] = done[static_cast<size_t>(n.parent)];
      if (done[i] == kCut && valid) cut.wanted += Def(n.defno).entities;
      continue;
    }
    if (!valid) continue;
    budget.Walk(kNodeWork);
    const Place p{n.x, n.y, n.r1, n.r2, n.r3, n.r4};
    const Reach& full = FullReach(n.defno);
    if (!full.Unbounded()) {
      const Box wb = full.World(p);
      if (wb.bad) {
        // drawn as it is
      } else if (wb.Empty()) {
        done[i] = kSettled;
        continue;
      } else if (gInsertDots && viewOk_ && (wb.x1 - wb.x0) * gViewScale < 1 && (wb.y1 - wb.y0) * gViewScale < 1) {
        // Under a pixel: the dot its contents would leave.
        NodeDot(i);
        done[i] = kSettled;
        continue;
      } else if (gCulling && wb.Beyond(margin)) {
        done[i] = kSettled;
        continue;
      }
    }
    const DefInfo& d = Def(n.defno);
    if (gCulling && !d.own.Unbounded()) {
      const Box ob = d.own.World(p);
      if (!ob.bad && (ob.Empty() || ob.Beyond(margin))) continue;
    }
    // Past the budget or the cap the node and all it places are its one
    // dot.
    auto cutHere = [&](bool capped) {
      cut.work = budget.Work();
      cut.cut = true;
      cut.byCap = capped;
      cut.wanted = cut.drawn;
    };
    if (!cut.cut) {
      const bool capped = cut.drawn > 0 && cut.drawn + d.entities > cap;
      if (capped || budget.Over()) cutHere(capped);
    }
    if (cut.cut) {
      cut.wanted += d.entities;
      NodeDot(i);
      done[i] = kCut;
      continue;
    }
    const uint64_t left0 = cut.insideLeft;
    const TBlockTrans t{.sc = 1.0, .bx = n.x, .by = n.y, .b1 = n.r1, .b2 = n.r2, .b3 = n.r3, .b4 = n.r4};
    DrawList(DefListView(st_.EntBlockDef[static_cast<size_t>(n.defno)]), d.live, &t, lf);
    // The budget ran out inside this node: what it left out is not drawn,
    // and the rest of the tree is dots.
    const uint64_t leftHere = cut.insideLeft - left0;
    cut.drawn += d.entities - std::min<uint64_t>(leftHere, d.entities);
    if (leftHere > 0) {
      cutHere(false);
      cut.wanted += std::min<uint64_t>(leftHere, d.entities);
    }
  }
  if (!cut.cut) cut.wanted = cut.drawn;
  // Up to the cut: what the dots of the rest cost is bounded by the tree.
  if (!cut.cut) cut.work = budget.Work();
  budget.Report(cut);
}

// Decoded images are kept for one drawing only.
struct ImageCaching {
  TGraph2& g;
  explicit ImageCaching(TGraph2& r) : g(r) { g.SetImageCaching(true); }
  ~ImageCaching() { g.SetImageCaching(false); }
};

}  // namespace

void SetJwwDrawCulling(bool on) { gCulling = on; }
void SetJwwDrawInsertDots(bool on) { gInsertDots = on; }
void SetJwwDrawInsertCap(uint64_t cap) { gInsertCap = cap ? cap : kJwwDrawInsertCap; }

TJwwDrawCut GLDrawALL(TGraph2& g, const TJwwData& m) {
  if (!gJwAttr) return {};
  TJwwDrawCut cut;
  g.C->RunDrawing([&] {
    ImageCaching cache(g);
    Drawer d(g, m, m.EntLgrp);
    d.DrawAll(m.Enthd.n1);
    cut = d.cut;
  });
  return cut;
}

TJwwDrawCut GLDrawALL(TGraph2& g, const TJwsData& m) {
  if (!gJwAttr) return {};
  TJwwDrawCut cut;
  g.C->RunDrawing([&] {
    {
      ImageCaching cache(g);
      Drawer d(g, m, m.EntLgrp);
      d.DrawAll(m.Enthd.n1);
      cut = d.cut;
    }
    if (gJwAttr->GetDispKijun() == 1) {
      g.GPenSet(0xFFFF0000u, 0, 2);
      g.GLEllipse(m.Enthd.BasePoint_x, m.Enthd.BasePoint_y, 5 / gViewScale, 1.0, 0);
    }
  });
  return cut;
}

}  // namespace qm
