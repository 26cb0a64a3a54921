/*
 * Replaces colour and line type codes outside the accepted ranges with shared defaults.
 * JwcTypeInit must run first: until then both defaults are 0, itself out of range.
 */
#include "formats/jwctype.h"

int32_t gJwcDefColor = 0;
int32_t gJwcDefLtype = 0;
std::array<TJwcMojiTypeDef, 10> gJwcMojiTypeDef{};

void JwcTypeInit() {
  gJwcDefColor = 1;
  gJwcDefLtype = 1;
  gJwcMojiTypeDef = {{
      {1, 2.0, 2.0, 0.0},
      {1, 2.5, 2.5, 0.5},
      {2, 3.0, 3.0, 0.5},
      {2, 4.0, 4.0, 0.5},
      {3, 5.0, 5.0, 1.0},
      {3, 6.0, 6.0, 1.0},
      {4, 7.0, 7.0, 1.0},
      {4, 8.0, 8.0, 1.0},
      {5, 9.0, 9.0, 1.0},
      {5, 10.0, 10.0, 1.0},
  }};
}

void CheckJwcCol(uint8_t& col) {
  if (col < 1 || col > 6) col = static_cast<uint8_t>(gJwcDefColor & 0xFF);
}

void CheckJwcColW(uint16_t& col) {
  if (col < 1 || col > 6) col = static_cast<uint16_t>(gJwcDefColor & 0xFFFF);
}

void CheckJwcColTyp(uint8_t& col, uint8_t& typ) {
  CheckJwcCol(col);
  // 10 lies in the gap between the ranges, so it becomes the default, as 0 and 19 do.
  const bool ok = (typ >= 1 && typ <= 9) || (typ >= 11 && typ <= 18);
  if (!ok) typ = static_cast<uint8_t>(gJwcDefLtype & 0xFF);
}
