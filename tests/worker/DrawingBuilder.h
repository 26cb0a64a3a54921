#pragma once
// Test drawings made with the JWW model's entity builders, and by filling
// fields where a builder would change the values, then written with the
// library's own writer. Texts meant to be deleted carry "ZERO" in their
// string, so a dump can be filtered by it.
#include <numbers>
#include <string>
#include <vector>

#include "core/JwwUnit.h"

namespace wt {

inline TEntJwwAttr Att(uint8_t style = 1, uint16_t color = 2, uint16_t layer = 0) {
  TEntJwwAttr a;
  a.nPenStyle = style;
  a.nPenColor = color;
  a.nLayer = layer;
  return a;
}

// By hand: the text builder would take size, spacing and colour from text type 2.
inline TEntJwwMoji Text(const std::u16string& s, double x1, double y1, double x2, double y2) {
  TEntJwwMoji m;
  m.att = Att(1, 3);
  m.start_x = x1;
  m.start_y = y1;
  m.end_x = x2;
  m.end_y = y2;
  m.nMojiShu = 2;
  m.dSizeX = 3;
  m.dSizeY = 3.5;
  m.dKankaku = 0.5;
  m.strFontName = u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";  // "ＭＳ ゴシック"
  m.str = s;
  return m;
}

// Appends a hand-filled record; the builders leave arrays longer than their counts.
template <class T>
void Push(std::vector<TEntJwwNo>& no, int32_t& slots, std::vector<T>& v, int32_t& n, int kind, const T& e) {
  v.resize(static_cast<size_t>(n));
  v.push_back(e);
  no.resize(static_cast<size_t>(slots));
  no.push_back(TEntJwwNo{kind, n});
  ++n;
  ++slots;
}

// A drawing with zero-length texts in its own list and in a block definition,
// texts of length 1e-12 (deleted) and 2e-12 (kept), a dimension whose text
// has zero length (kept), and one entity of every other kind.
inline void BuildMixedDrawing(TJwwData& d, int32_t ver) {
  d.DataInit();
  d.DataDefaultSet();
  d.Enthd.jwVer = ver;
  d.Enthd.strMemo = u"test drawing";
  // First, as the insert names it. By hand: AddBlkDef would add a suffix to
  // the name and number it 0.
  TEntJwwBlockDef blk;
  blk.nNumber = 1;
  blk.strName = u"BLOCK-A";
  d.EntBlockDef.push_back(blk);
  d.EntBlockDefN = 1;
  d.Enthd.n2 = 1;

  // Builder arguments: group, layer group, layer, colour, style, width,
  // flags, then the shape.
  auto& no = d.EntNo;
  int32_t& n1 = d.Enthd.n1;
  Push(no, n1, d.EntMoji, d.EntMojiN, kJwwEntMoji, Text(u"ZERO first", 10, 20, 10, 20));
  d.AddEntLine(0, 0, 0, 1, 1, 0, 0, 0, 0, 100, 50);
  Push(no, n1, d.EntMoji, d.EntMojiN, kJwwEntMoji, Text(u"normal text", 0, 0, 30, 0));
  Push(no, n1, d.EntMoji, d.EntMojiN, kJwwEntMoji, Text(u"ZERO 1e-12", 0, 0, 1e-12, 0));
  Push(no, n1, d.EntMoji, d.EntMojiN, kJwwEntMoji, Text(u"kept 2e-12", 0, 0, 2e-12, 0));
  d.AddEntArc(0, 0, 0, 4, 2, 0, 0, 5, 5, 12.5, 1, 0, 1.25 * 180 / std::numbers::pi, 0);  // 1.25 rad
  Push(no, n1, d.EntMoji, d.EntMojiN, kJwwEntMoji, Text(u"\u65E5\u672C\u8A9E\u306E\u6587\u5B57", -5, -5, 25, -5));
  d.AddEntTen(0, 0, 0, 5, 0, 0, 0, 7, 8, 0, 1);
  // By hand: the dimension builder would flag the parts and type the text.
  TEntJwwSunpo dim;
  dim.att = Att(1, 2);
  dim.Sen.att = Att(1, 2);
  dim.Sen.end_x = 40;
  dim.Moji = Text(u"40", 20, 1, 20, 1);  // its own text has zero length: part of the dimension
  Push(no, n1, d.EntSunpo, d.EntSunpoN, kJwwEntSunpo, dim);
  d.AddEntSolid(0, 0, 0, 6, 1, 0, 0, 0, 0, 0, 10, 0, 10, 10, 0, 10);
  d.AddEntBlock(0, 0, 0, 2, 1, 0, 0, 0, 50, 60, 1, 1, 0);
  Push(no, n1, d.EntMoji, d.EntMojiN, kJwwEntMoji, Text(u"ZERO last", -1, -1, -1, -1));

  TEntJwwBlockDef& def = d.EntBlockDef[0];
  Push(def.mNo, def.N, def.mMoji, def.mMojiN, kJwwEntMoji, Text(u"block text before", 0, 0, 5, 0));
  Push(def.mNo, def.N, def.mMoji, def.mMojiN, kJwwEntMoji, Text(u"ZERO in block", 3, 3, 3, 3));
  d.AddBlkLine(0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 5, 5);
  Push(def.mNo, def.N, def.mMoji, def.mMojiN, kJwwEntMoji, Text(u"block text after", 0, 1, 5, 1));
  d.AddEntPost();
}

}  // namespace wt
