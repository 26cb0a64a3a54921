#pragma once
// Pieces of the JWC and JWK file formats and builders that both models share.
// Internal to the two models.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ByteIO.h"
#include "core/JwwListView.h"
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
// Whether a file's first bytes start with the signature.
bool HeadHasSignature(std::span<const uint8_t> head, const std::u16string& sig);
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
float ParaReal(const std::u16string& v);  // 0 for what is not a finite single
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
void WriteMoji(qm::ByteWriter& w, const TEntJwcMoji2& e, float unit, uint16_t offset,
               uint16_t segment);
// A coordinate or length as stored; IoError when it is not a finite single.
float StoreCoord(float v, float unit);
// A stored coordinate or length times unit. IoError for one StoreCoord would
// refuse, so what reads can always be saved.
float ReadCoord(qm::ByteReader& r, float unit);

// Bytes of one stored record of each kind.
inline constexpr size_t kLineRecord = 22;
inline constexpr size_t kArcRecord = 32;
inline constexpr size_t kMojiRecord = 24;
inline constexpr size_t kTenRecord = 12;

// A text's string as the writers store it: without control characters and
// with a bound-image prefix turned into a plain image prefix.
std::u16string CleanMojiText(const std::u16string& s);
std::vector<uint8_t> AnsiBytes(const std::u16string& s);
// The string at index p of buf (which ends with a 0 byte); '' outside it.
std::u16string StringAt(const std::vector<uint8_t>& buf, int64_t p);

// The first n texts of v as the writers store them, with their bytes.
struct StoredTexts {
  std::vector<std::u16string> texts;
  std::vector<std::vector<uint8_t>> bytes;
};
StoredTexts StoreTexts(const std::vector<TEntJwcMoji2>& v, int32_t n);
// The text area: each text's bytes and a 0.
void WriteTexts(qm::ByteWriter& w, const std::vector<std::vector<uint8_t>>& bytes);
// Reads a text area of size bytes; the first n texts of v take their strings
// from their offsets less base.
void ReadStrings(qm::ByteReader& r, int64_t size, std::vector<TEntJwcMoji2>& v, int32_t n,
                 int64_t base);

// ---- readers ----
// Path and title of the file just read, as the program shows them.
void SetOpenedFile(const std::u16string& path, const std::u16string& comment1,
                   const std::u16string& comment2);

// Room for a kind's records, never more than the bytes left could hold.
template <class T>
void SizeFor(std::vector<T>& v, int32_t count, size_t recSize, const qm::ByteReader& r,
             int64_t limit) {
  if (count < 0) throw qm::IoError();
  int64_t n = std::min<int64_t>(count, static_cast<int64_t>(r.remaining() / recSize));
  n = std::max<int64_t>(0, std::min(n, limit));
  v.assign(static_cast<size_t>(n), T{});
}

// The full reader's check of the header's counts: false for a negative one,
// IoError when the bytes left cannot hold every record, before anything is
// allocated for them.
template <class Header>
bool CountsReadable(const Header& h, const qm::ByteReader& r) {
  if (h.lineCount < 0 || h.arcCount < 0 || h.tenCount < 0 || h.mojiCount < 0) return false;
  r.needCount(static_cast<uint64_t>(h.lineCount), kLineRecord);
  r.needCount(static_cast<uint64_t>(h.arcCount), kArcRecord);
  r.needCount(static_cast<uint64_t>(h.tenCount), kTenRecord);
  r.needCount(static_cast<uint64_t>(h.mojiCount), kMojiRecord);
  return true;
}

// Each kind's array sized to the header's count, for the full reader.
template <class Model>
void AssignToCounts(Model& d) {
  d.EntLine.assign(static_cast<size_t>(d.Enthd.lineCount), TEntJwcLine{});
  d.EntArc.assign(static_cast<size_t>(d.Enthd.arcCount), TEntJwcArc2{});
  d.EntTen.assign(static_cast<size_t>(d.Enthd.tenCount), TEntJwcTen{});
  d.EntMoji.assign(static_cast<size_t>(d.Enthd.mojiCount), TEntJwcMoji2{});
}

// Each kind's array for the preview reader: at most zMaxN + 1 records.
template <class Model>
void SizeForPreview(Model& d, const qm::ByteReader& r, int32_t zMaxN) {
  const int64_t limit = static_cast<int64_t>(zMaxN) + 1;
  SizeFor(d.EntLine, d.Enthd.lineCount, kLineRecord, r, limit);
  SizeFor(d.EntArc, d.Enthd.arcCount, kArcRecord, r, limit);
  SizeFor(d.EntTen, d.Enthd.tenCount, kTenRecord, r, limit);
  SizeFor(d.EntMoji, d.Enthd.mojiCount, kMojiRecord, r, limit);
}

// One count over all kinds in file order: a record is read only while the
// count is not above the limit, so the limit ends the later kinds too.
class RecordBudget {
 public:
  RecordBudget() = default;  // no limit
  explicit RecordBudget(int32_t limit) : limit_(limit) {}
  bool Take() {
    if (count_ > limit_) return false;
    ++count_;
    return true;
  }
  bool Open() const { return count_ <= limit_; }

 private:
  int64_t limit_ = std::numeric_limits<int64_t>::max();
  int64_t count_ = 0;
};

// Up to count records into v from its start, read(r, record, unit) each,
// while the budget lasts; n counts those read. One beyond v is a read error.
template <class T, class Read>
void ReadRecords(qm::ByteReader& r, std::vector<T>& v, int32_t count, int32_t& n, float unit,
                 RecordBudget& budget, Read read) {
  for (int32_t i = 0; i < count && budget.Take(); ++i) {
    if (static_cast<size_t>(i) >= v.size()) throw qm::IoError();
    read(r, v[i], unit);
    ++n;
  }
}

// ---- geometry ----
// Degrees into [0, 360); a non-finite angle gives NaN, and nothing loops.
double NormDeg360Step(double a);
// Adds an arc's extent points, each with scale s; seeds the box when seed is set.
void ArcExtent(const TEntJwcArc2& e, double s, bool seed);
void ExtentPoint(double x, double y, double s, bool seed);
void WidenWhenPoint();

// ---- builders: identical for both models ----
inline int32_t ClampLayer(int32_t v) { return (v < 0 || v > 15) ? 0 : v; }
// Each appends one record to v, counted in n, from a builder's arguments;
// false, with n as it was, when there is no room.
bool AddLine(std::vector<TEntJwcLine>& v, int32_t& n, int32_t lg, int32_t ly, int32_t co,
             int32_t tp, int32_t fl, double px1, double py1, double px2, double py2);
bool AddArc(std::vector<TEntJwcArc2>& v, int32_t& n, int32_t lg, int32_t ly, int32_t co,
            int32_t tp, int32_t fl, double px, double py, double pr, double ph, double psa,
            double pea, double pka);
bool AddMoji(std::vector<TEntJwcMoji2>& v, int32_t& n, int32_t lg, int32_t ly, int32_t mn,
             int32_t fl, double px1, double py1, double px2, double py2, const std::u16string& ps);
bool AddTen(std::vector<TEntJwcTen>& v, int32_t& n, int32_t lg, int32_t ly, int32_t co,
            int32_t fl, double px, double py);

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
  return static_cast<int32_t>(qm::UsedCount(v.size(), headerCount));
}

// ---- the four entity kinds of either model (TJwcData, TJwkData) ----

template <class T>
void Release(std::vector<T>& v) {
  v.clear();
  v.shrink_to_fit();
}

// No records of any kind, and their memory given back.
template <class Model>
void ClearEntities(Model& d) {
  Release(d.EntLine);
  Release(d.EntArc);
  Release(d.EntTen);
  Release(d.EntMoji);
  d.lineN = 0;
  d.arcN = 0;
  d.tenN = 0;
  d.mojiN = 0;
}

// Room for 200 more records of each kind.
template <class Model>
bool ReserveEntities(Model& d) {
  return ResizeTo(d.EntLine, static_cast<int64_t>(d.lineN) + 200) &&
         ResizeTo(d.EntArc, static_cast<int64_t>(d.arcN) + 200) &&
         ResizeTo(d.EntTen, static_cast<int64_t>(d.tenN) + 200) &&
         ResizeTo(d.EntMoji, static_cast<int64_t>(d.mojiN) + 200);
}

// Each kind's array cut to its count.
template <class Model>
bool TrimToCounts(Model& d) {
  return TrimTo(d.EntLine, d.lineN) && TrimTo(d.EntArc, d.arcN) && TrimTo(d.EntTen, d.tenN) &&
         TrimTo(d.EntMoji, d.mojiN);
}

// The end of a run of builder calls: arrays trimmed, counts into the header.
template <class Model>
bool FinishEntities(Model& d) {
  const bool ok = TrimToCounts(d);
  d.Enthd.lineCount = d.lineN;
  d.Enthd.arcCount = d.arcN;
  d.Enthd.tenCount = d.tenN;
  d.Enthd.mojiCount = d.mojiN;
  return ok;
}

// The counts the writers take: none negative, none beyond its array.
template <class Model>
bool CountsFit(const Model& d) {
  return d.lineN >= 0 && d.arcN >= 0 && d.tenN >= 0 && d.mojiN >= 0 &&
         static_cast<size_t>(d.lineN) <= d.EntLine.size() &&
         static_cast<size_t>(d.arcN) <= d.EntArc.size() &&
         static_cast<size_t>(d.tenN) <= d.EntTen.size() &&
         static_cast<size_t>(d.mojiN) <= d.EntMoji.size();
}

// Adds both ends of a text's base line unless they are the same point.
void MojiExtent(const TEntJwcMoji2& m, double s);

// Every line, arc, text and point up to the header's counts, each with scale s.
template <class Model>
void AddEntityExtents(const Model& d, double s) {
  for (int32_t i = 0, n = WalkN(d.Enthd.lineCount, d.EntLine); i < n; ++i) {
    ExtentPoint(d.EntLine[i].x1, d.EntLine[i].y1, s, false);
    ExtentPoint(d.EntLine[i].x2, d.EntLine[i].y2, s, false);
  }
  for (int32_t i = 0, n = WalkN(d.Enthd.arcCount, d.EntArc); i < n; ++i)
    ArcExtent(d.EntArc[i], s, false);
  for (int32_t i = 0, n = WalkN(d.Enthd.mojiCount, d.EntMoji); i < n; ++i)
    MojiExtent(d.EntMoji[i], s);
  for (int32_t i = 0, n = WalkN(d.Enthd.tenCount, d.EntTen); i < n; ++i)
    ExtentPoint(d.EntTen[i].x, d.EntTen[i].y, s, false);
}

inline float Moved(float v, double d) { return static_cast<float>(static_cast<double>(v) + d); }
inline float Scaled(float v, double c, double sc) {
  return static_cast<float>(c + (static_cast<double>(v) - c) * sc);
}

template <class Model>
void MoveEntities(Model& d, double dx, double dy) {
  for (int32_t i = 0, n = WalkN(d.Enthd.lineCount, d.EntLine); i < n; ++i) {
    TEntJwcLine& e = d.EntLine[i];
    e.x1 = Moved(e.x1, dx);
    e.y1 = Moved(e.y1, dy);
    e.x2 = Moved(e.x2, dx);
    e.y2 = Moved(e.y2, dy);
  }
  for (int32_t i = 0, n = WalkN(d.Enthd.arcCount, d.EntArc); i < n; ++i) {
    d.EntArc[i].x = Moved(d.EntArc[i].x, dx);
    d.EntArc[i].y = Moved(d.EntArc[i].y, dy);
  }
  for (int32_t i = 0, n = WalkN(d.Enthd.mojiCount, d.EntMoji); i < n; ++i) {
    TEntJwcMoji2& e = d.EntMoji[i];
    e.x1 = Moved(e.x1, dx);
    e.y1 = Moved(e.y1, dy);
    e.x2 = Moved(e.x2, dx);
    e.y2 = Moved(e.y2, dy);
  }
  for (int32_t i = 0, n = WalkN(d.Enthd.tenCount, d.EntTen); i < n; ++i) {
    d.EntTen[i].x = Moved(d.EntTen[i].x, dx);
    d.EntTen[i].y = Moved(d.EntTen[i].y, dy);
  }
}

template <class Model>
void ScaleEntities(Model& d, double cx, double cy, double sc) {
  for (int32_t i = 0, n = WalkN(d.Enthd.lineCount, d.EntLine); i < n; ++i) {
    TEntJwcLine& e = d.EntLine[i];
    e.x1 = Scaled(e.x1, cx, sc);
    e.y1 = Scaled(e.y1, cy, sc);
    e.x2 = Scaled(e.x2, cx, sc);
    e.y2 = Scaled(e.y2, cy, sc);
  }
  for (int32_t i = 0, n = WalkN(d.Enthd.arcCount, d.EntArc); i < n; ++i) {
    d.EntArc[i].x = Scaled(d.EntArc[i].x, cx, sc);
    d.EntArc[i].y = Scaled(d.EntArc[i].y, cy, sc);
    d.EntArc[i].r = static_cast<float>(static_cast<double>(d.EntArc[i].r) * sc);
  }
  for (int32_t i = 0, n = WalkN(d.Enthd.mojiCount, d.EntMoji); i < n; ++i) {
    TEntJwcMoji2& e = d.EntMoji[i];
    e.x1 = Scaled(e.x1, cx, sc);
    e.y1 = Scaled(e.y1, cy, sc);
    e.x2 = Scaled(e.x2, cx, sc);
    e.y2 = Scaled(e.y2, cy, sc);
  }
  for (int32_t i = 0, n = WalkN(d.Enthd.tenCount, d.EntTen); i < n; ++i) {
    d.EntTen[i].x = Scaled(d.EntTen[i].x, cx, sc);
    d.EntTen[i].y = Scaled(d.EntTen[i].y, cy, sc);
  }
}

// ---- the readers' shared openings (TJwcData, TJwkData) ----
// Each empties the model, reads the file whole and its header through
// header(r); prepare() sets the model's own tables up before the records,
// body(r, budget) reads them.

template <class Model, class Header>
bool HeaderIn(Model& m, const std::u16string& path, Header&& header) {
  m.DataInit();
  std::vector<uint8_t> data;
  if (!ReadWholeFile(path, data)) return false;
  qm::ByteReader r(data.data(), data.size());
  return header(r);
}

template <class Model, class Header, class Prepare, class Body>
bool FileIn(Model& m, const std::u16string& path, Header&& header, Prepare&& prepare, Body&& body) {
  m.DataInit();
  std::vector<uint8_t> data;
  if (!ReadWholeFile(path, data)) return false;
  qm::ByteReader r(data.data(), data.size());
  if (!header(r)) return false;
  SetOpenedFile(path, m.Enthd.comment1, m.Enthd.comment2);

  try {
    if (!CountsReadable(m.Enthd, r)) return false;
    prepare();
    AssignToCounts(m);
    RecordBudget all;
    body(r, all);
    return true;
  } catch (...) {
    return false;
  }
}

template <class Model, class Header, class Prepare, class Body>
bool FilePrevIn(Model& m, const std::u16string& path, int32_t zMaxN, Header&& header, Prepare&& prepare,
                Body&& body) {
  m.DataInit();
  std::vector<uint8_t> data;
  if (!ReadWholeFile(path, data)) return false;
  qm::ByteReader r(data.data(), data.size());
  if (!header(r)) return false;

  bool ok = true;
  try {
    prepare();
    SizeForPreview(m, r, zMaxN);
    RecordBudget budget(zMaxN);
    body(r, budget);
  } catch (...) {
    ok = false;
  }
  TrimToCounts(m);
  return ok;
}

}  // namespace jwcio
