#pragma once
// Drawings the worker benchmark converts, also pinned by the tests: a large
// one of every kind, a middle-sized one with block definitions made with the
// entity builders, a tiny one, and deeply nested inserts.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Func_2.h"
#include "core/JwwUnit.h"

namespace benchdraw {

template <class T>
void Push(TJwwData& d, std::vector<T>& v, int32_t& n, int kind, const T& e) {
  v.push_back(e);
  d.EntNo.push_back(TEntJwwNo{kind, n});
  ++n;
  ++d.Enthd.n1;
}

inline TEntJwwAttr Att(uint16_t color) {
  TEntJwwAttr a;
  a.nPenStyle = 1;
  a.nPenColor = color;
  return a;
}

// `count` entities of every kind, one text in ten of zero length.
inline void Large(TJwwData& d, int count) {
  d.DataDefaultSet();
  d.Enthd.jwVer = 700;
  TEntJwwBlockDef def;
  def.nNumber = 1;
  def.strName = u"B";
  TEntJwwLine bl;
  bl.att = Att(1);
  bl.end_x = 1;
  def.mLine.push_back(bl);
  def.mNo.push_back({1, 0});
  def.mLineN = def.N = 1;
  d.EntBlockDef.push_back(def);
  d.EntBlockDefN = d.Enthd.n2 = 1;
  for (int i = 0; i < count; ++i) {
    const double x = i % 1000, y = i / 1000;
    switch (i % 7) {
      case 0: {
        TEntJwwLine e;
        e.att = Att(1);
        e.start_x = x;
        e.start_y = y;
        e.end_x = x + 1;
        e.end_y = y + 0.5;
        Push(d, d.EntLine, d.EntLineN, 1, e);
        break;
      }
      case 1: {
        TEntJwwEnko e;
        e.att = Att(2);
        e.start_x = x;
        e.start_y = y;
        e.dHankei = 0.4;
        e.radEnkoKaku = 3;
        e.dHenpeiRitsu = 1;
        Push(d, d.EntEnko, d.EntEnkoN, 2, e);
        break;
      }
      case 2: {
        TEntJwwTen e;
        e.att = Att(3);
        e.start_x = x;
        e.start_y = y;
        e.dBairitsu = 1;
        Push(d, d.EntTen, d.EntTenN, 3, e);
        break;
      }
      case 3:
      case 4: {
        TEntJwwMoji e;
        e.att = Att(4);
        e.start_x = x;
        e.start_y = y;
        e.end_x = (i % 10 == 3) ? x : x + 2;
        e.end_y = y;
        e.dSizeX = e.dSizeY = 2.5;
        e.strFontName = u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";
        e.str = u"text " + qm::IntStr(i);
        Push(d, d.EntMoji, d.EntMojiN, 4, e);
        break;
      }
      case 5: {
        TEntJwwSolid e;
        e.att = Att(5);
        e.start_x = x;
        e.end_x = x + 1;
        e.DPoint2_x = x + 1;
        e.DPoint2_y = 1;
        e.DPoint3_y = 1;
        Push(d, d.EntSolid, d.EntSolidN, 6, e);
        break;
      }
      default: {
        if (i % 14 == 6) {
          TEntJwwSunpo e;
          e.att = Att(6);
          e.Sen.att = Att(6);
          e.Sen.start_x = x;
          e.Sen.end_x = x + 3;
          e.Moji.att = Att(6);
          e.Moji.str = u"3";
          Push(d, d.EntSunpo, d.EntSunpoN, 5, e);
        } else {
          TEntJwwBlock e;
          e.att = Att(7);
          e.DPKijunTen_x = x;
          e.DPKijunTen_y = y;
          e.dBairitsuX = e.dBairitsuY = 1;
          e.nNumber = 1;
          Push(d, d.EntBlock, d.EntBlockN, 7, e);
        }
      }
    }
  }
  d.MakeBlockTree();
}

// A plan of `rooms` rooms (about 1 KB each): walls, door arcs, fixtures
// from block definitions placed at angles and scales, room names in
// Japanese and ASCII, dimensions, hatched solids and temporary texts, all
// through the entity builders. 160 rooms give about 220 KB.
inline void Plan(TJwwData& d, int rooms) {
  const std::u16string font = u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";
  d.DataDefaultSet();
  d.Enthd.jwVer = 700;
  d.Enthd.nZumen = 2;
  d.Enthd.strMemo = u"\u5E73\u9762\u56F3\r\nplan";
  d.AddEntPre();
  // Definitions: a chair, a table that places four chairs, a door.
  d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"\u6905\u5B50");
  d.AddBlkLine(0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0.45, 0);
  d.AddBlkLine(0, 0, 0, 0, 1, 1, 0, 0, 0.45, 0, 0.45, 0.45);
  d.AddBlkArc(0, 0, 0, 0, 2, 1, 0, 0, 0.225, 0.45, 0.225, 1, 0, 180, 0);
  d.AddBlkDefPost(0);
  d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"table");
  d.AddBlkSolid(1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 0, 1.2, 0, 1.2, 0.8, 0, 0.8);
  for (int k = 0; k < 4; ++k) d.AddBlkBlock(1, 0, 0, 0, 1, 1, 0, 0, 0, 0.2 + 0.5 * (k % 2), k < 2 ? -0.5 : 1.0, 1, 1, k < 2 ? 0 : 180);
  d.AddBlkMoji(1, 0, 0, 0, 2, 1, 0, 0, 2, 0.1, 0.3, 0.2, 0.2, 0, 0, font, u"T");
  d.AddBlkDefPost(1);
  d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"door");
  d.AddBlkLine(2, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0.9, 0);
  d.AddBlkArc(2, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0.9, 1, 0, 90, 0);
  d.AddBlkDefPost(2);
  for (int r = 0; r < rooms; ++r) {
    const double x = (r % 20) * 6.0, y = (r / 20) * 5.0;
    d.AddEntLine(0, 0, r % 16, 1, 1, 0, 0, x, y, x + 6, y);
    d.AddEntLine(0, 0, r % 16, 1, 1, 0, 0, x + 6, y, x + 6, y + 5);
    d.AddEntLine(0, 0, r % 16, 1, 1, 0, 0, x + 6, y + 5, x, y + 5);
    d.AddEntLine(0, 0, r % 16, 1, 1, 0, 0, x, y + 5, x, y);
    d.AddEntArc(0, 0, 1, 2, 1, 0, 0, x + 3, y + 2.5, 0.3 + 0.01 * (r % 7), 1, 0, 360, 0);
    d.AddEntArc(0, 0, 1, 2, 1, 0, 0, x + 1, y + 1, 0.5, 0.6, 30, 240, 15 * (r % 5));
    d.AddEntTen(0, 0, 2, 3, 1, 0, 0, x + 0.5, y + 4.5, 0, 1);
    d.AddEntBlock(0, 0, 3, 1, 1, 0, 0, 1, x + 2, y + 2, 1, 1, 10.0 * (r % 9));
    d.AddEntBlock(0, 0, 3, 1, 1, 0, 0, 2, x + 6, y + 1, 1, r % 3 == 0 ? -1 : 1, 90);
    d.AddEntBlock(0, 0, 3, 1, 1, 0, 0, 0, x + 4.5, y + 4, 1.5, 1.5, 0);
    d.AddEntMoji(0, 0, 4, 2, 1, 0, 0, 2, x + 0.3, y + 0.3, 0.4, 0.4, 0.05, 0, font,
                 (r % 2 ? u"\u5C45\u9593 " : u"room ") + qm::IntStr(r));
    // A temporary text: start and end at the same point.
    d.AddEntMoji(0, 0, 4, 2, 1, 0, 0, 2, x + 1, y + 3, x + 1, y + 3, 0.4, 0.4, 0.05, 0, font, u"tmp");
    d.AddEntSunpo(0, 0, 5, 6, 1, 0, 0, x, y - 0.5, x + 6, y - 0.5, 6, 1, 0, 0, 2, x + 3, y - 0.4, 0.3, 0.3, 0, 0,
                  font, u"6000");
    d.AddEntSolid(0, 0, 6, 10, 1, 0, 0, 0, x + 5, y + 4, x + 5.5, y + 4, x + 5.5, y + 4.5, x + 5, y + 4.5);
  }
  d.AddEntPost();
}

// `levels` levels of `fan` nested inserts over one definition of `points`
// points: a small file whose block tree has fan^levels leaves.
inline void Nested(TJwwData& d, int levels, int fan, int points) {
  d.DataDefaultSet();
  d.Enthd.jwVer = 700;
  d.AddEntPre();
  for (int l = 0; l <= levels; ++l) d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"L" + qm::IntStr(l));
  // Definition 0 holds the points; definition l places definition l - 1.
  for (int p = 0; p < points; ++p) {
    const double a = p * 0.001;
    d.AddBlkTen(0, 0, 0, 0, 1, 1, 0, 0, (p % 50) * 0.1 + a, (p / 50) * 0.1, 0, 1);
  }
  for (int l = 1; l <= levels; ++l) {
    for (int k = 0; k < fan; ++k)
      d.AddBlkBlock(l, 0, 0, 0, 1, 1, 0, 0, l - 1, (k % 10) * 7.0, (k / 10) * 7.0, 1, 1, k % 2 ? 0 : 30);
  }
  for (int l = 0; l <= levels; ++l) d.AddBlkDefPost(l);
  d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, levels, 0, 0, 1, 1, 0);
  d.AddEntPost();
}

// n entities for the DXF export: lines, arcs, ellipses, Japanese texts,
// points, solids (one in ten an arc solid), inserts and dimensions.
inline void Mix(TJwwData& d, int n) {
  d.AddEntPre();
  d.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"部品");
  for (int i = 0; i < 8; ++i) d.AddBlkLine(0, 0, 0, 0, 2, 1, 1, 0, i, 0, i, 10);
  d.AddBlkArc(0, 0, 0, 0, 3, 1, 1, 0, 5, 5, 3, 1, 0, 360, 0);
  for (int i = 0; i < n; ++i) {
    const double x = (i % 1000) * 30.0, y = (i / 1000) * 30.0;
    const int g = i % 4, l = i % 16, c = 1 + i % 8;
    switch (i % 10) {
      case 0:
      case 1:
      case 2: d.AddEntLine(0, g, l, c, 1 + i % 9, 1, 0, x, y, x + 20.125, y + 7.3333333); break;
      case 3: d.AddEntArc(0, g, l, c, 1, 1, 0, x, y, 6.5, 1, 30, 120.5, 0); break;
      case 4: d.AddEntArc(0, g, l, c, 1, 1, 0, x, y, 6.5, 0.5, 10, 200, 15); break;
      case 5:
        d.AddEntMoji(0, g, l, c, 0, 1, 0, 1 + i % 10, x, y, 2.5, 2.5, 0, 0, u"ＭＳ ゴシック",
                     u"日本語の文字 " + qm::IntStr(i));
        break;
      case 6: d.AddEntTen(0, g, l, c, i % 20 == 6 ? 100 : 1, 1, 0, x, y, 0, 1); break;
      case 7:
        if (i % 100 == 7)
          d.AddEntSolidC(0, g, l, c, 0, 1, 0, 0, x, y, 5, 1, 0, 0, 90);
        else
          d.AddEntSolid(0, g, l, c, 1, 1, 0, 0, x, y, x + 5, y, x + 5, y + 5, x, y + 5);
        break;
      case 8: d.AddEntBlock(0, g, l, c, 1, 1, 0, 0, x, y, 1, 1, 15); break;
      default:
        d.AddEntSunpo(0, g, l, c, 1, 1, 0, x, y, x + 20, y, c, 1, 1, 0, 1, x + 8, y + 1, 2, 2, 0, 0, u"ＭＳ ゴシック",
                      u"20");
        break;
    }
  }
  d.AddEntPost();
}

// k frames of frame lines in a grid, each with ten lines and a text inside.
inline void Frames(TJwwData& d, int k) {
  d.AddEntPre();
  for (int f = 0; f < k; ++f) {
    const double x = (f % 50) * 500.0, y = (f / 50) * 400.0;
    d.AddEntLine(0, 0, 0, 9, 16, 200, 0, x, y, x + 420, y);
    d.AddEntLine(0, 0, 0, 9, 16, 200, 0, x + 420, y, x + 420, y + 297);
    d.AddEntLine(0, 0, 0, 9, 16, 200, 0, x + 420, y + 297, x, y + 297);
    d.AddEntLine(0, 0, 0, 9, 16, 200, 0, x, y + 297, x, y);
    for (int i = 0; i < 10; ++i) d.AddEntLine(0, 0, 1, 2, 1, 1, 0, x + 10 + i * 30, y + 10, x + 20 + i * 30, y + 200);
    d.AddEntMoji(0, 0, 1, 2, 0, 1, 0, 1, x + 30, y + 250, 5, 5, 0, 0, u"", u"図面 " + qm::IntStr(f));
  }
  d.AddEntPost();
}

// k definitions, all of one name, each inserted once.
inline void SameName(TJwwData& d, int k) {
  d.AddEntPre();
  for (int b = 0; b < k; ++b) {
    d.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"部品" + qm::IntStr(b));
    d.AddBlkLine(b, 0, 0, 0, 2, 1, 1, 0, 0, 0, 1, 1);
    d.AddEntBlock(0, 0, 0, 2, 1, 1, 0, b, b * 3.0, 0, 1, 1, 0);
  }
  d.AddEntPost();
  for (int b = 0; b < k; ++b) d.EntBlockDef[static_cast<size_t>(b)].strName = u"部品@@SfigorgFlag@@1";
}

// Groups that are diameter, radius, angle and linear dimensions in turn.
inline void DimGroups(TJwwData& j, int n) {
  j.DataInit();
  j.DataDefaultSet();
  const std::u16string font = u"ＭＳ ゴシック";
  for (int i = 0; i < n; ++i) {
    const int32_t g = i + 1;
    const double x = (i % 500) * 40.0, y = (i / 500) * 40.0;
    switch (i % 4) {
      case 0:
        j.AddEntLine(g, 0, 1, 2, 1, 1, 0, x, y, x + 10, y);
        j.AddEntTen(g, 0, 1, 2, 1, 1, 0, x, y, 0, 1);
        j.AddEntTen(g, 0, 1, 2, 1, 1, 0, x + 10, y, 0, 1);
        j.AddEntMoji(g, 0, 1, 2, 1, 1, 0, 1, x + 3, y + 1, x + 7, y + 1, 3, 3, 0, 0, font, u"\u03C610");
        break;
      case 1:
        j.AddEntLine(g, 0, 1, 2, 1, 1, 0, x, y, x + 8, y);
        j.AddEntLine(g, 0, 1, 2, 1, 1, 0, x, y, x - 3, y);
        j.AddEntMoji(g, 0, 1, 2, 1, 1, 0, 1, x + 2, y + 1, x + 6, y + 1, 3, 3, 0, 0, font, u"R8");
        break;
      case 2:
        j.AddEntArc(g, 0, 1, 2, 1, 1, 0, x, y, 10, 1, 0, 90, 0);
        j.AddEntLine(g, 0, 1, 2, 1, 1, 0, x + 2, y, x + 12, y);
        j.AddEntLine(g, 0, 1, 2, 1, 1, 0, x, y + 2, x, y + 12);
        j.AddEntMoji(g, 0, 1, 2, 1, 1, 0, 1, x + 7, y + 7, x + 9, y + 9, 3, 3, 0, 0, font, u"90\u00B0");
        break;
      default:
        j.AddEntLine(g, 0, 1, 2, 1, 1, 0, x, y + 5, x + 30, y + 5);
        j.AddEntLine(g, 0, 1, 2, 1, 1, 0, x, y, x, y + 7);
        j.AddEntLine(g, 0, 1, 2, 1, 1, 0, x + 30, y, x + 30, y + 7);
        j.AddEntMoji(g, 0, 1, 2, 1, 1, 2, 1, x + 13, y + 6, x + 17, y + 6, 3, 3, 0, 0, font, u"30");
        break;
    }
  }
  j.AddEntPost();
}

// Small drawings that ask much of the canvas through inserts: a tree of
// `fan` inserts per level over `levels` levels, every insert at the
// origin, over one entity as large as an A1 sheet (centred on the origin).
// `image` names the picture of kSheetImage, as a picture text names it.
enum class SheetKind { Line, Solid, Image, Text, DashedCircle, ArcSolid, Dimension };
inline void SheetTree(TJwwData& d, SheetKind kind, int levels, int fan, const std::u16string& image = u"") {
  const double x0 = -841.0 / 2, y0 = -594.0 / 2, x1 = 841.0 / 2, y1 = 594.0 / 2;
  const std::u16string font = u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";
  d.DataDefaultSet();
  d.Enthd.jwVer = 700;
  d.AddEntPre();
  for (int l = 0; l <= levels; ++l) d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"L" + qm::IntStr(l));
  switch (kind) {
    case SheetKind::Line: d.AddBlkLine(0, 0, 0, 0, 1, 1, 0, 0, x0, y0, x1, y1); break;
    case SheetKind::Solid: d.AddBlkSolid(0, 0, 0, 0, 1, 1, 0, 0, 0, x0, y0, x1, y0, x1, y1, x0, y1); break;
    case SheetKind::Image:
      d.AddBlkMoji(0, 0, 0, 0, 1, 1, 0, 0, 0, x0, y0, x1, y0, 5, 5, 0, 0, u"", u"^@BM" + image + u",841,594");
      break;
    // 2,000 characters across the sheet, each under two pixels wide at
    // 2000 x 1400.
    case SheetKind::Text:
      d.AddBlkMoji(0, 0, 0, 0, 2, 1, 0, 0, 0, x0, 0, x1, 0, 0.4, 4, 0, 0, font, std::u16string(2000, u'\u5B57'));
      break;
    case SheetKind::DashedCircle: d.AddBlkArc(0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 280, 1, 0, 360, 0); break;
    case SheetKind::ArcSolid: d.AddBlkSolidA(0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 280, 1, 0, 0, 300); break;
    case SheetKind::Dimension:
      d.AddBlkSunpo(0, 0, 0, 0, 1, 1, 0, 0, x0, 0, x1, 0, 1, 1, 0, 0, 0, -20, 5, 20, 5, 8, 8, 0, 0, font, u"841");
      break;
  }
  for (int l = 1; l <= levels; ++l)
    for (int k = 0; k < fan; ++k) d.AddBlkBlock(l, 0, 0, 0, 1, 1, 0, 0, l - 1, 0, 0, 1, 1, 0);
  for (int l = 0; l <= levels; ++l) d.AddBlkDefPost(l);
  d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, levels, 0, 0, 1, 1, 0);
  d.AddEntPost();
}

}  // namespace benchdraw
