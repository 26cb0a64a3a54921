// Entity writers: one shared head, then each kind's own groups.
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

#include "dxf/SaveWriter.h"

namespace qm::dxf {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
// The smallest axis ratio readers take for an ellipse.
constexpr double kMinRatio = 1e-6;
// Readers take an axis as none when no part of it, as they read it, lies
// above this.
constexpr double kNoAxis = 1e-12;

// The value a reader gets back from the number form of x.
double AsRead(double x) {
  // The text goes through the same formatting as the output, so rounding in the file is seen here
  // too. When the text doesn't parse, from_chars leaves v alone and the result is 0.
  const std::string s = FloatToDxf(x);
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}
}  // namespace

// Turns the answer of Check into write or don't write for kinds that cost one handle. An entity
// that is held back by the version or by skipOwn still uses up its handle, because CalcHandSeed
// counts one for each list entry without looking at its content. On false the caller must return
// without taking a handle itself.
bool Writer::Admitted(int pass, int spc, bool skipOwn) {
  const Admit a = Check(pass, spc);
  if (a == Admit::Skip) return false;
  if (a == Admit::Write && !skipOwn) return true;
  h_.Skip(1);
  return false;
}

// Pass 0 takes model and paper space together (spc 1 or less), and a pass of 2 or more takes just
// the space of the same number. With spc 3, pass 0 and pass 2 give Skip and pass 3 gives Write.
// Skip costs no handle, as the entity is met again in another pass.
Writer::Admit Writer::Check(int pass, int spc) const {
  if (pass == 0 && spc > 1) return Admit::Skip;  // written in its layout's block
  if (pass >= 2 && pass != spc) return Admit::Skip;
  // This comes after both skip tests, so the handle is used up only in the pass that would have
  // written the entity.
  if (v_.IsAC1009() && spc > 1) return Admit::TakeOnly;
  return Admit::Write;
}

int32_t Writer::OwnerOf(int32_t owner, int spc) const {
  // A space below 0 is no space of the file: its entity belongs to model space.
  return owner != 0 ? owner : hplan::SpaceOwner(hnBlk_, std::max(spc, 0));
}

void Writer::LayerName(int lay) {
  if (lay >= 0 && static_cast<size_t>(lay) < UsedCount(m_.lays, m_.layn))
    out.NameAsIs(8, m_.lays[lay].nam);
  else
    out.Lit(8, "0");  // a record outside the layer list lands on the standard layer
}

// Takes exactly one handle and returns it, so that a caller can name it as owner of its parts. The
// handle is taken and written in group 5 for all versions; only the owner link and the subclass
// marker depend on HasHandles. The layer has to follow directly, since it belongs to the
// AcDbEntity part opened here.
int32_t Writer::HeadOpen(const char* type, int32_t owner, int spc) {
  out.Lit(0, type);
  const int32_t h = h_.Take();
  out.Hex(5, h);
  if (v_.HasHandles()) {
    out.Hex(330, OwnerOf(owner, spc));
    out.Lit(100, "AcDbEntity");
  }
  if (spc == 1) out.Int(67, 1);
  return h;
}

// A null subclass means the caller writes its own markers later, as IMAGE and VERTEX do.
void Writer::Subclass(const char* subclass) {
  if (subclass && v_.HasHandles()) out.Lit(100, subclass);
}

int32_t Writer::Head(const char* type, int32_t owner, int spc, int lay, const char* subclass) {
  const int32_t h = HeadOpen(type, owner, spc);
  LayerName(lay);
  Subclass(subclass);
  return h;
}

int32_t Writer::Head(const char* type, int32_t owner, int spc, const char* layer, const char* subclass) {
  const int32_t h = HeadOpen(type, owner, spc);
  out.Lit(8, layer);
  Subclass(subclass);
  return h;
}

// For entities without children: the handle that Head returns is dropped here.
void Writer::HeadStyled(const char* type, int32_t owner, int spc, int lay, const char* subclass, int typ, int col,
                        int wid) {
  Head(type, owner, spc, lay, subclass);
  Style6(typ);
  Style62(col);
  Style370(wid);
}

// Line type numbers count from 1, so typ 1 is ltps[0]. Layer and text style indexes count from 0.
void Writer::Style6(int typ) {
  if (typ > 0 && static_cast<size_t>(typ) <= UsedCount(m_.ltps, m_.ltpn))
    out.Name(6, m_.ltps[typ - 1].nam);
  else if (typ == -1)
    out.Name(6, u"ByBlock");
  // 0 (by layer), or a number outside the list: nothing, so the layer's type holds.
}

// Colour 0 in the file means by block, which the records hold as -1. A record value of 0 writes
// nothing and leaves the colour to the layer.
void Writer::Style62(int col) {
  if (col > 0) out.Int(62, col);
  else if (col == -1) out.Int(62, 0);
}

// The file's code for a by-block line weight is -2, while the records use -1. As with the colour,
// 0 writes nothing and the layer's weight holds.
void Writer::Style370(int wid) {
  if (!v_.HasHandles()) return;
  if (wid > 0) out.IntBare(370, wid);
  else if (wid == -1) out.Lit(370, "-2");
}

void Writer::Ent(const TDXF_Line& r, int pass, int32_t owner) {
  if (!Admitted(pass, r.spc)) return;
  HeadStyled("LINE", owner, r.spc, r.lay, "AcDbLine", r.typ, r.col, r.wid);
  out.Point3(r.x1, r.y1, 0);
  // PointN(k, ...) writes the groups 10+k, 20+k and 30+k, so the end point lands in 11/21/31.
  out.PointN(1, r.x2, r.y2, 0);
}

void Writer::Ent(const TDXF_Circle& r, int pass, int32_t owner) {
  if (!Admitted(pass, r.spc)) return;
  HeadStyled("CIRCLE", owner, r.spc, r.lay, "AcDbCircle", r.typ, r.col, r.wid);
  out.Point3(r.x, r.y, 0);
  out.Real(40, r.r);
}

// Readers drop an ELLIPSE without a major axis; such an ellipse is written as
// the circle of radius 0 at its centre, with its own style and its one handle.
void Writer::ZeroCircle(int32_t owner, int spc, int lay, int typ, int col, int wid, double x, double y) {
  HeadStyled("CIRCLE", owner, spc, lay, "AcDbCircle", typ, col, wid);
  out.Point3(x, y, 0);
  out.Real(40, 0);
}

// The record holds a start and a signed sweep, but a DXF arc runs counterclockwise from 50 to 51.
// A negative sweep therefore swaps the ends: sa 30 with da -60 gives the end -30, normalised to
// 330, and the arc is written from 330 to 30.
void Writer::Ent(const TDXF_Arc& r, int pass, int32_t owner) {
  if (!Admitted(pass, r.spc)) return;
  HeadStyled("ARC", owner, r.spc, r.lay, "AcDbCircle", r.typ, r.col, r.wid);
  out.Point3(r.x, r.y, 0);
  out.Real(40, r.r);
  // Centre and radius belong to the circle part and the angles to the arc part, so this marker has
  // to stand between them.
  if (v_.HasHandles()) out.Lit(100, "AcDbArc");
  double s = r.sa;
  double e = NormDeg360(r.sa + r.da);
  if (r.da < 0) std::swap(s, e);
  out.Real(50, s);
  out.Real(51, e);
}

void Writer::Ent(const TDXF_Ellipse& r, int pass, int32_t owner) {
  if (!Admitted(pass, r.spc)) return;
  // A sweep of zero stands for the whole ellipse, not for an empty arc.
  const bool whole = std::fabs(r.da) <= 1e-14;
  // AC1009 has no ELLIPSE entity, so the curve becomes a polyline of straight pieces. EllipsePoint
  // gets the flatness as it is, without the axis changes made further down for ELLIPSE.
  if (v_.IsAC1009()) {
    HeadStyled("POLYLINE", owner, r.spc, r.lay, "AcDb2dPolyline", r.typ, r.col, r.wid);
    out.Int(66, 1);
    out.Point3(0, 0, 0);
    // An open arc needs 73 points for 72 steps, so that both ends are hit: a sweep of 90 steps by
    // 1.25 degrees. A whole ellipse has 72 points 5 degrees apart, and the closed flag draws the
    // last piece from 355 back to 0.
    double t = r.sa, step = r.da / 72;
    int n = 73;
    if (whole) {
      out.Int(70, 1);
      t = 0;
      step = 5;
      n = 72;
    }
    for (int i = 0; i < n; ++i, t += step) {
      double px, py;
      EllipsePoint(r.x, r.y, r.r, r.he, r.ka * kDeg, t * kDeg, px, py);
      // The vertices and SEQEND carry no handle here. The ellipse thus costs the single handle
      // that CalcHandSeed counts for it, unlike a real polyline record.
      out.Lit(0, "VERTEX");
      LayerName(r.lay);
      out.Point3(px, py, 0);
    }
    out.Lit(0, "SEQEND");
    LayerName(r.lay);
    return;
  }
  double sa = whole ? 0 : r.sa;
  double da = whole ? 360 : r.da;
  double ratio = r.he, tilt = r.ka, rad = r.r;
  if (!(ratio == ratio)) ratio = 1;  // NaN: a circle rather than a broken entity
  if (ratio < 0) {
    // The same curve with the minor axis pointing the other way: the
    // parameter runs mirrored.
    ratio = -ratio;
    // Parameter t becomes -t, so the old end becomes the new start and the sweep stays as it is:
    // 10 to 90 turns into -90 to -10.
    if (!whole) sa = -(sa + da);
  }
  // The sign has to be gone before this test: -3 first becomes 3 and then 1/3. With radius 10 and
  // flatness 2 the major radius is 20, the ratio 0.5 and the tilt 90 degrees more.
  if (ratio > 1) {
    // Readers take the ratio as minor over major: the other axis becomes the
    // major one and the parameter moves back by a quarter turn.
    rad = r.r * ratio;
    tilt += 90;
    ratio = 1 / ratio;
    if (!whole) sa -= 90;
  }
  // Only now: a flatness above 1 / kMinRatio gives a ratio below it.
  if (ratio < kMinRatio) ratio = kMinRatio;
  const double ax = rad * std::cos(tilt * kDeg), ay = rad * std::sin(tilt * kDeg);
  // Decided before any head is written, because either branch writes one head and takes one
  // handle.
  if (std::fabs(AsRead(ax)) <= kNoAxis && std::fabs(AsRead(ay)) <= kNoAxis)
    return ZeroCircle(owner, r.spc, r.lay, r.typ, r.col, r.wid, r.x, r.y);
  HeadStyled("ELLIPSE", owner, r.spc, r.lay, "AcDbEllipse", r.typ, r.col, r.wid);
  out.Point3(r.x, r.y, 0);
  out.PointN(1, ax, ay, 0);
  out.Real(210, 0);
  out.Real(220, 0);
  out.Real(230, 1);
  out.Real(40, ratio);
  // ELLIPSE takes its start and end as parameters in radians, where ARC takes degrees.
  out.Real(41, sa * kDeg);
  out.Real(42, (sa + da) * kDeg);
}

// The INSERT groups shared by block references and point markers. bln indexes deBlockDef without a
// check, so callers must have ruled out a missing definition first.
void Writer::InsertTail(int bln, int typ, int col, int wid, double x, double y, double sx, double sy, double a,
                        double angTol) {
  out.Name(2, m_.deBlockDef[bln].nam);
  Style6(typ);
  Style62(col);
  Style370(wid);
  out.Point3(x, y, 0);
  // A scale of 1 is the reader's default and is left out. A scale of 0 is left out too, so it
  // reads back as 1.
  auto plain = [](double s) { return std::fabs(s) <= 1e-14 || std::fabs(s - 1) <= 1e-14; };
  if (!plain(sx)) out.Real(41, sx);
  if (!plain(sy)) out.Real(42, sy);
  if (std::fabs(a) > angTol) out.Real(50, a);
}

void Writer::Ent(const TDXF_Ten& r, int pass, int32_t owner) {
  if (!Admitted(pass, r.spc)) return;
  int form;  // 0 POINT, 1 CIRCLE, 2 INSERT
  int bln = -1;
  // Codes with a marker block of their own come first, whatever tentyp says. The offset of 7 maps
  // -7 to slot 0, -1 to slot 6 and 11 to slot 18. Codes 0 and -3 aren't in these ranges and follow
  // the drawing's general point form.
  if ((r.cod >= 1 && r.cod <= 11) || r.cod == -1 || r.cod == -2 || (r.cod <= -4 && r.cod >= -7)) {
    form = 2;
    bln = marker_[r.cod + 7];
  } else if (m_.tentyp == 0) {
    form = 0;
  } else if (m_.tentyp == 1) {
    form = 1;
  } else {
    form = 2;
    bln = BlockDef(m_.tenidx) ? m_.tenidx : -1;
  }
  // Admitted has said yes and taken nothing by now, so the handle of a marker without a block must
  // be used up here.
  if (form == 2 && bln < 0) return h_.Skip(1);
  // Points have no line type of their own here and get the first in the list. With an empty list
  // the 0 makes Style6 write nothing.
  const int32_t firstLtype = UsedCount(m_.ltps, m_.ltpn) > 0 ? 1 : 0;
  if (form == 0) {
    Head("POINT", owner, r.spc, r.lay, "AcDbPoint");
    Style62(r.col);
    out.Point3(r.x, r.y, 0);
  } else if (form == 1) {
    Head("CIRCLE", owner, r.spc, r.lay, "AcDbCircle");
    Style6(firstLtype);
    Style62(r.col);
    Style370(r.wid);
    out.Point3(r.x, r.y, 0);
    // ba scales the drawing's point radius: tenrad 0.5 with ba 2 gives a radius of 1. In the
    // INSERT form the same ba is the scale on both axes.
    out.Real(40, m_.tenrad * r.ba);
  } else {
    Head("INSERT", owner, r.spc, r.lay, "AcDbBlockReference");
    InsertTail(bln, firstLtype, r.col, r.wid, r.x, r.y, r.ba, r.ba, r.a, 1e-10);
  }
}

// The corners go out in the order given, as groups 10 to 13; putting them into the order SOLID
// expects is up to the callers.
void Writer::Solid(int pass, int32_t owner, int spc, int lay, int col, const std::array<double, 8>& xy) {
  if (!Admitted(pass, spc)) return;
  Head("SOLID", owner, spc, lay, "AcDbTrace");
  Style62(col);
  for (int i = 0; i < 4; ++i) out.PointN(i, xy[2 * i], xy[2 * i + 1], 0);
}

// The third corner twice makes a triangle; four corners go in the order
// 1, 2, 4, 3 that the entity draws as the quadrilateral 1-2-3-4.
void Writer::Ent(const TDXF_Solid3& r, int pass, int32_t owner) {
  Solid(pass, owner, r.spc, r.lay, r.col, {r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x3, r.y3});
}

void Writer::Ent(const TDXF_Solid4& r, int pass, int32_t owner) {
  Solid(pass, owner, r.spc, r.lay, r.col, {r.x1, r.y1, r.x2, r.y2, r.x4, r.y4, r.x3, r.y3});
}

// A text of nothing but spaces isn't written but keeps its handle.
void Writer::Ent(const TDXF_Moji& r, int pass, int32_t owner) {
  if (!Admitted(pass, r.spc, DeleteSpaces(r.st).empty())) return;
  const size_t nStyles = UsedCount(m_.msts, m_.mstn);
  int style = r.typ;
  // Mode 1 uses two fixed styles, 3 for odd typ and 2 for even. Mode 2 looks for the first style
  // whose font file is the record's font name with .ttf added, and falls back to style 0. In other
  // modes typ is the index itself.
  if (m_.mojistyle == 1) {
    style = (r.typ & 1) ? 3 : 2;
  } else if (m_.mojistyle == 2) {
    style = 0;
    const std::u16string want = r.fo + u".ttf";
    for (size_t i = 0; i < nStyles; ++i)
      if (m_.msts[i].fo1 == want) {
        style = static_cast<int>(i);
        break;
      }
  }
  Head("TEXT", owner, r.spc, r.lay, "AcDbText");
  Style62(r.col);
  out.Point3(r.x1, r.y1, 0);
  out.Real(40, r.h);
  out.Str(1, r.st);
  out.Real(50, r.a);
  // Group 41 is the width relative to the height: characters 4 wide and 5 high give 0.8.
  out.Real(41, r.w / r.h);
  if (r.syat) out.Lit(51, "28.0");
  if (style >= 0 && static_cast<size_t>(style) < nStyles)
    out.Name(7, m_.msts[style].nam);
  else
    out.Name(7, u"Standard");  // an index outside the list: the default style
  // Codes 3 (aligned) and 5 (fit) both stretch the text between two points, which is why the
  // second point in 11/21 has to follow.
  out.Int(72, r.tate ? 3 : 5);
  out.PointN(1, r.x2, r.y2, 0);
  // TEXT carries its subclass marker twice in DXF, the second time after the alignment point.
  if (v_.HasHandles()) out.Lit(100, "AcDbText");
}

// Gives -1 both for an unknown name and for an index beyond the used part of the list, so callers
// test one value only.
int32_t Writer::FileIndexOf(const std::u16string& fna) const {
  const int32_t i = m_.GetFList(fna);
  return i >= 0 && static_cast<size_t>(i) < UsedCount(m_.deFList, m_.deFListN) ? i : -1;
}

// Calls Check directly because Admitted would use up just one handle. The record isn't const,
// since its handle is stored in hnd.
void Writer::Ent(TDXF_Image& r, int pass, int32_t owner) {
  const Admit adm = Check(pass, r.spc);
  if (adm == Admit::Skip) return;
  // The image and its reactor take their two handles, written or not.
  const bool writable = v_.HasHandles() && adm == Admit::Write && !DeleteSpaces(r.fna).empty();
  const int fi = writable ? FileIndexOf(r.fna) : -1;
  if (fi < 0) return h_.Skip(2);
  const TDXF_FileNameList& f = m_.deFList[fi];
  // The proxy-graphics count belongs to the common part, before the marker.
  r.hnd = Head("IMAGE", owner, r.spc, r.lay, nullptr);
  out.Int9(92, 0);
  out.Lit(100, "AcDbRasterImage");
  out.Int9(90, 0);
  out.Point3(r.x, r.y, 0);
  const double ca = std::cos(r.a * kDeg), sa = std::sin(r.a * kDeg);
  const double cb = std::cos((r.a + 90) * kDeg), sb = std::sin((r.a + 90) * kDeg);
  // Groups 11 and 12 are the steps for one pixel along each side: a picture 200 wide with 100
  // pixels gives a step of length 2. The second side is turned by 90 degrees from the first.
  out.PointN(1, ca * r.sx / r.ix, sa * r.sx / r.ix, 0);
  out.PointN(2, cb * r.sy / r.iy, sb * r.sy / r.iy, 0);
  out.PointN(3, r.ix, r.iy);
  // CalcHandSeed gives the file entries their handles while the header is written, so this link
  // relies on Header having run before.
  out.Hex(340, f.hnd);
  out.Int(70, 7);
  out.Int(280, 0);
  out.Int(281, 50);
  out.Int(282, 50);
  out.Int(283, 0);
  out.Hex(360, h_.Take());
  out.Int(71, 1);
  out.Int9(91, 2);
  // Pixel centres lie on whole numbers, so the clip rectangle reaches half a pixel further out:
  // 100 pixels run from -0.5 to 99.5. The count in 91 must match these two points.
  out.PointN(4, -0.5, -0.5);
  out.PointN(4, r.ix - 0.5, r.iy - 0.5);
}

void Writer::Ent(const TDXF_PLine& r, int pass, int32_t owner) {
  Admit adm = Check(pass, r.spc);
  if (adm == Admit::Skip) return;
  const size_t nv = UsedCount(r.v, r.vn);
  // One handle for the polyline, one for each vertex and one for SEQEND: three vertices use up 5.
  if (adm == Admit::TakeOnly) return h_.Skip(static_cast<int32_t>(nv) + 2);
  const int32_t p = Head("POLYLINE", owner, r.spc, r.lay, "AcDb2dPolyline");
  out.Int(66, 1);
  Style6(r.typ);
  Style62(r.col);
  Style370(r.wid);
  out.Point3(0, 0, 0);
  if (r.clf) out.Int(70, 1);
  if (r.wd1 > 1e-12) out.Real(40, r.wd1);
  if (r.wd2 > 1e-12) out.Real(41, r.wd2);
  // Vertices and SEQEND are owned by the polyline, not by the space, so its handle p is passed as
  // owner. Each call takes a further handle.
  auto tail = [&](const char* type) { Head(type, p, r.spc, r.lay, nullptr); };
  for (size_t i = 0; i < nv; ++i) {
    const TDXF_PLinePoint& q = r.v[i];
    tail("VERTEX");
    if (v_.HasHandles()) {
      out.Lit(100, "AcDbVertex");
      out.Lit(100, "AcDb2dVertex");
    }
    out.Point3(q.x, q.y, 0);
    // The bulge is the tangent of a quarter of the arc's angle, in radians: a half circle gives
    // tan(pi/4) = 1. Straight pieces leave the group out, which readers take as 0.
    if (std::fabs(q.a) > 1e-12) out.Real(42, std::tan(q.a / 4));
  }
  tail("SEQEND");
}

void Writer::Ent(const TDXF_ViewPort& r, int pass, int32_t owner) {
  // A viewport in model space isn't written but still uses up its handle.
  if (!Admitted(pass, r.spc, r.spc == 0)) return;
  Head("VIEWPORT", owner, r.spc, "VP", "AcDbViewport");
  out.Point3(r.cx, r.cy, 0);
  out.Real(40, r.w);
  out.Real(41, r.h);
  out.Int(68, r.id);
  out.Int(69, r.id);
  if (v_.HasHandles()) {
    out.PointN(2, r.vx, r.vy);
    out.PointN(3, 0, 0);
    out.PointN(4, 1, 1);
    out.PointN(5, 0, 0);
    out.PointN(6, 0, 0, 1);
    out.PointN(7, 0, 0, 0);
    out.Real(42, 50);
    out.Real(43, 0);
    out.Real(44, 0);
    out.Real(45, r.vh);
    out.Real(50, 0);
    out.Real(51, 0);
    out.Int(72, 100);
    out.Int9(90, 33120);
    out.Lit(1, "");
    out.Int(71, 1);
    out.Int(74, 0);
    out.PointN(100, 0, 0, 0);  // 110/120/130: UCS origin
    out.PointN(101, 1, 0, 0);  // 111/121/131: UCS x axis
    out.PointN(102, 0, 1, 0);  // 112/122/132: UCS y axis
    out.Int(79, 0);
    out.Real(146, 0);
    return;
  }
  // The older form keeps the view as extended data. Several values share one group code, so
  // readers tell them apart by position alone and the order and number of the entries must not
  // change. View height and centre are the second to fourth value of reals1.
  out.Lit(1001, "ACAD");
  out.Lit(1000, "MVIEW");
  out.Lit(1002, "{");
  out.Int(1070, 16);
  out.PointN(1000, 0, 0, 0);
  out.PointN(1000, 0, 0, 1);
  const double reals1[] = {0, r.vh, r.vx, r.vy, 50, 0, 0};
  for (double x : reals1) out.Real(1040, x);
  const int ints[] = {16, 100, 0, 3, 0, 0, 0, 0};
  for (int x : ints) out.Int(1070, x);
  const double reals2[] = {0, 0, 0, 1, 1, 0, 0};
  for (double x : reals2) out.Real(1040, x);
  out.Int(1070, 0);
  // An empty inner list; both pairs of braces have to be closed, the inner one first.
  out.Lit(1002, "{");
  out.Lit(1002, "}");
  out.Lit(1002, "}");
}

void Writer::Ent(const TDXF_Dimension& r, int pass, int32_t owner) {
  // The name in group 2 is read straight from deBlockDef, so a missing block must be caught here.
  if (!Admitted(pass, r.spc, !BlockDef(r.bln))) return;
  Head("DIMENSION", owner, r.spc, r.lay, "AcDbDimension");
  out.Name(2, m_.deBlockDef[r.bln].nam);
  Style6(r.typ);
  Style62(r.col);
  Style370(r.wid);
  out.Point3(r.x0, r.y0, 0);
  out.PointN(1, r.x1, r.y1, 0);
  out.Int(70, r.stp);
  out.Int(71, r.bas);
  out.Str(1, r.str);
  // A value below zero means that there is none; the small tolerance still lets a computed zero
  // through. hlen is handled the same way further down.
  if (v_.IsAC1009() && r.hang > -1e-10) out.Real(52, r.hang);
  // Text rotation and style belong to the common dimension part, before the
  // kind's own marker, where readers look for them.
  out.Real(53, r.sang);
  if (!DeleteSpaces(r.sst).empty()) out.Name(3, r.sst);
  // The low three bits hold the kind and the higher ones are flags: 33 is kind 1 with flag 32.
  // Group 70 above gets the full value.
  const int kind = r.stp & 7;
  if (v_.HasHandles()) {
    // Kind 0 starts as an aligned dimension and gets its rotated marker after the angle, at the
    // end. Kind 7 has no marker.
    static const char* const kMarker[8] = {"AcDbAlignedDimension",        "AcDbAlignedDimension",
                                           "AcDb2LineAngularDimension",   "AcDbDiametricDimension",
                                           "AcDbRadialDimension",         "AcDb3PointAngularDimension",
                                           "AcDbOrdinateDimension",       nullptr};
    if (kMarker[kind]) out.Lit(100, kMarker[kind]);
  }
  if (r.fl3) out.PointN(3, r.x3, r.y3, 0);
  if (r.fl4) out.PointN(4, r.x4, r.y4, 0);
  if (r.fl5) out.PointN(5, r.x5, r.y5, 0);
  if (r.fl6) out.PointN(6, r.x6, r.y6, 0);
  if (r.hlen > -1e-10) out.Real(40, r.hlen);
  if (kind == 0) {
    out.Real(50, r.ang);
    if (v_.HasHandles()) out.Lit(100, "AcDbRotatedDimension");
  }
}

void Writer::Ent(const TDXF_Block& r, int pass, int32_t owner) {
  if (!Admitted(pass, r.spc, !BlockDef(r.bln))) return;
  Head("INSERT", owner, r.spc, r.lay, "AcDbBlockReference");
  // The angle limit is finer than the one for point markers, so very small rotations of a block
  // are kept.
  InsertTail(r.bln, r.typ, r.col, r.wid, r.x, r.y, r.bx, r.by, r.a, 1e-14);
}

// VisitEntry finds the record and the overload of Ent follows from its type. The reference isn't
// const, because an image stores its handle.
void Writer::Entry(const TDXF_EntLists& L, const TDXF_EntNo& e, int pass, int32_t owner) {
  VisitEntry(L, e, [&](auto& r) { Ent(r, pass, owner); });
}

// Pass 0 leaves out the spaces above 1, and owner 0 lets OwnerOf pick the block of the entity's
// own space. Handles are given out in the order of deNo.
void Writer::Entities() {
  out.Section("ENTITIES", [&] {
    const TDXF_EntLists L = m_.Target(-1);
    const size_t n = UsedCount(m_.deNo, m_.deNoN);
    for (size_t i = 0; i < n; ++i) Entry(L, m_.deNo[i], 0, 0);
  });
}

}  // namespace qm::dxf
