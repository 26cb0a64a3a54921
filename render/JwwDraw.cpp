#include "render/JwwDraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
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

namespace qm {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kAuxColor = 9;
constexpr int kAuxStyle = 9;
constexpr int kOwnColor = 10;
constexpr uint8_t kOwnGroupScale = 0x40;
constexpr uint16_t kVertical = 0x20;

int LayerNo(const TEntJwwAttr& a) { return a.nGLayer * 16 + a.nLayer; }

// Entities wholly beyond one edge of the view draw nothing: they are left
// before their pen is chosen.
int ViewCode(double x, double y) { return ClipOutCode(x, y, gViewMinX, gViewMinY, gViewMaxX, gViewMaxY); }
bool PointBeyond(double x, double y, double m) {
  return x + m < gViewMinX || x - m > gViewMaxX || y + m < gViewMinY || y - m > gViewMaxY;
}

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
    for (int k = 1; k <= 6; ++k) kind[k].assign(static_cast<size_t>(l.Count(k)), 0);
    for (const TEntJwwNo& s : l.no)
      if (s.EntType >= 1 && s.EntType <= 6 && s.EntNo >= 0 && s.EntNo < l.Count(s.EntType))
        kind[s.EntType][static_cast<size_t>(s.EntNo)] = 1;
  }
  bool Live(int k, size_t i) const { return i < kind[k].size() && kind[k][i]; }
};

// A rectangle in drawing units.
struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void Add(double x, double y, double m = 0) {
    x0 = std::min(x0, x - m), y0 = std::min(y0, y - m);
    x1 = std::max(x1, x + m), y1 = std::max(y1, y + m);
  }
  bool Empty() const { return x0 > x1; }
};

struct DefInfo {
  bool built = false;
  LiveMask live;
  Box ext;
};

class Drawer {
 public:
  Drawer(TGraph2& g, const TJwwEntStore& st, const std::vector<TEntJwwLayerGroup>& lgrp)
      : g_(g), st_(st), lgrp_(lgrp), at_(*gJwAttr) {
    disp_ = at_.GetDisplayMode();
    aux_ = at_.GetDispHojo() != 0;
  }

  void DrawAll(int32_t slots);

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
  const DefInfo& Def(int32_t defno);
  bool NodeVisible(const DefInfo& d, const TEntJwwBlockTree& n) const;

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
  TJwImageSource src;
  static constexpr std::u16string_view kTemp = u"%temp%";
  const bool found = name.compare(0, kTemp.size(), kTemp) == 0
                         ? JwImageResolveBound(st_.BindImageFolder, name.substr(kTemp.size()), src)
                         : JwImageResolve(name, src);
  if (!found) return;
  if (shortForm && !t)
    g_.GLImage(x1, y1, x2, y2, 1, src);
  else
    g_.GLImage2(x1, y1, x2, y2, drx, dry, drr, ang, src);
}

void Drawer::Solid(const TEntJwwSolid& e, uint32_t dcol, const TBlockTrans* t) {
  const TEntJwwAttr& a = e.att;
  if (!t && a.nPenStyle <= 100 &&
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
  if (ViewCode(x1, y1) & ViewCode(x2, y2)) return;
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
                         std::fabs(e.dHankei) * std::max(1.0, std::fabs(e.dHenpeiRitsu)) + 50 / gViewScale))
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
  // A marker reaches 7.5 units of its scale, a dot its pen and point radius.
  const double reach = 10 * std::max(1.0, std::fabs(p.scale)) + a.nPenWidth * 0.01 +
                       at_.GetAttrColwid(a.nPenColor) + 2 * at_.GetAttrColten(a.nPenColor) + 50 / gViewScale;
  if (PointBeyond(p.x, p.y, reach)) return;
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

// A text wholly beyond the view draws nothing, and its layout is costly:
// skipped unless it may be a text expression, whose value can run past its
// stored end point. The margin covers a character box either side.
bool TextOffView(const std::u16string& str, double x1, double y1, double x2, double y2, double w, double h,
                 double sp) {
  if (str.find(u'%') != std::u16string::npos) return false;
  const double m = 2 * (std::fabs(w) + std::fabs(h) + std::fabs(sp)) + 50 / gViewScale;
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
  auto each = [&](int kind, const auto& used, auto&& fn) {
    for (size_t i = 0; i < used.size(); ++i)
      if (live.Live(kind, i) && !Hidden(used[i].att)) fn(used[i]);
  };
  each(kJwwEntMoji, l.moji, [&](const TEntJwwMoji& e) {
    if (!AuxOffColor(e.att)) Image(e, 0, t);
  });
  each(kJwwEntSolid, l.solid, [&](const TEntJwwSolid& e) {
    if (!AuxOffColor(e.att)) Solid(e, 0, t);
  });
  each(kJwwEntLine, l.line, [&](const TEntJwwLine& e) {
    if (!AuxOffLine(e.att)) Line(e, 0, t);
  });
  each(kJwwEntEnko, l.enko, [&](const TEntJwwEnko& e) {
    if (!AuxOffLine(e.att)) Enko(e, 0, t);
  });
  each(kJwwEntTen, l.ten, [&](const TEntJwwTen& e) {
    if (!AuxOffColor(e.att)) Ten(e, 0, t);
  });
  each(kJwwEntMoji, l.moji, [&](const TEntJwwMoji& e) {
    if (!AuxOffColor(e.att)) Moji(e, 0, t, lf);
  });
  each(kJwwEntSunpo, l.sunpo, [&](const TEntJwwSunpo& e) { Sunpo(e, !aux_, 0, t, lf); });
}

// Extents of a definition's own contents, generous where a shape's exact
// outline is costly (arcs, texts, images): only used to skip whole inserts.
void AddExtents(const ListView& l, const LiveMask& live, Box& b) {
  auto each = [&](int kind, const auto& used, auto&& fn) {
    for (size_t i = 0; i < used.size(); ++i)
      if (live.Live(kind, i)) fn(used[i]);
  };
  auto line = [&b](const TEntJwwLine& e) {
    b.Add(e.start_x, e.start_y);
    b.Add(e.end_x, e.end_y);
  };
  auto moji = [&b](const TEntJwwMoji& e) {
    double w, h, drx, dry, drr, dan;
    int32_t i1, i2, i3;
    std::u16string name;
    double m = std::fabs(e.dSizeX) + std::fabs(e.dSizeY) + std::fabs(e.dKankaku);
    if (IsImageMoji(e.str)) {
      ParseImageMoji(e.str, name, w, h, drx, dry, drr, dan, i1, i2, i3);
      m = std::fabs(w) + std::fabs(h);
    }
    b.Add(e.start_x, e.start_y, m);
    b.Add(e.end_x, e.end_y, m);
  };
  each(kJwwEntLine, l.line, line);
  each(kJwwEntEnko, l.enko, [&b](const TEntJwwEnko& e) {
    b.Add(e.start_x, e.start_y, std::fabs(e.dHankei) * std::max(1.0, std::fabs(e.dHenpeiRitsu)));
  });
  each(kJwwEntTen, l.ten, [&b](const TEntJwwTen& e) {
    b.Add(e.start_x, e.start_y, 8 * std::max(1.0, std::fabs(e.dBairitsu)));
  });
  each(kJwwEntMoji, l.moji, moji);
  each(kJwwEntSunpo, l.sunpo, [&](const TEntJwwSunpo& e) {
    line(e.Sen);
    line(e.Ho1);
    line(e.Ho2);
    moji(e.Moji);
    for (const TEntJwwTen* p : {&e.Te1, &e.Te2}) b.Add(p->start_x, p->start_y, 8 * std::max(1.0, std::fabs(p->dBairitsu)));
  });
  each(kJwwEntSolid, l.solid, [&b](const TEntJwwSolid& e) {
    if (e.att.nPenStyle > 100) {
      b.Add(e.start_x, e.start_y,
            std::max(std::fabs(e.end_x) * std::max(1.0, std::fabs(e.end_y)), std::fabs(e.DPoint3_y)));
    } else {
      b.Add(e.start_x, e.start_y);
      b.Add(e.end_x, e.end_y);
      b.Add(e.DPoint2_x, e.DPoint2_y);
      b.Add(e.DPoint3_x, e.DPoint3_y);
    }
  });
}

const DefInfo& Drawer::Def(int32_t defno) {
  if (defs_.empty()) defs_.resize(std::min(st_.EntBlockDef.size(), static_cast<size_t>(std::max(st_.EntBlockDefN, 0))));
  DefInfo& d = defs_[static_cast<size_t>(defno)];
  if (!d.built) {
    d.built = true;
    const ListView l = DefListView(st_.EntBlockDef[static_cast<size_t>(defno)]);
    d.live.Build(l);
    AddExtents(l, d.live, d.ext);
  }
  return d;
}

bool Drawer::NodeVisible(const DefInfo& d, const TEntJwwBlockTree& n) const {
  if (d.ext.Empty()) return false;
  const TBlockTrans t{1.0, n.x, n.y, n.r1, n.r2, n.r3, n.r4};
  Box s;
  for (double x : {d.ext.x0, d.ext.x1})
    for (double y : {d.ext.y0, d.ext.y1}) {
      double px, py;
      BlockTransPoint(x, y, t, px, py);
      s.Add(px, py);
    }
  // Markers and pens reach a few pixels beyond the geometry.
  const double m = 50 / gViewScale;
  return !(s.x1 < gViewMinX - m || s.x0 > gViewMaxX + m || s.y1 < gViewMinY - m || s.y0 > gViewMaxY + m);
}

void Drawer::DrawAll(int32_t slots) {
  if (disp_) g_.GLSetDT();
  {
    const ListView main = MainListView(st_, slots);
    LiveMask live;
    live.Build(main);
    DrawList(main, live, nullptr, false);
  }
  const int32_t defN = static_cast<int32_t>(std::min(st_.EntBlockDef.size(), static_cast<size_t>(std::max(st_.EntBlockDefN, 0))));
  for (const TEntJwwBlockTree& n : UsedPart(st_.EntBlockTree, st_.EntBlockTreeN)) {
    const bool lf = n.att.nPenStyle & kOwnGroupScale;
    gCurGroupScale = GroupScale(n.att.nGLayer);
    if (n.defno < 0 || n.defno >= defN) continue;
    const DefInfo& d = Def(n.defno);
    if (!NodeVisible(d, n)) continue;
    const TBlockTrans t{1.0, n.x, n.y, n.r1, n.r2, n.r3, n.r4};
    DrawList(DefListView(st_.EntBlockDef[static_cast<size_t>(n.defno)]), d.live, &t, lf);
  }
}

// Decoded images are kept for one drawing only.
struct ImageCaching {
  TGraph2& g;
  explicit ImageCaching(TGraph2& r) : g(r) { g.SetImageCaching(true); }
  ~ImageCaching() { g.SetImageCaching(false); }
};

}  // namespace

void GLDrawALL(TGraph2& g, const TJwwData& m) {
  if (!gJwAttr) return;
  ImageCaching cache(g);
  Drawer(g, m, m.EntLgrp).DrawAll(m.Enthd.n1);
}

void GLDrawALL(TGraph2& g, const TJwsData& m) {
  if (!gJwAttr) return;
  {
    ImageCaching cache(g);
    Drawer(g, m, m.EntLgrp).DrawAll(m.Enthd.n1);
  }
  if (gJwAttr->GetDispKijun() == 1) {
    g.GPenSet(0xFFFF0000u, 0, 2);
    g.GLEllipse(m.Enthd.BasePoint_x, m.Enthd.BasePoint_y, 5 / gViewScale, 1.0, 0);
  }
}

}  // namespace qm
