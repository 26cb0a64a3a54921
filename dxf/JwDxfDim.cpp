// Recognition of dimension groups: a dimension line (or a dimension entity)
// and a text, with continuations, extension lines and arrow marks found by
// where they touch the dimension's ends.
#include "dxf/JwDxfDim.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

#include "core/Func_2.h"

namespace jwdim {
namespace {

constexpr double kPi = std::numbers::pi;
// A quarter and three quarters of a half turn, each moved outward by 1e-10.
constexpr double kPerpLo = 0.7853981632974483;
constexpr double kPerpHi = 2.356194490292345;

struct Slot {
  int32_t kind = 0;
  int32_t no = 0;
};

Slot SlotOf(const TJwDxfList& L, int32_t j) {
  if (j < 0 || static_cast<size_t>(j) >= L.no.size()) return {};
  const TEntJwwNo& s = L.no[static_cast<size_t>(j)];
  return {s.EntType, s.EntNo};
}

template <class T>
const T* Rec(std::span<const T> s, const Slot& sl) {
  return TJwDxfList::At(s, sl.no);
}

// Direction of a line within a half turn.
double HalfDir(double sx, double sy, double ex, double ey) {
  double a = GetAngle(ex - sx, ey - sy);
  if (a >= kPi) a -= kPi;
  return a;
}
double HalfDir(const TEntJwwLine& l) { return HalfDir(l.start_x, l.start_y, l.end_x, l.end_y); }

bool Same(double x1, double y1, double x2, double y2) { return SamePointE12(x1, y1, x2, y2); }

bool Excluded(int32_t j, std::initializer_list<int32_t> skip) {
  for (int32_t s : skip)
    if (s >= 0 && s == j) return true;
  return false;
}

// Slot and arrow fields of a record to their "nothing found" values; all
// coordinates too, so a field the group does not give holds no earlier value.
template <class R>
void ResetArrows(R& r) {
  r.ida1 = r.ida2 = r.ida3 = r.ida4 = r.idm = -1;
  r.ar = 1.0;
  r.ar1c = 0;
  r.ar1d = 1;
  r.ar2c = 0;
  r.ar2d = 1;
}

void Reset(TGroupAttrDimDia& r) {
  r = TGroupAttrDimDia{};
  r.idl = r.ide1 = r.ide2 = -1;
  ResetArrows(r);
}
void Reset(TGroupAttrDimCrv& r) {
  r = TGroupAttrDimCrv{};
  r.idc = r.ide1 = r.ide2 = r.idh1 = r.idh2 = -1;
  ResetArrows(r);
}
void Reset(TGroupAttrDimLin& r) {
  r = TGroupAttrDimLin{};
  r.idl = r.ide1 = r.ide2 = r.idh1 = r.idh2 = -1;
  ResetArrows(r);
}

// One end of the dimension: its point and the record fields of its marks.
struct End {
  double x, y;
  int32_t& main;   // ida1 or ida3
  int32_t& extra;  // ida2 or ida4
  int32_t& kind;   // ar1c or ar2c
};

void MarkMain(End& e, int32_t kind, int32_t j) {
  e.kind = kind;
  e.main = j;
}
void MarkFree(End& e, int32_t kind, int32_t j) {
  e.kind = kind;
  (e.main == -1 ? e.main : e.extra) = j;
}

bool WholeCircle(const TEntJwwEnko& a) {
  return a.bZenEnFlg != 0 || SameValueE12(a.radEnkoKaku, 0.0) || SameValueE12(a.radEnkoKaku, 6.283185307179586);
}

// An arrow mark at one end; texts and dimension entities never are one.
void ArrowAt(const TJwDxfList& L, const Slot& s, int32_t j, End& e) {
  switch (s.kind) {
    case kJwwEntLine:
      if (auto* l = Rec(L.line, s))
        if (Same(l->start_x, l->start_y, e.x, e.y) || Same(l->end_x, l->end_y, e.x, e.y)) MarkFree(e, 9, j);
      break;
    case kJwwEntEnko:
      if (auto* a = Rec(L.enko, s))
        if (Same(a->start_x, a->start_y, e.x, e.y) && WholeCircle(*a)) MarkMain(e, 4, j);
      break;
    case kJwwEntTen:
      if (auto* t = Rec(L.ten, s))
        if (Same(t->start_x, t->start_y, e.x, e.y)) {
          int32_t k = 7;
          if (t->bKariten != 0)
            k = 4;
          else if (t->att.nPenStyle == 100 && t->nCode > 1)
            k = static_cast<int32_t>(t->nCode);
          MarkMain(e, k, j);
        }
      break;
    case kJwwEntSolid:
      if (auto* o = Rec(L.solid, s)) {
        const bool atStart = Same(o->start_x, o->start_y, e.x, e.y);
        const bool atEnd = Same(o->end_x, o->end_y, e.x, e.y);
        auto onEnds = [&](double x, double y) {
          return Same(x, y, o->start_x, o->start_y) || Same(x, y, o->end_x, o->end_y);
        };
        if (o->att.nPenStyle >= 101) {
          if (atStart) MarkMain(e, 7, j);
        } else if (onEnds(o->DPoint2_x, o->DPoint2_y) && onEnds(o->DPoint3_x, o->DPoint3_y)) {
          if (atStart || atEnd) MarkFree(e, 9, j);
        } else if (atStart || atEnd || Same(o->DPoint2_x, o->DPoint2_y, e.x, e.y) ||
                   Same(o->DPoint3_x, o->DPoint3_y, e.x, e.y)) {
          MarkMain(e, 6, j);
        }
      }
      break;
    default:
      break;
  }
}

template <class R>
void Arrow(const TJwDxfList& L, const Slot& s, int32_t j, R& r, double x1, double y1, double x2, double y2) {
  End e1{x1, y1, r.ida1, r.ida2, r.ar1c};
  End e2{x2, y2, r.ida3, r.ida4, r.ar2c};
  ArrowAt(L, s, j, e1);
  ArrowAt(L, s, j, e2);
}

// The last pass of every test: each slot but the skipped ones goes to the
// arrow test at the record's two ends, unless takeLine claims it as a line.
template <class R, class TakeLine>
void MarkPass(const TJwDxfList& L, std::span<const int32_t> ids, std::initializer_list<int32_t> skip, R& r,
              double x1, double y1, double x2, double y2, TakeLine takeLine) {
  for (int32_t j : ids) {
    if (Excluded(j, skip)) continue;
    const Slot s = SlotOf(L, j);
    if (s.kind == kJwwEntLine) {
      auto* l = Rec(L.line, s);
      if (!l || takeLine(*l, j)) continue;
    }
    Arrow(L, s, j, r, x1, y1, x2, y2);
  }
}

bool Has(const std::u16string& s, char16_t c) { return s.find(c) != std::u16string::npos; }

enum class LineTest { kDia, kRad, kLin };

// Dimension line, continuations and text of the diameter, radius and linear
// tests; false when the group cannot be one (an SXF-mode dimension entity,
// no line, no text, or a text of another kind). ref gets the line's direction.
template <class R>
bool LineAndText(const TJwDxfList& L, std::span<const int32_t> ids, R& r, LineTest test) {
  double ref = 0;
  for (int32_t j : ids) {
    const Slot s = SlotOf(L, j);
    if (s.kind != kJwwEntSunpo) continue;
    auto* d = Rec(L.sunpo, s);
    if (!d) continue;
    if (d->bSxfMode != 0) return false;
    if (r.idl != -1) continue;
    r.x1 = d->Sen.start_x;
    r.y1 = d->Sen.start_y;
    r.x2 = d->Sen.end_x;
    r.y2 = d->Sen.end_y;
    r.idl = r.idm = j;
    r.mj = d->Moji;
    ref = HalfDir(d->Sen);
  }
  for (int32_t j : ids) {
    if (Excluded(j, {r.idl, r.idm})) continue;
    const Slot s = SlotOf(L, j);
    if (s.kind == kJwwEntLine) {
      auto* l = Rec(L.line, s);
      if (!l) continue;
      if (r.idl == -1) {
        r.x1 = l->start_x;
        r.y1 = l->start_y;
        r.x2 = l->end_x;
        r.y2 = l->end_y;
        r.idl = j;
        ref = HalfDir(*l);
      } else if (SameValueE12(HalfDir(*l), ref)) {
        if (Same(l->start_x, l->start_y, r.x1, r.y1)) {
          r.x3 = l->end_x, r.y3 = l->end_y, r.ide1 = j;
        } else if (Same(l->end_x, l->end_y, r.x1, r.y1)) {
          r.x3 = l->start_x, r.y3 = l->start_y, r.ide1 = j;
        } else if (Same(l->start_x, l->start_y, r.x2, r.y2)) {
          r.x4 = l->end_x, r.y4 = l->end_y, r.ide2 = j;
        } else if (Same(l->end_x, l->end_y, r.x2, r.y2)) {
          r.x4 = l->start_x, r.y4 = l->start_y, r.ide2 = j;
        }
      }
    } else if (s.kind == kJwwEntMoji && r.idm == -1) {
      if (auto* t = Rec(L.moji, s)) {
        r.mj = *t;
        r.idm = j;
      }
    }
  }
  if (r.idl == -1 || r.idm == -1) return false;
  const uint16_t f = r.mj.att.sFlg;
  const std::u16string& str = r.mj.str;
  switch (test) {
    case LineTest::kDia:
      if (!Has(str, u'\u03C6') && (f & 0x5710) != 0x4210) return false;
      break;
    case LineTest::kRad:
      if (!Has(str, u'R') && !Has(str, u'\uFF32') && (f & 0x5710) != 0x4110) return false;
      break;
    case LineTest::kLin:
      if ((f & 0x4710) != 0x4010) return false;
      break;
  }
  return true;
}

// Continuation ends the group does not give sit on the dimension line's ends.
template <class R>
void FillContinuations(R& r) {
  if (r.ide1 == -1) r.x3 = r.x1, r.y3 = r.y1;
  if (r.ide2 == -1) r.x4 = r.x2, r.y4 = r.y2;
}

bool DiaOrRad(const TJwDxfList& L, std::span<const int32_t> ids, TGroupAttrDimDia& dd, LineTest test) {
  Reset(dd);
  if (!LineAndText(L, ids, dd, test)) return false;
  if (test == LineTest::kRad && dd.ide1 >= 0 && dd.ide2 == -1) {
    // A single continuation always lies at end 2.
    ExchangeDouble(dd.x1, dd.x2);
    ExchangeDouble(dd.y1, dd.y2);
    ExchangeInt(dd.ide1, dd.ide2);
    ExchangeDouble(dd.x3, dd.x4);
    ExchangeDouble(dd.y3, dd.y4);
  }
  FillContinuations(dd);
  MarkPass(L, ids, {dd.idl, dd.ide1, dd.ide2, dd.idm}, dd, dd.x1, dd.y1, dd.x2, dd.y2,
           [](const TEntJwwLine&, int32_t) { return false; });
  return true;
}

}  // namespace

bool IsDimDia(const TJwDxfList& L, std::span<const int32_t> ids, TGroupAttrDimDia& dd) {
  return DiaOrRad(L, ids, dd, LineTest::kDia);
}

bool IsDimRad(const TJwDxfList& L, std::span<const int32_t> ids, TGroupAttrDimDia& dd) {
  return DiaOrRad(L, ids, dd, LineTest::kRad);
}

bool IsDimLin(const TJwDxfList& L, std::span<const int32_t> ids, TGroupAttrDimLin& dl) {
  Reset(dl);
  if (!LineAndText(L, ids, dl, LineTest::kLin)) return false;
  FillContinuations(dl);
  const double ref = HalfDir(dl.x1, dl.y1, dl.x2, dl.y2);
  // An extension line crosses the dimension line at an end, at least 45
  // degrees off its direction.
  auto extension = [&](const TEntJwwLine& l, double ex, double ey, double a) {
    double off = 0;
    return PointOnSegment(l.start_x, l.start_y, l.end_x, l.end_y, ex, ey, off) && SameValueE12(off, 0.0) &&
           a > kPerpLo && a < kPerpHi;
  };
  MarkPass(L, ids, {dl.idl, dl.ide1, dl.ide2, dl.idm}, dl, dl.x1, dl.y1, dl.x2, dl.y2,
           [&](const TEntJwwLine& l, int32_t j) {
             double a = HalfDir(l) - ref;
             if (a < 0) a += 2 * kPi;
             if (a >= kPi) a -= kPi;
             if (dl.idh1 == -1 && extension(l, dl.x1, dl.y1, a)) {
               dl.h1x1 = l.start_x, dl.h1y1 = l.start_y, dl.h1x2 = l.end_x, dl.h1y2 = l.end_y;
               dl.idh1 = j;
             } else if (dl.idh2 == -1 && extension(l, dl.x2, dl.y2, a)) {
               dl.h2x1 = l.start_x, dl.h2y1 = l.start_y, dl.h2x2 = l.end_x, dl.h2y2 = l.end_y;
               dl.idh2 = j;
             } else {
               return false;
             }
             return true;
           });
  // Without an extension line the dimension measures from its own end.
  if (dl.idh1 == -1) dl.h1x1 = dl.h1x2 = dl.x1, dl.h1y1 = dl.h1y2 = dl.y1;
  if (dl.idh2 == -1) dl.h2x1 = dl.h2x2 = dl.x2, dl.h2y1 = dl.h2y2 = dl.y2;
  return true;
}

bool IsDimCrv(const TJwDxfList& L, std::span<const int32_t> ids, TGroupAttrDimCrv& dc) {
  Reset(dc);
  for (int32_t j : ids) {
    const Slot s = SlotOf(L, j);
    if (s.kind == kJwwEntEnko) {
      auto* a = Rec(L.enko, s);
      if (!a || !SameValueE12(a->dHenpeiRitsu, 1.0)) continue;
      double st = NormDeg360((a->radKaishiKaku + a->radKatamukiKaku) * 180.0 / kPi);
      double en = NormDeg360(a->radEnkoKaku * 180.0 / kPi + st);
      if (a->radEnkoKaku < 0) ExchangeDouble(st, en);
      if (dc.idc == -1) {
        dc.x = a->start_x;
        dc.y = a->start_y;
        dc.r = a->dHankei;
        dc.sa = st;
        dc.ea = en;
        EllipsePoint(dc.x, dc.y, dc.r, 1.0, 0.0, dc.sa * kPi / 180.0, dc.x1, dc.y1);
        EllipsePoint(dc.x, dc.y, dc.r, 1.0, 0.0, dc.ea * kPi / 180.0, dc.x2, dc.y2);
        dc.idc = j;
        continue;
      }
      // The rest of the circle is no continuation.
      if (SameValueE12(en, dc.sa) && SameValueE12(st, dc.ea)) continue;
      if (SameValueE12(en, dc.sa)) dc.ae1 = st, dc.ide1 = j;
      if (SameValueE12(st, dc.ea)) dc.ae2 = en, dc.ide2 = j;
    } else if (s.kind == kJwwEntMoji && dc.idm == -1) {
      if (auto* t = Rec(L.moji, s)) {
        dc.mj = *t;
        dc.idm = j;
      }
    }
  }
  if (dc.idc == -1 || dc.idm == -1) return false;
  if (!Has(dc.mj.str, u'\uFF9F') && !Has(dc.mj.str, u'\u00B0') && (dc.mj.att.sFlg & 0x5710) != 0x4410) return false;
  MarkPass(L, ids, {dc.idc, dc.ide1, dc.ide2, dc.idm}, dc, dc.x1, dc.y1, dc.x2, dc.y2,
           [&](const TEntJwwLine& l, int32_t j) {
             const double sa = GetAngle(l.start_x - dc.x, l.start_y - dc.y) * 180.0 / kPi;
             const double ea = GetAngle(l.end_x - dc.x, l.end_y - dc.y) * 180.0 / kPi;
             // The end nearer the centre first.
             const bool startNear =
                 Distance2P(dc.x, dc.y, l.start_x, l.start_y) < Distance2P(dc.x, dc.y, l.end_x, l.end_y);
             auto take = [&](double& nx, double& ny, double& fx, double& fy) {
               nx = startNear ? l.start_x : l.end_x;
               ny = startNear ? l.start_y : l.end_y;
               fx = startNear ? l.end_x : l.start_x;
               fy = startNear ? l.end_y : l.start_y;
             };
             if (dc.idh1 == -1 && SameValueE12(sa, dc.sa) && SameValueE12(ea, dc.sa)) {
               take(dc.h1x1, dc.h1y1, dc.h1x2, dc.h1y2);
               dc.idh1 = j;
             } else if (dc.idh2 == -1 && SameValueE12(sa, dc.ea) && SameValueE12(ea, dc.ea)) {
               take(dc.h2x1, dc.h2y1, dc.h2x2, dc.h2y2);
               dc.idh2 = j;
             } else {
               return false;
             }
             return true;
           });
  // Without an extension line the angle is taken at the arc's own end.
  if (dc.idh1 == -1) dc.h1x1 = dc.h1x2 = dc.x1, dc.h1y1 = dc.h1y2 = dc.y1;
  if (dc.idh2 == -1) dc.h2x1 = dc.h2x2 = dc.x2, dc.h2y1 = dc.h2y2 = dc.y2;
  if (dc.ide1 == -1) dc.ae1 = dc.sa;
  if (dc.ide2 == -1) dc.ae2 = dc.ea;
  return true;
}

Kind Recognize(const TJwDxfList& L, std::span<const int32_t> ids, TGroupAttrDimDia& dd, TGroupAttrDimCrv& dc,
               TGroupAttrDimLin& dl) {
  if (IsDimDia(L, ids, dd)) return kDia;
  if (IsDimRad(L, ids, dd)) return kRad;
  if (IsDimCrv(L, ids, dc)) return kCrv;
  if (IsDimLin(L, ids, dl)) return kLin;
  return kNone;
}

}  // namespace jwdim
