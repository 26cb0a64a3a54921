#include "render/QtImageCodec.h"

#include "render/PictureCost.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QString>
#include <algorithm>
#include <new>

#include <tiffio.h>

namespace qm {

namespace {
QString QStr(const std::u16string& s) {
  return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

QByteArray Raw(std::span<const uint8_t> data) {
  return QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                 static_cast<qsizetype>(data.size()));
}

// A reader of the one format the bytes are, of the five; whatever else
// Qt could read (ICO, WebP, XPM ...) is not read.
bool OpenReader(QImageReader& reader, std::span<const uint8_t> data) {
  const TPictureFormat f = PictureFormatOf(data);
  if (f == TPictureFormat::Unknown) return false;
  reader.setAutoDetectImageFormat(false);
  reader.setFormat(PictureFormatName(f));
  return true;
}
}  // namespace

TQtImageCodec::TQtImageCodec() {
  // What a picture's decoder says of its file is acted on by what the
  // reader returns, never shown: libtiff's own handlers (the renderer's
  // reading of a TIFF gives each handle handlers of its own, so nothing
  // relies on these), and Qt's categories for its readers' lines, libpng's
  // and libjpeg's among them, and for a colour profile it cannot use.
  // QT_LOGGING_RULES still shows them.
  static const bool quiet = [] {
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false\nqt.gui.icc*=false"));
    return true;
  }();
  (void)quiet;
}

QImage BitmapAsQImage(const TBitmap& b) {
  if (b.Empty()) return QImage();
  return QImage(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(),
                static_cast<qsizetype>(b.Width()) * 4, QImage::Format_ARGB32);
}

bool ConvertRowsOnThisThread(const QImage& img, QImage::Format f,
                             const std::function<void(int y, const uchar* row)>& take) {
  const int w = img.width();
  const int band = std::clamp(((1 << 17) - 1) / std::max(w, 1), 1, 64);
  for (int y0 = 0; y0 < img.height(); y0 += band) {
    const int n = std::min(band, img.height() - y0);
    if (img.format() == f) {
      for (int y = 0; y < n; ++y) take(y0 + y, img.constScanLine(y0 + y));
      continue;
    }
    const QImage part = img.copy(0, y0, w, n).convertToFormat(f);
    if (part.isNull()) return false;
    for (int y = 0; y < n; ++y) take(y0 + y, part.constScanLine(y));
  }
  return true;
}

QImage ConvertedOnThisThread(const QImage& img, QImage::Format f) {
  if (img.isNull() || img.format() == f) return img;
  QImage out(img.size(), f);
  if (out.isNull()) return out;
  // Each band has the image's width and format, so its rows are as long.
  const qsizetype bytes = out.bytesPerLine();
  if (!ConvertRowsOnThisThread(img, f, [&](int y, const uchar* row) { std::copy_n(row, bytes, out.scanLine(y)); }))
    return QImage();
  out.setDotsPerMeterX(img.dotsPerMeterX());
  out.setDotsPerMeterY(img.dotsPerMeterY());
  return out;
}

namespace {
// The bytes the reader is given: a PNG of only the chunks that make its
// pixels, whatever texts it carries, which the reader would inflate at
// every read; none of a PNG whose chunks are not whole.
struct TReadBytes {
  std::vector<uint8_t> store;
  std::span<const uint8_t> data;
  explicit TReadBytes(std::span<const uint8_t> d) : data(d) {
    if (!PngChunksWhole(d))
      data = {};  // no reader is given it
    else if (PngPixelChunks(d, store))
      data = store;
  }
};
}  // namespace

bool TQtImageCodec::ReadSize(std::span<const uint8_t> given, int32_t& width, int32_t& height) {
  const TReadBytes read(given);
  const std::span<const uint8_t> data = read.data;
  QByteArray bytes = Raw(data);
  QBuffer buf(&bytes);
  if (!buf.open(QIODevice::ReadOnly)) return false;
  QImageReader reader(&buf);
  if (!OpenReader(reader, data)) return false;
  const QSize sz = reader.size();
  if (!sz.isValid()) return false;
  width = sz.width();
  height = sz.height();
  return true;
}

double TQtImageCodec::DecodeShare(std::span<const uint8_t> given) {
  const TReadBytes read(given);
  const std::span<const uint8_t> data = read.data;
  QByteArray bytes = Raw(data);
  QBuffer buf(&bytes);
  if (!buf.open(QIODevice::ReadOnly)) return 1;
  QImageReader reader(&buf);
  if (!OpenReader(reader, data)) return 1;
  // The format is only set once the header has been read.
  if (!reader.size().isValid()) return 1;
  const QImage::Format f = reader.imageFormat();
  return f == QImage::Format_Mono || f == QImage::Format_MonoLSB ? kOneBitDecodeShare : 1;
}

namespace {
// The image as the reader gives it, in its own format; null when it cannot
// be decoded or holds too many pixels. With into given, a reader that
// gives 32-bit pixels writes them into *into in place (the image returned
// then views it).
QImage ReadNative(std::span<const uint8_t> given, std::shared_ptr<TBitmap>* into = nullptr) {
  const TReadBytes read(given);
  const std::span<const uint8_t> data = read.data;
  QByteArray bytes = Raw(data);
  QBuffer buf(&bytes);
  if (!buf.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&buf);
  if (!OpenReader(reader, data)) return {};
  // The size the header claims is checked before any pixel is decoded.
  reader.setAllocationLimit(TQtImageCodec::kMaxDecodePixels / (1024 * 1024) * 4 + 64);
  const QSize sz = reader.size();
  if (sz.isValid() && static_cast<int64_t>(sz.width()) * sz.height() > TQtImageCodec::kMaxDecodePixels) return {};
  // Without a size read no image is kept (nor is the format set); rows
  // followed by more data would be inflated to its end.
  if (!sz.isValid() || !PngDataEndsWithItsRows(data)) return {};
  QImage img;
  // Read into memory of huge pages where the reader fills an image of its
  // own format and size in place.
  const QImage::Format f = reader.imageFormat();
  if (into != nullptr && sz.isValid() && (f == QImage::Format_ARGB32 || f == QImage::Format_RGB32)) {
    *into = std::make_shared<TBitmap>(sz.width(), sz.height());
    if ((*into)->Empty()) return {};  // no memory for its pixels
    img = QImage(reinterpret_cast<uchar*>((*into)->Bits()), sz.width(), sz.height(),
                 static_cast<qsizetype>(sz.width()) * 4, f);
  } else if (sz.isValid() && f != QImage::Format_Invalid) {
    const qsizetype bpl = (static_cast<qsizetype>(sz.width()) * QImage::toPixelFormat(f).bitsPerPixel() + 31) / 32 * 4;
    const size_t bytes = static_cast<size_t>(bpl) * static_cast<size_t>(sz.height());
    if (bytes >= (size_t(4) << 20)) {
      struct Held {
        void* p;
        size_t n;
      };
      auto* held = new Held{LargeAllocate(bytes), bytes};
      img = QImage(
          static_cast<uchar*>(held->p), sz.width(), sz.height(), bpl, f,
          [](void* h) {
            LargeFree(static_cast<Held*>(h)->p, static_cast<Held*>(h)->n);
            delete static_cast<Held*>(h);
          },
          held);
    }
  }
  if (!reader.read(&img) || img.isNull()) return {};
  if (img.size() != sz) return {};  // not the image its header claimed
  if (static_cast<int64_t>(img.width()) * img.height() > TQtImageCodec::kMaxDecodePixels) return {};
  return img;
}
}  // namespace

std::shared_ptr<TBitmap> TQtImageCodec::Decode(std::span<const uint8_t> data) {
  try {
    std::shared_ptr<TBitmap> out;
    const QImage img = ReadNative(data, &out);
    if (img.isNull()) return nullptr;
    if (out && img.constBits() == reinterpret_cast<const uchar*>(out->Bits()) && img.width() == out->Width() &&
        img.height() == out->Height()) {
      // Read in place; opaque pixels are stored with their alpha set, as
      // the conversion sets it.
      if (img.format() == QImage::Format_RGB32) {
        uint32_t* p = out->Bits();
        for (size_t i = 0, n = size_t(out->Width()) * size_t(out->Height()); i < n; ++i) p[i] |= 0xFF000000u;
      } else if (img.format() != QImage::Format_ARGB32) {
        return nullptr;
      }
      return out;
    }
    if (!out || out->Width() != img.width() || out->Height() != img.height()) {
      out.reset();  // the memory read into by mistake, freed before more is taken
      out = std::make_shared<TBitmap>(img.width(), img.height());
    }
    if (out->Empty()) return nullptr;
    const int w = img.width();
    // Converted straight into the bitmap: a whole converted copy would
    // double what a large image holds.
    if (!ConvertRowsOnThisThread(img, QImage::Format_ARGB32, [&](int y, const uchar* row) {
          std::copy_n(reinterpret_cast<const uint32_t*>(row), w, out->Bits() + static_cast<size_t>(y) * w);
        }))
      return nullptr;
    return out;
  } catch (const std::bad_alloc&) {
    return nullptr;  // too large for the memory left: the picture is left out
  }
}

bool TQtImageCodec::DecodedSize(std::span<const uint8_t> data, int32_t& width, int32_t& height, int64_t& bytes) {
  try {
    const QImage img = ReadNative(data);
    if (img.isNull()) return false;
    width = img.width(), height = img.height();
    bytes = img.sizeInBytes();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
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
