// Lists that cannot grow: adders take their counts back, table adders let
// the failure out. This binary replaces operator new so that one allocation
// of a chosen size can be made to fail.
#include "tests/dxf/FailingNew.h"
#include "tests/dxf/test_dxf_util.h"

namespace {
size_t gFailSize = 0;  // 0: nothing armed
int gFailSkip = 0;     // allocations of that size to let through first

// Fails the (skip + 1)-th allocation of exactly n bytes from now on.
void FailAllocationOf(size_t n, int skip = 0) {
  gFailSize = n;
  gFailSkip = skip;
}
}  // namespace

bool FailThisAllocation(size_t n) {
  if (gFailSize == 0 || n != gFailSize || gFailSkip-- != 0) return false;
  gFailSize = 0;
  return true;
}

namespace {

class DxfGrowFail : public DxfModelTest {
 protected:
  void SetUp() override {
    DxfModelTest::SetUp();
    AddDefaultLayers();
  }
  void TearDown() override {
    gFailSize = 0;
    DxfModelTest::TearDown();
  }
};

TEST_F(DxfGrowFail, DrawingOrderThatCannotGrowAddsNothing) {
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(m->AddLine(0, 0, 1, 1, 0, i, 0, 0, 0));
  FailAllocationOf(2000 * sizeof(TDXF_EntNo));
  EXPECT_FALSE(m->AddLine(0, 0, 1, 1, 0, -1, 0, 0, 0));
  EXPECT_EQ(m->deNoN, 1000);
  EXPECT_EQ(m->deLineN, 1000);
  EXPECT_EQ(m->deNo.size(), 1000u);
  ASSERT_TRUE(m->AddLine(0, 0, 1, 1, 0, 1000, 0, 0, 0));
  EXPECT_EQ(m->deNo[1000].no, 1000);
}

TEST_F(DxfGrowFail, EntityListThatCannotGrowTakesItsOrderEntryBack) {
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(m->AddLine(0, 0, 1, 1, 0, i, 0, 0, 0));
  FailAllocationOf(2000 * sizeof(TDXF_Line));
  EXPECT_FALSE(m->AddLine(0, 0, 1, 1, 0, -1, 0, 0, 0));
  EXPECT_EQ(m->deNoN, 1000);
  EXPECT_EQ(m->deLineN, 1000);
  EXPECT_EQ(m->deNo.size(), 1000u);
  EXPECT_EQ(m->deLine.size(), 1000u);
  // The next one lands where the failed one would have.
  ASSERT_TRUE(m->AddArc(0, 0, 1, 1, 0, 5, 0, 1, 1, 0, 0, 0));
  EXPECT_EQ(m->deNo[1000].tp, kDxfEntCircle);
  ASSERT_TRUE(m->AddLine(0, 0, 1, 1, 0, 1000, 0, 0, 0));
  EXPECT_EQ(m->deNo[1001].no, 1000);
  EXPECT_EQ(m->deLine[1000].x1, 1000);
}

TEST_F(DxfGrowFail, BlockTwinThatCannotGrowTakesItsCountsBack) {
  const int32_t bn = m->AddBlockDef(u"B", 1);
  FailAllocationOf(kDxfStepEntity * sizeof(TDXF_Moji));
  EXPECT_FALSE(m->AddBlockMojiA(bn, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, u"", u"t"));
  const auto& b = m->deBlockDef[bn];
  EXPECT_EQ(b.dmNoN, 0);
  EXPECT_EQ(b.dmMojiN, 0);
  EXPECT_TRUE(b.dmNo.empty());
  ASSERT_TRUE(m->AddBlockMojiA(bn, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, u"", u"t"));
  EXPECT_EQ(b.dmNo[0].no, 0);
}

TEST_F(DxfGrowFail, ViewportThatCannotGrow) {
  FailAllocationOf(kDxfStepVPort * sizeof(TDXF_ViewPort));
  EXPECT_FALSE(m->AddVPort(1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1));
  EXPECT_EQ(m->deVportN, 0);
  EXPECT_EQ(m->deNoN, 0);
  ASSERT_TRUE(m->AddVPort(1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1));
  EXPECT_EQ(m->deVport[0].id, 1);
}

TEST_F(DxfGrowFail, BlockDefinitionThatCannotGrowReturnsMinusOne) {
  FailAllocationOf(kDxfStepTable * sizeof(TDXF_BlockDef));
  EXPECT_EQ(m->AddBlockDef(u"B", 1), -1);
  EXPECT_EQ(m->deBlockDefN, 0);
  EXPECT_EQ(m->GetBlockIdx(u"B"), -1);
  EXPECT_EQ(m->GetBlockIdx(1), -1);
  EXPECT_EQ(m->AddBlockDef(u"B", 1), 0);  // the name was not taken by the failure
  EXPECT_EQ(m->deBlockDef[0].nam, u"B");
}

TEST_F(DxfGrowFail, PointBlockAndMarkerBlocksSkipAFailedDefinition) {
  m->SetTenTransType(2, 1.0);
  FailAllocationOf(kDxfStepTable * sizeof(TDXF_BlockDef));
  AddTenBlock();
  EXPECT_EQ(m->tenidx, -1);
  EXPECT_EQ(m->deBlockDefN, 0);
  FailAllocationOf(kDxfStepTable * sizeof(TDXF_BlockDef));
  AddMarkerBlocks();
  ASSERT_EQ(m->deBlockDefN, 16);
  EXPECT_EQ(m->deBlockDef[0].nam, u"_TRANS_TMARKER_2");
  EXPECT_EQ(m->deBlockDef[0].dmCircN, 1);
}

TEST_F(DxfGrowFail, TableAddersLetTheFailureOut) {
  AddDefaultStyles();
  for (int i = 0; i < 6; ++i) m->AddLayer(u"L", 7, 1, 0, true, true);
  ASSERT_EQ(m->layn, 10);
  FailAllocationOf(20 * sizeof(TDXF_Layer));
  EXPECT_THROW(m->AddLayer(u"L", 7, 1, 0, true, true), std::bad_alloc);
  EXPECT_EQ(m->layn, 10);
  EXPECT_EQ(m->lays.size(), 10u);
  m->AddLayer(u"L", 7, 1, 0, true, true);
  EXPECT_EQ(m->lays[10].nam, u"L_6");  // the failed call took no name
}

TEST_F(DxfGrowFail, ControlCodedTextWithoutRoomForItsLineKeepsItsText) {
  m->SetMojiExpInfo(false, true, u"", u"", u"", 0, 0, 0, 1, {}, {});
  FailAllocationOf(sizeof(TDXF_Line));  // the first entry of the segment list
  EXPECT_TRUE(m->AddMoji(0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 2, 2, 0, 0, u"", u"^_AB^#"));
  EXPECT_EQ(m->deLineN, 0);
  ASSERT_EQ(m->deMojiN, 1);
  EXPECT_EQ(m->deMoji[0].st, u"AB");
  EXPECT_EQ(m->mexp.eLineN, 0);
}

TEST_F(DxfGrowFail, PolylineListThatCannotGrowLeavesItsPieceForALaterChain) {
  m->Pw_AddEnt(1, 0, 1, 4, 1, 1, 0, 0, 0, 1, 0, 0);
  m->Pw_AddEnt(1, 1, 1, 4, 1, 1, 0, 1, 0, 2, 0, 0);
  FailAllocationOf(sizeof(TDXF_PolyWorkSub));  // the first entry of the polyline list
  m->Pw_Sort();
  ASSERT_EQ(m->dpw2n, 1);  // the second piece's chain took the first one at its head
  EXPECT_EQ(m->dpw2[0].n, 3);
  EXPECT_EQ(m->dpw2[0].v[0].x, 0);
}

TEST_F(DxfGrowFail, FrameListThatCannotGrowKeepsTheSidesFree) {
  m->Zw_AddH(0, 0, 10, 0);
  m->Zw_AddV(10, 0, 10, 10);
  m->Zw_AddH(10, 10, 0, 10);
  m->Zw_AddV(0, 10, 0, 0);
  FailAllocationOf(sizeof(TJwZumenWakuWork));  // the first frame
  m->Zw_SearchBox();
  // The sides stayed free, so the next horizontal side closed the frame.
  ASSERT_EQ(m->zw_wn, 1);
  EXPECT_EQ(m->zw_w[0].x1, 0);
  EXPECT_EQ(m->zw_w[0].y2, 10);
  for (const auto& s : m->zw_h) EXPECT_EQ(s.no, 1);
  for (const auto& s : m->zw_v) EXPECT_EQ(s.no, 1);
}

}  // namespace
