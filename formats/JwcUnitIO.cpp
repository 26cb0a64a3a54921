/*
 * Turns header text, entity records and text strings into bytes and back, and adds the extent and
 * record-building helpers that work on the same record types. On reading, a block is decoded with
 * its NULs, split at commas and parsed value by value; on writing, TextBlock collects the values
 * and Emit lays them out as one block. Coordinates are multiplied by the unit when read and
 * divided by it when written, and values the format cannot hold raise IoError. The extent
 * functions share one bounding box in the qm globals, which has to be seeded before points are
 * added.
 */
#include "formats/JwcUnitIO.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <numbers>

#include "core/FileIO.h"
#include "core/Func_2.h"
#include "core/JwwUnit.h"
#include "core/UnitVal.h"

namespace jwcio {

// A paper 1036 wide drawn across a drawWidth of 518 gives 2 per file unit. drawWidth must not be
// 0: the quotient would not be finite, and StoreCoord and ReadCoord would then refuse coordinates.
float JwcDataUnit(int32_t psize, int32_t drawWidth) {
  const bool own = (psize >= 0 && psize <= 4) || (psize >= 8 && psize <= 14);
  if (!own) return static_cast<float>(static_cast<double>(drawWidth) / drawWidth);
  double px = 0, py = 0;
  JwwPaperSize(psize, px, py);
  return static_cast<float>(px / drawWidth);
}

bool ReadWholeFile(const std::u16string& path, std::vector<uint8_t>& out) {
  return qm::ReadFileBytes(qm::ToNative(path), out);
}

// Loads just the head of the file; one that cannot be read counts as not matching.
bool FileHasSignature(const std::u16string& path, const std::u16string& sig) {
  std::vector<uint8_t> head;
  uint64_t size = 0;
  return qm::ReadHeadOf(qm::ToNative(path), qm::kDrawingHeadBytes, head, size) && HeadHasSignature(head, sig);
}

// Compares exactly 20 bytes, so ids that differ further on still match. A shorter head is compared
// as it is and fails, and a decoding error counts as no match.
bool HeadHasSignature(std::span<const uint8_t> head, const std::u16string& sig) {
  try {
    return qm::AnsiBytesToStr(head.first(std::min<size_t>(head.size(), 20))) == sig;
  } catch (...) {
    return false;
  }
}

bool WriteWhole(const std::u16string& path, const std::vector<uint8_t>& bytes) {
  return qm::WriteFileAtomic(qm::ToNative(path), bytes, qm::Replace::Yes);
}

std::span<const uint8_t> ReadBlock(qm::ByteReader& r) { return r.bytes(kBlockSize); }

// The fields lie at bytes 0, 40 and 72; the bytes from 104 on are ignored.
void ReadBlock0(std::span<const uint8_t> blk, std::u16string& id, std::u16string& c1,
                std::u16string& c2) {
  id = qm::AnsiBytesToStr(blk.subspan(0, 40));
  c1 = qm::AnsiBytesToStr(blk.subspan(40, 32));
  c2 = qm::AnsiBytesToStr(blk.subspan(72, 32));
}

void WriteBlock0(qm::ByteWriter& w, const std::u16string& id, const std::u16string& c1,
                 const std::u16string& c2) {
  uint8_t blk[kBlockSize];
  qm::StrToAnsiFixedZ(id, 40, std::span<uint8_t>(blk, 40));
  qm::StrToAnsiFixedZ(c1, 32, std::span<uint8_t>(blk + 40, 32));
  qm::StrToAnsiFixedZ(c2, 32, std::span<uint8_t>(blk + 72, 32));
  // The three fields end at byte 104. Spaces fill the rest up to the closing line feed, so no
  // uninitialised stack bytes reach the file.
  for (size_t i = 104; i < 199; ++i) blk[i] = 0x20;
  blk[199] = 0x0A;
  w.bytes(blk, kBlockSize);
}

std::u16string DecodeBlockText(std::span<const uint8_t> blk) {
  // A NUL byte is never part of a double-byte character, so the runs between
  // NULs decode on their own.
  std::u16string out;
  size_t start = 0;
  // Runs one step past the last byte so that the final run is flushed too. The bytes A, 0, B give
  // "A", a NUL and "B"; CutAtNul needs that NUL to find the end of the list.
  for (size_t i = 0; i <= blk.size(); ++i) {
    if (i == blk.size() || blk[i] == 0) {
      out += qm::AnsiBytesToStr(blk.subspan(start, i - start));
      if (i < blk.size()) out.push_back(u'\0');
      start = i + 1;
    }
  }
  return out;
}

// Values beyond n are dropped and missing ones stay "0". With n = 4, "1,,3" gives "1", an empty
// string, "3" and "0".
void SplitPara(std::vector<std::u16string>& para, std::u16string text, int32_t n) {
  para.assign(static_cast<size_t>(n < 0 ? 0 : n), u"0");
  int32_t i = 0;
  while (i < n) {
    const size_t c = text.find(u',');
    if (c != std::u16string::npos) {
      para[i] = text.substr(0, c);
      text = text.substr(c + 1);
      // After a trailing comma the next entry keeps its "0" instead of becoming empty.
      if (text.empty()) break;
    } else {
      para[i] = text;
      break;
    }
    ++i;
  }
}

namespace {

// The last value of a block still carries the NUL, the padding and the line feed behind it.
// Cutting at the NUL leaves the digits alone for the parsers.
std::u16string CutAtNul(const std::u16string& v) {
  const size_t z = v.find(u'\0');
  return z == std::u16string::npos ? v : v.substr(0, z);
}

// One character that is not a hex digit makes the whole result 0, not just the digits before it:
// "03E8" gives 1000, "03G8" gives 0. Callers pass at most four characters, so the sum cannot
// overflow.
int32_t Hex4(const std::u16string& v) {
  if (v.empty()) return 0;
  int32_t n = 0;
  for (char16_t c : v) {
    int d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else return 0;
    n = n * 16 + d;
  }
  return n;
}

// Yields one byte per UTF-16 unit, so the string length Emit checks is also the length in the
// block.
std::string Ascii(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (char16_t c : s) out.push_back(static_cast<char>(c < 0x80 ? c : '?'));
  return out;
}

// Shortest text that reads back as the same single, in the general style of
// the long form ("1E20", "1.5E-7").
std::string ShortReal(float f) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  std::string s(buf, res.ptr);
  const size_t e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mant = s.substr(0, e);
  std::string ex = s.substr(e + 1);
  bool neg = false;
  size_t k = 0;
  // Strips the plus sign and leading zeros but keeps at least one digit: "1e+20" becomes "1E20"
  // and "1.5e-07" becomes "1.5E-7".
  if (k < ex.size() && (ex[k] == '+' || ex[k] == '-')) neg = ex[k++] == '-';
  while (k + 1 < ex.size() && ex[k] == '0') ++k;
  return mant + "E" + (neg ? "-" : "") + ex.substr(k);
}

}  // namespace

int32_t ParaInt(const std::u16string& v) { return qm::StrToInt0(CutAtNul(v)); }

float ParaReal(const std::u16string& v) {
  const float f = static_cast<float>(qm::StrToFloat0(CutAtNul(v)));
  return std::isfinite(f) ? f : 0.0f;  // beyond a single's range: a failed parse, as an overflow is
}

// Character 4 is skipped without being compared to a colon. "003E:0008" gives 62 * 16 + 8 = 1000,
// and a text of five characters or fewer has offset 0.
int32_t ParaAddr(const std::u16string& v0) {
  const std::u16string v = CutAtNul(v0);
  const std::u16string seg = v.substr(0, std::min<size_t>(4, v.size()));
  const std::u16string off = v.size() > 5 ? v.substr(5, 4) : std::u16string();
  return Hex4(seg) * 16 + Hex4(off);
}

void TextBlock::Int(int64_t v) { items_.push_back({false, 0, std::to_string(v)}); }

// Keeps both the long text and the number, because Emit may have to write the number again in its
// short form. A non-finite value is refused since ParaReal would read it as 0.
void TextBlock::Real(float v) {
  if (!std::isfinite(v)) throw qm::IoError();
  items_.push_back({true, v, Ascii(qm::DblToStr(static_cast<double>(v)))});
}

void TextBlock::Addr(int32_t segment, int32_t offset) {
  // The reader takes exactly four digits on each side.
  if (segment < 0 || segment > 0xFFFF || offset < 0 || offset > 0xFFFF) throw qm::IoError();
  // The range check above turns the minimum width of %04X into an exact one: 62 and 8 give
  // "003E:0008".
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X:%04X", static_cast<unsigned>(segment),
                static_cast<unsigned>(offset));
  items_.push_back({false, 0, buf});
}

void TextBlock::Emit(qm::ByteWriter& w) const {
  auto join = [this](bool shortReals) {
    std::string s;
    for (size_t i = 0; i < items_.size(); ++i) {
      if (i) s.push_back(',');
      s += (shortReals && items_[i].real) ? ShortReal(items_[i].f) : items_[i].text;
    }
    return s;
  };
  // The NUL after the list must fit in the 199 bytes, or the last value
  // would run into the line feed and read as 0.
  std::string s = join(false);
  // 198 characters is the most that fits: the NUL then takes byte 198 and the line feed byte 199.
  // The shorter form replaces all reals at once, and a list that is still too long is refused
  // rather than cut.
  if (s.size() > kBlockSize - 2) s = join(true);
  if (s.size() > kBlockSize - 2) throw qm::IoError();
  uint8_t blk[kBlockSize];
  for (size_t i = 0; i < kBlockSize - 1; ++i) blk[i] = 0x20;
  for (size_t i = 0; i < s.size(); ++i) blk[i] = static_cast<uint8_t>(s[i]);
  blk[s.size()] = 0;
  blk[kBlockSize - 1] = 0x0A;
  w.bytes(blk, kBlockSize);
}

// Divides in double and checks after rounding to a single, so a quotient too large for a single is
// caught as an infinity. A zero unit fails the same way.
float StoreCoord(float v, float unit) {
  const float r = static_cast<float>(static_cast<double>(v) / static_cast<double>(unit));
  if (!std::isfinite(r)) throw qm::IoError();
  return r;
}

float ReadCoord(qm::ByteReader& r, float unit) {
  const float v = r.f32() * unit;
  StoreCoord(v, unit);  // throws for a NaN, an infinity, or a value scaled out of range
  return v;
}

namespace {

// Stores the ratio in ten-thousandths: 0.5 becomes 5000 and the largest ratio is 6.5535. The
// negated test also refuses NaN.
uint16_t StoreFlatness(float h) {
  const double v = std::nearbyint(static_cast<double>(h) * 10000.0);
  if (!(v >= 0.0 && v <= 65535.0)) throw qm::IoError();
  return static_cast<uint16_t>(v);
}

// Stores degrees with 16 fraction bits, so 90 becomes 5898240. Angles from -32768 to 32768 fit;
// others, and NaN, are refused.
int32_t StoreAngle(float a) {
  double v = std::nearbyint(static_cast<double>(a) * 65536.0);
  // The largest stored word reads back as 32768 once rounded to a single.
  if (v == 2147483648.0) v = 2147483647.0;
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) throw qm::IoError();
  return static_cast<int32_t>(v);
}

}  // namespace

// Reads the 22 bytes counted by kLineRecord, four singles and six bytes. The order must stay the
// same as in WriteLine.
void ReadLine(qm::ByteReader& r, TEntJwcLine& e, float unit) {
  e.x1 = ReadCoord(r, unit);
  e.y1 = ReadCoord(r, unit);
  e.x2 = ReadCoord(r, unit);
  e.y2 = ReadCoord(r, unit);
  e.typ = r.u8();
  e.col = r.u8();
  e.lay = r.u8();
  e.flg1 = r.u8();
  e.flg2 = r.u8();
  e.flg3 = r.u8();
}

// Reads 32 bytes: three singles, a word, three 32-bit angles and six bytes. The unit applies to
// the centre and radius but not to the ratio or the angles.
void ReadArc(qm::ByteReader& r, TEntJwcArc2& e, float unit) {
  e.x = ReadCoord(r, unit);
  e.y = ReadCoord(r, unit);
  e.r = ReadCoord(r, unit);
  e.h = static_cast<float>(r.u16() / 10000.0);
  e.st = static_cast<float>(r.i32() / 65536.0);
  e.et = static_cast<float>(r.i32() / 65536.0);
  e.tt = static_cast<float>(r.i32() / 65536.0);
  e.typ = r.u8();
  e.col = r.u8();
  e.lay = r.u8();
  e.flg1 = r.u8();
  e.flg2 = r.u8();
  e.flg3 = r.u8();
}

// Reads 12 bytes. The layer comes before the colour here, the other way round from lines and arcs.
void ReadTen(qm::ByteReader& r, TEntJwcTen& e, float unit) {
  e.x = ReadCoord(r, unit);
  e.y = ReadCoord(r, unit);
  e.lay = r.u8();
  e.col = r.u8();
  e.flg1 = r.u8();
  e.flg2 = r.u8();
}

// Colour and type go through the check as copies, so the record, which is const, keeps its own
// values.
void WriteLine(qm::ByteWriter& w, const TEntJwcLine& e, float unit) {
  uint8_t col = e.col, typ = e.typ;
  CheckJwcColTyp(col, typ);
  w.f32(StoreCoord(e.x1, unit));
  w.f32(StoreCoord(e.y1, unit));
  w.f32(StoreCoord(e.x2, unit));
  w.f32(StoreCoord(e.y2, unit));
  w.u8(typ);
  w.u8(col);
  w.u8(e.lay);
  w.u8(e.flg1);
  w.u8(e.flg2);
  w.u8(e.flg3);
}

void WriteArc(qm::ByteWriter& w, const TEntJwcArc2& e, float unit) {
  uint8_t col = e.col, typ = e.typ;
  CheckJwcColTyp(col, typ);
  w.f32(StoreCoord(e.x, unit));
  w.f32(StoreCoord(e.y, unit));
  w.f32(StoreCoord(e.r, unit));
  w.u16(StoreFlatness(e.h));
  w.i32(StoreAngle(e.st));
  w.i32(StoreAngle(e.et));
  w.i32(StoreAngle(e.tt));
  w.u8(typ);
  w.u8(col);
  w.u8(e.lay);
  w.u8(e.flg1);
  w.u8(e.flg2);
  w.u8(e.flg3);
}

void WriteTen(qm::ByteWriter& w, const TEntJwcTen& e, float unit) {
  uint8_t col = e.col;
  CheckJwcCol(col);
  w.f32(StoreCoord(e.x, unit));
  w.f32(StoreCoord(e.y, unit));
  w.u8(e.lay);
  w.u8(col);
  w.u8(e.flg1);
  w.u8(e.flg2);
}

// The address comes from the arguments and e.p is ignored, because the caller lays the text area
// out anew on each save.
void WriteMoji(qm::ByteWriter& w, const TEntJwcMoji2& e, float unit, uint16_t offset,
               uint16_t segment) {
  w.f32(StoreCoord(e.x1, unit));
  w.f32(StoreCoord(e.y1, unit));
  w.f32(StoreCoord(e.x2, unit));
  w.f32(StoreCoord(e.y2, unit));
  w.u16(offset);
  w.u16(segment);
  w.u8(e.no);
  w.u8(e.lay);
  w.u8(e.flg1);
  w.u8(e.flg2);
}

// "^@BM%temp%a.bmp" becomes "^@BMa.bmp". Control characters go first, so one inside the prefix
// cannot hide it; a text shorter than the prefix does not match and stays as it is.
std::u16string CleanMojiText(const std::u16string& s) {
  std::u16string t = qm::DeleteCtrlChars(s);
  static const std::u16string kTemp = u"^@BM%temp%";
  if (t.compare(0, kTemp.size(), kTemp) == 0) t = u"^@BM" + t.substr(kTemp.size());
  return t;
}

std::vector<uint8_t> AnsiBytes(const std::u16string& s) {
  qm::TBytes b;
  qm::StrToAnsiBytes(s, b);
  return b;
}

// The 64-bit index lets an address below the base arrive as a negative number and give an empty
// string.
std::u16string StringAt(const std::vector<uint8_t>& buf, int64_t p) {
  if (p < 0 || p >= static_cast<int64_t>(buf.size())) return u"";
  std::span<const uint8_t> s(buf.data() + p, buf.size() - static_cast<size_t>(p));
  return qm::AnsiBytesToStr(s.subspan(0, static_cast<size_t>(qm::ZeroTermLength(s))));
}

// n must lie between 0 and the size of v, which CountsFit checks for the writer. Keeping the bytes
// lets the address sums and the later output use the same data.
StoredTexts StoreTexts(const std::vector<TEntJwcMoji2>& v, int32_t n) {
  StoredTexts st;
  st.texts.resize(static_cast<size_t>(n));
  st.bytes.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    st.texts[i] = CleanMojiText(v[i].s);
    st.bytes[i] = AnsiBytes(st.texts[i]);
  }
  return st;
}

// An empty text still takes its one 0 byte.
void WriteTexts(qm::ByteWriter& w, const std::vector<std::vector<uint8_t>>& bytes) {
  for (const auto& b : bytes) {
    w.bytes(b);
    w.u8(0);
  }
}

void ReadStrings(qm::ByteReader& r, int64_t size, std::vector<TEntJwcMoji2>& v, int32_t n,
                 int64_t base) {
  if (size <= 0) return;
  // Checks the size against the bytes left before the buffer is allocated, so a wild size in the
  // header fails without claiming memory.
  r.need(static_cast<size_t>(size));
  // The extra 0 byte ends a last string that has no terminator of its own.
  std::vector<uint8_t> buf(static_cast<size_t>(size) + 1, 0);
  auto src = r.bytes(static_cast<size_t>(size));
  std::copy(src.begin(), src.end(), buf.begin());
  for (int32_t i = 0; i < n; ++i) {
    TEntJwcMoji2& e = v[i];
    // With base 1000, a record at address 1004 takes the string at index 4. An address outside the
    // area gives an empty string, not an error.
    e.s = qm::DeleteCtrlChars(StringAt(buf, static_cast<int64_t>(e.p) - base));
  }
}

// Overwrites program-wide state, so it is for a file being opened; the preview reader does not
// call it. The title joins both comments with an ideographic space, or is the first alone when the
// second is empty.
void SetOpenedFile(const std::u16string& path, const std::u16string& comment1,
                   const std::u16string& comment2) {
  qm::gZumenPath = path;
  qm::gDrawTimeText.clear();
  qm::gMemo1 = qm::DeleteCtrlChars(comment1);
  qm::gMemo2 = qm::DeleteCtrlChars(comment2);
  qm::gZumenTitle = qm::gMemo2.empty() ? qm::gMemo1 : qm::gMemo1 + u"\u3000" + qm::gMemo2;
  qm::gPrtScale = 1.0;
}

// -30 gives 330, 360 gives 0 and 3700 gives 100. Negative values are raised before large ones are
// lowered: a tiny negative plus 360 can round to exactly 360, which the second loop then brings to
// 0.
double NormDeg360Step(double a) {
  if (!std::isfinite(a)) return std::numeric_limits<double>::quiet_NaN();
  // Far out of range the stepping would take too long (or stall); the
  // remainder is exact and gives the same result.
  if (a < -3600.0 || a > 3600.0) a = std::fmod(a, 360.0);
  while (a < 0.0) a += 360.0;
  while (a >= 360.0) a -= 360.0;
  return a;
}

void ExtentPoint(double x, double y, double s, bool seed) {
  if (seed)
    qm::ExtentInit(qm::gExtMinX, qm::gExtMinY, qm::gExtMaxX, qm::gExtMaxY, x, y, s);
  else
    qm::ExtentAdd(qm::gExtMinX, qm::gExtMinY, qm::gExtMaxX, qm::gExtMaxY, x, y, s);
}

void ArcExtent(const TEntJwcArc2& e, double s, bool seed) {
  const double deg = std::numbers::pi / 180.0;
  const double cx = e.x, cy = e.y, r = e.r, h = e.h, tilt = e.tt * deg;
  auto add = [&](double tDeg) {
    const double t = tDeg * deg;
    // The point lies on an ellipse with half axes r and r * h, still untilted; the line below
    // turns it by the tilt and moves it to the centre.
    const double px = r * std::cos(t), py = r * h * std::sin(t);
    ExtentPoint(cx + qm::RotPointX(px, py, 0, 0, tilt), cy + qm::RotPointY(px, py, 0, 0, tilt), s,
                seed);
    // Just the first point may seed the box. Seeding again would throw away the points before it.
    seed = false;
  };
  const double st = NormDeg360Step(e.st);
  // The sweep from start to end: 350 to 20 gives -330, which becomes 30. Equal angles give 0 and
  // are treated below as a full ellipse.
  const double w = NormDeg360Step(static_cast<double>(e.et) - st);
  if (std::fabs(w) < 1e-14 || std::fabs(w - 360.0) < 1e-14) {
    add(0);
    add(90);
    add(180);
    add(270);
    return;
  }
  add(e.st);
  add(e.et);
  for (int q = 0; q < 360; q += 90) {
    // d is how far the quarter angle lies beyond the start. From 350 with a sweep of 30, angle 0
    // has d = 10 and is added, while 90 has d = 100 and is not. For a start at 0, q = 0 gives 360,
    // and that point is already in as the start.
    double d = (q == 0) ? 360.0 - st : q - st;
    if (q != 0 && d < 0) d += 360.0;
    if (d <= w) add(q);
  }
}

// A box that is a single point at 5, 5 becomes -5 to 15 both ways, so it has a size to divide by.
// Call it after all points are in.
void WidenWhenPoint() {
  if (qm::SamePointE12(qm::gExtMinX, qm::gExtMinY, qm::gExtMaxX, qm::gExtMaxY)) {
    qm::gExtMinX -= 10;
    qm::gExtMinY -= 10;
    qm::gExtMaxX += 10;
    qm::gExtMaxY += 10;
  }
}

// Passes false for the seed, so the box must have been started before.
void MojiExtent(const TEntJwcMoji2& m, double s) {
  if (qm::SamePointE12(m.x1, m.y1, m.x2, m.y2)) return;
  ExtentPoint(m.x1, m.y1, s, false);
  ExtentPoint(m.x2, m.y2, s, false);
}

namespace {

// Bits are only added, so the record must come in cleared, as AppendOnLayer leaves it. fl 0x005
// sets flg2 to 0x60, and 0x010 sets two bits of flg3 at once.
void LineFlags(TEntJwcLine& e, int32_t fl) {
  if (fl & 0x001) e.flg2 |= 0x20;
  if (fl & 0x002) e.flg3 |= 0x20;
  if (fl & 0x004) e.flg2 |= 0x40;
  if (fl & 0x008) e.flg2 |= 0x80;
  if (fl & 0x010) e.flg3 |= 0x90;
  if (fl & 0x020) e.flg3 |= 0x40;
}

// Bits of fl other than these three have no effect on an arc.
void ArcFlags(TEntJwcArc2& e, int32_t fl) {
  if (fl & 0x001) e.flg2 |= 0x20;
  if (fl & 0x002) e.flg2 |= 0x40;
  if (fl & 0x010) e.flg2 |= 0x80;
}

void MojiFlags(TEntJwcMoji2& e, int32_t fl) {
  if (fl & 0x002) {
    // One builder bit sets a mark in both flag bytes, so the two must be kept together.
    e.flg1 |= 0x10;
    e.flg2 |= 0x40;
  }
  if (fl & 0x004) e.flg1 |= 0x20;
  if (fl & 0x008) e.flg1 |= 0x40;
  if (fl & 0x010) e.flg1 |= 0x80;
  if (fl & 0x020) e.flg2 |= 0x01;
  if (fl & 0x040) e.flg2 |= 0x02;
  if (fl & 0x080) e.flg2 |= 0x04;
  if (fl & 0x100) e.flg2 |= 0x10;
  if (fl & 0x200) e.flg2 |= 0x80;
}

void TenFlags(TEntJwcTen& e, int32_t fl) {
  if (fl & 0x001) e.flg1 |= 0x20;
  if (fl & 0x002) e.flg1 |= 0x40;
  if (fl & 0x010) e.flg1 |= 0x80;
}

// The record appended to v, cleared and on layer lg, ly; null when there is no room.
template <class T>
T* AppendOnLayer(std::vector<T>& v, int32_t& n, int32_t lg, int32_t ly) {
  // A number outside 0 to 15 becomes 0, not the nearest limit: 16 gives 0.
  lg = ClampLayer(lg);
  ly = ClampLayer(ly);
  if (!GrowFor(v, n)) return nullptr;
  T& e = v[n - 1];
  // A slot can hold an earlier record, for instance after AddMoji takes its count back, and the
  // flag functions only add bits. GrowFor has already raised n, so the new record is at n - 1.
  e = T{};
  // Group 3 and layer 5 give 3 * 16 + 5 = 53.
  e.lay = static_cast<uint8_t>(lg * 16 + ly);
  return &e;
}

}  // namespace

bool AddLine(std::vector<TEntJwcLine>& v, int32_t& n, int32_t lg, int32_t ly, int32_t co,
             int32_t tp, int32_t fl, double px1, double py1, double px2, double py2) {
  TEntJwcLine* const rec = AppendOnLayer(v, n, lg, ly);
  if (!rec) return false;
  TEntJwcLine& e = *rec;
  // The low byte is taken before the check, so 257 is checked as 1. Here the check works on the
  // record itself and its result is kept.
  e.col = static_cast<uint8_t>(co & 0xFF);
  e.typ = static_cast<uint8_t>(tp & 0xFF);
  CheckJwcColTyp(e.col, e.typ);
  e.x1 = static_cast<float>(px1);
  e.y1 = static_cast<float>(py1);
  e.x2 = static_cast<float>(px2);
  e.y2 = static_cast<float>(py2);
  LineFlags(e, fl);
  return true;
}

// Angles and the ratio are stored as given, without range checks; WriteArc refuses those that do
// not fit.
bool AddArc(std::vector<TEntJwcArc2>& v, int32_t& n, int32_t lg, int32_t ly, int32_t co,
            int32_t tp, int32_t fl, double px, double py, double pr, double ph, double psa,
            double pea, double pka) {
  TEntJwcArc2* const rec = AppendOnLayer(v, n, lg, ly);
  if (!rec) return false;
  TEntJwcArc2& e = *rec;
  e.col = static_cast<uint8_t>(co & 0xFF);
  e.typ = static_cast<uint8_t>(tp & 0xFF);
  CheckJwcColTyp(e.col, e.typ);
  e.x = static_cast<float>(px);
  e.y = static_cast<float>(py);
  e.r = static_cast<float>(pr);
  e.h = static_cast<float>(ph);
  e.st = static_cast<float>(psa);
  e.et = static_cast<float>(pea);
  e.tt = static_cast<float>(pka);
  ArcFlags(e, fl);
  return true;
}

bool AddMoji(std::vector<TEntJwcMoji2>& v, int32_t& n, int32_t lg, int32_t ly, int32_t mn,
             int32_t fl, double px1, double py1, double px2, double py2, const std::u16string& ps) {
  TEntJwcMoji2* const rec = AppendOnLayer(v, n, lg, ly);
  if (!rec) return false;
  TEntJwcMoji2& e = *rec;
  // A number outside 1 to 10 becomes 10.
  e.no = static_cast<uint8_t>((mn < 1 || mn > 10) ? 10 : mn);
  e.x1 = static_cast<float>(px1);
  e.y1 = static_cast<float>(py1);
  e.x2 = static_cast<float>(px2);
  e.y2 = static_cast<float>(py2);
  // The address stays 0 here; FileOut works out the real one when it writes the record.
  e.p = 0;
  try {
    e.s = ps;
  } catch (const std::bad_alloc&) {
    // AppendOnLayer has already counted the record, so a failed string copy must take it back to
    // leave n as it was.
    --n;
    return false;
  }
  MojiFlags(e, fl);
  return true;
}

bool AddTen(std::vector<TEntJwcTen>& v, int32_t& n, int32_t lg, int32_t ly, int32_t co,
            int32_t fl, double px, double py) {
  TEntJwcTen* const rec = AppendOnLayer(v, n, lg, ly);
  if (!rec) return false;
  TEntJwcTen& e = *rec;
  e.col = static_cast<uint8_t>(co & 0xFF);
  CheckJwcCol(e.col);
  e.x = static_cast<float>(px);
  e.y = static_cast<float>(py);
  TenFlags(e, fl);
  return true;
}

}  // namespace jwcio
