/*
 * Keeps JWW entity arrays in step with their counts, replaces pen values outside the known ranges
 * and swaps text variables for their values. The pen defaults and the substitution switch are
 * process-wide, so they must be set before the checks and replacements that read them; JwwTypeInit
 * puts them back and empties the variable table.
 */
#include "core/jwwtype.h"

#include "core/JwwListView.h"
#include "core/UnitVal.h"

int32_t gJwwDefPenColor = 1;
int32_t gJwwDefPenStyle = 1;
int32_t gJwwMojiSubst = 0;

int32_t TJwwEntListRef::KindCount(int32_t kind) const {
  switch (kind) {
    case kJwwEntLine: return LineN;
    case kJwwEntEnko: return EnkoN;
    case kJwwEntTen: return TenN;
    case kJwwEntMoji: return MojiN;
    case kJwwEntSunpo: return SunpoN;
    case kJwwEntSolid: return SolidN;
    case kJwwEntBlock: return BlockN;
    default: return -1;
  }
}

namespace {
template <class T>
void CutTo(std::vector<T>& v, int32_t n) {
  // A negative count empties the array; a count above its size adds nothing.
  if (n < 0) n = 0;
  if (v.size() > static_cast<size_t>(n)) v.resize(static_cast<size_t>(n));
  v.shrink_to_fit();
}
template <class T>
void Empty(std::vector<T>& v, int32_t& n) {
  // Swapping with a temporary frees the storage, which clear() would keep.
  std::vector<T>().swap(v);
  n = 0;
}
}  // namespace

void TJwwEntListRef::TrimToCounts() {
  CutTo(Line, LineN);
  CutTo(Enko, EnkoN);
  CutTo(Ten, TenN);
  CutTo(Moji, MojiN);
  CutTo(Sunpo, SunpoN);
  CutTo(Solid, SolidN);
  CutTo(Block, BlockN);
}

void TJwwEntListRef::Clear() {
  Empty(No, NoN);
  Empty(Line, LineN);
  Empty(Enko, EnkoN);
  Empty(Ten, TenN);
  Empty(Moji, MojiN);
  Empty(Sunpo, SunpoN);
  Empty(Solid, SolidN);
  Empty(Block, BlockN);
}

void JwwTypeInit() {
  gJwwDefPenColor = 1;
  gJwwDefPenStyle = 1;
  gJwwMojiSubst = 0;
  qm::gMojiVarN = 0;
  qm::gMojiVar.clear();
}

namespace {
// So 0, 11, 100 and 357 all fail and give way to the default.
bool ColorValid(uint16_t c) { return (c >= 1 && c <= 10) || (c >= 101 && c <= 356); }
bool StyleValid(uint8_t s) { return (s >= 1 && s <= 9) || (s >= 11 && s <= 19) || (s >= 31 && s <= 62); }
}  // namespace

void CheckPenColor(uint16_t& col) {
  if (!ColorValid(col)) col = static_cast<uint16_t>(gJwwDefPenColor & 0xFFFF);
}

void CheckPenColorStyle(uint16_t& col, uint8_t& style) {
  CheckPenColor(col);
  if (!StyleValid(style)) style = static_cast<uint8_t>(gJwwDefPenStyle & 0xFF);
}

void MojiStrReplace(std::u16string& s) {
  if (gJwwMojiSubst != 1) return;
  if (s.size() < 2 || s[0] != u'%' || s[1] != u'%') return;
  int32_t n = qm::gMojiVarN;
  // The count is kept apart from the table, so it is capped before indexing.
  if (n > static_cast<int32_t>(qm::gMojiVar.size())) n = static_cast<int32_t>(qm::gMojiVar.size());
  for (int32_t i = 0; i < n; ++i) {
    // The whole text must match, and the first match wins.
    if (qm::gMojiVar[static_cast<size_t>(i)].s1 == s) {
      s = qm::gMojiVar[static_cast<size_t>(i)].s2;
      return;
    }
  }
}
