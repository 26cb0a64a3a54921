#pragma once
// Test drawings made by filling the JWW model's fields and writing them with
// the library's own writer. Texts meant to be deleted carry "ZERO" in their
// string, so a dump can be filtered by it.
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
  auto& no = d.EntNo;
  int32_t& n1 = d.Enthd.n1;
  Push(no, n1, d.EntMoji, d.EntMojiN, 4, Text(u"ZERO first", 10, 20, 10, 20));
  TEntJwwLine ln;
  ln.att = Att(1, 1);
  ln.end_x = 100;
  ln.end_y = 50;
  Push(no, n1, d.EntLine, d.EntLineN, 1, ln);
  Push(no, n1, d.EntMoji, d.EntMojiN, 4, Text(u"normal text", 0, 0, 30, 0));
  Push(no, n1, d.EntMoji, d.EntMojiN, 4, Text(u"ZERO 1e-12", 0, 0, 1e-12, 0));
  Push(no, n1, d.EntMoji, d.EntMojiN, 4, Text(u"kept 2e-12", 0, 0, 2e-12, 0));
  TEntJwwEnko arc;
  arc.att = Att(2, 4);
  arc.start_x = 5;
  arc.start_y = 5;
  arc.dHankei = 12.5;
  arc.radEnkoKaku = 1.25;
  arc.dHenpeiRitsu = 1;
  Push(no, n1, d.EntEnko, d.EntEnkoN, 2, arc);
  Push(no, n1, d.EntMoji, d.EntMojiN, 4, Text(u"\u65E5\u672C\u8A9E\u306E\u6587\u5B57", -5, -5, 25, -5));
  TEntJwwTen pt;
  pt.att = Att(1, 5);
  pt.start_x = 7;
  pt.start_y = 8;
  pt.dBairitsu = 1;
  Push(no, n1, d.EntTen, d.EntTenN, 3, pt);
  TEntJwwSunpo dim;
  dim.att = Att(1, 2);
  dim.Sen.att = Att(1, 2);
  dim.Sen.end_x = 40;
  dim.Moji = Text(u"40", 20, 1, 20, 1);  // its own text has zero length: part of the dimension
  Push(no, n1, d.EntSunpo, d.EntSunpoN, 5, dim);
  TEntJwwSolid so;
  so.att = Att(1, 6);
  so.end_x = 10;
  so.DPoint2_x = 10;
  so.DPoint2_y = 10;
  so.DPoint3_y = 10;
  Push(no, n1, d.EntSolid, d.EntSolidN, 6, so);
  TEntJwwBlock ins;
  ins.att = Att(1, 2);
  ins.DPKijunTen_x = 50;
  ins.DPKijunTen_y = 60;
  ins.dBairitsuX = 1;
  ins.dBairitsuY = 1;
  ins.nNumber = 1;
  Push(no, n1, d.EntBlock, d.EntBlockN, 7, ins);
  Push(no, n1, d.EntMoji, d.EntMojiN, 4, Text(u"ZERO last", -1, -1, -1, -1));

  TEntJwwBlockDef def;
  def.nNumber = 1;
  def.strName = u"BLOCK-A";
  Push(def.mNo, def.N, def.mMoji, def.mMojiN, 4, Text(u"block text before", 0, 0, 5, 0));
  Push(def.mNo, def.N, def.mMoji, def.mMojiN, 4, Text(u"ZERO in block", 3, 3, 3, 3));
  TEntJwwLine bl;
  bl.att = Att(1, 2);
  bl.end_x = 5;
  bl.end_y = 5;
  Push(def.mNo, def.N, def.mLine, def.mLineN, 1, bl);
  Push(def.mNo, def.N, def.mMoji, def.mMojiN, 4, Text(u"block text after", 0, 1, 5, 1));
  d.EntBlockDef.push_back(def);
  d.EntBlockDefN = 1;
  d.Enthd.n2 = 1;
  d.MakeBlockTree();
}

}  // namespace wt
