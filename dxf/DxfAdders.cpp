// Entity adders of the DXF model and their twins for block definitions.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <stdexcept>

#include "core/JwwListView.h"
#include "dxf/DxfText.h"
#include "dxf/SaveUnit.h"

// Picks the lists an entity goes to: a valid bn gives that definition's, -1 the drawing's own, and
// another number a result with no list set, which the bodies test through t.Valid() before they
// write. The result holds addresses of members, not copies, so it is fetched anew for each add and
// must not outlive a move of the definition it points into.
TDXF_EntLists TDXFmodel::Target(int32_t bn) {
  // ValidBlock is asked before -1 is looked at, so it has to refuse -1; otherwise the drawing's
  // entities would land in a definition.
  if (ValidBlock(bn)) return ListsOf(deBlockDef[bn]);
  TDXF_EntLists t;
  if (bn != -1) return t;
  t.no = &deNo;
  t.noN = &deNoN;
  t.line = &deLine;
  t.lineN = &deLineN;
  t.circ = &deCirc;
  t.circN = &deCircN;
  t.arc = &deArc;
  t.arcN = &deArcN;
  t.elli = &deElli;
  t.elliN = &deElliN;
  t.ten = &deTen;
  t.tenN = &deTenN;
  t.sld3 = &deSld3;
  t.sld3N = &deSld3N;
  t.sld4 = &deSld4;
  t.sld4N = &deSld4N;
  t.moji = &deMoji;
  t.mojiN = &deMojiN;
  t.imag = &deImag;
  t.imagN = &deImagN;
  t.plin = &dePLin;
  t.plinN = &dePLinN;
  t.dim = &deDim;
  t.dimN = &deDimN;
  t.block = &deBlock;
  t.blockN = &deBlockN;
  // Set for the drawing alone: ListsOf has no viewport list to give, and AddVPort goes to deVport
  // directly.
  t.vport = &deVport;
  t.vportN = &deVportN;
  return t;
}

TDXF_EntLists TDXFmodel::ListsOf(TDXF_BlockDef& d) {
  TDXF_EntLists t;
  // This flag changes what the bodies do: ArcTo keeps a sweep of 360 as it is, and DimTo and
  // BlockTo insist on a valid block number.
  t.inBlock = true;
  t.no = &d.dmNo;
  t.noN = &d.dmNoN;
  t.line = &d.dmLine;
  t.lineN = &d.dmLineN;
  t.circ = &d.dmCirc;
  t.circN = &d.dmCircN;
  t.arc = &d.dmArc;
  t.arcN = &d.dmArcN;
  t.elli = &d.dmElli;
  t.elliN = &d.dmElliN;
  t.ten = &d.dmTen;
  t.tenN = &d.dmTenN;
  t.sld3 = &d.dmSld3;
  t.sld3N = &d.dmSld3N;
  t.sld4 = &d.dmSld4;
  t.sld4N = &d.dmSld4N;
  t.moji = &d.dmMoji;
  t.mojiN = &d.dmMojiN;
  t.imag = &d.dmImag;
  t.imagN = &d.dmImagN;
  t.plin = &d.dmPLin;
  t.plinN = &d.dmPLinN;
  t.dim = &d.dmDim;
  t.dimN = &d.dmDimN;
  t.block = &d.dmBlock;
  t.blockN = &d.dmBlockN;
  return t;
}

namespace {

// Appends rec, growing the capacity by at least step at a time (doubling, so
// that long lists stay linear to fill). False, with nothing changed, when
// the list cannot grow.
template <class T>
bool PushOne(std::vector<T>& list, int32_t& n, int32_t step, T&& rec) {
  try {
    // n is the count kept beside the vector and has to equal its size, as the reserve relies on
    // it. With 300 records in a full list of capacity 300 and a step of 100, max(400, 600)
    // reserves 600; on a short list the step wins instead.
    if (static_cast<size_t>(n) >= list.capacity())
      list.reserve(std::max<size_t>(static_cast<size_t>(n) + step, list.capacity() * 2));
    list.push_back(std::move(rec));
  } catch (const std::bad_alloc&) {
    // The reserve is what can run out of memory, and it leaves the list as it was. The count is
    // raised only after the push, so list and count still agree here.
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  ++n;
  return true;
}

// The drawing-order entry first, then the record; a record that cannot be
// stored takes its drawing-order entry back.
template <class T>
bool Push(std::vector<TDXF_EntNo>& no, int32_t& noN, int32_t kind, std::vector<T>& list, int32_t& n,
          int32_t step, T&& rec) {
  // n is read before the list grows, so it is the zero-based index the record is about to get: the
  // fourth line is entered as {kDxfEntLine, 3}.
  if (!PushOne(no, noN, kDxfStepEntNo, TDXF_EntNo{kind, n})) return false;
  if (!PushOne(list, n, step, std::move(rec))) {
    // Without this the drawing order would keep an index past the end of the record list, or one
    // that the next record of the kind would then share.
    no.pop_back();
    --noN;
    return false;
  }
  return true;
}

double F(double x) { return DxfFinite(x, 0.0); }
// For factors the second argument is 1 where coordinates and angles have 0, since a factor of 1
// leaves a size alone and 0 would flatten the entity.
double Scale(double x) { return DxfFinite(x, 1.0); }

// Gives a size between 1e-10 and 1e10 with its sign dropped, so a text never has a zero or
// negative width or height: 0 becomes 1e-10.
double TextSize(double x) {
  x = std::fabs(DxfFinite(x, 0.0));
  if (x < 1e-10) return 1e-10;
  if (x > 1e10) return 1e10;
  return x;
}

// The adders take angles in degrees, while std::cos and std::sin want radians.
constexpr double kDegToRad = std::numbers::pi / 180.0;

}  // namespace

// ---- Layer and by-layer reduction ---------------------------------------------

// An entity on a layer that is not in the table goes to layer "0", so that
// every stored layer index names a layer.
int32_t TDXFmodel::LayerOf(int32_t ly) const { return ly >= 0 && ly < layn ? ly : (layn > 0 ? 0 : ly); }

// A value equal to the layer's own is stored as 0, which stands for "by layer". On a layer of
// colour 5, co 5 gives 0 and co 3 stays 3. Line type and width follow the same rule below.
int32_t TDXFmodel::ReduceCol(int32_t ly, int32_t co) const {
  return ly >= 0 && ly < layn && lays[ly].col == co ? 0 : co;
}
int32_t TDXFmodel::ReduceTyp(int32_t ly, int32_t tp) const {
  return ly >= 0 && ly < layn && lays[ly].ltp == tp ? 0 : tp;
}
// An index outside the table leaves the value unreduced. After LayerOf that can happen only while
// the layer table is empty.
int32_t TDXFmodel::ReduceWid(int32_t ly, int32_t wd) const {
  return ly >= 0 && ly < layn && lays[ly].wid == wd ? 0 : wd;
}

template <class R>
void TDXFmodel::Head(R& r, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd) const {
  // ly must have been through LayerOf already. Reducing against the layer asked for, and then
  // storing the entity on layer 0, would make "by layer" refer to the wrong layer's values.
  r.spc = sp;
  r.lay = ly;
  r.col = ReduceCol(ly, co);
  r.typ = ReduceTyp(ly, tp);
  r.wid = ReduceWid(ly, wd);
}

// ---- One body per kind, for the model and the definitions ----------------------

bool TDXFmodel::LineTo(const TDXF_EntLists& t, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double px1,
                       double py1, double px2, double py2) {
  if (!t.Valid()) return false;
  ly = LayerOf(ly);
  TDXF_Line r;
  Head(r, sp, ly, co, tp, wd);
  r.x1 = F(px1);
  r.y1 = F(py1);
  r.x2 = F(px2);
  r.y2 = F(py2);
  return Push(*t.no, *t.noN, kDxfEntLine, *t.line, *t.lineN, kDxfStepEntity, std::move(r));
}

// Sorts a curve into one of three kinds: with ph at 1 it is round and becomes a circle or an arc,
// depending on the sweep pd; with another ph it becomes an ellipse. ps is the start angle and pk
// the tilt, both in degrees.
bool TDXFmodel::ArcTo(const TDXF_EntLists& t, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd,
                      double px, double py, double pr, double ph, double ps, double pd, double pk) {
  if (!t.Valid()) return false;
  ly = LayerOf(ly);
  // Filtered before the tests below, as a NaN fails every comparison and would fall through to the
  // ellipse.
  ph = Scale(ph);
  ps = F(ps);
  pd = F(pd);
  pk = F(pk);
  // The sign of the sweep does not matter, so -360 is full too. Doubles near 360 lie further apart
  // than 1e-14, so in effect only exactly 360 or -360 passes, and 359.999 stays an arc.
  const bool full = std::fabs(std::fabs(pd) - 360) <= 1e-14;
  const bool zero = std::fabs(pd) <= 1e-14;
  const int32_t col = ReduceCol(ly, co), typ = ReduceTyp(ly, tp), wid = ReduceWid(ly, wd);
  if (std::fabs(ph - 1) <= 1e-14) {
    // A definition keeps a sweep of 360 as an arc: only a zero sweep is a circle there.
    if (zero || (full && !t.inBlock)) {
      // Start, sweep and tilt are left out, as they make no difference to a whole circle.
      TDXF_Circle r{sp, ly, col, typ, wid, F(px), F(py), F(pr)};
      return Push(*t.no, *t.noN, kDxfEntCircle, *t.circ, *t.circN, kDxfStepEntity, std::move(r));
    }
    // The tilt of a circular arc folds into its start angle.
    TDXF_Arc r{sp, ly, col, typ, wid, F(px), F(py), F(pr), NormDeg360(ps + pk), pd};
    // With a start of 350 and a tilt of 30, NormDeg360 is given 380. The sweep keeps its sign and
    // size.
    return Push(*t.no, *t.noN, kDxfEntArc, *t.arc, *t.arcN, kDxfStepEntity, std::move(r));
  }
  // In the drawing a closed ellipse has one form, a sweep of 0, whether it came as 0, 360 or -360.
  // In a definition the sweep stays as given. The tilt stays a field of its own, since turning an
  // ellipse turns its axes and not just its start.
  if (!t.inBlock && (full || zero)) pd = 0;
  TDXF_Ellipse r{sp, ly, col, typ, wid, F(px), F(py), F(pr), ph, ps, pd, pk};
  return Push(*t.no, *t.noN, kDxfEntEllipse, *t.elli, *t.elliN, kDxfStepEntity, std::move(r));
}

bool TDXFmodel::TenTo(const TDXF_EntLists& t, int32_t sp, int32_t ly, int32_t co, int32_t wd, int32_t cd, double px,
                      double py, double pa, double pb) {
  if (!t.Valid()) return false;
  ly = LayerOf(ly);
  TDXF_Ten r{sp, ly, ReduceCol(ly, co), ReduceWid(ly, wd), cd, F(px), F(py), F(pa), Scale(pb)};
  return Push(*t.no, *t.noN, kDxfEntTen, *t.ten, *t.tenN, kDxfStepEntity, std::move(r));
}

bool TDXFmodel::Solid3To(const TDXF_EntLists& t, int32_t sp, int32_t ly, int32_t co, double px1, double py1, double px2,
                         double py2, double px3, double py3) {
  if (!t.Valid()) return false;
  ly = LayerOf(ly);
  TDXF_Solid3 r{sp, ly, ReduceCol(ly, co), F(px1), F(py1), F(px2), F(py2), F(px3), F(py3)};
  return Push(*t.no, *t.noN, kDxfEntSolid3, *t.sld3, *t.sld3N, kDxfStepEntity, std::move(r));
}

bool TDXFmodel::Solid4To(const TDXF_EntLists& t, int32_t sp, int32_t ly, int32_t co, double px1, double py1, double px2,
                         double py2, double px3, double py3, double px4, double py4) {
  if (!t.Valid()) return false;
  ly = LayerOf(ly);
  // Only the third and fourth corners are compared; other corners that coincide still make a
  // four-cornered solid. The layer is already settled, and running LayerOf again in Solid3To gives
  // the same index.
  if (SamePointE12(px3, py3, px4, py4)) return Solid3To(t, sp, ly, co, px1, py1, px2, py2, px3, py3);
  TDXF_Solid4 r{sp, ly, ReduceCol(ly, co), F(px1), F(py1), F(px2), F(py2), F(px3), F(py3), F(px4), F(py4)};
  return Push(*t.no, *t.noN, kDxfEntSolid4, *t.sld4, *t.sld4N, kDxfStepEntity, std::move(r));
}

// Stores one text as it stands, with no expansion of variables or control codes. MojiTo hands its
// results to this method, so what is stored here is not expanded a second time.
bool TDXFmodel::MojiATo(const TDXF_EntLists& t, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t bs, int32_t fl,
                        double px1, double py1, double px2, double py2, double pw, double ph, double pd,
                        double pa, const std::u16string& pf, const std::u16string& ps) {
  if (!t.Valid()) return false;
  ly = LayerOf(ly);
  TDXF_Moji r;
  r.spc = sp;
  r.lay = ly;
  r.col = ReduceCol(ly, co);
  // Stored as given: unlike a line's tp, it is not compared with the layer's line type.
  r.typ = tp;
  r.bas = bs;
  // fl is a set of bits: 1 gives tate, 2 gives syat, and 3 gives tate alone.
  r.tate = (fl & 1) != 0;
  r.syat = !r.tate && (fl & 2) != 0;  // a vertical text is never slanted
  r.x1 = F(px1);
  r.y1 = F(py1);
  r.x2 = F(px2);
  r.y2 = F(py2);
  // A size MojiTo has already limited passes unchanged; the limit is needed here for texts and
  // pieces that come straight to this method.
  r.w = TextSize(pw);
  r.h = TextSize(ph);
  r.d = F(pd);
  r.a = F(pa);
  r.fo = DxfBlankCtrl(pf);
  r.st = DxfBlankCtrl(ps);
  return Push(*t.no, *t.noN, kDxfEntMoji, *t.moji, *t.mojiN, kDxfStepEntity, std::move(r));
}

// Tries three ways in order: a variable text is replaced by its value, a control-coded one is
// split into pieces and lines, and any other is stored whole. The first that applies ends the
// method, so control codes inside a variable's value are not expanded.
bool TDXFmodel::MojiTo(const TDXF_EntLists& t, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t bs, int32_t fl,
                       double px1, double py1, double px2, double py2, double pw, double ph, double pd,
                       double pa, const std::u16string& pf, const std::u16string& ps) {
  if (!t.Valid()) return false;
  ly = LayerOf(ly);
  // Limited before measuring, so that the lengths worked out below belong to the size that is
  // stored.
  pw = TextSize(pw);
  ph = TextSize(ph);

  // Variable texts: the value replaces the text, measured in full, and is
  // cut before its first "･" unless that stands first.
  if (mexp.flag1 && CheckMojiExp1(ps)) {
    std::u16string s = GetMojiExp1(ly, ps);
    // Must come before the cut: for "A･B" the length is that of all three characters, though only
    // "A" is stored. Vertical text is measured by the fixed-width routine.
    const double len = (fl & 1) ? MojiWidthFixed(s, pw, pd) : MojiWidth(s, pw, pd);
    const int c = PosZero(u"\uFF65", s);
    if (c > 0) s.resize(static_cast<size_t>(c));
    // The end point passed in belonged to the unexpanded text, so it is worked out anew from the
    // start point, length and angle. From (10, 5) with length 20 at 90 degrees it is (10, 25), up
    // to rounding.
    px2 = px1 + len * std::cos(pa * kDegToRad);
    py2 = py1 + len * std::sin(pa * kDegToRad);
    return MojiATo(t, sp, ly, co, tp, bs, fl, px1, py1, px2, py2, pw, ph, pd, pa, pf, s);
  }

  // Control-coded texts become plain pieces and lines.
  if (mexp.flag2 && CheckMojiExp2(ps)) {
    const std::u16string s = GetMojiExp2Str(fl, ps);
    // With nothing left after expansion the text is stored with its codes. This also keeps
    // s.size() from being 0 in the division below.
    if (s.empty()) return MojiATo(t, sp, ly, co, tp, bs, fl, px1, py1, px2, py2, pw, ph, pd, pa, pf, ps);
    const double len = GetMojiExp2Len(fl, pw, pd, ps);
    // The fifth argument is the average advance per UTF-16 unit: a length of 30 over 6 units gives
    // 5. The pieces are then read from mexp.eLine and mexp.eMoji.
    GetMojiExp2exp(co, fl, px1, py1, len / static_cast<double>(s.size()), ph, pa, ps);
    const size_t nl = UsedCount(mexp.eLine, mexp.eLineN);
    for (size_t i = 0; i < nl; ++i) {
      // The reference stays good through the call, because LineTo adds to the lists of t and does
      // not touch mexp.
      const TDXF_Line& e = mexp.eLine[i];
      // Line type and width 0 leave both to the layer; only the colour comes from the piece.
      LineTo(t, sp, ly, e.col, 0, 0, e.x1, e.y1, e.x2, e.y2);
    }
    const size_t nm = UsedCount(mexp.eMoji, mexp.eMojiN);
    for (size_t i = 0; i < nm; ++i) {
      const TDXF_Moji& e = mexp.eMoji[i];
      // Turns the piece's two flags back into the bits that MojiATo takes apart again.
      const int32_t flags = (e.tate ? 1 : 0) + (e.syat ? 2 : 0);
      // Size, angle and colour are the piece's own, while the font is the whole text's. The
      // spacing is 0, not pd, which GetMojiExp2Len has already been given.
      MojiATo(t, sp, ly, e.col, tp, bs, flags, e.x1, e.y1, e.x2, e.y2, e.w, e.h, 0, e.a, pf, e.st);
    }
    // mexp belongs to the model and serves every text, so the pieces are dropped once stored, and
    // each count is reset along with its list.
    mexp.eLine.clear();
    mexp.eLineN = 0;
    mexp.eMoji.clear();
    mexp.eMojiN = 0;
    return true;
  }

  return MojiATo(t, sp, ly, co, tp, bs, fl, px1, py1, px2, py2, pw, ph, pd, pa, pf, ps);
}

bool TDXFmodel::ImageTo(const TDXF_EntLists& t, int32_t sp, int32_t ly, double px, double py, double pix, double piy,
                        double psx, double psy, double pa, const std::u16string& pf) {
  if (!t.Valid()) return false;
  ly = LayerOf(ly);
  // An image has no colour, line type or width to reduce, and its file name is stored without the
  // DxfBlankCtrl pass that fonts and texts get.
  TDXF_Image r{sp, ly, F(px), F(py), F(pix), F(piy), F(psx), F(psy), F(pa), pf, 0};
  return Push(*t.no, *t.noN, kDxfEntImage, *t.imag, *t.imagN, kDxfStepImage, std::move(r));
}

bool TDXFmodel::PLineTo(const TDXF_EntLists& t, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double w1,
                        double w2, bool cf, int32_t n, std::span<const TDXF_PLinePoint> pv) {
  if (!t.Valid()) return false;
  ly = LayerOf(ly);
  TDXF_PLine r;
  Head(r, sp, ly, co, tp, wd);
  r.wd1 = F(w1);
  r.wd2 = F(w2);
  r.clf = cf;
  // The sign of n is ignored and the span limits it: n of -4 with 3 points gives 3. Widening to
  // long long first lets even the lowest int32_t be negated.
  const size_t count = std::min<size_t>(static_cast<size_t>(std::llabs(static_cast<long long>(n))), pv.size());
  try {
    r.v.reserve(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (size_t i = 0; i < count; ++i) r.v.push_back({F(pv[i].x), F(pv[i].y), F(pv[i].a)});
  // The number of points really copied, which may be less than n.
  r.vn = static_cast<int32_t>(count);
  return Push(*t.no, *t.noN, kDxfEntPLine, *t.plin, *t.plinN, kDxfStepPLine, std::move(r));
}

bool TDXFmodel::DimTo(const TDXF_EntLists& t, int32_t sp, int32_t ly, const TDXF_Dimension& d) {
  // Inside a definition the dimension must name a valid block; in the drawing its bln is taken
  // without this test.
  if (!t.Valid() || (t.inBlock && !ValidBlock(d.bln))) return false;
  ly = LayerOf(ly);
  TDXF_Dimension r = d;
  // Space and layer come from the arguments and replace those copied from d; colour, line type and
  // width are d's, reduced against the settled layer.
  Head(r, sp, ly, d.col, d.typ, d.wid);
  // The fields are listed by hand, so a new coordinate or angle in TDXF_Dimension has to be added
  // here to be filtered too.
  for (double* v : {&r.x0, &r.y0, &r.x1, &r.y1, &r.x3, &r.y3, &r.x4, &r.y4, &r.x5, &r.y5, &r.x6, &r.y6,
                    &r.hlen, &r.ang, &r.hang, &r.sang})
    *v = F(*v);
  r.sst = DxfBlankCtrl(d.sst);
  r.str = DxfBlankCtrl(d.str);
  return Push(*t.no, *t.noN, kDxfEntDim, *t.dim, *t.dimN, kDxfStepEntity, std::move(r));
}

bool TDXFmodel::BlockTo(const TDXF_EntLists& t, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t n,
                        double px, double py, double pa, double pbx, double pby) {
  // n is the definition being placed. Inside another definition it must be valid already; in the
  // drawing it is taken as it is.
  if (!t.Valid() || (t.inBlock && !ValidBlock(n))) return false;
  ly = LayerOf(ly);
  TDXF_Block r{sp, ly, ReduceCol(ly, co), ReduceTyp(ly, tp), ReduceWid(ly, wd), n, F(px), F(py), F(pa),
               Scale(pbx), Scale(pby)};
  return Push(*t.no, *t.noN, kDxfEntBlock, *t.block, *t.blockN, kDxfStepEntity, std::move(r));
}

// ---- Model adders -------------------------------------------------------------

bool TDXFmodel::AddLine(int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double px1, double py1,
                        double px2, double py2) {
  // The drawing's adders differ from their block twins only in passing -1, so a change to how a
  // kind is stored belongs in the shared body.
  return LineTo(Target(-1), sp, ly, co, tp, wd, px1, py1, px2, py2);
}

bool TDXFmodel::AddArc(int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double px, double py,
                       double pr, double ph, double ps, double pd, double pk) {
  return ArcTo(Target(-1), sp, ly, co, tp, wd, px, py, pr, ph, ps, pd, pk);
}

bool TDXFmodel::AddTen(int32_t sp, int32_t ly, int32_t co, int32_t wd, int32_t cd, double px, double py,
                       double pa, double pb) {
  return TenTo(Target(-1), sp, ly, co, wd, cd, px, py, pa, pb);
}

bool TDXFmodel::AddSolid3(int32_t sp, int32_t ly, int32_t co, double px1, double py1, double px2, double py2,
                          double px3, double py3) {
  return Solid3To(Target(-1), sp, ly, co, px1, py1, px2, py2, px3, py3);
}

bool TDXFmodel::AddSolid4(int32_t sp, int32_t ly, int32_t co, double px1, double py1, double px2, double py2,
                          double px3, double py3, double px4, double py4) {
  return Solid4To(Target(-1), sp, ly, co, px1, py1, px2, py2, px3, py3, px4, py4);
}

bool TDXFmodel::AddMoji(int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t bs, int32_t fl, double px1,
                        double py1, double px2, double py2, double pw, double ph, double pd, double pa,
                        const std::u16string& pf, const std::u16string& ps) {
  // Expands variables and control codes where mexp's flags allow it, so one call may store several
  // entities; AddMojiA stores exactly one text.
  return MojiTo(Target(-1), sp, ly, co, tp, bs, fl, px1, py1, px2, py2, pw, ph, pd, pa, pf, ps);
}

bool TDXFmodel::AddMojiA(int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t bs, int32_t fl, double px1,
                         double py1, double px2, double py2, double pw, double ph, double pd, double pa,
                         const std::u16string& pf, const std::u16string& ps) {
  return MojiATo(Target(-1), sp, ly, co, tp, bs, fl, px1, py1, px2, py2, pw, ph, pd, pa, pf, ps);
}

bool TDXFmodel::AddImage(int32_t sp, int32_t ly, double px, double py, double pix, double piy, double psx,
                         double psy, double pa, const std::u16string& pf) {
  return ImageTo(Target(-1), sp, ly, px, py, pix, piy, psx, psy, pa, pf);
}

bool TDXFmodel::AddPLine(int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double w1, double w2,
                         bool cf, int32_t n, std::span<const TDXF_PLinePoint> pv) {
  return PLineTo(Target(-1), sp, ly, co, tp, wd, w1, w2, cf, n, pv);
}

bool TDXFmodel::AddDim(int32_t sp, int32_t ly, const TDXF_Dimension& d) { return DimTo(Target(-1), sp, ly, d); }

bool TDXFmodel::AddVPort(int32_t sp, double psc, double pdx, double pdy, double px, double py, double pw,
                         double ph, double pvx, double pvy, double pvh) {
  TDXF_ViewPort r;
  r.spc = sp;
  // Numbered from 1 in order of adding. The count rises only when Push succeeds, so a failed add
  // leaves its number to the next viewport.
  r.id = deVportN + 1;
  r.sc = Scale(psc);
  r.dx = F(pdx);
  r.dy = F(pdy);
  r.cx = F(px);
  r.cy = F(py);
  r.w = F(pw);
  r.h = F(ph);
  r.vx = F(pvx);
  r.vy = F(pvy);
  r.vh = F(pvh);
  // Uses the same Push as the shared bodies, so viewports take their place in the drawing order
  // among the other entities.
  return Push(deNo, deNoN, kDxfEntVPort, deVport, deVportN, kDxfStepVPort, std::move(r));
}

bool TDXFmodel::AddBlock(int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t n, double px,
                         double py, double pa, double pbx, double pby) {
  return BlockTo(Target(-1), sp, ly, co, tp, wd, n, px, py, pa, pbx, pby);
}

// ---- Block twins --------------------------------------------------------------

bool TDXFmodel::AddBlockLine(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd,
                             double px1, double py1, double px2, double py2) {
  // The test comes first because Target takes -1 to mean the drawing: without it, a bn of -1 would
  // add the line there instead of failing. The other twins rely on it in the same way.
  return ValidBlock(bn) && LineTo(Target(bn), sp, ly, co, tp, wd, px1, py1, px2, py2);
}

bool TDXFmodel::AddBlockArc(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double px,
                            double py, double pr, double ph, double ps, double pd, double pk) {
  return ValidBlock(bn) && ArcTo(Target(bn), sp, ly, co, tp, wd, px, py, pr, ph, ps, pd, pk);
}

bool TDXFmodel::AddBlockTen(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t wd, int32_t cd, double px,
                            double py, double pa, double pb) {
  return ValidBlock(bn) && TenTo(Target(bn), sp, ly, co, wd, cd, px, py, pa, pb);
}

bool TDXFmodel::AddBlockSolid3(int32_t bn, int32_t sp, int32_t ly, int32_t co, double px1, double py1,
                               double px2, double py2, double px3, double py3) {
  return ValidBlock(bn) && Solid3To(Target(bn), sp, ly, co, px1, py1, px2, py2, px3, py3);
}

bool TDXFmodel::AddBlockSolid4(int32_t bn, int32_t sp, int32_t ly, int32_t co, double px1, double py1,
                               double px2, double py2, double px3, double py3, double px4, double py4) {
  // When the last two corners coincide, the triangle goes into the same definition, as Solid4To
  // passes its lists on.
  return ValidBlock(bn) && Solid4To(Target(bn), sp, ly, co, px1, py1, px2, py2, px3, py3, px4, py4);
}

bool TDXFmodel::AddBlockMoji(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t bs, int32_t fl,
                             double px1, double py1, double px2, double py2, double pw, double ph, double pd,
                             double pa, const std::u16string& pf, const std::u16string& ps) {
  return ValidBlock(bn) && MojiTo(Target(bn), sp, ly, co, tp, bs, fl, px1, py1, px2, py2, pw, ph, pd, pa, pf, ps);
}

bool TDXFmodel::AddBlockMojiA(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t bs, int32_t fl,
                              double px1, double py1, double px2, double py2, double pw, double ph, double pd,
                              double pa, const std::u16string& pf, const std::u16string& ps) {
  return ValidBlock(bn) &&
         MojiATo(Target(bn), sp, ly, co, tp, bs, fl, px1, py1, px2, py2, pw, ph, pd, pa, pf, ps);
}

bool TDXFmodel::AddBlockImage(int32_t bn, int32_t sp, int32_t ly, double px, double py, double pix, double piy,
                              double psx, double psy, double pa, const std::u16string& pf) {
  return ValidBlock(bn) && ImageTo(Target(bn), sp, ly, px, py, pix, piy, psx, psy, pa, pf);
}

bool TDXFmodel::AddBlockPLine(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double w1,
                              double w2, bool cf, int32_t n, std::span<const TDXF_PLinePoint> pv) {
  return ValidBlock(bn) && PLineTo(Target(bn), sp, ly, co, tp, wd, w1, w2, cf, n, pv);
}

bool TDXFmodel::AddBlockDim(int32_t bn, int32_t sp, int32_t ly, const TDXF_Dimension& d) {
  // Two block numbers are tested: bn, which receives the dimension, here, and d.bln, which the
  // dimension names, in DimTo.
  return ValidBlock(bn) && DimTo(Target(bn), sp, ly, d);
}

bool TDXFmodel::AddBlockBlock(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t n,
                              double px, double py, double pa, double pbx, double pby) {
  // bn is the definition that receives the entry and n the one it places. BlockTo tests n because
  // the target is a definition.
  return ValidBlock(bn) && BlockTo(Target(bn), sp, ly, co, tp, wd, n, px, py, pa, pbx, pby);
}
