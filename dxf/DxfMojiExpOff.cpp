// Text expressions switched off: no text is taken for a variable or a
// control-coded text, so the text adders store every text as it stands.
// The real expansion replaces this file.
#include "dxf/SaveUnit.h"

bool TDXFmodel::CheckMojiExp1(const std::u16string&) const { return false; }

std::u16string TDXFmodel::GetMojiExp1(int32_t, const std::u16string& s) const { return s; }

bool TDXFmodel::CheckMojiExp2(const std::u16string&) const { return false; }

std::u16string TDXFmodel::GetMojiExp2Str(int32_t, const std::u16string&) const { return {}; }

double TDXFmodel::GetMojiExp2Len(int32_t, double, double, const std::u16string&) const { return 0; }

void TDXFmodel::GetMojiExp2exp(int32_t, int32_t, double, double, double, double, double,
                               const std::u16string&) {
  mexp.eLine.clear();
  mexp.eLineN = 0;
  mexp.eMoji.clear();
  mexp.eMojiN = 0;
}
