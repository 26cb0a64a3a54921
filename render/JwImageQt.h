#pragma once
// Decoding and re-encoding of image files with Qt's codecs, always from
// memory and with the pixel count checked from the header first.
#include <cstdint>
#include <span>
#include <string>

#include <QImage>

#include "render/JwImage.h"

namespace qm {

// Decodes the bytes; a null image when they do not decode, have a width or
// height of 0, or claim more than kJwImageMaxPixels.
QImage JwImageDecode(std::span<const uint8_t> bytes);
// Reads and decodes the source; a null image on any failure.
QImage JwImageLoad(const TJwImageSource& src);

// Decodes src (resolved as for drawing) and saves it as dst in the format
// that dst's extension names. dst appears only when complete; on failure
// nothing is left and an existing dst is unchanged.
bool GetImageCopy(const std::u16string& src, const std::u16string& dst);

}  // namespace qm
