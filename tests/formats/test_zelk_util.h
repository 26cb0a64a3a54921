/*
 * Builds Zelk test files and models and turns models into text that can be compared. Broken or
 * minimal files are put together byte by byte from chunk headers and data, then written to a
 * scratch folder that vanishes with its object. For whole models, Fill and Dump stand in for the
 * reader and the writer: the same Codec functions walk the fields, one side assigning values and
 * the other printing them. Both go through the settings in the same order. Objects are added as an
 * array entry, a count and an index entry, which have to stay in step.
 */
#pragma once
// Shared helpers of the Zelk tests: scratch folders, hand-made chunk files,
// a field dump of a whole model and a filler that gives every field its own
// value, both walking the same field layouts as the reader and the writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ByteIO.h"
#include "core/FileIO.h"
#include "core/Func_2.h"
#include "formats/ZelkUnit.h"
#include "formats/ZelkUnitCodec.h"

namespace zt {

using Bytes = std::vector<uint8_t>;

inline std::u16string U(const std::string& s) { return qm::FromNative(s); }

class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the six X in place, so the template must be a writable array and not a
    // pointer to a literal. Each object gets a folder of its own, so tests running side by side
    // don't meet.
    char tmpl[] = "/tmp/zelk-test-XXXXXX";
    const char* d = mkdtemp(tmpl);
    if (d == nullptr) throw std::runtime_error("mkdtemp");
    dir_ = d;
  }
  ~TempDir() {
    std::error_code ec;
    // With the error code, a failed removal is reported in ec instead of thrown, which matters in
    // a destructor. The code is ignored, so a folder left behind does not fail a test.
    std::filesystem::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::u16string upath(const std::string& name) const { return U(path(name)); }

 private:
  std::string dir_;
};

// Throws instead of returning an empty result, so a missing file is not mistaken for an empty one.
inline Bytes ReadAll(const std::string& p) {
  Bytes b;
  if (!qm::ReadFileBytes(p, b)) throw std::runtime_error("read " + p);
  return b;
}

inline void WriteAll(const std::string& p, const Bytes& b) {
  // Truncation lets a test use one file name again and again: a shorter case leaves no tail of the
  // longer one before it.
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  if (!f) throw std::runtime_error("write " + p);
}

// The chunk's header is the 8 bytes before at, two for the id, two for the version and four for
// the size, so the chunk itself starts at at - 8.
struct ChunkInfo {
  int16_t id;
  uint16_t ver;
  int32_t size;
  size_t at;  // offset of the chunk's data
};

// The chunks of a well-formed file.
inline std::vector<ChunkInfo> Chunks(const Bytes& b) {
  // Steps from header to header by the stated size and does not check it, so use it on files the
  // writer made. For a title chunk holding "T", at is 8, size is 1 and the next header starts at
  // 9.
  std::vector<ChunkInfo> out;
  qm::ByteReader r(b.data(), b.size());
  while (!r.atEnd()) {
    ChunkInfo c{};
    c.id = r.i16();
    c.ver = r.u16();
    c.size = r.i32();
    c.at = r.pos();
    r.skip(static_cast<size_t>(c.size));
    out.push_back(c);
  }
  return out;
}

// Hand-made chunk files.
class FileBuilder {
 public:
  // Writes the 8 header bytes alone and takes any size, true or not. With size -8, a reader that
  // adds the size to its position after the header would land on the same header again and loop.
  FileBuilder& header(int32_t id, int32_t ver, int32_t size) {
    w_.u16(static_cast<uint16_t>(id));
    w_.u16(static_cast<uint16_t>(ver));
    w_.i32(size);
    return *this;
  }
  // The size comes from the data, so the chunk is well framed even if its content is nonsense.
  FileBuilder& chunk(int32_t id, int32_t ver, const Bytes& data) {
    header(id, ver, static_cast<int32_t>(data.size()));
    w_.bytes(data);
    return *this;
  }
  FileBuilder& raw(const Bytes& data) {
    w_.bytes(data);
    return *this;
  }
  // One byte per character and no closing zero; the chunk size alone ends the text. The default
  // makes a file start of 9 bytes.
  FileBuilder& title(const std::string& t = "T") {
    Bytes d(t.begin(), t.end());
    return chunk(1000, 10, d);
  }
  // The reference points into the builder. Copy it, as the tests do, before a temporary builder
  // ends with its statement.
  const Bytes& bytes() const { return w_.buffer(); }

 private:
  qm::ByteWriter w_;
};

// Data builders for object chunks.
inline void ObjHeader(qm::ByteWriter& w, int32_t id = 7) {
  // Eleven bytes, 4 + 1 + 2 + 4, that open the data of each object built here, so a kind's own
  // fields start at offset 11.
  w.i32(id);
  w.u8(1);
  w.u16(0x1234);
  w.u32(0x00FF00);
}

inline Bytes PointData(double x, double y) {
  qm::ByteWriter w;
  ObjHeader(w);
  w.f64(x);
  w.f64(y);
  return w.buffer();
}

// With the object header this is 11 + 32 = 43 bytes. The hostile test that gives a line chunk the
// size -43 uses exactly this length, negated.
inline Bytes LineData(double x1 = 1, double y1 = 2, double x2 = 3, double y2 = 4) {
  qm::ByteWriter w;
  ObjHeader(w);
  w.f64(x1);
  w.f64(y1);
  w.f64(x2);
  w.f64(y2);
  return w.buffer();
}

inline Bytes CircleData(double r = 5) {
  qm::ByteWriter w;
  ObjHeader(w);
  w.f64(0);
  w.f64(0);
  w.f64(r);
  w.f64(0);
  w.f64(1);
  return w.buffer();
}

// The member count sits at offset 59, after 11 header bytes and 48 zeros. It is not tied to the
// objects that follow, so a test can claim any number. The name ends with a zero byte, and block
// adds that many zeros behind it.
inline Bytes GroupData(int32_t cnt, const std::string& name = "G", size_t block = 0) {
  qm::ByteWriter w;
  ObjHeader(w);
  w.fill(0, 48);
  w.i32(cnt);
  w.bytes(name.data(), name.size());
  w.u8(0);
  w.fill(0, block);
  return w.buffer();
}

// ---- Field dump -------------------------------------------------------------

class Dump {
 public:
  // Tells the Codec functions that fields are taken from the model and not stored into it. The
  // methods still take plain references, because the same calls must also serve a reader, but none
  // of them changes its argument.
  static constexpr bool reading = false;
  std::string out;

  size_t remaining() const { return 0; }
  void u8(uint8_t& v) { num(v); }
  void i16(int16_t& v) { num(v); }
  void u16(uint16_t& v) { num(v); }
  void i32(int32_t& v) { num(v); }
  void u32(uint32_t& v) { num(v); }
  void f64(double& v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    char buf[40];
    // %g keeps six digits, so two close doubles could look the same; the raw bits after the # tell
    // them apart. The value 1 gives 1#3ff0000000000000.
    std::snprintf(buf, sizeof buf, "%g#%016llx,", v, static_cast<unsigned long long>(bits));
    out += buf;
  }
  void raw(uint8_t* p, size_t n) { hex(p, n); }
  // The width is ignored and the string is dumped in full, so the dump shows what the model holds
  // and not what would fit into a file field.
  void text(std::u16string& s, size_t) { str(s); }
  void ztext(std::u16string& s, size_t) { str(s); }
  // Prints the real length and the length the codec passed in, so a mismatch shows: 2 bytes with a
  // stated 9 start with blob2/9. The bytes printed follow the real length, so a wrong n can't lead
  // past the array.
  void blob(std::vector<uint8_t>& v, size_t n) {
    out += "blob" + std::to_string(v.size()) + "/" + std::to_string(n) + ":";
    hex(v.data(), v.size());
  }

 private:
  template <class T>
  void num(T v) {
    out += std::to_string(static_cast<long long>(v));
    out += ',';
  }
  void hex(const uint8_t* p, size_t n) {
    static const char* d = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i) {
      out += d[p[i] >> 4];
      out += d[p[i] & 15];
    }
    out += ',';
  }
  void str(const std::u16string& s) {
    out += '"';
    out += qm::U8(s);
    out += "\",";
  }
};

// Each section starts on a labelled line, so the first line that differs between two dumps names
// the part of the settings at fault.
inline std::string DumpSettings(TZelkData& z) {
  Dump d;
  zelk::CodecTitle(d, z.Title);
  d.out += "\nli:";
  zelk::Codec(d, z.li);
  d.out += "\npsz:";
  zelk::Codec(d, z.psz);
  d.out += "\nai:";
  zelk::Codec(d, z.ai);
  d.out += "\ngi:";
  zelk::Codec(d, z.gi);
  d.out += "\ntxtstl:";
  zelk::CodecAll(d, z.txtstl);
  d.out += "\ndimstl:";
  zelk::CodecAll(d, z.dimstl);
  d.out += "\ndimstlex:";
  zelk::CodecAll(d, z.dimstlex);
  d.out += "\nsymstl:";
  zelk::Codec(d, z.symstl);
  d.out += "\nprnstl:";
  zelk::Codec(d, z.prnstl);
  d.out += "\npri:";
  zelk::Codec(d, z.pri);
  d.out += "\ncoltbl:";
  zelk::CodecAll(d, z.coltbl);
  d.out += "\nviewinfo:";
  zelk::CodecAll(d, z.viewinfo);
  return d.out;
}

// The loop stops at the count or at the array's end, whichever comes first. A count of 3 with 2
// entries prints [3] and two records, which shows the error without reading past the array.
template <class T>
void DumpArray(Dump& d, const char* name, std::vector<T>& a, int32_t n) {
  d.out += "\n";
  d.out += name;
  d.out += "[" + std::to_string(n) + "]:";
  for (int32_t i = 0; i < n && static_cast<size_t>(i) < a.size(); ++i) {
    zelk::Codec(d, a[static_cast<size_t>(i)]);
    d.out += ";";
  }
}

// Relies on Ent having at least EntN entries; unlike DumpArray, it has no second bound.
inline std::string DumpEnt(const TZelkData& z) {
  std::string s;
  for (int32_t i = 0; i < z.EntN; ++i) {
    const auto& e = z.Ent[static_cast<size_t>(i)];
    s += std::to_string(e.INo) + " " + std::to_string(e.ENo) + " " + std::to_string(e.grpid) + " " +
         std::to_string(e.grpen) + " " + std::to_string(e.grpno) + "\n";
  }
  return s;
}

// Every field the files carry, every count and the entity index.
inline std::string DumpModel(TZelkData& z) {
  Dump d;
  // The assignment replaces the text, so the settings must come first and everything else is
  // appended. A new object kind needs its line below, or differences in it go unseen.
  d.out = DumpSettings(z);
  d.out += "\nEnt[" + std::to_string(z.EntN) + "]:\n" + DumpEnt(z);
  DumpArray(d, "pt", z.pt, z.ptN);
  DumpArray(d, "ln", z.ln, z.lnN);
  DumpArray(d, "lnx", z.lnx, z.lnxN);
  DumpArray(d, "cr", z.cr, z.crN);
  DumpArray(d, "crx", z.crx, z.crxN);
  DumpArray(d, "ep", z.ep, z.epN);
  DumpArray(d, "epx", z.epx, z.epxN);
  DumpArray(d, "tx", z.tx, z.txN);
  DumpArray(d, "txx", z.txx, z.txxN);
  DumpArray(d, "bz", z.bz, z.bzN);
  DumpArray(d, "bzx", z.bzx, z.bzxN);
  DumpArray(d, "pl", z.pl, z.plN);
  DumpArray(d, "plx", z.plx, z.plxN);
  DumpArray(d, "pg", z.pg, z.pgN);
  DumpArray(d, "pgg", z.pgg, z.pggN);
  DumpArray(d, "pgm", z.pgm, z.pgmN);
  DumpArray(d, "bm", z.bm, z.bmN);
  DumpArray(d, "bmx", z.bmx, z.bmxN);
  DumpArray(d, "sy", z.sy, z.syN);
  DumpArray(d, "gr", z.gr, z.grN);
  DumpArray(d, "grdim", z.grdim, z.grdimN);
  DumpArray(d, "grqle", z.grqle, z.grqleN);
  DumpArray(d, "grbar", z.grbar, z.grbarN);
  return d.out;
}

// ---- Filler -----------------------------------------------------------------

// Gives every field a value of its own (small numbers, so counts and byte
// lengths stay small and consistent with their arrays).
class Fill {
 public:
  // Makes the Codec functions store into the model, so a fill takes the path of a read.
  static constexpr bool reading = true;
  explicit Fill(uint32_t seed = 1) : k_(seed) {}

  // Claims 1 MiB of input at any time, so a count held against the remaining bytes is not cut
  // down.
  size_t remaining() const { return size_t(1) << 20; }
  void u8(uint8_t& v) { v = static_cast<uint8_t>(next() % 200 + 3); }
  // Gives 1 to 4, never 0 or less, so arrays sized by such a count are short but not empty.
  void i16(int16_t& v) { v = static_cast<int16_t>(next() % 4 + 1); }
  void u16(uint16_t& v) { v = static_cast<uint16_t>(next() * 37); }
  void i32(int32_t& v) { v = static_cast<int32_t>(next() % 90 + 2); }
  // The multiplier is odd, so different counter values give different results; the product wraps
  // in 32 bits by design.
  void u32(uint32_t& v) { v = next() * 2654435761u; }
  // Quarter steps from -300 to 699.75 are exact in binary, so a value survives storing and reading
  // bit for bit.
  void f64(double& v) { v = static_cast<double>(next() % 4000) * 0.25 - 300.0; }
  void raw(uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(next());
  }
  void text(std::u16string& s, size_t) { s = u"名" + qm::IntStr(next() % 100000); }
  void ztext(std::u16string& s, size_t) { s = u"文字" + qm::IntStr(next()); }
  void blob(std::vector<uint8_t>& v, size_t n) {
    // Lengths from i32() lie between 2 and 91, below the cap of 97, so such an array gets its full
    // stated length. The cap only holds back larger requests.
    v.resize(n < 97 ? n : 97);
    for (auto& b : v) b = static_cast<uint8_t>(next());
  }

 private:
  // A plain counter, so neighbouring fields get different raw numbers and the same seed and order
  // of calls give the same model again.
  uint32_t next() { return k_++; }
  uint32_t k_;
};

inline void FillSettings(TZelkData& z, uint32_t seed = 1) {
  Fill f(seed);
  // The order is part of the result: a call added in the middle shifts the counter and changes all
  // later values.
  zelk::CodecTitle(f, z.Title);
  zelk::Codec(f, z.li);
  zelk::Codec(f, z.psz);
  zelk::Codec(f, z.ai);
  zelk::Codec(f, z.gi);
  zelk::CodecAll(f, z.txtstl);
  zelk::CodecAll(f, z.dimstl);
  zelk::CodecAll(f, z.dimstlex);
  zelk::Codec(f, z.symstl);
  zelk::Codec(f, z.prnstl);
  zelk::Codec(f, z.pri);
  zelk::CodecAll(f, z.coltbl);
  zelk::CodecAll(f, z.viewinfo);
}

// Appends one object as a caller building a model would: the array entry,
// its count and an index entry.
template <class T>
T& AddObject(TZelkData& z, std::vector<T>& arr, int32_t& n, int32_t kind) {
  // The array is resized to just one past the count, which also drops spare entries. The returned
  // reference holds only until the same array grows again.
  arr.resize(static_cast<size_t>(n) + 1);
  ++n;
  z.Ent.resize(static_cast<size_t>(z.EntN) + 1);
  // The index stores a zero-based position: for the second point n goes from 1 to 2 and the entry
  // gets 1.
  z.Ent[static_cast<size_t>(z.EntN)] = TZelkEntNo{kind, n - 1, 0, 0, 0};
  ++z.EntN;
  return arr[static_cast<size_t>(n - 1)];
}

template <class T>
T& AddFilled(TZelkData& z, std::vector<T>& arr, int32_t& n, int32_t kind, Fill& f) {
  T& rec = AddObject(z, arr, n, kind);
  zelk::Codec(f, rec);
  return rec;
}

// One object of every kind with every field filled; the groups take no
// members (their count is set to 0, so each takes the next object).
inline void AddEveryKind(TZelkData& z, Fill& f) {
  // Adds 19 single objects, then four groups with one object behind each, 27 in all. The order
  // matters, because a group takes the objects that follow it.
  AddFilled(z, z.pt, z.ptN, kZelkPoint, f);
  AddFilled(z, z.ln, z.lnN, kZelkLine, f);
  AddFilled(z, z.lnx, z.lnxN, kZelkLineEx, f);
  AddFilled(z, z.cr, z.crN, kZelkCircle, f);
  AddFilled(z, z.crx, z.crxN, kZelkCircleEx, f);
  AddFilled(z, z.ep, z.epN, kZelkEllipse, f);
  AddFilled(z, z.epx, z.epxN, kZelkEllipseEx, f);
  AddFilled(z, z.tx, z.txN, kZelkText, f);
  AddFilled(z, z.txx, z.txxN, kZelkTextEx, f);
  AddFilled(z, z.pl, z.plN, kZelkPolyline, f);
  AddFilled(z, z.plx, z.plxN, kZelkPolylineEx, f);
  AddFilled(z, z.pg, z.pgN, kZelkPolygon, f);
  AddFilled(z, z.pgg, z.pggN, kZelkPolygonGrad, f);
  AddFilled(z, z.pgm, z.pgmN, kZelkPolygonMapping, f);
  AddFilled(z, z.bz, z.bzN, kZelkBezier, f);
  AddFilled(z, z.bzx, z.bzxN, kZelkBezierEx, f);
  AddFilled(z, z.bm, z.bmN, kZelkBitmap, f);
  AddFilled(z, z.bmx, z.bmxN, kZelkBitmapEx, f);
  AddFilled(z, z.sy, z.syN, kZelkSymbol, f);
  auto& g = AddFilled(z, z.gr, z.grN, kZelkGroup, f);
  // The filler left a count between 2 and 91, which would reach into the later groups. With 1, the
  // point added next is the group's only member.
  g.cnt = 1;
  AddFilled(z, z.pt, z.ptN, kZelkPoint, f);
  auto& gd = AddFilled(z, z.grdim, z.grdimN, kZelkGroupDim, f);
  gd.gr.cnt = 1;
  // Replaces the filler's text with the name the settings hold at this moment, so fill the
  // settings before calling this; later changes to them do not reach the copy.
  gd.dim.epsstl.style = z.txtstl[20].style;  // kept by the reader
  AddFilled(z, z.ln, z.lnN, kZelkLine, f);
  auto& gq = AddFilled(z, z.grqle, z.grqleN, kZelkGroupQle, f);
  gq.gr.cnt = 1;
  gq.qle.epsstl.style = z.txtstl[3].style;
  AddFilled(z, z.cr, z.crN, kZelkCircle, f);
  auto& gb = AddFilled(z, z.grbar, z.grbarN, kZelkGroupBar, f);
  gb.gr.cnt = 1;
  AddFilled(z, z.tx, z.txN, kZelkText, f);
}

}  // namespace zt
