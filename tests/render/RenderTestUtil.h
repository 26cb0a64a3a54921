#pragma once
// Shared set-up of the renderer tests: a 100 x 100 unit view at 2 pixels
// per unit on a 200 x 200 recording canvas (screen x = 2x, y = 200 - 2y),
// a fresh attribute table in display mode, and a TGraph2 on the canvas.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "render/GraUnit2.h"
#include "render/RecordCanvas.h"

// The view of the renderer tests: 100 x 100 units at scale pixels per unit.
inline void SetTestView(double scale) {
  gViewMinX = 0;
  gViewMinY = 0;
  gViewMaxX = 100;
  gViewMaxY = 100;
  gViewScale = scale;
  gViewWidth = 100 * scale;
  gViewHeight = 100 * scale;
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetUnitVal();
    SetView(2.0);
    attr = std::make_unique<TgraAttribute>();
    attr->SetDisplayMode(true);
    gJwAttr = attr.get();
    g = std::make_unique<TGraph2>(&rec);
  }
  void TearDown() override {
    g.reset();
    gJwAttr = nullptr;
  }
  static void SetView(double scale) { SetTestView(scale); }
  static void World(std::initializer_list<TDPoint> pts) {
    gWorldPnt.assign(pts);
    gWorldPntN = static_cast<int32_t>(gWorldPnt.size());
  }
  std::vector<std::string> Ops(const std::string& op = {}) const { return rec.Ops(op); }
  // Number of points of the first call named op (0 when there is none).
  size_t PointsOf(const std::string& op) const {
    for (const auto& c : rec.calls)
      if (c.op == op) return c.v.size() / 2;
    return 0;
  }
  const TCanvasCall* First(const std::string& op) const {
    for (const auto& c : rec.calls)
      if (c.op == op) return &c;
    return nullptr;
  }

  TRecordCanvas rec{200, 200};
  std::unique_ptr<TgraAttribute> attr;
  std::unique_ptr<TGraph2> g;
};
