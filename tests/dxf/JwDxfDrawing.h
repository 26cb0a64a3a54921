#pragma once
// A drawing of every entity kind made with the builders, for the export's
// end-to-end tests and its benchmark: lines, arcs, circles and ellipses,
// points and markers, texts (Japanese, vertical, slanted), dimensions,
// solids and arc solids, block inserts under rotation and scale, an image.
#include <cmath>
#include <string>

#include "core/JwwUnit.h"

namespace jwdxftest {

// reps copies of the pattern, each one shifted; image is an image file path
// (empty for none). Returns false when a builder refused an entity.
inline bool BuildDrawing(TJwwEntStore& s, int reps, const std::u16string& image = u"") {
  bool ok = s.AddEntPre();
  // Two definitions, one inside the other.
  ok &= s.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"部品A");
  ok &= s.AddBlkLine(0, 0, 0, 1, 2, 1, 1, 0, 0, 0, 10, 0);
  ok &= s.AddBlkArc(0, 0, 0, 1, 3, 1, 1, 0, 5, 5, 3, 1, 0, 90, 0);
  ok &= s.AddBlkTen(0, 0, 0, 1, 4, 1, 1, 0, 1, 1, 0, 1);
  ok &= s.AddBlkMoji(0, 0, 0, 1, 5, 0, 1, 0, 1, 0, 0, 3, 3, 0, 0, u"ＭＳ ゴシック", u"部品");
  ok &= s.AddBlkDef(0, 0, 0, 1, 1, 1, 0, 1, u"外側");
  ok &= s.AddBlkSolid(1, 0, 0, 1, 6, 1, 1, 0, 0, 0, 0, 4, 0, 4, 4, 0, 4);
  ok &= s.AddBlkBlock(1, 0, 0, 1, 2, 1, 1, 0, 0, 10, 0, 1, 1, 0);
  for (int i = 0; i < reps; ++i) {
    const double x = (i % 100) * 200.0, y = (i / 100) * 200.0;
    const int g = i % 3, l = i % 16;
    ok &= s.AddEntLine(0, g, l, 1 + i % 8, 1 + i % 9, 1, 0, x, y, x + 50, y + 20);
    ok &= s.AddEntArc(0, g, l, 2, 1, 1, 0, x + 60, y, 10, 1, 30, 120, 0);
    ok &= s.AddEntArc(0, g, l, 3, 2, 1, 0, x + 60, y + 40, 8, 1, 0, 360, 0);
    ok &= s.AddEntArc(0, g, l, 4, 1, 1, 0, x + 90, y + 40, 12, 0.5, 10, 200, 15);
    ok &= s.AddEntTen(0, g, l, 5, 1, 1, 0, x + 5, y + 70, 0, 1);
    ok &= s.AddEntTen(0, g, l, 5, 100, 1, 0, x + 15, y + 70, 30, 2);
    ok &= s.AddEntMoji(0, g, l, 1, 0, 1, 0, 3, x, y + 100, 3, 3, 0.5, 0, u"ＭＳ 明朝", u"日本語の文字 " + std::u16string(1, u'A' + i % 26));
    ok &= s.AddEntMoji(0, g, l, 2, 0, 1, 0x20, 2, x + 40, y + 100, 2, 2, 0, 90, u"ＭＳ ゴシック", u"縦書き");
    ok &= s.AddEntMoji(0, g, l, 3, 0, 1, 0, 10004, x + 80, y + 100, 2, 2, 0, 15, u"ＭＳ ゴシック", u"slanted");
    ok &= s.AddEntSunpo(0, g, l, 1, 1, 1, 0, x, y + 130, x + 100, y + 130, 1, 1, 1, 0, 1, x + 40, y + 132, 2.5, 2.5,
                        0, 0, u"ＭＳ ゴシック", u"100");
    ok &= s.AddEntSolid(0, g, l, 6, 1, 1, 0, 0, x + 120, y, x + 140, y, x + 140, y + 20, x + 120, y + 20);
    ok &= s.AddEntSolid(0, g, l, 10, 1, 1, 0, 0x0080FF, x + 150, y, x + 170, y, x + 160, y + 20);
    ok &= s.AddEntSolidA(0, g, l, 7, 1, 0, 0, x + 120, y + 60, 10, 1, 0);
    ok &= s.AddEntSolidC(0, g, l, 8, 0, 1, 0, 0, x + 150, y + 60, 10, 0.7, 0, 0, 120);
    ok &= s.AddEntSolidD(0, g, l, 1, 1, 1, 0, 0, x + 120, y + 90, 10, 5, 1, 0, 0, 270);
    ok &= s.AddEntBlock(0, g, l, 2, 1, 1, 0, 1, x + 180, y + 150, 1.5, 0.5, 30);
    ok &= s.AddEntBlock(0, g, l, 3, 1, 1, 0, 0, x + 150, y + 150, 2, 2, -45);
  }
  if (!image.empty()) ok &= s.AddEntMoji(0, 0, 0, 1, 0, 1, 0, 1, 0, -50, 1, 1, 0, 0, u"", u"^@BM" + image + u",40,0,0,0,1,0");
  ok &= s.AddEntPost();
  return ok;
}

}  // namespace jwdxftest
