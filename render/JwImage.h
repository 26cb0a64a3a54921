#pragma once
// Image files named by drawings: where a name is read from, the pixel size
// from the file's header alone, and the bytes to decode. No Qt here: the DXF
// export asks for image sizes without any renderer.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qm {

// Largest image decoded or reported: 64 megapixels.
inline constexpr int64_t kJwImageMaxPixels = int64_t(64) << 20;
// Whether a size a header says, whatever it is, is one within that cap:
// divided, never multiplied, so no size wraps.
inline bool JwImageSizeWithinCap(int64_t w, int64_t h) { return w > 0 && h > 0 && w <= kJwImageMaxPixels / h; }
// Largest image file read for decoding.
inline constexpr uint64_t kJwImageMaxFileBytes = uint64_t(256) << 20;

// Where the bytes of an image come from: a file path, or one plain name
// inside the drawing's bound-image folder (read only through that folder).
struct TJwImageSource {
  std::u16string path;         // when !bound
  std::u16string boundFolder;  // when bound
  std::u16string boundName;
  bool bound = false;
  // Image bytes held in memory (not owned), decoded in place of any file
  // when not empty.
  std::span<const uint8_t> bytes;
};

// The seven extensions drawn (any letter case): .bmp .png .tif .tiff .jpg .jpeg .gif
bool JwImageTypeAccepted(const std::u16string& fn);

// The name as given when such a file exists (absolute, or relative to the
// current folder), else in the folder of the drawing last read; false when
// neither exists.
bool JwImageResolve(const std::u16string& fn, TJwImageSource& src);
// A name inside the bound-image folder: false unless the name is one plain
// file name and the file is there.
bool JwImageResolveBound(const std::u16string& folder, const std::u16string& name, TJwImageSource& src);

// Pixel size read from the header of a BMP, PNG, GIF, JPEG or TIFF image.
// False for anything else, a cut header, or a width or height of 0.
bool JwImageHeaderSize(std::span<const uint8_t> bytes, int64_t& w, int64_t& h);
// The same from a file, reading no more than the header needs.
bool JwImageFileHeaderSize(const std::u16string& path, int64_t& w, int64_t& h);

// The whole file, at most kJwImageMaxFileBytes.
bool JwImageReadBytes(const TJwImageSource& src, std::vector<uint8_t>& out);

// The size of the image named fn in pixels: true with its width and height
// when the file was found and its header read; false with 100 x 100
// otherwise (also above kJwImageMaxPixels).
bool JwImageFileSize(const std::u16string& fn, double& ix, double& iy);

}  // namespace qm
