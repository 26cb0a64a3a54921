#include "render/QtImageCodec.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <QString>
#include <algorithm>

namespace qm {

namespace {
QString QStr(const std::u16string& s) {
  return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

QByteArray Raw(std::span<const uint8_t> data) {
  return QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                 static_cast<qsizetype>(data.size()));
}
}  // namespace

QImage BitmapAsQImage(const TBitmap& b) {
  if (b.Empty()) return QImage();
  return QImage(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(),
                static_cast<qsizetype>(b.Width()) * 4, QImage::Format_ARGB32);
}

bool TQtImageCodec::ReadSize(std::span<const uint8_t> data, int32_t& width, int32_t& height) {
  QByteArray bytes = Raw(data);
  QBuffer buf(&bytes);
  if (!buf.open(QIODevice::ReadOnly)) return false;
  QImageReader reader(&buf);
  const QSize sz = reader.size();
  if (!sz.isValid()) return false;
  width = sz.width();
  height = sz.height();
  return true;
}

std::shared_ptr<TBitmap> TQtImageCodec::Decode(std::span<const uint8_t> data) {
  QByteArray bytes = Raw(data);
  QBuffer buf(&bytes);
  if (!buf.open(QIODevice::ReadOnly)) return nullptr;
  QImageReader reader(&buf);
  // The size the header claims is checked before any pixel is decoded.
  reader.setAllocationLimit(kMaxDecodePixels / (1024 * 1024) * 4 + 64);
  const QSize sz = reader.size();
  if (sz.isValid() && static_cast<int64_t>(sz.width()) * sz.height() > kMaxDecodePixels)
    return nullptr;
  QImage img;
  if (!reader.read(&img) || img.isNull()) return nullptr;
  if (static_cast<int64_t>(img.width()) * img.height() > kMaxDecodePixels) return nullptr;
  img = img.convertToFormat(QImage::Format_ARGB32);
  auto out = std::make_shared<TBitmap>(img.width(), img.height());
  if (out->Empty()) return nullptr;
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
    std::copy(row, row + img.width(), out->Bits() + static_cast<size_t>(y) * img.width());
  }
  return out;
}

bool TQtImageCodec::Encode(const TBitmap& bmp, const std::u16string& ext, std::vector<uint8_t>& out) {
  QString fmt = QStr(ext).toLower();
  if (fmt.startsWith('.')) fmt.remove(0, 1);
  if (fmt.isEmpty() || bmp.Empty()) return false;
  QByteArray bytes;
  QBuffer buf(&bytes);
  if (!buf.open(QIODevice::WriteOnly)) return false;
  QImageWriter writer(&buf, fmt.toLatin1());
  if (!writer.canWrite() || !writer.write(BitmapAsQImage(bmp))) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace qm
