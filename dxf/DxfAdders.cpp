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

// The lists one adder writes into: the model's own or one definition's.
struct TDXFmodel::EntTarget {
  std::vector<TDXF_EntNo>& no;
  int32_t& noN;
  std::vector<TDXF_Line>& line;
  int32_t& lineN;
  std::vector<TDXF_Circle>& circ;
  int32_t& circN;
  std::vector<TDXF_Arc>& arc;
  int32_t& arcN;
  std::vector<TDXF_Ellipse>& elli;
  int32_t& elliN;
  std::vector<TDXF_Ten>& ten;
  int32_t& tenN;
  std::vector<TDXF_Solid3>& sld3;
  int32_t& sld3N;
  std::vector<TDXF_Solid4>& sld4;
  int32_t& sld4N;
  std::vector<TDXF_Moji>& moji;
  int32_t& mojiN;
  std::vector<TDXF_Image>& imag;
  int32_t& imagN;
  std::vector<TDXF_PLine>& plin;
  int32_t& plinN;
  std::vector<TDXF_Dimension>& dim;
  int32_t& dimN;
  std::vector<TDXF_Block>& block;
  int32_t& blockN;
};

TDXFmodel::EntTarget TDXFmodel::ModelTarget() {
  return {deNo,   deNoN,   deLine, deLineN, deCirc, deCircN, deArc,  deArcN,  deElli,
          deElliN, deTen,  deTenN, deSld3,  deSld3N, deSld4, deSld4N, deMoji, deMojiN,
          deImag, deImagN, dePLin, dePLinN, deDim,  deDimN,  deBlock, deBlockN};
}

TDXFmodel::EntTarget TDXFmodel::BlockTarget(int32_t bn) {
  TDXF_BlockDef& b = deBlockDef[bn];
  return {b.dmNo,   b.dmNoN,   b.dmLine, b.dmLineN, b.dmCirc, b.dmCircN, b.dmArc,  b.dmArcN,  b.dmElli,
          b.dmElliN, b.dmTen,  b.dmTenN, b.dmSld3,  b.dmSld3N, b.dmSld4, b.dmSld4N, b.dmMoji, b.dmMojiN,
          b.dmImag, b.dmImagN, b.dmPLin, b.dmPLinN, b.dmDim,  b.dmDimN,  b.dmBlock, b.dmBlockN};
}

namespace {

// Appends rec, growing the capacity by at least step at a time (doubling, so
// that long lists stay linear to fill). False, with nothing changed, when
// the list cannot grow.
template <class T>
bool PushOne(std::vector<T>& list, int32_t& n, int32_t step, T&& rec) {
  try {
    if (static_cast<size_t>(n) >= list.capacity())
      list.reserve(std::max<size_t>(static_cast<size_t>(n) + step, list.capacity() * 2));
    list.push_back(std::move(rec));
  } catch (const std::bad_alloc&) {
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
  if (!PushOne(no, noN, kDxfStepEntNo, TDXF_EntNo{kind, n})) return false;
  if (!PushOne(list, n, step, std::move(rec))) {
    no.pop_back();
    --noN;
    return false;
  }
  return true;
}

double F(double x) { return DxfFinite(x, 0.0); }
double Scale(double x) { return DxfFinite(x, 1.0); }

double TextSize(double x) {
  x = std::fabs(DxfFinite(x, 0.0));
  if (x < 1e-10) return 1e-10;
  if (x > 1e10) return 1e10;
  return x;
}

constexpr double kDegToRad = std::numbers::pi / 180.0;

}  // namespace

// ---- Layer and by-layer reduction ---------------------------------------------

// An entity on a layer that is not in the table goes to layer "0", so that
// every stored layer index names a layer.
int32_t TDXFmodel::LayerOf(int32_t ly) const { return ly >= 0 && ly < layn ? ly : (layn > 0 ? 0 : ly); }

int32_t TDXFmodel::ReduceCol(int32_t ly, int32_t co) const {
  return ly >= 0 && ly < layn && lays[ly].col == co ? 0 : co;
}
int32_t TDXFmodel::ReduceTyp(int32_t ly, int32_t tp) const {
  return ly >= 0 && ly < layn && lays[ly].ltp == tp ? 0 : tp;
}
int32_t TDXFmodel::ReduceWid(int32_t ly, int32_t wd) const {
  return ly >= 0 && ly < layn && lays[ly].wid == wd ? 0 : wd;
}

template <class R>
void TDXFmodel::Head(R& r, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd) const {
  r.spc = sp;
  r.lay = ly;
  r.col = ReduceCol(ly, co);
  r.typ = ReduceTyp(ly, tp);
  r.wid = ReduceWid(ly, wd);
}

// ---- One body per kind, for the model and the definitions ----------------------

bool TDXFmodel::LineTo(EntTarget t, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double px1,
                       double py1, double px2, double py2) {
  ly = LayerOf(ly);
  TDXF_Line r;
  Head(r, sp, ly, co, tp, wd);
  r.x1 = F(px1);
  r.y1 = F(py1);
  r.x2 = F(px2);
  r.y2 = F(py2);
  return Push(t.no, t.noN, kDxfEntLine, t.line, t.lineN, kDxfStepEntity, std::move(r));
}

bool TDXFmodel::ArcTo(EntTarget t, bool inBlock, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd,
                      double px, double py, double pr, double ph, double ps, double pd, double pk) {
  ly = LayerOf(ly);
  ph = Scale(ph);
  ps = F(ps);
  pd = F(pd);
  pk = F(pk);
  const bool full = std::fabs(std::fabs(pd) - 360) <= 1e-14;
  const bool zero = std::fabs(pd) <= 1e-14;
  const int32_t col = ReduceCol(ly, co), typ = ReduceTyp(ly, tp), wid = ReduceWid(ly, wd);
  if (std::fabs(ph - 1) <= 1e-14) {
    // A definition keeps a sweep of 360 as an arc: only a zero sweep is a circle there.
    if (zero || (full && !inBlock)) {
      TDXF_Circle r{sp, ly, col, typ, wid, F(px), F(py), F(pr)};
      return Push(t.no, t.noN, kDxfEntCircle, t.circ, t.circN, kDxfStepEntity, std::move(r));
    }
    // The tilt of a circular arc folds into its start angle.
    TDXF_Arc r{sp, ly, col, typ, wid, F(px), F(py), F(pr), NormDeg360(ps + pk), pd};
    return Push(t.no, t.noN, kDxfEntArc, t.arc, t.arcN, kDxfStepEntity, std::move(r));
  }
  if (!inBlock && (full || zero)) pd = 0;
  TDXF_Ellipse r{sp, ly, col, typ, wid, F(px), F(py), F(pr), ph, ps, pd, pk};
  return Push(t.no, t.noN, kDxfEntEllipse, t.elli, t.elliN, kDxfStepEntity, std::move(r));
}

bool TDXFmodel::TenTo(EntTarget t, int32_t sp, int32_t ly, int32_t co, int32_t wd, int32_t cd, double px,
                      double py, double pa, double pb) {
  ly = LayerOf(ly);
  TDXF_Ten r{sp, ly, ReduceCol(ly, co), ReduceWid(ly, wd), cd, F(px), F(py), F(pa), Scale(pb)};
  return Push(t.no, t.noN, kDxfEntTen, t.ten, t.tenN, kDxfStepEntity, std::move(r));
}

bool TDXFmodel::Solid3To(EntTarget t, int32_t sp, int32_t ly, int32_t co, double px1, double py1, double px2,
                         double py2, double px3, double py3) {
  ly = LayerOf(ly);
  TDXF_Solid3 r{sp, ly, ReduceCol(ly, co), F(px1), F(py1), F(px2), F(py2), F(px3), F(py3)};
  return Push(t.no, t.noN, kDxfEntSolid3, t.sld3, t.sld3N, kDxfStepEntity, std::move(r));
}

bool TDXFmodel::Solid4To(EntTarget t, int32_t sp, int32_t ly, int32_t co, double px1, double py1, double px2,
                         double py2, double px3, double py3, double px4, double py4) {
  ly = LayerOf(ly);
  if (SamePointE12(px3, py3, px4, py4)) return Solid3To(t, sp, ly, co, px1, py1, px2, py2, px3, py3);
  TDXF_Solid4 r{sp, ly, ReduceCol(ly, co), F(px1), F(py1), F(px2), F(py2), F(px3), F(py3), F(px4), F(py4)};
  return Push(t.no, t.noN, kDxfEntSolid4, t.sld4, t.sld4N, kDxfStepEntity, std::move(r));
}

bool TDXFmodel::MojiATo(EntTarget t, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t bs, int32_t fl,
                        double px1, double py1, double px2, double py2, double pw, double ph, double pd,
                        double pa, const std::u16string& pf, const std::u16string& ps) {
  ly = LayerOf(ly);
  TDXF_Moji r;
  r.spc = sp;
  r.lay = ly;
  r.col = ReduceCol(ly, co);
  r.typ = tp;
  r.bas = bs;
  r.tate = (fl & 1) != 0;
  r.syat = !r.tate && (fl & 2) != 0;  // a vertical text is never slanted
  r.x1 = F(px1);
  r.y1 = F(py1);
  r.x2 = F(px2);
  r.y2 = F(py2);
  r.w = TextSize(pw);
  r.h = TextSize(ph);
  r.d = F(pd);
  r.a = F(pa);
  r.fo = DxfBlankCtrl(pf);
  r.st = DxfBlankCtrl(ps);
  return Push(t.no, t.noN, kDxfEntMoji, t.moji, t.mojiN, kDxfStepEntity, std::move(r));
}

bool TDXFmodel::MojiTo(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t bs, int32_t fl,
                       double px1, double py1, double px2, double py2, double pw, double ph, double pd,
                       double pa, const std::u16string& pf, const std::u16string& ps) {
  ly = LayerOf(ly);
  EntTarget t = bn < 0 ? ModelTarget() : BlockTarget(bn);
  pw = TextSize(pw);
  ph = TextSize(ph);

  // Variable texts: the value replaces the text, measured in full, and is
  // cut before its first "･" unless that stands first.
  if (mexp.flag1 && CheckMojiExp1(ps)) {
    std::u16string s = GetMojiExp1(ly, ps);
    const double len = (fl & 1) ? MojiWidthFixed(s, pw, pd) : MojiWidth(s, pw, pd);
    const int c = PosZero(u"\uFF65", s);
    if (c > 0) s.resize(static_cast<size_t>(c));
    px2 = px1 + len * std::cos(pa * kDegToRad);
    py2 = py1 + len * std::sin(pa * kDegToRad);
    return MojiATo(t, sp, ly, co, tp, bs, fl, px1, py1, px2, py2, pw, ph, pd, pa, pf, s);
  }

  // Control-coded texts become plain pieces and lines.
  if (mexp.flag2 && CheckMojiExp2(ps)) {
    const std::u16string s = GetMojiExp2Str(fl, ps);
    if (s.empty()) return MojiATo(t, sp, ly, co, tp, bs, fl, px1, py1, px2, py2, pw, ph, pd, pa, pf, ps);
    const double len = GetMojiExp2Len(fl, pw, pd, ps);
    GetMojiExp2exp(co, fl, px1, py1, len / static_cast<double>(s.size()), ph, pa, ps);
    const size_t nl = UsedCount(mexp.eLine, mexp.eLineN);
    for (size_t i = 0; i < nl; ++i) {
      const TDXF_Line& e = mexp.eLine[i];
      LineTo(t, sp, ly, e.col, 0, 0, e.x1, e.y1, e.x2, e.y2);
    }
    const size_t nm = UsedCount(mexp.eMoji, mexp.eMojiN);
    for (size_t i = 0; i < nm; ++i) {
      const TDXF_Moji& e = mexp.eMoji[i];
      const int32_t flags = (e.tate ? 1 : 0) + (e.syat ? 2 : 0);
      MojiATo(t, sp, ly, e.col, tp, bs, flags, e.x1, e.y1, e.x2, e.y2, e.w, e.h, 0, e.a, pf, e.st);
    }
    mexp.eLine.clear();
    mexp.eLineN = 0;
    mexp.eMoji.clear();
    mexp.eMojiN = 0;
    return true;
  }

  return MojiATo(t, sp, ly, co, tp, bs, fl, px1, py1, px2, py2, pw, ph, pd, pa, pf, ps);
}

bool TDXFmodel::ImageTo(EntTarget t, int32_t sp, int32_t ly, double px, double py, double pix, double piy,
                        double psx, double psy, double pa, const std::u16string& pf) {
  ly = LayerOf(ly);
  TDXF_Image r{sp, ly, F(px), F(py), F(pix), F(piy), F(psx), F(psy), F(pa), pf, 0};
  return Push(t.no, t.noN, kDxfEntImage, t.imag, t.imagN, kDxfStepImage, std::move(r));
}

bool TDXFmodel::PLineTo(EntTarget t, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double w1,
                        double w2, bool cf, int32_t n, std::span<const TDXF_PLinePoint> pv) {
  ly = LayerOf(ly);
  TDXF_PLine r;
  Head(r, sp, ly, co, tp, wd);
  r.wd1 = F(w1);
  r.wd2 = F(w2);
  r.clf = cf;
  const size_t count = std::min<size_t>(static_cast<size_t>(std::llabs(static_cast<long long>(n))), pv.size());
  try {
    r.v.reserve(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (size_t i = 0; i < count; ++i) r.v.push_back({F(pv[i].x), F(pv[i].y), F(pv[i].a)});
  r.vn = static_cast<int32_t>(count);
  return Push(t.no, t.noN, kDxfEntPLine, t.plin, t.plinN, kDxfStepPLine, std::move(r));
}

bool TDXFmodel::DimTo(EntTarget t, int32_t sp, int32_t ly, const TDXF_Dimension& d) {
  ly = LayerOf(ly);
  TDXF_Dimension r = d;
  Head(r, sp, ly, d.col, d.typ, d.wid);
  for (double* v : {&r.x0, &r.y0, &r.x1, &r.y1, &r.x3, &r.y3, &r.x4, &r.y4, &r.x5, &r.y5, &r.x6, &r.y6,
                    &r.hlen, &r.ang, &r.hang, &r.sang})
    *v = F(*v);
  r.sst = DxfBlankCtrl(d.sst);
  r.str = DxfBlankCtrl(d.str);
  return Push(t.no, t.noN, kDxfEntDim, t.dim, t.dimN, kDxfStepEntity, std::move(r));
}

bool TDXFmodel::BlockTo(EntTarget t, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t n,
                        double px, double py, double pa, double pbx, double pby) {
  ly = LayerOf(ly);
  TDXF_Block r{sp, ly, ReduceCol(ly, co), ReduceTyp(ly, tp), ReduceWid(ly, wd), n, F(px), F(py), F(pa),
               Scale(pbx), Scale(pby)};
  return Push(t.no, t.noN, kDxfEntBlock, t.block, t.blockN, kDxfStepEntity, std::move(r));
}

// ---- Model adders -------------------------------------------------------------

bool TDXFmodel::AddLine(int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double px1, double py1,
                        double px2, double py2) {
  return LineTo(ModelTarget(), sp, ly, co, tp, wd, px1, py1, px2, py2);
}

bool TDXFmodel::AddArc(int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double px, double py,
                       double pr, double ph, double ps, double pd, double pk) {
  return ArcTo(ModelTarget(), false, sp, ly, co, tp, wd, px, py, pr, ph, ps, pd, pk);
}

bool TDXFmodel::AddTen(int32_t sp, int32_t ly, int32_t co, int32_t wd, int32_t cd, double px, double py,
                       double pa, double pb) {
  return TenTo(ModelTarget(), sp, ly, co, wd, cd, px, py, pa, pb);
}

bool TDXFmodel::AddSolid3(int32_t sp, int32_t ly, int32_t co, double px1, double py1, double px2, double py2,
                          double px3, double py3) {
  return Solid3To(ModelTarget(), sp, ly, co, px1, py1, px2, py2, px3, py3);
}

bool TDXFmodel::AddSolid4(int32_t sp, int32_t ly, int32_t co, double px1, double py1, double px2, double py2,
                          double px3, double py3, double px4, double py4) {
  return Solid4To(ModelTarget(), sp, ly, co, px1, py1, px2, py2, px3, py3, px4, py4);
}

bool TDXFmodel::AddMoji(int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t bs, int32_t fl, double px1,
                        double py1, double px2, double py2, double pw, double ph, double pd, double pa,
                        const std::u16string& pf, const std::u16string& ps) {
  return MojiTo(-1, sp, ly, co, tp, bs, fl, px1, py1, px2, py2, pw, ph, pd, pa, pf, ps);
}

bool TDXFmodel::AddMojiA(int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t bs, int32_t fl, double px1,
                         double py1, double px2, double py2, double pw, double ph, double pd, double pa,
                         const std::u16string& pf, const std::u16string& ps) {
  return MojiATo(ModelTarget(), sp, ly, co, tp, bs, fl, px1, py1, px2, py2, pw, ph, pd, pa, pf, ps);
}

bool TDXFmodel::AddImage(int32_t sp, int32_t ly, double px, double py, double pix, double piy, double psx,
                         double psy, double pa, const std::u16string& pf) {
  return ImageTo(ModelTarget(), sp, ly, px, py, pix, piy, psx, psy, pa, pf);
}

bool TDXFmodel::AddPLine(int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double w1, double w2,
                         bool cf, int32_t n, std::span<const TDXF_PLinePoint> pv) {
  return PLineTo(ModelTarget(), sp, ly, co, tp, wd, w1, w2, cf, n, pv);
}

bool TDXFmodel::AddDim(int32_t sp, int32_t ly, const TDXF_Dimension& d) { return DimTo(ModelTarget(), sp, ly, d); }

bool TDXFmodel::AddVPort(int32_t sp, double psc, double pdx, double pdy, double px, double py, double pw,
                         double ph, double pvx, double pvy, double pvh) {
  TDXF_ViewPort r;
  r.spc = sp;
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
  return Push(deNo, deNoN, kDxfEntVPort, deVport, deVportN, kDxfStepVPort, std::move(r));
}

bool TDXFmodel::AddBlock(int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t n, double px,
                         double py, double pa, double pbx, double pby) {
  return BlockTo(ModelTarget(), sp, ly, co, tp, wd, n, px, py, pa, pbx, pby);
}

// ---- Block twins --------------------------------------------------------------

bool TDXFmodel::AddBlockLine(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd,
                             double px1, double py1, double px2, double py2) {
  return ValidBlock(bn) && LineTo(BlockTarget(bn), sp, ly, co, tp, wd, px1, py1, px2, py2);
}

bool TDXFmodel::AddBlockArc(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double px,
                            double py, double pr, double ph, double ps, double pd, double pk) {
  return ValidBlock(bn) && ArcTo(BlockTarget(bn), true, sp, ly, co, tp, wd, px, py, pr, ph, ps, pd, pk);
}

bool TDXFmodel::AddBlockTen(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t wd, int32_t cd, double px,
                            double py, double pa, double pb) {
  return ValidBlock(bn) && TenTo(BlockTarget(bn), sp, ly, co, wd, cd, px, py, pa, pb);
}

bool TDXFmodel::AddBlockSolid3(int32_t bn, int32_t sp, int32_t ly, int32_t co, double px1, double py1,
                               double px2, double py2, double px3, double py3) {
  return ValidBlock(bn) && Solid3To(BlockTarget(bn), sp, ly, co, px1, py1, px2, py2, px3, py3);
}

bool TDXFmodel::AddBlockSolid4(int32_t bn, int32_t sp, int32_t ly, int32_t co, double px1, double py1,
                               double px2, double py2, double px3, double py3, double px4, double py4) {
  return ValidBlock(bn) && Solid4To(BlockTarget(bn), sp, ly, co, px1, py1, px2, py2, px3, py3, px4, py4);
}

bool TDXFmodel::AddBlockMoji(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t bs, int32_t fl,
                             double px1, double py1, double px2, double py2, double pw, double ph, double pd,
                             double pa, const std::u16string& pf, const std::u16string& ps) {
  return ValidBlock(bn) && MojiTo(bn, sp, ly, co, tp, bs, fl, px1, py1, px2, py2, pw, ph, pd, pa, pf, ps);
}

bool TDXFmodel::AddBlockMojiA(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t bs, int32_t fl,
                              double px1, double py1, double px2, double py2, double pw, double ph, double pd,
                              double pa, const std::u16string& pf, const std::u16string& ps) {
  return ValidBlock(bn) &&
         MojiATo(BlockTarget(bn), sp, ly, co, tp, bs, fl, px1, py1, px2, py2, pw, ph, pd, pa, pf, ps);
}

bool TDXFmodel::AddBlockImage(int32_t bn, int32_t sp, int32_t ly, double px, double py, double pix, double piy,
                              double psx, double psy, double pa, const std::u16string& pf) {
  return ValidBlock(bn) && ImageTo(BlockTarget(bn), sp, ly, px, py, pix, piy, psx, psy, pa, pf);
}

bool TDXFmodel::AddBlockPLine(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, double w1,
                              double w2, bool cf, int32_t n, std::span<const TDXF_PLinePoint> pv) {
  return ValidBlock(bn) && PLineTo(BlockTarget(bn), sp, ly, co, tp, wd, w1, w2, cf, n, pv);
}

bool TDXFmodel::AddBlockDim(int32_t bn, int32_t sp, int32_t ly, const TDXF_Dimension& d) {
  return ValidBlock(bn) && ValidBlock(d.bln) && DimTo(BlockTarget(bn), sp, ly, d);
}

bool TDXFmodel::AddBlockBlock(int32_t bn, int32_t sp, int32_t ly, int32_t co, int32_t tp, int32_t wd, int32_t n,
                              double px, double py, double pa, double pbx, double pby) {
  return ValidBlock(bn) && ValidBlock(n) && BlockTo(BlockTarget(bn), sp, ly, co, tp, wd, n, px, py, pa, pbx, pby);
}
