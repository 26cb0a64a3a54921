#pragma once
// The image codec over Qt's image readers and writers, always from memory.
#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "render/Canvas.h"

namespace qm {

class TQtImageCodec final : public TImageCodec {
 public:
  // Larger images are refused before they are decoded.
  static constexpr int64_t kMaxDecodePixels = int64_t{64} * 1024 * 1024;

  // The first one made silences, for the process, libtiff's messages and
  // Qt's lines of libpng's: Qt's TIFF reader sets no handlers of its own,
  // and libtiff's and Qt's print to standard error.
  TQtImageCodec();

  bool ReadSize(std::span<const uint8_t> data, int32_t& width, int32_t& height) override;
  std::shared_ptr<TBitmap> Decode(std::span<const uint8_t> data) override;
  bool DecodedSize(std::span<const uint8_t> data, int32_t& width, int32_t& height, int64_t& bytes) override;
  // One bit a pixel: 4.5-8 ns a pixel decoded and widened to 32 bits,
  // against 12.6-17 for colour (draw_work_bench, 8192 x 8192).
  static constexpr double kOneBitDecodeShare = 0.4;
  double DecodeShare(std::span<const uint8_t> data) override;
  bool Encode(const TBitmap& bmp, const std::u16string& ext, std::vector<uint8_t>& out) override;
};

// A QImage viewing the bitmap's pixels (no copy; valid while b lives unchanged).
QImage BitmapAsQImage(const TBitmap& b);

// Hands each row of img, converted to f, to take(y, row), a band of rows at
// a time: Qt converts a band of fewer than 2^17 pixels on this thread, never
// in pieces on its pool, which may have no thread to run them. False when a
// band could not be converted (no memory).
bool ConvertRowsOnThisThread(const QImage& img, QImage::Format f,
                             const std::function<void(int y, const uchar* row)>& take);

// img converted to f (a format of no colour table) on this thread as
// above; null when it cannot be.
QImage ConvertedOnThisThread(const QImage& img, QImage::Format f);

}  // namespace qm

using qm::TQtImageCodec;
