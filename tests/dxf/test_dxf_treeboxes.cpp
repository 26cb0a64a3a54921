// Paper-space viewport boxes widened by everything the block tree places:
// each kind of entity in several layer groups, nested and turned, and a
// definition too large to keep its sample points, box by box against every
// sample point placed node by node, and pinned.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "dxf/JwDxfSamples.h"
#include "tests/dxf/JwDxfTestUtil.h"
#include "tests/pins/PinTable.h"

namespace {

using jwdxftest::JwDxfTest;

class JwDxfTreeBoxes : public JwDxfTest {};

const pins::Table kBoxPins = {
#include "tests/pins/treebox_pins.inc"
};

uint64_t BoxDigest(const TDXFmodel& m) {
  uint64_t h = 14695981039346656037ull;
  auto add = [&](const auto& v) {
    unsigned char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    for (unsigned char c : b) h = (h ^ c) * 1099511628211ull;
  };
  add(m.deVportN);
  for (int32_t i = 0; i < m.deVportN; ++i) {
    const TDXF_ViewPort& v = m.deVport[static_cast<size_t>(i)];
    add(v.mf);
    for (double d : {v.x1, v.y1, v.x2, v.y2}) add(d);
  }
  return h;
}

// Definition 0: one of every kind, in groups 1 to 3; definition 1 places
// definition 0 turned and scaled, in two groups; definition 2: 40,000
// points.
void Build(TJwwData& d) {
  d.AddEntPre();
  d.AddBlkDef(0, 1, 0, 1, 1, 0, 0, 1, u"mix");
  d.AddBlkDef(0, 2, 0, 1, 1, 0, 0, 1, u"outer");
  d.AddBlkDef(0, 3, 0, 1, 1, 0, 0, 1, u"many");
  d.AddBlkLine(0, 0, 1, 0, 2, 1, 1, 0, -3, -2, 7, 4.5);
  d.AddBlkArc(0, 0, 2, 0, 2, 1, 1, 0, 1, 1, 2.5, 0.4, 30, 250, 15);
  d.AddBlkArc(0, 0, 1, 0, 2, 1, 1, 0, -1, 2, 1.5, 1, 0, 360, 0);
  d.AddBlkTen(0, 0, 3, 0, 2, 1, 1, 0, 9, -4, 0, 1);
  d.AddBlkMoji(0, 0, 2, 0, 2, 1, 1, 0, 1, 0, 5, 6, 6, 2.5, 2.5, 0, 0, u"ＭＳ ゴシック", u"text");
  d.AddBlkSolid(0, 0, 3, 0, 2, 1, 1, 0, 0, 0, 0, 2, 0, 2, 2, 0, 2);
  d.AddBlkSolid(0, 0, 1, 0, 2, 1, 1, 0, 0, 5, 5, 6, 5, 5.5, 7);
  d.AddBlkSolidA(0, 0, 2, 0, 2, 1, 0, 0, -5, -5, 2, 0.5, 20, 10, 200);
  d.AddBlkSolidC(0, 0, 3, 0, 2, 1, 1, 0, 0, 4, -6, 1.5, 1, 0, 45, 120);
  d.AddBlkSolidD(0, 0, 1, 0, 2, 1, 1, 0, 0, -4, 6, 2, 1, 1, 0, 0, 270);
  for (int k = 0; k < 12; ++k)
    d.AddBlkBlock(1, 0, k % 2 ? 2 : 3, 0, 1, 1, 0, 0, 0, k * 11.5, (k % 3) * 9.0, 1 + k * 0.1, 1 - k * 0.05, k * 0.4);
  for (int p = 0; p < 40000; ++p) d.AddBlkTen(2, 0, 1 + p % 3, 0, 2, 1, 1, 0, (p % 200) * 0.5, (p / 200) * 0.25, 0, 1);
  for (int l = 0; l < 3; ++l) d.AddBlkDefPost(l);
  d.AddEntBlock(0, 1, 0, 1, 1, 0, 0, 1, 100, 50, 1, 1, 0.3);
  d.AddEntBlock(0, 2, 0, 1, 1, 0, 0, 1, -200, 80, 2, 2, 2.0);
  d.AddEntBlock(0, 3, 0, 1, 1, 0, 0, 0, 10, 10, 1, 1, 0);
  for (int k = 0; k < 3; ++k) d.AddEntBlock(0, 1 + k, 0, 1, 1, 0, 0, 2, k * 300.0, -100, 1, 1, k * 1.1);
  d.AddEntLine(0, 1, 0, 2, 1, 1, 0, 0, 0, 10, 10);
  d.AddEntPost();
}

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  void Add(double x, double y) {
    if (!any) {
      x0 = x1 = x;
      y0 = y1 = y;
      any = true;
      return;
    }
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
};

// Every sample point of one entity, in the definition's coordinates.
template <class F>
void EntitySamples(const TEntJwwBlockDef& d, const TEntJwwNo& s, F&& add) {
  using namespace jwdxf;
  const auto at = [&](const auto& v, int32_t n) { return s.EntNo >= 0 && s.EntNo < n ? &v[s.EntNo] : nullptr; };
  auto text = [&](const TEntJwwMoji& r) { TextSamples(TextBoxOf(r, NoShift{}), [&](double x, double y) { add(r.att, x, y); }); };
  switch (s.EntType) {
    case kJwwEntLine:
      if (auto* r = at(d.mLine, d.mLineN)) LineSamples(*r, NoShift{}, [&](double x, double y) { add(r->att, x, y); });
      break;
    case kJwwEntEnko:
      if (auto* r = at(d.mEnko, d.mEnkoN)) ArcSamples(*r, ArcOf(*r), NoShift{}, [&](double x, double y) { add(r->att, x, y); });
      break;
    case kJwwEntTen:
      if (auto* r = at(d.mTen, d.mTenN)) add(r->att, r->start_x, r->start_y);
      break;
    case kJwwEntMoji:
      if (auto* r = at(d.mMoji, d.mMojiN)) text(*r);
      break;
    case kJwwEntSolid:
      if (auto* r = at(d.mSolid, d.mSolidN)) {
        auto put = [&](double x, double y) { add(r->att, x, y); };
        const int32_t st = r->att.nPenStyle;
        if (st < 101) {
          SolidSamples(*r, SolidCorners(*r), NoShift{}, put);
          break;
        }
        // An arc solid: its arc, and for the filled sector (101) its centre
        // when whole or a circle, else the arc's inner turning point.
        ArcVals a = ArcOf(r->end_y, r->DPoint2_y, r->DPoint3_x, r->DPoint2_x);
        const bool full = std::fabs(r->DPoint3_y - 100) <= 1e-10;
        if ((st == 101 || st == 111) && full) a.sweep = 0;
        if (st == 101 && (std::fabs(r->DPoint3_y) <= 1e-10 || full)) put(r->start_x, r->start_y);
        else if (st == 101 && std::fabs(r->DPoint3_y - 5) > 1e-10) {
          double sx, sy, ex, ey, tx, ty;
          EllipseArcPoints(r->start_x, r->start_y, r->end_x, a.f, Rad(a.start), Rad(a.sweep), Rad(a.tilt), sx, sy, ex,
                           ey, tx, ty);
          put(tx, ty);
        }
        ArcSamples(r->start_x, r->start_y, r->end_x, a.f, a.tilt, a.start, a.sweep, put);
      }
      break;
    default:
      break;
  }
}

// The boxes by brute force: the own list's entities at the paper offset,
// then at every node each sample point of its definition through the
// node's matrix; a box per viewport, before the margin.
std::map<int32_t, Box> BruteBoxes(const TJwwData& d, const TDXFmodel& m) {
  std::map<int32_t, Box> boxes;
  const double ox = gDxfPapX / 2, oy = gDxfPapY / 2;
  auto vp = [&](const TEntJwwAttr& at) { return m.deLgp[at.nGLayer > 15 ? 0 : at.nGLayer].n; };
  for (int32_t i = 0; i < d.EntLineN; ++i) {
    const TEntJwwLine& l = d.EntLine[i];
    boxes[vp(l.att)].Add(l.start_x + ox, l.start_y + oy);
    boxes[vp(l.att)].Add(l.end_x + ox, l.end_y + oy);
  }
  for (int32_t k = 0; k < d.EntBlockTreeN; ++k) {
    const TEntJwwBlockTree& t = d.EntBlockTree[k];
    const TEntJwwBlockDef& def = d.EntBlockDef[static_cast<size_t>(t.defno)];
    for (int32_t j = 0; j < def.N; ++j)
      EntitySamples(def, def.mNo[j], [&](const TEntJwwAttr& at, double x, double y) {
        boxes[vp(at)].Add(t.r1 * x + t.r2 * y + t.x + ox, t.r3 * x + t.r4 * y + t.y + oy);
      });
  }
  return boxes;
}

TEST_F(JwDxfTreeBoxes, EveryPlacedSamplePointWidensItsBox) {
  pins::Checker pins(kBoxPins, "treebox_pins.inc");
  Build(jww);
  for (int g = 1; g <= 3; ++g) jww.EntLgrp[g].adScale = g;
  gDxfPapX = 841;
  gDxfPapY = 594;
  gDxfSpaceMode = 1;
  Export();
  ASSERT_EQ(jww.EntBlockTreeN, 6 + 2 * 12);
  for (int g = 1; g <= 3; ++g) EXPECT_TRUE(m->deVport[static_cast<size_t>(m->deLgp[g].n)].mf) << g;
  const std::map<int32_t, Box> want = BruteBoxes(jww, *m);
  ASSERT_EQ(want.size(), 3u);  // the three groups' viewports, none on the paper
  for (int32_t i = 1; i < m->deVportN; ++i) {
    const TDXF_ViewPort& v = m->deVport[static_cast<size_t>(i)];
    const auto w = want.find(i);
    ASSERT_EQ(v.mf, w != want.end()) << i;
    if (w == want.end()) continue;
    // The written box keeps a margin of 5 all round.
    EXPECT_EQ(v.x1, w->second.x0 - 5) << i;
    EXPECT_EQ(v.y1, w->second.y0 - 5) << i;
    EXPECT_EQ(v.x2, w->second.x1 + 5) << i;
    EXPECT_EQ(v.y2, w->second.y1 + 5) << i;
  }
  pins.Check("viewport boxes", BoxDigest(*m));
}

}  // namespace
