#pragma once
// The worker's form view reduced to the bitmap the display draws on, for the
// benchmarks that time the display.
#include <QImage>
#include <memory>
#include <string>

#include "worker/ImageCanvas.h"
#include "worker/Unit1.h"

class BenchView : public TFormView {
 public:
  void MemoClear() override {}
  void MemoAdd(const std::u16string&) override {}
  void ImageClear(uint32_t) override {}
  qm::TCanvas* ImageCanvas(int32_t w, int32_t h) override { return qm::SizeImageCanvas(image, canvas, w, h); }
  QImage image;
  std::unique_ptr<qm::TQtCanvas> canvas;
};
