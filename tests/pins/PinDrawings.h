#pragma once
// The drawings whose outputs are pinned, each written as a file of its
// format: built drawings of every entity kind, the benchmarks' drawings at
// a small size, the real fixture drawings, a JWS part, a JWC drawing, a JWK
// symbol, a Zelk drawing, and a drawing on which every DXF export setting
// shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bench/BenchDrawings.h"
#include "core/JwsUnit.h"
#include "core/JwwUnit.h"
#include "formats/JwcUnit.h"
#include "formats/JwcUnitIO.h"
#include "formats/JwkUnit.h"
#include "formats/ZelkUnit.h"
#include "tests/dxf/JwDxfDrawing.h"
#include "tests/render/ZelkDrawingUtil.h"
#include "tests/worker/DrawingBuilder.h"
#include "tests/worker/WorkerTestUtil.h"
// Last: Qt's keywords (slots) would break the headers above.
#include "tests/render/image_fixtures.h"

namespace pindraw {

// Texts that are text-expression codes: the file's name and folder, dates
// now and of the file, memo lines. No code for the whole path: its length
// would follow the scratch folder's place.
inline void CodesDrawing(TJwwData& d) {
  d.DataInit();
  d.DataDefaultSet();
  d.Enthd.strMemo = u"first memo line\r\nsecond";
  d.AddEntPre();
  const char16_t* codes[] = {u"$f", u"&f", u"%f", u"%f5", u"$F1", u"=F", u"_F", u"=f", u"$j", u"%J", u"_J", u"%y",
                             u"&y", u"=y", u"$Y", u"&m", u"%m", u"_m", u"%H", u"$M", u"%%memo", u"%%"};
  double y = 0;
  for (const char16_t* c : codes) {
    d.AddEntMoji(0, 0, 1, 2, 1, 1, 0, 2, 0, y, 3, 3, 0, 0, u"ＭＳ ゴシック", c);
    y -= 5;
  }
  d.AddEntLine(0, 1, 0, 2, 1, 1, 0, 0, 0, 100, 0);
  d.AddEntTen(0, 0, 0, 2, 1, 1, 0, 50, 50, 0, 1);
  d.AddEntPost();
}

inline void EveryKind(TJwwData& d) {
  d.DataInit();
  d.DataDefaultSet();
  ASSERT_TRUE(jwdxftest::BuildDrawing(d, 3, u"pin-image.bmp"));
}

// A JWC drawing of every kind: lines of the chain flags, circles, arcs and
// ellipses, texts of several types (one vertical), points and virtual
// points, a hidden layer, a group of another scale and an image.
inline void JwcDrawing(TJwcData& d) {
  d.DataDefaultSet();
  d.Enthd.psize = 3;
  d.Enthd.dataUnit = jwcio::JwcDataUnit(3, d.Enthd.drawWidth);
  d.Enthd.comment1 = u"図面";
  d.Enthd.comment2 = u"pins";
  d.EntLay[5].dispF = 0;
  d.EntLgrp[2].scale = 50;
  d.EntLgrp[2].name = u"詳細";
  d.EntLay[2 * 16 + 1].name = u"壁";
  d.AddEntPre();
  d.AddEntLine(0, 0, 1, 1, 0, 20, 50, 200, 50);
  d.AddEntLine(0, 1, 2, 3, 0, 20, 80, 200, 80);
  d.AddEntLine(0, 2, 5, 6, 0, 20, 110, 200, 110);
  d.AddEntLine(0, 5, 1, 1, 0, 20, 140, 200, 140);
  d.AddEntLine(2, 1, 3, 2, 0x004, 0, 0, 10, 0);
  d.AddEntLine(2, 1, 3, 2, 0x00C, 10, 0, 10, 10);
  d.AddEntLine(2, 1, 3, 9, 0, 10, 10, 30, 10);
  d.AddEntArc(0, 0, 3, 1, 0, 300, 200, 40, 1, 0, 0, 0);
  d.AddEntArc(0, 0, 4, 1, 0, 300, 80, 40, 0.5, 0, 360, 0);
  d.AddEntArc(0, 0, 6, 1, 0, 380, 260, 20, 1, 0, 90, 0);
  d.AddEntArc(2, 3, 5, 1, 0, 50, 50, 20, 0.5, 10, 200, 15);
  d.AddEntMoji(0, 0, 2, 0, 30, 200, 60, 200, u"AAAA");
  d.AddEntMoji(0, 0, 8, 0, 30, 230, 90, 230, u"日本語の文字");
  d.AddEntMoji(0, 0, 5, 4, 150, 260, 150, 200, u"縦書");
  d.AddEntMoji(2, 1, 4, 0x004, 0, 90, 0, 120, u"縦");
  d.AddEntMoji(0, 1, 1, 0, 200, 0, 201, 0, u"^@BMpin-image.bmp,20,0,0,0,1,10");
  d.AddEntTen(0, 0, 4, 0, 100, 170);
  d.AddEntTen(2, 0, 2, 0, 5, 5);
  d.AddEntVten(0, 0, 200, 170);
  d.AddEntPost();
}

inline void JwkSymbol(TJwkData& d) {
  d.DataDefaultSet();
  d.Enthd.scale = 10;
  d.AddEntPre();
  d.AddEntLine(0, 0, 1, 1, 0, 100, 100, 900, 100);
  d.AddEntLine(0, 1, 2, 3, 0, 100, 150, 900, 150);
  d.AddEntArc(0, 0, 3, 1, 0, 500, 500, 200, 1, 0, 0, 0);
  d.AddEntArc(1, 2, 3, 2, 0, 5, 5, 4, 1, 0, 90, 0);
  d.AddEntArc(0, 0, 3, 1, 0, 300, 300, 100, 0.5, 20, 300, 30);
  d.AddEntMoji(0, 0, 5, 0, 100, 800, 400, 800, u"AB");
  d.AddEntMoji(0, 0, 1, 0, 0, 10, 10, 10, u"記号");
  d.AddEntTen(0, 0, 4, 0, 800, 800);
  d.AddEntTen(15, 15, 2, 0, 1, 1);
  d.AddEntPost();
}

// The DXF benchmarks' drawings, built as bench/jww_dxf_bench.cpp and
// bench/dxf_dim_bench.cpp build them, at a small size: a mix of every kind,
// drawing frames, definitions of one name, and dimension groups.
inline void BenchMix(TJwwData& d, int n) {
  d.DataInit();
  d.DataDefaultSet();
  benchdraw::Mix(d, n);
}

inline void BenchFrames(TJwwData& d, int k) {
  d.DataInit();
  d.DataDefaultSet();
  benchdraw::Frames(d, k);
}

inline void BenchSameName(TJwwData& d, int k) {
  d.DataInit();
  d.DataDefaultSet();
  benchdraw::SameName(d, k);
}

inline void BenchDims(TJwwData& j, int n) { benchdraw::DimGroups(j, n); }

// A Zelk drawing of every kind the display shows, on A3 landscape paper.
inline void ZelkDrawing(TZelkData& z) {
  using zd::Attr;
  z.Title = u"見本 sample";
  z.prnstl.ltype[1].kind = 1;
  z.prnstl.ltype[3].kind = 3;
  z.txtstl[0].font = u"ＭＳ ゴシック";
  z.txtstl[0].hight = 12;
  z.txtstl[0].width = 12;
  zd::Line(z, Attr(0, 0, 6, 1), 20, 280, 200, 280);
  zd::Line(z, Attr(0, 0, 6, 3), 20, 265, 200, 265);
  zd::Line(z, Attr(0, 0, 2, 0), 20, 250, 200, 240, 0x00FF8000u);
  zd::Add(z, kZelkCircle, z.cr, z.crN, zd::Circle(Attr(0, 0, 3, 0), 60, 200, 25, 0, 0));
  zd::Add(z, kZelkCircle, z.cr, z.crN, zd::Circle(Attr(0, 0, 4, 2), 100, 200, 15, 0.5, 2.5));
  zd::Add(z, kZelkEllipse, z.ep, z.epN, zd::Ellipse(Attr(0, 0, 5, 0), 150, 200, 35, 15, 0, 3.14159, 0.3));
  zd::Add(z, kZelkBezier, z.bz, z.bzN, zd::Curve(Attr(0, 0, 1, 0), {{220, 170}, {260, 240}, {300, 150}, {340, 220}}));
  zd::Text(z, Attr(0, 0, 6, 0), 230, 270, 0, u"図面 Zelk");
  zd::Text(z, Attr(0, 0, 6, 0), 230, 120, 40, u"no such style");
  TZelkObjectPolygonGrad gp;
  gp.pg = zd::Polygon(Attr(0, 0, 1, 0), 0, {{20, 20}, {140, 20}, {140, 80}, {20, 80}});
  gp.e.typ = 0;
  gp.e.col = {0x000000FFu, 0x00FF0000u};
  gp.e.pos = {TDPoint{20, 50}, TDPoint{140, 50}};
  zd::Add(z, kZelkPolygonGrad, z.pgg, z.pggN, gp);
  zd::Add(z, kZelkPolygon, z.pg, z.pgN,
          zd::Polygon(Attr(0, 0, 1, 0), 0x0000AA00u, {{160, 20}, {260, 20}, {260, 80}, {160, 80}}, 3));
  TZelkObjectBitmap b;
  b.obj = zd::Head(Attr(0, 0, 1, 0));
  b.typ = 2;
  b.bmp = qmtest::Encode(qmtest::QuadImage(16, 8), "PNG");
  b.byt = static_cast<int32_t>(b.bmp.size());
  b.pos = {TDPoint{280, 20}, TDPoint{400, 20}, TDPoint{400, 80}, TDPoint{280, 80}};
  zd::Add(z, kZelkBitmap, z.bm, z.bmN, b);
  TZelkObjectSymbol sy;
  sy.obj = zd::Head(Attr(0, 0, 7, 0));
  sy.pos = {370, 150};
  sy.style = 4;
  sy.param = {20, 0};
  zd::Add(z, kZelkSymbol, z.sy, z.syN, sy);
}

// What each DXF export setting acts on: lines and arcs of one group that
// chain, a group of plain entities that reads as a dimension, variable texts
// (none of the clock or the file's date, so that the display shows it too)
// and control-coded texts, a point and a temporary point, named layers in
// groups of other scales, and a frame marked by a print-origin text.
inline void SettingsDrawing(TJwwData& d) {
  d.DataInit();
  d.DataDefaultSet();
  d.Enthd.strMemo = u"memo one\r\nmemo two";
  d.Enthd.lnDrawTime = 7470;
  d.EntLgrp[1].aStrGLayName = u"1F";
  d.EntLgrp[1].adScale = 50;
  d.EntLay[1 * 16 + 2].aStrLayName = u"wall 壁";
  d.EntLgrp[2].aStrGLayName = u"2F";
  d.EntLgrp[2].adScale = 0.5;
  d.EntLay[2 * 16 + 3].aStrLayName = u"";
  const std::u16string font = u"ＭＳ ゴシック";
  d.AddEntPre();
  // Group 3, one pen: a line, a half circle and a line back, then a line
  // that meets the chain's head.
  d.AddEntLine(3, 1, 2, 2, 1, 1, 0, 0, 0, 40, 0);
  d.AddEntArc(3, 1, 2, 2, 1, 1, 0, 40, 10, 10, 1, -90, 180, 0);
  d.AddEntLine(3, 1, 2, 2, 1, 1, 0, 40, 20, 0, 20);
  d.AddEntLine(3, 1, 2, 2, 1, 1, 0, -10, -10, 0, 0);
  // Group 7: a linear dimension drawn as a line, two extension lines and its value.
  d.AddEntLine(7, 2, 3, 2, 1, 1, 0, 0, 45, 30, 45);
  d.AddEntLine(7, 2, 3, 2, 1, 1, 0, 0, 40, 0, 47);
  d.AddEntLine(7, 2, 3, 2, 1, 1, 0, 30, 40, 30, 47);
  d.AddEntMoji(7, 2, 3, 2, 1, 1, 2, 1, 13, 46, 17, 46, 3, 3, 0, 0, font, u"30");
  double y = 60;
  for (const char16_t* t : {u"%SS", u"%sp", u"%m1", u"%mm", u"&f", u"%f", u"&T", u"&j3"}) {
    d.AddEntMoji(0, 1, 2, 2, 1, 1, 0, 0, 0, y, 3, 3, 0, 0, font, t);
    y += 5;
  }
  for (const char16_t* t : {u"^_下線^#", u"色^$3変え", u"間隔・・・", u"上^u2", u"重^o○"}) {
    d.AddEntMoji(0, 2, 3, 2, 1, 1, 0, 0, 0, y, 3, 3, 0, 0, font, t);
    y += 5;
  }
  d.AddEntTen(0, 1, 2, 2, 1, 1, 0, 60, 0, 0, 1);
  d.AddEntTen(0, 1, 2, 2, 1, 1, 8, 60, 10, 0, 1);
  // A frame of the frame paper size centred on this point.
  d.AddEntMoji(0, 0, 0, 9, 1, 1, 0, 0, 20, 50, 60, 50, 3, 3, 0, 0, font, u"【印刷原点】N=1");
  d.AddEntPost();
}

struct Source {
  const char* name;
  // Writes the drawing as file `at`: built, or a copy of the fixture.
  std::function<void(const std::string& at)> write;
  const char* ext;
  // Shown by the worker's display (the text codes take the clock's moment
  // and the file's date there); exported to DXF.
  bool shown = true;
  bool exported = true;
};

inline std::string Fixture(const char* name) { return std::string(QM_FIXTURE_DIR) + "/jww/" + name; }

template <class Build>
std::function<void(const std::string&)> WriteJww(Build build) {
  return [build](const std::string& at) {
    TJwwData d;
    build(d);
    ASSERT_TRUE(d.FileOut(qm::FromNative(at), 700)) << at;
  };
}

inline std::function<void(const std::string&)> CopyFixture(const char* name) {
  return [name](const std::string& at) { wt::WriteBytes(at, wt::ReadBytes(Fixture(name))); };
}

inline const Source kSources[] = {
    {"every", WriteJww(EveryKind), "jww"},
    {"codes", WriteJww(CodesDrawing), "jww", false},
    {"plan", WriteJww([](TJwwData& d) { benchdraw::Plan(d, 6); }), "jww"},
    {"large", WriteJww([](TJwwData& d) { benchdraw::Large(d, 140); }), "jww"},
    {"nested", WriteJww([](TJwwData& d) { benchdraw::Nested(d, 2, 4, 12); }), "jww"},
    {"mixed", WriteJww([](TJwwData& d) { wt::BuildMixedDrawing(d, 700); }), "jww"},
    {"benchmix", WriteJww([](TJwwData& d) { BenchMix(d, 60); }), "jww"},
    {"frames", WriteJww([](TJwwData& d) { BenchFrames(d, 3); }), "jww"},
    {"samename", WriteJww([](TJwwData& d) { BenchSameName(d, 4); }), "jww"},
    {"dims", WriteJww([](TJwwData& d) { BenchDims(d, 12); }), "jww"},
    {"real-v600-a", CopyFixture("real-v600-a.jww"), "jww"},
    {"real-v600-b", CopyFixture("real-v600-b.jww"), "jww"},
    {"real-v700-blocks", CopyFixture("real-v700-blocks.jww"), "jww"},
    {"real-v700-copy-block", CopyFixture("real-v700-copy-block.jww"), "jww"},
    {"part",
     [](const std::string& at) {
       TJwsData s;
       s.DataInit();
       s.DataDefaultSet();
       ASSERT_TRUE(jwdxftest::BuildDrawing(s, 2));
       ASSERT_TRUE(s.FileOut(qm::FromNative(at), 700));
     },
     "jws"},
    {"jwc",
     [](const std::string& at) {
       TJwcData c;
       JwcDrawing(c);
       ASSERT_TRUE(c.FileOut(qm::FromNative(at)));
     },
     "jwc"},
    {"jwk",
     [](const std::string& at) {
       TJwkData k;
       JwkSymbol(k);
       ASSERT_TRUE(k.FileOut(qm::FromNative(at)));
     },
     "jwk"},
    {"zelk",
     [](const std::string& at) {
       TZelkData z;
       ZelkDrawing(z);
       ASSERT_TRUE(z.FileOut(qm::FromNative(at)));
     },
     "zlk", true, false},
    {"settings", WriteJww(SettingsDrawing), "jww"},
};

}  // namespace pindraw
