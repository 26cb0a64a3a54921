/*
 * Finds the image files that drawings name and reads their pixel size from header bytes, without
 * decoding. The format parsers see the data through one callback, ReadAt, which fails on a short
 * read, so the same code serves a memory block and an open file. Resolving a name fills a
 * TJwImageSource, which later tells JwImageReadBytes whether to go by path or through the bound
 * folder. The pixel cap is applied in JwImageFileSize; the header functions report larger sizes as
 * they are.
 */
#include "render/JwImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>

#include "core/FileIO.h"
#include "core/Func_2.h"
#include "core/JwwUnit.h"
#include "core/UnitVal.h"

namespace qm {

namespace {

// Reads n bytes at offset into buf; false when fewer are there.
using ReadAt = std::function<bool(uint64_t offset, uint8_t* buf, size_t n)>;

uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }
uint32_t Le16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t Le32(const uint8_t* p) { return Le16(p + 2) << 16 | Le16(p); }

// Hops from marker to marker, starting behind the two-byte start marker, until a frame header
// gives the size.
bool JpegSize(const ReadAt& at, int64_t& w, int64_t& h) {
  uint64_t pos = 2;
  uint8_t m[9];
  // Markers before the frame header are few; a bound keeps a hostile file short.
  for (int i = 0; i < 4096; ++i) {
    if (!at(pos, m, 4)) return false;
    if (m[0] != 0xFF) return false;
    if (m[1] == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    const uint8_t k = m[1];
    // These markers stand alone with no length field, so only their two bytes are skipped.
    if (k == 0xD8 || k == 0x01 || (k >= 0xD0 && k <= 0xD7)) {
      pos += 2;
      continue;
    }
    if (k == 0xD9 || k == 0xDA) return false;  // no frame before the data
    const uint32_t len = Be16(m + 2);
    if (len < 2) return false;
    // C4, C8 and CC fall inside the frame range but are not frame headers.
    const bool sof = k >= 0xC0 && k <= 0xCF && k != 0xC4 && k != 0xC8 && k != 0xCC;
    if (sof) {
      if (!at(pos, m, 9)) return false;
      // Height comes before width: bytes 01 E0 02 80 from m[5] give 480 high, 640 wide.
      h = Be16(m + 5);
      w = Be16(m + 7);
      return true;
    }
    // The length counts its own two bytes but not the marker: a segment at 2 with length 16 puts
    // the next at 20.
    pos += 2 + len;
  }
  return false;
}

// Walks the first directory's 12-byte entries and stops once both width and height are known. The
// value sits in the entry itself at byte 8, as 16 bits for type 3 and 32 bits for type 4.
bool TiffSize(const ReadAt& at, bool le, int64_t& w, int64_t& h) {
  auto u16 = [le](const uint8_t* p) { return le ? Le16(p) : Be16(p); };
  auto u32 = [le](const uint8_t* p) { return le ? Le32(p) : Be32(p); };
  uint8_t b[12];
  if (!at(4, b, 4)) return false;
  const uint64_t ifd = u32(b);
  if (!at(ifd, b, 2)) return false;
  const uint32_t n = u16(b);
  w = h = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (!at(ifd + 2 + uint64_t(i) * 12, b, 12)) return false;
    const uint32_t tag = u16(b), type = u16(b + 2);
    uint32_t v;
    if (type == 3)
      v = u16(b + 8);
    else if (type == 4)
      v = u32(b + 8);
    else
      continue;
    if (tag == 256) w = v;
    if (tag == 257) h = v;
    if (w > 0 && h > 0) return true;
  }
  return false;
}

bool HeaderSize(const ReadAt& at, int64_t& w, int64_t& h) {
  w = h = 0;
  std::array<uint8_t, 26> b{};
  if (!at(0, b.data(), 8)) return false;
  static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  bool ok = false;
  if (std::equal(kPng, kPng + 8, b.begin())) {
    // This read starts at file offset 8 and overwrites b, so the chunk name is at b[4] and the
    // sizes at b[8] and b[12].
    if (at(8, b.data(), 16) && b[4] == 'I' && b[5] == 'H' && b[6] == 'D' && b[7] == 'R') {
      w = Be32(b.data() + 8);
      h = Be32(b.data() + 12);
      ok = true;
    }
  } else if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8') {
    if (at(0, b.data(), 10)) {
      w = Le16(b.data() + 6);
      h = Le16(b.data() + 8);
      ok = true;
    }
  } else if (b[0] == 'B' && b[1] == 'M') {
    if (at(0, b.data(), 26)) {
      const uint32_t dib = Le32(b.data() + 14);
      // A 12-byte info header holds 16-bit sizes; the others are read as signed 32-bit, where a
      // height of -480 means 480 rows.
      if (dib == 12) {
        w = Le16(b.data() + 18);
        h = Le16(b.data() + 20);
      } else {
        w = static_cast<int32_t>(Le32(b.data() + 18));
        h = static_cast<int32_t>(Le32(b.data() + 22));
      }
      if (h < 0) h = -h;  // stored top-down
      ok = w > 0;
    }
  } else if (b[0] == 0xFF && b[1] == 0xD8) {
    ok = JpegSize(at, w, h);
  } else if ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
             (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42)) {
    ok = TiffSize(at, b[0] == 'I', w, h);
  }
  return ok && w > 0 && h > 0;
}

// Only regular files: a device or pipe named by a drawing must not stall the display.
bool IsRegularFile(const std::u16string& path) {
  if (!IsFile(path)) return false;
  struct stat st {};
  return ::stat(ToNative(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool JwImageTypeAccepted(const std::u16string& fn) {
  const std::u16string e = ExtractExtLower(fn);
  for (const char16_t* ok : {u".bmp", u".png", u".tif", u".tiff", u".jpg", u".jpeg", u".gif"})
    if (e == ok) return true;
  return false;
}

// The name as given wins over the drawing's folder. src is cleared first, so a failure leaves no
// earlier source in it.
bool JwImageResolve(const std::u16string& fn, TJwImageSource& src) {
  src = {};
  if (fn.empty()) return false;
  if (IsRegularFile(fn)) {
    src.path = fn;
    return true;
  }
  const std::u16string p = ExtractDir(gZumenPath) + fn;
  if (IsRegularFile(p)) {
    src.path = p;
    return true;
  }
  return false;
}

bool JwImageResolveBound(const std::u16string& folder, const std::u16string& name, TJwImageSource& src) {
  src = {};
  if (!JwwBindImageExists(folder, name)) return false;
  src.bound = true;
  src.boundFolder = folder;
  src.boundName = name;
  return true;
}

bool JwImageHeaderSize(std::span<const uint8_t> bytes, int64_t& w, int64_t& h) {
  return HeaderSize(
      [bytes](uint64_t off, uint8_t* buf, size_t n) {
        // Compared by subtraction after off is checked; off + n could wrap for a huge offset taken
        // from the file.
        if (off > bytes.size() || bytes.size() - off < n) return false;
        std::copy_n(bytes.data() + off, n, buf);
        return true;
      },
      w, h);
}

bool JwImageFileHeaderSize(const std::u16string& path, int64_t& w, int64_t& h) {
  w = h = 0;
  // O_NONBLOCK keeps the open from waiting on a pipe. The type is then checked on the descriptor,
  // so the file tested is the one read.
  const int fd = ::open(ToNative(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    ok = HeaderSize(
        [fd](uint64_t off, uint8_t* buf, size_t n) {
          size_t got = 0;
          // pread may return fewer bytes than asked, so it repeats; end of file or an error fails
          // the read.
          while (got < n) {
            const ssize_t r = ::pread(fd, buf + got, n - got, static_cast<off_t>(off + got));
            if (r <= 0) return false;
            got += static_cast<size_t>(r);
          }
          return true;
        },
        w, h);
  ::close(fd);
  return ok;
}

bool JwImageReadBytes(const TJwImageSource& src, std::vector<uint8_t>& out) {
  if (src.bound) return JwwBindImageRead(src.boundFolder, src.boundName, out, kJwImageMaxFileBytes);
  return ReadFileBytes(ToNative(src.path), out, kJwImageMaxFileBytes);
}

bool JwImageFileSize(const std::u16string& fn, double& ix, double& iy) {
  // Set before anything can fail, so each false return leaves 100 x 100.
  ix = iy = 100;
  TJwImageSource src;
  int64_t w, h;
  if (!JwImageResolve(fn, src) || !JwImageFileHeaderSize(src.path, w, h) || !JwImageSizeWithinCap(w, h))
    return false;
  ix = static_cast<double>(w);
  iy = static_cast<double>(h);
  return true;
}

}  // namespace qm
