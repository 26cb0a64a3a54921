// Windows code page 932 conversions, the same whatever the process locale.
//
// The tables are built once from the platform's CP932 converter (glibc iconv
// "CP932"; ICU's "windows-932" when iconv lacks it), one byte or byte pair at
// a time, so the conversions themselves are plain table look-ups that do not
// depend on the process locale or on a converter's error handling. A fix-up
// layer then pins what Windows does and the converters may not:
//   0x80 <-> U+0080, 0xA0 <-> U+F8F0, 0xFD..0xFF <-> U+F8F1..U+F8F3,
//   0x5C <-> '\', 0x7E <-> '~', user-defined rows F0..F9 <-> U+E000..U+E757.
// Where code page 932 holds one character under two or three codes (the NEC
// row 13 and the two IBM extension blocks), encoding picks the code Windows
// picks: JIS X 0208 first, then NEC row 13, then the IBM extension rows
// FA..FC, then the NEC-selected IBM rows ED..EE.
#include <iconv.h>
#include <unicode/ucnv.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "core/Func_2.h"
#include "core/Func_2_internal.h"

namespace qm {

bool IsAnsiLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

namespace {

constexpr char16_t kDefaultChar = 0x30FB;  // Windows' default Unicode character for 932
constexpr uint16_t kNoCode = 0xFFFF;

bool IsCp932Trail(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

struct Cp932Tables {
  std::array<char16_t, 256> single{};    // 0 for lead bytes (except 0x00 itself)
  std::vector<char16_t> pair;             // [(lead << 8) | trail], 0 = no character
  std::vector<uint16_t> encode;           // [code unit] -> byte or (lead << 8 | trail), kNoCode = none
  const char* backend = "";
};

// Converts one byte sequence to one BMP character; 0 when it has none.
class PairDecoder {
 public:
  explicit PairDecoder(bool forceIcu) {
    if (!forceIcu) {
      cd_ = iconv_open("UTF-16LE", "CP932");
      if (cd_ == reinterpret_cast<iconv_t>(-1)) cd_ = iconv_open("UTF-16LE", "WINDOWS-31J");
      if (cd_ != reinterpret_cast<iconv_t>(-1)) {
        name_ = "iconv CP932";
        return;
      }
    }
    UErrorCode err = U_ZERO_ERROR;
    icu_ = ucnv_open("windows-932", &err);
    if (U_FAILURE(err)) icu_ = nullptr;
    if (icu_) {
      err = U_ZERO_ERROR;
      ucnv_setToUCallBack(icu_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
      name_ = "ICU windows-932";
    }
  }
  ~PairDecoder() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    if (icu_) ucnv_close(icu_);
  }
  PairDecoder(const PairDecoder&) = delete;
  PairDecoder& operator=(const PairDecoder&) = delete;

  const char* name() const { return name_; }

  // Every pair (lead, trail) of one row into pair[(lead << 8) | trail] with
  // one conversion; false, with nothing stored, unless every pair of the row
  // gives one character that decode() would accept.
  bool decodeRow(uint8_t lead, std::vector<char16_t>& pair) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    uint8_t in[2 * 189];
    uint8_t trails[189];
    size_t n = 0;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsCp932Trail(static_cast<uint8_t>(trail))) continue;
      in[2 * n] = lead;
      in[2 * n + 1] = static_cast<uint8_t>(trail);
      trails[n++] = static_cast<uint8_t>(trail);
    }
    char16_t out[2 * 189];
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = reinterpret_cast<char*>(in);
    size_t srcLeft = 2 * n;
    char* dst = reinterpret_cast<char*>(out);
    size_t dstLeft = sizeof(out);
    const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
    // Each pair gives at least one character, so n characters means one each.
    if (r == static_cast<size_t>(-1) || srcLeft != 0 || (sizeof(out) - dstLeft) / 2 != n) return false;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(&out[i]);
      const char16_t c = static_cast<char16_t>(p[0] | (p[1] << 8));
      if (c == 0xFFFD || c == 0x001A || (c >= 0xD800 && c <= 0xDFFF)) return false;
      out[i] = c;
    }
    for (size_t i = 0; i < n; ++i) pair[(static_cast<size_t>(lead) << 8) | trails[i]] = out[i];
    return true;
  }

  char16_t decode(const uint8_t* in, size_t n) {
    char16_t out[4] = {0, 0, 0, 0};
    size_t produced = 0;
    if (cd_ != reinterpret_cast<iconv_t>(-1)) {
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      char* src = reinterpret_cast<char*>(const_cast<uint8_t*>(in));
      size_t srcLeft = n;
      char* dst = reinterpret_cast<char*>(out);
      size_t dstLeft = sizeof(out);
      size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      if (r == static_cast<size_t>(-1) || srcLeft != 0) return 0;
      produced = (sizeof(out) - dstLeft) / 2;
      // iconv writes little-endian bytes into out; fix the order on a big-endian host.
      for (size_t i = 0; i < produced; ++i) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&out[i]);
        out[i] = static_cast<char16_t>(p[0] | (p[1] << 8));
      }
    } else if (icu_) {
      UErrorCode err = U_ZERO_ERROR;
      ucnv_reset(icu_);
      UChar buf[4];
      int32_t len = ucnv_toUChars(icu_, buf, 4, reinterpret_cast<const char*>(in), static_cast<int32_t>(n), &err);
      if (U_FAILURE(err)) return 0;
      produced = static_cast<size_t>(len);
      for (int32_t i = 0; i < len && i < 4; ++i) out[i] = buf[i];
    } else {
      return 0;
    }
    if (produced != 1) return 0;
    char16_t c = out[0];
    if (c == 0xFFFD || c == 0x001A) return 0;  // substitution characters are no mapping
    if (c >= 0xD800 && c <= 0xDFFF) return 0;
    return c;
  }

 private:
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
  UConverter* icu_ = nullptr;
  const char* name_ = "none";
};

std::unique_ptr<Cp932Tables> BuildTables(bool forceIcu) {
  auto t = std::make_unique<Cp932Tables>();
  t->pair.assign(0x10000, 0);
  t->encode.assign(0x10000, kNoCode);
  PairDecoder dec(forceIcu);
  t->backend = dec.name();

  // Single bytes.
  for (int b = 0; b < 256; ++b) {
    uint8_t u = static_cast<uint8_t>(b);
    char16_t c = 0;
    if (b < 0x80) {
      c = static_cast<char16_t>(b);  // ASCII: 0x5C is '\', 0x7E is '~'
    } else if (b >= 0xA1 && b <= 0xDF) {
      c = static_cast<char16_t>(0xFF61 + (b - 0xA1));
    } else if (IsAnsiLeadByte(u)) {
      c = 0;
    } else {
      c = dec.decode(&u, 1);
    }
    t->single[b] = c;
  }
  // Pinned single bytes (Windows' mapping).
  t->single[0x80] = 0x0080;
  t->single[0xA0] = 0xF8F0;
  t->single[0xFD] = 0xF8F1;
  t->single[0xFE] = 0xF8F2;
  t->single[0xFF] = 0xF8F3;

  // Byte pairs: a row of a lead byte in one call where all of it converts,
  // one call per pair otherwise.
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsAnsiLeadByte(static_cast<uint8_t>(lead))) continue;
    if (!(lead >= 0xF0 && lead <= 0xF9) && dec.decodeRow(static_cast<uint8_t>(lead), t->pair)) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsCp932Trail(static_cast<uint8_t>(trail))) continue;
      uint8_t in[2] = {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
      char16_t c;
      if (lead >= 0xF0 && lead <= 0xF9) {
        // User-defined area: 188 characters per lead byte from U+E000 up.
        int idx = (lead - 0xF0) * 188 + (trail - 0x40 - (trail > 0x7F ? 1 : 0));
        c = static_cast<char16_t>(0xE000 + idx);
      } else {
        c = dec.decode(in, 2);
      }
      t->pair[(lead << 8) | trail] = c;
    }
  }

  // Encoding table, first code wins in Windows' order of preference.
  for (int b = 0; b < 256; ++b) {
    char16_t c = t->single[b];
    if ((c != 0 || b == 0) && t->encode[c] == kNoCode) t->encode[c] = static_cast<uint16_t>(b);
  }
  auto addLeads = [&](int from, int to) {
    for (int lead = from; lead <= to; ++lead)
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        char16_t c = t->pair[(lead << 8) | trail];
        if (c != 0 && t->encode[c] == kNoCode) t->encode[c] = static_cast<uint16_t>((lead << 8) | trail);
      }
  };
  addLeads(0x81, 0x84);  // JIS X 0208 non-kanji
  addLeads(0x88, 0x9F);  // JIS X 0208 kanji
  addLeads(0xE0, 0xEA);
  addLeads(0x85, 0x86);
  addLeads(0x87, 0x87);  // NEC row 13
  addLeads(0xFA, 0xFC);  // IBM extensions
  addLeads(0xED, 0xEE);  // NEC-selected IBM extensions
  addLeads(0xF0, 0xF9);  // user-defined
  addLeads(0xEB, 0xEC);
  addLeads(0xEF, 0xEF);
  return t;
}

std::mutex gTablesMutex;
std::unique_ptr<Cp932Tables> gTables;
// Set once the tables are built, so the conversions take no lock.
std::atomic<const Cp932Tables*> gReady{nullptr};
// Tables replaced by a test's rebuild stay alive: a conversion may still hold them.
std::vector<std::unique_ptr<Cp932Tables>> gRetired;
bool gForceIcu = false;

const Cp932Tables& Tables() {
  if (const Cp932Tables* t = gReady.load(std::memory_order_acquire)) return *t;
  std::lock_guard<std::mutex> lock(gTablesMutex);
  if (!gTables) gTables = BuildTables(gForceIcu);
  gReady.store(gTables.get(), std::memory_order_release);
  return *gTables;
}

}  // namespace

namespace detail {
const char* Cp932Backend() { return Tables().backend; }
void Cp932UseIcuForTests(bool icu) {
  std::lock_guard<std::mutex> lock(gTablesMutex);
  gForceIcu = icu;
  gReady.store(nullptr, std::memory_order_release);
  if (gTables) gRetired.push_back(std::move(gTables));
}

void EncodeCp932(const std::u16string& text, TBytes& out, bool stopAtNul) {
  const Cp932Tables& t = Tables();
  const size_t n = text.size();
  out.resize(n * 2);
  uint8_t* o = out.data();
  const char16_t* in = text.data();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = in[i];
    if (c < 0x80) {
      if (c == 0 && stopAtNul) break;
      *o++ = static_cast<uint8_t>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      *o++ = '?';  // a supplementary character: one '?'
      ++i;
      continue;
    }
    const uint16_t code = t.encode[c];
    if (code == kNoCode) {
      *o++ = '?';
    } else if (code < 0x100) {
      *o++ = static_cast<uint8_t>(code);
    } else {
      *o++ = static_cast<uint8_t>(code >> 8);
      *o++ = static_cast<uint8_t>(code & 0xFF);
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
}

std::u16string DecodeCp932(std::span<const uint8_t> bytes) {
  const Cp932Tables& t = Tables();
  const size_t n = bytes.size();
  std::u16string out(n, u'\0');
  char16_t* o = out.data();
  const uint8_t* in = bytes.data();
  size_t i = 0;
  while (i < n) {
    const uint8_t b = in[i];
    if (b < 0x80) {
      *o++ = b;
      ++i;
      continue;
    }
    if (IsAnsiLeadByte(b)) {
      if (i + 1 < n && IsCp932Trail(in[i + 1])) {
        const char16_t c = t.pair[(b << 8) | in[i + 1]];
        *o++ = c != 0 ? c : kDefaultChar;
        i += 2;
      } else {
        *o++ = kDefaultChar;
        i += 1;
      }
      continue;
    }
    const char16_t c = t.single[b];
    *o++ = c != 0 ? c : kDefaultChar;
    ++i;
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}
}  // namespace detail

// Never closed, so the module stays loaded for the tables; held where a
// leak check sees it, which an unused local static is not once optimised.
iconv_t gKeptAnsiConverter = nullptr;

void LoadAnsiConverter() {
  static const bool loaded = [] {
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-16LE", "WINDOWS-31J");
    gKeptAnsiConverter = cd;
    return true;
  }();
  (void)loaded;
}

void StrToAnsiBytes(const std::u16string& text, TBytes& bytes) { detail::EncodeCp932(text, bytes, false); }

std::u16string AnsiBytesToStr(std::span<const uint8_t> bytes) {
  std::u16string s = detail::DecodeCp932(bytes);
  size_t z = s.find(u'\0');
  if (z != std::u16string::npos) s.resize(z);
  return s;
}

int AnsiByteLength(const std::u16string& text) {
  TBytes b;
  detail::EncodeCp932(text, b, true);
  return static_cast<int>(b.size());
}

void StrToUnicodeBytes(const std::u16string& text, TBytes& bytes) {
  bytes.resize(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
}

std::u16string UnicodeBytesToStr(std::span<const uint8_t> bytes) {
  std::u16string s;
  const size_t n = bytes.size() / 2;
  s.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    char16_t c = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (c == 0) break;
    s.push_back(c);
  }
  return s;
}

}  // namespace qm
