// The Zelk chunk stream: signature test, header and object passes, writer.
#include <climits>
#include <cstdint>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "core/ByteIO.h"
#include "core/FileIO.h"
#include "core/Func_2.h"
#include "formats/ZelkUnit.h"
#include "formats/ZelkUnitCodec.h"

using zelk::ChunkIn;
using zelk::ChunkOut;

namespace {

// A header is a 2-byte id, a 2-byte version and a 4-byte size, 8 bytes in all; the size counts
// only the data after them.
constexpr size_t kChunkHeader = 8;
// The largest title chunk FileCheckHead accepts. The writer makes its title field exactly this
// long, so the two must stay in step.
constexpr size_t kTitleCheckMax = 256;

// Makes room for one more object: the arrays grow in steps of 100 and keep
// their spare entries, zero-filled.
template <class T>
T& Append(std::vector<T>& arr, int32_t& n) {
  // The first object makes next 1 and the array 100 entries long; objects 2 to 100 then fit, and
  // object 101 takes it to 200. The size test also covers an array shorter than its count. The
  // reference returned holds only until the next growth of the same array.
  const int32_t next = n + 1;
  if (next % 100 == 1 || arr.size() < static_cast<size_t>(next)) arr.resize(static_cast<size_t>(next) + 99);
  // Raised only after the resize, so a failed allocation leaves the count as it was.
  n = next;
  return arr[static_cast<size_t>(next - 1)];
}

// The object an index entry names; an entry that points past its kind's
// count would make the writer read outside the array.
template <class T>
T& Entry(std::vector<T>& arr, int32_t n, int32_t index) {
  // Both limits matter because the array has spare entries: with 3 objects in an array of 100,
  // index 5 lies inside the array but names no object. The negative test comes first so that the
  // cast to size_t cannot turn it into a huge index.
  if (index < 0 || index >= n || static_cast<size_t>(index) >= arr.size()) throw qm::IoError();
  return arr[static_cast<size_t>(index)];
}

}  // namespace

// ---- Chunk framing ----------------------------------------------------------

bool TZelkData::ChunkHeaderIn(qm::ByteReader& s, int16_t& id, uint16_t& version, int32_t& size) {
  // Nothing is consumed when fewer than 8 bytes are left. Both passes treat that as a failure, so
  // 1 to 7 stray bytes after the last chunk make the read fail.
  if (s.remaining() < kChunkHeader) return false;
  id = s.i16();
  version = s.u16();
  size = s.i32();
  return true;
}

// Id and version are cut to 16 bits here. WriteAll passes a size of 0 and fills in the real one
// once the data has been written.
void TZelkData::ChunkHeaderOut(qm::ByteWriter& w, int32_t id, int32_t version, int32_t size) {
  w.u16(static_cast<uint16_t>(id));
  w.u16(static_cast<uint16_t>(version));
  w.i32(size);
}

// ---- Settings readers -------------------------------------------------------

namespace {

// Only an exception counts as failure. A chunk that is too short still succeeds: the numbers it
// cannot fill keep the values rec had before the call.
template <class T>
bool ReadSetting(qm::ByteReader& s, T& rec) {
  try {
    ChunkIn io(s);
    zelk::Codec(io, rec);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// For fixed arrays of records or colours. The array type sets how many elements are walked, so the
// chunk carries no count of its own.
template <class A>
bool ReadSettings(qm::ByteReader& s, A& arr) {
  try {
    ChunkIn io(s);
    zelk::CodecAll(io, arr);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// Sets Title from the whole chunk. FileCheckHead calls this too, so a check that gets this far
// also replaces Title.
bool TZelkData::TitleIn(qm::ByteReader& s, int32_t) {
  try {
    ChunkIn io(s);
    zelk::CodecTitle(io, Title);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Each of these readers ties one chunk to one member. They expect a reader that covers that chunk
// alone, which is why those that are given a size have no use for it.
bool TZelkData::LayerInfoIn(qm::ByteReader& s) { return ReadSetting(s, li); }
bool TZelkData::PaperSizeIn(qm::ByteReader& s) { return ReadSetting(s, psz); }
bool TZelkData::AxisInfoIn(qm::ByteReader& s) { return ReadSetting(s, ai); }
bool TZelkData::GridInfoIn(qm::ByteReader& s, int32_t) { return ReadSetting(s, gi); }
// These styles have to be in place before the object pass, because ClearForeignStyle looks names
// up in them.
bool TZelkData::TextStyleIn(qm::ByteReader& s) { return ReadSettings(s, txtstl); }
bool TZelkData::DimStyleIn(qm::ByteReader& s) { return ReadSettings(s, dimstl); }
bool TZelkData::DimStyleExIn(qm::ByteReader& s, int32_t) { return ReadSettings(s, dimstlex); }
bool TZelkData::SymbolStyleIn(qm::ByteReader& s, int32_t) { return ReadSetting(s, symstl); }
bool TZelkData::PrintStyleIn(qm::ByteReader& s, int32_t) { return ReadSetting(s, prnstl); }
bool TZelkData::PrintInfoIn(qm::ByteReader& s, int32_t) { return ReadSetting(s, pri); }
bool TZelkData::ColorTableIn(qm::ByteReader& s, int32_t) { return ReadSettings(s, coltbl); }
bool TZelkData::ViewInfoIn(qm::ByteReader& s) { return ReadSettings(s, viewinfo); }

// ---- Object readers ---------------------------------------------------------

void TZelkData::EntAdd(int32_t id, int32_t version, int32_t index) {
  const int32_t next = EntN + 1;
  try {
    if (next % 100 == 1 || Ent.size() < static_cast<size_t>(next)) Ent.resize(static_cast<size_t>(next) + 99);
  } catch (const std::exception&) {
    return;
  }
  EntN = next;
  // The entry joins the object's kind key (id 2002, version 30 gives 200230), its index in the
  // array of that kind, and the open group with the object's position in it; outside a group those
  // last values are zero.
  Ent[static_cast<size_t>(EntN - 1)] = TZelkEntNo{id * 100 + version, index, CurGrpId, CurGrpEn, CurGrpNo};
  // The position advances after the entry is stored. With a group of 3, the objects get positions
  // 0, 1 and 2; the third raises CurGrpNo to 3, which closes the group, and the next object
  // belongs to none.
  if (CurGrpId > 0) {
    ++CurGrpNo;
    if (CurGrpNo >= CurGrpN) {
      CurGrpId = 0;
      CurGrpEn = 0;
      CurGrpN = 0;
      CurGrpNo = 0;
    }
  }
}

// Called after the group's own entry has been added, so a group is not listed as its own member.
// There is one set of Cur fields, so opening a group replaces whichever was open.
void TZelkData::OpenGroup(int32_t id, int32_t ver, int32_t index, int32_t cnt) {
  CurGrpId = id * 100 + ver;
  CurGrpEn = index;
  CurGrpN = cnt;
  CurGrpNo = 0;
}

// A second text style that names none of the drawing's styles is dropped.
void TZelkData::ClearForeignStyle(TZelkTextStyle& st) const {
  // An empty name goes straight to the reset; otherwise it could match a style slot whose name is
  // empty too.
  if (!st.style.empty()) {
    for (const auto& t : txtstl)
      if (t.style == st.style) return;
  }
  st = TZelkTextStyle{};
}

// Shared path of the object readers: make a slot, fill it, then list it. The codec is a parameter
// so that a reader can add a step of its own before the entry is made. If the codec throws, the
// slot is already counted but has no index entry, and the writer, which follows the entries,
// passes over it.
template <class T, class Codec>
bool TZelkData::ObjIn(qm::ByteReader& s, int32_t id, int32_t ver, std::vector<T>& arr, int32_t& n,
                      Codec codec) {
  try {
    T& rec = Append(arr, n);
    ChunkIn io(s);
    codec(io, rec);
    // Append has already raised n, so the new record sits at n - 1.
    EntAdd(id, ver, n - 1);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

namespace {
// A generic lambda, so the record type at each call picks the Codec overload. Plain text and group
// records get their default tail of 0, meaning the text may run to the chunk's end.
constexpr auto kPlain = [](ChunkIn& io, auto& rec) { zelk::Codec(io, rec); };
}  // namespace

// The readers below share one signature so that ObjectIn can hold them in a table. Each must pass
// an array together with its own counter; mixing two would break the indices kept in Ent.
bool TZelkData::PointIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  return ObjIn(s, id, ver, pt, ptN, kPlain);
}
bool TZelkData::LineIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  return ObjIn(s, id, ver, ln, lnN, kPlain);
}
bool TZelkData::LineExIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  return ObjIn(s, id, ver, lnx, lnxN, kPlain);
}
bool TZelkData::CircleIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  return ObjIn(s, id, ver, cr, crN, kPlain);
}
bool TZelkData::CircleExIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  return ObjIn(s, id, ver, crx, crxN, kPlain);
}
bool TZelkData::EllipseIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  return ObjIn(s, id, ver, ep, epN, kPlain);
}
bool TZelkData::EllipseExIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  return ObjIn(s, id, ver, epx, epxN, kPlain);
}
bool TZelkData::TextIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  return ObjIn(s, id, ver, tx, txN, kPlain);
}
// The style block is found from the chunk's end, not from the NUL: with 150 bytes left at the
// text, 40 go to the text and the last 110 to the style.
bool TZelkData::TextExIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  return ObjIn(s, id, ver, txx, txxN, kPlain);
}
bool TZelkData::PolylineIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  return ObjIn(s, id, ver, pl, plN, kPlain);
}
bool TZelkData::PolylineExIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  return ObjIn(s, id, ver, plx, plxN, kPlain);
}
bool TZelkData::PolygonIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  return ObjIn(s, id, ver, pg, pgN, kPlain);
}
// The point count decides where the gradient fields begin, since they follow the last point
// directly.
bool TZelkData::PolygonGradIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  return ObjIn(s, id, ver, pgg, pggN, kPlain);
}
// After the points and the fixed mapping fields, the rest of the chunk becomes the picture bytes.
bool TZelkData::PolygonMappingIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  return ObjIn(s, id, ver, pgm, pgmN, kPlain);
}
bool TZelkData::BezierIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  return ObjIn(s, id, ver, bz, bzN, kPlain);
}
bool TZelkData::BezierExIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  return ObjIn(s, id, ver, bzx, bzxN, kPlain);
}
bool TZelkData::BitmapIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  return ObjIn(s, id, ver, bm, bmN, kPlain);
}
// The byte count in the bitmap part marks the split: that many bytes are the bitmap, and what is
// left in the chunk becomes exdata.
bool TZelkData::BitmapExIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  return ObjIn(s, id, ver, bmx, bmxN, kPlain);
}
bool TZelkData::SymbolIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  return ObjIn(s, id, ver, sy, syN, kPlain);
}

bool TZelkData::GroupIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  if (!ObjIn(s, id, ver, gr, grN, kPlain)) return false;
  // Must follow ObjIn, which stores the group's own entry and leaves the new record at grN - 1.
  // Its cnt says how many of the following objects are members.
  OpenGroup(id, ver, grN - 1, gr[static_cast<size_t>(grN - 1)].cnt);
  return true;
}
bool TZelkData::GroupDimIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  // The style check runs inside the codec, so the record is complete before ObjIn lists it. It
  // needs txtstl from the header pass.
  auto codec = [this](ChunkIn& io, TZelkObjectGroupDim& g) {
    zelk::Codec(io, g);
    ClearForeignStyle(g.dim.epsstl);
  };
  if (!ObjIn(s, id, ver, grdim, grdimN, codec)) return false;
  OpenGroup(id, ver, grdimN - 1, grdim[static_cast<size_t>(grdimN - 1)].gr.cnt);
  return true;
}
bool TZelkData::GroupQleIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  auto codec = [this](ChunkIn& io, TZelkObjectGroupQle& g) {
    zelk::Codec(io, g);
    ClearForeignStyle(g.qle.epsstl);
  };
  if (!ObjIn(s, id, ver, grqle, grqleN, codec)) return false;
  OpenGroup(id, ver, grqleN - 1, grqle[static_cast<size_t>(grqleN - 1)].gr.cnt);
  return true;
}
bool TZelkData::GroupBarIn(qm::ByteReader& s, int32_t id, int32_t ver, int32_t) {
  // This record has a single text style and no second one to check, so the plain codec is enough.
  if (!ObjIn(s, id, ver, grbar, grbarN, kPlain)) return false;
  OpenGroup(id, ver, grbarN - 1, grbar[static_cast<size_t>(grbarN - 1)].gr.cnt);
  return true;
}

// ---- The two passes ---------------------------------------------------------

// Both passes refuse a negative chunk size (the walk would run backwards or
// stand still) and a chunk that runs past the end of the file (a cut file).
bool TZelkData::HeaderIn(qm::ByteReader& s, bool& atObject) {
  atObject = false;
  // Starting from false means an empty file fails, and so does one whose first chunk is unlisted,
  // because nothing has set the result yet.
  bool result = false;
  size_t p = s.pos();
  while (s.size() > p) {
    s.seek(p);
    int16_t id = 0;
    uint16_t ver = 0;
    int32_t size = 0;
    if (!ChunkHeaderIn(s, id, ver, size)) return false;
    // Ids from 2000 on are objects. The reader is left just after this header and its size is not
    // tested here; ObjectIn steps back and reads the header again.
    if (id >= 2000) {
      atObject = true;
      return result;
    }
    if (size < 0 || static_cast<size_t>(size) > s.remaining()) return false;
    // The next position is fixed before the data is read, so a chunk with unused bytes at its end
    // does not upset the walk.
    p = s.pos() + static_cast<size_t>(size);
    qm::ByteReader c(s.data() + s.pos(), static_cast<size_t>(size));
    // Versions are below 100 in every listed pair; a larger one must not
    // add up to a listed key.
    switch (ver < 100 ? id * 100 + ver : -1) {
      // The key is id times 100 plus version, so id 1050 with version 30 is 105030. Without the
      // limit on versions, id 990 with version 1010 would also give 100010 and be taken for a
      // title.
      case 100010: result = TitleIn(c, size); break;
      case 101020: result = LayerInfoIn(c); break;
      case 102020: result = PaperSizeIn(c); break;
      case 103010: result = AxisInfoIn(c); break;
      case 104010: result = GridInfoIn(c, size); break;
      case 105030: result = TextStyleIn(c); break;
      case 106030: result = DimStyleIn(c); break;
      case 106040: result = DimStyleExIn(c, size); break;
      case 107020: result = SymbolStyleIn(c, size); break;
      case 108020: result = PrintStyleIn(c, size); break;
      case 108510: result = PrintInfoIn(c, size); break;
      case 109020: result = ColorTableIn(c, size); break;
      case 110020: result = ViewInfoIn(c); break;
      default: break;  // unlisted: skipped
    }
    if (!result) return false;
  }
  // Reached when the file ends without an object chunk; atObject is then still false, and settings
  // alone make a valid read.
  return result;
}

bool TZelkData::ObjectIn(qm::ByteReader& s) {
  // Id and version are compared separately here, so a large version cannot add up to another
  // kind's key. The version selects the record layout: id 2032 covers four group records.
  struct ObjectKind {
    int32_t id;
    int32_t ver;
    bool (TZelkData::*read)(qm::ByteReader&, int32_t, int32_t, int32_t);
  };
  static constexpr ObjectKind kObjectKinds[] = {
      {2001, 20, &TZelkData::PointIn},
      {2002, 20, &TZelkData::LineIn},
      {2002, 30, &TZelkData::LineExIn},
      {2003, 20, &TZelkData::CircleIn},
      {2003, 30, &TZelkData::CircleExIn},
      {2005, 20, &TZelkData::EllipseIn},
      {2005, 30, &TZelkData::EllipseExIn},
      {2007, 20, &TZelkData::TextIn},
      {2007, 30, &TZelkData::TextExIn},
      {2008, 20, &TZelkData::PolylineIn},
      {2008, 30, &TZelkData::PolylineExIn},
      {2009, 40, &TZelkData::PolygonIn},
      {2009, 50, &TZelkData::PolygonGradIn},
      {2009, 60, &TZelkData::PolygonMappingIn},
      {2017, 20, &TZelkData::BezierIn},
      {2017, 30, &TZelkData::BezierExIn},
      {2018, 90, &TZelkData::BitmapIn},
      {2018, 91, &TZelkData::BitmapExIn},
      {2020, 20, &TZelkData::SymbolIn},
      {2032, 20, &TZelkData::GroupIn},
      {2032, 30, &TZelkData::GroupDimIn},
      {2032, 40, &TZelkData::GroupQleIn},
      {2032, 50, &TZelkData::GroupBarIn},
  };
  bool result = false;
  // Relies on HeaderIn having just consumed an object header: if that chunk starts at 5000, the
  // reader stands at 5008 and the walk resumes at 5000.
  size_t p = s.pos() - kChunkHeader;
  while (s.size() > p) {
    s.seek(p);
    int16_t id = 0;
    uint16_t ver = 0;
    int32_t size = 0;
    if (!ChunkHeaderIn(s, id, ver, size)) return false;
    if (size < 0 || static_cast<size_t>(size) > s.remaining()) return false;
    p = s.pos() + static_cast<size_t>(size);
    qm::ByteReader c(s.data() + s.pos(), static_cast<size_t>(size));
    const int32_t i = id;
    const int32_t v = ver;
    // Stays null for a pair not in the table. That includes a settings chunk placed after the
    // first object, which is skipped, not read.
    const ObjectKind* kind = nullptr;
    for (const ObjectKind& k : kObjectKinds) {
      if (k.id == i && k.ver == v) {
        kind = &k;
        break;
      }
    }
    // An unlisted pair is skipped and leaves the result as it was.
    if (kind) result = (this->*kind->read)(c, i, v, size);
    if (!result) return false;
  }
  return result;
}

// ---- Public reading operations ----------------------------------------------

bool TZelkData::FileCheck(const std::u16string& FName) {
  std::vector<uint8_t> head;
  uint64_t total = 0;
  // The head and total are looked at only if the read succeeded.
  return qm::ReadHeadOf(qm::ToNative(FName), qm::kDrawingHeadBytes, head, total) && FileCheckHead(head, total);
}

// Looks at the title chunk only.
bool TZelkData::FileCheckHead(std::span<const uint8_t> head, uint64_t total) {
  // The head must have room for a header and the longest accepted title, 8 + 256 = 264 bytes.
  static_assert(kChunkHeader + kTitleCheckMax <= qm::kDrawingHeadBytes);
  try {
    qm::ByteReader s(head.data(), std::min(head.size(), kChunkHeader + kTitleCheckMax));
    int16_t id = 0;
    uint16_t ver = 0;
    int32_t size = 0;
    // The throw is caught at the end of this function, so a head too short for a header simply
    // gives false.
    if (!ChunkHeaderIn(s, id, ver, size)) throw qm::IoError("File Header Error");
    if (id != 1000 || ver != 10 || size < 0 || static_cast<size_t>(size) > kTitleCheckMax) return false;
    // The title has to fit twice: within the file's total length and within the bytes handed over,
    // which may be fewer.
    if (kChunkHeader + static_cast<uint64_t>(size) > total || static_cast<size_t>(size) > s.remaining())
      return false;
    qm::ByteReader c(s.data() + s.pos(), static_cast<size_t>(size));
    return TitleIn(c, size);
  } catch (const std::exception&) {
    return false;
  }
}

// Loads the settings without the objects. The walk stops at the first object chunk, so damage
// beyond that header does not affect the result.
bool TZelkData::FileHeaderIn(const std::u16string& FName) {
  std::vector<uint8_t> data;
  if (!qm::ReadFileBytes(qm::ToNative(FName), data)) return false;
  try {
    qm::ByteReader s(data.data(), data.size());
    bool atObject = false;
    return HeaderIn(s, atObject);
  } catch (const std::exception&) {
    return false;
  }
}

// Objects are appended to the arrays as they stand; nothing here empties them first. On failure,
// whatever was read before the bad chunk stays in the members.
bool TZelkData::FileIn(const std::u16string& FName) {
  std::vector<uint8_t> data;
  if (!qm::ReadFileBytes(qm::ToNative(FName), data)) return false;
  try {
    qm::ByteReader s(data.data(), data.size());
    bool atObject = false;
    bool result = HeaderIn(s, atObject);
    // ObjectIn continues on the same reader, so s must not be moved between the two passes.
    if (result && atObject) result = ObjectIn(s);
    return result;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- Writer -----------------------------------------------------------------

void TZelkData::WriteAll(qm::ByteWriter& w) {
  // One chunk: its header, then what `body` appends; the size field is set
  // from the bytes actually written.
  auto chunk = [&](int32_t id, int32_t ver, auto body) {
    // Start of this chunk, kept for the size field at offset 4, behind the id and version. For the
    // title, at is 0 and the buffer grows to 264 bytes, so 264 - 8 = 256 is patched in at 4.
    const size_t at = w.size();
    ChunkHeaderOut(w, id, ver, 0);
    ChunkOut io(w);
    body(io);
    const size_t n = w.size() - at - kChunkHeader;
    // The size is read back as a signed number; a larger value would come out negative and be
    // refused by both passes.
    if (n > static_cast<size_t>(INT32_MAX)) throw qm::IoError();
    w.patchU32(at + 4, static_cast<uint32_t>(n));
  };
  auto object = [&](int32_t kind, auto& rec) {
    // Splits the kind key again: 200230 becomes id 2002, version 30.
    chunk(kind / 100, kind % 100, [&](ChunkOut& io) { zelk::Codec(io, rec); });
  };

  // The title goes first because FileCheckHead looks nowhere else. The settings must all come
  // before the objects, since HeaderIn stops at the first id of 2000 or more.
  chunk(1000, 10, [&](ChunkOut& io) { zelk::CodecTitle(io, Title); });
  chunk(1010, 20, [&](ChunkOut& io) { zelk::Codec(io, li); });
  chunk(1020, 20, [&](ChunkOut& io) { zelk::Codec(io, psz); });
  chunk(1030, 10, [&](ChunkOut& io) { zelk::Codec(io, ai); });
  chunk(1040, 10, [&](ChunkOut& io) { zelk::Codec(io, gi); });
  chunk(1050, 30, [&](ChunkOut& io) { zelk::CodecAll(io, txtstl); });
  chunk(1060, 30, [&](ChunkOut& io) { zelk::CodecAll(io, dimstl); });
  chunk(1060, 40, [&](ChunkOut& io) { zelk::CodecAll(io, dimstlex); });
  chunk(1070, 20, [&](ChunkOut& io) { zelk::Codec(io, symstl); });
  chunk(1080, 20, [&](ChunkOut& io) { zelk::Codec(io, prnstl); });
  chunk(1085, 10, [&](ChunkOut& io) { zelk::Codec(io, pri); });
  chunk(1090, 20, [&](ChunkOut& io) { zelk::CodecAll(io, coltbl); });
  chunk(1100, 20, [&](ChunkOut& io) { zelk::CodecAll(io, viewinfo); });

  // Guards the loop below against a count larger than the index. A count of zero or less writes no
  // objects.
  if (EntN > 0 && static_cast<size_t>(EntN) > Ent.size()) throw qm::IoError();
  // File order is index order. Group membership is not written as such: the reader rebuilds it
  // from each group's cnt and the objects that follow, so members have to stay right behind their
  // group.
  for (int32_t i = 0; i < EntN; ++i) {
    const TZelkEntNo& e = Ent[static_cast<size_t>(i)];
    const int32_t k = e.INo;
    const int32_t j = e.ENo;
    // The kind picks the array, and the array's element type picks the Codec overload. An index
    // that names no object makes Entry throw, which abandons the whole write.
    switch (k) {
      case kZelkPoint: object(k, Entry(pt, ptN, j)); break;
      case kZelkLine: object(k, Entry(ln, lnN, j)); break;
      case kZelkLineEx: object(k, Entry(lnx, lnxN, j)); break;
      case kZelkCircle: object(k, Entry(cr, crN, j)); break;
      case kZelkCircleEx: object(k, Entry(crx, crxN, j)); break;
      case kZelkEllipse: object(k, Entry(ep, epN, j)); break;
      case kZelkEllipseEx: object(k, Entry(epx, epxN, j)); break;
      case kZelkText: object(k, Entry(tx, txN, j)); break;
      case kZelkTextEx: object(k, Entry(txx, txxN, j)); break;
      case kZelkPolyline: object(k, Entry(pl, plN, j)); break;
      case kZelkPolylineEx: object(k, Entry(plx, plxN, j)); break;
      case kZelkPolygon: object(k, Entry(pg, pgN, j)); break;
      case kZelkPolygonGrad: object(k, Entry(pgg, pggN, j)); break;
      case kZelkPolygonMapping: object(k, Entry(pgm, pgmN, j)); break;
      case kZelkBezier: object(k, Entry(bz, bzN, j)); break;
      case kZelkBezierEx: object(k, Entry(bzx, bzxN, j)); break;
      case kZelkBitmap: object(k, Entry(bm, bmN, j)); break;
      case kZelkBitmapEx: object(k, Entry(bmx, bmxN, j)); break;
      case kZelkSymbol: object(k, Entry(sy, syN, j)); break;
      case kZelkGroup: object(k, Entry(gr, grN, j)); break;
      case kZelkGroupDim: object(k, Entry(grdim, grdimN, j)); break;
      case kZelkGroupQle: object(k, Entry(grqle, grqleN, j)); break;
      case kZelkGroupBar: object(k, Entry(grbar, grbarN, j)); break;
      default: break;  // not a kind of this format: nothing is written
    }
  }
}

// The file is built in memory and put in place in one step, so a failed
// write leaves neither a partial file nor a damaged earlier one.
bool TZelkData::FileOut(const std::u16string& FName) {
  qm::ByteWriter w;
  try {
    // Bad counts, bad indices and oversized chunks all show up here as exceptions, before the
    // target file is touched.
    WriteAll(w);
  } catch (const std::exception&) {
    return false;
  }
  return qm::WriteFileAtomic(qm::ToNative(FName), w.buffer(), qm::Replace::Yes);
}
