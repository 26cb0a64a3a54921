#include "render/PictureCost.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include <zlib.h>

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

// Per 8-bit sample, in nanoseconds, by compression.
double TiffSampleNs(uint32_t compression) {
  switch (compression) {
    case 34925: return 1.7;                // LZMA
    case 32908: case 32909: return 2.9;    // PixarLog
    case 8: case 32946: case 5: return 0.55;  // Deflate, LZW
    default: return 0.3;
  }
}

void AddTiff(Bytes b, TDecodeCost& out) {
  const TTiffReader r{b, b[0] == 'I'};
  out.readable = false;
  if (!r.In(4, 4)) return;
  const uint32_t ifd = r.U32(4);
  if (!r.In(ifd, 2)) return;
  const uint32_t n = r.U16(ifd);
  if (!r.In(ifd + 2, uint64_t(n) * 12)) return;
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
  out.readable = true;
  // Every sample of every pixel is decoded, however few the picture keeps.
  const double sampleBytes = double(width) * double(height) * double(spp) * double(bits) / 8;
  out.extraPx += sampleBytes * TiffSampleNs(static_cast<uint32_t>(compression)) / 20;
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

// The byte ranges of the chunks kept, to IEND; false when none is left
// out. A chunk cut short by the file's end is kept with the rest: the
// reader fails on it before it inflates anything of it.
bool PngKept(Bytes b, std::vector<std::pair<size_t, size_t>>& kept) {
  static constexpr const char* kColour[] = {"tRNS", "gAMA", "cHRM", "sRGB", "iCCP", "sBIT", "pHYs", "bKGD", "cICP", "hIST"};
  bool dropped = false, profile = false;
  size_t at = 8;
  kept.push_back({0, 8});
  while (at < b.size()) {
    if (b.size() - at < 12 || b.size() - at - 12 < (uint64_t(Be16(&b[at])) << 16 | Be16(&b[at + 2]))) {
      kept.push_back({at, b.size() - at});
      break;
    }
    const size_t n = 12 + (size_t(Be16(&b[at])) << 16 | Be16(&b[at + 2]));
    const char* type = reinterpret_cast<const char*>(&b[at + 4]);
    // A critical chunk, known or not, is the reader's to take or fail on.
    bool keep = (type[0] & 0x20) == 0;
    for (const char* k : kColour) keep = keep || std::memcmp(type, k, 4) == 0;
    if (std::memcmp(type, "iCCP", 4) == 0) {
      keep = !profile;
      profile = true;
    }
    if (keep)
      kept.push_back({at, n});
    else
      dropped = true;
    at += n;
    if (std::memcmp(type, "IEND", 4) == 0) break;  // the reader reads no further
  }
  return dropped;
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
  std::vector<std::pair<size_t, size_t>> kept;
  if (PictureFormatOf(b) != TPictureFormat::Png || !PngKept(b, kept)) return false;
  out.clear();
  for (const auto& [at, n] : kept) out.insert(out.end(), b.begin() + long(at), b.begin() + long(at + n));
  return true;
}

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
      std::vector<std::pair<size_t, size_t>> kept;
      if (PngKept(b, kept))
        for (const auto& [at, n] : kept) c.extraBytes += double(n);
      // Its image data inflated once more to see it ends with the rows.
      c.extraPx += double(PngRowBytes(b)) * kPngCheckBytePx;
      break;
    }
    default: break;
  }
  return c;
}

}  // namespace qm
