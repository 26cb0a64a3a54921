#pragma once
// Shared set-up of the Zelk renderer tests: a 100 x 100 unit view at 2
// pixels per unit on a 200 x 200 recording canvas (screen x = 2x,
// y = 200 - 2y) and a TGraph on it.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/UnitVal.h"
#include "render/GraUnit.h"
#include "render/RecordCanvas.h"

class ZelkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetUnitVal();
    SetView(2.0);
    g = std::make_unique<TGraph>(&rec);
  }
  void TearDown() override {
    g.reset();
    ResetUnitVal();
  }
  static void SetView(double scale) {
    gViewMinX = 0;
    gViewMinY = 0;
    gViewMaxX = 100;
    gViewMaxY = 100;
    gViewScale = scale;
    gViewWidth = 100 * scale;
    gViewHeight = 100 * scale;
  }
  void Pattern(std::initializer_list<double> pa) {
    const std::vector<double> v(pa);
    g->GLPenSetLtypePat(static_cast<int32_t>(v.size()), v);
    g->GLSetDT();
  }
  static void World(std::initializer_list<TDPoint> pts) {
    gWorldPnt.assign(pts);
    gWorldPntN = static_cast<int32_t>(gWorldPnt.size());
  }
  std::vector<std::string> Ops(const std::string& op = {}) const { return rec.Ops(op); }

  TRecordCanvas rec{200, 200};
  std::unique_ptr<TGraph> g;
};
