// Texts of the Zelk renderer: the shared text code under the Zelk rules.
#include <array>
#include <cstdint>

#include "render/GraUnit.h"

namespace qm {

namespace {

// Half-width unless it takes two Shift-JIS bytes. Single units are looked
// up once each and remembered.
bool ZelkHalfWidth(std::u16string_view c) {
  if (c.size() != 1) return !IsZenkakuChar(std::u16string(c));
  static std::array<uint8_t, 0x10000> known{};  // 0 unknown, 1 half, 2 full
  uint8_t& k = known[c[0]];
  if (k == 0) k = IsZenkakuChar(std::u16string(c)) ? 2 : 1;
  return k == 1;
}

bool ZelkCodeColour(int digit, uint32_t& argb) {
  static constexpr uint32_t kColours[9] = {0xFF009595u, 0xFF000000u, 0xFF00AA37u, 0xFFC0C000u, 0xFFC000C0u,
                                           0xFF0000FFu, 0xFFFF00FFu, 0xFF00FFFFu, 0xFF00FF00u};
  if (digit < 1 || digit > 9) return false;
  argb = kColours[digit - 1];
  return true;
}

}  // namespace

const TextRules& ZelkTextRules() {
  static const TextRules rules = [] {
    TextRules r;
    r.isHalfWidth = ZelkHalfWidth;
    r.pairAsOneChar = false;
    r.swapVerticalSize = true;
    r.codes.eraCodes = false;
    r.codes.drawTime = false;
    r.codes.memo1IsTitle = true;
    r.codes.memo2 = false;
    r.codes.textVars = false;
    r.codeColour = ZelkCodeColour;
    r.lineWhenUnfit = true;
    return r;
  }();
  return rules;
}

}  // namespace qm
