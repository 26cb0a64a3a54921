#pragma once
// Pieces of the JWC and JWK file formats and builders that both models share.
// Internal to the two models.
#include <cstdint>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ByteIO.h"
#include "formats/jwctype.h"

namespace jwcio {

inline constexpr size_t kBlockSize = 200;
inline const std::u16string kJwcSignature = u"jw_cad(c)data.......";
inline const std::u16string kJwcDefaultId = u"jw_cad(c)data.......q.k.v...............";
inline const std::u16string kJwkSignature = u"jw_cad(c)sym........";

// Millimetres per file unit: paper width / drawWidth for the paper numbers
// that have their own size, else 1.
float JwcDataUnit(int32_t psize, int32_t drawWidth);

bool ReadWholeFile(const std::u16string& path, std::vector<uint8_t>& out);
// True when the first 20 bytes of the file decode to sig.
bool FileHasSignature(const std::u16string& path, const std::u16string& sig);
// Writes through a temporary file; an existing file is replaced only on success.
bool WriteWhole(const std::u16string& path, const std::vector<uint8_t>& bytes);

// ---- header blocks ----
// Next 200-byte block; a short block is a failure.
std::span<const uint8_t> ReadBlock(qm::ByteReader& r);
void ReadBlock0(std::span<const uint8_t> blk, std::u16string& id, std::u16string& c1,
                std::u16string& c2);
void WriteBlock0(qm::ByteWriter& w, const std::u16string& id, const std::u16string& c1,
                 const std::u16string& c2);
// The decoded block with its NUL characters kept.
std::u16string DecodeBlockText(std::span<const uint8_t> blk);
void SplitPara(std::vector<std::u16string>& para, std::u16string text, int32_t n);
int32_t ParaInt(const std::u16string& v);
float ParaReal(const std::u16string& v);
// "SSSS:OOOO" as segment * 16 + offset.
int32_t ParaAddr(const std::u16string& v);

// One text line of values. Emit refuses (IoError) what the reader could not
// read back: a non-finite real or a list that does not fit with its NUL.
class TextBlock {
 public:
  void Int(int64_t v);
  void Real(float v);
  void Addr(int32_t segment, int32_t offset);
  void Emit(qm::ByteWriter& w) const;

 private:
  struct Item {
    bool real = false;
    float f = 0;
    std::string text;
  };
  std::vector<Item> items_;
};

// ---- entity records; unit multiplies on reading and divides on writing ----
void ReadLine(qm::ByteReader& r, TEntJwcLine& e, float unit);
void ReadArc(qm::ByteReader& r, TEntJwcArc2& e, float unit);
void ReadTen(qm::ByteReader& r, TEntJwcTen& e, float unit);
void WriteLine(qm::ByteWriter& w, const TEntJwcLine& e, float unit);
void WriteArc(qm::ByteWriter& w, const TEntJwcArc2& e, float unit);
void WriteTen(qm::ByteWriter& w, const TEntJwcTen& e, float unit);
// A coordinate or length as stored; IoError when it is not a finite single.
float StoreCoord(float v, float unit);

// A text's string as the writers store it: without control characters and
// with a bound-image prefix turned into a plain image prefix.
std::u16string CleanMojiText(const std::u16string& s);
std::vector<uint8_t> AnsiBytes(const std::u16string& s);
// The string at index p of buf (which ends with a 0 byte); '' outside it.
std::u16string StringAt(const std::vector<uint8_t>& buf, int64_t p);

// ---- geometry ----
// Degrees into [0, 360); a non-finite angle gives NaN, and nothing loops.
double NormDeg360Step(double a);
// Adds an arc's extent points, each with scale s; seeds the box when seed is set.
void ArcExtent(const TEntJwcArc2& e, double s, bool seed);
void ExtentPoint(double x, double y, double s, bool seed);
void WidenWhenPoint();

// ---- builders: identical for both models ----
inline int32_t ClampLayer(int32_t v) { return (v < 0 || v > 15) ? 0 : v; }
void LineFlags(TEntJwcLine& e, int32_t fl);
void ArcFlags(TEntJwcArc2& e, int32_t fl);
void MojiFlags(TEntJwcMoji2& e, int32_t fl);
void TenFlags(TEntJwcTen& e, int32_t fl);

// Raises count and makes room: with count c, c mod 200 = 1 gives length c + 199.
// On allocation failure count is restored and false returned.
template <class T>
bool GrowFor(std::vector<T>& v, int32_t& count) {
  ++count;
  try {
    if (count % 200 == 1 || static_cast<int64_t>(v.size()) < count)
      v.resize(static_cast<size_t>(static_cast<int64_t>(count) + 199));
  } catch (const std::bad_alloc&) {
    --count;
    return false;
  } catch (const std::length_error&) {
    --count;
    return false;
  }
  return true;
}

template <class T>
bool ResizeTo(std::vector<T>& v, int64_t n) {
  try {
    v.resize(static_cast<size_t>(n < 0 ? 0 : n));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

template <class T>
bool TrimTo(std::vector<T>& v, int64_t n) {
  if (!ResizeTo(v, n)) return false;
  try {
    v.shrink_to_fit();
  } catch (...) {
  }
  return true;
}

// Walk limit for the geometry: the header count, never past the array.
template <class T>
int32_t WalkN(int32_t headerCount, const std::vector<T>& v) {
  if (headerCount <= 0) return 0;
  return static_cast<int64_t>(headerCount) > static_cast<int64_t>(v.size())
             ? static_cast<int32_t>(v.size())
             : headerCount;
}

}  // namespace jwcio
