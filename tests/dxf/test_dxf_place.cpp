// Placement of the layer groups: model space, viewports per scale, layouts.
#include <gtest/gtest.h>

#include "tests/dxf/test_dxf_util.h"

namespace {

using PlaceTest = DxfModelTest;

// In model space all groups take the scale of the group given to SetLgp, here group 5 with 50.
TEST_F(PlaceTest, ModelSpaceGivesEveryGroupTheScaleGroupsScale) {
  m->SetDXFVer(kDxfVerAC1015, 0);
  // Filled with values that are wrong for model space, so a field that SetLgp leaves alone is
  // noticed.
  for (int g = 0; g < 16; ++g) m->deLgp[g] = {7, double(g + 1), 3, 4};
  m->deLgp[5].sc = 50;
  m->SetLgp(5, 0);
  for (int g = 0; g < 16; ++g) {
    EXPECT_EQ(m->deLgp[g].n, 0);
    EXPECT_EQ(m->deLgp[g].sc, 50);
    EXPECT_EQ(m->deLgp[g].dx, 0);
    EXPECT_EQ(m->deLgp[g].dy, 0);
  }
  EXPECT_EQ(m->deVportN, 0);
}

// A new scale opens a new viewport, and its drawing area starts two paper widths, at the scale
// before it, further right: scale 100 starts at 420 * 50 * 2 = 42000 and the next one at 42000 +
// 84000 = 126000. Group 0 has number 0, but the later groups of scale 1 share viewport 3.
TEST_F(PlaceTest, PaperSpaceSharesOneViewportPerScale) {
  m->SetDXFVer(kDxfVerAC1015, 1);
  m->SetPap(0, 0, 10, 10, 420, 297);
  const double sc[16] = {1, 50, 50, 100, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  for (int g = 0; g < 16; ++g) m->deLgp[g].sc = sc[g];
  m->SetLgp(0, 0);
  struct Want {
    int g, n;
    double sc, dx;
  };
  const Want want[] = {{0, 0, 1, 0},
                       {1, 1, 50, 0},
                       {2, 1, 50, 0},
                       {3, 2, 100, 420 * 50 * 2},
                       {4, 3, 1, 420 * 50 * 2 + 420 * 100 * 2},
                       {15, 3, 1, 420 * 50 * 2 + 420 * 100 * 2}};
  for (const Want& w : want) {
    SCOPED_TRACE(w.g);
    EXPECT_EQ(m->deLgp[w.g].n, w.n);
    EXPECT_EQ(m->deLgp[w.g].sc, w.sc);
    EXPECT_EQ(m->deLgp[w.g].dx, w.dx);
    EXPECT_EQ(m->deLgp[w.g].dy, 0);
  }
  ASSERT_EQ(m->deVportN, 4);
  const TDXF_ViewPort& p = m->deVport[0];
  EXPECT_EQ(p.spc, 1);
  EXPECT_EQ(p.sc, 1);
  EXPECT_EQ(p.w, 420);
  EXPECT_EQ(p.h, 297);
  EXPECT_EQ(p.vx, 210);
  EXPECT_EQ(p.vy, 148.5);
  EXPECT_EQ(p.vh, 297);
  EXPECT_EQ(m->deVport[2].sc, 100);
  EXPECT_EQ(m->deVport[2].dx, 420 * 50 * 2);
  EXPECT_EQ(m->deVport[3].id, 4);
}

// The points (30, 20) and (10, 60) give a box that is widened by 5 on each side, so x runs from 5
// to 35 with centre 20. The view is that box times the scale plus the offset: 20 * 2 + 100 = 140,
// with height 50 * 2 = 100.
TEST_F(PlaceTest, ViewportBoxBecomesItsPaperAndViewGeometry) {
  m->SetDXFVer(kDxfVerAC1015, 1);
  for (int g = 0; g < 16; ++g) m->deLgp[g].sc = g == 1 ? 2 : 1;
  m->SetLgp(0, 0);
  ASSERT_EQ(m->deVportN, 3);  // paper, scale 2, scale 1
  // A round offset, so that its share in vx is easy to see.
  m->deVport[1].dx = 100;
  m->SetVPortMinMax(1, 30, 20);
  m->SetVPortMinMax(1, 10, 60);
  m->SetVPortMinMax(0, 1000, 1000);  // the paper viewport is left as it is
  m->SetVPortMinMax(3, 1, 1);        // no such viewport
  m->SetVPortMinMax(-1, 1, 1);
  m->SetVPortArea();
  const TDXF_ViewPort& v = m->deVport[1];
  EXPECT_EQ(v.x1, 5);
  EXPECT_EQ(v.y1, 15);
  EXPECT_EQ(v.x2, 35);
  EXPECT_EQ(v.y2, 65);
  EXPECT_EQ(v.cx, 20);
  EXPECT_EQ(v.cy, 40);
  EXPECT_EQ(v.w, 30);
  EXPECT_EQ(v.h, 50);
  EXPECT_EQ(v.vx, 140);
  EXPECT_EQ(v.vy, 80);
  EXPECT_EQ(v.vh, 100);
  EXPECT_EQ(m->deVport[0].w, 297);  // unchanged paper viewport
  // No point: a 10 x 10 box around the paper origin.
  EXPECT_EQ(m->deVport[2].w, 10);
  EXPECT_EQ(m->deVport[2].cx, 0);
}

// Each frame adds a pair of viewports, so the second frame owns entries 2 and 3. Its view centre
// is the frame centre plus half the paper, times the scale: (1100 + 210) * 2.
TEST_F(PlaceTest, OneLayoutWithTwoViewportsPerFrame) {
  m->SetDXFVer(kDxfVerAC1015, 2);
  m->SetPap(0, 0, 10, 10, 420, 297);
  for (int g = 0; g < 16; ++g) m->deLgp[g].sc = g == 3 ? 2 : 1;
  // Without a frame there are still two layouts, but no viewports.
  m->SetLgp(0, 0);  // no frame
  EXPECT_EQ(m->Ltn, 2);
  EXPECT_EQ(m->deVportN, 0);

  m->Zw_AddW(0, 0, 400, 0, 300);
  m->Zw_AddW(1, 1000, 1200, -100, 0);
  m->Zw_AddW(2, 0, 1, 0, 1);
  m->SetLgp(0, 3);
  EXPECT_EQ(m->Ltn, 3);
  ASSERT_EQ(m->deVportN, 6);
  const TDXF_ViewPort& paper = m->deVport[2];
  EXPECT_EQ(paper.spc, 2);
  EXPECT_EQ(paper.sc, 1);
  EXPECT_EQ(paper.w, 420);
  EXPECT_EQ(paper.vx, 210);
  const TDXF_ViewPort& v = m->deVport[3];
  EXPECT_EQ(v.spc, 2);
  EXPECT_EQ(v.sc, 2);
  EXPECT_EQ(v.cx, 100);
  EXPECT_EQ(v.cy, 50);
  EXPECT_EQ(v.w, 200);
  EXPECT_EQ(v.h, 100);
  EXPECT_EQ(v.vx, (1100 + 210) * 2.0);
  EXPECT_EQ(v.vy, (-50 + 148.5) * 2);
  EXPECT_EQ(v.vh, 200);
  // Groups keep their own scales.
  EXPECT_EQ(m->deLgp[3].sc, 2);
  EXPECT_EQ(m->deLgp[0].sc, 1);
}

}  // namespace
