// Paper-space viewport boxes widened by everything the block tree places:
// each kind of entity in several layer groups, nested and turned, and a
// definition too large to keep its sample points, pinned box by box.
#include <cstring>

#include "tests/dxf/JwDxfTestUtil.h"

namespace {

using jwdxftest::JwDxfTest;

class JwDxfTreeBoxes : public JwDxfTest {};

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

TEST_F(JwDxfTreeBoxes, EveryPlacedSamplePointWidensItsBox) {
  Build(jww);
  for (int g = 1; g <= 3; ++g) jww.EntLgrp[g].adScale = g;
  gDxfPapX = 841;
  gDxfPapY = 594;
  gDxfSpaceMode = 1;
  Export();
  ASSERT_EQ(jww.EntBlockTreeN, 6 + 2 * 12);
  for (int g = 1; g <= 3; ++g) EXPECT_TRUE(m->deVport[static_cast<size_t>(m->deLgp[g].n)].mf) << g;
  EXPECT_EQ(BoxDigest(*m), 15451460750685771478ull);
}

}  // namespace
