// What the JWW drawing leaves out: entities, texts and whole inserts beyond
// the view are skipped only where nothing they draw could reach into it
// (the same calls with the culling on as off, over many views of real and
// built drawings), and an insert under a pixel is shown as the one dot its
// contents would make, so the work stays bounded by what can be seen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchDrawings.h"
#include "core/Func_2.h"
#include "core/JwwUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "render/GraUnit2.h"
#include "render/JwwDraw.h"
#include "render/RecordCanvas.h"
#include "tests/FixtureFile.h"
#include "tests/render/DrawTestUtil.h"

using namespace qmtest;

namespace {

const std::u16string kFont = u"ＭＳ ゴシック";

// A call with the state it is drawn in: the stroke for outlines, the fill
// for fills and glyphs, the font and matrix for glyphs and pictures.
std::string Described(const TCanvasCall& c) {
  std::string s = c.Str();
  char buf[160];
  const std::string& op = c.op;
  if (op == "dot" || op == "clear") {
    std::snprintf(buf, sizeof buf, " #%08x", c.color);
    s += buf;
  } else if (op.rfind("fill", 0) == 0 || op == "text") {
    std::snprintf(buf, sizeof buf, " fill %d %08x", static_cast<int>(c.fill.kind), c.fill.color);
    s += buf;
  } else {
    s += " " + c.StrokeStr();
  }
  if (op == "text" || op == "bitmap") {
    std::snprintf(buf, sizeof buf, " font %g %u m %g %g %g %g %g %g", c.font.size, c.font.style, c.matrix.m11,
                  c.matrix.m12, c.matrix.m21, c.matrix.m22, c.matrix.dx, c.matrix.dy);
    s += buf + qm::U8(c.text) + "|" + qm::U8(c.font.family);
  }
  return s;
}

std::vector<std::string> Record(const TJwwData& d, bool cull, int w, int h) {
  qm::SetJwwDrawCulling(cull);
  TRecordCanvas rc(w, h);
  {
    TGraph2 g(&rc);
    qm::GLDrawALL(g, d);
  }
  qm::SetJwwDrawCulling(true);
  std::vector<std::string> r;
  r.reserve(rc.calls.size());
  for (const auto& c : rc.calls) r.push_back(Described(c));
  return r;
}

class JwwCull : public ::testing::Test {
 protected:
  void SetUp() override {
    qm::ResetUnitVal();
    FreshAttr();
    UnitView();
  }
  void TearDown() override {
    qm::SetJwwDrawCulling(true);
    delete gJwAttr;
    gJwAttr = nullptr;
    qm::ResetUnitVal();
  }
};

// Every entity kind in the drawing's list and in definitions placed in
// every form: nested, turned, mirrored, stretched one way, tiny and huge;
// markers of every code, solid arcs of every style, texts whose run goes
// far past their end point, dimensions whose value is made anew.
void EveryKind(TJwwData& d) {
  d.DataDefaultSet();
  d.Enthd.jwVer = 700;
  d.AddEntPre();
  auto content = [&](int b) {
    d.AddBlkLine(b, 0, 0, 0, 1, 1, 0, 0, 0, 0, 40, 10);
    d.AddBlkLine(b, 0, 0, 1, 2, 2, 30, 0, -5, 3, 20, 30);
    d.AddBlkArc(b, 0, 0, 0, 3, 3, 0, 0, 10, 10, 8, 0.4, 20, 250, 15);
    d.AddBlkArc(b, 0, 0, 0, 4, 1, 0, 0, 25, 5, 5, 2.5, 0, 360, 40);
    for (int k = 0; k < 4; ++k) d.AddBlkTen(b, 0, 0, 0, 5, 1, 0, 0, 5.0 * k, -8, 0, 1);
    d.AddBlkSolid(b, 0, 0, 0, 6, 1, 0, 0, 0, 30, 0, 38, 2, 36, 9, 29, 7);
    d.AddBlkSolid(b, 0, 0, 0, 10, 1, 0, 0, 0x00336699, 0, 20, 6, 20, 6, 26, 0, 26);
    for (int k = 0; k < 6; ++k) d.AddBlkSolid(b, 0, 0, 0, 7, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1);
    d.AddBlkMoji(b, 0, 0, 0, 2, 1, 0, 0, 0, 0, 40, 0, 40, 3, 3, 0.5, 0, kFont, u"BLOCK 文字列の長い行が続く");
    d.AddBlkMoji(b, 0, 0, 0, 2, 1, 0, 0, 0, -10, 45, -10, 45, 2, 2, 0, 0, kFont, u"zero length but a long run 長い");
    d.AddBlkMoji(b, 0, 0, 0, 2, 1, 0, 0, 0, 5, 50, 5, 60, 2, 2, 0, 0, u"@" + kFont, u"縦書きの文字");
    d.AddBlkMoji(b, 0, 0, 0, 2, 1, 0, 0, 0, 20, 50, 21, 50, 2, 2, 0, 0, kFont, u"A^uB^dC^$3D^!E");
    d.AddBlkSunpo(b, 0, 0, 0, 1, 1, 0, 0, 0, -20, 30, -20, 1, 1, 0, 0, 0, -2, -18, 2, -18, 2, 2, 0, 0, kFont, u"3");
  };
  for (int b = 0; b < 5; ++b) d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"D" + qm::IntStr(b));
  content(0);
  content(1);
  d.AddBlkBlock(1, 0, 0, 0, 1, 1, 0, 0, 0, 60, 0, 0.5, 0.5, 30);
  d.AddBlkBlock(1, 0, 0, 0, 1, 1, 0, 0, 0, -60, 20, 1, -1, 0);
  d.AddBlkBlock(2, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0);
  d.AddBlkBlock(2, 0, 0, 0, 1, 1, 0, 0, 1, 200, 40, 0.001, 0.001, 10);
  d.AddBlkBlock(2, 0, 0, 0, 1, 1, 0, 0, 0, -150, -90, 3, 0.2, 60);
  d.AddBlkLine(3, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1);
  d.AddBlkSolid(4, 0, 0, 0, 3, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1);  // a solid arc alone, made below
  for (int b = 0; b < 5; ++b) d.AddBlkDefPost(b);
  // The drawing's own list.
  d.AddEntLine(0, 0, 0, 1, 1, 0, 0, -400, -300, 400, 300);
  d.AddEntArc(0, 0, 0, 2, 2, 0, 0, 100, -100, 60, 0.5, 10, 300, 20);
  d.AddEntTen(0, 0, 0, 3, 1, 0, 0, -100, 100, 0, 1);
  d.AddEntMoji(0, 0, 0, 2, 1, 0, 0, 0, -300, 150, -300, 150, 12.5, 12.5, 0, 0, kFont,
               u"ゼロ長の文字が長く続いて見える範囲に届く行です。ゼロ長の文字が長く続いて見える範囲");
  d.AddEntMoji(0, 0, 0, 2, 1, 0, 0, 0, 50, 50, 80, 50, 5, 5, 1, 0, kFont, u"%%unknown variable");
  d.AddEntMoji(0, 0, 0, 2, 1, 0, 0, 0, 50, 80, 60, 80, 5, 5, 0, 0, kFont, u"$d date");
  d.AddEntSolid(0, 0, 0, 5, 1, 0, 0, 0, 0, 0, 30, 0, 30, 30, 0, 30);
  for (int k = 0; k < 6; ++k) d.AddEntSolid(0, 0, 0, 7, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1);
  d.AddEntSunpo(0, 0, 0, 6, 1, 0, 0, -200, -200, 0, -200, 1, 1, 0, 0, 0, -100, -195, 3, 3, 0, 0, kFont, u"200");
  const struct {
    int def;
    double x, y, sx, sy, deg;
  } inserts[] = {{0, 0, 0, 1, 1, 0},       {0, 150, 120, 2, 2, 45},   {0, -250, 50, 1, -1, 170},
                 {1, 250, -150, 0.7, 0.7, 0}, {2, -100, -250, 1, 1, 20}, {0, 320, 260, 0.02, 0.02, 0},
                 {0, -330, 240, 30, 0.05, 5}, {3, 0, 200, 0.0004, 0.0004, 0}, {2, 390, 0, 0.3, 0.3, 90},
                 {4, -350, -250, 1, 1, 0},  {4, 300, 100, 2, 0.5, 120}, {4, -50, 280, 0.3, 0.3, 250}};
  for (const auto& i : inserts) d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, i.def, i.x, i.y, i.sx, i.sy, i.deg);
  d.AddEntPost();
  TEntJwwSunpo& dim = d.EntSunpo[0];
  dim.bSxfMode = 1;
  dim.Ho1 = dim.Ho2 = dim.Sen;
  dim.Ho1.start_y -= 20, dim.Ho2.end_y += 20;
  dim.Te1 = dim.Te2 = d.EntTen[0];
  dim.Te1.start_x = -200, dim.Te1.start_y = -200, dim.Te2.start_x = 0, dim.Te2.start_y = -200;

  // What the builders do not make: markers, solid arcs, values made anew,
  // texts drawn backwards.
  auto mark = [](std::vector<TEntJwwTen>& v) {
    for (size_t k = 0; k < v.size(); ++k) {
      v[k].att.nPenStyle = 100;
      v[k].nCode = static_cast<uint32_t>(k * 3 % 12);
      v[k].dBairitsu = 1 + k;
      v[k].radKaitenKaku = 0.3 * k;
    }
  };
  auto arcs = [](std::vector<TEntJwwSolid>& v, size_t from) {
    struct A {
      int sty;
      double r, h, a, sa, da, zf;
    };
    const A shapes[] = {{101, 20, 1, 0, -1.4, 2.8, 1},   {101, 15, 0.5, 0.3, 0, 2, 0}, {101, 10, 1, 0, 0, 1, 5},
                        {101, 8, 2, 0, 0, 0, 100},       {105, 20, 1, 0, 0, 2.5, 12},  {106, 10, 3, 0.5, 1, 2, 25}};
    for (size_t k = 0; k < 6 && from + k < v.size(); ++k) {
      TEntJwwSolid& e = v[from + k];
      const A& s = shapes[k];
      e.att.nPenStyle = static_cast<uint8_t>(s.sty == 111 ? 111 : s.sty);
      e.start_x = 15.0 * static_cast<double>(k);
      e.start_y = -30;
      e.end_x = s.r, e.end_y = s.h, e.DPoint2_x = s.a, e.DPoint2_y = s.sa, e.DPoint3_x = s.da, e.DPoint3_y = s.zf;
    }
  };
  mark(d.EntTen);
  arcs(d.EntSolid, 1);
  d.EntSolid.back().att.nPenStyle = 111;
  for (int b = 0; b < 2; ++b) {
    TEntJwwBlockDef& D = d.EntBlockDef[static_cast<size_t>(b)];
    mark(D.mTen);
    arcs(D.mSolid, 2);
    D.mSunpo[0].Moji.att.nPenWidth = 0x0002 | 0x0040 | 0x2000;
    D.mMoji[0].dSizeX = -D.mMoji[0].dSizeX;
  }
  d.EntMoji[1].dSizeX = -5;
  TEntJwwSolid& tangent = d.EntBlockDef[4].mSolid[0];
  tangent.att.nPenStyle = 101;
  tangent.start_x = tangent.start_y = 0;
  tangent.end_x = 40, tangent.end_y = 0.8, tangent.DPoint2_x = 0.2, tangent.DPoint2_y = -1.45, tangent.DPoint3_x = 2.9;
  tangent.DPoint3_y = 1;
}

struct Drawing {
  std::string name;
  std::function<bool(TJwwData&)> make;
  int views = 48;
};

std::vector<Drawing> Drawings() {
  std::vector<Drawing> v;
  for (const char* f : {"real-v600-a.jww", "real-v600-b.jww", "real-v700-blocks.jww", "real-v700-copy-block.jww"}) {
    const std::string name = f;
    v.push_back({name, [name](TJwwData& d) {
                   return qmfixture::Have(name) && d.FileIn(qm::FromNative(qmfixture::Path(name)));
                 }});
  }
  v.push_back({"every kind", [](TJwwData& d) { return EveryKind(d), true; }, 400});
  v.push_back({"plan", [](TJwwData& d) { return benchdraw::Plan(d, 30), true; }});
  v.push_back({"large", [](TJwwData& d) { return benchdraw::Large(d, 1400), true; }});
  v.push_back({"nested", [](TJwwData& d) { return benchdraw::Nested(d, 3, 5, 12), true; }});
  return v;
}

// The strong test of the culling: random views at scales from far out to
// far in, with the display mode on and off.
TEST_F(JwwCull, CullingNeverChangesWhatIsDrawnInTheView) {
  std::mt19937 rng(20261216);
  std::uniform_real_distribution<double> u(-0.3, 1.3), zoom(-7, 9);
  for (const Drawing& dr : Drawings()) {
    SCOPED_TRACE(dr.name);
    TJwwData d;
    ASSERT_TRUE(dr.make(d));
    FreshAttr();
    d.SetGAttLayer();
    d.GetMinMaxZahyo();
    const double x0 = gExtMinX, y0 = gExtMinY, x1 = gExtMaxX, y1 = gExtMaxY;
    const double span = std::max({x1 - x0, y1 - y0, 1.0});
    size_t compared = 0, skippedSome = 0;
    for (int v = 0; v < dr.views; ++v) {
      const int w = 320, h = 220;
      gJwAttr->SetDisplayMode(v % 4 != 3);
      gJwAttr->SetDispHojo(v % 5 != 4);
      gViewScale = w / span * std::pow(2.0, zoom(rng));
      const double cx = x0 + (x1 - x0) * u(rng), cy = y0 + (y1 - y0) * u(rng);
      gViewWidth = w, gViewHeight = h;
      gViewMinX = cx - w / 2 / gViewScale, gViewMaxX = cx + w / 2 / gViewScale;
      gViewMinY = cy - h / 2 / gViewScale, gViewMaxY = cy + h / 2 / gViewScale;
      SCOPED_TRACE("view " + std::to_string(v) + " scale " + std::to_string(gViewScale));
      const auto on = Record(d, true, w, h), off = Record(d, false, w, h);
      compared += on.size();
      for (size_t i = 0; i < std::min(on.size(), off.size()); ++i)
        if (on[i] != off[i]) {
          ADD_FAILURE() << "call " << i << "\n on:  " << on[i] << "\n off: " << off[i];
          break;
        }
      ASSERT_EQ(on.size(), off.size());
      if (!on.empty()) ++skippedSome;
    }
    EXPECT_GT(compared, 0u);
    EXPECT_GT(skippedSome, 8u);  // views that show something, not only empty ones
  }
}

// The two items the culling used to drop, drawn now as the renderer's own
// operation draws them, in the drawing's list and inside inserts.
TEST_F(JwwCull, ZeroLengthTextWhoseRunCrossesTheViewIsDrawn) {
  // 300 units left of the view, 40 characters of 12.5: a 500-unit run.
  std::u16string s;
  for (int k = 0; k < 40; ++k) s += u"字";
  TRecordCanvas direct;
  {
    TGraph2 g(&direct);
    g.GLPenSet(0, 2, 1, 0.0, 0);
    g.GLAText3(-300, 500, -300, 500, 12.5, 12.5, 0, 0, kFont, s);
  }
  ASSERT_EQ(direct.Ops("text").size(), 16u);  // the glyphs with a corner in the view
  struct Case {
    const char* what;
    bool insert;
  };
  for (const Case& c : {Case{"own list", false}, Case{"inside an insert", true}}) {
    SCOPED_TRACE(c.what);
    TJwwData d;
    d.DataDefaultSet();
    if (c.insert) {
      d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"t");
      d.AddBlkMoji(0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 12.5, 12.5, 0, 0, kFont, s);
      d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 0, -300, 500, 1, 1, 0);
    } else {
      d.AddEntMoji(0, 0, 0, 2, 1, 0, 0, 0, -300, 500, -300, 500, 12.5, 12.5, 0, 0, kFont, s);
    }
    d.AddEntPost();
    TRecordCanvas rc;
    {
      TGraph2 g(&rc);
      qm::GLDrawALL(g, d);
    }
    EXPECT_EQ(rc.Ops("text"), direct.Ops("text"));
  }
}

TEST_F(JwwCull, InsertWithATangentPointSolidArcJustOutsideIsDrawn) {
  // A circle of radius 100 about (-200, 500) from -80 to 80 degrees: its
  // tangents meet 576 units right of the centre, well inside the view.
  const double sa = -80 * M_PI / 180, da = 160 * M_PI / 180;
  TRecordCanvas direct;
  {
    TGraph2 g(&direct);
    g.GLPenSet(0, 2, 1, 0.0, 0);
    g.GLSolidArcBL(101, 0, 0, 100, 1, 0, sa, da, 1, -200, 500, 1, 0, 0, 1, 1);
  }
  ASSERT_EQ(direct.Ops("fillpolygon").size(), 1u);
  TJwwData d;
  d.DataDefaultSet();
  d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"arc");
  d.AddBlkSolid(0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1);
  TEntJwwSolid& e = d.EntBlockDef[0].mSolid[0];
  e.att.nPenStyle = 101;
  e.start_x = e.start_y = 0;
  e.end_x = 100, e.end_y = 1, e.DPoint2_x = 0, e.DPoint2_y = sa, e.DPoint3_x = da, e.DPoint3_y = 1;
  d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 0, -200, 500, 1, 1, 0);
  d.AddEntPost();
  TRecordCanvas rc;
  {
    TGraph2 g(&rc);
    qm::GLDrawALL(g, d);
  }
  EXPECT_EQ(rc.Ops("fillpolygon"), direct.Ops("fillpolygon"));
}

// Under a pixel an insert is one dot, of the colour and at the point of
// the first entity it would draw; nothing it holds or places is drawn.
TEST_F(JwwCull, InsertUnderAPixelIsOneDotOfItsFirstDrawnEntity) {
  const uint32_t pen3 = gJwAttr->GetAttrColcol(3), pen4 = gJwAttr->GetAttrColcol(4);
  struct Case {
    const char* what;
    std::function<void(TJwwData&)> fill;  // definition 0's contents
    int dots;
    uint32_t colour;
    double x, y;  // where, on the screen
  };
  const Case cases[] = {
      {"a line: its start", [](TJwwData& d) { d.AddBlkLine(0, 0, 0, 0, 3, 1, 0, 0, 100, 0, 300, 0); }, 1, pen3,
       500.2, 500},
      {"a solid before a line, in its own colour",
       [](TJwwData& d) {
         d.AddBlkLine(0, 0, 0, 0, 3, 1, 0, 0, 0, 0, 300, 0);
         d.AddBlkSolid(0, 0, 0, 0, 10, 1, 0, 0, 0x000000FF, 0, 0, 100, 0, 100, 100, 0, 100);
       },
       1, 0xFFFF0000u, 500, 500},
      {"the first on a hidden layer is passed over",
       [](TJwwData& d) {
         d.AddBlkLine(0, 0, 0, 5, 3, 1, 0, 0, 0, 0, 300, 0);
         d.AddBlkLine(0, 0, 0, 0, 4, 1, 0, 0, 200, 0, 250, 0);
       },
       1, pen4, 500.4, 500},
      {"texts draw nothing under a pixel",
       [](TJwwData& d) { d.AddBlkMoji(0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 300, 0, 50, 50, 0, 0, kFont, u"AB"); }, 0, 0,
       0, 0},
  };
  gJwAttr->SetAttrLayer(5, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TJwwData d;
    d.DataDefaultSet();
    d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"small");
    c.fill(d);
    d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"outer");
    d.AddBlkBlock(1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0);
    d.AddBlkDefPost(0);
    d.AddBlkDefPost(1);
    // 300 units at 0.002: 0.6 pixels, for the insert and the one it places.
    d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 1, 500, 500, 0.002, 0.002, 0);
    d.AddEntPost();
    ASSERT_EQ(d.EntBlockTreeN, 2);
    TRecordCanvas rc;
    {
      TGraph2 g(&rc);
      qm::GLDrawALL(g, d);
    }
    ASSERT_EQ(rc.calls.size(), static_cast<size_t>(c.dots));
    if (c.dots) {
      EXPECT_EQ(rc.calls[0].op, "dot");
      EXPECT_EQ(rc.calls[0].color, c.colour);
      EXPECT_NEAR(rc.calls[0].v[0], c.x, 1e-6);
      EXPECT_NEAR(rc.calls[0].v[1], c.y, 1e-6);
    }
    // At 1000 times the scale the same insert is drawn in full.
    gViewScale = 1000;
    gViewMinX = 499.9, gViewMinY = 499.9, gViewMaxX = 500.9, gViewMaxY = 500.9;
    TRecordCanvas big;
    {
      TGraph2 g(&big);
      qm::GLDrawALL(g, d);
    }
    UnitView();
    bool more = false;
    for (const auto& k : big.calls) more = more || k.op != "dot";
    EXPECT_TRUE(more);
  }
}

TEST_F(JwwCull, NestedDefinitionsUnderAPixelCostOneDotEach) {
  // Above a pixel everything is drawn; under it, one dot stands for the
  // insert and for all it places however deep.
  TJwwData d;
  benchdraw::Nested(d, 3, 10, 20);  // 1111 nodes, 1000 of them leaves of 20 marker points
  ASSERT_EQ(d.EntBlockTreeN, 1111);
  gJwAttr->SetDisplayMode(false);
  struct Case {
    double scale;
    size_t minCalls, maxCalls;
  };
  // Markers keep their size of 7.5 units in any insert: a leaf reaches
  // about 18 units, a level-1 insert about 150, the whole about 220.
  for (const Case& c : {Case{10, 1000, SIZE_MAX}, Case{0.02, 1000, 1000}, Case{0.002, 1, 1}}) {
    SCOPED_TRACE(c.scale);
    gViewScale = c.scale;
    gViewMinX = -10, gViewMinY = -10;
    gViewMaxX = gViewMinX + 1000 / c.scale, gViewMaxY = gViewMinY + 1000 / c.scale;
    TRecordCanvas rc;
    {
      TGraph2 g(&rc);
      qm::GLDrawALL(g, d);
    }
    EXPECT_GE(rc.calls.size(), c.minCalls);
    EXPECT_LE(rc.calls.size(), c.maxCalls);
  }
}

// The drawing of the issue: the block tree at its cap of a million nodes.
// Far enough out, its hundred million marker points cost a dot per
// level-1 insert at most.
TEST_F(JwwCull, CappedNestedTreeFarOutIsBoundedByItsDots) {
  TJwwData d;
  benchdraw::Nested(d, 3, 100, 100);
  ASSERT_GE(d.EntBlockTreeN, 1000000);
  gViewScale = 0.005;  // a level-1 insert with its markers spans under 200 units: under a pixel
  gViewMinX = gViewMinY = -1000;
  gViewMaxX = gViewMaxY = 199000;
  TRecordCanvas rc;
  {
    TGraph2 g(&rc);
    qm::GLDrawALL(g, d);
  }
  EXPECT_GT(rc.calls.size(), 0u);
  EXPECT_LE(rc.calls.size(), 10000u);  // one per level-1 node at most
  for (const auto& c : rc.calls) EXPECT_EQ(c.op, "dot");
}

}  // namespace
