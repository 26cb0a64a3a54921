#pragma once
// Image1 stand-ins for the display tests (a recording canvas of the size
// asked for, or the bitmap and canvas the worker's window keeps) and their
// fixture.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <utility>
#include <vector>

#include "core/UnitVal.h"
#include "render/RecordCanvas.h"
#include "tests/worker/WorkerTestUtil.h"
#include "worker/ImageCanvas.h"

namespace wt {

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

class QtView : public FakeView {
 public:
  qm::TCanvas* ImageCanvas(int32_t w, int32_t h) override { return qm::SizeImageCanvas(image, canvas, w, h); }
  QImage image;
  std::unique_ptr<qm::TQtCanvas> canvas;
};

// A form created as the worker starts, its program in a scratch folder;
// the shared variables are reset after each test.
class DisplayTest : public ::testing::Test {
 protected:
  std::unique_ptr<TForm1> Form(TFormView& view) {
    auto f = std::make_unique<TForm1>(view, std::vector<std::u16string>{dir.u16("QuillmereSub")});
    f->FormCreate();
    return f;
  }
  void TearDown() override { qm::ResetUnitVal(); }
  TempDir dir;
};

}  // namespace wt
