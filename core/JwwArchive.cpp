/*
 * Converts entity lists and block definitions between in-memory arrays and a little-endian stream
 * of tagged objects. A class is introduced once by name and later referred to by index;
 * introductions and objects share one running count, so NextObject has to follow each object on
 * both sides. Reading sorts entities into one array per kind and keeps the file order in the slots
 * of No; WriteEntity turns a slot back into bytes. The Read, Put and SkipPayload code for a kind
 * must agree on its fields. JwwBlockNumbering needs current reference marks before inserts and
 * definitions are written.
 */
#include "core/JwwArchive.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "core/Func_2.h"

namespace qm {

namespace {

const char* const kClassNames[9] = {nullptr,       "CDataSen",   "CDataEnko",  "CDataTen", "CDataMoji",
                                    "CDataSunpou", "CDataSolid", "CDataBlock", "CDataList"};

constexpr size_t kMinEntityBytes = kJwwMinEntityBytes;

template <class T>
void Trim(std::vector<T>& v, int32_t n) {
  v.resize(static_cast<size_t>(std::max(n, 0)));
}

// Replaces only values that fail IsValidFloat: 3.0 for either size and 0 for the spacing.
void FixMojiSize(TEntJwwMoji& m) {
  if (!IsValidFloat(m.dSizeX)) m.dSizeX = 3.0;
  if (!IsValidFloat(m.dSizeY)) m.dSizeY = 3.0;
  if (!IsValidFloat(m.dKankaku)) m.dKankaku = 0.0;
}

}  // namespace

// Brings a size into 1e-10 to 1e10 without its sign: -2.5 gives 2.5, 0 gives 1e-10 and infinity
// gives 1e10. NaN is handed back as it is.
double JwwOutSize(double v) {
  if (std::isnan(v)) return v;
  v = std::fabs(v);
  if (v < 1e-10) return 1e-10;
  if (v > 1e10) return 1e10;
  return v;
}

namespace {

bool StartsWith(const std::u16string& s, const char16_t* p) {
  size_t n = std::char_traits<char16_t>::length(p);
  return s.size() >= n && s.compare(0, n, p) == 0;
}

// SXF line types 31..45 and SXF colours 101..116 in basic terms.
constexpr uint8_t kSxfStyleToBasic[15] = {1, 4, 3, 6, 8, 8, 2, 5, 7, 6, 6, 8, 8, 17, 17};
constexpr uint16_t kSxfColorToBasic[16] = {2, 8, 3, 6, 4, 5, 1, 2, 5, 8, 4, 3, 6, 5, 2, 2};

bool BasicOrSxfStyle(unsigned s) { return (s >= 1 && s <= 9) || (s >= 11 && s <= 19) || (s >= 31 && s <= 62); }
bool BasicOrSxfColor(unsigned c) { return (c >= 1 && c <= 9) || (c >= 101 && c <= 356); }

}  // namespace

// Class numbers start at 1, which is why entry 0 of the table is null; a number outside 1 to 8
// gives null as well.
const char* JwwClassName(int cls) { return cls >= 1 && cls <= 8 ? kClassNames[cls] : nullptr; }

// ---------------------------------------------------------------- reading

std::u16string JwwArcReader::DecodeAnsi(std::span<const uint8_t> b) {
  // Plain ASCII is by far the common case and decodes the same in CP932.
  const uint8_t* p = b.data();
  const size_t n = b.size();
  size_t k = 0;
  while (k < n && p[k] != 0 && p[k] < 0x80) ++k;
  // The scan stopped at the end or at a zero with nothing but ASCII before it, so each byte simply
  // widens to one unit.
  if (k == n || p[k] == 0) return std::u16string(p, p + k);
  // The bytes before k are known not to be zero, so the search for the terminator can start there;
  // decoding itself begins at the first byte again.
  auto nul = std::find(b.begin() + static_cast<std::ptrdiff_t>(k), b.end(), uint8_t{0});
  return AnsiBytesToStr(b.first(static_cast<size_t>(nul - b.begin())));
}

// The length comes in three forms: one byte up to 0xFE; 0xFF and a 16-bit count; or 0xFF, 0xFFFE
// and a fresh length in UTF-16 units. An ANSI text of 300 bytes starts FF 2C 01, and the UTF-16
// text "AB" is FF FE FF 02 41 00 42 00.
std::u16string JwwArcReader::ReadCString() {
  uint8_t b = in_.u8();
  if (b != 0xFF) return DecodeAnsi(in_.bytes(b));
  uint16_t w = in_.u16();
  if (w != 0xFFFE) return DecodeAnsi(in_.bytes(w));
  // Set and not cleared again here, so a single UTF-16 string marks the whole reading.
  mojiEncode_ = true;
  if (mojiOut_) *mojiOut_ = true;
  size_t len = in_.u8();
  if (len == 0xFF) len = in_.u16();
  auto raw = in_.bytes(len * 2);
  std::u16string s;
  s.reserve(len);
  for (size_t i = 0; i < len; ++i) {
    char16_t c = static_cast<char16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    // The full payload has already been taken from the stream, so stopping at a zero does not
    // disturb the next read.
    if (c == 0) break;
    s.push_back(c);
  }
  return s;
}

std::u16string JwwArcReader::ReadCStringClean() {
  std::u16string s = ReadCString();
  if (std::any_of(s.begin(), s.end(), [](char16_t c) { return c < 0x20; })) s = DeleteCtrlChars(s);
  return s;
}

// A 16-bit 0xFFFF is an escape for a 32-bit count behind it, so 65535 itself needs the long form.
uint32_t JwwArcReader::ReadCount() {
  uint16_t w = in_.u16();
  if (w != 0xFFFF) return w;
  return in_.u32();
}

// Fields of a fixed part, taken from the ByteReader in one bounds-checked
// piece: a file that ends inside the part fails before any field is set.
struct JwwArcReader::Fields {
  const uint8_t* p;
  const uint8_t* end;
  explicit Fields(std::span<const uint8_t> s) : p(s.data()), end(s.data() + s.size()) {}
  template <class T>
  T get() {
    // Checked in debug builds only: the caller must hand over a span that covers the fields it
    // goes on to take.
    assert(static_cast<size_t>(end - p) >= sizeof(T));
    T v = LoadLe<T>(p);
    p += sizeof(T);
    return v;
  }
  uint8_t u8() { return *p++; }
  uint16_t u16() { return get<uint16_t>(); }
  uint32_t u32() { return get<uint32_t>(); }
  double f64() {
    uint64_t v = get<uint64_t>();
    double d;
    std::memcpy(&d, &v, 8);
    return d;
  }
};

// Takes 13 bytes, or 15 from version 351 on, where the pen width was added; AttrBytes() has to
// give the same number.
TEntJwwAttr JwwArcReader::AttrFrom(Fields& f) const {
  TEntJwwAttr a{};
  a.lGroup = f.u32();
  a.nPenStyle = f.u8();
  a.nPenColor = f.u16();
  a.nPenWidth = ver_ >= 351 ? f.u16() : 0;
  a.nLayer = f.u16();
  a.nGLayer = f.u16();
  a.sFlg = f.u16();
  return a;
}

TEntJwwAttr JwwArcReader::ReadAttr() {
  Fields f(in_.bytes(AttrBytes()));
  return AttrFrom(f);
}

// Returns the entity kind of the next object. The tag 0xFFFF introduces a class by name, 0x7FFF is
// followed by a 32-bit index, and other tags carry the index above 0x8000, so 0x8003 means index
// 3. An unknown name or index throws.
int JwwArcReader::ReadEntityTag() {
  uint16_t tag = in_.u16();
  int64_t idx;
  if (tag == 0xFFFF) {
    in_.u16();  // schema
    uint16_t len = in_.u16();
    auto name = in_.bytes(len);
    for (int k = kJwwEntLine; k <= kJwwEntBlock; ++k) {
      const char* cn = kClassNames[k];
      if (std::strlen(cn) == len && std::memcmp(cn, name.data(), len) == 0) {
        // An introduced class uses up an index of its own, before the object it belongs to.
        classIdx_[static_cast<size_t>(k)] = running_++;
        return k;
      }
    }
    throw IoError();
  }
  if (tag == 0x7FFF) {
    idx = in_.u32() & 0x7FFFFFFFu;
  } else {
    idx = static_cast<int64_t>(tag) - 0x8000;
  }
  // Kinds not yet introduced hold index 0, so 0 must not be looked up; a tag below 0x8000 gives a
  // negative index and is refused as well.
  if (idx > 0) {
    for (int k = 1; k <= 7; ++k)
      if (classIdx_[static_cast<size_t>(k)] == idx) return k;
  }
  throw IoError();
}

// Passes over a tag without identifying its class. A class introduced here must still be counted,
// or the indices in later tags would point to the wrong classes.
void JwwArcReader::ReadAnyTag() {
  uint16_t tag = in_.u16();
  if (tag == 0xFFFF) {
    in_.u16();
    in_.skip(in_.u16());
    ++running_;
  } else if (tag == 0x7FFF) {
    in_.u32();
  }
}

void JwwArcReader::ReadLine(TEntJwwLine& e) {
  Fields f(in_.bytes(AttrBytes() + 32));
  e.att = AttrFrom(f);
  e.start_x = f.f64();
  e.start_y = f.f64();
  e.end_x = f.f64();
  e.end_y = f.f64();
}

void JwwArcReader::ReadEnko(TEntJwwEnko& e) {
  Fields f(in_.bytes(AttrBytes() + 7 * 8 + 4));
  e.att = AttrFrom(f);
  e.start_x = f.f64();
  e.start_y = f.f64();
  e.dHankei = f.f64();
  e.radKaishiKaku = f.f64();
  e.radEnkoKaku = f.f64();
  e.radKatamukiKaku = f.f64();
  e.dHenpeiRitsu = f.f64();
  e.bZenEnFlg = f.u32();
}

// The attribute is read first because its pen style decides the length: style 100 adds 20 bytes
// for code, angle and factor. For other styles plainDefaults picks the factor, 1 for a point of
// its own and 0 for one inside a dimension.
void JwwArcReader::ReadTenAll(TEntJwwTen& e, bool plainDefaults) {
  Fields f(in_.bytes(AttrBytes() + 8 + 8 + 4));
  e.att = AttrFrom(f);
  e.start_x = f.f64();
  e.start_y = f.f64();
  e.bKariten = f.u32();
  if (e.att.nPenStyle == 100) {
    Fields g(in_.bytes(4 + 8 + 8));
    e.nCode = g.u32();
    e.radKaitenKaku = g.f64();
    e.dBairitsu = g.f64();
  } else {
    e.nCode = 0;
    e.radKaitenKaku = 0;
    e.dBairitsu = plainDefaults ? 1.0 : 0.0;
  }
}

void JwwArcReader::ReadTen(TEntJwwTen& e) { ReadTenAll(e, true); }

// Attribute plus 68 bytes, with the strings left to ReadMojiStrings; SkipPayload and ReadSunpo
// rely on the same split.
void JwwArcReader::ReadMojiFixed(TEntJwwMoji& e) {
  Fields f(in_.bytes(AttrBytes() + 4 * 8 + 4 + 4 * 8));
  e.att = AttrFrom(f);
  e.start_x = f.f64();
  e.start_y = f.f64();
  e.end_x = f.f64();
  e.end_y = f.f64();
  e.nMojiShu = f.u32();
  e.dSizeX = f.f64();
  e.dSizeY = f.f64();
  e.dKankaku = f.f64();
  e.degKakudo = f.f64();
}

namespace {

// Moves r past one string of the archive, as ReadCString reads it.
void SkipCString(ByteReader& r) {
  // Has to follow the length forms of ReadCString exactly, or skipping and reading would end at
  // different positions.
  uint8_t b = r.u8();
  if (b != 0xFF) return r.skip(b);
  uint16_t w = r.u16();
  if (w != 0xFFFE) return r.skip(w);
  size_t len = r.u8();
  if (len == 0xFF) len = r.u16();
  r.skip(len * 2);
}

}  // namespace

std::u16string JwwArcReader::ReadFontName() {
  // A drawing's texts share a handful of font names: the same bytes as the
  // last one decode to the same string.
  const size_t start = in_.pos();
  // If the string cannot be skipped, the position goes back and the normal reader deals with it,
  // so a broken string fails there in the usual way.
  try {
    SkipCString(in_);
  } catch (const IoError&) {
    in_.seek(start);
    return ReadCStringClean();
  }
  std::span<const uint8_t> raw(in_.data() + start, in_.pos() - start);
  if (!fontRaw_.empty() && raw.size() == fontRaw_.size() && std::memcmp(raw.data(), fontRaw_.data(), raw.size()) == 0) {
    // FF FE FF opens a UTF-16 string. A repeated name does not pass through ReadCString, so the
    // encoding mark has to be set here too.
    if (raw.size() >= 3 && raw[0] == 0xFF && raw[1] == 0xFE && raw[2] == 0xFF) {
      mojiEncode_ = true;
      if (mojiOut_) *mojiOut_ = true;
    }
    return fontStr_;
  }
  in_.seek(start);
  std::u16string name = ReadCStringClean();
  // Remembered only after the decoding has succeeded, so the stored bytes and the stored string
  // belong together.
  fontRaw_.assign(raw.begin(), raw.end());
  fontStr_ = name;
  return name;
}

// The font name stands before the text in the stream. The size repair sits here so that plain
// texts and dimension texts both get it.
void JwwArcReader::ReadMojiStrings(TEntJwwMoji& e) {
  e.strFontName = ReadFontName();
  e.str = ReadCStringClean();
  FixMojiSize(e);
}

void JwwArcReader::ReadMoji(TEntJwwMoji& e) {
  ReadMojiFixed(e);
  ReadMojiStrings(e);
}

// A dimension is its own attribute, a full line and a full text, followed from version 420 on by a
// mode, two lines and four points. Older data gets empty ones that carry the dimension's
// attribute.
void JwwArcReader::ReadSunpo(TEntJwwSunpo& e) {
  e.att = ReadAttr();
  ReadLine(e.Sen);
  ReadMojiFixed(e.Moji);
  ReadMojiStrings(e.Moji);
  if (ver_ >= 420) {
    e.bSxfMode = in_.u16();
    ReadLine(e.Ho1);
    ReadLine(e.Ho2);
    for (TEntJwwTen* t : {&e.Te1, &e.Te2, &e.Kt1, &e.Kt2}) ReadTenAll(*t, false);
  } else {
    e.bSxfMode = 0;
    for (TEntJwwLine* l : {&e.Ho1, &e.Ho2}) {
      *l = TEntJwwLine{};
      l->att = e.att;
    }
    for (TEntJwwTen* t : {&e.Te1, &e.Te2, &e.Kt1, &e.Kt2}) {
      *t = TEntJwwTen{};
      t->att = e.att;
      // The style is cleared because a copied value of 100 would make PutTen write symbol fields
      // for these points.
      t->att.nPenStyle = 0;
    }
  }
}

void JwwArcReader::ReadSolid(TEntJwwSolid& e) {
  Fields f(in_.bytes(AttrBytes() + 8 * 8));
  e.att = AttrFrom(f);
  e.start_x = f.f64();
  e.start_y = f.f64();
  e.end_x = f.f64();
  e.end_y = f.f64();
  e.DPoint2_x = f.f64();
  e.DPoint2_y = f.f64();
  e.DPoint3_x = f.f64();
  e.DPoint3_y = f.f64();
  // The 32-bit colour exists in the stream only for pen colour 10, so it cannot be part of the
  // fixed read above.
  e.Color = e.att.nPenColor == 10 ? in_.u32() : 0;
}

void JwwArcReader::ReadBlock(TEntJwwBlock& e) {
  Fields f(in_.bytes(AttrBytes() + 5 * 8 + 4));
  e.att = AttrFrom(f);
  e.DPKijunTen_x = f.f64();
  e.DPKijunTen_y = f.f64();
  e.dBairitsuX = f.f64();
  e.dBairitsuY = f.f64();
  e.radKaitenKaku = f.f64();
  e.nNumber = f.u32();
}

namespace {

// Reads one payload into a new last element of v (the array grows
// geometrically and always holds exactly its count); a payload cut short
// drops the element again.
template <class T, class F>
int32_t ReadInto(std::vector<T>& v, int32_t& n, F&& read) {
  // Brings the array to exactly n elements first, so the new element lands at index n, which is
  // also the return value. On a failure n is left alone and the element is removed, so count and
  // array still agree.
  if (v.size() != static_cast<size_t>(n)) v.resize(static_cast<size_t>(n));
  ReserveOneMore(v);
  T& e = v.emplace_back();
  try {
    read(e);
  } catch (...) {
    v.pop_back();
    throw;
  }
  return n++;
}

}  // namespace

// Advances by the size that the matching Read method consumes: 7 * 8 + 4 = 60 bytes behind the
// attribute of an arc, for example. A field added to a Read method must be added here as well.
void JwwArcReader::SkipPayload(int kind) {
  const size_t a = AttrBytes();
  auto skipTen = [&] {
    // The symbol fields follow only for style 100 (the attribute's fifth byte).
    if (in_.bytes(a + 20)[4] == 100) in_.skip(20);
  };
  switch (kind) {
    case kJwwEntLine: in_.skip(a + 32); break;
    case kJwwEntEnko: in_.skip(a + 60); break;
    case kJwwEntTen: skipTen(); break;
    case kJwwEntMoji:
      in_.skip(a + 68);
      SkipCString(in_);
      SkipCString(in_);
      break;
    case kJwwEntSunpo:
      // The dimension's own attribute, then its line with attribute and 32 bytes, then its text
      // with attribute and 68 bytes.
      in_.skip(a + a + 32 + a + 68);
      SkipCString(in_);
      SkipCString(in_);
      if (ver_ >= 420) {
        in_.skip(2 + 2 * (a + 32));
        for (int k = 0; k < 4; ++k) skipTen();
      }
      break;
    case kJwwEntSolid: {
      auto f = in_.bytes(a + 64);
      // The pen colour sits in bytes 5 and 6 of the attribute, after the 4-byte group and the
      // 1-byte style.
      if ((f[5] | (f[6] << 8)) == 10) in_.skip(4);
      break;
    }
    default: in_.skip(a + 44); break;
  }
}

// Runs over the next n objects with a copy of the stream reader, so the real position does not
// move.
std::array<uint32_t, 8> JwwArcReader::CountKinds(uint32_t n) const {
  std::array<uint32_t, 8> counts{};
  ByteReader r = in_;
  JwwArcReader probe(r, ver_);
  // The list may refer to classes introduced before it, so the probe has to start with the same
  // running index and class table.
  probe.running_ = running_;
  probe.classIdx_ = classIdx_;
  try {
    for (uint32_t i = 0; i < n; ++i) {
      const int kind = probe.ReadEntityTag();
      probe.SkipPayload(kind);
      probe.NextObject();
      ++counts[static_cast<size_t>(kind)];
    }
  } catch (const IoError&) {
    // A list cut short: the counts so far are still a fair size.
  }
  return counts;
}

// Replaces the contents of the list. NoN is the count from the stream even when the budget ends
// the reading early; the slots not reached keep their default value.
void JwwArcReader::ReadEntityList(TJwwEntListRef s, int64_t* budget) {
  uint32_t n = ReadCount();
  // Checked against the smallest possible entity before anything is allocated for n.
  in_.needCount(n, kMinEntityBytes);
  s.LineN = s.EnkoN = s.TenN = s.MojiN = s.SunpoN = s.SolidN = s.BlockN = 0;
  s.Line.clear();
  s.Enko.clear();
  s.Ten.clear();
  s.Moji.clear();
  s.Sunpo.clear();
  s.Solid.clear();
  s.Block.clear();
  s.NoN = static_cast<int32_t>(n);
  if (s.No.capacity() < n) {
    // Frees the old block before reserving the new one, so the two are not held at the same time.
    std::vector<TEntJwwNo>().swap(s.No);
    ReserveLarge(s.No, n);
  }
  s.No.assign(n, TEntJwwNo{});
  // A long list is counted by kind first, so every array is allocated once at
  // its size instead of growing by copies.
  std::array<uint32_t, 8> counts{};
  // With a budget only part of the list may be read, so arrays sized for all of it would be a
  // waste.
  const bool counted = !budget && n >= 64;
  if (counted) {
    counts = CountKinds(n);
    ReserveLarge(s.Line, counts[kJwwEntLine]);
    ReserveLarge(s.Enko, counts[kJwwEntEnko]);
    ReserveLarge(s.Ten, counts[kJwwEntTen]);
    ReserveLarge(s.Moji, counts[kJwwEntMoji]);
    ReserveLarge(s.Sunpo, counts[kJwwEntSunpo]);
    ReserveLarge(s.Solid, counts[kJwwEntSolid]);
    ReserveLarge(s.Block, counts[kJwwEntBlock]);
  }
  size_t next = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (budget) {
      // The budget belongs to the caller and runs on through further lists. Stopping leaves the
      // stream inside this list, so the caller must not read on as if it had ended.
      if (*budget <= 0) break;
      --*budget;
    }
    int kind = ReadEntityTag();
    int32_t idx = 0;
    switch (kind) {
      case kJwwEntLine: idx = ReadInto(s.Line, s.LineN, [&](TEntJwwLine& e) { ReadLine(e); }); break;
      case kJwwEntEnko: idx = ReadInto(s.Enko, s.EnkoN, [&](TEntJwwEnko& e) { ReadEnko(e); }); break;
      case kJwwEntTen: idx = ReadInto(s.Ten, s.TenN, [&](TEntJwwTen& e) { ReadTen(e); }); break;
      case kJwwEntMoji: idx = ReadInto(s.Moji, s.MojiN, [&](TEntJwwMoji& e) { ReadMoji(e); }); break;
      case kJwwEntSunpo: idx = ReadInto(s.Sunpo, s.SunpoN, [&](TEntJwwSunpo& e) { ReadSunpo(e); }); break;
      case kJwwEntSolid: idx = ReadInto(s.Solid, s.SolidN, [&](TEntJwwSolid& e) { ReadSolid(e); }); break;
      default: idx = ReadInto(s.Block, s.BlockN, [&](TEntJwwBlock& e) { ReadBlock(e); }); break;
    }
    (s.No)[next].EntType = kind;
    (s.No)[next].EntNo = idx;
    ++next;
    NextObject();
    // Reports after each block of 4096 entities, the first time at i = 4095.
    if ((i & 4095) == 4095) in_.progress();
  }
  // The count must agree with the reading, or the arrays were sized wrong.
  assert(!counted || (counts[0] == 0 && counts[1] == static_cast<uint32_t>(s.LineN) &&
                      counts[2] == static_cast<uint32_t>(s.EnkoN) && counts[3] == static_cast<uint32_t>(s.TenN) &&
                      counts[4] == static_cast<uint32_t>(s.MojiN) && counts[5] == static_cast<uint32_t>(s.SunpoN) &&
                      counts[6] == static_cast<uint32_t>(s.SolidN) && counts[7] == static_cast<uint32_t>(s.BlockN)));
  Trim(s.Line, s.LineN);
  Trim(s.Enko, s.EnkoN);
  Trim(s.Ten, s.TenN);
  Trim(s.Moji, s.MojiN);
  Trim(s.Sunpo, s.SunpoN);
  Trim(s.Solid, s.SolidN);
  Trim(s.Block, s.BlockN);
}

// ---------------------------------------------------------------- writing

void JwwArcWriter::WriteCString(const std::u16string& s) {
  // The UTF-16 form writes all units, zeros included, with a length in units rather than bytes.
  if (utf16()) {
    size_t len = s.size();
    if (len > 0xFFFF) throw IoError("string too long");
    out_.u8(0xFF);
    out_.u16(0xFFFE);
    // 0xFF in the length byte is the escape, so 254 is the longest length that fits in it and 255
    // already needs the 16-bit form.
    if (len < 0xFF) {
      out_.u8(static_cast<uint8_t>(len));
    } else {
      out_.u8(0xFF);
      out_.u16(static_cast<uint16_t>(len));
    }
    scratch_.resize(len * 2);
    for (size_t i = 0; i < len; ++i) {
      scratch_[2 * i] = static_cast<uint8_t>(s[i]);
      scratch_[2 * i + 1] = static_cast<uint8_t>(s[i] >> 8);
    }
    out_.bytes(scratch_.data(), scratch_.size());
    return;
  }
  const bool ascii = std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x80; });
  // Short ASCII texts need no conversion. At most 254 characters and the length byte fit in the
  // 256-byte buffer, and the text ends at its first zero, as on the other path.
  if (ascii && s.size() < 0xFF) {
    uint8_t b[0x100];
    size_t len = 0;
    while (len < s.size() && s[len] != 0) {
      b[len + 1] = static_cast<uint8_t>(s[len]);
      ++len;
    }
    b[0] = static_cast<uint8_t>(len);
    out_.bytes(b, len + 1);
    return;
  }
  std::vector<uint8_t>& b = scratch_;
  if (ascii) {
    b.assign(s.begin(), s.end());
  } else {
    StrToAnsiBytes(s, b);
  }
  // The length is taken up to the first zero, where DecodeAnsi would stop too.
  auto nul = std::find(b.begin(), b.end(), uint8_t{0});
  size_t len = static_cast<size_t>(nul - b.begin());
  // 0xFFFE and up would read back as the UTF-16 mark or not at all.
  if (len > 65533) throw IoError("string too long");
  if (len < 0xFF) {
    out_.u8(static_cast<uint8_t>(len));
  } else {
    out_.u8(0xFF);
    out_.u16(static_cast<uint16_t>(len));
  }
  out_.bytes(b.data(), len);
}

// Counterpart of ReadCount: 65534 is the largest count in the short form, since 0xFFFF announces
// the long one.
void JwwArcWriter::WriteCount(int32_t n) {
  if (n < 0) throw IoError();
  if (n < 0xFFFF) {
    out_.u16(static_cast<uint16_t>(n));
  } else {
    out_.u16(0xFFFF);
    out_.u32(static_cast<uint32_t>(n));
  }
}

// Collects small fields so that they reach the output in one call. It holds 256 bytes, so whoever
// puts several parts together must flush before they exceed that; after a flush the buffer can be
// used again.
struct JwwArcWriter::Le {
  uint8_t b[256];
  size_t n = 0;
  template <class T>
  void put(T v) {
    assert(n + sizeof(T) <= sizeof(b));
    StoreLe(b + n, v);
    n += sizeof(T);
  }
  void u8(uint8_t v) { b[n++] = v; }
  void u16(uint16_t v) { put(v); }
  void u32(uint32_t v) { put(v); }
  void f64(double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    put(v);
  }
  void raw(const void* p, size_t len) {
    assert(n + len <= sizeof(b));
    std::memcpy(b + n, p, len);
    n += len;
  }
  void flush(ByteWriter& w) {
    w.bytes(b, n);
    n = 0;
  }
};

void JwwArcWriter::PutClassTag(Le& b, int32_t idx) const {
  if (idx < 0) throw IoError();
  // Index 5 becomes 0x8005. Index 0x7FFF would become 0xFFFF, the mark of a new class, so it
  // already takes the long form.
  if (idx <= 0x7FFE) {
    b.u16(static_cast<uint16_t>(0x8000 + idx));
  } else {
    b.u16(0x7FFF);
    b.u32(0x80000000u + static_cast<uint32_t>(idx));
  }
}

void JwwArcWriter::WriteClassTag(int32_t idx) {
  Le b;
  PutClassTag(b, idx);
  b.flush(out_);
}

// Index 0 means that the class has not been written yet: its first object carries the name and the
// version, and later ones carry just the index. The new class takes its index in the same step as
// in ReadEntityTag, which keeps reader and writer in agreement.
void JwwArcWriter::PutClassPart(Le& b, int cls) {
  auto& ci = classIdx_[static_cast<size_t>(cls)];
  if (ci == 0) {
    const char* name = kClassNames[cls];
    size_t len = std::strlen(name);
    b.u16(0xFFFF);
    b.u16(static_cast<uint16_t>(ver_ & 0xFFFF));
    b.u16(static_cast<uint16_t>(len));
    b.raw(name, len);
    ci = running_++;
  } else {
    if (ci > INT32_MAX) throw IoError();
    PutClassTag(b, static_cast<int32_t>(ci));
  }
}

void JwwArcWriter::WriteClassPart(int cls) {
  Le b;
  PutClassPart(b, cls);
  b.flush(out_);
}

// Works on a copy, so the model keeps its values. Below version 420 SXF styles and colours are
// first turned into basic ones: in version 351 a line with style 33 takes table entry 2 and gets
// style 3, and colour 105 takes entry 4 and gets colour 4. Values still out of range are then
// replaced according to the kind.
void JwwArcWriter::PutAttr(Le& out, const TEntJwwAttr& src, int kind) const {
  TEntJwwAttr a = src;
  const auto defStyle = static_cast<uint8_t>(gJwwDefPenStyle);
  const auto defColor = static_cast<uint16_t>(gJwwDefPenColor);
  if (ver_ < 420) {
    if (kind == kJwwEntLine || kind == kJwwEntEnko) {
      if (a.nPenStyle >= 31 && a.nPenStyle <= 45) a.nPenStyle = kSxfStyleToBasic[a.nPenStyle - 31];
      else if (a.nPenStyle >= 46 && a.nPenStyle <= 62) a.nPenStyle = defStyle;
    }
    if (kind >= kJwwEntLine && kind <= kJwwEntSolid) {
      if (a.nPenColor >= 101 && a.nPenColor <= 116) a.nPenColor = kSxfColorToBasic[a.nPenColor - 101];
      else if (a.nPenColor >= 117 && a.nPenColor <= 356) a.nPenColor = defColor;
    }
  }
  switch (kind) {
    case kJwwEntLine:
    case kJwwEntEnko:
      if (!BasicOrSxfStyle(a.nPenStyle)) a.nPenStyle = defStyle;
      break;
    case kJwwEntTen:
      // 100 must survive here, because PutTen adds the symbol fields for it and the reader looks
      // for them by the written style.
      if (a.nPenStyle != 1 && a.nPenStyle != 100) a.nPenStyle = 1;
      break;
    case kJwwEntMoji:
      if (a.nPenStyle < 1 || a.nPenStyle > 9) a.nPenStyle = 1;
      break;
    default: break;
  }
  if (kind >= kJwwEntLine && kind <= kJwwEntSunpo) {
    if (!BasicOrSxfColor(a.nPenColor)) a.nPenColor = defColor;
  } else if (kind == kJwwEntSolid) {
    // Colour 10 is allowed for solids alone, where it announces the 32-bit colour that follows.
    if (!BasicOrSxfColor(a.nPenColor) && a.nPenColor != 10) a.nPenColor = defColor;
  }
  // Layer and group numbers run from 0 to 15; anything above goes to 0.
  if (a.nLayer > 15) a.nLayer = 0;
  if (a.nGLayer > 15) a.nGLayer = 0;
  if (a.nPenWidth > 30000) a.nPenWidth = 0;
  out.u32(a.lGroup);
  out.u8(a.nPenStyle);
  out.u16(a.nPenColor);
  // Left out below version 351, just as AttrFrom expects, which makes the attribute two bytes
  // shorter.
  if (ver_ >= 351) out.u16(a.nPenWidth);
  out.u16(a.nLayer);
  out.u16(a.nGLayer);
  out.u16(a.sFlg);
}

void JwwArcWriter::WriteAttr(const TEntJwwAttr& a, int kind) {
  Le b;
  PutAttr(b, a, kind);
  b.flush(out_);
}

void JwwArcWriter::PutLineBody(Le& b, const TEntJwwLine& e) const {
  b.f64(e.start_x);
  b.f64(e.start_y);
  b.f64(e.end_x);
  b.f64(e.end_y);
}

void JwwArcWriter::PutLine(Le& b, const TEntJwwLine& e, int kind) const {
  PutAttr(b, e.att, kind);
  PutLineBody(b, e);
}

void JwwArcWriter::WriteLine(const TEntJwwLine& e, int kind) {
  Le b;
  PutLine(b, e, kind);
  b.flush(out_);
}

void JwwArcWriter::PutEnko(Le& b, const TEntJwwEnko& e) const {
  PutAttr(b, e.att, kJwwEntEnko);
  b.f64(e.start_x);
  b.f64(e.start_y);
  b.f64(e.dHankei);
  b.f64(e.radKaishiKaku);
  b.f64(e.radEnkoKaku);
  b.f64(e.radKatamukiKaku);
  b.f64(e.dHenpeiRitsu);
  b.u32(e.bZenEnFlg);
}

void JwwArcWriter::WriteEnko(const TEntJwwEnko& e) {
  Le b;
  PutEnko(b, e);
  b.flush(out_);
}

// With forceKariten the stored bKariten is ignored and 1 is written; WriteEntity uses this for Kt1
// and Kt2 when they become points of their own.
void JwwArcWriter::PutTen(Le& b, const TEntJwwTen& e, bool forceKariten) const {
  PutAttr(b, e.att, kJwwEntTen);
  b.f64(e.start_x);
  b.f64(e.start_y);
  b.u32(forceKariten ? 1u : e.bKariten);
  if (e.att.nPenStyle == 100) {
    b.u32(e.nCode);
    b.f64(e.radKaitenKaku);
    b.f64(e.dBairitsu);
  }
}

void JwwArcWriter::WriteTen(const TEntJwwTen& e, bool forceKariten) {
  Le b;
  PutTen(b, e, forceKariten);
  b.flush(out_);
}

void JwwArcWriter::PutMojiFixed(Le& b, const TEntJwwMoji& e) const {
  PutAttr(b, e.att, kJwwEntMoji);
  b.f64(e.start_x);
  b.f64(e.start_y);
  b.f64(e.end_x);
  b.f64(e.end_y);
  b.u32(e.nMojiShu);
  // A zero or negative size does not reach the output: JwwOutSize makes it positive and keeps it
  // in range.
  b.f64(JwwOutSize(e.dSizeX));
  b.f64(JwwOutSize(e.dSizeY));
  b.f64(e.dKankaku);
  b.f64(e.degKakudo);
}

namespace {

// True when DeleteCtrlCodes would give s back unchanged.
bool NoCtrlCodes(const std::u16string& s) {
  for (char16_t c : s)
    if (c < 0x20 || c == u'^' || c == u'\\') return false;
  return true;
}

}  // namespace

// The result refers either to s or to the shared text_, which the next call of Cleaned or OutText
// may overwrite, so it has to be used at once.
const std::u16string& JwwArcWriter::Cleaned(const std::u16string& s) {
  if (NoCtrlCodes(s)) return s;
  text_ = DeleteCtrlCodes(s);
  return text_;
}

const std::u16string& JwwArcWriter::OutText(const std::u16string& s) {
  // The image-path options only touch texts starting with '^'.
  if ((opt_ & kJwwOutMojiSubst) == 0 && NoCtrlCodes(s)) return s;
  text_ = JwwOutText(s, opt_);
  return text_;
}

void JwwArcWriter::WriteFontName(const std::u16string& s) {
  // A drawing's texts share a handful of font names: the same name as the
  // last one is written as the same bytes.
  if (fontValid_ && s == font_) {
    out_.bytes(fontBytes_.data(), fontBytes_.size());
    return;
  }
  const size_t start = out_.size();
  WriteCString(Cleaned(s));
  const auto& b = out_.buffer();
  // Copied from the output itself, so the stored bytes have the right length form and encoding.
  // The key is the uncleaned name, which saves the cleaning on a repeat.
  fontBytes_.assign(b.begin() + static_cast<std::ptrdiff_t>(start), b.end());
  font_ = s;
  fontValid_ = true;
}

void JwwArcWriter::WriteMojiStrings(const TEntJwwMoji& e) {
  WriteFontName(e.strFontName);
  WriteCString(OutText(e.str));
}

void JwwArcWriter::WriteMoji(const TEntJwwMoji& e) {
  Le b;
  PutMojiFixed(b, e);
  b.flush(out_);
  WriteMojiStrings(e);
}

// The dimension text goes through Cleaned and not OutText, so the output options do not apply to
// it.
void JwwArcWriter::WriteSunpo(const TEntJwwSunpo& e) {
  Le b;
  PutAttr(b, e.att, kJwwEntSunpo);
  PutLine(b, e.Sen, kJwwEntLine);
  PutMojiFixed(b, e.Moji);
  b.flush(out_);
  WriteFontName(e.Moji.strFontName);
  WriteCString(Cleaned(e.Moji.str));
  if (ver_ >= 420) {
    b.u16(e.bSxfMode);
    PutLine(b, e.Ho1, kJwwEntLine);
    PutLine(b, e.Ho2, kJwwEntLine);
    // The mode and two lines take up to 2 + 2 * 47 = 96 bytes and the four points up to 4 * 55 =
    // 220. Together they would overflow the 256 bytes of Le, so the buffer is emptied in between.
    b.flush(out_);
    for (const TEntJwwTen* t : {&e.Te1, &e.Te2, &e.Kt1, &e.Kt2}) PutTen(b, *t, false);
    b.flush(out_);
  }
}

void JwwArcWriter::PutSolid(Le& b, const TEntJwwSolid& e) const {
  PutAttr(b, e.att, kJwwEntSolid);
  b.f64(e.start_x);
  b.f64(e.start_y);
  b.f64(e.end_x);
  b.f64(e.end_y);
  b.f64(e.DPoint2_x);
  b.f64(e.DPoint2_y);
  b.f64(e.DPoint3_x);
  b.f64(e.DPoint3_y);
  if (e.att.nPenColor == 10) b.u32(e.Color);
}

void JwwArcWriter::WriteSolid(const TEntJwwSolid& e) {
  Le b;
  PutSolid(b, e);
  b.flush(out_);
}

// The number comes from the caller and not from e, because definitions are renumbered for the
// output.
void JwwArcWriter::PutBlock(Le& b, const TEntJwwBlock& e, uint32_t blockNo) const {
  PutAttr(b, e.att, kJwwEntBlock);
  b.f64(e.DPKijunTen_x);
  b.f64(e.DPKijunTen_y);
  b.f64(e.dBairitsuX);
  b.f64(e.dBairitsuY);
  b.f64(e.radKaitenKaku);
  b.u32(blockNo);
}

void JwwArcWriter::WriteBlock(const TEntJwwBlock& e, uint32_t blockNo) {
  Le b;
  PutBlock(b, e, blockNo);
  b.flush(out_);
}

// Gives the number of objects that writing the list produces, not the number of slots: invalid
// slots are left out, and an expanded dimension adds two lines and four points. It has to match
// WriteEntity, or a reader would stop too early or run on.
int64_t JwwArcWriter::CountEntityList(const TJwwEntListRef& s) const {
  int64_t n = 0;
  const size_t slots = UsedCount(s.No.size(), s.NoN);
  for (size_t i = 0; i < slots; ++i) {
    const TEntJwwNo& sl = (s.No)[i];
    if (!JwwSlotValid(s, sl)) continue;
    ++n;
    if (sl.EntType == kJwwEntSunpo && ExpandsSunpo((s.Sunpo)[static_cast<size_t>(sl.EntNo)])) n += 6;
  }
  return n;
}

void JwwArcWriter::WriteEntity(const TJwwEntListRef& s, int kind, int32_t idx, uint32_t blockNo) {
  const size_t i = static_cast<size_t>(idx);
  // The class part and the fixed payload go out in one piece.
  Le b;
  PutClassPart(b, kind);
  switch (kind) {
    case kJwwEntLine: PutLine(b, s.Line[i], kJwwEntLine); break;
    case kJwwEntEnko: PutEnko(b, s.Enko[i]); break;
    case kJwwEntTen: PutTen(b, s.Ten[i], false); break;
    case kJwwEntMoji: PutMojiFixed(b, s.Moji[i]); break;
    case kJwwEntSunpo: break;
    case kJwwEntSolid: PutSolid(b, s.Solid[i]); break;
    default: PutBlock(b, s.Block[i], blockNo); break;
  }
  // The strings go straight to the output, so the buffered part must be out before them.
  // WriteSunpo has a buffer of its own and likewise needs the class part written first.
  b.flush(out_);
  if (kind == kJwwEntMoji) WriteMojiStrings(s.Moji[i]);
  if (kind == kJwwEntSunpo) WriteSunpo(s.Sunpo[i]);
  NextObject();
  if (kind == kJwwEntSunpo && ExpandsSunpo((s.Sunpo)[i])) {
    // An older version has no SXF part: its lines and points become objects
    // of their own so nothing of the drawing is lost.
    const TEntJwwSunpo& d = (s.Sunpo)[i];
    for (const TEntJwwLine* l : {&d.Ho1, &d.Ho2}) {
      PutClassPart(b, kJwwEntLine);
      PutLine(b, *l, kJwwEntLine);
      b.flush(out_);
      NextObject();
    }
    const TEntJwwTen* pts[4] = {&d.Te1, &d.Te2, &d.Kt1, &d.Kt2};
    for (int k = 0; k < 4; ++k) {
      PutClassPart(b, kJwwEntTen);
      // The last two of the four points, Kt1 and Kt2, are forced to bKariten 1.
      PutTen(b, *pts[k], k >= 2);
      b.flush(out_);
      NextObject();
    }
  }
}

// Cleans first and then applies the options in a fixed order. With kJwwOutTempPrefix,
// "^@BM%temp%a.bmp,10" loses its first 10 characters and gets "^@BM" back, giving "^@BMa.bmp,10";
// the name-only option then sees the path without that prefix.
std::u16string JwwOutText(const std::u16string& s, int32_t opt) {
  std::u16string t = DeleteCtrlCodes(s);
  if ((opt & kJwwOutTempPrefix) && StartsWith(t, u"^@BM%temp%")) t = u"^@BM" + t.substr(10);
  if ((opt & kJwwOutImageNameOnly) && StartsWith(t, u"^@BM")) {
    size_t p = t.find(u',');
    // p counts from the start of t, so the path between "^@BM" and the comma has p - 4 characters;
    // the comma and the values behind it are kept.
    if (p != std::u16string::npos) t = u"^@BM" + ExtractName(t.substr(4, p - 4)) + t.substr(p);
  }
  if (opt & kJwwOutMojiSubst) MojiStrReplace(t);
  return t;
}

}  // namespace qm

namespace qm {

namespace {
// A definition in the file: class tag, 25 or 27 fixed bytes, a name and a count.
constexpr size_t kMinBlockDefBytes = 2 + 25 + 1 + 2;

size_t DefCount(const TJwwEntStore& st) {
  return UsedCount(st.EntBlockDef.size(), st.EntBlockDefN);
}
}  // namespace

// Fills the definitions in stream order. A count of 0 returns with n2 and the store untouched, so
// the caller has to clear them first.
void JwwReadBlockDefList(JwwArcReader& ar, TJwwEntStore& st, int32_t& n2, int64_t* budget) {
  ByteReader& in = ar.in();
  uint32_t n = ar.ReadCount();
  if (n == 0) return;
  in.needCount(n, kMinBlockDefBytes);
  n2 = static_cast<int32_t>(n);
  st.EntBlockDefN = static_cast<int32_t>(n);
  st.EntBlockDef.assign(n, TEntJwwBlockDef{});
  for (uint32_t i = 0; i < n; ++i) {
    if (budget && *budget <= 0) break;
    TEntJwwBlockDef& d = st.EntBlockDef[i];
    ar.ReadAnyTag();
    d.att = ar.ReadAttr();
    d.nNumber = in.u32();
    d.bRefferd = in.u32();
    d.dtime = in.u32();
    // With the top bit set, 8 more bytes follow and are skipped; the value is then replaced by the
    // position counted from 1, so the first definition gets 1.
    if (d.dtime >= 0x80000000u) {
      in.skip(8);
      d.dtime = i + 1;
    }
    d.strName = ar.ReadCStringClean();
    // The definition counts as an object before its contents do, so this must come before the
    // nested list, whose classes take the indices after it.
    ar.NextObject();
    ar.ReadEntityList(d.List(), budget);
  }
}

// Only the first definition with the number n decides: if it is not marked as used, the answer is
// kJwwNoBlockDef even when a later one shares the number.
uint32_t JwwChangeBlockNo(const TJwwEntStore& st, uint32_t n) {
  const size_t defs = DefCount(st);
  for (size_t j = 0; j < defs; ++j) {
    const TEntJwwBlockDef& d = st.EntBlockDef[j];
    if (d.nNumber != n) continue;
    return d.ref_flag && d.ref_no >= 0 ? static_cast<uint32_t>(d.ref_no) : kJwwNoBlockDef;
  }
  return kJwwNoBlockDef;
}

// Numbers the marked definitions from 0 in array order. With 5 marked, 7 unmarked and 9 marked, 5
// becomes 0, 9 becomes 1, 7 maps to kJwwNoBlockDef, and two are counted as written.
JwwBlockNumbering::JwwBlockNumbering(const TJwwEntStore& st) {
  const size_t defs = DefCount(st);
  for (size_t j = 0; j < defs; ++j) {
    const TEntJwwBlockDef& d = st.EntBlockDef[j];
    // Unmarked definitions are entered too, so that they hold their number against a later
    // duplicate.
    auto [it, fresh] = newNo_.try_emplace(d.nNumber, kJwwNoBlockDef);
    if (d.ref_flag) {
      // Only the first definition of a number can be placed; a later
      // duplicate marked by mistake is still written, under a number that
      // no insert names.
      if (fresh) it->second = written_;
      ++written_;
    }
  }
}

uint32_t JwwBlockNumbering::operator()(uint32_t no) const {
  auto it = newNo_.find(no);
  return it == newNo_.end() ? kJwwNoBlockDef : it->second;
}

// Visits the definitions in the same order and with the same test as JwwBlockNumbering, so the
// marks must not change between the two.
void JwwWriteBlockDefList(JwwArcWriter& ar, TJwwEntStore& st, const JwwBlockNumbering& numbering) {
  const size_t defs = DefCount(st);
  if (numbering.written() > static_cast<uint32_t>(INT32_MAX)) throw IoError();
  ar.WriteCount(static_cast<int32_t>(numbering.written()));
  uint32_t pos = 0;
  for (size_t j = 0; j < defs; ++j) {
    TEntJwwBlockDef& d = st.EntBlockDef[j];
    if (!d.ref_flag) continue;
    ar.WriteClassPart(kJwwClassList);
    ar.WriteAttr(d.att, 8);
    // This running position equals the number that the constructor gave the definition, which is
    // how the inserts find it.
    ar.out().u32(pos++);
    ar.out().u32(d.bRefferd);
    ar.out().u32(d.dtime);
    ar.WriteCString(DeleteCtrlCodes(d.strName));
    ar.WriteEntityList(d.List(), numbering, true);
  }
}

}  // namespace qm

// Accepts six option bits, 0 to 63; any other value, such as 64 or -1, switches all options off.
void TJwwEntStore::SetFileOutOption(int32_t n) { FileOutOpt = n >= 0 && n <= 63 ? n : 0; }

uint32_t TJwwEntStore::ChangeBlockNo(uint32_t n) const { return qm::JwwChangeBlockNo(*this, n); }
