#pragma once
// Shared set-up of the JWW and JWS export tests: the export settings at their
// start values, a drawing with its default tables, and a look at what the
// export put into the DXF model.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/JwsUnit.h"
#include "core/JwwUnit.h"
#include "core/UnitVal.h"
#include "dxf/JwDxfExport.h"
#include "dxf/SaveUnit.h"

namespace jwdxftest {

constexpr double kPi = std::numbers::pi;

// Every export setting back to its start value.
inline void ResetDxfSettings() {
  gDxfAppName.clear();
  gDxfPapX = gDxfPapY = 0;
  gDxfLayerNameType = 0;
  gDxfSpaceMode = 0;
  gDxfScaleGroup = 0;
  gDxfMaxGroup = 0;
  gDxfTenType = 0;
  gDxfTenRadius = 0;
  gDxfMojiExp1 = gDxfMojiExp2 = false;
  gDxfMojiStyle = 0;
  gDxfPolyJoin = false;
  gDxfGroupDim = false;
  gDxfFramePapX = gDxfFramePapY = 0;
}

class JwDxfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JwwTypeInit();
    ResetDxfSettings();
    gZumenPath.clear();
    jww.DataInit();
    jww.DataDefaultSet();
    jws.DataInit();
    jws.DataDefaultSet();
  }
  void TearDown() override {
    FreeDxfModel();
    ResetDxfSettings();
  }

  // An export of the drawing (or the part) with its tables made.
  TJwDxfExport& Begin(bool part = false, int32_t ver = kDxfVerAC1015) {
    ex = part ? std::make_unique<TJwDxfExport>(jws) : std::make_unique<TJwDxfExport>(jww);
    ex->BeginExport(ver);
    m = DxfModel;
    return *ex;
  }
  // The same with the walk done.
  TJwDxfExport& Export(bool part = false, int32_t ver = kDxfVerAC1015) {
    Begin(part, ver);
    ex->DxfAddEntities(u"/nonexistent/out.dxf");
    return *ex;
  }

  std::vector<int32_t> Kinds() const {
    std::vector<int32_t> k;
    for (int32_t i = 0; i < m->deNoN; ++i) k.push_back(m->deNo[static_cast<size_t>(i)].tp);
    return k;
  }

  TJwwData jww;
  TJwsData jws;
  std::unique_ptr<TJwDxfExport> ex;
  TDXFmodel* m = nullptr;
};

}  // namespace jwdxftest
