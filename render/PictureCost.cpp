#include "render/PictureCost.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include <tiffio.h>
#include <zlib.h>

#include <cstdarg>
#include <cstdio>

namespace qm {

namespace {

using Bytes = std::span<const uint8_t>;

bool Starts(Bytes b, std::initializer_list<uint8_t> magic) {
  return b.size() >= magic.size() && std::equal(magic.begin(), magic.end(), b.begin());
}

uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

// ---- JPEG ----

struct TJpegCost {
  bool readable = false;
  double blocksHuffman = 0, blocksArithmetic = 0;  // blocks the scans cover, by coding
  double frameBlocks = 0;                          // blocks of the whole frame
  bool progressive = false;
  int scans = 0;
};

// Markers the decoder reads as segments with a length; any other (a
// reserved one, a second SOI, a lossless or hierarchical frame) it stops
// at, or skips over by its own rules.
bool SegmentMarker(uint8_t m) {
  return m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC9 || m == 0xCA || m == 0xC4 || m == 0xCC ||
         (m >= 0xDA && m <= 0xDD) || (m >= 0xE0 && m <= 0xEF) || m == 0xFE;
}

// The markers walked from SOI to EOI (or to the end of the last scan's
// data), each scan priced by the blocks it covers. Between segments only
// a marker, fill bytes before it and standalone markers are taken: what
// the decoder would skip as stray bytes or resynchronise past, no
// ordinary encoder writes, and such a file is not read.
TJpegCost WalkJpeg(Bytes b) {
  TJpegCost c;
  if (!Starts(b, {0xFF, 0xD8})) return c;
  struct Comp {
    int id, h, v;
  };
  std::vector<Comp> comps;
  int64_t width = 0, height = 0;
  int hMax = 1, vMax = 1;
  bool arithmetic = false, framed = false;
  auto ceilDiv = [](int64_t a, int64_t d) { return (a + d - 1) / d; };
  auto find = [&comps](int id) -> const Comp* {
    for (const Comp& q : comps)
      if (q.id == id) return &q;
    return nullptr;
  };
  size_t at = 2;
  while (true) {
    if (at >= b.size()) break;
    if (b[at] != 0xFF) return c;
    while (at < b.size() && b[at] == 0xFF) ++at;
    if (at >= b.size()) break;
    const uint8_t m = b[at++];
    if (m == 0xD9) break;
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;
    if (!SegmentMarker(m)) return c;
    if (at + 2 > b.size()) return c;
    const size_t len = Be16(&b[at]);
    if (len < 2 || at + len > b.size()) return c;
    const uint8_t* s = &b[at + 2];
    const size_t n = len - 2;
    at += len;
    const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xCC;
    if (sof) {
      if (framed || n < 6) return c;
      framed = true;
      height = Be16(s + 1), width = Be16(s + 3);
      const int nf = s[5];
      if (width == 0 || height == 0 || nf == 0 || n < size_t(6 + 3 * nf)) return c;
      for (int i = 0; i < nf; ++i) {
        const int h = s[6 + 3 * i + 1] >> 4, v = s[6 + 3 * i + 1] & 15;
        if (h < 1 || h > 4 || v < 1 || v > 4) return c;
        if (find(s[6 + 3 * i]) != nullptr) return c;  // one id named twice
        comps.push_back({s[6 + 3 * i], h, v});
        hMax = std::max(hMax, h), vMax = std::max(vMax, v);
      }
      c.progressive = (m & 3) == 2;
      arithmetic = m >= 0xC9;
      for (const Comp& k : comps)
        c.frameBlocks += double(ceilDiv(ceilDiv(width * k.h, hMax), 8)) * double(ceilDiv(ceilDiv(height * k.v, vMax), 8));
    } else if (m == 0xDA) {
      if (!framed || n < 1) return c;
      const int ns = s[0];
      if (ns == 0 || n < size_t(1 + 2 * ns + 3)) return c;
      for (int i = 0; i < ns; ++i)
        for (int j = 0; j < i; ++j)
          if (s[1 + 2 * i] == s[1 + 2 * j]) return c;
      double blocks = 0;
      if (ns == 1) {
        const Comp* k = find(s[1]);
        if (k == nullptr) return c;
        blocks = double(ceilDiv(ceilDiv(width * k->h, hMax), 8)) * double(ceilDiv(ceilDiv(height * k->v, vMax), 8));
      } else {
        const double mcus = double(ceilDiv(width, 8 * hMax)) * double(ceilDiv(height, 8 * vMax));
        for (int i = 0; i < ns; ++i) {
          const Comp* k = find(s[1 + 2 * i]);
          if (k == nullptr) return c;
          blocks += mcus * k->h * k->v;
        }
      }
      (arithmetic ? c.blocksArithmetic : c.blocksHuffman) += blocks;
      ++c.scans;
      // The entropy-coded data runs to the next marker that is neither a
      // stuffed zero nor a restart, fill bytes before either taken as the
      // decoder takes them.
      while (at < b.size()) {
        if (b[at] != 0xFF) {
          ++at;
          continue;
        }
        size_t k = at + 1;
        while (k < b.size() && b[k] == 0xFF) ++k;
        if (k >= b.size()) {
          at = k;
          break;
        }
        if (b[k] != 0 && !(b[k] >= 0xD0 && b[k] <= 0xD7)) break;
        at = k + 1;
      }
    }
  }
  c.readable = framed && c.scans > 0;
  return c;
}

void AddJpeg(const TJpegCost& j, TDecodeCost& out) {
  if (!j.readable) {
    out.readable = false;
    return;
  }
  // A sequential Huffman scan over each block once is the pass over the
  // pixels; progressive and repeated scans, and arithmetic coding, cost
  // their blocks again.
  const double huffman = j.progressive ? j.blocksHuffman : std::max(0.0, j.blocksHuffman - j.frameBlocks);
  out.extraPx += huffman * kJpegHuffmanBlockPx + j.blocksArithmetic * kJpegArithmeticBlockPx;
  if (j.progressive || j.scans > 1) out.extraBytes = std::max(out.extraBytes, j.frameBlocks * kJpegCoefficientBytes);
}

// ---- TIFF ----

struct TTiffReader {
  Bytes b;
  bool le;
  bool In(uint64_t off, uint64_t n) const { return off <= b.size() && b.size() - off >= n; }
  uint32_t U16(size_t p) const { return le ? uint32_t(b[p]) | uint32_t(b[p + 1]) << 8 : Be16(&b[p]); }
  uint32_t U32(size_t p) const {
    return le ? U16(p) | U16(p + 2) << 16 : U16(p) << 16 | U16(p + 2);
  }
};

// What libtiff itself makes of the first directory, read from the bytes
// in memory with no pixel decoded: false when it cannot read it. Its
// messages come to this handle's own handlers, never to standard error,
// and no handler of the process is changed.
struct TTiffLayout {
  uint32_t width = 0, height = 0, compression = 0, spp = 0, bits = 0, planar = 0;
  bool tiled = false;
  uint64_t pieces = 0;        // tiles or strips, every plane's
  double decodedBytes = 0;    // what decoding every piece whole puts out
  double pieceBytes = 0;      // the largest piece decoded, held at once
  double decodedRows = 0;     // the rows of every piece decoded
};

struct TTiffSource {
  Bytes b;
  uint64_t at = 0;
  bool failed = false;
};

int TiffMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }
int TiffError(TIFF*, void* user, const char*, const char*, va_list) {
  static_cast<TTiffSource*>(user)->failed = true;
  return 1;
}

bool TiffLayout(Bytes b, TTiffLayout& out) {
  TTiffSource src{b};
  auto read = [](thandle_t h, tdata_t buf, tmsize_t n) -> tmsize_t {
    auto* s = static_cast<TTiffSource*>(h);
    const uint64_t take = std::min<uint64_t>(uint64_t(std::max<tmsize_t>(n, 0)), s->b.size() - std::min<uint64_t>(s->at, s->b.size()));
    if (take > 0) std::memcpy(buf, s->b.data() + s->at, take);
    s->at += take;
    return tmsize_t(take);
  };
  auto write = [](thandle_t, tdata_t, tmsize_t) -> tmsize_t { return 0; };
  auto seek = [](thandle_t h, toff_t off, int whence) -> toff_t {
    auto* s = static_cast<TTiffSource*>(h);
    const uint64_t base = whence == SEEK_CUR ? s->at : whence == SEEK_END ? s->b.size() : 0;
    s->at = base + off;
    return s->at;
  };
  auto close = [](thandle_t) { return 0; };
  auto size = [](thandle_t h) -> toff_t { return static_cast<TTiffSource*>(h)->b.size(); };
  auto map = [](thandle_t, tdata_t*, toff_t*) { return 0; };
  auto unmap = [](thandle_t, tdata_t, toff_t) {};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return false;
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffError, &src);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffMessage, &src);
  // Strip and tile offsets are not loaded: their counts were checked
  // against the directory's own, and nothing here reads a piece.
  TIFF* t = TIFFClientOpenExt("", "rDO", &src, read, write, seek, close, size, map, unmap, options);
  TIFFOpenOptionsFree(options);
  if (t == nullptr) return false;
  uint16_t compression = 1, spp = 1, bits = 1, planar = PLANARCONFIG_CONTIG;
  uint32_t rows = 0;
  bool ok = TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &out.width) == 1 && TIFFGetField(t, TIFFTAG_IMAGELENGTH, &out.height) == 1;
  TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
  out.compression = compression, out.spp = spp, out.bits = bits, out.planar = planar;
  out.tiled = TIFFIsTiled(t) != 0;
  if (ok && out.tiled) {
    out.pieces = TIFFNumberOfTiles(t);
    out.pieceBytes = double(TIFFTileSize64(t));
    // Each tile is decoded whole, however far it reaches past the picture.
    out.decodedBytes = double(out.pieces) * out.pieceBytes;
    uint32_t tileRows = 0;
    TIFFGetField(t, TIFFTAG_TILELENGTH, &tileRows);
    out.decodedRows = double(out.pieces) * tileRows;
    ok = out.pieceBytes > 0;
  } else if (ok) {
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rows);
    rows = std::min(std::max(rows, 1u), out.height);
    out.pieces = TIFFNumberOfStrips(t);
    const uint64_t planes = planar == PLANARCONFIG_SEPARATE ? spp : 1;
    const uint64_t down = rows == 0 ? 0 : (uint64_t(out.height) + rows - 1) / rows;
    out.pieceBytes = double(TIFFStripSize64(t));
    // A strip is decoded as far as the picture's rows: the last one short.
    const double last = down == 0 ? 0 : double(TIFFVStripSize64(t, uint32_t(out.height - (down - 1) * rows)));
    out.decodedBytes = double(planes) * (double(down - 1) * out.pieceBytes + last);
    out.decodedRows = double(planes) * out.height;
    ok = down > 0 && out.pieces == planes * down && out.pieceBytes > 0;
  }
  TIFFClose(t);
  return ok && !src.failed;
}

// A decoded byte, in nanoseconds beyond the pass over the pixels, by
// compression (draw_work_bench, 4096 x 4096 and tiles of 256 x 256).
double TiffByteNs(uint32_t compression) {
  switch (compression) {
    case COMPRESSION_LZMA: return kTiffLzmaByteNs;
    case COMPRESSION_PIXARFILM: case COMPRESSION_PIXARLOG: return kTiffPixarLogByteNs;
    case COMPRESSION_SGILOG: case COMPRESSION_SGILOG24: return kTiffLogLuvByteNs;
    case COMPRESSION_LERC: return kTiffLercByteNs;
    case COMPRESSION_JPEG: case COMPRESSION_OJPEG: return kTiffJpegByteNs;
    case COMPRESSION_LZW: return kTiffLzwByteNs;
    case COMPRESSION_WEBP: return kTiffWebpByteNs;
    case COMPRESSION_ADOBE_DEFLATE: case COMPRESSION_DEFLATE: return kTiffDeflateByteNs;
    default: return kTiffOtherByteNs;
  }
}

// A decoder set up for a tile or strip, in nanoseconds, by compression.
double TiffPieceNs(uint32_t compression) {
  switch (compression) {
    case COMPRESSION_WEBP: return kTiffWebpPieceNs;
    case COMPRESSION_LZMA: return kTiffLzmaPieceNs;
    case COMPRESSION_JPEG: case COMPRESSION_OJPEG: return kTiffJpegPieceNs;
    default: return kTiffOtherPieceNs;
  }
}

void AddTiff(Bytes b, TDecodeCost& out) {
  const TTiffReader r{b, b[0] == 'I'};
  out.readable = false;
  if (!r.In(4, 4)) return;
  const uint32_t ifd = r.U32(4);
  if (!r.In(ifd, 2)) return;
  const uint32_t n = r.U16(ifd);
  if (!r.In(ifd + 2, uint64_t(n) * 12) || n > kTiffMostEntries) return;
  uint64_t width = 0, height = 0, spp = 1, bits = 1, compression = 1;
  // Strips or tiles: where each starts, and its bytes.
  std::vector<uint32_t> offsets, counts;
  auto values = [&](size_t e, std::vector<uint32_t>& v) {
    const uint32_t type = r.U16(e + 2), count = r.U32(e + 4);
    const uint32_t size = type == 3 ? 2 : type == 4 ? 4 : 0;
    if (size == 0 || count == 0) return false;
    const uint64_t bytes = uint64_t(count) * size;
    const uint64_t at = bytes <= 4 ? e + 8 : r.U32(e + 8);
    if (!r.In(at, bytes)) return false;
    v.resize(count);
    for (uint32_t i = 0; i < count; ++i) v[i] = size == 2 ? r.U16(at + i * 2) : r.U32(at + i * 4);
    return true;
  };
  for (uint32_t i = 0, last = 0; i < n; ++i) {
    const size_t e = ifd + 2 + size_t(i) * 12;
    const uint32_t tag = r.U16(e);
    // Tags are written once each, in ascending order; a decoder keeps one
    // of a tag given twice, which need not be the one priced.
    if (i > 0 && tag <= last) return;
    last = tag;
    std::vector<uint32_t> v;
    switch (tag) {
      case 256: case 257: case 258: case 259: case 277:
        if (!values(e, v)) return;
        if (tag == 256) width = v[0];
        if (tag == 257) height = v[0];
        if (tag == 258) bits = *std::max_element(v.begin(), v.end());
        if (tag == 259) compression = v[0];
        if (tag == 277) spp = v[0];
        break;
      case 273: case 324:
        if (!values(e, offsets)) return;
        break;
      case 279: case 325:
        if (!values(e, counts)) return;
        break;
      default: break;
    }
  }
  if (width == 0 || height == 0 || spp == 0 || bits == 0 || offsets.empty() || counts.size() != offsets.size()) return;
  // Priced as libtiff reads it; where its reading and the walk's differ,
  // the picture is not decoded.
  TTiffLayout lay;
  // libtiff reads one uncompressed strip as strips of its own of about
  // 8 KB; any other count of pieces is the directory's.
  if (!TiffLayout(b, lay)) return;
  const bool chopped = !lay.tiled && offsets.size() == 1 && compression == COMPRESSION_NONE;
  if (lay.width != width || lay.height != height || lay.spp != spp || lay.bits != bits ||
      lay.compression != compression || (lay.pieces != offsets.size() && !chopped))
    return;
  out.readable = true;
  const bool pixarLog = compression == COMPRESSION_PIXARLOG || compression == COMPRESSION_PIXARFILM;
  out.extraPx += (lay.decodedBytes * TiffByteNs(static_cast<uint32_t>(compression)) +
                  lay.decodedRows * (pixarLog ? kTiffPixarLogRowNs : kTiffRowNs) +
                  double(lay.pieces) * TiffPieceNs(static_cast<uint32_t>(compression))) / 20;
  // Its entries, read three times: twice before any decode, once by it.
  const double more = n > kTiffPlainEntries ? double(n - kTiffPlainEntries) : 0;
  const double entries = (more * kTiffEntryNs + more * more * kTiffEntryPairNs) / 20;
  out.readPx += entries * 2 / 3;
  out.extraPx += entries / 3;
  // The piece being decoded is held beside the picture.
  out.extraBytes = std::max(out.extraBytes, lay.pieceBytes);
  if (compression == 7) {
    // JPEG strips or tiles: each is a JPEG stream, priced as one; strips
    // sharing their bytes are walked once, and cost each time. Strips that
    // overlap otherwise would be walked over and over: no encoder writes
    // them so.
    std::map<std::pair<uint32_t, uint32_t>, TDecodeCost> seen;
    for (size_t i = 0; i < offsets.size(); ++i) seen.try_emplace({offsets[i], counts[i]});
    uint64_t reached = 0;
    for (auto& [range, cost] : seen) {
      if (range.first < reached || !r.In(range.first, range.second)) {
        out.readable = false;
        return;
      }
      reached = uint64_t(range.first) + range.second;
      AddJpeg(WalkJpeg(b.subspan(range.first, range.second)), cost);
      if (!cost.readable) {
        out.readable = false;
        return;
      }
    }
    for (size_t i = 0; i < offsets.size(); ++i) {
      const TDecodeCost& cost = seen.at({offsets[i], counts[i]});
      out.extraPx += cost.extraPx;
      out.extraBytes = std::max(out.extraBytes, cost.extraBytes);
    }
  }
}

// ---- GIF ----

// The pixels the first frame's LZW codes put out, whatever its size.
void AddGif(Bytes b, TDecodeCost& out) {
  out.readable = false;
  if (b.size() < 13) return;
  size_t at = 13;
  if (b[10] & 0x80) at += size_t(3) << ((b[10] & 7) + 1);
  while (at < b.size()) {
    const uint8_t kind = b[at++];
    if (kind == 0x3B) return;
    if (kind == 0x21) {
      if (++at >= b.size()) return;  // the label
      while (at < b.size() && b[at] != 0) at += size_t(b[at]) + 1;
      ++at;
      continue;
    }
    if (kind != 0x2C || at + 9 > b.size()) return;
    const uint8_t packed = b[at + 8];
    at += 9;
    if (packed & 0x80) at += size_t(3) << ((packed & 7) + 1);
    if (at >= b.size()) return;
    const int minSize = b[at++];
    if (minSize < 1 || minSize > 11) return;
    out.readable = true;
    const int clear = 1 << minSize, eoi = clear + 1;
    std::array<uint32_t, 4096> len{};
    for (int i = 0; i < clear; ++i) len[i] = 1;
    int size = minSize + 1, next = clear + 2, prev = -1;
    uint32_t acc = 0;
    int held = 0;
    double put = 0;
    while (at < b.size() && b[at] != 0) {
      const size_t end = std::min(b.size(), at + 1 + b[at]);
      for (++at; at < end; ++at) {
        acc |= uint32_t(b[at]) << held;
        held += 8;
        while (held >= size) {
          const int code = static_cast<int>(acc & ((1u << size) - 1));
          acc >>= size;
          held -= size;
          if (code == clear) {
            size = minSize + 1, next = clear + 2, prev = -1;
            continue;
          }
          if (code == eoi) {
            out.extraPx += put * kGifOutputPx;
            return;
          }
          const uint32_t l = code < next ? std::max<uint32_t>(len[code], 1) : (prev < 0 ? 1 : len[prev] + 1);
          put += l;
          if (prev >= 0 && next < 4096) {
            len[next] = len[prev] + 1;
            if (++next == (1 << size) && size < 12) ++size;
          }
          prev = code;
        }
      }
    }
    out.extraPx += put * kGifOutputPx;
    return;
  }
}

// ---- PNG ----

// The chunks a PNG's copy keeps, to IEND.
struct TPngKept {
  std::vector<std::pair<size_t, size_t>> ranges;  // of the file's bytes
  bool whole = true;    // false: not to be read at all
  bool dropped = false;  // some chunk is left out of the copy
  bool endAdded = false;  // an IEND follows the ranges
};

constexpr uint8_t kPngEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

// The file's chunks, each whole: a PNG whose first chunk is not IHDR, or
// that is cut short in a chunk before its image data has all come, is not
// read (its reader would fail on it, or take the declared length of the
// chunk cut short, however large, before it fails). An ancillary chunk cut
// short after the image data is left out, and the copy ends there.
TPngKept PngKept(Bytes b) {
  static constexpr const char* kColour[] = {"tRNS", "gAMA", "cHRM", "sRGB", "iCCP", "sBIT", "pHYs", "bKGD", "cICP", "hIST"};
  TPngKept k;
  bool profile = false, data = false;
  size_t at = 8;
  k.ranges.push_back({0, 8});
  auto be32 = [&b](size_t p) { return uint64_t(Be16(&b[p])) << 16 | Be16(&b[p + 2]); };
  if (b.size() < 16 || std::memcmp(&b[12], "IHDR", 4) != 0) {
    k.whole = false;
    return k;
  }
  while (at < b.size()) {
    const char* type = b.size() - at >= 8 ? reinterpret_cast<const char*>(&b[at + 4]) : nullptr;
    if (b.size() - at < 12 || b.size() - at - 12 < be32(at)) {
      // Cut short: with the image data read, an ancillary chunk is left
      // out; anything else the reader cannot do without.
      // The image end cut short, however little of it came, ends the file
      // as a whole one would.
      const bool end = data && (type != nullptr ? std::memcmp(type, "IEND", 4) == 0
                                                : std::memcmp(&b[at], kPngEnd, b.size() - at) == 0);
      if (!end && (type == nullptr || !data || (type[0] & 0x20) == 0)) {
        k.whole = false;
        return k;
      }
      k.dropped = k.endAdded = true;
      break;
    }
    const size_t n = 12 + size_t(be32(at));
    // A critical chunk, known or not, is the reader's to take or fail on.
    bool keep = (type[0] & 0x20) == 0;
    for (const char* c : kColour) keep = keep || std::memcmp(type, c, 4) == 0;
    if (std::memcmp(type, "iCCP", 4) == 0) {
      keep = !profile;
      profile = true;
    }
    data = data || std::memcmp(type, "IDAT", 4) == 0;
    if (keep)
      k.ranges.push_back({at, n});
    else
      k.dropped = true;
    at += n;
    if (std::memcmp(type, "IEND", 4) == 0) break;  // the reader reads no further
  }
  return k;
}

}  // namespace

// The bytes a PNG's image data inflates to: each row its filter byte and
// its pixels, Adam7's seven passes each of their own rows; 0 when its
// header does not say.
static uint64_t PngRowBytes(Bytes b) {
  if (PictureFormatOf(b) != TPictureFormat::Png || b.size() < 33 || std::memcmp(&b[12], "IHDR", 4) != 0) return 0;
  auto be32 = [&b](size_t at) { return uint64_t(Be16(&b[at])) << 16 | Be16(&b[at + 2]); };
  const uint64_t w = be32(16), h = be32(20);
  const int depth = b[24], colour = b[25], interlaced = b[28];
  const int channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 3 ? 1 : colour == 4 ? 2 : colour == 6 ? 4 : 0;
  if (channels == 0 || depth == 0 || w == 0 || h == 0) return 0;
  const uint64_t bpp = uint64_t(channels) * depth;
  auto rows = [bpp](uint64_t cols, uint64_t n) { return cols == 0 || n == 0 ? 0 : n * (1 + (cols * bpp + 7) / 8); };
  if (interlaced != 1) return rows(w, h);
  static constexpr int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  uint64_t want = 0;
  for (const auto& p : kPass) want += rows((w + p[2] - 1 - p[0]) / p[2], (h + p[3] - 1 - p[1]) / p[3]);
  return want;
}

bool PngDataEndsWithItsRows(Bytes b) {
  const uint64_t want = PngRowBytes(b);
  if (want == 0) return true;
  auto be32 = [&b](size_t at) { return uint64_t(Be16(&b[at])) << 16 | Be16(&b[at + 2]); };
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return true;
  std::vector<uint8_t> scratch(1 << 16);
  uint64_t put = 0;
  bool ok = true, ended = false;
  for (size_t at = 8; !ended && at + 12 <= b.size();) {
    const uint64_t n = be32(at);
    if (n > b.size() - at - 12) break;
    if (std::memcmp(&b[at + 4], "IDAT", 4) == 0) {
      const uint8_t* in = &b[at + 8];
      for (uint64_t left = n; left > 0 && !ended;) {
        const uInt take = static_cast<uInt>(std::min<uint64_t>(left, 1 << 20));
        z.next_in = const_cast<Bytef*>(in), z.avail_in = take;
        while (z.avail_in > 0 && !ended) {
          // Never more than the rows and a byte.
          z.next_out = scratch.data();
          z.avail_out = static_cast<uInt>(std::min<uint64_t>(scratch.size(), want + 1 - put));
          const uInt before = z.avail_in;
          const int r = inflate(&z, Z_NO_FLUSH);
          const auto got = static_cast<uint64_t>(z.next_out - scratch.data());
          put += got;
          if (put > want) ok = false;
          if (put > want || r != Z_OK || (got == 0 && z.avail_in == before)) ended = true;
        }
        in += take, left -= take;
      }
    } else if (std::memcmp(&b[at + 4], "IEND", 4) == 0) {
      break;
    }
    at += 12 + n;
  }
  inflateEnd(&z);
  return ok;
}

bool PngPixelChunks(Bytes b, std::vector<uint8_t>& out) {
  if (PictureFormatOf(b) != TPictureFormat::Png) return false;
  const TPngKept k = PngKept(b);
  if (!k.whole || !k.dropped) return false;
  out.clear();
  for (const auto& [at, n] : k.ranges) out.insert(out.end(), b.begin() + long(at), b.begin() + long(at + n));
  if (k.endAdded) out.insert(out.end(), std::begin(kPngEnd), std::end(kPngEnd));
  return true;
}

bool TiffDecoding(Bytes b, TTiffDecoding& out) {
  TTiffLayout lay;
  if (PictureFormatOf(b) != TPictureFormat::Tiff || !TiffLayout(b, lay)) return false;
  out = {lay.decodedBytes, lay.decodedRows, lay.pieceBytes};
  return true;
}

bool PngChunksWhole(Bytes b) { return PictureFormatOf(b) != TPictureFormat::Png || PngKept(b).whole; }

TPictureFormat PictureFormatOf(Bytes b) {
  if (Starts(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return TPictureFormat::Png;
  if (Starts(b, {0xFF, 0xD8, 0xFF})) return TPictureFormat::Jpeg;
  if (Starts(b, {'G', 'I', 'F', '8', '7', 'a'}) || Starts(b, {'G', 'I', 'F', '8', '9', 'a'})) return TPictureFormat::Gif;
  if (Starts(b, {'I', 'I', 42, 0}) || Starts(b, {'M', 'M', 0, 42})) return TPictureFormat::Tiff;
  if (Starts(b, {'B', 'M'}) && b.size() >= 18) return TPictureFormat::Bmp;
  return TPictureFormat::Unknown;
}

const char* PictureFormatName(TPictureFormat f) {
  switch (f) {
    case TPictureFormat::Bmp: return "bmp";
    case TPictureFormat::Png: return "png";
    case TPictureFormat::Tiff: return "tiff";
    case TPictureFormat::Jpeg: return "jpeg";
    case TPictureFormat::Gif: return "gif";
    case TPictureFormat::Unknown: break;
  }
  return "";
}

TDecodeCost PictureDecodeCost(Bytes b) {
  TDecodeCost c;
  switch (PictureFormatOf(b)) {
    case TPictureFormat::Jpeg: AddJpeg(WalkJpeg(b), c); break;
    case TPictureFormat::Tiff: AddTiff(b, c); break;
    case TPictureFormat::Gif: AddGif(b, c); break;
    case TPictureFormat::Png: {
      // The copy the reader is given, when it is given one.
      const TPngKept k = PngKept(b);
      if (!k.whole) {
        c.readable = false;
        break;
      }
      if (k.dropped) {
        for (const auto& [at, n] : k.ranges) c.extraBytes += double(n);
        if (k.endAdded) c.extraBytes += sizeof kPngEnd;
      }
      // Its image data inflated once more to see it ends with the rows.
      c.extraPx += double(PngRowBytes(b)) * kPngCheckBytePx;
      break;
    }
    default: break;
  }
  return c;
}

}  // namespace qm
