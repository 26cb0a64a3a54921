#pragma once
// Shared set-up of the JWW and JWS export tests: the export settings at their
// start values, a drawing with its default tables, and a look at what the
// export put into the DXF model.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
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

// A 24-bit BMP file of w x h pixels.
inline void WriteBmp(const std::filesystem::path& p, int32_t w, int32_t h) {
  const int32_t row = (w * 3 + 3) / 4 * 4;
  std::vector<uint8_t> b(54 + static_cast<size_t>(row * h), 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  b[26] = 1;
  b[28] = 24;
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class JwDxfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JwwTypeInit();
    ResetUnitVal();  // the export settings and the drawing path at their start values
    jww.DataInit();
    jww.DataDefaultSet();
    jws.DataInit();
    jws.DataDefaultSet();
  }
  void TearDown() override {
    FreeDxfModel();
    ResetUnitVal();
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
