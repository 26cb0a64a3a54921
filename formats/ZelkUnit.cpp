// Lifecycle of the Zelk model: defaults and emptying.
#include "formats/ZelkUnit.h"

#include <utility>

namespace {

// Releases the storage itself, not only the elements, so an emptied model
// holds no object data at all.
template <class T>
void Release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

}  // namespace

TZelkData::TZelkData() { DataInit(); }

TZelkData::~TZelkData() { DataFree(); }

void TZelkData::DataInit() {
  Title.clear();
  li = TZelkLayerInfo{};
  psz = TZelkPaperSize{};
  ai = TZelkAxisInfo{};
  gi = TZelkGridInfo{};
  txtstl.fill(TZelkTextStyle{});
  dimstl.fill(TZelkDimStyle{});
  dimstlex.fill(TZelkDimStyleEx{});
  symstl = TZelkSymbolStyle{};
  prnstl = TZelkPrintStyle{};
  pri = TZelkPrintInfo{};
  coltbl.fill(0);
  viewinfo.fill(TZelkViewInfo{});

  EntN = 0;
  Release(Ent);
  ptN = 0;
  Release(pt);
  lnN = 0;
  Release(ln);
  lnxN = 0;
  Release(lnx);
  crN = 0;
  Release(cr);
  crxN = 0;
  Release(crx);
  epN = 0;
  Release(ep);
  epxN = 0;
  Release(epx);
  txN = 0;
  Release(tx);
  txxN = 0;
  Release(txx);
  bzN = 0;
  Release(bz);
  bzxN = 0;
  Release(bzx);
  plN = 0;
  Release(pl);
  plxN = 0;
  Release(plx);
  pgN = 0;
  Release(pg);
  pggN = 0;
  Release(pgg);
  pgmN = 0;
  Release(pgm);
  bmN = 0;
  Release(bm);
  bmxN = 0;
  Release(bmx);
  syN = 0;
  Release(sy);
  grN = 0;
  Release(gr);
  grdimN = 0;
  Release(grdim);
  grqleN = 0;
  Release(grqle);
  grbarN = 0;
  Release(grbar);

  CurGrpId = 0;
  CurGrpEn = 0;
  CurGrpN = 0;
  CurGrpNo = 0;
}

// The nested point lists and byte arrays belong to the array entries, so
// releasing the arrays releases them too, used entries and spare ones alike.
void TZelkData::DataFree() { DataInit(); }
