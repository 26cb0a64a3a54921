// Lifecycle and setters of the DXF model.
#include "tests/dxf/test_dxf_util.h"

namespace {

using DxfLifecycle = DxfModelTest;

// Shared by the creation and DataInit tests, so it checks only the state both must reach. deLgp,
// mojistyle and AppNam are left out because DataInit treats them differently from creation, and
// the tests check those themselves.
void ExpectFresh(const TDXFmodel& d) {
  EXPECT_EQ(d.DXFHnd, 1);
  EXPECT_EQ(d.hn_blk, 0);
  EXPECT_EQ(d.Ver, 0);
  EXPECT_EQ(d.Spa, 0);
  EXPECT_EQ(d.Ltn, 2);
  EXPECT_EQ(d.MinWx, 0);
  EXPECT_EQ(d.MinWy, 0);
  EXPECT_EQ(d.MaxWx, 10);
  EXPECT_EQ(d.MaxWy, 10);
  EXPECT_EQ(d.papx, 297);
  EXPECT_EQ(d.papy, 210);
  EXPECT_EQ(d.pscale, 1.0);
  EXPECT_EQ(d.tenrad, 0.5);
  EXPECT_EQ(d.tenidx, -1);
  EXPECT_EQ(d.tentyp, 0);
  EXPECT_EQ(d.laynametyp, 0);
  for (int32_t n : {d.ltpn, d.layn, d.mstn, d.deNoN, d.deLineN, d.deCircN, d.deArcN, d.deElliN, d.deTenN,
                    d.deSld3N, d.deSld4N, d.deMojiN, d.deImagN, d.dePLinN, d.deVportN, d.deDimN, d.deBlockN,
                    d.deBlockDefN, d.deFListN, d.zw_hn, d.zw_vn, d.zw_wn, d.dpw1n, d.dpw2n})
    EXPECT_EQ(n, 0);
  EXPECT_TRUE(d.lays.empty());
  EXPECT_TRUE(d.deNo.empty());
  EXPECT_TRUE(d.deBlockDef.empty());
}

TEST_F(DxfLifecycle, CreateGivesTheDefaultsAndSixteenGroups) {
  ExpectFresh(*m);
  ASSERT_EQ(m->deLgp.size(), 16u);
  for (const auto& g : m->deLgp) EXPECT_EQ(g.n, 0);
  EXPECT_EQ(DxfPalette[1], 0xFFFF0000u);  // the palette is filled
}

// Dirties the settings, tables, entities and file list first, so a member that DataInit forgets
// shows up in ExpectFresh. Ver, Spa, tentyp and tenrad return to their defaults, while mojistyle
// and AppNam keep what was set here.
TEST_F(DxfLifecycle, DataInitOnALiveModelEmptiesItAndKeepsSomeSettings) {
  AddStdLtypes();
  AddDefaultLayers();
  AddDefaultStyles();
  m->SetDXFVer(2, 1);
  m->SetAppName(u"app");
  m->SetMojiStyle(2);
  m->SetTenTransType(3, 2.0);
  AddTenBlock();
  m->AddLine(0, 0, 1, 1, 0, 0, 0, 1, 1);
  m->AddFList(u"/x/a.png", u"/nonexistent-dir/", 1, 1, 1, 1, 0);
  m->DataInit();
  ExpectFresh(*m);
  EXPECT_TRUE(m->deLgp.empty());  // the caller gives the groups back
  EXPECT_EQ(m->mojistyle, 2);
  EXPECT_EQ(m->AppNam, u"app");
  // The name indexes went with the tables: the same names come back unsuffixed.
  AddDefaultLayers();
  EXPECT_EQ(m->lays[0].nam, u"0");
  EXPECT_EQ(m->FindLayer(u"hojo"), 2);
  // The result is the index of the new definition: 0 means the block list started over, and the
  // unchanged name means the old one no longer counts as taken.
  EXPECT_EQ(m->AddBlockDef(u"_TRANS_TEN", -1), 0);
  EXPECT_EQ(m->deBlockDef[0].nam, u"_TRANS_TEN");
  // -1 is the answer for a path that is not in the list.
  EXPECT_EQ(m->GetFList(u"/x/a.png"), -1);
}

TEST_F(DxfLifecycle, CreateAgainStartsFromAFreshModel) {
  AddDefaultLayers();
  CreateDxfModel();
  ASSERT_NE(DxfModel, nullptr);
  // m is only a copy of the global pointer, so it has to be read again after CreateDxfModel before
  // anything is checked through it.
  m = DxfModel;
  EXPECT_EQ(m->layn, 0);
  FreeDxfModel();
  EXPECT_EQ(DxfModel, nullptr);
  FreeDxfModel();  // nothing to free: harmless
  EXPECT_EQ(DxfModel, nullptr);
}

// These helpers work on the global DxfModel, not on m. With no model each must return without
// touching it, and the last check shows that none of them creates one.
TEST_F(DxfLifecycle, DefaultContentNeedsAModel) {
  FreeDxfModel();
  AddStdLtypes();
  AddSxfLtypes();
  AddDefaultLayers();
  AddDefaultStyles();
  AddTenBlock();
  AddMarkerBlocks();
  EXPECT_EQ(DxfModel, nullptr);
}

// Arguments within a call differ from each other, so swapped parameters would fail. SetPap takes
// the minimum corner, the maximum corner, then the paper width and height.
TEST_F(DxfLifecycle, Setters) {
  m->SetDXFVer(1, 2);
  m->SetPap(-1, -2, 3, 4, 420, 297);
  m->SetScale(50);
  m->SetLayerNameType(2);
  m->SetTenTransType(4, 0.25);
  m->SetMojiStyle(1);
  EXPECT_EQ(m->Ver, 1);
  EXPECT_EQ(m->Spa, 2);
  EXPECT_EQ(m->MinWx, -1);
  EXPECT_EQ(m->MinWy, -2);
  EXPECT_EQ(m->MaxWx, 3);
  EXPECT_EQ(m->MaxWy, 4);
  EXPECT_EQ(m->papx, 420);
  EXPECT_EQ(m->papy, 297);
  EXPECT_EQ(m->pscale, 50);
  EXPECT_EQ(m->laynametyp, 2);
  EXPECT_EQ(m->tentyp, 4);
  EXPECT_EQ(m->tenrad, 0.25);
  EXPECT_EQ(m->mojistyle, 1);
}

TEST_F(DxfLifecycle, SetMojiExpInfoStoresItsDataAndEmptiesTheResultLists) {
  // The lists and their counters are separate members, so both are filled beforehand to prove that
  // both are reset.
  m->mexp.eLine.resize(3);
  m->mexp.eLineN = 3;
  m->mexp.eMoji.resize(2);
  m->mexp.eMojiN = 2;
  std::vector<double> scales(16);
  // Values run one ahead of the index, so scale[15] must be 16; checking first and last entries
  // covers the whole copy.
  for (int i = 0; i < 16; ++i) scales[i] = i + 1;
  const std::vector<int32_t> cols = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  m->SetMojiExpInfo(true, false, u"/d/x.jww", u"m1", u"m2", 45000.5, 46000.25, 3600, 2.5, scales, cols);
  const auto& e = m->mexp;
  EXPECT_TRUE(e.flag1);
  EXPECT_FALSE(e.flag2);
  EXPECT_EQ(e.filename, u"/d/x.jww");
  EXPECT_EQ(e.memo1, u"m1");
  EXPECT_EQ(e.memo2, u"m2");
  EXPECT_EQ(e.filedate, 45000.5);
  EXPECT_EQ(e.nowdate, 46000.25);
  EXPECT_EQ(e.drawtime, 3600);
  EXPECT_EQ(e.prtscale, 2.5);
  EXPECT_EQ(e.scale[0], 1);
  EXPECT_EQ(e.scale[15], 16);
  EXPECT_EQ(e.col[0], 1);
  EXPECT_EQ(e.col[8], 9);
  EXPECT_EQ(e.eLineN, 0);
  EXPECT_EQ(e.eMojiN, 0);
  EXPECT_TRUE(e.eLine.empty());
  EXPECT_TRUE(e.eMoji.empty());
}

// One scale and no colours are passed: scale[0] takes the 3.0, while entries without input read
// 1.0 for scales and 7 for colours.
TEST_F(DxfLifecycle, SetMojiExpInfoWithShortArraysReadsNothingBeyondThem) {
  const std::vector<double> scales = {3.0};
  m->SetMojiExpInfo(false, true, u"", u"", u"", 0, 0, 0, 1, scales, {});
  EXPECT_EQ(m->mexp.scale[0], 3.0);
  EXPECT_EQ(m->mexp.scale[1], 1.0);
  EXPECT_EQ(m->mexp.col[0], 7);
}

}  // namespace
