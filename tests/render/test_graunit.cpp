// Creating and freeing the renderers empties the shared point buffers and
// releases their storage; a close that finds no renderer frees nothing.
#include <gtest/gtest.h>

#include "core/UnitVal.h"
#include "render/GraUnit.h"
#include "render/GraUnit2.h"
#include "render/RecordCanvas.h"

namespace {

void FillBuffers() {
  gScreenPnt.assign(4, TPointF{1, 2});
  gScreenPntN = 4;
  gWorldPnt.assign(3, TDPoint{1, 2});
  gWorldPntN = 3;
}

template <class R>
void ExpectLifecycleEmptiesBuffers() {
  ResetUnitVal();
  TRecordCanvas canvas;
  FillBuffers();
  R* r = new R(&canvas);
  EXPECT_NE(r->br0, nullptr);
  EXPECT_EQ(r->br0->color, 0xFF000000u);
  EXPECT_EQ(r->br0->thickness, 1.0);
  EXPECT_EQ(r->C, &canvas);
  EXPECT_TRUE(gScreenPnt.empty());
  EXPECT_EQ(gScreenPntN, 0);
  EXPECT_TRUE(gWorldPnt.empty());
  EXPECT_EQ(gWorldPntN, 0);
  FillBuffers();
  delete r;
  EXPECT_TRUE(gScreenPnt.empty());
  EXPECT_EQ(gScreenPntN, 0);
  EXPECT_EQ(gScreenPnt.capacity(), 0u);
  EXPECT_TRUE(gWorldPnt.empty());
  EXPECT_EQ(gWorldPntN, 0);
  EXPECT_EQ(gWorldPnt.capacity(), 0u);
  EXPECT_TRUE(canvas.calls.empty());  // creating and freeing draw nothing
}

TEST(GraUnit, TGraphCreateAndDestroy) { ExpectLifecycleEmptiesBuffers<TGraph>(); }
TEST(GraUnit, TGraph2CreateAndDestroy) { ExpectLifecycleEmptiesBuffers<TGraph2>(); }

TEST(GraUnit, RendererWithoutCanvasDrawsNothingAndDoesNotCrash) {
  ResetUnitVal();
  TGraph2 g(nullptr);
  EXPECT_NE(g.C, nullptr);
  EXPECT_EQ(g.GLLine(10, 10, 50, 50), 0);
}

TEST(GraUnit, FreeingTheSharedInstancesAsTheWorkerDoes) {
  ResetUnitVal();
  // The worker's close frees each renderer that exists; none exists here.
  if (gGraph) delete gGraph;
  if (gGraph2) delete gGraph2;
  EXPECT_EQ(gGraph, nullptr);
  TRecordCanvas canvas;
  gGraph2 = new TGraph2(&canvas);
  gGraph = new TGraph(&canvas);
  FillBuffers();
  delete gGraph;
  gGraph = nullptr;
  delete gGraph2;
  gGraph2 = nullptr;
  EXPECT_EQ(gWorldPntN, 0);
  EXPECT_EQ(gScreenPntN, 0);
}

}  // namespace
