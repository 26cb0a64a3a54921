// What the JWW drawing leaves out: entities, texts and whole inserts beyond
// the view are skipped only where nothing they draw could reach into it
// (the same calls with the culling on as off, over many views of real and
// built drawings), and an insert under a pixel is shown as the one dot its
// contents would make, so the work stays bounded by what can be seen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchDrawings.h"
#include "bench/PictureForms.h"
#include "core/Func_2.h"
#include "core/JwwListView.h"
#include "core/JwwUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "render/GraUnit2.h"
#include "render/JwwDraw.h"
#include "render/PictureCost.h"
#include "render/QtCanvas.h"
#include "render/QtImageCodec.h"
#include "render/RecordCanvas.h"
#include "render/TextDraw.h"
#include "render/WorkMeter.h"
#include "tests/FixtureFile.h"
#include "tests/render/DrawTestUtil.h"
#include "tests/render/image_fixtures.h"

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
    qm::SetJwwDrawInsertDots(true);
    qm::SetJwwDrawInsertCap(0);
    qm::SetJwwDrawWorkBudget(0);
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

// Definition 1 places definition 0, and the drawing places definition 1
// at (x, y) scaled by 0.002; fill adds the definitions' own entities.
void TwoLevels(TJwwData& d, const std::function<void(TJwwData&)>& fill, double x, double y) {
  d.DataDefaultSet();
  d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"inner");
  d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"outer");
  fill(d);
  d.AddBlkBlock(1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0);
  d.AddBlkDefPost(0);
  d.AddBlkDefPost(1);
  d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 1, x, y, 0.002, 0.002, 0);
  d.AddEntPost();
}

// Under a pixel an insert is one dot, of the colour and at the point of
// the last entity its full drawing would draw there (kinds in the order
// they are drawn, nodes in tree order: the deepest last); nothing it holds
// or places is drawn.
TEST_F(JwwCull, InsertUnderAPixelIsOneDotOfItsLastDrawnEntity) {
  const uint32_t pen3 = gJwAttr->GetAttrColcol(3), pen4 = gJwAttr->GetAttrColcol(4);
  struct Case {
    const char* what;
    std::function<void(TJwwData&)> fill;   // definition 0's contents
    std::function<void(TJwwData&)> outer;  // definition 1's own, beside its insert of 0
    int dots;
    uint32_t colour;
    double x, y;  // where, on the screen
  };
  const auto none = [](TJwwData&) {};
  const Case cases[] = {
      {"a line: its start", [](TJwwData& d) { d.AddBlkLine(0, 0, 0, 0, 3, 1, 0, 0, 100, 0, 300, 0); }, none, 1, pen3,
       500.2, 500},
      {"a line after a solid, whatever their order in the list",
       [](TJwwData& d) {
         d.AddBlkLine(0, 0, 0, 0, 3, 1, 0, 0, 0, 0, 300, 0);
         d.AddBlkSolid(0, 0, 0, 0, 10, 1, 0, 0, 0x000000FF, 0, 100, 100, 100, 100, 200, 0, 200);
       },
       none, 1, pen3, 500, 500},
      {"a solid alone, in its own colour",
       [](TJwwData& d) { d.AddBlkSolid(0, 0, 0, 0, 10, 1, 0, 0, 0x000000FF, 0, 100, 100, 100, 100, 200, 0, 200); },
       none, 1, 0xFFFF0000u, 500, 499.8},
      {"the last of a kind: the later of two lines",
       [](TJwwData& d) {
         d.AddBlkLine(0, 0, 0, 0, 3, 1, 0, 0, 0, 0, 300, 0);
         d.AddBlkLine(0, 0, 0, 0, 4, 1, 0, 0, 200, 0, 250, 0);
       },
       none, 1, pen4, 500.4, 500},
      {"the last on a hidden layer is passed over",
       [](TJwwData& d) {
         d.AddBlkLine(0, 0, 0, 0, 4, 1, 0, 0, 200, 0, 250, 0);
         d.AddBlkLine(0, 0, 0, 5, 3, 1, 0, 0, 0, 0, 300, 0);
       },
       none, 1, pen4, 500.4, 500},
      {"the placed definition is drawn after the placing one's own",
       [](TJwwData& d) { d.AddBlkLine(0, 0, 0, 0, 3, 1, 0, 0, 100, 0, 300, 0); },
       [](TJwwData& d) { d.AddBlkLine(1, 0, 0, 0, 4, 1, 0, 0, 0, 0, 200, 0); }, 1, pen3, 500.2, 500},
      {"a placed definition drawing nothing leaves the placing one's",
       [](TJwwData& d) { d.AddBlkMoji(0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 300, 0, 5, 5, 0, 0, kFont, u"AB"); },
       [](TJwwData& d) { d.AddBlkLine(1, 0, 0, 0, 4, 1, 0, 0, 0, 100, 200, 0); }, 1, pen4, 500, 499.8},
      {"texts draw nothing under a pixel",
       [](TJwwData& d) { d.AddBlkMoji(0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 300, 0, 50, 50, 0, 0, kFont, u"AB"); }, none,
       0, 0, 0, 0},
  };
  gJwAttr->SetAttrLayer(5, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TJwwData d;
    // 300 units at 0.002: 0.6 pixels, for the insert and the one it places.
    TwoLevels(
        d,
        [&](TJwwData& m) {
          c.fill(m);
          c.outer(m);
        },
        500, 500);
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

// The pixels of a drawing, aliased; the background white.
QImage Pixels(const TJwwData& d) {
  QImage img(40, 40, QImage::Format_ARGB32);
  img.fill(Qt::white);
  {
    TQtCanvas c(img);
    c.SetAntialiasing(false);
    TGraph2 g(&c);
    c.BeginScene();
    qm::GLDrawALL(g, d);
    c.EndScene();
  }
  return img;
}

// The dot is the pixel the full drawing leaves: the same insert drawn in
// full at a scale where all it draws falls on one pixel.
TEST_F(JwwCull, InsertDotIsThePixelItsFullDrawingLeaves) {
  struct Case {
    const char* what;
    std::function<void(TJwwData&)> fill;  // definitions 0 (placed by 1) and 1
  };
  const Case cases[] = {
      {"a red solid and a green line",
       [](TJwwData& d) {
         d.AddBlkLine(0, 0, 0, 0, 3, 1, 0, 0, 0, 0, 300, 0);
         d.AddBlkSolid(0, 0, 0, 0, 10, 1, 0, 0, 0x000000FF, 0, 0, 300, 0, 300, 300, 0, 300);
       }},
      {"a line of the placing definition, a solid and an arc of the placed one",
       [](TJwwData& d) {
         d.AddBlkLine(1, 0, 0, 0, 4, 1, 0, 0, 0, 0, 300, 300);
         d.AddBlkSolid(0, 0, 0, 0, 10, 1, 0, 0, 0x0000FF00, 0, 0, 300, 0, 300, 300, 0, 300);
         d.AddBlkArc(0, 0, 0, 0, 2, 1, 0, 0, 150, 150, 100, 1, 0, 360, 0);
       }},
      {"an arc listed before a line",
       [](TJwwData& d) {
         d.AddBlkArc(0, 0, 0, 0, 2, 1, 0, 0, 150, 150, 100, 1, 0, 360, 0);
         d.AddBlkLine(0, 0, 0, 0, 6, 1, 0, 0, 0, 0, 300, 300);
       }},
  };
  gJwAttr->SetDispKijun(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TJwwData d;
    // 300 units from (20.6, 20.6): all it draws falls on pixel (21, 19) of
    // the 40 x 40.
    TwoLevels(d, c.fill, 20.6, 20.6);
    gViewMinX = gViewMinY = 0;
    gViewMaxX = gViewMaxY = 40;
    gViewWidth = gViewHeight = 40;
    gViewScale = 1;
    const QImage dot = Pixels(d);
    qm::SetJwwDrawInsertDots(false);
    const QImage full = Pixels(d);
    qm::SetJwwDrawInsertDots(true);
    UnitView();
    int inked = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        EXPECT_EQ(dot.pixel(x, y), full.pixel(x, y)) << x << ", " << y;
        inked += full.pixel(x, y) != 0xFFFFFFFFu;
      }
    EXPECT_EQ(inked, 1);
    EXPECT_NE(full.pixel(21, 19), 0xFFFFFFFFu);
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

// Three levels of 100 nested inserts, the block tree at its cap of a
// million nodes.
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

// A canvas that keeps no calls: it counts them, and hashes each as the
// recording canvas describes it, so that long drawings compare call for
// call.
class HashCanvas : public TRecordCanvas {
 public:
  explicit HashCanvas(int w, int h, bool describe) : TRecordCanvas(w, h), describe_(describe) {}
  uint64_t count = 0, dots = 0, hash = 1469598103934665603ull;

  void Clear(uint32_t a) override { TRecordCanvas::Clear(a), Fold(); }
  void DrawLine(double a, double b, double c, double d) override { TRecordCanvas::DrawLine(a, b, c, d), Fold(); }
  void DrawDot(double x, double y, uint32_t a) override { TRecordCanvas::DrawDot(x, y, a), Fold(); }
  void DrawRect(const TRectF& r) override { TRecordCanvas::DrawRect(r), Fold(); }
  void DrawRoundRect(const TRectF& r, double a, double b) override { TRecordCanvas::DrawRoundRect(r, a, b), Fold(); }
  void DrawEllipse(const TRectF& r) override { TRecordCanvas::DrawEllipse(r), Fold(); }
  void DrawArc(double a, double b, double c, double d, double e, double f) override {
    TRecordCanvas::DrawArc(a, b, c, d, e, f), Fold();
  }
  void DrawPolyline(const TPointF* p, int32_t n) override { TRecordCanvas::DrawPolyline(p, n), Fold(); }
  void DrawPolygon(const TPointF* p, int32_t n) override { TRecordCanvas::DrawPolygon(p, n), Fold(); }
  void DrawPath(const TCanvasPath& p) override { TRecordCanvas::DrawPath(p), Fold(); }
  void FillRect(const TRectF& r) override { TRecordCanvas::FillRect(r), Fold(); }
  void FillEllipse(const TRectF& r) override { TRecordCanvas::FillEllipse(r), Fold(); }
  void FillPolygon(const TPointF* p, int32_t n) override { TRecordCanvas::FillPolygon(p, n), Fold(); }
  void FillPath(const TCanvasPath& p) override { TRecordCanvas::FillPath(p), Fold(); }
  void FillText(const TRectF& r, const std::u16string& s, bool w, double o, qm::TTextAlign h,
                qm::TTextAlign v) override {
    TRecordCanvas::FillText(r, s, w, o, h, v), Fold();
  }
  void DrawBitmap(const TBitmap& b, const TRectF& s, const TRectF& d, double o) override {
    TRecordCanvas::DrawBitmap(b, s, d, o), Fold();
  }

 private:
  void Fold() {
    ++count;
    dots += calls.back().op == "dot";
    if (describe_)
      for (const char ch : Described(calls.back())) hash = (hash ^ static_cast<uint8_t>(ch)) * 1099511628211ull;
    calls.clear();
  }
  bool describe_;
};

// The drawing's extents on a canvas of w x h, as the display fits them.
void FitView(TJwwData& d, int w, int h) {
  FreshAttr();
  d.SetGAttLayer();
  d.GetMinMaxZahyo();
  const double dx = (gExtMaxX - gExtMinX) * 1.05, dy = (gExtMaxY - gExtMinY) * 1.05;
  gViewWidth = w, gViewHeight = h;
  gViewScale = std::min(w / dx, h / dy);
  const double cx = (gExtMinX + gExtMaxX) / 2, cy = (gExtMinY + gExtMaxY) / 2;
  gViewMinX = cx - w / 2 / gViewScale, gViewMaxX = cx + w / 2 / gViewScale;
  gViewMinY = cy - h / 2 / gViewScale, gViewMaxY = cy + h / 2 / gViewScale;
}

// The paper of the drawing on a canvas of w x h, as the display shows a
// JWW drawing.
void PaperView(TJwwData& d, int w, int h) {
  FitView(d, w, h);
  double px, py;
  d.GetPaperSize(px, py);
  gViewScale = std::min(w / (px * 1.05), h / (py * 1.05));
  gViewMinX = -w / 2 / gViewScale, gViewMaxX = w / 2 / gViewScale;
  gViewMinY = -h / 2 / gViewScale, gViewMaxY = h / 2 / gViewScale;
}

// The records the file holds: its own entities and its definitions'.
uint64_t Records(const TJwwData& d) {
  uint64_t n = qm::MainListView(d, d.Enthd.n1).no.size();
  for (const TEntJwwBlockDef& b : qm::UsedPart(d.EntBlockDef, d.EntBlockDefN)) n += qm::UsedPart(b.mNo, b.N).size();
  return n;
}

// The budget of a canvas of w x h without the floor small canvases get:
// what the tests of cuts at a quarter of the display's size draw against.
uint64_t UseCanvasBudget(int w, int h, uint64_t records) {
  const uint64_t b = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * qm::kJwwDrawWorkPerPixel +
                     records * qm::kDrawWorkPerRecord;
  qm::SetJwwDrawWorkBudget(b);
  return b;
}

struct Drawn {
  qm::TJwwDrawCut cut;
  uint64_t calls, dots, hash;
};
Drawn DrawCounted(const TJwwData& d, bool describe) {
  HashCanvas c(static_cast<int>(gViewWidth), static_cast<int>(gViewHeight), describe);
  TGraph2 g(&c);
  const qm::TJwwDrawCut cut = qm::GLDrawALL(g, d);
  return {cut, c.count, c.dots, c.hash};
}

// Ten inserts of ten inserts of a definition of ten lines: 1000 lines
// through inserts.
void NestedLines(TJwwData& d) {
  d.DataDefaultSet();
  d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"lines");
  d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"ten");
  for (int k = 0; k < 10; ++k) d.AddBlkLine(0, 0, 0, 0, 2, 1, 0, 0, 0, k, 5, k);
  for (int k = 0; k < 10; ++k) d.AddBlkBlock(1, 0, 0, 0, 1, 1, 0, 0, 0, 0, k * 12.0, 1, 1, 0);
  d.AddBlkDefPost(0);
  d.AddBlkDefPost(1);
  for (int k = 0; k < 10; ++k) d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 1, k * 10.0, 0, 1, 1, 0);
  d.AddEntPost();
}

// Up to the cap every insert is drawn in full; past it each of the rest
// is its one dot, and the drawing says so.
TEST_F(JwwCull, InsertsPastTheCapAreDotsAndTheCutIsReported) {
  TJwwData d;
  NestedLines(d);
  ASSERT_EQ(d.EntBlockTreeN, 110);
  FitView(d, 2000, 2000);
  qm::SetJwwDrawInsertCap(std::numeric_limits<uint64_t>::max());
  const auto full = Record(d, true, 2000, 2000);
  const Drawn uncapped = DrawCounted(d, true);
  EXPECT_FALSE(uncapped.cut.cut);
  EXPECT_EQ(uncapped.cut.drawn, 1000u);
  EXPECT_EQ(uncapped.cut.wanted, 1000u);
  ASSERT_EQ(full.size(), 1000u);  // a call a line
  struct Case {
    uint64_t cap;
    bool cut;
    uint64_t drawn;
  };
  for (const Case& c : {Case{1000, false, 1000}, Case{999, true, 990}, Case{15, true, 10}}) {
    SCOPED_TRACE(c.cap);
    qm::SetJwwDrawInsertCap(c.cap);
    const auto capped = Record(d, true, 2000, 2000);
    const Drawn k = DrawCounted(d, true);
    EXPECT_EQ(k.cut.cut, c.cut);
    EXPECT_EQ(k.cut.drawn, c.drawn);
    EXPECT_EQ(k.cut.wanted, 1000u);
    if (!c.cut) {
      EXPECT_EQ(capped, full);
      continue;
    }
    // What was drawn in full, then one dot for each leaf left.
    const size_t leavesLeft = (1000 - c.drawn) / 10, before = c.drawn;
    ASSERT_EQ(capped.size(), before + leavesLeft);
    EXPECT_TRUE(std::equal(capped.begin(), capped.begin() + static_cast<long>(before), full.begin()));
    for (size_t i = before; i < capped.size(); ++i) EXPECT_EQ(capped[i].rfind("dot", 0), 0u) << capped[i];
  }
}

// A million entities through inserts, ten thousand inserts of a hundred,
// are drawn in full as the display shows them, under the cap and the
// budget in force: call for call as without them.
TEST_F(JwwCull, AMillionEntitiesThroughInsertsAreNotCut) {
  TJwwData d;
  benchdraw::Nested(d, 2, 100, 100);
  ASSERT_EQ(d.EntBlockTreeN, 10101);
  PaperView(d, 2000, 1400);
  const Drawn capped = DrawCounted(d, true);
  qm::SetJwwDrawInsertCap(std::numeric_limits<uint64_t>::max());
  qm::SetJwwDrawWorkBudget(std::numeric_limits<uint64_t>::max());
  const Drawn uncapped = DrawCounted(d, true);
  EXPECT_FALSE(capped.cut.cut);
  EXPECT_EQ(capped.cut.drawn, 1000000u);
  EXPECT_EQ(capped.calls, uncapped.calls);
  EXPECT_EQ(capped.hash, uncapped.hash);
  EXPECT_GE(capped.calls, 1000000u);
  // With room to spare: a drawing a little larger is not cut either.
  EXPECT_LT(capped.cut.work, capped.cut.budget / 10 * 9);
}

// Nor at a window's size or a thumbnail's, where most of it is dots.
TEST_F(JwwCull, AMillionEntitiesThroughInsertsAreNotCutInAWindowOrAThumbnail) {
  TJwwData d;
  benchdraw::Nested(d, 2, 100, 100);
  for (const auto& [w, h] : {std::pair{800, 560}, std::pair{100, 70}}) {
    SCOPED_TRACE(w);
    PaperView(d, w, h);
    const Drawn k = DrawCounted(d, false);
    EXPECT_FALSE(k.cut.cut);
    EXPECT_EQ(k.cut.drawn, 1000000u);
    EXPECT_LT(k.cut.work, k.cut.budget / 10 * 9);
  }
}

// Two nested-insert drawings, their trees at the cap of a million
// nodes over ten and a hundred points, on the display's whole bitmap:
// the work stops at the cap and the rest is a dot per insert.
TEST_F(JwwCull, NestedTreesAtTheirCapDrawBoundedWork) {
  struct Case {
    int points;
    uint64_t wantedAtLeast;
  };
  for (const Case& c : {Case{10, 9000000}, Case{100, 90000000}}) {
    SCOPED_TRACE(c.points);
    TJwwData d;
    benchdraw::Nested(d, 3, 100, c.points);
    ASSERT_GE(d.EntBlockTreeN, 1000000);
    FitView(d, 2000, 1400);
    // The work budget cuts these sooner; the cap alone is meant here.
    qm::SetJwwDrawWorkBudget(std::numeric_limits<uint64_t>::max());
    const Drawn k = DrawCounted(d, false);
    qm::SetJwwDrawWorkBudget(0);
    const Drawn budgeted = DrawCounted(d, false);
    EXPECT_TRUE(budgeted.cut.cut);
    EXPECT_LE(budgeted.cut.drawn, k.cut.drawn);
    EXPECT_TRUE(k.cut.cut);
    EXPECT_TRUE(k.cut.byCap);
    EXPECT_LE(k.cut.drawn, qm::kJwwDrawInsertCap);
    EXPECT_GT(k.cut.drawn, qm::kJwwDrawInsertCap - static_cast<uint64_t>(c.points));
    EXPECT_GE(k.cut.wanted, c.wantedAtLeast);
    // A call or two for each entity drawn, a dot at most for each node left.
    EXPECT_LE(k.calls, 2 * k.cut.drawn + static_cast<uint64_t>(d.EntBlockTreeN));
    EXPECT_GT(k.dots, 0u);
  }
}

// What the canvas was asked for, priced at what each kind was measured to
// cost on the Qt canvas (processor nanoseconds, on a quiet machine), and
// the layout of texts, which the canvas never sees.
struct Asked {
  qm::TCanvasWork w;
  uint64_t layout = 0;
  double Nanoseconds() const {
    return w.calls * 47 + w.segments * 200 + w.curves * 3200 + w.strokePx * 50 + w.wideLen * 480 +
           w.widePx * 160 + w.dashPx * 47 + w.fillPx * 0.6 + w.edgePx * 80 + w.imagePx * 3.9 + w.glyphs * 8400 +
           w.glyphPx * 5.9 + static_cast<double>(layout) * 250;
  }
};

// A small drawing whose inserts each draw an entity as large as the sheet
// ninety thousand times over, or a long text ten thousand times: the canvas
// is asked for a bounded work, a second or two's worth here, and the rest is
// a dot per insert. The same drawing at the same size cuts at the same place.
using SheetKind = benchdraw::SheetKind;
struct SheetCase {
  const char* name;
  SheetKind kind;
  int levels, fan;
};
const SheetCase kSheetCases[] = {
    {"line", SheetKind::Line, 2, 300},        {"solid", SheetKind::Solid, 2, 300},
    {"image", SheetKind::Image, 2, 300},      {"text", SheetKind::Text, 2, 100},
    {"dashedCircle", SheetKind::DashedCircle, 2, 300}, {"arcSolid", SheetKind::ArcSolid, 2, 300},
    {"dimension", SheetKind::Dimension, 2, 300},
};
// One test a kind, so that they run side by side.
class JwwCullSheets : public JwwCull, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(JwwCullSheets, InsertsAskTheCanvasForBoundedWork) {
  ScratchDir dir;
  WriteBytes(dir.path / "q.png", Encode(QuadImage(64, 64), "png"));
  // Pictures are decoded as the programs decode them; without a codec
  // they would draw nothing and cost nothing.
  qm::TQtImageCodec codec;
  qm::SetImageCodec(&codec);
  struct Unset {
    ~Unset() { qm::SetImageCodec(nullptr); }
  } unset;
  using K = SheetKind;
  {
    const SheetCase& c = GetParam();
    TJwwData d;
    benchdraw::SheetTree(d, c.kind, c.levels, c.fan, dir.u16("q.png"));
    // A quarter of the display's bitmap, whose budget is a quarter too:
    // the same cuts at a quarter of the work, so checked builds stay quick.
    constexpr int32_t kW = 1000, kH = 700;
    FitView(d, kW, kH);
    auto draw = [&](Asked& a) {
      HashCanvas hc(kW, kH, false);
      qm::TWorkMeterCanvas meter(hc);
      TGraph2 g(&meter);
      const uint64_t l0 = qm::TextLayoutWork();
      const qm::TJwwDrawCut cut = qm::GLDrawALL(g, d);
      a = {meter.Work(), qm::TextLayoutWork() - l0};
      return std::pair{cut, hc.count};
    };
    Asked a, again;
    const auto [cut, calls] = draw(a);
    const uint64_t leaves = static_cast<uint64_t>(std::pow(c.fan, c.levels));
    EXPECT_TRUE(cut.cut);
    EXPECT_FALSE(cut.byCap);
    EXPECT_EQ(cut.budget, qm::JwwDrawWorkBudget(kW, kH, Records(d)));
    EXPECT_GT(cut.wanted, leaves / 10 * 9);  // the tree holds nearly all of them
    EXPECT_GT(cut.drawn, 0u);
    EXPECT_LT(cut.drawn, leaves);
    if (c.kind == K::Image) {
      EXPECT_GT(a.w.imagePx, 0);  // the picture reached the canvas
    }
    // The meter sees the work: it is spent up to the budget, and past it
    // by no more than one insert's.
    EXPECT_GE(cut.work, cut.budget);
    EXPECT_LE(cut.work, cut.budget + cut.budget / 50);
    // Seconds at most; many times that with the cap alone, which cuts none.
    EXPECT_LT(a.Nanoseconds() + static_cast<double>(cut.drawn) * 190, 7e9);
    if (c.kind != K::Line && c.kind != K::Text) return;
    const auto [cut2, calls2] = draw(again);
    EXPECT_EQ(cut2.drawn, cut.drawn);
    EXPECT_EQ(cut2.work, cut.work);
    EXPECT_EQ(calls2, calls);
  }
}
INSTANTIATE_TEST_SUITE_P(Kinds, JwwCullSheets, ::testing::ValuesIn(kSheetCases),
                         [](const ::testing::TestParamInfo<SheetCase>& i) { return std::string(i.param.name); });

// A 2000 x 2000 picture in a scratch folder, decoded as the programs
// decode it while this lives.
struct BigPicture {
  static constexpr int kSide = 2000;
  ScratchDir dir;
  qm::TQtImageCodec codec;
  // Its decoding's price beyond its pixels.
  double extraPx = 0;
  BigPicture() {
    const std::vector<uint8_t> bytes = Encode(QuadImage(kSide, kSide), "png");
    WriteBytes(dir.path / "big.png", bytes);
    extraPx = qm::PictureDecodeCost(bytes).extraPx;
    qm::SetImageCodec(&codec);
  }
  ~BigPicture() { qm::SetImageCodec(nullptr); }
  std::u16string Name() const { return dir.u16("big.png"); }
};

// A large picture at the leaves of ten thousand inserts: its decoding and
// the source pixels each drawing of it reads are metered against what
// pictures may spend, apart from the rest. Decoded once while it is kept;
// past the cache's bound, once for every insert drawn, so fewer are drawn.
// Past their budget pictures are frames.
TEST_F(JwwCull, PicturesAreMeteredByTheirDecodingAndTheirSourcePixels) {
  const BigPicture pic;
  constexpr int kSide = BigPicture::kSide;
  TJwwData d;
  benchdraw::SheetTree(d, benchdraw::SheetKind::Image, 2, 100, pic.Name());
  constexpr int32_t kW = 1000, kH = 700;
  FitView(d, kW, kH);
  struct Case {
    const char* name;
    uint64_t cacheLimit;
  };
  double keptSrc = 0;
  for (const Case& c : {Case{"kept", TGraph2::kImageCacheBytes}, Case{"past the bound", 0}}) {
    SCOPED_TRACE(c.name);
    HashCanvas hc(kW, kH, false);
    qm::TWorkMeterCanvas meter(hc);
    TGraph2 g(&meter);
    g.SetImageCacheLimit(c.cacheLimit);
    const qm::TJwwDrawCut cut = qm::GLDrawALL(g, d);
    const qm::TCanvasWork w = meter.Work();
    const double px = double(kSide) * kSide + pic.extraPx;
    EXPECT_EQ(cut.pictureBudget, qm::kPictureWork);
    EXPECT_LE(cut.pictureWork, cut.pictureBudget);
    EXPECT_GT(cut.pictureWork, cut.pictureBudget / 10 * 8);
    EXPECT_GT(cut.framed, 1000u);  // the rest are frames
    EXPECT_EQ(cut.outlined, 0u);
    EXPECT_GT(w.pictureSrcPx, 0);
    if (c.cacheLimit == 0) {
      // Decoded for each picture drawn: fewer drawn, fewer sources read.
      EXPECT_GT(w.decodePx, px);
      EXPECT_EQ(std::fmod(w.decodePx, px), 0);
      EXPECT_LT(w.pictureSrcPx, keptSrc);
    } else {
      EXPECT_EQ(w.decodePx, px);
      keptSrc = w.pictureSrcPx;
    }
  }
}

// n texts of the drawing's own list placing the picture over the whole sheet.
void SheetPictures(TJwwData& d, const std::u16string& name, int n) {
  for (int k = 0; k < n; ++k)
    d.AddEntMoji(0, 0, 0, 1, 1, 0, 0, 0, -420, -297, 420, -297, 5, 5, 0, 0, u"", u"^@BM" + name + u",840,594");
}

// Pictures against lines: forty photographs over the view, decoded one by
// one, are drawn before the fifty lines of the drawing's own list. They
// spend all pictures may (the rest are frames), and every line is drawn,
// at a thumbnail's size too.
TEST_F(JwwCull, PicturesNeverSpendWhatLinesNeed) {
  const BigPicture pic;
  constexpr int kSide = BigPicture::kSide;
  TJwwData d;
  d.DataDefaultSet();
  d.Enthd.jwVer = 700;
  d.AddEntPre();
  SheetPictures(d, pic.Name(), 40);
  for (int k = 0; k < 50; ++k) d.AddEntLine(0, 0, 0, 1, 1, 0, 0, -400.0 + k, -280, -390.0 + k, 280);
  d.AddEntPost();
  for (const auto& [w, h] : {std::pair{1000, 700}, std::pair{100, 70}}) {
    SCOPED_TRACE(w);
    FitView(d, w, h);
    HashCanvas hc(w, h, false);
    qm::TWorkMeterCanvas meter(hc);
    TGraph2 g(&meter);
    g.SetImageCacheLimit(0);
    const qm::TJwwDrawCut cut = qm::GLDrawALL(g, d);
    EXPECT_EQ(cut.ownAll, 90u);
    EXPECT_EQ(cut.ownLeft, 0u);
    EXPECT_GT(cut.framed, 0u);
    EXPECT_EQ(cut.outlined + cut.leftOut, 0u);
    EXPECT_GT(meter.Work().decodePx, 10.0 * kSide * kSide);
    EXPECT_GT(cut.pictureWork, cut.pictureBudget / 2);
    EXPECT_LT(cut.work, cut.budget);
  }
}

// Scans of one bit a pixel decode for much less than colour pictures, and
// are charged so: thirty drawings of a 2000 x 2000 scan, decoded one by one,
// all fit in what pictures may spend, where thirty of a colour picture of
// that size do not (the last are frames).
TEST_F(JwwCull, OneBitScansSpendLessThanColourPictures) {
  const BigPicture colour;
  constexpr int kSide = BigPicture::kSide;
  QImage mono(kSide, kSide, QImage::Format_Mono);
  mono.fill(0);
  for (int y = 0; y < kSide; y += 3) std::fill_n(mono.scanLine(y), mono.bytesPerLine() / 2, uchar(0xF0));
  WriteBytes(colour.dir.path / "scan.png", Encode(mono, "png"));
  struct Case {
    std::u16string name;
    bool allDrawn;
  };
  for (const Case& c : {Case{colour.dir.u16("scan.png"), true}, Case{colour.Name(), false}}) {
    TJwwData d;
    d.DataDefaultSet();
    d.Enthd.jwVer = 700;
    d.AddEntPre();
    SheetPictures(d, c.name, 30);
    d.AddEntPost();
    constexpr int32_t kW = 1000, kH = 700;
    FitView(d, kW, kH);
    HashCanvas hc(kW, kH, false);
    qm::TWorkMeterCanvas meter(hc);
    TGraph2 g(&meter);
    g.SetImageCacheLimit(0);
    const qm::TJwwDrawCut cut = qm::GLDrawALL(g, d);
    EXPECT_EQ(cut.framed == 0, c.allDrawn) << cut.framed;
    EXPECT_GT(meter.Work().decodePx, 0.0);
  }
}

// Each picture over the sheet, priced by what its coding asks before it is
// decoded: those whose scans, samples or codes cost more than pictures may
// spend are frames and never decoded; ordinary ones of each format are
// drawn, under any of the five formats' names; a file of another format
// under a picture's name is neither drawn nor framed.
TEST_F(JwwCull, PicturesArePricedByTheirCodingAndOnlyTheFiveFormatsDraw) {
  struct Counting : qm::TImageCodec {
    qm::TQtImageCodec qt;
    int decodes = 0;
    bool ReadSize(std::span<const uint8_t> d, int32_t& w, int32_t& h) override { return qt.ReadSize(d, w, h); }
    std::shared_ptr<qm::TBitmap> Decode(std::span<const uint8_t> d) override {
      ++decodes;
      return qt.Decode(d);
    }
    bool DecodedSize(std::span<const uint8_t> d, int32_t& w, int32_t& h, int64_t& bytes) override {
      ++decodes;
      return qt.DecodedSize(d, w, h, bytes);
    }
    double DecodeShare(std::span<const uint8_t> d) override { return qt.DecodeShare(d); }
    bool Encode(const qm::TBitmap& b, const std::u16string& ext, std::vector<uint8_t>& out) override {
      return qt.Encode(b, ext, out);
    }
  };
  auto progressive = [] {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "jpeg");
    w.setProgressiveScanWrite(true);
    w.write(QuadImage(1000, 1000));
    return benchpic::Bytes(out.begin(), out.end());
  };
  QImage rgba = QuadImage(600, 600);
  rgba.setPixel(0, 0, 0x80FF0000u);
  struct Case {
    const char* name;
    benchpic::Bytes bytes;
    int decodes, framed;
  };
  const Case cases[] = {
      {"refined.jpg", benchpic::Jpeg(8192, 8192, benchpic::Refinements(400)), 0, 1},
      {"arithmetic.jpg", benchpic::Jpeg(8192, 8192, benchpic::Refinements(38), true), 0, 1},
      {"samples.tif", benchpic::Tiff(8192, 8192, 256, true, 34925), 0, 1},
      {"outrun.gif", benchpic::Gif(64, 64, 4090 * 120, false), 0, 1},
      {"progressive.jpg", progressive(), 1, 0},
      {"progressive-jpeg.bmp", progressive(), 1, 0},
      {"rgba.tif", Encode(rgba, "tiff"), 1, 0},
      {"plain.gif", benchpic::Gif(64, 64, 64 * 64, true), 1, 0},
      {"icon.png", benchpic::Ico(Encode(QuadImage(300, 300), "png")), 0, 0},
  };
  const ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir.path / c.name, c.bytes);
    Counting codec;
    qm::SetImageCodec(&codec);
    TJwwData d;
    d.DataDefaultSet();
    d.Enthd.jwVer = 700;
    d.AddEntPre();
    SheetPictures(d, dir.u16(c.name), 1);
    d.AddEntPost();
    FitView(d, 1000, 700);
    HashCanvas hc(1000, 700, false);
    qm::TWorkMeterCanvas meter(hc);
    TGraph2 g(&meter);
    const qm::TJwwDrawCut cut = qm::GLDrawALL(g, d);
    qm::SetImageCodec(nullptr);
    EXPECT_EQ(codec.decodes, c.decodes);
    EXPECT_EQ(cut.framed, uint64_t(c.framed));
    EXPECT_LE(cut.pictureWork, cut.pictureBudget);
    // Its file is read and priced, whatever comes of it, and charged so.
    EXPECT_EQ(meter.Work().pictureFileBytes, double(c.bytes.size()));
    if (c.decodes > 0) {
      EXPECT_GT(meter.Work().imagePx, 1000.0 * 600) << "drawn over the sheet";
    }
  }
}

// A line type of gaps only, one of `gap` and seven of 1e-9, as a file can
// give: nothing is drawn, yet every piece is walked.
void GapType(int32_t typ, double gap) {
  std::vector<double> pa(8, -1e-9);
  pa[0] = -gap;
  gJwAttr->SetAttrTypseg(typ, 8);
  gJwAttr->SetAttrTyppat(typ, pa);
  gJwAttr->SetAttrTypamp(typ, 0);
  gJwAttr->SetAttrTypPit(typ);
}

// Three levels of 100 inserts at the origin over one entity of line type
// 2: a line across the A1 sheet or a circle on it.
void LeafTree(TJwwData& d, bool arc) {
  d.DataDefaultSet();
  d.Enthd.jwVer = 700;
  d.AddEntPre();
  for (int l = 0; l <= 3; ++l) d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"L" + qm::IntStr(l));
  if (arc)
    d.AddBlkArc(0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 280, 1, 0, 360, 0);
  else
    d.AddBlkLine(0, 0, 0, 0, 1, 2, 0, 0, -841.0 / 2, -594.0 / 2, 841.0 / 2, 594.0 / 2);
  for (int l = 1; l <= 3; ++l)
    for (int k = 0; k < 100; ++k) d.AddBlkBlock(l, 0, 0, 0, 1, 1, 0, 0, l - 1, 0, 0, 1, 1, 0);
  for (int l = 0; l <= 3; ++l) d.AddBlkDefPost(l);
  d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 3, 0, 0, 1, 1, 0);
  d.AddEntPost();
}

// A million inserts of a line or circle in a pattern of gaps: nothing
// reaches the canvas, but the pieces walked and the chords are work, and
// the real budget cuts them. Counted by the canvas alone, the entities'
// walk (150 units each) would stay far under it.
TEST_F(JwwCull, GapWalksAndChordsAtTheLeavesAreCut) {
  constexpr int32_t kW = 1000, kH = 700;
  for (const bool arc : {false, true}) {
    SCOPED_TRACE(arc ? "circles" : "lines");
    TJwwData d;
    LeafTree(d, arc);
    FitView(d, kW, kH);
    GapType(2, 2.5 / gViewScale);  // gaps of 2.5 pixels
    const uint64_t budget = UseCanvasBudget(kW, kH, Records(d));
    HashCanvas hc(kW, kH, false);
    qm::TWorkMeterCanvas meter(hc);
    TGraph2 g(&meter);
    const qm::TJwwDrawCut cut = qm::GLDrawALL(g, d);
    EXPECT_TRUE(cut.cut);
    EXPECT_FALSE(cut.byCap);
    EXPECT_EQ(cut.budget, budget);
    EXPECT_LT(cut.drawn, 1000000u / 4 * 3);
    EXPECT_GE(cut.work, cut.budget);
    EXPECT_LE(cut.work, cut.budget + cut.budget / 50);
    // Only the dots of the inserts left reach the canvas.
    EXPECT_EQ(meter.Work().segments, 0);
    EXPECT_GT(meter.Work().dashPieces, 400.0 * static_cast<double>(cut.drawn));
    if (arc)
      EXPECT_EQ(meter.Work().chords, 72.0 * static_cast<double>(cut.drawn));
    else
      EXPECT_EQ(meter.Work().chords, 0);
  }
}

// Arcs of the drawing's own list swept 12,888 degrees, dashed: each draws
// one turn of dashes, and past the budget the rest are left out, with no
// inserts to draw as dots.
TEST_F(JwwCull, OwnArcsOfHugeSweepPastTheBudgetAreLeftOut) {
  constexpr int32_t kW = 1000, kH = 700, kArcs = 12700;
  TJwwData d;
  d.DataDefaultSet();
  d.AddEntPre();
  for (int i = 0; i < kArcs; ++i) d.AddEntArc(0, 0, 0, 1, 2, 0, 0, 0, 0, 300, 1, i * 0.01, 12888, 0);
  d.AddEntPost();
  FitView(d, kW, kH);
  std::vector<double> pa{2 / gViewScale, -2 / gViewScale};  // dashes and gaps of 2 pixels
  gJwAttr->SetAttrTypseg(2, 2);
  gJwAttr->SetAttrTyppat(2, pa);
  gJwAttr->SetAttrTypPit(2);
  const uint64_t budget = UseCanvasBudget(kW, kH, kArcs);
  HashCanvas hc(kW, kH, false);
  qm::TWorkMeterCanvas meter(hc);
  TGraph2 g(&meter);
  const qm::TJwwDrawCut cut = qm::GLDrawALL(g, d);
  EXPECT_FALSE(cut.cut);  // no inserts
  EXPECT_EQ(cut.ownAll, static_cast<uint64_t>(kArcs));
  EXPECT_GT(cut.ownLeft, 0u);
  EXPECT_LT(cut.ownLeft, static_cast<uint64_t>(kArcs));
  EXPECT_EQ(cut.budget, budget);
  EXPECT_GE(cut.work, cut.budget);
  // Past it by one arc at most: one turn of 72 chords. The arc the budget
  // ran out in, drawn in part, is counted as left out.
  const double drawnArcs = static_cast<double>(kArcs - cut.ownLeft);
  EXPECT_EQ(meter.Work().chords, 72 * (drawnArcs + 1));
  EXPECT_LE(static_cast<double>(cut.work), static_cast<double>(cut.budget) * (1 + 1.5 / drawnArcs));
}

// The budget leaves out the last of the drawing's own entities: what is
// drawn is the start of what the whole drawing draws, and the inserts
// after them are dots.
TEST_F(JwwCull, OwnEntitiesPastASmallBudgetAreLeftOutInOrder) {
  TJwwData d;
  NestedLines(d);
  d.AddEntPre();
  for (int k = 0; k < 50; ++k) d.AddEntLine(0, 0, 0, 1, 1, 0, 0, k, 200, k + 5, 210);
  d.AddEntPost();
  FitView(d, 400, 400);
  qm::SetJwwDrawWorkBudget(std::numeric_limits<uint64_t>::max());
  const auto full = Record(d, true, 400, 400);
  const Drawn whole = DrawCounted(d, true);
  EXPECT_EQ(whole.cut.ownLeft, 0u);
  EXPECT_FALSE(whole.cut.cut);
  // About twenty of the fifty lines' worth.
  qm::SetJwwDrawWorkBudget(whole.cut.work / 100);
  const auto part = Record(d, true, 400, 400);
  const Drawn k = DrawCounted(d, true);
  EXPECT_GT(k.cut.ownLeft, 0u);
  EXPECT_LE(k.cut.ownLeft, k.cut.ownAll);
  EXPECT_TRUE(k.cut.cut);
  EXPECT_EQ(k.cut.drawn, 0u);
  ASSERT_LT(part.size(), full.size());
  for (size_t i = 0; i < part.size(); ++i) {
    if (part[i].rfind("dot", 0) != 0) {
      EXPECT_EQ(part[i], full[i]) << i;
    }
  }
}

// Wherever the budget runs out, each of the drawing's own entities is
// counted once: drawn, or left out. The line whose call found too little
// left is one of those left out, not a call left out besides.
TEST_F(JwwCull, TheCutCountsEachEntityOnce) {
  TJwwData d;
  d.DataDefaultSet();
  d.AddEntPre();
  for (int k = 0; k < 40; ++k) d.AddEntLine(0, 0, 0, 1, 1, 0, 0, 0, k, 400, k + (k % 7) * 30.0);
  d.AddEntPost();
  FitView(d, 400, 400);
  qm::SetJwwDrawWorkBudget(std::numeric_limits<uint64_t>::max());
  const Drawn whole = DrawCounted(d, false);
  ASSERT_EQ(whole.cut.ownLeft, 0u);
  int cutAtACall = 0;
  for (int step = 1; step < 40; ++step) {
    SCOPED_TRACE(step);
    qm::SetJwwDrawWorkBudget(whole.cut.work * step / 40 + 17 * step);
    TRecordCanvas rc(400, 400);
    qm::TJwwDrawCut cut;
    {
      TGraph2 g(&rc);
      cut = qm::GLDrawALL(g, d);
    }
    const auto lines = std::count_if(rc.calls.begin(), rc.calls.end(), [](const TCanvasCall& c) { return c.op == "line"; });
    EXPECT_EQ(static_cast<uint64_t>(lines), cut.ownAll - cut.ownLeft);
    EXPECT_EQ(cut.leftOut, 0u);
    EXPECT_GT(cut.ownLeft, 0u);
    if (cut.work > whole.cut.work * step / 40) ++cutAtACall;
  }
  // Some budgets ran out at a line's call, not between two lines.
  EXPECT_GT(cutAtACall, 0);
}

// Solids over the whole view, in one definition inserted once or in the
// drawing's own list: the budget is read before each of them at either
// depth, so both are cut at about the same place and past the budget by
// one solid at most.
TEST_F(JwwCull, TheBudgetIsReadBeforeEveryEntityOfTheFirstInsert) {
  constexpr int32_t kW = 1000, kH = 700, kSolids = 3000;
  auto make = [](TJwwData& d, bool inserted) {
    d.DataDefaultSet();
    if (inserted) d.AddBlkDef(0, 0, 0, 1, 1, 0, 0, 1, u"solids");
    for (int k = 0; k < kSolids; ++k) {
      const double o = (k % 7) * 0.01;
      if (inserted)
        d.AddBlkSolid(0, 0, 0, 0, 1, 1, 0, 0, 0, o, 0, 100, o, 100, 70, 0, 70);
      else
        d.AddEntSolid(0, 0, 0, 1, 1, 0, 0, 0, o, 0, 100, o, 100, 70, 0, 70);
    }
    if (inserted) {
      d.AddBlkDefPost(0);
      d.AddEntPre();
      d.AddEntBlock(0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0);
      d.AddEntPost();
    }
  };
  uint64_t fills[2] = {0, 0};
  for (const bool inserted : {false, true}) {
    SCOPED_TRACE(inserted ? "inserted" : "own list");
    TJwwData d;
    make(d, inserted);
    FitView(d, kW, kH);
    UseCanvasBudget(kW, kH, Records(d));
    HashCanvas hc(kW, kH, false);
    qm::TWorkMeterCanvas meter(hc);
    TGraph2 g(&meter);
    const qm::TJwwDrawCut cut = qm::GLDrawALL(g, d);
    const uint64_t left = inserted ? cut.insideLeft : cut.ownLeft;
    EXPECT_GT(left, 0u);
    EXPECT_LT(left, static_cast<uint64_t>(kSolids));
    EXPECT_EQ(cut.cut, inserted);
    if (inserted) {
      EXPECT_EQ(cut.drawn + left, static_cast<uint64_t>(kSolids));
    }
    fills[inserted] = kSolids - left;
    // The last one found too little left: drawn as its outline, or left
    // out and counted among those left, not as a call besides.
    EXPECT_LE(cut.outlined, 1u);
    EXPECT_EQ(cut.leftOut, 0u);
    EXPECT_EQ(meter.Work().calls, static_cast<double>(fills[inserted]));
    EXPECT_GE(cut.work, cut.budget);
    EXPECT_LE(static_cast<double>(cut.work),
              static_cast<double>(cut.budget) * (1 + 1.5 / static_cast<double>(fills[inserted])));
  }
  EXPECT_NEAR(static_cast<double>(fills[1]), static_cast<double>(fills[0]), 2);
}

// Real drawings, shown whole or zoomed on one insert, at the display's
// size, a thumbnail's and a poster's: never cut, with room to spare.
TEST_F(JwwCull, RealDrawingsDrawInFullAtAnySize) {
  for (const Drawing& dr : Drawings()) {
    if (dr.name == "every kind") continue;
    SCOPED_TRACE(dr.name);
    TJwwData d;
    ASSERT_TRUE(dr.make(d));
    struct View {
      int w, h;
      bool paper;
    };
    for (const View& v :
         {View{2000, 1400, true}, View{2000, 1400, false}, View{160, 112, false}, View{8000, 5600, false}}) {
      SCOPED_TRACE(std::to_string(v.w) + (v.paper ? " paper" : " extents"));
      if (v.paper)
        PaperView(d, v.w, v.h);
      else
        FitView(d, v.w, v.h);
      const Drawn k = DrawCounted(d, false);
      EXPECT_FALSE(k.cut.cut);
      EXPECT_EQ(k.cut.budget, qm::JwwDrawWorkBudget(v.w, v.h, Records(d)));
      EXPECT_LT(k.cut.work, k.cut.budget / 2);
    }
  }
}

}  // namespace
