// Recognition of dimension groups over one entity list: which kind a group
// is, and what its work record says about it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "dxf/JwDxfDim.h"

namespace {

constexpr double kPi = std::numbers::pi;

// An entity list built by hand; every add returns the new slot.
struct ListMaker {
  // Each entry here pairs a kind with an index into that kind's own array below. The two
  // numberings differ: in a group of five lines and a text, the text is slot 5 but record 0 of
  // moji.
  std::vector<TEntJwwNo> no;
  std::vector<TEntJwwLine> line;
  std::vector<TEntJwwEnko> enko;
  std::vector<TEntJwwTen> ten;
  std::vector<TEntJwwMoji> moji;
  std::vector<TEntJwwSunpo> sunpo;
  std::vector<TEntJwwSolid> solid;

  // The returned number is the slot in the entry list, not the record's index. Slots are what the
  // expected strings name, so the order of the adding calls in a case fixes its numbers.
  template <class T>
  int32_t Put(std::vector<T>& v, int32_t kind, T r) {
    v.push_back(std::move(r));
    // The record has to be stored before this entry is made, because the index is taken from the
    // array's new size less one.
    no.push_back({kind, static_cast<int32_t>(v.size()) - 1});
    return static_cast<int32_t>(no.size()) - 1;
  }
  static TEntJwwLine L(double x1, double y1, double x2, double y2) {
    TEntJwwLine l;
    l.att.nPenStyle = 1;
    l.att.nPenColor = 1;
    l.start_x = x1, l.start_y = y1, l.end_x = x2, l.end_y = y2;
    return l;
  }
  // The flags matter as much as the words: some cases are recognized by sFlg alone. The default
  // baseline from (3,1) to (7,1) can stay the same throughout, since Describe prints no text
  // position.
  static TEntJwwMoji M(const std::u16string& s, uint16_t flg, double x1 = 3, double y1 = 1, double x2 = 7,
                       double y2 = 1) {
    TEntJwwMoji t;
    t.att.sFlg = flg;
    t.start_x = x1, t.start_y = y1, t.end_x = x2, t.end_y = y2;
    t.str = s;
    return t;
  }
  int32_t Line(double x1, double y1, double x2, double y2) { return Put(line, kJwwEntLine, L(x1, y1, x2, y2)); }
  int32_t Text(const std::u16string& s, uint16_t flg = 0) { return Put(moji, kJwwEntMoji, M(s, flg)); }
  // Angles in degrees.
  int32_t Arc(double cx, double cy, double r, double start, double sweep, double flat = 1.0, uint32_t whole = 0) {
    TEntJwwEnko a;
    a.start_x = cx, a.start_y = cy, a.dHankei = r;
    // The second angle is a sweep, not an end angle: start 30 with sweep 60 ends at 90, and a
    // negative sweep runs back from the start.
    a.radKaishiKaku = start * kPi / 180, a.radEnkoKaku = sweep * kPi / 180;
    a.dHenpeiRitsu = flat;
    a.bZenEnFlg = whole;
    return Put(enko, kJwwEntEnko, a);
  }
  // With the defaults a point at a line end is reported as mark kind 7. A nonzero temp gives kind
  // 4, and style 100 with code 3 gives kind 3.
  int32_t Point(double x, double y, uint32_t temp = 0, uint8_t style = 1, uint32_t code = 0) {
    TEntJwwTen t;
    t.start_x = x, t.start_y = y, t.bKariten = temp, t.nCode = code;
    t.att.nPenStyle = style;
    return Put(ten, kJwwEntTen, t);
  }
  // Corners are stored in the order start, end, DPoint2, DPoint3. With style 101 the cases use the
  // same fields for an arc solid, whose first pair is its centre.
  int32_t Solid(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                uint8_t style = 1) {
    TEntJwwSolid s;
    s.att.nPenStyle = style;
    s.start_x = x1, s.start_y = y1, s.end_x = x2, s.end_y = y2;
    s.DPoint2_x = x3, s.DPoint2_y = y3, s.DPoint3_x = x4, s.DPoint3_y = y4;
    return Put(solid, kJwwEntSolid, s);
  }
  // Line and text share one slot here, so a group recognized from this entity reports the same
  // number for both, as in "l0 m0".
  int32_t Dim(double x1, double y1, double x2, double y2, const std::u16string& s, uint16_t flg, uint16_t sxf = 0) {
    TEntJwwSunpo d;
    d.Sen = L(x1, y1, x2, y2);
    d.Moji = M(s, flg);
    d.bSxfMode = sxf;
    return Put(sunpo, kJwwEntSunpo, d);
  }

  // The arrays are copied, so later changes to the maker do not reach a list already handed out.
  TJwDxfList List() const {
    TJwDxfList l;
    l.no = no, l.line = line, l.enko = enko, l.ten = ten, l.moji = moji, l.sunpo = sunpo, l.solid = solid;
    return l;
  }
  // Counts the entry list rather than the record arrays, so entries pushed straight onto no are
  // included as well.
  std::vector<int32_t> All() const {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < static_cast<int32_t>(no.size()); ++i) v.push_back(i);
    return v;
  }
};

std::string N(double v) {
  // Rounding to nine decimals hides the noise of sine and cosine: the 6e-16 or so that 10*cos(90
  // degrees) gives becomes 0, and 8.66025403784 prints as 8.660254038.
  double r = std::round(v * 1e9) / 1e9;
  if (r == 0) r = 0;  // no "-0"
  char b[32];
  std::snprintf(b, sizeof b, "%.10g", r);
  return b;
}
std::string P(double x, double y) { return "(" + N(x) + "," + N(y) + ")"; }
std::string I(std::initializer_list<int32_t> v) {
  std::string s;
  for (int32_t x : v) s += (s.empty() ? "" : ",") + std::to_string(x);
  return s;
}

// What a test found, in a few words per record.
std::string Describe(jwdim::Kind k, const TGroupAttrDimDia& d, const TGroupAttrDimCrv& c, const TGroupAttrDimLin& l) {
  switch (k) {
    case jwdim::kDia:
    case jwdim::kRad:
      return std::string(k == jwdim::kDia ? "dia" : "rad") + " l" + I({d.idl}) + " m" + I({d.idm}) + " e" +
             I({d.ide1, d.ide2}) + " a" + I({d.ida1, d.ida2, d.ida3, d.ida4}) + " k" + I({d.ar1c, d.ar2c}) + " " +
             P(d.x1, d.y1) + P(d.x2, d.y2) + P(d.x3, d.y3) + P(d.x4, d.y4);
    case jwdim::kCrv:
      return "crv c" + I({c.idc}) + " m" + I({c.idm}) + " e" + I({c.ide1, c.ide2}) + " h" + I({c.idh1, c.idh2}) +
             " a" + I({c.ida1, c.ida2, c.ida3, c.ida4}) + " k" + I({c.ar1c, c.ar2c}) + " " + N(c.sa) + "-" +
             N(c.ea) + " " + P(c.x1, c.y1) + P(c.x2, c.y2) + " h1" + P(c.h1x1, c.h1y1) + P(c.h1x2, c.h1y2) +
             " h2" + P(c.h2x1, c.h2y1) + P(c.h2x2, c.h2y2);
    case jwdim::kLin:
      return "lin l" + I({l.idl}) + " m" + I({l.idm}) + " e" + I({l.ide1, l.ide2}) + " h" + I({l.idh1, l.idh2}) +
             " a" + I({l.ida1, l.ida2, l.ida3, l.ida4}) + " k" + I({l.ar1c, l.ar2c}) + " " + P(l.x1, l.y1) +
             P(l.x2, l.y2) + " h1" + P(l.h1x1, l.h1y1) + P(l.h1x2, l.h1y2) + " h2" + P(l.h2x1, l.h2y1) +
             P(l.h2x2, l.h2y2);
    default:
      return "none";
  }
}

// build fills an empty maker, and expect must match the text from Describe character for
// character, so a change to that format means changing these strings too.
struct Case {
  const char* name;
  std::function<void(ListMaker&)> build;
  std::string expect;
};

// The four values share 0x4010; diameter adds 0x200, radius 0x100 and angle 0x400.
constexpr uint16_t kLinFlag = 0x4010, kDiaFlag = 0x4210, kRadFlag = 0x4110, kAngFlag = 0x4410;

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // ---- diameter ----
      {"diameter by its sign",
       [](ListMaker& g) {
         g.Line(0, 0, 10, 0);
         g.Text(u"\u03C610");
       },
       "dia l0 m1 e-1,-1 a-1,-1,-1,-1 k0,0 (0,0)(10,0)(0,0)(10,0)"},
      {"diameter by the text's flags",
       [](ListMaker& g) {
         g.Line(0, 0, 10, 0);
         g.Text(u"10", kDiaFlag);
       },
       "dia l0 m1 e-1,-1 a-1,-1,-1,-1 k0,0 (0,0)(10,0)(0,0)(10,0)"},
      {"a diameter sign wins over an R",
       [](ListMaker& g) {
         g.Line(0, 0, 10, 0);
         g.Text(u"R\u03C610");
       },
       "dia l0 m1 e-1,-1 a-1,-1,-1,-1 k0,0 (0,0)(10,0)(0,0)(10,0)"},
      {"diameter with arrow lines at both ends and a continuation",
       [](ListMaker& g) {
         // Slot 1 becomes the continuation at end 2, so the fourth point moves out to (14,0) while
         // the third stays on end 1.
         g.Line(0, 0, 10, 0);
         g.Line(10, 0, 14, 0);  // continuation beyond end 2
         g.Line(0, 0, 1, 0.3);
         g.Line(0, 0, 1, -0.3);
         // This arrow line touches end 2 with its own end point, the others touch end 1 with their
         // start: either end of a line counts.
         g.Line(9, 0.3, 10, 0);
         g.Text(u"\u03C610");
       },
       "dia l0 m5 e-1,1 a2,3,4,-1 k9,9 (0,0)(10,0)(0,0)(14,0)"},
      {"three lines at one end keep the first and the third",
       [](ListMaker& g) {
         g.Line(0, 0, 10, 0);
         // Each end has room for two marks. The first line keeps its place and a later one takes
         // the second place anew, so slot 3 replaces slot 2.
         g.Line(0, 0, 1, 1);
         g.Line(0, 0, 1, 2);
         g.Line(0, 0, 1, 3);
         g.Text(u"\u03C6");
       },
       "dia l0 m4 e-1,-1 a1,3,-1,-1 k9,0 (0,0)(10,0)(0,0)(10,0)"},
      {"marks: whole circles of any flatness, temporary and coded points",
       [](ListMaker& g) {
         g.Line(0, 0, 10, 0);
         // The sweep is only 90 degrees, but the whole-circle flag makes this a circle mark of
         // kind 4.
         g.Arc(0, 0, 0.5, 0, 90, 0.5, 1);  // whole by its flag
         g.Point(10, 0, 0, 100, 3);        // code 3
         g.Text(u"\u03C6");
       },
       "dia l0 m3 e-1,-1 a1,-1,2,-1 k4,3 (0,0)(10,0)(0,0)(10,0)"},
      {"marks: an open arc is none, a temporary point is a circle, a plain point a dot",
       [](ListMaker& g) {
         g.Line(0, 0, 10, 0);
         // Without the flag this quarter arc is passed over, which leaves the first place at end 1
         // to the temporary point in slot 2.
         g.Arc(0, 0, 0.5, 0, 90);
         g.Point(0, 0, 1);
         g.Point(10, 0, 0, 100, 1);  // code 1 keeps the dot
         g.Text(u"\u03C6");
       },
       "dia l0 m4 e-1,-1 a2,-1,3,-1 k4,7 (0,0)(10,0)(0,0)(10,0)"},
      {"marks: solids as arc solids, lines and fills",
       [](ListMaker& g) {
         g.Line(0, 0, 10, 0);
         g.Solid(0, 0, 3, 0, 0, 0, 3, 0, 101);    // arc solid centred on end 1
         // Its corners coincide in pairs, so it has no area. It touches end 2 but takes no place
         // there, and slot 3 comes first.
         g.Solid(10, 0, 12, 5, 12, 5, 10, 0);     // a solid that is a line
         g.Solid(1, 1, 2, 2, 3, 3, 10, 0);        // a fill with its last corner on end 2
         g.Text(u"\u03C6");
       },
       "dia l0 m4 e-1,-1 a1,-1,3,-1 k7,6 (0,0)(10,0)(0,0)(10,0)"},
      // ---- radius ----
      {"radius by R",
       [](ListMaker& g) {
         g.Line(0, 0, 10, 0);
         g.Text(u"R5");
       },
       "rad l0 m1 e-1,-1 a-1,-1,-1,-1 k0,0 (0,0)(10,0)(0,0)(10,0)"},
      {"radius by a full-width R and by the flags",
       [](ListMaker& g) {
         g.Line(0, 0, 10, 0);
         // The escape ends after FF32, the full-width R; the 5 is a character of its own.
         g.Text(u"\uFF325");
       },
       "rad l0 m1 e-1,-1 a-1,-1,-1,-1 k0,0 (0,0)(10,0)(0,0)(10,0)"},
      {"radius by the flags",
       [](ListMaker& g) {
         g.Line(0, 0, 10, 0);
         g.Text(u"5", kRadFlag);
       },
       "rad l0 m1 e-1,-1 a-1,-1,-1,-1 k0,0 (0,0)(10,0)(0,0)(10,0)"},
      {"a single continuation at end 1 moves to end 2",
       [](ListMaker& g) {
         g.Line(0, 0, 10, 0);
         // The ends are swapped as a whole: (10,0) becomes end 1, the continuation is reported as
         // ide2 with its far point (-3,0), and the arrow in slot 2 goes along into the third
         // place.
         g.Line(0, 0, -3, 0);
         g.Line(0, 0, 1, 1);  // arrow at the old end 1
         g.Text(u"R5");
       },
       "rad l0 m3 e-1,1 a-1,-1,2,-1 k0,9 (10,0)(0,0)(10,0)(-3,0)"},
      {"continuations at both ends stay as found",
       [](ListMaker& g) {
         g.Line(0, 0, 10, 0);
         // With a continuation at each end there is no swap; the third and fourth points are their
         // far ends, (-3,0) and (12,0).
         g.Line(-3, 0, 0, 0);
         g.Line(10, 0, 12, 0);
         g.Text(u"R5");
       },
       "rad l0 m3 e1,2 a-1,-1,-1,-1 k0,0 (0,0)(10,0)(-3,0)(12,0)"},
      // ---- dimension entities ----
      {"a dimension entity gives line and text; a second plays no part",
       [](ListMaker& g) {
         g.Dim(0, 0, 0, 8, u"R8", 0);
         // If this text were read, its sign would turn the result into a diameter.
         g.Dim(5, 5, 6, 6, u"\u03C6", 0);
       },
       "rad l0 m0 e-1,-1 a-1,-1,-1,-1 k0,0 (0,0)(0,8)(0,0)(0,8)"},
      // ---- angle ----
      {"angle by a degree sign",
       [](ListMaker& g) {
         // Without extension lines, both points of h1 and h2 fall back to the arc's own end
         // points.
         g.Arc(0, 0, 10, 0, 90);
         g.Text(u"90\u00B0");
       },
       "crv c0 m1 e-1,-1 h-1,-1 a-1,-1,-1,-1 k0,0 0-90 (10,0)(0,10) h1(10,0)(10,0) h2(0,10)(0,10)"},
      {"angle by a half-width degree sign, with radial extension lines",
       [](ListMaker& g) {
         g.Arc(0, 0, 10, 0, 90);
         // The line covers the arc's start (10,0) without ending there. Its points are reported
         // from the centre outward, so (12,0)-(2,0) comes back as (2,0)(12,0).
         g.Line(12, 0, 2, 0);  // at the start, drawn outward in
         g.Line(0, 2, 0, 12);  // at the end
         g.Line(10, 0, 9, 1);  // arrow at the start
         g.Text(u"90\uFF9F");
       },
       "crv c0 m4 e-1,-1 h1,2 a3,-1,-1,-1 k9,0 0-90 (10,0)(0,10) h1(2,0)(12,0) h2(0,2)(0,12)"},
      {"angle by flags; the rest of the circle is passed over, continuations are taken",
       [](ListMaker& g) {
         g.Arc(5, 5, 0.5, 0, 360, 0.5);  // not circular: never the dimension arc
         g.Arc(0, 0, 10, 30, 60);
         // From 90 it sweeps 300 to 390, which is 30 again. It meets the dimension arc at both
         // ends and so is not taken as a continuation of either.
         g.Arc(0, 0, 10, 90, 300);  // closes the circle
         // Its sweep ends at 10 + 20 = 30, the start angle of the dimension arc. Angles decide
         // here, for at radius 99 the end points lie far apart.
         g.Arc(0, 0, 99, 10, 20);   // ends where the dimension arc starts, whatever its radius
         g.Text(u"60", kAngFlag);
       },
       "crv c1 m4 e3,-1 h-1,-1 a-1,-1,-1,-1 k0,0 30-90 (8.660254038,5)(0,10) h1(8.660254038,5)(8.660254038,5) "
       "h2(0,10)(0,10)"},
      {"a chord touching both ends of the arc marks both",
       [](ListMaker& g) {
         g.Arc(0, 0, 10, 0, 90);
         // One slot may fill places at both ends, here the first and the third.
         g.Line(10, 0, 0, 10);
         g.Text(u"90\u00B0");
       },
       "crv c0 m2 e-1,-1 h-1,-1 a1,-1,1,-1 k9,9 0-90 (10,0)(0,10) h1(10,0)(10,0) h2(0,10)(0,10)"},
      {"the angle test ignores an SXF dimension entity",
       [](ListMaker& g) {
         // The entity is passed over rather than ending the test, so the arc in slot 1 and the
         // text in slot 2 still form an angle.
         g.Dim(0, 0, 10, 0, u"x", kLinFlag, 1);
         g.Arc(0, 0, 10, 0, 45);
         g.Text(u"45\u00B0");
       },
       "crv c1 m2 e-1,-1 h-1,-1 a-1,-1,-1,-1 k0,0 0-45 (10,0)(7.071067812,7.071067812) h1(10,0)(10,0) "
       "h2(7.071067812,7.071067812)(7.071067812,7.071067812)"},
      {"a negative sweep runs the other way round",
       [](ListMaker& g) {
         // Start 90 with sweep -90 is reported as 0 to 90, so the first point is (10,0), where the
         // drawn arc ends.
         g.Arc(0, 0, 10, 90, -90);
         g.Text(u"90\u00B0");
       },
       "crv c0 m1 e-1,-1 h-1,-1 a-1,-1,-1,-1 k0,0 0-90 (10,0)(0,10) h1(10,0)(10,0) h2(0,10)(0,10)"},
      // ---- linear ----
      {"linear: a line and a text of the right flags, whatever it says",
       [](ListMaker& g) {
         g.Line(0, 0, 10, 0);
         g.Text(u"abc", kLinFlag);
       },
       "lin l0 m1 e-1,-1 h-1,-1 a-1,-1,-1,-1 k0,0 (0,0)(10,0) h1(0,0)(0,0) h2(10,0)(10,0)"},
      {"linear with extension lines and arrows",
       [](ListMaker& g) {
         g.Line(0, 5, 10, 5);
         g.Line(0, 0, 0, 7);    // through end 1
         // Linear extension lines keep their drawn direction, (10,7) to (10,1), unlike those of an
         // angle.
         g.Line(10, 7, 10, 1);  // through end 2
         g.Line(0, 5, 1, 5.3);  // arrow at end 1
         g.Point(10, 5);        // mark at end 2
         g.Text(u"10", kLinFlag);
       },
       "lin l0 m5 e-1,-1 h1,2 a3,-1,4,-1 k9,7 (0,5)(10,5) h1(0,0)(0,7) h2(10,7)(10,1)"},
      {"a line under 45 degrees is no extension line",
       [](ListMaker& g) {
         g.Line(0, 5, 10, 5);
         // It passes through end 1 at (0,5), but at about 27 degrees to the dimension line.
         // Neither of its ends lies on that point, so it is no arrow either.
         g.Line(-1, 4.5, 1, 5.5);
         g.Text(u"10", kLinFlag);
       },
       "lin l0 m2 e-1,-1 h-1,-1 a-1,-1,-1,-1 k0,0 (0,5)(10,5) h1(0,5)(0,5) h2(10,5)(10,5)"},
      {"without a dimension entity the first line is the dimension line",
       [](ListMaker& g) {
         g.Line(0, 0, 0, 7);
         // Taken as the dimension line, this one would have slot 0 as its extension line. As the
         // second line it only meets the inside of the first, at (0,5), and gets no role.
         g.Line(0, 5, 10, 5);
         g.Text(u"10", kLinFlag);
       },
       "lin l0 m2 e-1,-1 h-1,-1 a-1,-1,-1,-1 k0,0 (0,0)(0,7) h1(0,0)(0,0) h2(0,7)(0,7)"},
      {"linear from a dimension entity",
       [](ListMaker& g) {
         g.Dim(0, 5, 10, 5, u"10", kLinFlag);
         g.Line(10, 0, 10, 7);
       },
       "lin l0 m0 e-1,-1 h-1,1 a-1,-1,-1,-1 k0,0 (0,5)(10,5) h1(0,5)(0,5) h2(10,0)(10,7)"},
      // ---- no dimension ----
      {"a line and a plain text", [](ListMaker& g) {
         g.Line(0, 0, 10, 0);
         g.Text(u"note");
       }, "none"},
      {"a text alone", [](ListMaker& g) { g.Text(u"\u03C610", kLinFlag); }, "none"},
      {"lines alone", [](ListMaker& g) {
         g.Line(0, 0, 10, 0);
         g.Line(0, 0, 0, 10);
       }, "none"},
      {"an SXF dimension entity refuses the line tests",
       [](ListMaker& g) {
         g.Line(0, 0, 10, 0);
         // Line and text alone would pass as a diameter; the SXF entity in the same group is what
         // prevents it.
         g.Dim(0, 0, 10, 0, u"\u03C610", kLinFlag, 1);
         g.Text(u"\u03C610", kLinFlag);
       },
       "none"},
      {"an arc and a text without a degree sign",
       [](ListMaker& g) {
         g.Arc(0, 0, 10, 0, 90);
         g.Text(u"90");
       },
       "none"},
      {"an elliptic arc is never a dimension arc",
       [](ListMaker& g) {
         g.Arc(0, 0, 10, 0, 90, 0.5);
         g.Text(u"90\u00B0");
       },
       "none"},
  };
  return cases;
}

TEST(DimRecognition, CasesByKind) {
  for (const Case& c : Cases()) {
    ListMaker g;
    c.build(g);
    TGroupAttrDimDia dd;
    TGroupAttrDimCrv dc;
    TGroupAttrDimLin dl;
    const std::vector<int32_t> ids = g.All();
    // Records are made anew for each case, so nothing carries over between cases. EXPECT_EQ lets
    // the loop go on after a mismatch, and the case name tells which one failed.
    const jwdim::Kind k = jwdim::Recognize(g.List(), ids, dd, dc, dl);
    EXPECT_EQ(Describe(k, dd, dc, dl), c.expect) << c.name;
  }
}

// A record describes only the group tested last: nothing of an earlier,
// fuller group is left in it.
TEST(DimRecognition, RecordsAreFilledAnew) {
  ListMaker full;
  full.Line(0, 5, 10, 5);
  full.Line(0, 0, 0, 7);
  full.Line(10, 0, 10, 7);
  // Continues the dimension line to the left of end 1, so that together with the two extension
  // lines the record has many fields set before it is used again.
  full.Line(-2, 5, 0, 5);
  full.Text(u"10", kLinFlag);
  ListMaker bare;
  bare.Line(100, 50, 200, 50);
  bare.Text(u"100", kLinFlag);
  TGroupAttrDimLin dl;
  // The same dl goes into both calls on purpose; a fresh record for the second would hide
  // leftovers.
  ASSERT_TRUE(jwdim::IsDimLin(full.List(), full.All(), dl));
  EXPECT_EQ(dl.idh1, 1);
  ASSERT_TRUE(jwdim::IsDimLin(bare.List(), bare.All(), dl));
  TGroupAttrDimCrv unused;
  TGroupAttrDimDia unusedD;
  EXPECT_EQ(Describe(jwdim::kLin, unusedD, unused, dl),
            "lin l0 m1 e-1,-1 h-1,-1 a-1,-1,-1,-1 k0,0 (100,50)(200,50) h1(100,50)(100,50) h2(200,50)(200,50)");
  // Describe does not print these points for a linear group, so they are compared here. Without
  // continuations they equal the ends of the line.
  EXPECT_EQ(P(dl.x3, dl.y3) + P(dl.x4, dl.y4), "(100,50)(200,50)");

  ListMaker arcs;
  arcs.Arc(0, 0, 10, 0, 90);
  // Starts at 90, where the first arc ends, and so becomes its continuation at end 2; the line
  // after it sets idh1.
  arcs.Arc(0, 0, 10, 90, 10);
  arcs.Line(2, 0, 12, 0);
  arcs.Text(u"90\u00B0");
  ListMaker arc2;
  // Centre (50,50), radius 5, from 180 to 270 degrees: the ends are (45,50) and (50,45), far from
  // anything in the first group.
  arc2.Arc(50, 50, 5, 180, 90);
  arc2.Text(u"90\u00B0");
  TGroupAttrDimCrv dc;
  ASSERT_TRUE(jwdim::IsDimCrv(arcs.List(), arcs.All(), dc));
  EXPECT_EQ(dc.ide2, 1);
  ASSERT_TRUE(jwdim::IsDimCrv(arc2.List(), arc2.All(), dc));
  EXPECT_EQ(dc.ide2, -1);
  EXPECT_EQ(dc.idh1, -1);
  EXPECT_EQ(P(dc.h1x1, dc.h1y1) + P(dc.h2x1, dc.h2y1), "(45,50)(50,45)");
  // With no continuation the outer angles are the arc's own, 180 and 180 + 90 = 270.
  EXPECT_EQ(N(dc.ae1) + " " + N(dc.ae2), "180 270");
}

// Slots that name nothing, or records beyond the arrays, are passed over.
TEST(DimRecognition, DamagedSlotsArePassedOver) {
  ListMaker g;
  g.Line(0, 0, 10, 0);
  g.Text(u"\u03C6");
  // The maker holds one line record, so index 99 lies beyond the array. These entries go in before
  // All() is called, which gives them ids 2 to 4.
  g.no.push_back({kJwwEntLine, 99});
  g.no.push_back({kJwwEntSolid, -1});
  g.no.push_back({42, 0});
  std::vector<int32_t> ids = g.All();
  // These two fail one step earlier: the entry list has five slots, so neither 1000 nor -5 is an
  // id in it.
  ids.push_back(1000);
  ids.push_back(-5);
  TGroupAttrDimDia dd;
  EXPECT_TRUE(jwdim::IsDimDia(g.List(), ids, dd));
  EXPECT_EQ(dd.idl, 0);
  EXPECT_EQ(dd.idm, 1);
  // No damaged entry may be taken for a mark at the line's end; the result must be that of slots 0
  // and 1 alone.
  EXPECT_EQ(dd.ida1, -1);
}

}  // namespace
