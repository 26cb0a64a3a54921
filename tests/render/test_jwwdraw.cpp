// Drawing of JWW drawings and JWS parts: the filters by layer state and
// auxiliary display, pens and colours, images, block inserts through their
// transforms, dimension values recomputed under a transform, and the
// part's base-point mark. Recorded calls, compared with what the renderer's
// own operations record for the same entity where that is the contract.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cmath>

#include "core/JwsUnit.h"
#include "core/JwwUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "image_fixtures.h"
#include "render/GraUnit2.h"
#include "render/JwwDraw.h"
#include "render/QtCanvas.h"
#include "render/RecordCanvas.h"

using namespace qmtest;
namespace fs = std::filesystem;

namespace {

void FreshAttr() {
  delete gJwAttr;
  gJwAttr = new TgraAttribute;
  gJwAttr->SetDisplayMode(true);
  gJwAttr->SetBackColor(0);
  gJwAttr->SetDefaultColor();
  gJwAttr->SetDefaultLayer();
  gJwAttr->SetDefaultWidth();
  gJwAttr->SetDefaultTenR();
  gJwAttr->SetDefaultLtype();
  gJwAttr->SetDispHojo(1);
  gJwAttr->SetDispKijun(1);
  gJwAttr->SetGrayColor(0xFF808080u);
}

// One drawing unit a pixel, the window 0..1000 both ways; screen y = 1000 - y.
void UnitView() {
  gViewMinX = gViewMinY = 0;
  gViewMaxX = gViewMaxY = 1000;
  gViewWidth = gViewHeight = 1000;
  gViewScale = 1;
}

class JwwDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    qm::ResetUnitVal();
    FreshAttr();
    UnitView();
    d.DataDefaultSet();
    static TQtImageCodec codec;
    SetImageCodec(&codec);
  }
  void TearDown() override {
    delete gJwAttr;
    gJwAttr = nullptr;
    qm::ResetUnitVal();
  }
  // Everything GLDrawALL records.
  std::vector<TCanvasCall> Draw() {
    d.AddEntPost();
    TRecordCanvas rc;
    {
      TGraph2 g(&rc);
      qm::GLDrawALL(g, d);
    }
    return rc.calls;
  }
  static std::vector<TCanvasCall> Of(const std::vector<TCanvasCall>& calls, const std::string& op) {
    std::vector<TCanvasCall> r;
    for (const auto& c : calls)
      if (c.op == op) r.push_back(c);
    return r;
  }
  static std::string Texts(const std::vector<TCanvasCall>& calls) {
    std::string s;
    for (const auto& c : Of(calls, "text")) s += qm::U8(c.text);
    return s;
  }
  TJwwData d;
};

TEST_F(JwwDraw, LayerStatesChooseColourOrHide) {
  struct Case {
    int state;
    size_t lines;
    uint32_t colour;
  };
  const uint32_t pen1 = gJwAttr->GetAttrColcol(1);
  for (const Case& c : {Case{1, 1, pen1}, Case{2, 1, 0xFF808080u}, Case{3, 0, 0}}) {
    SCOPED_TRACE(c.state);
    d.DataFree();
    d.DataDefaultSet();
    gJwAttr->SetAttrLayer(0x21, c.state);
    d.AddEntLine(0, 2, 1, 1, 1, 0, 0, 100, 100, 400, 100);
    const auto lines = Of(Draw(), "line");
    ASSERT_EQ(lines.size(), c.lines);
    if (c.lines) {
      EXPECT_EQ(lines[0].Str(), "line 100 900 400 900");
      EXPECT_EQ(lines[0].stroke.color, c.colour);
    }
  }
}

TEST_F(JwwDraw, AuxiliaryEntitiesFollowTheAuxiliaryDisplay) {
  d.AddEntLine(0, 0, 0, 9, 1, 0, 0, 0, 100, 500, 100);   // auxiliary colour
  d.AddEntLine(0, 0, 0, 1, 9, 0, 0, 0, 200, 500, 200);   // auxiliary line type
  d.AddEntLine(0, 0, 0, 1, 1, 0, 0, 0, 300, 500, 300);   // plain
  d.AddEntSolid(0, 0, 0, 9, 1, 0, 0, 0, 600, 600, 700, 600, 700, 700, 600, 700);
  for (int hojo : {1, 0}) {
    SCOPED_TRACE(hojo);
    gJwAttr->SetDispHojo(hojo);
    const auto calls = Draw();
    EXPECT_EQ(Of(calls, "line").size(), hojo ? 3u : 1u);
    EXPECT_EQ(Of(calls, "fillpolygon").size(), hojo ? 1u : 0u);
  }
}

TEST_F(JwwDraw, SolidsOfColourTenUseTheirOwnColour) {
  struct Case {
    const char* what;
    int state;
    bool all1;
    uint32_t fill;
  };
  const Case cases[] = {
      {"own colour", 1, false, 0xFFFF0000u},
      {"gray layer", 2, false, 0xFF808080u},
      {"single colour", 1, true, 0xFF123456u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d.DataFree();
    d.DataDefaultSet();
    gJwAttr->SetAttrLayer(0, c.state);
    gJwAttr->SetAll1Color(c.all1, 0xFF123456u);
    d.AddEntSolid(0, 0, 0, 10, 1, 0, 0, 0x0000FF, 100, 100, 300, 100, 300, 300, 100, 300);
    const auto fills = Of(Draw(), "fillpolygon");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].fill.color, c.fill);
    EXPECT_EQ(gWorldPntN, 0);
  }
}

TEST_F(JwwDraw, RecordsWhoseSlotWasDeletedAreNotDrawn) {
  d.AddEntLine(0, 0, 0, 1, 1, 0, 0, 0, 100, 500, 100);
  d.AddEntLine(0, 0, 0, 1, 1, 0, 0, 0, 200, 500, 200);
  d.AddEntPost();
  d.EntNo[0].EntType = kJwwEntDeleted;
  const auto lines = Of(Draw(), "line");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Str(), "line 0 800 500 800");
}

TEST_F(JwwDraw, PointsOfPlainStyleAreDotsWhateverTheirCode) {
  d.AddEntTen(0, 0, 0, 2, 0, 0, 0, 300, 300, 0, 1);  // code 0: a plain point
  d.AddEntPost();
  d.EntTen[0].nCode = 5;
  d.EntTen[0].radKaitenKaku = 1;
  const auto drawn = Draw();
  TRecordCanvas rc;
  {
    TGraph2 g(&rc);
    g.GLSetDT();
    g.GLTenMarker(300, 300, 0, 0, 0, 1.0, 0, 2, 0, 0);
  }
  ASSERT_FALSE(rc.calls.empty());
  std::vector<std::string> a, b;
  for (const auto& c : drawn) a.push_back(c.Str());
  for (const auto& c : rc.calls) b.push_back(c.Str());
  EXPECT_EQ(a, b);
}

std::vector<std::string> Strs(const std::vector<TCanvasCall>& calls) {
  std::vector<std::string> r;
  for (const auto& c : calls) r.push_back(c.Str() + " " + qm::U8(c.font.family) + " " + std::to_string(c.font.style));
  return r;
}

// A text is drawn as the renderer's GLAText3 draws it with the sizes, font
// style and name the record gives: compared call for call.
TEST_F(JwwDraw, TextsReachTheTextOperationWithTheirSizesStyleAndFont) {
  struct Case {
    const char* what;
    uint32_t kind;
    uint16_t flags;
    double h, w;
    int style;
    const char16_t* font;
  };
  const Case cases[] = {
      {"plain", 9999, 0, 4, 3, 0, u"ＭＳ ゴシック"},
      {"kind 10000 italic", 10000, 0, 4, 3, 2, u"ＭＳ ゴシック"},
      {"kind 20005 bold", 20005, 0, 4, 3, 1, u"ＭＳ 明朝"},
      {"kind 30000 both", 30000, 0, 4, 3, 3, u"ＭＳ ゴシック"},
      {"vertical: sizes exchanged, font marked", 0, 0x20, 3, 4, 0, u"@ＭＳ ゴシック"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d.DataFree();
    d.DataDefaultSet();
    d.AddEntMoji(0, 0, 0, 2, 1, 0, 0, 0, 100, 100, 200, 100, 3, 4, 0.5, 0, u"ＭＳ ゴシック", u"日本AB");
    d.AddEntPost();
    TEntJwwMoji& e = d.EntMoji[0];
    e.nMojiShu = c.kind;
    e.att.sFlg = c.flags;
    e.dSizeX = 3, e.dSizeY = 4;
    if (c.kind == 20005) e.strFontName = u"ＭＳ 明朝";
    const auto drawn = Of(Draw(), "text");
    ASSERT_FALSE(drawn.empty());
    TRecordCanvas rc;
    {
      TGraph2 g(&rc);
      g.GLPenSet(0, 2, 1, 0.0, 0);
      g.GLAText3(100, 100, 200, 100, c.h, c.w, 0.5, c.style, c.font, u"日本AB");
    }
    EXPECT_EQ(Strs(drawn), Strs(Of(rc.calls, "text")));
  }
}

TEST_F(JwwDraw, ShapesReachingIntoTheViewAreDrawnAndOnlyThoseBeyondItSkipped) {
  // Texts: one starting left of the view and running into it, one far away.
  d.AddEntMoji(0, 0, 0, 2, 1, 0, 0, 0, -30, 500, 60, 500, 10, 10, 0, 0, u"", u"ABCDEFGHI");
  d.AddEntMoji(0, 0, 0, 2, 1, 0, 0, 0, 5000, 500, 5090, 500, 10, 10, 0, 0, u"", u"ABCDEFGHI");
  // Arcs: a circle whose centre lies below the view but whose top is in it,
  // and one wholly beyond.
  d.AddEntArc(0, 0, 0, 1, 1, 0, 0, 500, -50, 100, 1, 0, 360, 0);
  d.AddEntArc(0, 0, 0, 1, 1, 0, 0, 500, -500, 100, 1, 0, 360, 0);
  const auto calls = Draw();
  const std::string texts = Texts(calls);
  EXPECT_EQ(texts, "GHI");  // the characters inside the view
  const auto runs = Of(calls, "polyline");
  ASSERT_FALSE(runs.empty());
  for (const auto& r : runs)
    for (size_t k = 1; k < r.v.size(); k += 2) EXPECT_LE(r.v[k], 1000 + 1e-6);  // the near circle's top only
}

TEST_F(JwwDraw, TextsSetTheScaleOfTheirLayerGroup) {
  struct Case {
    int group;
    double scale;
  };
  d.EntLgrp[2].adScale = 50;
  for (const Case& c : {Case{2, 50}, Case{0, d.EntLgrp[0].adScale}, Case{20, 1.0}}) {
    SCOPED_TRACE(c.group);
    d.EntMoji.clear();
    d.EntMojiN = 0;
    d.EntNo.clear();
    d.Enthd.n1 = 0;
    d.AddEntMoji(0, 0, 0, 2, 1, 0, 0, 0, 100, 100, 200, 100, 3, 4, 0.5, 0, u"", u"A");
    d.AddEntPost();
    d.EntMoji[0].att.nGLayer = static_cast<uint16_t>(c.group);  // above 15 only from a damaged file
    gCurGroupScale = -1;
    Draw();
    EXPECT_EQ(gCurGroupScale, c.scale);
  }
}

// Counts and indexes as a damaged file may leave them: only what the arrays
// hold is drawn, and nothing is read beyond them.
TEST_F(JwwDraw, CountsAndIndexesBeyondTheArraysAreBounded) {
  ASSERT_TRUE(d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"bar"));
  ASSERT_TRUE(d.AddBlkLine(0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 100, 0));
  d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 0, 200, 200, 1, 1, 0);
  d.AddEntLine(0, 0, 0, 1, 1, 0, 0, 0, 100, 500, 100);
  d.AddEntPost();
  d.EntLine.resize(1);
  d.EntLineN = 1000;
  d.EntNo.push_back({kJwwEntLine, 500});  // a slot naming a record that is not there
  d.Enthd.n1 = 5000;
  d.EntBlockDefN = 40;
  d.EntBlockDef[0].mLineN = 77;
  d.EntBlockDef[0].N = 90;
  d.EntBlockTree.push_back(d.EntBlockTree[0]);
  d.EntBlockTree.back().defno = 39;  // within the count, beyond the array
  d.EntBlockTreeN = 300;
  TRecordCanvas rc;
  {
    TGraph2 g(&rc);
    qm::GLDrawALL(g, d);
  }
  EXPECT_EQ(rc.Ops("line").size(), 2u);  // the drawing's line and the one insert
}

class JwwDrawBlocks : public JwwDraw {
 protected:
  // One definition holding a line from (0, 0) to (100, 0).
  void Def() {
    ASSERT_TRUE(d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"bar"));
    ASSERT_TRUE(d.AddBlkLine(0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 100, 0));
  }
};

TEST_F(JwwDrawBlocks, InsertedTwiceUnderRotationDrawsTwice) {
  Def();
  d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 0, 200, 200, 1, 1, 0);
  d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 0, 500, 500, 1, 1, 90);
  d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 0, 5000, 5000, 1, 1, 0);  // beyond the view
  auto lines = Of(Draw(), "line");
  ASSERT_EQ(d.EntBlockTreeN, 3);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Str(), "line 200 800 300 800");
  EXPECT_EQ(lines[1].Str(), "line 500 500 500 400");

  // A node without a definition draws nothing.
  for (auto& n : d.EntBlockTree) n.defno = -1;
  TRecordCanvas rc;
  {
    TGraph2 g(&rc);
    qm::GLDrawALL(g, d);
  }
  EXPECT_TRUE(Of(rc.calls, "line").empty());
}

TEST_F(JwwDrawBlocks, DimensionValueIsRecomputedOnlyUnderATurningInsert) {
  ASSERT_TRUE(d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"dim"));
  // A 100-long dimension line whose stored text says 999.
  ASSERT_TRUE(d.AddBlkSunpo(0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 100, 0, 1, 1, 0, 0, 0, 40, 5, 60, 5, 10, 10, 0, 0,
                            u"ＭＳ ゴシック", u"999"));
  TEntJwwSunpo& s = d.EntBlockDef[0].mSunpo[0];
  s.Moji.att.nPenWidth = 0x0002;
  d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 0, 300, 300, 1, 1, 90);
  EXPECT_EQ(Texts(Draw()), "100");

  d.DataFree();
  d.DataDefaultSet();
  ASSERT_TRUE(d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"dim"));
  ASSERT_TRUE(d.AddBlkSunpo(0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 100, 0, 1, 1, 0, 0, 0, 40, 5, 60, 5, 10, 10, 0, 0,
                            u"ＭＳ ゴシック", u"999"));
  d.EntBlockDef[0].mSunpo[0].Moji.att.nPenWidth = 0x0002;
  d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 0, 300, 300, 1, 1, 0);
  EXPECT_EQ(Texts(Draw()), "999");
}

TEST_F(JwwDraw, ImageTextsDrawTheImageOnceAndNoText) {
  ScratchDir dir;
  WriteBytes(dir.path / "q.png", Encode(QuadImage(40, 20), "png"));
  const std::u16string img = u"^@BM" + dir.u16("q.png") + u",100,50";
  d.AddEntMoji(0, 0, 0, 1, 1, 0, 0, 0, 100, 100, 200, 100, 5, 5, 0, 0, u"ＭＳ ゴシック", img);
  auto calls = Draw();
  auto bitmaps = Of(calls, "bitmap");
  ASSERT_EQ(bitmaps.size(), 1u);
  EXPECT_EQ(bitmaps[0].Str(), "bitmap 40 20 0 0 40 20 100 850 200 900 1");
  EXPECT_TRUE(Of(calls, "text").empty());

  // Display mode off: the 100 x 50 outline instead.
  gJwAttr->SetDisplayMode(false);
  calls = Draw();
  EXPECT_TRUE(Of(calls, "bitmap").empty());
  auto outline = Of(calls, "polyline");
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline[0].Str(), "polyline 100 900 200 900 200 850 100 850 100 900");
}

TEST_F(JwwDraw, BoundImagesAreReadOnlyFromTheBoundFolder) {
  ScratchDir dir;
  fs::create_directories(dir.path / "bound");
  WriteBytes(dir.path / "outside.png", Encode(QuadImage(10, 10), "png"));
  ASSERT_TRUE(JwwBindImageCreate(dir.u16("bound/"), u"b.png", Encode(QuadImage(10, 10), "png")));
  d.BindImageFolder = dir.u16("bound/");
  d.AddEntMoji(0, 0, 0, 1, 1, 0, 0, 0, 100, 100, 200, 100, 5, 5, 0, 0, u"", u"^@BM%temp%b.png,100");
  d.AddEntMoji(0, 0, 0, 1, 1, 0, 0, 0, 400, 100, 500, 100, 5, 5, 0, 0, u"", u"^@BM%temp%../outside.png,100");
  d.AddEntMoji(0, 0, 0, 1, 1, 0, 0, 0, 400, 400, 500, 400, 5, 5, 0, 0, u"", u"^@BM" + dir.u16("outside.webp") + u",100");
  const auto bitmaps = Of(Draw(), "bitmap");
  ASSERT_EQ(bitmaps.size(), 1u);
  EXPECT_EQ(bitmaps[0].Str(), "bitmap 10 10 0 0 10 10 100 800 200 900 1");
  JwwBindImageRemove(dir.u16("bound/"), u"b.png");
}

TEST_F(JwwDraw, PartsMarkTheirBasePointWhenReferenceMarksAreShown) {
  for (int kijun : {1, 0}) {
    SCOPED_TRACE(kijun);
    TJwsData p;
    p.DataDefaultSet();
    p.AddEntLine(0, 0, 0, 1, 1, 0, 0, 0, 0, 10, 0);
    p.AddEntPost();
    p.Enthd.BasePoint_x = 500;
    p.Enthd.BasePoint_y = 500;
    gJwAttr->SetDispKijun(kijun);
    TRecordCanvas rc;
    {
      TGraph2 g(&rc);
      qm::GLDrawALL(g, p);
    }
    const auto circles = Of(rc.calls, "polyline");
    ASSERT_EQ(circles.size(), kijun ? 1u : 0u);
    if (kijun) {
      EXPECT_EQ(circles[0].stroke.color, 0xFFFF0000u);
      EXPECT_EQ(circles[0].stroke.thickness, 2.0f);
      EXPECT_NEAR(circles[0].v[0], 505, 1e-6);  // 5 pixels right of the base point
      EXPECT_NEAR(circles[0].v[1], 500, 1e-6);
    }
  }
}

// Pixels: the image lands upright with its quadrants where they belong, and
// a solid fills its interior.
TEST_F(JwwDraw, PixelsOfImagesAndSolids) {
  ScratchDir dir;
  WriteBytes(dir.path / "q.png", Encode(QuadImage(40, 40), "png"));
  d.AddEntMoji(0, 0, 0, 1, 1, 0, 0, 0, 100, 100, 200, 100, 5, 5, 0, 0, u"", u"^@BM" + dir.u16("q.png") + u",200,200");
  // The same image turned by 90 degrees through the full form.
  d.AddEntMoji(0, 0, 0, 1, 1, 0, 0, 0, 700, 100, 800, 100, 5, 5, 0, 0, u"",
               u"^@BM" + dir.u16("q.png") + u",200,200,0,0,1,90");
  d.AddEntSolid(0, 0, 0, 10, 1, 0, 0, 0x00FF00, 400, 600, 600, 600, 600, 800, 400, 800);
  d.AddEntPost();
  QImage img(1000, 1000, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  {
    TQtCanvas c(img);
    c.SetAntialiasing(false);
    TGraph2 g(&c);
    qm::GLDrawALL(g, d);
  }
  auto px = [&](int x, int y) { return img.pixel(x, y); };
  // Upright: world (100..300, 100..300) is screen x 100..300, y 700..900.
  EXPECT_EQ(px(150, 750), kQuadTL);
  EXPECT_EQ(px(250, 750), kQuadTR);
  EXPECT_EQ(px(150, 850), kQuadBL);
  EXPECT_EQ(px(250, 850), kQuadBR);
  // Turned counter-clockwise about its lower-left corner (700, 100): the
  // image now covers world x 500..700 and its lower edge runs upward
  // along x = 700, so its left half lies below its right half.
  EXPECT_EQ(px(550, 850), kQuadTL);
  EXPECT_EQ(px(650, 850), kQuadBL);
  EXPECT_EQ(px(550, 750), kQuadTR);
  EXPECT_EQ(px(650, 750), kQuadBR);
  EXPECT_EQ(px(500, 300), 0xFF00FF00u);  // the solid's interior (world 500, 700)
}

}  // namespace

