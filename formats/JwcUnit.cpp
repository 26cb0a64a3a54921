/*
 * Sets up, empties and resets the JWC model. DataInit brings the object to a bare state with no
 * tables, and DataDefaultSet then gives the header its working settings and the fixed tables the
 * sizes other methods index into. DataDefaultSet leaves the entity arrays and their header counts
 * alone, so it can run on a drawing that already holds entities.
 */
#include "formats/JwcUnit.h"

#include <algorithm>

#include "formats/JwcUnitIO.h"

TJwcData::TJwcData() { DataInit(); }

TJwcData::~TJwcData() { DataFree(); }

void TJwcData::DataInit() {
  jwcio::Release(EntVten);
  jwcio::Release(EntMjtp);
  jwcio::Release(EntLgrp);
  jwcio::Release(EntLay);
  jwcio::ClearEntities(*this);
  Enthd = TEntJwcHeader{};
}

// Same as DataInit, so a freed object can be filled again.
void TJwcData::DataFree() { DataInit(); }

void TJwcData::DataDefaultSet() {
  TEntJwcHeader& h = Enthd;
  h.jwID = jwcio::kJwcDefaultId;
  h.comment1.clear();
  h.comment2.clear();
  h.scaleF = true;
  h.curFno = 3;
  h.curMfno = 2;
  h.curMlcol = 2;
  h.curMpcol = 1;
  h.wLayScale = 1;
  h.wLayNo = 0;
  h.psize = 0;
  h.lcol = 2;
  h.ltyp = 1;
  h.plotOrgX = 0;
  h.plotOrgY = 0;
  h.lpitch1 = 5;
  h.lpitch2 = 10;
  h.drawtime = 0;
  h.penWidth = {1, 2, 3, 4, 5, 6};
  h.gridX = 5;
  h.gridY = 5;
  h.gridOrgX = 0;
  h.gridOrgY = 0;
  h.gridScale = 0;
  h.drawWidth = 518;
  h.flgPthin = 0;
  h.mvDist = 0.5f;
  h.mtDist = 0;
  h.arLen = 3;
  h.arAng = 15;
  h.locMR = 0;
  h.flgMconma = 1;
  h.flgMzeros = 0;
  h.typLside = 0;
  h.mvUnit = 0;
  h.mvKeta = 1;
  h.sOfsetXL = h.sOfsetXM = h.sOfsetXR = 0;
  h.sOfsetYD = h.sOfsetYM = h.sOfsetYT = 0;
  h.s1len = 0;
  h.sOrgXm = 0;
  h.sOrgYm = 0;
  h.dlinDistB = 1000;
  h.dlinDist = {100, 200, 300, 400, 500};
  h.svScrnOX = 0;
  h.svScrnOY = 0;
  h.svScrnScl = 1;
  h.sBufAdr1 = 262144;
  h.sBufAdr2 = 262144;
  h.subZm0X = h.subZm0Y = 0;
  h.subZm1X = h.subZm1Y = 0;
  h.subZm2X = h.subZm2Y = 0;
  h.subZm3X = h.subZm3Y = 0;
  h.subZm4X = h.subZm4Y = 0;
  h.subZm0S = h.subZm1S = h.subZm2S = h.subZm3S = h.subZm4S = 1;
  h.hiIdo = 36;
  h.hiHi = -23.45f;
  h.hiTaka = 1.5f;
  h.flgHok = 0;
  h.flg25Dm = -1;
  // Derived from psize and drawWidth, so it must follow both assignments above.
  h.dataUnit = jwcio::JwcDataUnit(h.psize, h.drawWidth);

  // The virtual points in use survive, so vtenCount never names a zeroed slot.
  const bool hadVten = EntVten.size() >= 101;
  // A count of 7 keeps slots 1 to 7 and clears slot 0 and 8 to 100; a count of 250 is cut to 100.
  // A table shorter than 101 keeps nothing, whatever the count says.
  const int32_t keep = hadVten ? std::clamp(h.vtenCount, 0, 100) : 0;
  EntVten.resize(101);
  EntVten[0] = TEntJwcVten{};
  for (int32_t i = keep + 1; i <= 100; ++i) EntVten[i] = TEntJwcVten{};
  h.vtenCount = keep;

  static const TEntJwcMojiType kMjtp[10] = {
      {1, 20, 20, 0},  {1, 25, 25, 0},  {2, 30, 30, 5},  {2, 40, 40, 5},  {3, 50, 50, 5},
      {3, 60, 60, 10}, {4, 70, 70, 10}, {4, 80, 80, 10}, {5, 90, 90, 10}, {5, 100, 100, 10},
  };
  // Types 1 to 10 sit at their own index and slot 0 is blank. Slot 11 is not assigned here, so it
  // keeps its old content if the table already had 12 slots.
  EntMjtp.resize(12);
  EntMjtp[0] = TEntJwcMojiType{};
  for (int i = 0; i < 10; ++i) EntMjtp[i + 1] = kMjtp[i];

  EntLgrp.resize(16);
  for (int g = 0; g < 16; ++g) {
    TEntJwcLayerGroup& e = EntLgrp[g];
    e.scale = 1;
    e.srchF = 1;
    e.dispF = 1;
    // Index of the group's first layer in EntLay: group 3 gives 48, and group 15 gives 240, which
    // still fits the byte.
    e.w_lay = static_cast<uint8_t>(g * 16);
    e.name.clear();
  }
  EntLay.resize(256);
  for (TEntJwcLayer& e : EntLay) {
    e.srchF = 1;
    e.dispF = 1;
    e.name.clear();
  }
}
