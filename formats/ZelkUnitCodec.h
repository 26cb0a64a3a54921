#pragma once
// Field layouts of the Zelk chunks. Each record has one walk, used by the
// reader and the writer alike, so the two directions cannot drift apart.
//
// A walker IO provides:
//   static constexpr bool reading;
//   u8/i16/u16/i32/u32/f64 (T&)      one number
//   raw(uint8_t*, n)                 n carried bytes
//   text(u16string&, n)              a fixed Shift-JIS field of n bytes
//   ztext(u16string&, tail)          a NUL-ended text; when reading, the bytes
//                                    up to `tail` bytes before the chunk's end
//   blob(vector<uint8_t>&, n)        n bytes of a byte array
//   remaining()                      bytes left in the chunk (reading)
// A reading IO never goes past its chunk: a field it cannot fill whole keeps
// its value, a text field gets the bytes there are.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ByteIO.h"
#include "core/Func_2.h"
#include "formats/ZelkUnit.h"

namespace zelk {

template <class IO>
void Pt(IO& io, qm::TDPoint& p) {
  io.f64(p.X);
  io.f64(p.Y);
}

template <class IO>
void IPt(IO& io, qm::TPoint& p) {
  io.i32(p.X);
  io.i32(p.Y);
}

template <class IO, size_t N>
void Raw(IO& io, std::array<uint8_t, N>& a) {
  io.raw(a.data(), N);
}

// ---- Settings chunks --------------------------------------------------------

// Read: the whole chunk is the title. Written as a 256-byte field.
template <class IO>
void CodecTitle(IO& io, std::u16string& title) {
  io.text(title, IO::reading ? io.remaining() : 256);
}

template <class IO>
void Codec(IO& io, TZelkLayerField& f) {
  io.u8(f.state);
  io.u8(f.attr);
  io.u32(f.color);
  io.i32(f.reserved);
  io.text(f.text, 257);
  io.text(f.module, 17);
  io.i32(f.comid);
  Raw(io, f.dmmy);
}

template <class IO>
void Codec(IO& io, TZelkLayerGroupField& g) {
  io.u8(g.state);
  io.u8(g.current);
  io.text(g.text, 17);
  if constexpr (IO::reading) {
    io.f64(g.scale);
  } else {
    double s = qm::RoundKeta(6, 2, g.scale);
    io.f64(s);
  }
  Raw(io, g.reserved);
  for (auto& l : g.tab) Codec(io, l);
}

template <class IO>
void Codec(IO& io, TZelkLayerInfo& li) {
  io.u8(li.current);
  for (auto& g : li.grp) Codec(io, g);
}

template <class IO>
void Codec(IO& io, TZelkPaperSize& p) {
  io.u8(p.typ);
  io.u8(p.lout);
  for (auto& v : p.size) io.f64(v);
}

template <class IO>
void Codec(IO& io, TZelkAxisInfo& a) {
  io.i32(a.mode);
  io.f64(a.angle);
  Raw(io, a.reserved);
}

template <class IO>
void Codec(IO& io, TZelkGridInfo& g) {
  Pt(io, g.org);
  Pt(io, g.spc);
  IPt(io, g.dv);
  io.i32(g.disp);
  io.i32(g.snapmain);
  io.i32(g.snapsub);
  io.i32(g.typ);
  io.i32(g.angle);
  io.i32(g.ind);
  io.i32(g.abs);
  io.i32(g.top);
  Raw(io, g.reserved);
}

// The 110-byte text style block.
template <class IO>
void Codec(IO& io, TZelkTextStyle& t) {
  io.text(t.style, 17);
  io.text(t.font, 33);
  io.f64(t.hight);
  io.f64(t.width);
  io.f64(t.spce);
  Pt(io, t.ofset);
  io.u8(t.penno);
  io.u8(t.txattr);
  io.u8(t.lfCharSet);
  io.u8(t.lfPitchAndFamily);
  Raw(io, t.reserved);
  io.i32(t.count);
}

template <class IO>
void Codec(IO& io, TZelkDimStyle& d) {
  io.text(d.style, 16);
  io.i32(d.txtstlno);
  io.f64(d.dlen);
  io.f64(d.xlen);
  io.f64(d.tlen);
  io.u8(d.pen);
  io.u8(d.term);
  Raw(io, d.dmmy);
  io.f64(d.elen);
  Raw(io, d.reserved);
}

template <class IO>
void Codec(IO& io, TZelkDimStyleEx& d) {
  io.f64(d.value);
  Raw(io, d.flag);
  Raw(io, d.data);
}

template <class IO>
void Codec(IO& io, TZelkSymbolStyle& s) {
  io.u8(s.current_pstl);
  io.u8(s.current_astl);
  Raw(io, s.reserved);
  for (auto& f : s.form) {
    io.f64(f.d[0]);
    io.f64(f.d[1]);
    io.i32(f.n);
    for (auto& v : f.prm) io.i32(v);
  }
}

template <class IO>
void Codec(IO& io, TZelkPrintStyle& p) {
  for (auto& l : p.ltype) {
    io.i32(l.kind);
    io.i32(l.cnt);
    for (auto& v : l.dash) io.i32(v);
  }
  for (auto& w : p.width) io.i32(w);
}

template <class IO>
void Codec(IO& io, TZelkPrintInfo& p) {
  io.u8(p.ind);
  io.u8(p.base);
  io.u8(p.area);
  io.u8(p.dmmy);
  Pt(io, p.pos);
  Raw(io, p.reserved);
}

template <class IO>
void Codec(IO& io, TZelkViewInfo& v) {
  io.text(v.name, 17);
  io.f64(v.zoom);
  IPt(io, v.ofset);
  io.u32(v.color);
  io.i32(v.penno);
  io.i32(v.ltype);
  for (auto& g : v.grp) {
    io.u8(g.flag);
    Raw(io, g.tab);
  }
  Raw(io, v.dummy);
}

template <class IO, class T, size_t N>
void CodecAll(IO& io, std::array<T, N>& a) {
  for (auto& e : a) Codec(io, e);
}

template <class IO, size_t N>
void CodecAll(IO& io, std::array<uint32_t, N>& a) {
  for (auto& e : a) io.u32(e);
}

// ---- Object chunks ----------------------------------------------------------

template <class IO>
void Codec(IO& io, TZelkObjectHeader& h) {
  io.i32(h.id);
  io.u8(h.cotype);
  io.u16(h.attr);
  io.u32(h.color);
}

template <class IO>
void Codec(IO& io, TZelkObjectEdge& e) {
  Raw(io, e.symb);
}

// A point list after its count. Reading raises a count below 1 to 1 and cuts
// one that the chunk cannot hold, so the list is never larger than its chunk;
// writing refuses a list that does not hold its count.
template <class IO>
void Points(IO& io, int16_t& cnt, std::vector<qm::TDPoint>& pos) {
  if constexpr (IO::reading) {
    size_t n = cnt < 1 ? 1 : static_cast<size_t>(cnt);
    const size_t fit = io.remaining() / 16;
    if (n > fit) n = fit < 1 ? 1 : fit;
    cnt = static_cast<int16_t>(n);
    pos.assign(n, qm::TDPoint{});
  } else {
    if (cnt < 1 || pos.size() < static_cast<size_t>(cnt)) throw qm::IoError();
  }
  for (int i = 0; i < cnt; ++i) Pt(io, pos[static_cast<size_t>(i)]);
}

template <class IO>
void Codec(IO& io, TZelkObjectPoint& o) {
  Codec(io, o.obj);
  Pt(io, o.pos);
}

template <class IO>
void Codec(IO& io, TZelkObjectLine& o) {
  Codec(io, o.obj);
  Pt(io, o.pos[0]);
  Pt(io, o.pos[1]);
}

template <class IO>
void Codec(IO& io, TZelkObjectCircle& o) {
  Codec(io, o.obj);
  Pt(io, o.pos);
  io.f64(o.r);
  io.f64(o.arc[0]);
  io.f64(o.arc[1]);
}

template <class IO>
void Codec(IO& io, TZelkObjectEllipse& o) {
  Codec(io, o.obj);
  Pt(io, o.pos);
  io.f64(o.r[0]);
  io.f64(o.r[1]);
  io.f64(o.arc[0]);
  io.f64(o.arc[1]);
  io.f64(o.angle);
}

template <class IO>
void Codec(IO& io, TZelkObjectSymbol& o) {
  Codec(io, o.obj);
  Pt(io, o.pos);
  io.f64(o.len);
  Pt(io, o.o);
  io.f64(o.r[0]);
  io.f64(o.r[1]);
  io.f64(o.elipang);
  io.f64(o.angle);
  io.u8(o.style);
  io.u8(o.extype);
  io.u8(o.exattr);
  io.f64(o.param[0]);
  io.f64(o.param[1]);
}

// tail: the bytes that follow the text in its chunk.
template <class IO>
void Codec(IO& io, TZelkObjectText& o, size_t tail = 0) {
  Codec(io, o.obj);
  Pt(io, o.pos);
  io.f64(o.angle);
  io.u8(o.style);
  io.u8(o.base);
  io.u8(o.lout);
  io.ztext(o.text, tail);
}

// Also the polyline record.
template <class IO>
void Codec(IO& io, TZelkObjectBezier& o) {
  Codec(io, o.obj);
  io.u8(o.typ);
  io.i16(o.cnt);
  Points(io, o.cnt, o.pos);
}

template <class IO>
void Codec(IO& io, TZelkObjectPolygon& o) {
  Codec(io, o.obj);
  io.i32(o.ptn);
  io.i16(o.cnt);
  Points(io, o.cnt, o.pos);
}

template <class IO>
void Codec(IO& io, TZelkObjectGrad& g) {
  io.i32(g.typ);
  io.i32(g.reserved);
  io.u32(g.col[0]);
  io.u32(g.col[1]);
  Pt(io, g.pos[0]);
  Pt(io, g.pos[1]);
  io.f64(g.angle);
}

template <class IO>
void Codec(IO& io, TZelkObjectMapping& m) {
  io.i32(m.reserved);
  Raw(io, m.pos);
  IPt(io, m.size);
  io.i32(m.depth);
  Raw(io, m.pe);
  io.blob(m.bmp, IO::reading ? io.remaining() : m.bmp.size());
}

// bmp holds max(byt, 0) bytes. Reading cuts a byte count that runs past the
// chunk to the bytes there are, so byt and bmp stay equal.
template <class IO>
void Codec(IO& io, TZelkObjectBitmap& o) {
  Codec(io, o.obj);
  io.i32(o.byt);
  io.i32(o.typ);
  for (auto& p : o.pos) Pt(io, p);
  size_t n = o.byt > 0 ? static_cast<size_t>(o.byt) : 0;
  if constexpr (IO::reading) {
    if (n > io.remaining()) {
      n = io.remaining();
      o.byt = static_cast<int32_t>(n);
    }
  }
  io.blob(o.bmp, n);
}

template <class IO>
void Codec(IO& io, TZelkObjectBitmapEx& o) {
  Codec(io, o.bm);
  io.blob(o.exdata, IO::reading ? io.remaining() : o.exdata.size());
}

template <class IO>
void Codec(IO& io, TZelkObjectGroup& g, size_t tail = 0) {
  Codec(io, g.obj);
  Raw(io, g.pos);
  io.i32(g.cnt);
  io.ztext(g.gname, tail);
}

constexpr size_t kDimBlock = 372;
constexpr size_t kAnnoBlock = 282;
constexpr size_t kBalloonBlock = 160;
constexpr size_t kTextStyleBlock = 110;

template <class IO>
void Codec(IO& io, TZelkObjectGroupDimension& d) {
  Raw(io, d.rc);
  io.f64(d.angle);
  Raw(io, d.pos);
  Raw(io, d.ang);
  io.f64(d.r);
  io.f64(d.funit);
  io.u8(d.base);
  io.u8(d.bunit);
  io.u8(d.point);
  io.u8(d.strip);
  io.u8(d.camma);
  io.u8(d.jtype);
  Codec(io, d.txtstl);
  Codec(io, d.epsstl);
  io.raw(d.reserved.data(), 10);  // files keep only the first 10
}

template <class IO>
void Codec(IO& io, TZelkObjectGroupAnno& a) {
  io.u8(a.align);
  io.u8(a.symb);
  io.u8(a.camma);
  io.u8(a.jtype);
  io.i16(a.line);
  io.f64(a.spce);
  io.f64(a.angle);
  Codec(io, a.txtstl);
  Codec(io, a.epsstl);
  Raw(io, a.rc);
  io.f64(a.rcang);
}

template <class IO>
void Codec(IO& io, TZelkObjectGroupBalloon& b) {
  io.u8(b.aux);
  io.u8(b.symb);
  io.f64(b.angle);
  Codec(io, b.txtstl);
  Raw(io, b.rc);
  io.f64(b.rcang);
}

template <class IO>
void Codec(IO& io, TZelkObjectLineEx& o) {
  Codec(io, o.ln);
  Codec(io, o.e);
}
template <class IO>
void Codec(IO& io, TZelkObjectCircleEx& o) {
  Codec(io, o.cr);
  Codec(io, o.e);
}
template <class IO>
void Codec(IO& io, TZelkObjectEllipseEx& o) {
  Codec(io, o.ep);
  Codec(io, o.e);
}
template <class IO>
void Codec(IO& io, TZelkObjectTextEx& o) {
  Codec(io, o.tx, kTextStyleBlock);
  Codec(io, o.ex);
}
template <class IO>
void Codec(IO& io, TZelkObjectBezierEx& o) {
  Codec(io, o.bz);
  Codec(io, o.e);
}
template <class IO>
void Codec(IO& io, TZelkObjectPolylineEx& o) {
  Codec(io, o.pl);
  Codec(io, o.e);
}
template <class IO>
void Codec(IO& io, TZelkObjectPolygonGrad& o) {
  Codec(io, o.pg);
  Codec(io, o.e);
}
template <class IO>
void Codec(IO& io, TZelkObjectPolygonMapping& o) {
  Codec(io, o.pg);
  Codec(io, o.e);
}
template <class IO>
void Codec(IO& io, TZelkObjectGroupDim& o) {
  Codec(io, o.gr, kDimBlock);
  Codec(io, o.dim);
}
template <class IO>
void Codec(IO& io, TZelkObjectGroupQle& o) {
  Codec(io, o.gr, kAnnoBlock);
  Codec(io, o.qle);
}
template <class IO>
void Codec(IO& io, TZelkObjectGroupBar& o) {
  Codec(io, o.gr, kBalloonBlock);
  Codec(io, o.bar);
}

// ---- The two file walkers ---------------------------------------------------

// Reads one chunk's data; `r` covers that chunk only.
class ChunkIn {
 public:
  static constexpr bool reading = true;
  explicit ChunkIn(qm::ByteReader& r) : r_(r) {}

  size_t remaining() const { return r_.remaining(); }
  void u8(uint8_t& v) { if (have(1)) v = r_.u8(); }
  void i16(int16_t& v) { if (have(2)) v = r_.i16(); }
  void u16(uint16_t& v) { if (have(2)) v = r_.u16(); }
  void i32(int32_t& v) { if (have(4)) v = r_.i32(); }
  void u32(uint32_t& v) { if (have(4)) v = r_.u32(); }
  void f64(double& v) { if (have(8)) v = r_.f64(); }
  void raw(uint8_t* p, size_t n) {
    auto s = r_.bytes(n < remaining() ? n : remaining());
    std::copy(s.begin(), s.end(), p);
  }
  // Decoding stops at the first NUL, so only the bytes before it are handed on.
  void text(std::u16string& s, size_t n) {
    auto b = r_.bytes(n < remaining() ? n : remaining());
    s = qm::AnsiBytesToStr(b.first(static_cast<size_t>(std::find(b.begin(), b.end(), 0) - b.begin())));
  }
  void ztext(std::u16string& s, size_t tail) { text(s, remaining() > tail ? remaining() - tail : 0); }
  void blob(std::vector<uint8_t>& v, size_t n) { v = r_.vec(n < remaining() ? n : remaining()); }

 private:
  // A field the chunk covers only in part is left as it was; the bytes it
  // would have used are spent, so no later field is read from them.
  bool have(size_t n) {
    if (remaining() >= n) return true;
    r_.skip(remaining());
    return false;
  }
  qm::ByteReader& r_;
};

// Appends one chunk's data.
class ChunkOut {
 public:
  static constexpr bool reading = false;
  explicit ChunkOut(qm::ByteWriter& w) : w_(w) {}

  size_t remaining() const { return 0; }
  void u8(uint8_t& v) { w_.u8(v); }
  void i16(int16_t& v) { w_.i16(v); }
  void u16(uint16_t& v) { w_.u16(v); }
  void i32(int32_t& v) { w_.i32(v); }
  void u32(uint32_t& v) { w_.u32(v); }
  void f64(double& v) { w_.f64(v); }
  void raw(uint8_t* p, size_t n) { w_.bytes(p, n); }
  void text(std::u16string& s, size_t n) {
    field_.assign(n, 0);
    qm::StrToAnsiFixedZ(s, static_cast<int>(n), field_);
    w_.bytes(field_);
  }
  // Only the text before an embedded NUL is stored: a reader stops there
  // anyway, and the chunk size counts exactly these bytes.
  void ztext(std::u16string& s, size_t) {
    const size_t cut = s.find(u'\0');
    qm::StrToAnsiBytes(cut == std::u16string::npos ? s : s.substr(0, cut), field_);
    w_.bytes(field_);
    w_.u8(0);
  }
  void blob(std::vector<uint8_t>& v, size_t n) {
    if (v.size() < n) throw qm::IoError();
    w_.bytes(v.data(), n);
  }

 private:
  qm::ByteWriter& w_;
  std::vector<uint8_t> field_;
};

}  // namespace zelk
