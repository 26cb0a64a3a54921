// Dimension builders of the JWW and JWS models. All five forms end in one
// filler over any list; the others only compute the text's points or the
// extension lines first.
#include <cmath>

#include "core/Func_2.h"
#include "core/JwwBuild.h"

using namespace qm::jwwbuild;

namespace {

// Each public adder packs its arguments into a Dim and hands it by value to BuildSunpo, or first
// to BuildSunpoBase when the text is given by a base point. BuildSunpo normalises codes and sizes,
// then fills one record inside Append: the dimension line, its text, two extension lines and four
// point markers. The AddEnt and AddBlk forms differ in their target, the drawing's own list or
// that of definition bdn, and share their parameter lists and setup through macros. The computed
// form needs its measured points set before its extension lines.
struct LinePart {
  int32_t ex = 0, co = 0, tp = 0, wd = 0, fl = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// An ex of 0 switches the part off. For e1 and e2, x and y stay 0 because their markers are placed
// at the ends of the dimension line.
struct PointPart {
  int32_t ex = 0, co = 0, tp = 0, wd = 0, fl = 0;
  double x = 0, y = 0, pb = 0;
};

// QM_DIM_INIT fills this by position, so reordering or inserting a field means changing that macro
// too. The two strings are held by reference and must outlive the Dim; the text is copied only
// when the record is filled.
struct Dim {
  int32_t cn, lg, ly, co, tp, wd, fl;
  double px1, py1, px2, py2;
  int32_t co2, tp2, wd2, fl2, ms;
  double px3 = 0, py3 = 0, px4 = 0, py4 = 0;  // text start and end
  double pw, ph, pd, pa;
  const std::u16string& pf;
  const std::u16string& ps;
  LinePart h1, h2;
  PointPart e1, e2, k1, k2;
};

// A marker that is switched off keeps the dimension's attribute with pen style 0 and leaves its
// other fields at their defaults. Otherwise colour, width and flags come from the part, while
// layer and group still come from the dimension.
TEntJwwTen Marker(const TEntJwwAttr& dimAtt, const PointPart& p, double x, double y, double rot, bool measured) {
  TEntJwwTen t;
  t.att = dimAtt;
  t.att.nPenStyle = 0;
  if (p.ex == 0) return t;
  t.att.nPenColor = static_cast<uint16_t>(static_cast<uint32_t>(p.co) & 0xFFFF);
  CheckPenColor(t.att.nPenColor);
  // In a PointPart tp is the point code, not a pen style, so the style is derived from it: code 0
  // gives 1, and any other code, such as -7 or 3, gives 100.
  t.att.nPenStyle = p.tp != 0 ? 100 : 1;
  t.att.nPenWidth = static_cast<uint16_t>(static_cast<uint32_t>(p.wd) & 0xFFFF);
  t.att.sFlg = static_cast<uint16_t>(0x0040 | Flags(p.fl, kPointFlags));
  t.start_x = x;
  t.start_y = y;
  // The conditional applies to the whole "or": measured points get 1 whatever their flags,
  // line-end markers only with flag bit 8. PointCode has already cleared the code for that bit.
  t.bKariten = measured || (p.fl & 8) ? 1 : 0;
  // Negative codes wrap into the unsigned field, so -7 is stored as 4294967289.
  t.nCode = static_cast<uint32_t>(p.tp);
  t.radKaitenKaku = rot;
  t.dBairitsu = p.pb;
  return t;
}

// A line that is switched off still yields a record, with the dimension's unchanged attribute; its
// coordinates are zero because BuildSunpo cleared them beforehand.
TEntJwwLine Extension(const TEntJwwAttr& dimAtt, const LinePart& h) {
  TEntJwwLine l;
  l.att = dimAtt;
  if (h.ex != 0) {
    l.att.nPenColor = static_cast<uint16_t>(static_cast<uint32_t>(h.co) & 0xFFFF);
    l.att.nPenStyle = static_cast<uint8_t>(static_cast<uint32_t>(h.tp) & 0xFF);
    CheckPenColorStyle(l.att.nPenColor, l.att.nPenStyle);
    l.att.nPenWidth = static_cast<uint16_t>(static_cast<uint32_t>(h.wd) & 0xFFFF);
    // 0x2000 is set whatever fl holds; fl = 1 gives 0x2020.
    l.att.sFlg = static_cast<uint16_t>(0x2000 | Flags(h.fl, kLineFlags));
  }
  l.start_x = h.x1;
  l.start_y = h.y1;
  l.end_x = h.x2;
  l.end_y = h.y2;
  return l;
}

// The full form, with the text's two points given.
bool BuildSunpo(Target t, const std::vector<TEntJwwMojiType>& moj, Dim d) {
  d.lg = LayerOr0(d.lg);
  d.ly = LayerOr0(d.ly);
  // The base point number is later stored as the text's pen style, so it is brought into 1..9
  // before PackAttr sees it.
  if (d.tp2 < 1 || d.tp2 > 9) d.tp2 = 1;
  // With ms = 10003 the third text type replaces sizes and colour and ms stays; with ms = 20015
  // the given sizes stay and ms becomes 20000. This must come before the fill, which copies these
  // values into the text.
  ApplyTextType(moj, d.ms, d.pw, d.ph, d.pd, d.co2);
  // Clears whatever coordinates the caller passed or ComputeExtension worked out for a line that
  // is switched off.
  for (LinePart* h : {&d.h1, &d.h2})
    if (h->ex == 0) h->x1 = h->y1 = h->x2 = h->y2 = 0;
  // Codes -7 to 11 pass at the line ends; 12 becomes 0, as does any code with flag bit 8.
  d.e1.tp = PointCode(d.e1.tp, d.e1.fl, -7, 11);
  d.e2.tp = PointCode(d.e2.tp, d.e2.fl, -7, 11);
  // Measured points take the plain marker codes only.
  d.k1.tp = PointCode(d.k1.tp, d.k1.fl, -7, 0);
  d.k2.tp = PointCode(d.k2.tp, d.k2.fl, -7, 0);
  // A scale left at 0 becomes 1, as does any other below 1e-10, negative ones included.
  for (PointPart* p : {&d.e1, &d.e2, &d.k1, &d.k2}) p->pb = PointScale(p->pb);

  // The lambda captures d by reference, which holds because Append calls it before returning. If
  // copying a string throws there, Append returns false with the counts unchanged.
  return Append(t, t.L.Sunpo, t.L.SunpoN, kJwwEntSunpo, [&](TEntJwwSunpo& e) {
    TEntJwwAttr att = PackAttr(d.cn, d.lg, d.ly, d.co, d.tp, d.wd, PenCheck::ColorStyle);
    // This fixed flag replaces anything derived from d.fl, which reaches only the dimension line
    // below. Extension and Marker start from this attribute.
    att.sFlg = 0x2000;
    e.att = att;
    // Any nonzero ex turns the mode on. Forms 1 and 2 leave all six parts at their defaults, so
    // they store 0.
    e.bSxfMode = (d.h1.ex | d.h2.ex | d.e1.ex | d.e2.ex | d.k1.ex | d.k2.ex) != 0 ? 1 : 0;

    e.Sen.att = att;
    e.Sen.att.sFlg = static_cast<uint16_t>(0x2000 | Flags(d.fl, kLineFlags));
    e.Sen.start_x = d.px1;
    e.Sen.start_y = d.py1;
    e.Sen.end_x = d.px2;
    e.Sen.end_y = d.py2;

    TEntJwwMoji& m = e.Moji;
    m.att = PackAttr(d.cn, d.lg, d.ly, d.co2, d.tp2, d.wd2, PenCheck::ColorStyle);
    // Bits 1 and 2 of fl2 are dropped, and 0x4010, the flag bit 2 would select, is set regardless.
    // For example, fl2 = 6 leaves bit 4 and gives 0x4030.
    m.att.sFlg = static_cast<uint16_t>(0x4010 | Flags(d.fl2 & ~3, kTextFlags));
    m.start_x = d.px3;
    m.start_y = d.py3;
    m.end_x = d.px4;
    m.end_y = d.py4;
    m.nMojiShu = static_cast<uint32_t>(d.ms);
    m.dSizeX = d.pw;
    m.dSizeY = d.ph;
    m.dKankaku = d.pd;
    m.degKakudo = d.pa;
    m.strFontName = d.pf;
    m.str = d.ps;

    e.Ho1 = Extension(att, d.h1);
    e.Ho2 = Extension(att, d.h2);

    // Outward (1) markers point away from the line at their end.
    const double toStart = qm::GetAngle(d.px1 - d.px2, d.py1 - d.py2);
    // For a line from (0, 0) to (10, 0), toStart points along -x and toEnd along +x.
    const double toEnd = qm::GetAngle(d.px2 - d.px1, d.py2 - d.py1);
    // With ex = 1 the first marker takes toStart and the second toEnd; any other nonzero ex swaps
    // the directions, so both point inward along the line.
    e.Te1 = Marker(att, d.e1, d.px1, d.py1, d.e1.ex == 1 ? toStart : toEnd, false);
    e.Te2 = Marker(att, d.e2, d.px2, d.py2, d.e2.ex == 1 ? toEnd : toStart, false);
    // Measured points use their own coordinates and no rotation.
    e.Kt1 = Marker(att, d.k1, d.k1.x, d.k1.y, 0, true);
    e.Kt2 = Marker(att, d.k2, d.k2.x, d.k2.y, 0, true);
  });
}

// Text placed by base point tp2 at (px, py).
bool BuildSunpoBase(Target t, const std::vector<TEntJwwMojiType>& moj, Dim d, double px, double py) {
  // Works on copies, normalised by the same rules BuildSunpo applies, because the text's extent
  // depends on the final sizes. The originals in d go on unchanged and BuildSunpo reaches the same
  // values from them.
  int32_t tp2 = d.tp2 < 1 || d.tp2 > 9 ? 1 : d.tp2;
  int32_t ms = d.ms, co2 = d.co2;
  double pw = d.pw, ph = d.ph, pd = d.pd;
  ApplyTextType(moj, ms, pw, ph, pd, co2);
  // Passing the raw sizes here would let the end point disagree with the size stored in the record
  // whenever a text type replaces it. Bit 4 of fl2 selects vertical text.
  TextPoints(tp2, (d.fl2 & 4) != 0, px, py, pw, ph, pd, d.pa, d.ps, d.px3, d.py3, d.px4, d.py4);
  return BuildSunpo(t, moj, d);
}

// Extension line from a measured point toward (x, y), starting d1 from the
// point and ending d2 beyond (x, y).
void ComputeExtension(LinePart& h, double mx, double my, double x, double y, double d1, double d2) {
  // From measured point (0, 0) toward (0, 10) with d1 = 2 and d2 = 3, the length is 10 and the
  // line runs from (0, 2) to (0, 13). A negative d1 starts behind the point and a negative d2
  // stops short of (x, y). If both points coincide, the direction is whatever GetAngle gives for a
  // zero vector.
  const double a = qm::GetAngle(x - mx, y - my);
  const double len = qm::Distance2P(mx, my, x, y);
  const double c = std::cos(a), s = std::sin(a);
  h.x1 = mx + c * d1;
  h.y1 = my + s * d1;
  h.x2 = mx + c * (len + d2);
  h.y2 = my + s * (len + d2);
}

}  // namespace

// The parameter names are part of the contract: QM_DIM_INIT and the setter macros pick them up by
// name in the method body.
#define QM_DIM_HEAD                                                                                          \
  int32_t cn, int32_t lg, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t fl, double px1, double py1, \
      double px2, double py2, int32_t co2, int32_t tp2, int32_t wd2, int32_t fl2, int32_t ms
// Groups 3 and 4 are the extension lines with their end points, 5 and 6 the line-end markers, 7
// and 8 the measured points. Only the last two marker groups carry coordinates.
#define QM_DIM_PARTS                                                                                           \
  int32_t ex3, int32_t co3, int32_t tp3, int32_t wd3, int32_t fl3, double px5, double py5, double px6,         \
      double py6, int32_t ex4, int32_t co4, int32_t tp4, int32_t wd4, int32_t fl4, double px7, double py7,     \
      double px8, double py8, int32_t ex5, int32_t co5, int32_t tp5, int32_t wd5, int32_t fl5, double pb5,     \
      int32_t ex6, int32_t co6, int32_t tp6, int32_t wd6, int32_t fl6, double pb6, int32_t ex7, int32_t co7,   \
      int32_t tp7, int32_t wd7, int32_t fl7, double px9, double py9, double pb7, int32_t ex8, int32_t co8,     \
      int32_t tp8, int32_t wd8, int32_t fl8, double px10, double py10, double pb8
// The marker groups of QM_DIM_PARTS alone, for the form that computes its extension lines and so
// takes no end points for them.
#define QM_DIM_MARKS                                                                                          \
  int32_t ex5, int32_t co5, int32_t tp5, int32_t wd5, int32_t fl5, double pb5, int32_t ex6, int32_t co6,      \
      int32_t tp6, int32_t wd6, int32_t fl6, double pb6, int32_t ex7, int32_t co7, int32_t tp7, int32_t wd7,  \
      int32_t fl7, double px9, double py9, double pb7, int32_t ex8, int32_t co8, int32_t tp8, int32_t wd8,    \
      int32_t fl8, double px10, double py10, double pb8
// Declares the local d, with zeros for the text points and default parts, all switched off. It
// also expects pf and ps in scope, and supplies its own semicolon.
#define QM_DIM_INIT(PW, PH, PD, PA) \
  Dim d{cn, lg, ly, co, tp, wd, fl, px1, py1, px2, py2, co2, tp2, wd2, fl2, ms, 0, 0, 0, 0, PW, PH, PD, PA, pf, ps, {}, {}, {}, {}, {}, {}};
#define QM_DIM_SET_MARKS                                      \
  d.e1 = PointPart{ex5, co5, tp5, wd5, fl5, 0, 0, pb5};       \
  d.e2 = PointPart{ex6, co6, tp6, wd6, fl6, 0, 0, pb6};       \
  d.k1 = PointPart{ex7, co7, tp7, wd7, fl7, px9, py9, pb7};   \
  d.k2 = PointPart{ex8, co8, tp8, wd8, fl8, px10, py10, pb8};
#define QM_DIM_SET_PARTS                                        \
  d.h1 = LinePart{ex3, co3, tp3, wd3, fl3, px5, py5, px6, py6}; \
  d.h2 = LinePart{ex4, co4, tp4, wd4, fl4, px7, py7, px8, py8}; \
  QM_DIM_SET_MARKS
#define QM_DIM_MAIN Target{ListRef(BuildLinks().n1), kMainStep}
// Leaves the calling method with false on a bad index, and otherwise declares t. The index is
// checked against both the count and the real array length, since either may be the smaller.
#define QM_DIM_DEF                                                                                    \
  if (bdn < 0 || bdn >= EntBlockDefN || static_cast<size_t>(bdn) >= EntBlockDef.size()) return false; \
  Target t{EntBlockDef[static_cast<size_t>(bdn)].List(), kDefStep};

namespace {

// The forms of overload 5 before they reach the base-point form.
void SetComputedParts(Dim& d, double d1, double d2, int32_t ex3, int32_t co3, int32_t tp3, int32_t wd3, int32_t fl3,
                      int32_t ex4, int32_t co4, int32_t tp4, int32_t wd4, int32_t fl4) {
  d.h1 = LinePart{ex3, co3, tp3, wd3, fl3, 0, 0, 0, 0};
  d.h2 = LinePart{ex4, co4, tp4, wd4, fl4, 0, 0, 0, 0};
  // Reads k1 and k2, so QM_DIM_SET_MARKS has to run first; otherwise both lines would start from
  // (0, 0). Each line runs toward its own end of the dimension line.
  ComputeExtension(d.h1, d.k1.x, d.k1.y, d.px1, d.py1, d1, d2);
  ComputeExtension(d.h2, d.k2.x, d.k2.y, d.px2, d.py2, d1, d2);
}

}  // namespace

// 1: text by its two points.
bool TJwwEntStore::AddEntSunpo(QM_DIM_HEAD, double px3, double py3, double px4, double py4, double pw, double ph,
                               double pd, double pa, const std::u16string& pf, const std::u16string& ps) {
  // The given text points are stored as they are, even when a text type replaces the sizes.
  QM_DIM_INIT(pw, ph, pd, pa)
  d.px3 = px3, d.py3 = py3, d.px4 = px4, d.py4 = py4;
  return BuildSunpo(QM_DIM_MAIN, BuildLinks().moj, d);
}
bool TJwwEntStore::AddBlkSunpo(int32_t bdn, QM_DIM_HEAD, double px3, double py3, double px4, double py4, double pw,
                               double ph, double pd, double pa, const std::u16string& pf, const std::u16string& ps) {
  QM_DIM_DEF
  QM_DIM_INIT(pw, ph, pd, pa)
  d.px3 = px3, d.py3 = py3, d.px4 = px4, d.py4 = py4;
  return BuildSunpo(t, BuildLinks().moj, d);
}

// 2: text by base point.
bool TJwwEntStore::AddEntSunpo(QM_DIM_HEAD, double px, double py, double pw, double ph, double pd, double pa,
                               const std::u16string& pf, const std::u16string& ps) {
  // The text points stay 0 until BuildSunpoBase computes them.
  QM_DIM_INIT(pw, ph, pd, pa)
  return BuildSunpoBase(QM_DIM_MAIN, BuildLinks().moj, d, px, py);
}
bool TJwwEntStore::AddBlkSunpo(int32_t bdn, QM_DIM_HEAD, double px, double py, double pw, double ph, double pd,
                               double pa, const std::u16string& pf, const std::u16string& ps) {
  QM_DIM_DEF
  QM_DIM_INIT(pw, ph, pd, pa)
  return BuildSunpoBase(t, BuildLinks().moj, d, px, py);
}

// 3: two points, with the SXF parts.
bool TJwwEntStore::AddEntSunpo(QM_DIM_HEAD, double px3, double py3, double px4, double py4, double pw, double ph,
                               double pd, double pa, const std::u16string& pf, const std::u16string& ps,
                               QM_DIM_PARTS) {
  QM_DIM_INIT(pw, ph, pd, pa)
  d.px3 = px3, d.py3 = py3, d.px4 = px4, d.py4 = py4;
  QM_DIM_SET_PARTS
  return BuildSunpo(QM_DIM_MAIN, BuildLinks().moj, d);
}
bool TJwwEntStore::AddBlkSunpo(int32_t bdn, QM_DIM_HEAD, double px3, double py3, double px4, double py4, double pw,
                               double ph, double pd, double pa, const std::u16string& pf, const std::u16string& ps,
                               QM_DIM_PARTS) {
  QM_DIM_DEF
  QM_DIM_INIT(pw, ph, pd, pa)
  d.px3 = px3, d.py3 = py3, d.px4 = px4, d.py4 = py4;
  QM_DIM_SET_PARTS
  return BuildSunpo(t, BuildLinks().moj, d);
}

// 4: base point, with the SXF parts.
bool TJwwEntStore::AddEntSunpo(QM_DIM_HEAD, double px, double py, double pw, double ph, double pd, double pa,
                               const std::u16string& pf, const std::u16string& ps, QM_DIM_PARTS) {
  QM_DIM_INIT(pw, ph, pd, pa)
  QM_DIM_SET_PARTS
  return BuildSunpoBase(QM_DIM_MAIN, BuildLinks().moj, d, px, py);
}
bool TJwwEntStore::AddBlkSunpo(int32_t bdn, QM_DIM_HEAD, double px, double py, double pw, double ph, double pd,
                               double pa, const std::u16string& pf, const std::u16string& ps, QM_DIM_PARTS) {
  QM_DIM_DEF
  QM_DIM_INIT(pw, ph, pd, pa)
  QM_DIM_SET_PARTS
  return BuildSunpoBase(t, BuildLinks().moj, d, px, py);
}

// 5: base point, extension lines computed from the measured points.
bool TJwwEntStore::AddEntSunpo(QM_DIM_HEAD, double px, double py, double pw, double ph, double pd, double pa,
                               const std::u16string& pf, const std::u16string& ps, double d1, double d2, int32_t ex3,
                               int32_t co3, int32_t tp3, int32_t wd3, int32_t fl3, int32_t ex4, int32_t co4,
                               int32_t tp4, int32_t wd4, int32_t fl4, QM_DIM_MARKS) {
  QM_DIM_INIT(pw, ph, pd, pa)
  QM_DIM_SET_MARKS
  SetComputedParts(d, d1, d2, ex3, co3, tp3, wd3, fl3, ex4, co4, tp4, wd4, fl4);
  return BuildSunpoBase(QM_DIM_MAIN, BuildLinks().moj, d, px, py);
}
bool TJwwEntStore::AddBlkSunpo(int32_t bdn, QM_DIM_HEAD, double px, double py, double pw, double ph, double pd,
                               double pa, const std::u16string& pf, const std::u16string& ps, double d1, double d2,
                               int32_t ex3, int32_t co3, int32_t tp3, int32_t wd3, int32_t fl3, int32_t ex4,
                               int32_t co4, int32_t tp4, int32_t wd4, int32_t fl4, QM_DIM_MARKS) {
  // A bad index returns here, before any part is built.
  QM_DIM_DEF
  QM_DIM_INIT(pw, ph, pd, pa)
  QM_DIM_SET_MARKS
  SetComputedParts(d, d1, d2, ex3, co3, tp3, wd3, fl3, ex4, co4, tp4, wd4, fl4);
  return BuildSunpoBase(t, BuildLinks().moj, d, px, py);
}
