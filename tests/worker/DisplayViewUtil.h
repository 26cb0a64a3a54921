#pragma once
// Image1 for the display tests: a recording canvas, or the bitmap the
// worker's window keeps.
#include <QImage>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/UnitVal.h"
#include "render/RecordCanvas.h"
#include "tests/worker/WorkerTestUtil.h"
#include "worker/ImageCanvas.h"
#include "worker/Unit1.h"

namespace wt {

// Image1 as a recording canvas of the size asked for.
class RecordView : public FakeView {
 public:
  qm::TCanvas* ImageCanvas(int32_t w, int32_t h) override {
    sizes.push_back({w, h});
    canvas = std::make_unique<qm::TRecordCanvas>(w, h);
    return canvas.get();
  }
  std::vector<std::pair<int32_t, int32_t>> sizes;
  std::unique_ptr<qm::TRecordCanvas> canvas;
};

// Image1 as the worker's window keeps it.
class QtView : public FakeView {
 public:
  qm::TCanvas* ImageCanvas(int32_t w, int32_t h) override { return qm::SizeImageCanvas(image, canvas, w, h); }
  QImage image;
  std::unique_ptr<qm::TQtCanvas> canvas;
};

// A form started in a scratch folder; the shared variables reset after.
class DisplayTest : public ::testing::Test {
 protected:
  template <class V>
  std::unique_ptr<TForm1> Form(V& view) {
    auto f = std::make_unique<TForm1>(view, std::vector<std::u16string>{dir.u16("QuillmereSub")});
    f->FormCreate();
    return f;
  }
  void TearDown() override { ResetUnitVal(); }
  TempDir dir;
};

}  // namespace wt
