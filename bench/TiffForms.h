#pragma once
// TIFF files for the drawing benchmark and the picture tests: written by
// libtiff into memory in any of its compressions, strips or tiles; or
// made byte by byte with every tile one shared blob, so a file of a few
// kilobytes holds tiles far taller or wider than its picture.
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace benchtiff {

using Bytes = std::vector<uint8_t>;

struct Form {
  uint32_t w = 64, h = 64;
  uint16_t spp = 1, bits = 8, compression = COMPRESSION_NONE;
  uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  uint32_t tileW = 0, tileH = 0;  // 0: strips of rowsPerStrip rows
  uint32_t rowsPerStrip = 16;
  uint16_t planar = PLANARCONFIG_CONTIG;
};

namespace detail {
struct Sink {
  Bytes b;
  uint64_t at = 0;
};
inline tmsize_t Read(thandle_t h, tdata_t p, tmsize_t n) {
  auto* s = static_cast<Sink*>(h);
  const uint64_t take = std::min<uint64_t>(uint64_t(n), s->b.size() - std::min<uint64_t>(s->at, s->b.size()));
  std::memcpy(p, s->b.data() + s->at, take);
  s->at += take;
  return tmsize_t(take);
}
inline tmsize_t Write(thandle_t h, tdata_t p, tmsize_t n) {
  auto* s = static_cast<Sink*>(h);
  if (s->b.size() < s->at + uint64_t(n)) s->b.resize(s->at + uint64_t(n));
  std::memcpy(s->b.data() + s->at, p, size_t(n));
  s->at += uint64_t(n);
  return n;
}
inline toff_t Seek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<Sink*>(h);
  s->at = (whence == SEEK_CUR ? s->at : whence == SEEK_END ? s->b.size() : 0) + off;
  return s->at;
}
inline int Close(thandle_t) { return 0; }
inline toff_t Size(thandle_t h) { return static_cast<Sink*>(h)->b.size(); }
inline int Map(thandle_t, tdata_t*, toff_t*) { return 0; }
inline void Unmap(thandle_t, tdata_t, toff_t) {}
inline int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }
// libtiff's handle over the sink, in mode ("r" or "w"), its messages
// dropped; null when libtiff cannot open it.
inline TIFF* Open(Sink& s, const char* mode) {
  TIFFOpenOptions* o = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(o, Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(o, Quiet, nullptr);
  TIFF* t = TIFFClientOpenExt("mem", mode, &s, Read, Write, Seek, Close, Size, Map, Unmap, o);
  TIFFOpenOptionsFree(o);
  return t;
}
}  // namespace detail

// The sample value of (x, y, sample) in a photograph-like picture: smooth
// shades with a little noise, as a camera's.
inline uint32_t PhotoSample(uint32_t x, uint32_t y, uint32_t s) {
  const uint32_t noise = (x * 2654435761u ^ y * 40503u ^ s * 977u) >> 28;
  return (x / 5 + y / 7 + s * 60 + noise) & 0xFF;
}

// The picture written by libtiff in the form given, its samples from
// sample(x, y, s) (8 bits; 16 and 32 bits take it scaled, floats as
// fractions); empty when libtiff cannot write it.
inline Bytes Written(const Form& f, const std::function<uint32_t(uint32_t, uint32_t, uint32_t)>& sample = PhotoSample) {
  detail::Sink sink;
  TIFF* t = detail::Open(sink, "w");
  if (t == nullptr) return {};
  const bool floats = f.photometric == PHOTOMETRIC_LOGLUV || f.photometric == PHOTOMETRIC_LOGL;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, f.w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, f.h);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, f.spp);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, f.bits);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, f.photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, f.planar);
  TIFFSetField(t, TIFFTAG_COMPRESSION, f.compression);
  if (floats) {
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(t, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT);
  }
  if (f.spp == 4 && f.photometric == PHOTOMETRIC_RGB) {
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  if (f.compression == COMPRESSION_JPEG) {
    TIFFSetField(t, TIFFTAG_JPEGQUALITY, 90);
    // Each tile a whole JPEG stream, its tables in it, as a shared blob
    // must be.
    TIFFSetField(t, TIFFTAG_JPEGTABLESMODE, 0);
  }
  const bool tiled = f.tileW > 0;
  if (tiled) {
    TIFFSetField(t, TIFFTAG_TILEWIDTH, f.tileW);
    TIFFSetField(t, TIFFTAG_TILELENGTH, f.tileH);
  } else {
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, f.rowsPerStrip);
  }
  const uint32_t pw = tiled ? f.tileW : f.w, ph = tiled ? f.tileH : f.rowsPerStrip;
  const uint32_t across = tiled ? (f.w + pw - 1) / pw : 1, down = (f.h + ph - 1) / ph;
  const uint16_t planes = f.planar == PLANARCONFIG_SEPARATE ? f.spp : 1, per = f.spp / planes;
  const size_t bytes = size_t(f.bits) / 8;
  bool ok = true;
  for (uint16_t plane = 0; ok && plane < planes; ++plane)
    for (uint32_t ty = 0; ok && ty < down; ++ty)
      for (uint32_t tx = 0; ok && tx < across; ++tx) {
        const uint32_t rows = tiled ? ph : std::min(ph, f.h - ty * ph);
        Bytes piece(size_t(pw) * rows * per * bytes, 0);
        for (uint32_t y = 0; y < rows; ++y)
          for (uint32_t x = 0; x < pw; ++x)
            for (uint16_t s = 0; s < per; ++s) {
              const uint32_t px = tx * pw + x, py = ty * ph + y;
              const uint32_t v = px < f.w && py < f.h ? sample(px, py, plane + s) : 0;
              uint8_t* at = &piece[((size_t(y) * pw + x) * per + s) * bytes];
              if (floats) {
                const float fv = float(v) / 255.0f;
                std::memcpy(at, &fv, 4);
              } else if (bytes == 1) {
                *at = uint8_t(v);
              } else if (bytes == 2) {
                const uint16_t w16 = uint16_t(v * 257);
                std::memcpy(at, &w16, 2);
              }
            }
        if (tiled)
          ok = TIFFWriteEncodedTile(t, TIFFComputeTile(t, tx * pw, ty * ph, 0, plane), piece.data(),
                                    tmsize_t(piece.size())) >= 0;
        else
          ok = TIFFWriteEncodedStrip(t, TIFFComputeStrip(t, ty * ph, plane), piece.data(), tmsize_t(piece.size())) >= 0;
      }
  ok = ok && TIFFWriteDirectory(t) == 1;
  TIFFClose(t);
  return ok ? sink.b : Bytes{};
}

// The first tile (or strip) of the file as its codec stored it.
inline Bytes FirstPiece(const Bytes& file) {
  detail::Sink src{file};
  TIFF* t = detail::Open(src, "r");
  if (t == nullptr) return {};
  const bool tiled = TIFFIsTiled(t) != 0;
  Bytes piece(size_t(TIFFGetStrileByteCount(t, 0)));
  const tmsize_t n = tiled ? TIFFReadRawTile(t, 0, piece.data(), tmsize_t(piece.size()))
                           : TIFFReadRawStrip(t, 0, piece.data(), tmsize_t(piece.size()));
  TIFFClose(t);
  if (n < 0) return {};
  piece.resize(size_t(n));
  return piece;
}

// One tile of the form's tile size, coded by its compression, its samples
// from sample: written by libtiff, or for PixarLog (which libtiff here does not write) the zlib
// stream of the tile's 16-bit zeros its decoder reads.
inline Bytes CodedTile(Form f, const std::function<uint32_t(uint32_t, uint32_t, uint32_t)>& sample = PhotoSample) {
  f.w = f.tileW, f.h = f.tileH;
  if (f.compression == COMPRESSION_PIXARLOG) {
    const Bytes zeros(size_t(f.tileW) * f.tileH * f.spp * 2, 0);
    uLongf n = compressBound(uLong(zeros.size()));
    Bytes blob(n);
    compress2(blob.data(), &n, zeros.data(), uLong(zeros.size()), 9);
    blob.resize(n);
    return blob;
  }
  return FirstPiece(Written(f, sample));
}

// A little-endian TIFF of f's size and samples whose every tile is blob:
// one tile of f's tile size, however tall or wide, stored once. The
// blob is what the codec named makes of one tile (FirstPiece of a
// written one-tile file).
inline Bytes SharedTiles(const Form& f, const Bytes& blob) {
  Bytes b = {'I', 'I', 42, 0, 0, 0, 0, 0};
  auto le16 = [&b](uint32_t x) { b.push_back(uint8_t(x)), b.push_back(uint8_t(x >> 8)); };
  auto le32 = [&b](uint32_t x) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(x >> (8 * i)));
  };
  const uint32_t blobAt = uint32_t(b.size());
  b.insert(b.end(), blob.begin(), blob.end());
  if (b.size() % 2) b.push_back(0);
  const uint32_t across = (f.w + f.tileW - 1) / f.tileW, down = (f.h + f.tileH - 1) / f.tileH;
  const uint32_t tiles = across * down * (f.planar == PLANARCONFIG_SEPARATE ? f.spp : 1);
  const uint32_t offAt = uint32_t(b.size());
  for (uint32_t i = 0; i < tiles; ++i) le32(blobAt);
  const uint32_t countAt = uint32_t(b.size());
  for (uint32_t i = 0; i < tiles; ++i) le32(uint32_t(blob.size()));
  const uint32_t bitsAt = uint32_t(b.size());
  for (int i = 0; i < f.spp; ++i) le16(f.bits);
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  std::vector<Entry> e = {{256, 4, 1, f.w},
                          {257, 4, 1, f.h},
                          {258, 3, f.spp, f.spp == 1 ? f.bits : f.spp == 2 ? uint32_t(f.bits) * 0x10001u : bitsAt},
                          {259, 3, 1, f.compression},
                          {262, 3, 1, f.photometric},
                          {277, 3, 1, f.spp},
                          {284, 3, 1, f.planar},
                          {322, 4, 1, f.tileW},
                          {323, 4, 1, f.tileH},
                          {324, 4, tiles, tiles == 1 ? blobAt : offAt},
                          {325, 4, tiles, tiles == 1 ? uint32_t(blob.size()) : countAt}};
  const uint32_t dirAt = uint32_t(b.size());
  for (int i = 0; i < 4; ++i) b[4 + i] = uint8_t(dirAt >> (8 * i));
  le16(uint32_t(e.size()));
  for (const Entry& x : e) le16(x.tag), le16(x.type), le32(x.count), le32(x.value);
  le32(0);
  return b;
}

// An entry of a directory: its tag, type, count and value (or offset).
struct Entry {
  uint32_t tag, type, count, value;
};

// The file with its first directory moved to its end and the entries
// given added after its own (their tags above them, in order). The file
// must be little-endian.
inline Bytes WithEntries(const Bytes& file, const std::vector<Entry>& extra) {
  if (file.size() < 8 || file[0] != 'I') return {};
  auto u16 = [&file](size_t p) { return uint32_t(file[p]) | uint32_t(file[p + 1]) << 8; };
  auto u32 = [&](size_t p) { return u16(p) | u16(p + 2) << 16; };
  const uint32_t ifd = u32(4), n = u16(ifd);
  if (ifd + 2 + size_t(n) * 12 + 4 > file.size()) return {};
  Bytes b = file;
  if (b.size() % 2) b.push_back(0);
  const uint32_t at = uint32_t(b.size());
  auto le16 = [&b](uint32_t x) { b.push_back(uint8_t(x)), b.push_back(uint8_t(x >> 8)); };
  auto le32 = [&b](uint32_t x) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(x >> (8 * i)));
  };
  le16(n + uint32_t(extra.size()));
  b.insert(b.end(), file.begin() + ifd + 2, file.begin() + ifd + 2 + size_t(n) * 12);
  for (const Entry& e : extra) le16(e.tag), le16(e.type), le32(e.count), le32(e.value);
  le32(0);
  for (int i = 0; i < 4; ++i) b[4 + i] = uint8_t(at >> (8 * i));
  return b;
}

// The file given `extra` unknown tags (private numbers from 50000, one
// short each), as a writer that keeps every tag it meets might: libtiff
// reads each tag it does not know by adding a field for it.
inline Bytes WithUnknownTags(const Bytes& file, uint32_t extra) {
  std::vector<Entry> e;
  for (uint32_t i = 0; i < extra; ++i) e.push_back({50000 + i, 3, 1, i & 0xFFFF});
  return WithEntries(file, e);
}

}  // namespace benchtiff
