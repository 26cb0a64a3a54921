/*
 * Sets up Qt image decoding for the renderers and pairs a bitmap with the canvas that draws on it.
 */
#include "worker/ImageCanvas.h"

#include <QImageReader>

#include "render/JwImage.h"

namespace qm {

void InstallImageCodec() {
  static TQtImageCodec codec;
  if (GetImageCodec() == nullptr) SetImageCodec(&codec);
  // Decoded as 4 bytes a pixel, in megabytes.
  QImageReader::setAllocationLimit(static_cast<int>((kJwImageMaxPixels * 4) >> 20));
}

TCanvas* SizeImageCanvas(QImage& img, std::unique_ptr<TQtCanvas>& canvas, int32_t w, int32_t h) {
  // The old canvas was made on img, so it goes before that bitmap is replaced.
  canvas.reset();
  if (w <= 0 || h <= 0) {
    img = QImage();
    return nullptr;
  }
  img = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
  if (img.isNull()) return nullptr;  // too large to hold
  img.fill(Qt::transparent);
  canvas = std::make_unique<TQtCanvas>(img);
  return canvas.get();
}

}  // namespace qm
