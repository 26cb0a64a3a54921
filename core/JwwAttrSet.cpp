/*
 * Copies a drawing's own pens and line types from its JWW records into a TgraAttribute display
 * table. Both entry points first derive a factor that turns the file's whole-number widths or
 * pitches into lengths, then take the screen values in mode 1 or the printer values in mode 2.
 * Line types pass through PatternSegments, which turns bit patterns into signed lengths, and
 * FillSlot, which stores them. Mode 0 leaves the table as it was, and so does an empty first pen
 * or line type list.
 */
#include "core/JwwAttrSet.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Func_2.h"
#include "core/JwwUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"

namespace qm {

namespace {

// A pattern word read from its top bit down: each run of equal bits is one
// segment, drawn for set bits and a gap for clear ones.
std::vector<double> PatternSegments(uint32_t L, double p) {
  // Drawn runs come out positive and gaps negative, k bits giving k * p. For example 0xFFFF0000
  // gives 16p, -16p, while 0 gives the single gap -32p. Runs at the two ends of the word are not
  // joined.
  std::vector<double> seg;
  int bit = 31;
  while (bit >= 0) {
    const bool on = ((L >> bit) & 1u) != 0;
    int k = 0;
    while (bit >= 0 && (((L >> bit) & 1u) != 0) == on) {
      ++k;
      --bit;
    }
    seg.push_back(on ? k * p : -(k * p));
  }
  return seg;
}

void FillSlot(TgraAttribute& a, int slot, double amp, const std::vector<double>& seg) {
  a.SetAttrTypamp_(slot, amp);
  // The table stores a segment only below the slot's count: count first.
  a.SetAttrTypseg_(slot, static_cast<int32_t>(seg.size()));
  for (size_t i = 0; i < seg.size(); ++i) a.SetAttrTyppa1_(slot, static_cast<int32_t>(i), seg[i]);
  a.SetAttrTypPit_(slot);
}

}  // namespace

void JwwFileColorSet(const TJwwData& JW, TgraAttribute& a) {
  // Entry 0 holds the background colour read further down, so the list must not be empty.
  if (JW.EntCol.empty()) return;
  const TEntJwwHeader& h = JW.Enthd;
  double unit;
  // A negative value from -1 to -100 is a divisor: -50 gives a unit of 1/50 = 0.02. Below -100 the
  // unit stays at 0.01.
  if (h.nMaxDrawWid >= -100 && h.nMaxDrawWid <= -1) unit = -1.0 / h.nMaxDrawWid;
  else if (h.nMaxDrawWid < -100) unit = 0.01;
  else if (h.jwVer <= 420 || h.nPrtDpi <= 0) unit = gJwwDpiFlag != 0 ? 85.0 / 1000 : 42.0 / 1000;
  else unit = h.nPrtDpi == 1 ? 85.0 / 1000 : 42.0 / 1000;

  const int mode = gJwwColorMode;
  if (mode == 1 || mode == 2) {
    const bool scr = mode == 1;
    for (int n = 1; n <= 8 && n < static_cast<int>(JW.EntCol.size()); ++n) {
      const TEntJwwColorNo& c = JW.EntCol[n];
      const uint32_t col = static_cast<uint32_t>(scr ? c.aPenColor : c.aPrtPenColor);
      const int32_t w = scr ? c.anPenWidth : c.anPrtPenWidth;
      a.SetAttrCol(n, ColorToAlpha(col), w * unit, c.adPrtTenHankei);
    }
    // The extended colours go to table entries 101 to 356, clear of pens 1 to 8, and their widths
    // use a fixed 0.01 whatever unit was found above.
    for (int i = 1; i <= 256 && i < static_cast<int>(JW.EntColS.size()); ++i) {
      const TEntJwwColorExNo& c = JW.EntColS[i];
      const uint32_t col = static_cast<uint32_t>(scr ? c.aPenColor : c.aPrtPenColor);
      const int32_t w = scr ? c.anPenWidth : c.anPrtPenWidth;
      a.SetAttrCol(100 + i, ColorToAlpha(col), w * 0.01, c.adPrtTenHankei);
    }
  }
  if (mode > 0) {
    const uint32_t bg = static_cast<uint32_t>(mode == 1 ? JW.EntCol[0].aPenColor : JW.EntCol[0].aPrtPenColor);
    // Red is in the low byte. Only a nearly black or nearly white background picks a scheme; with
    // any channel from 21 to 234 both the table and gBackColorNo keep their setting.
    const uint32_t r = bg & 0xFF, g = (bg >> 8) & 0xFF, b = (bg >> 16) & 0xFF;
    if (r <= 20 && g <= 20 && b <= 20) {
      gBackColorNo = 1;
      a.SetBackColor(1);
    } else if (r >= 235 && g >= 235 && b >= 235) {
      gBackColorNo = 0;
      a.SetBackColor(0);
    }
  }
}
void JwwFileLtypeSet(const TJwwData& JW, TgraAttribute& a) {
  if (JW.EntLtp1.empty()) return;
  const TEntJwwHeader& h = JW.Enthd;
  double e;
  if (h.nMaxDrawWid < 0) e = gLtypeUnit;
  else if (h.jwVer <= 420 || h.nPrtDpi <= 0) e = gJwwDpiFlag != 0 ? 85.0 / 1000 : gLtypeUnit;
  else e = h.nPrtDpi == 1 ? 85.0 / 1000 : 42.0 / 1000;

  const int mode = gJwwLtypeMode;
  if (mode != 1 && mode != 2) return;
  const bool scr = mode == 1;
  FillSlot(a, 0, 0, {});
  for (int i = 0; i < 8 && i < static_cast<int>(JW.EntLtp1.size()); ++i) {
    const TEntJwwLineTypeNo& t = JW.EntLtp1[i];
    const double p = (scr ? t.anTokushuSenPich : t.anPrtTokushuSenPich) * e;
    FillSlot(a, 1 + i, 0, PatternSegments(static_cast<uint32_t>(t.alLType), p));
  }
  for (int i = 0; i < 5 && i < static_cast<int>(JW.EntLtp2.size()); ++i) {
    const TEntJwwRandomLineNo& t = JW.EntLtp2[i];
    const double amp = (scr ? t.anRandSenWide : t.anPrtRandSenWide) * e;
    const double p = (scr ? t.anTokushuSenPich : t.anPrtTokushuSenPich) * e;
    FillSlot(a, 9 + i, amp, PatternSegments(static_cast<uint32_t>(t.alLType), p));
  }
  for (int i = 0; i < 4 && i < static_cast<int>(JW.EntLtp3.size()); ++i) {
    const TEntJwwLineTypeNo& t = JW.EntLtp3[i];
    const double p = (scr ? t.anTokushuSenPich : t.anPrtTokushuSenPich) * e;
    FillSlot(a, 14 + i, 0, PatternSegments(static_cast<uint32_t>(t.alLType), p));
  }
  // Entry 0 is skipped, so entries 1 to 32 fill slots 18 to 49, after the random lines (9 to 13)
  // and the third list (14 to 17).
  for (int i = 1; i <= 32 && i < static_cast<int>(JW.EntLtpS.size()); ++i) {
    const TEntJwwLineTypeExNo& t = JW.EntLtpS[i];
    const int count = std::clamp(t.anUDLTypeSegment, 0, 10);
    std::vector<double> seg;
    for (int k = 0; k < count; ++k) {
      const double v = t.aadUDLTypePitch[k + 1];
      // Pitches are read from element 1 on. Every second one is forced negative to make it a gap,
      // so 3, 1, 2 becomes 3, -1, 2.
      seg.push_back(k % 2 == 1 ? -std::fabs(v) : v);
    }
    FillSlot(a, 17 + i, 0, seg);
  }
}

}  // namespace qm
