#pragma once
// Image1's bitmap and the canvas on it, shared by the worker's window and
// the developer tool that saves what the display draws.
#include <QImage>
#include <cstdint>
#include <memory>

#include "render/QtCanvas.h"

namespace qm {

// Installs Qt's image codec for the renderers (once) with Qt's decoding
// allocation limit set.
void InstallImageCodec();

// img := a cleared w x h premultiplied ARGB bitmap; canvas := a canvas on
// it. Null (and an empty bitmap) when w or h is not positive.
TCanvas* SizeImageCanvas(QImage& img, std::unique_ptr<TQtCanvas>& canvas, int32_t w, int32_t h);

}  // namespace qm
