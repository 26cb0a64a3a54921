// The two renderer classes: creating and freeing them empties the shared
// point buffers; a close that finds no renderer frees nothing.
#include <gtest/gtest.h>

#include "core/UnitVal.h"
#include "render/GraUnit.h"
#include "render/GraUnit2.h"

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
  FillBuffers();
  R* r = new R;
  EXPECT_NE(r->br0, nullptr);
  EXPECT_TRUE(gScreenPnt.empty());
  EXPECT_EQ(gScreenPntN, 0);
  FillBuffers();
  delete r;
  EXPECT_TRUE(gScreenPnt.empty());
  EXPECT_EQ(gScreenPntN, 0);
  EXPECT_TRUE(gWorldPnt.empty());
  EXPECT_EQ(gWorldPntN, 0);
}

TEST(GraUnit, TGraphCreateAndDestroy) { ExpectLifecycleEmptiesBuffers<TGraph>(); }
TEST(GraUnit, TGraph2CreateAndDestroy) { ExpectLifecycleEmptiesBuffers<TGraph2>(); }

TEST(GraUnit, FreeingTheSharedInstancesAsTheWorkerDoes) {
  ResetUnitVal();
  // The worker's close frees each renderer that exists; none exists here.
  if (gGraph) delete gGraph;
  if (gGraph2) delete gGraph2;
  EXPECT_EQ(gGraph, nullptr);
  gGraph2 = new TGraph2;
  gGraph = new TGraph;
  FillBuffers();
  delete gGraph;
  gGraph = nullptr;
  delete gGraph2;
  gGraph2 = nullptr;
  EXPECT_EQ(gWorldPntN, 0);
}

}  // namespace
