#pragma once
// Defaults, code checks and entity records shared by the JWC drawing and the
// JWK symbol models.
#include <array>
#include <cstdint>
#include <string>

// One default text type of the JWK model; sizes in millimetres.
struct TJwcMojiTypeDef {
  int32_t color = 0;
  double width = 0.0;
  double height = 0.0;
  double spacing = 0.0;
};

extern int32_t gJwcDefColor;
extern int32_t gJwcDefLtype;
// Index 0 holds text type 1, index 9 text type 10.
extern std::array<TJwcMojiTypeDef, 10> gJwcMojiTypeDef;

void JwcTypeInit();
void CheckJwcCol(uint8_t& col);
void CheckJwcColW(uint16_t& col);
void CheckJwcColTyp(uint8_t& col, uint8_t& typ);

struct TEntJwcLine {
  float x1 = 0, y1 = 0;
  float x2 = 0, y2 = 0;
  uint8_t typ = 0;
  uint8_t col = 0;
  uint8_t lay = 0;
  uint8_t flg1 = 0, flg2 = 0, flg3 = 0;
};

struct TEntJwcArc2 {
  float x = 0, y = 0;
  float r = 0;
  float h = 0;
  float st = 0;
  float et = 0;
  float tt = 0;
  uint8_t typ = 0;
  uint8_t col = 0;
  uint8_t lay = 0;
  uint8_t flg1 = 0, flg2 = 0, flg3 = 0;
};

struct TEntJwcMoji2 {
  float x1 = 0, y1 = 0;
  float x2 = 0, y2 = 0;
  int32_t p = 0;
  uint8_t no = 0;
  uint8_t lay = 0;
  uint8_t flg1 = 0, flg2 = 0;
  std::u16string s;
};

struct TEntJwcTen {
  float x = 0, y = 0;
  uint8_t lay = 0;
  uint8_t col = 0;
  uint8_t flg1 = 0, flg2 = 0;
};

struct TEntJwcVten {
  float x = 0, y = 0;
  uint8_t lay = 0;
};

// Sizes in tenths of a millimetre.
struct TEntJwcMojiType {
  uint16_t penNo = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t dist = 0;
};

struct TEntJwcLayerGroup {
  float scale = 0;
  uint8_t srchF = 0;
  uint8_t dispF = 0;
  uint8_t w_lay = 0;
  std::u16string name;
};

struct TEntJwcLayer {
  uint8_t srchF = 0;
  uint8_t dispF = 0;
  std::u16string name;
};
