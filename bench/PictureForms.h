#pragma once
// Picture files in the forms that ask most of a decoder, made here byte by
// byte: JPEG of any scan script (Huffman or arithmetic), TIFF of many
// samples and shared strips, a GIF whose codes outrun its frame, an ICO,
// an Adam7 PNG and an interlaced GIF.
// For the drawing benchmark and the picture tests.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace benchpic {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v)); }

// ---- JPEG ----

// A scan of one component (comp), or of all of them interleaved (-1: DC
// scans only).
struct JpegScan {
  int ss, se, ah, al;
  int comp = 0;
};

// Bits packed from the most significant, 0xFF stuffed, padded with ones.
struct JpegBits {
  Bytes& out;
  uint32_t acc = 0;
  int n = 0;
  void Put(uint32_t v, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      acc = acc << 1 | (v >> i & 1);
      if (++n == 8) Flush();
    }
  }
  void Flush() {
    out.push_back(uint8_t(acc));
    if (uint8_t(acc) == 0xFF) out.push_back(0);
    acc = 0, n = 0;
  }
  void End() {
    while (n != 0) Put(1, 1);
  }
};

// A progressive JPEG of w x h, grey or of three components all sampled
// 1x1, whose every coefficient is zero, coded by the given scans: DC scans
// by one bit a block, AC scans by runs of empty blocks. Arithmetic-coded,
// each scan is its header alone (the decoder reads zeros past it).
// Sequential when the script is one scan of 0..63.
inline Bytes Jpeg(int w, int h, const std::vector<JpegScan>& scans, bool arithmetic = false, int components = 1) {
  Bytes b = {0xFF, 0xD8};
  auto segment = [&b](uint8_t m, const Bytes& body) {
    b.push_back(0xFF), b.push_back(m);
    Put16(b, uint32_t(body.size() + 2));
    b.insert(b.end(), body.begin(), body.end());
  };
  Bytes dqt = {0};
  dqt.resize(65, 1);
  segment(0xDB, dqt);
  const bool sequential = scans.size() == 1 && scans[0].ss == 0 && scans[0].se == 63;
  Bytes frame = {8, uint8_t(h >> 8), uint8_t(h), uint8_t(w >> 8), uint8_t(w), uint8_t(components)};
  for (int c = 1; c <= components; ++c) frame.insert(frame.end(), {uint8_t(c), 0x11, 0});
  segment(arithmetic ? (sequential ? 0xC9 : 0xCA) : (sequential ? 0xC0 : 0xC2), frame);
  if (!arithmetic) {
    // DC: one code, category 0. AC: end-of-band runs EOB0..EOB14 (and, for
    // a sequential scan, the EOB that ends each block), four bits each.
    segment(0xC4, {0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Bytes ac = {0x10, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int r = 0; r < 15; ++r) ac.push_back(uint8_t(r << 4));
    segment(0xC4, ac);
  }
  const int64_t blocks = int64_t((w + 7) / 8) * ((h + 7) / 8);
  for (const JpegScan& s : scans) {
    const int n = s.comp < 0 ? components : 1;
    Bytes head = {uint8_t(n)};
    for (int c = 0; c < n; ++c) head.insert(head.end(), {uint8_t((s.comp < 0 ? c : s.comp) + 1), 0x00});
    head.insert(head.end(), {uint8_t(s.ss), uint8_t(s.se), uint8_t(s.ah << 4 | s.al)});
    segment(0xDA, head);
    if (arithmetic) continue;
    JpegBits bits{b};
    if (sequential) {
      for (int64_t k = 0; k < blocks * n; ++k) bits.Put(0, 1), bits.Put(0, 4);  // DC 0, EOB
    } else if (s.ss == 0) {
      for (int64_t k = 0; k < blocks * n; ++k) bits.Put(0, 1);  // category 0, or the refinement bit
    } else {
      for (int64_t left = blocks; left > 0;) {
        int r = 14;
        while (r > 0 && (int64_t(1) << r) > left) --r;
        const int64_t run = std::min<int64_t>(left, (int64_t(2) << r) - 1);
        bits.Put(uint32_t(r), 4);
        bits.Put(uint32_t(run - (int64_t(1) << r)), r);
        left -= run;
      }
    }
    bits.End();
  }
  b.push_back(0xFF), b.push_back(0xD9);
  return b;
}

// The first scan for DC, one whole band of AC at one bit less, then n
// refinements of that band, each after the first a repeat.
inline std::vector<JpegScan> Refinements(int n) {
  std::vector<JpegScan> s = {{0, 0, 0, 0}, {1, 63, 0, 1}};
  for (int i = 0; i < n; ++i) s.push_back({1, 63, 1, 0});
  return s;
}

// The longest script with no repeat: the DC of every component at once,
// then each AC coefficient of each component alone, first at bit 10 and
// refined to bit 0.
inline std::vector<JpegScan> LegalScript(int components) {
  std::vector<JpegScan> s = {{0, 0, 0, 0, -1}};
  for (int c = 0; c < components; ++c)
    for (int k = 1; k <= 63; ++k) {
      s.push_back({k, k, 0, 10, c});
      for (int a = 10; a > 0; --a) s.push_back({k, k, a, a - 1, c});
    }
  return s;
}

// ---- TIFF ----

// A directory entry of a value held in the entry.
struct TiffTag {
  uint16_t tag, type;
  uint32_t count, value;
};

// Little-endian TIFF of w x h, spp 8-bit samples a pixel (RGB and the rest
// extra samples), strips of one row each, all pointing at one shared blob
// when shared, else each its own copy. The blob is a row of zeros, Deflate
// coded unless coded is given (coded by the compression named). Tags given
// in first come before the directory's own, out of order and given twice;
// with nested, the shared blob's strips are each a byte shorter than the
// one before, all at one offset.
inline Bytes Tiff(int w, int h, int spp, bool shared, uint16_t compression = 8, const Bytes* coded = nullptr,
                  const std::vector<TiffTag>& first = {}, bool nested = false) {
  Bytes row(size_t(w) * spp, 0);
  uLongf n = compressBound(uLong(row.size()));
  Bytes blob(n);
  compress2(blob.data(), &n, row.data(), uLong(row.size()), 9);
  blob.resize(n);
  if (coded != nullptr) blob = *coded;
  Bytes b = {'I', 'I', 42, 0, 0, 0, 0, 0};
  auto le32 = [](Bytes& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
  };
  auto set32 = [&b](size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(x >> (8 * i));
  };
  std::vector<uint32_t> offsets;
  for (int y = 0; y < (shared ? 1 : h); ++y) {
    offsets.push_back(uint32_t(b.size()));
    b.insert(b.end(), blob.begin(), blob.end());
  }
  if (shared) offsets.assign(size_t(h), offsets[0]);
  auto array = [&](const std::vector<uint32_t>& v) {
    const uint32_t at = uint32_t(b.size());
    for (uint32_t x : v) le32(b, x);
    return at;
  };
  std::vector<uint32_t> counts(size_t(h), uint32_t(blob.size()));
  if (nested)
    for (size_t i = 0; i < counts.size(); ++i) counts[i] = uint32_t(blob.size() - std::min(i, blob.size() - 1));
  const uint32_t offAt = array(offsets), countAt = array(counts);
  const uint32_t bitsAt = uint32_t(b.size());
  for (int i = 0; i < spp; ++i) b.push_back(8), b.push_back(0);
  const uint32_t extraAt = uint32_t(b.size());
  for (int i = 3; i < spp; ++i) b.push_back(0), b.push_back(0);  // unspecified extra samples
  using Entry = TiffTag;
  std::vector<Entry> e = first;
  e.insert(e.end(), {{256, 4, 1, uint32_t(w)},       {257, 4, 1, uint32_t(h)},
                          {258, 3, uint32_t(spp), spp <= 2 ? 0x00080008u : bitsAt},
                          {259, 3, 1, compression},       {262, 3, 1, 2},
                          {273, 4, uint32_t(h), h == 1 ? offsets[0] : offAt},
                          {277, 3, 1, uint32_t(spp)},     {278, 4, 1, 1},
                          {279, 4, uint32_t(h), h == 1 ? uint32_t(blob.size()) : countAt},
                          {284, 3, 1, 1}});
  if (spp > 3) e.push_back({338, 3, uint32_t(spp - 3), spp - 3 <= 2 ? 0u : extraAt});
  if (b.size() % 2) b.push_back(0);
  set32(4, uint32_t(b.size()));
  b.push_back(uint8_t(e.size())), b.push_back(0);
  for (const Entry& x : e) {
    b.push_back(uint8_t(x.tag)), b.push_back(uint8_t(x.tag >> 8));
    b.push_back(uint8_t(x.type)), b.push_back(uint8_t(x.type >> 8));
    le32(b, x.count);
    le32(b, x.value);
  }
  le32(b, 0);
  return b;
}

// ---- JPEG, spliced ----

// Where each scan's marker is, and the EOI's last.
inline std::vector<size_t> JpegScanStarts(const Bytes& b) {
  std::vector<size_t> at;
  for (size_t i = 2; i + 1 < b.size(); ++i)
    if (b[i] == 0xFF && (b[i + 1] == 0xDA || b[i + 1] == 0xD9)) at.push_back(i);
  return at;
}

// The JPEG j with its scans from the third on moved behind markers m (0
// for FF 00) whose lengths would skip them: before its first scan, or,
// with afterScan, after its first scan's data, a restart interval of one
// MCU given before that scan. A walker that reads m as a segment sees two
// scans; the decoder discards m (FF 00 where it looks for a marker, a
// reserved marker where it resynchronises to a restart) and reads every
// scan.
inline Bytes JpegHidingScans(const Bytes& j, uint8_t m, bool afterScan = false) {
  const std::vector<size_t> at = JpegScanStarts(j);
  if (at.size() < 4) return j;
  const size_t first = at[0], second = at[1], hidden = at[2];
  const size_t cut = afterScan ? second : first;
  Bytes b(j.begin(), j.begin() + long(first));
  if (afterScan) b.insert(b.end(), {0xFF, 0xDD, 0, 4, 0, 1});
  b.insert(b.end(), j.begin() + long(first), j.begin() + long(cut));
  // Behind one marker each, as many scans as a segment's length reaches
  // (its first byte never FF, which would read as a marker's).
  for (size_t k = 2; k + 1 < at.size();) {
    size_t e = k + 1;
    while (e + 1 < at.size() && at[e + 1] - at[k] + 2 < 0xFF00) ++e;
    const size_t n = at[e] - at[k];
    b.insert(b.end(), {0xFF, m, uint8_t((n + 2) >> 8), uint8_t(n + 2)});
    b.insert(b.end(), j.begin() + long(at[k]), j.begin() + long(at[e]));
    k = e;
  }
  b.insert(b.end(), j.begin() + long(cut), j.begin() + long(hidden));
  b.insert(b.end(), {0xFF, 0xD9});
  return b;
}

// The JPEG j with bytes put in before its n-th marker (counted from 1
// after SOI).
inline Bytes JpegWithBefore(const Bytes& j, int n, const Bytes& put) {
  size_t at = 2;
  for (int k = 1; k < n; ++k) at += 2 + (size_t(j[at + 2]) << 8 | j[at + 3]);
  Bytes b(j.begin(), j.begin() + long(at));
  b.insert(b.end(), put.begin(), put.end());
  b.insert(b.end(), j.begin() + long(at), j.end());
  return b;
}

// ---- GIF ----

// A GIF of w x h, two colours, one frame. Its LZW codes put out `codes`
// strings: plain ones (a clear code after every pixel's code) when
// plain, else each code the one being defined, so that the strings grow
// by a pixel a code up to the table's end, and again after each clear.
inline Bytes Gif(int w, int h, int64_t codes, bool plain, bool interlaced = false) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a', uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), 0x80, 0, 0,
             0, 0, 0, 255, 255, 255};
  b.insert(b.end(), {0x2C, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
                     uint8_t(interlaced ? 0x40 : 0), 2});
  Bytes data;
  uint32_t acc = 0;
  int held = 0;
  auto put = [&](uint32_t code, int size) {
    acc |= code << held;
    held += size;
    while (held >= 8) data.push_back(uint8_t(acc)), acc >>= 8, held -= 8;
  };
  constexpr int kClear = 4, kEnd = 5;
  int size = 3, next = 6;
  put(kClear, size);
  for (int64_t k = 0; k < codes; ++k) {
    if (plain) {
      put(0, 3), put(kClear, 3);
      continue;
    }
    if (k % 4090 == 0) {
      if (k > 0) put(kClear, size);
      size = 3, next = 6;
      put(0, size);  // the first string, one pixel
      continue;
    }
    put(uint32_t(next), size);  // the string just being defined
    if (++next == (1 << size) && size < 12) ++size;
  }
  put(kEnd, size);
  if (held > 0) data.push_back(uint8_t(acc));
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    b.push_back(uint8_t(n));
    b.insert(b.end(), data.begin() + long(at), data.begin() + long(at + n));
  }
  b.push_back(0), b.push_back(0x3B);
  return b;
}

// ---- PNG ----

// A PNG chunk of the body given, with its CRC; its length declared as
// given (the body's own by default).
inline Bytes PngChunk(const char* type, const Bytes& body, uint32_t declared = UINT32_MAX) {
  Bytes c;
  const uint32_t n = declared == UINT32_MAX ? uint32_t(body.size()) : declared;
  for (int i = 3; i >= 0; --i) c.push_back(uint8_t(n >> (8 * i)));
  c.insert(c.end(), type, type + 4);
  c.insert(c.end(), body.begin(), body.end());
  const uLong crc = crc32(0, c.data() + 4, uInt(c.size() - 4));
  for (int i = 3; i >= 0; --i) c.push_back(uint8_t(crc >> (8 * i)));
  return c;
}

// A 1-bit grey PNG of a few bytes whose header says w x h, whatever the
// product: its image data one empty row.
inline Bytes PngSaying(uint32_t w, uint32_t h) {
  Bytes ihdr;
  for (const uint32_t v : {w, h})
    for (int i = 3; i >= 0; --i) ihdr.push_back(uint8_t(v >> (8 * i)));
  ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0});
  const Bytes row = {0, 0};
  uLongf n = compressBound(uLong(row.size()));
  Bytes packed(n);
  compress2(packed.data(), &n, row.data(), uLong(row.size()), 9);
  packed.resize(n);
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const Bytes& c : {PngChunk("IHDR", ihdr), PngChunk("IDAT", packed), PngChunk("IEND", {})})
    b.insert(b.end(), c.begin(), c.end());
  return b;
}

// A black 8-bit RGB PNG of w x h, Adam7-interlaced when asked: its seven
// passes' rows, each with its filter byte, deflated as one stream.
inline Bytes Png(int w, int h, bool interlaced) {
  struct Pass {
    int x0, y0, dx, dy;
  };
  const std::vector<Pass> passes = interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                                                  {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                                                  {0, 1, 1, 2}}
                                              : std::vector<Pass>{{0, 0, 1, 1}};
  Bytes packed;
  z_stream z{};
  deflateInit(&z, 9);
  Bytes out(1 << 16);
  auto feed = [&](const Bytes& in, int flush) {
    z.next_in = const_cast<Bytef*>(in.data()), z.avail_in = uInt(in.size());
    do {
      z.next_out = out.data(), z.avail_out = uInt(out.size());
      deflate(&z, flush);
      packed.insert(packed.end(), out.begin(), out.end() - z.avail_out);
    } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
  };
  for (const Pass& p : passes) {
    const int pw = (w - p.x0 + p.dx - 1) / p.dx, ph = (h - p.y0 + p.dy - 1) / p.dy;
    if (pw <= 0 || ph <= 0) continue;
    const Bytes row(size_t(pw) * 3 + 1, 0);
    for (int y = 0; y < ph; ++y) feed(row, Z_NO_FLUSH);
  }
  feed({}, Z_FINISH);
  deflateEnd(&z);
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&b](const char* type, const Bytes& body) {
    const Bytes c = PngChunk(type, body);
    b.insert(b.end(), c.begin(), c.end());
  };
  Bytes head;
  for (uint32_t v : {uint32_t(w), uint32_t(h)})
    for (int i = 3; i >= 0; --i) head.push_back(uint8_t(v >> (8 * i)));
  head.insert(head.end(), {8, 2, 0, 0, uint8_t(interlaced ? 1 : 0)});
  chunk("IHDR", head);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return b;
}

// The PNG p with n zTXt chunks put in after its header, each inflating
// to inflated bytes of text.
inline Bytes PngWithTexts(const Bytes& p, int n, size_t inflated) {
  const Bytes text(inflated, 'a');
  uLongf packedSize = compressBound(uLong(text.size()));
  Bytes body = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
  Bytes packed(packedSize);
  compress2(packed.data(), &packedSize, text.data(), uLong(text.size()), 9);
  body.insert(body.end(), packed.begin(), packed.begin() + long(packedSize));
  const Bytes chunk = PngChunk("zTXt", body);
  Bytes b(p.begin(), p.begin() + 33);  // signature and IHDR
  for (int i = 0; i < n; ++i) b.insert(b.end(), chunk.begin(), chunk.end());
  b.insert(b.end(), p.begin() + 33, p.end());
  return b;
}

// The PNG p's signature and header, then a chunk of the type given
// declaring 0x7ffffff0 bytes, the file ending 40 bytes into it.
inline Bytes PngCutInChunk(const Bytes& p, const char* type) {
  Bytes b(p.begin(), p.begin() + 33);
  const Bytes c = PngChunk(type, Bytes(40, 'a'), 0x7ffffff0);
  b.insert(b.end(), c.begin(), c.end() - 4);
  return b;
}

// The PNG p with a text chunk before its header.
inline Bytes PngTextFirst(const Bytes& p) {
  Bytes b(p.begin(), p.begin() + 8);
  const Bytes text = PngChunk("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'a'});
  b.insert(b.end(), text.begin(), text.end());
  b.insert(b.end(), p.begin() + 8, p.end());
  return b;
}

// ---- ICO ----

// An icon directory of one entry claiming 256 x 256, holding the PNG.
inline Bytes Ico(const Bytes& png) {
  Bytes b = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0};
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(png.size() >> (8 * i)));
  b.insert(b.end(), {22, 0, 0, 0});
  b.insert(b.end(), png.begin(), png.end());
  return b;
}

}  // namespace benchpic
