// Lifecycle and setters of the DXF model, and the global model.
#include <algorithm>

#include "dxf/SaveUnit.h"

TDXFmodel* DxfModel = nullptr;

// Frees the previous model before building the new one, so pointers to the old model die here, and
// DxfModel stays null if the construction throws.
void CreateDxfModel() {
  InitDxfPalette();
  FreeDxfModel();
  DxfModel = new TDXFmodel();
}

void FreeDxfModel() {
  delete DxfModel;
  DxfModel = nullptr;
}

TDXFmodel::TDXFmodel() {
  DataInit();
  // DataInit leaves deLgp empty, so the 16 groups are added after it; a later DataInit needs the
  // same refill before groups are indexed.
  deLgp.assign(16, TDXF_LGroup{});
}

TDXFmodel::~TDXFmodel() { DataInit(); }

void TDXFmodel::NameIndex::clear() {
  index.clear();
  nextSuffix.clear();
}

namespace {
template <class T>
void Release(std::vector<T>& list, int32_t& n) {
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<T>().swap(list);
  n = 0;
}
}  // namespace

// Resets the drawing data and the save settings, but AppNam, mexp and mojistyle are not touched
// and carry over.
void TDXFmodel::DataInit() {
  DXFHnd = 1;
  hn_blk = 0;
  Ver = kDxfVerAC1009;
  Spa = 0;
  Ltn = 2;
  MinWx = 0;
  MinWy = 0;
  MaxWx = 10;
  MaxWy = 10;
  papx = 297;
  papy = 210;
  pscale = 1.0;
  laynametyp = 0;
  tentyp = 0;
  tenidx = -1;
  tenrad = 0.5;

  Release(ltps, ltpn);
  Release(lays, layn);
  Release(msts, mstn);
  Release(deNo, deNoN);
  Release(deLine, deLineN);
  Release(deCirc, deCircN);
  Release(deArc, deArcN);
  Release(deElli, deElliN);
  Release(deTen, deTenN);
  Release(deSld3, deSld3N);
  Release(deSld4, deSld4N);
  Release(deMoji, deMojiN);
  Release(deImag, deImagN);
  Release(dePLin, dePLinN);
  Release(deVport, deVportN);
  Release(deDim, deDimN);
  Release(deBlock, deBlockN);
  Release(deBlockDef, deBlockDefN);
  Release(deFList, deFListN);
  std::vector<TDXF_LGroup>().swap(deLgp);
  Release(zw_h, zw_hn);
  Release(zw_v, zw_vn);
  Release(zw_w, zw_wn);
  Release(dpw1, dpw1n);
  Release(dpw2, dpw2n);
  pwIdx_.clear();
  // Zw_First recognises a stale index by the frame count alone, so the index has to go together
  // with zw_w.
  zwIdx_.reset();

  ltpNames_.clear();
  layNames_.clear();
  styNames_.clear();
  blkNames_.clear();
  blkIds_.clear();
  flistSrc_.clear();
  flistDst_.clear();
  flistNext_.clear();
}

// Zw_SortN cuts the frame list to one when Ver is kDxfVerAC1009, so the version has to be set
// before that sort.
void TDXFmodel::SetDXFVer(int32_t v, int32_t sp) {
  Ver = v;
  Spa = sp;
}

void TDXFmodel::SetAppName(const std::u16string& s) { AppNam = s; }

void TDXFmodel::SetPap(double Mix, double Miy, double Max, double May, double pax, double pay) {
  MinWx = Mix;
  MinWy = Miy;
  MaxWx = Max;
  MaxWy = May;
  papx = pax;
  papy = pay;
}

void TDXFmodel::SetScale(double scl) { pscale = scl; }

void TDXFmodel::SetMojiExpInfo(bool fl1, bool fl2, const std::u16string& fname, const std::u16string& mem1,
                               const std::u16string& mem2, TDateTime fdate, TDateTime ndate, int32_t dtime,
                               double pscl, std::span<const double> lgscale, std::span<const int32_t> cl) {
  mexp.flag1 = fl1;
  mexp.flag2 = fl2;
  mexp.filename = fname;
  mexp.filedate = fdate;
  mexp.memo1 = mem1;
  mexp.memo2 = mem2;
  // A short span is padded, here with 1.0 and for the colours below with 7; surplus entries are
  // ignored.
  for (size_t i = 0; i < mexp.scale.size(); ++i) mexp.scale[i] = i < lgscale.size() ? lgscale[i] : 1.0;
  mexp.prtscale = pscl;
  mexp.nowdate = ndate;
  mexp.drawtime = dtime;
  for (size_t i = 0; i < mexp.col.size(); ++i) mexp.col[i] = i < cl.size() ? cl[i] : 7;
  mexp.eLine.clear();
  mexp.eLineN = 0;
  mexp.eMoji.clear();
  mexp.eMojiN = 0;
}

void TDXFmodel::SetLayerNameType(int32_t n) { laynametyp = n; }

void TDXFmodel::SetTenTransType(int32_t n, double r) {
  tentyp = n;
  tenrad = r;
}

void TDXFmodel::SetMojiStyle(int32_t n) { mojistyle = n; }
