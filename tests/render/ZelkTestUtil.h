#pragma once
// Shared set-up of the Zelk renderer tests: the renderer tests' view (100 x
// 100 units at 2 pixels per unit on a 200 x 200 recording canvas, screen
// x = 2x, y = 200 - 2y) with a TGraph `z` on the same canvas.
#include <initializer_list>
#include <memory>
#include <vector>

#include "RenderTestUtil.h"
#include "render/GraUnit.h"

class ZelkTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    z = std::make_unique<TGraph>(&rec);
  }
  void TearDown() override {
    z.reset();
    RenderTest::TearDown();
    ResetUnitVal();
  }
  // Sets the pattern and resets the phase, as the Zelk drawing does.
  void Pattern(std::initializer_list<double> pa) {
    const std::vector<double> v(pa);
    z->GLPenSetLtypePat(static_cast<int32_t>(v.size()), v);
    z->GLSetDT();
  }

  std::unique_ptr<TGraph> z;
};
