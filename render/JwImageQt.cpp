/*
 * Turns image bytes into a QImage and writes images back in another format. Loading reads the
 * whole source into memory first, and JwImageDecode compares the claimed size with the pixel cap
 * before the pixels are read. GetImageCopy chains resolve, load, encode and write, stopping at the
 * first failure.
 */
#include "render/JwImageQt.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <vector>

#include "core/FileIO.h"
#include "core/Func_2.h"

namespace qm {

QImage JwImageDecode(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return {};
  // Qt's own limit catches what the header check cannot see (in MB).
  QImageReader::setAllocationLimit(static_cast<int>(kJwImageMaxPixels * 4 >> 20) + 1);
  // Wraps the caller's bytes without copying, so they must stay alive until the read below is
  // done.
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buf(&data);
  if (!buf.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&buf);
  int64_t w = 0, h = 0;
  if (JwImageHeaderSize(bytes, w, h)) {
    if (w * h > kJwImageMaxPixels) return {};
  } else {
    // For formats the header parser does not know, the codec is asked; if it cannot tell either,
    // the allocation limit remains.
    const QSize s = reader.size();
    if (s.isValid() && int64_t(s.width()) * s.height() > kJwImageMaxPixels) return {};
  }
  QImage img;
  if (!reader.read(&img) || img.isNull() || img.width() == 0 || img.height() == 0) return {};
  return img;
}

QImage JwImageLoad(const TJwImageSource& src) {
  std::vector<uint8_t> bytes;
  if (!JwImageReadBytes(src, bytes)) return {};
  return JwImageDecode(bytes);
}

bool GetImageCopy(const std::u16string& src, const std::u16string& dst) {
  TJwImageSource s;
  if (!JwImageResolve(src, s)) return false;
  const QImage img = JwImageLoad(s);
  if (img.isNull()) return false;
  std::u16string ext = ExtractExtLower(dst);
  // The format name is the extension without its dot, \".png\" giving \"png\"; a bare dot or
  // nothing names none.
  if (ext.size() < 2) return false;
  const QByteArray format = QString::fromStdU16String(ext.substr(1)).toLatin1();
  QByteArray out;
  QBuffer buf(&out);
  if (!buf.open(QIODevice::WriteOnly)) return false;
  QImageWriter writer(&buf, format);
  if (!writer.canWrite() || !writer.write(img)) return false;
  buf.close();
  // The target is touched only here, after encoding in memory has succeeded.
  return WriteFileAtomic(ToNative(dst),
                         {reinterpret_cast<const uint8_t*>(out.constData()), static_cast<size_t>(out.size())},
                         Replace::Yes);
}

}  // namespace qm
