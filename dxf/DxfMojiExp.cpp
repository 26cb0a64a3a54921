// The text expressions of the model: its own expansion data and the shared
// text variables handed to the expansions.
#include <algorithm>

#include "core/UnitVal.h"
#include "core/JwwListView.h"
#include "dxf/DxfMojiCtrl.h"
#include "dxf/DxfMojiVar.h"
#include "dxf/SaveUnit.h"

bool TDXFmodel::CheckMojiExp1(const std::u16string& s) const { return qm::dxf::CheckMojiExp1(s); }

// Lends the model's expansion data to the context as views, so the strings and lists behind it
// must stay unchanged until the call returns. Nothing of the context is kept afterwards.
std::u16string TDXFmodel::GetMojiExp1(int32_t ly, const std::u16string& s) const {
  qm::dxf::MojiVarContext ctx;
  ctx.filename = mexp.filename;
  ctx.filedate = mexp.filedate;
  ctx.memo1 = mexp.memo1;
  ctx.memo2 = mexp.memo2;
  ctx.scale = mexp.scale;
  ctx.prtscale = mexp.prtscale;
  ctx.nowdate = mexp.nowdate;
  ctx.drawtime = mexp.drawtime;
  const size_t used = UsedCount(gMojiVar, gMojiVarN);
  // Entries past the used count stay out of the span, so leftovers in the shared list cannot match
  // a code.
  ctx.vars = std::span<const TStr2List>(gMojiVar.data(), used);
  return qm::dxf::GetMojiExp1(ctx, ly, s);
}

bool TDXFmodel::CheckMojiExp2(const std::u16string& s) const { return qm::dxf::CheckMojiExp2(s); }

std::u16string TDXFmodel::GetMojiExp2Str(int32_t fl, const std::u16string& s) const {
  return qm::dxf::GetMojiExp2Str(fl, s);
}

double TDXFmodel::GetMojiExp2Len(int32_t fl, double pw, double pd, const std::u16string& s) const {
  return qm::dxf::GetMojiExp2Len(fl, pw, pd, s);
}

void TDXFmodel::GetMojiExp2exp(int32_t co, int32_t fl, double px1, double py1, double pw, double ph, double pa,
                               const std::u16string& s) {
  qm::dxf::GetMojiExp2exp(mexp.col, co, fl, px1, py1, pw, ph, pa, s, mexp.eLine, mexp.eMoji);
  // The call empties and refills both lists, so the counts are taken after it. Taken earlier, they
  // would still hold the sizes of the previous text.
  mexp.eLineN = static_cast<int32_t>(mexp.eLine.size());
  mexp.eMojiN = static_cast<int32_t>(mexp.eMoji.size());
}
